/*
 * Builds one hexadecimal pattern with wildcards from the bytes that several files hold at a chosen
 * start. Begin opens a run; each sample is then placed in its file, its start and length are
 * accepted as the sampler's state, and its bytes are merged into an array of cells. A cell keeps
 * the half-bytes on which the samples agree and masks the others. BuildPattern writes the cells
 * out as text and can be called only for what has been merged since Begin.
 */
#include "authoring/SignatureSampler.h"

#include <algorithm>
#include <cstring>

#include "files/MappedFile.h"
#include "pe/PEHeader.h"

namespace {

constexpr std::uint16_t kMachineX86 = 0x14C;
constexpr std::uint16_t kMachineX64 = 0x8664;

// The code's machine and image as the header gives them.
CodeImage ImageOf(const CPEHeader& header) {
    const std::uint16_t machine = header.GetMachine();
    return {machine == kMachineX86   ? CodeMachine::X86
            : machine == kMachineX64 ? CodeMachine::X64
                                     : CodeMachine::Other,
            header.GetImageBase(), header.GetSizeOfImage()};
}

}  // namespace

void SignatureSampler::Begin(std::int32_t startOffset, std::int32_t length, bool generalize,
                             bool eachWhole) {
    startOffset_ = startOffset;
    // The length asked for is kept apart from the current one, which shrinks as shorter files are
    // accepted. The pattern text is not cleared here, so a run that is given up leaves the last
    // one in place.
    requested_ = std::min(length, kMaxCells);
    length_ = requested_;
    firstSample_ = true;
    generalize_ = generalize;
    eachWhole_ = eachWhole;
    lastGeneralization_.reset();
    lastSample_ = {};
}

SampleOutcome SignatureSampler::SampleFile(const std::string& path, SampleMode mode,
                                           std::uint64_t virtualAddress,
                                           std::optional<std::int32_t>* entryPointOffset) {
    CMappedFile file;
    if (!file.Open(path)) {
        return SampleOutcome::Skipped;
    }
    return SampleMapped(file, mode, virtualAddress, entryPointOffset);
}

SampleOutcome SignatureSampler::SampleMapped(const CMappedFile& file, SampleMode mode,
                                             std::uint64_t virtualAddress,
                                             std::optional<std::int32_t>* entryPointOffset) {
    // Cleared first, so that a file that fails does not leave the previous file's bytes on show.
    lastSample_ = {};
    // Everything read from the mapping is read here, so a file cut short
    // leaves the run as it was.
    // Nothing the read jumps out of on SIGBUS may need destroying: the
    // header lives outside it.
    Placement placement;
    CPEHeader header;
    const bool read = CMappedFile::Read([&] {
        placement = Place(file.GetData(), file.GetFullSize(), mode, virtualAddress, header);
        if (placement.outcome == SampleOutcome::Sampled) {
            // The length to copy is never more than was requested, which Begin caps at kMaxCells.
            std::memcpy(sample_.data(), file.GetData() + placement.startOffset,
                        static_cast<std::size_t>(placement.length));
        }
    });
    if (!read) {
        return SampleOutcome::Unreadable;
    }
    // Has to come before Merge, which takes the number of bytes from the length accepted here.
    Accept(placement, entryPointOffset);
    if (placement.outcome == SampleOutcome::Sampled) {
        Merge(sample_.data(), placement.image);
    }
    return placement.outcome;
}

SampleOutcome SignatureSampler::SampleBytes(const std::uint8_t* data, std::uint64_t size,
                                            SampleMode mode, std::uint64_t virtualAddress,
                                            std::optional<std::int32_t>* entryPointOffset) {
    lastSample_ = {};
    CPEHeader header;
    const Placement placement = Place(data, size, mode, virtualAddress, header);
    Accept(placement, entryPointOffset);
    if (placement.outcome == SampleOutcome::Sampled) {
        // The start is the one Accept has just stored. The last sample then points into the
        // caller's data, not into a copy, so it is valid only as long as that data.
        Merge(data + startOffset_, placement.image);
    }
    return placement.outcome;
}

SignatureSampler::Placement SignatureSampler::Place(const std::uint8_t* data, std::uint64_t size,
                                                    SampleMode mode, std::uint64_t virtualAddress,
                                                    CPEHeader& header) const {
    // Normally a file starts from the length the files before it left: if 100 bytes were requested
    // and one file gave 40, the next is read for at most 40. With eachWhole it starts from 100
    // again.
    Placement placement{
        SampleOutcome::Sampled, startOffset_, eachWhole_ ? requested_ : length_, std::nullopt, {}};
    if (data == nullptr || size == 0) {
        placement.outcome = SampleOutcome::Skipped;
        return placement;
    }
    // Generalising needs the machine and the image of any PE file, whatever the start.
    if (mode == SampleMode::Offset && generalize_ && header.Attach(data, size)) {
        placement.image = ImageOf(header);
    }
    // Only these modes need a PE file; in Offset mode any other file is still sampled, with the
    // default image.
    if (mode != SampleMode::Offset) {
        if (!header.Attach(data, size)) {
            placement.outcome = SampleOutcome::NotPe;
            return placement;
        }
        const std::optional<std::uint32_t> offset = mode == SampleMode::EntryPoint
                                                        ? header.GetEntryPointOffset()
                                                        : header.LocateVa(virtualAddress);
        // The headers' first bytes are no sample of an address the file does not hold.
        if (!offset) {
            placement.outcome = SampleOutcome::NotInFile;
            return placement;
        }
        // An offset past 2 GiB turns negative here and is skipped by the check at the end.
        placement.startOffset = static_cast<std::int32_t>(*offset);
        placement.image = ImageOf(header);
        if (mode == SampleMode::EntryPoint) {
            placement.entryPointOffset = placement.startOffset;
        }
    }
    // Computed wide, so that neither a file of 4 GiB or more nor an offset
    // past 2 GiB wraps; compared as signed 32-bit numbers.
    const std::int64_t available =
        static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT32_MAX)) - placement.startOffset;
    // With 1000 bytes in the file, a start of 990 and a length of 32, only 10 bytes remain and the
    // length becomes 10.
    if (available < placement.length) {
        placement.length = static_cast<std::int32_t>(std::max<std::int64_t>(available, INT32_MIN));
    }
    if (placement.startOffset < 0 || placement.length < 0) {
        placement.outcome = SampleOutcome::Skipped;
    }
    return placement;
}

