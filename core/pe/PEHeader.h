#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/ByteView.h"

struct PESection {
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    // Where the loader takes the section's data from: the header's value,
    // rounded down to a multiple of 0x200 where the file alignment is at least that.
    std::uint32_t pointerToRawData = 0;
};

// Reads the MZ and PE headers and the section table of a mapped file and
// turns virtual addresses into file offsets as the loader finds them: the
// optional header is read by its magic (PE32, or PE32+ with its 64-bit
// ImageBase; any other magic as PE32), and the section table follows the
// optional header of the size its file header gives. Every field is read
// from inside the image only; it never owns the bytes.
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
    // index, or 0 when none does. Addresses wrap at 32 bits in a PE32 file.
    std::optional<PESection> FindSection(std::uint64_t address, std::uint16_t& index) const;
    // The file offset of the entry point, or of a virtual address. One in no
    // section but below every section (in the headers) is its own offset when
    // the file is that long; any other one outside every section gives 0.
    std::uint32_t GetEntryPointOffset() const;
    std::uint32_t VaToOffset(std::uint64_t address) const;
    // The same for a virtual address, but nothing where VaToOffset gives 0
    // for want of a place: an address wider than the file's, or in no
    // section and not in the headers.
    std::optional<std::uint32_t> LocateVa(std::uint64_t address) const;
    // The file header's machine (0x14C x86, 0x8664 x86-64, 0xAA64 ARM64), the
    // image base and the size of the loaded image; 0 when not valid.
    std::uint16_t GetMachine() const;
    std::uint64_t GetImageBase() const;
    std::uint32_t GetSizeOfImage() const;

private:
    // A field of the NT headers, and of the optional header, by its offset there.
    std::uint16_t Nt16(std::uint64_t field) const;
    std::uint32_t Optional32(std::uint64_t field) const;
    bool IsPe32Plus() const;
    std::uint16_t NumberOfSections() const;
    std::uint64_t ImageBase() const;
    std::uint32_t AddressOfEntryPoint() const;
    std::uint32_t FileAlignment() const;
    // All ones in the bits an address has: 32 in PE32, 64 in PE32+.
    std::uint64_t AddressMask() const;
    // Nothing for an address in no section and not in the headers.
    std::optional<std::uint32_t> RvaToOffset(std::uint32_t rva,
                                             const std::optional<PESection>& section) const;

    ByteView view_;
    bool valid_ = false;
    std::uint64_t ntOffset_ = 0;
};
