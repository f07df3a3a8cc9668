#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quality/OperandGeneralizer.h"
#include "text/Limits.h"

enum class SampleMode { EntryPoint, Va, Offset };

// Unreadable: the file shrank under its mapping while it was read (another
// process cut it, or its file system failed); the run goes on without it.
// NotInFile: the virtual address lies in none of the file's sections or headers.
enum class SampleOutcome { Sampled, Skipped, NotPe, NotInFile, Unreadable };

class CMappedFile;
class CPEHeader;

// Builds a pattern from samples of many files: the bytes at the same place in
// every file, a nibble on which two samples disagree becoming "?".
class SignatureSampler {
public:
    static constexpr int kMaxCells = kMaxSampleCells;
    static constexpr int kAutoLength = 256;

    // Starts a run. A length beyond the cells is cut to kMaxCells. With
    // `generalize`, the operands of each PE sample's x86 or x86-64 code that
    // change from build to build become wild before samples are merged.
    // A file shorter than the length cuts the samples of the files after it
    // too, unless `eachWhole` asks for every file's sample as far as it
    // holds (the pattern still ends with the shortest).
    void Begin(std::int32_t startOffset, std::int32_t length, bool generalize = false,
               bool eachWhole = false);

    // Samples one file. In EntryPoint mode `entryPointOffset` (when given)
    // receives the file's entry-point offset once its PE headers are accepted,
    // whatever the outcome after that.
    SampleOutcome SampleFile(const std::string& path, SampleMode mode, std::uint64_t virtualAddress,
                             std::optional<std::int32_t>* entryPointOffset = nullptr);
    // The same for a file already mapped. A file that cannot be read to the
    // end of its mapping is Unreadable and changes nothing.
    SampleOutcome SampleMapped(const CMappedFile& file, SampleMode mode,
                               std::uint64_t virtualAddress,
                               std::optional<std::int32_t>* entryPointOffset = nullptr);
    // The same for a file's bytes already in memory.
    SampleOutcome SampleBytes(const std::uint8_t* data, std::uint64_t size, SampleMode mode,
                              std::uint64_t virtualAddress,
                              std::optional<std::int32_t>* entryPointOffset = nullptr);

    // The pattern of the run's cells ("%02X " per byte, "?" for a wild nibble),
    // which also becomes the current text. A run that sampled no file gives an
    // empty pattern.
    const std::string& BuildPattern();
    // BuildPattern, cut by CutAutoLength when `autoLength` is set.
    const std::string& BuildPattern(bool autoLength);

    const std::string& CurrentText() const { return currentText_; }
    // How the last sample's operands were generalised; none when the run does
    // not generalise or the last file was not sampled.
    const std::optional<OperandGeneralization>& LastGeneralization() const {
        return lastGeneralization_;
    }
    std::int32_t StartOffset() const { return startOffset_; }
    std::int32_t Length() const { return length_; }
    // The bytes the last sampled file gave, as read (before generalising);
    // they live until the next sample, or as long as the bytes SampleBytes
    // was given.
    std::span<const std::uint8_t> LastSample() const { return lastSample_; }

    // Merges one sample already read (at most kMaxCells bytes), the bytes
    // `wild` flags (when given) wild, as if its file had been sampled.
    void MergeSample(std::span<const std::uint8_t> bytes, const std::vector<bool>* wild);

private:
    // Where one file's sample lies, as read from its headers.
    struct Placement {
        SampleOutcome outcome = SampleOutcome::Sampled;
        std::int32_t startOffset = 0;
        std::int32_t length = 0;
        std::optional<std::int32_t> entryPointOffset;
        CodeImage image;  // the code's machine and image, read from a PE header
    };
    Placement Place(const std::uint8_t* data, std::uint64_t size, SampleMode mode,
                    std::uint64_t virtualAddress, CPEHeader& header) const;
    // Takes the placement's start and length for the run and reports its entry point.
    void Accept(const Placement& placement, std::optional<std::int32_t>* entryPointOffset);
    // Merges the sample's bytes (length_ of them) into the cells, with the
    // generalised operands of the run wild.
    void Merge(const std::uint8_t* bytes, const CodeImage& image);

    struct Cell {
        std::uint8_t value = 0;
        std::uint8_t mask = 0;
    };

    std::string currentText_;
    std::array<Cell, kMaxCells> cells_{};
    // One file's bytes, copied out of its mapping before they are merged.
    std::array<std::uint8_t, kMaxCells> sample_{};
    std::int32_t startOffset_ = 0;
    std::int32_t requested_ = 0;  // the run's length, as begun
    std::int32_t length_ = 0;     // the last file's sample, which the next files' follow
    std::int32_t merged_ = 0;     // the cells every sample merged so far holds
    bool eachWhole_ = false;
    bool firstSample_ = true;
    bool generalize_ = false;
    std::optional<OperandGeneralization> lastGeneralization_;
    std::span<const std::uint8_t> lastSample_;
};

// The text ends right before the first run of twelve "00", of eight "??" or of
// four "CC" bytes, each search made on the text as already cut.
std::string CutAutoLength(std::string text);
