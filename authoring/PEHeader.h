#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct PESection {
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t pointerToRawData = 0;
};

// Reads the MZ and PE32 headers and the section table of a mapped file and
// turns virtual addresses into file offsets. Every field is read from inside
// the image only; it never owns the bytes.
class CPEHeader {
public:
    CPEHeader() = default;
    virtual ~CPEHeader() = default;

    bool Attach(const std::uint8_t* image, std::size_t size);
    bool IsValid() const { return valid_; }

    std::uint16_t GetLastSectionIndex() const;
    // Nothing when not valid, past the last index, or not wholly inside the file.
    std::optional<PESection> GetSection(std::uint16_t index) const;
    // The first section whose virtual range holds the address; `index` gets its
    // index, or 0 when none does.
    std::optional<PESection> FindSection(std::uint32_t address, std::uint16_t& index) const;
    std::uint32_t GetEntryPointOffset() const;
    std::uint32_t VaToOffset(std::uint32_t address) const;

private:
    std::uint16_t NumberOfSections() const;
    std::uint32_t ImageBase() const;
    std::uint32_t AddressOfEntryPoint() const;

    const std::uint8_t* image_ = nullptr;
    std::size_t size_ = 0;
    bool valid_ = false;
    std::uint64_t ntOffset_ = 0;
};
