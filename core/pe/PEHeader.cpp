#include "pe/PEHeader.h"

#include <algorithm>

#include "files/LittleEndian.h"

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::uint32_t kLfanewAt = 0x3C;
// Signature, file header and a PE32 optional header: what a PE file holds at least.
constexpr std::uint64_t kNtHeadersSize = 0xF8;
constexpr std::uint64_t kOptionalHeaderAt = 0x18;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// The loader reads a section's data from a multiple of this.
constexpr std::uint32_t kLoaderRawAlignment = 0x200;

}  // namespace

bool CPEHeader::Attach(const std::uint8_t* image, std::size_t size) {
    if (image == nullptr) {
        return false;
    }
    image_ = image;
    size_ = size;
    valid_ = false;
    if (size < kDosHeaderSize || LoadLittleEndian<2>(image) != 0x5A4D) {
        return false;
    }
    ntOffset_ = LoadLittleEndian<4>(image + kLfanewAt);
    if (ntOffset_ + kNtHeadersSize > size ||
        LoadLittleEndian<4>(image + ntOffset_) != kPeSignature) {
        return false;
    }
    valid_ = true;
    return true;
}

// Every field below lies in the first 0xF8 bytes of the NT headers, which
// Attach found inside the file.
bool CPEHeader::IsPe32Plus() const {
    return LoadLittleEndian<2>(image_ + ntOffset_ + kOptionalHeaderAt) == kPe32PlusMagic;
}
std::uint16_t CPEHeader::NumberOfSections() const {
    return LoadLittleEndian<2>(image_ + ntOffset_ + 6);
}
std::uint32_t CPEHeader::AddressOfEntryPoint() const {
    return LoadLittleEndian<4>(image_ + ntOffset_ + 0x28);
}
std::uint64_t CPEHeader::ImageBase() const {
    if (IsPe32Plus()) {
        return LoadLittleEndian<4>(image_ + ntOffset_ + 0x30) |
               std::uint64_t{LoadLittleEndian<4>(image_ + ntOffset_ + 0x34)} << 32;
    }
    return LoadLittleEndian<4>(image_ + ntOffset_ + 0x34);
}
std::uint32_t CPEHeader::FileAlignment() const {
    return LoadLittleEndian<4>(image_ + ntOffset_ + 0x3C);
}
std::uint64_t CPEHeader::AddressMask() const {
    return IsPe32Plus() ? UINT64_MAX : UINT32_MAX;
}

std::uint16_t CPEHeader::GetMachine() const {
    return valid_ ? LoadLittleEndian<2>(image_ + ntOffset_ + 4) : 0;
}
std::uint64_t CPEHeader::GetImageBase() const {
    return valid_ ? ImageBase() : 0;
}
std::uint32_t CPEHeader::GetSizeOfImage() const {
    return valid_ ? LoadLittleEndian<4>(image_ + ntOffset_ + kOptionalHeaderAt + 0x38) : 0;
}

std::uint16_t CPEHeader::GetLastSectionIndex() const {
    return valid_ ? static_cast<std::uint16_t>(NumberOfSections() - 1) : 0;
}

std::optional<PESection> CPEHeader::GetSection(std::uint16_t index) const {
    if (!valid_ || index > GetLastSectionIndex()) {
        return std::nullopt;
    }
    const std::uint64_t table =
        ntOffset_ + kOptionalHeaderAt + LoadLittleEndian<2>(image_ + ntOffset_ + 0x14);
    const std::uint64_t at = table + kSectionHeaderSize * index;
    if (at + kSectionHeaderSize > size_) {
        return std::nullopt;
    }
    const std::uint8_t* header = image_ + at;
    std::uint32_t raw = LoadLittleEndian<4>(header + 0x14);
    if (FileAlignment() >= kLoaderRawAlignment) {
        raw &= ~(kLoaderRawAlignment - 1);
    }
    return PESection{LoadLittleEndian<4>(header + 8), LoadLittleEndian<4>(header + 0x0C), raw};
}

std::optional<PESection> CPEHeader::FindSection(std::uint64_t address, std::uint16_t& index) const {
    index = 0;
    if (!valid_) {
        return std::nullopt;
    }
    const std::uint64_t mask = AddressMask();
    const std::uint64_t imageBase = ImageBase();
    const std::uint16_t count = NumberOfSections();
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::optional<PESection> section = GetSection(i);
        if (!section) {
            break;  // the rest of the table lies past the end of the file
        }
        const std::uint64_t start = (imageBase + section->virtualAddress) & mask;
        const std::uint64_t end = (start + section->virtualSize) & mask;
        if (start <= address && address < end) {
            index = i;
            return section;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> CPEHeader::RvaToOffset(std::uint32_t rva,
                                                    const std::optional<PESection>& section) const {
    if (section) {
        return rva - section->virtualAddress + section->pointerToRawData;
    }
    // The headers are mapped as they lie in the file, up to the first section.
    std::uint32_t headersEnd = UINT32_MAX;
    for (std::uint16_t i = 0; i < NumberOfSections(); ++i) {
        const std::optional<PESection> other = GetSection(i);
        if (!other) {
            break;
        }
        headersEnd = std::min(headersEnd, other->virtualAddress);
    }
    if (rva < headersEnd && rva < size_) {
        return rva;
    }
    return std::nullopt;
}

std::uint32_t CPEHeader::GetEntryPointOffset() const {
    if (!valid_) {
        return 0;
    }
    const std::uint32_t entryPoint = AddressOfEntryPoint();
    std::uint16_t index = 0;
    return RvaToOffset(entryPoint, FindSection((entryPoint + ImageBase()) & AddressMask(), index))
        .value_or(0);
}

std::uint32_t CPEHeader::VaToOffset(std::uint64_t address) const {
    return LocateVa(address).value_or(0);
}

std::optional<std::uint32_t> CPEHeader::LocateVa(std::uint64_t address) const {
    if (!valid_ || (address & ~AddressMask()) != 0) {
        return std::nullopt;  // no address of this file's width
    }
    std::uint16_t index = 0;
    const std::optional<PESection> section = FindSection(address, index);
    const std::uint64_t rva = (address - ImageBase()) & AddressMask();
    if (!section && rva > UINT32_MAX) {
        return std::nullopt;  // beyond any image
    }
    return RvaToOffset(static_cast<std::uint32_t>(rva), section);
}
