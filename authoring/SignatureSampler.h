#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include "text/Limits.h"

enum class SampleMode { EntryPoint, Va, Offset };

enum class SampleOutcome { Sampled, Skipped, NotPe };

// Builds a pattern from samples of many files: the bytes at the same place in
// every file, a nibble on which two samples disagree becoming "?".
class SignatureSampler {
public:
    static constexpr int kMaxCells = kMaxSampleCells;
    static constexpr int kAutoLength = 256;

    // Starts a run. A length beyond the cells is cut to kMaxCells.
    void Begin(std::int32_t startOffset, std::int32_t length);

    // Samples one file. In EntryPoint mode `entryPointOffset` (when given)
    // receives the file's entry-point offset once its PE headers are accepted,
    // whatever the outcome after that.
    SampleOutcome SampleFile(const std::string& path, SampleMode mode, std::uint32_t virtualAddress,
                             std::optional<std::int32_t>* entryPointOffset = nullptr);
    // The same for a file's bytes already in memory; `size` is the low 32
    // bits of the file's size, as a mapped sample file gives it.
    SampleOutcome SampleBytes(const std::uint8_t* data, std::uint32_t size, SampleMode mode,
                              std::uint32_t virtualAddress,
                              std::optional<std::int32_t>* entryPointOffset = nullptr);

    // The pattern of the run's cells ("%02X " per byte, "?" for a wild nibble),
    // which also becomes the current text. A run that sampled no file gives an
    // empty pattern.
    const std::string& BuildPattern();
    // BuildPattern, cut by CutAutoLength when `autoLength` is set.
    const std::string& BuildPattern(bool autoLength);

    const std::string& CurrentText() const { return currentText_; }
    std::int32_t StartOffset() const { return startOffset_; }
    std::int32_t Length() const { return length_; }

private:
    struct Cell {
        std::uint8_t value = 0;
        std::uint8_t mask = 0;
    };

    std::string currentText_;
    std::array<Cell, kMaxCells> cells_{};
    std::int32_t startOffset_ = 0;
    std::int32_t length_ = 0;
    bool firstSample_ = true;
};

// The text ends right before the first run of twelve "00", of eight "??" or of
// four "CC" bytes, each search made on the text as already cut.
std::string CutAutoLength(std::string text);