void SignatureSampler::Accept(const Placement& placement,
                              std::optional<std::int32_t>* entryPointOffset) {
    // These outcomes gave no usable place, so the start and length stay as they were for the next
    // file.
    if (placement.outcome == SampleOutcome::NotPe ||
        placement.outcome == SampleOutcome::NotInFile) {
        return;
    }
    startOffset_ = placement.startOffset;
    length_ = placement.length;
    if (placement.entryPointOffset && entryPointOffset != nullptr) {
        *entryPointOffset = placement.entryPointOffset;
    }
}

void SignatureSampler::Merge(const std::uint8_t* bytes, const CodeImage& image) {
    lastGeneralization_.reset();
    const std::span<const std::uint8_t> sample(bytes,
                                               static_cast<std::size_t>(std::max(length_, 0)));
    if (generalize_) {
        lastGeneralization_ = GeneralizeOperands(sample, image);
    }
    lastSample_ = sample;
    MergeSample(sample, lastGeneralization_ ? &lastGeneralization_->wild : nullptr);
}

void SignatureSampler::MergeSample(std::span<const std::uint8_t> bytes,
                                   const std::vector<bool>* wildBytes) {
    // The pattern is as long as the shortest sample merged.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), kMaxCells));
    merged_ = firstSample_ ? length : std::min(merged_, length);
    // Generalised operands are wild in every sample, whatever their bytes.
    const auto wild = [wildBytes](std::int32_t i) {
        // A wild list shorter than the sample leaves the remaining bytes as they are.
        const auto at = static_cast<std::size_t>(i);
        return wildBytes != nullptr && at < wildBytes->size() && (*wildBytes)[at];
    };
    if (firstSample_) {
        cells_.fill(Cell{});
        for (std::int32_t i = 0; i < merged_; ++i) {
            cells_[i] = wild(i) ? Cell{0, 0xFF} : Cell{bytes[i], 0};
        }
        firstSample_ = false;
        return;
    }
    for (std::int32_t i = 0; i < merged_; ++i) {
        Cell& cell = cells_[i];
        if (wild(i)) {
            cell = Cell{0, 0xFF};
            continue;
        }
        const std::uint8_t b = bytes[i];
        if (cell.value == b) {
            continue;
        }
        // Each half-byte is compared on its own: 45 and then 4D give the value 40 and the mask 0F,
        // written "4?". Mask bits are only added during a run, so a later byte that happens to
        // equal the zeroed value does not make the half fixed again.
        if ((cell.value & 0x0F) != (b & 0x0F)) {
            cell.value &= 0xF0;
            cell.mask |= 0x0F;
        }
        if ((cell.value & 0xF0) != (b & 0xF0)) {
            cell.value &= 0x0F;
            cell.mask |= 0xF0;
        }
    }
}

const std::string& SignatureSampler::BuildPattern() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    currentText_.clear();
    // Without a merged sample the cells may still hold an earlier run, so the text stays empty.
    if (firstSample_) {
        return currentText_;
    }
    // A run's last sample is its shortest unless each file was sampled whole.
    const std::int32_t length = std::min(length_, merged_);
    currentText_.reserve(static_cast<std::size_t>(std::max(length, 0)) * 3);
    for (std::int32_t i = 0; i < length; ++i) {
        const Cell& cell = cells_[i];
        // A cell becomes two characters and a space, so the text ends with a space.
        currentText_.push_back((cell.mask & 0xF0) ? '?' : kHex[cell.value >> 4]);
        currentText_.push_back((cell.mask & 0x0F) ? '?' : kHex[cell.value & 0x0F]);
        currentText_.push_back(' ');
    }
    return currentText_;
}

const std::string& SignatureSampler::BuildPattern(bool autoLength) {
    BuildPattern();
    if (autoLength) {
        currentText_ = CutAutoLength(currentText_);
    }
    return currentText_;
}

std::string CutAutoLength(std::string text) {
    static constexpr const char* kRuns[] = {
        "00 00 00 00 00 00 00 00 00 00 00 00",
        "?? ?? ?? ?? ?? ?? ?? ??",
        "CC CC CC CC",
    };
    // Each search works on the text already cut, so the earliest of the three runs decides: "55 8B
    // EC CC CC CC CC " becomes "55 8B EC ", with its last space kept. A run at the very start
    // leaves nothing. Only bytes wild in both halves count towards the second run.
    for (const char* run : kRuns) {
        const std::size_t at = text.find(run);
        if (at != std::string::npos) {
            text.resize(at);
        }
    }
    return text;
}
