#include "pe/PEHeader.h"

#include <algorithm>

namespace {

// Where the fields are: the DOS header's from the file's start, the NT
// headers' from e_lfanew, the optional header's from its start (the same
// offsets in PE32 and PE32+ but ImageBase's), a section header's from its own.
namespace dos {
constexpr std::uint64_t kMagic = 0;
constexpr std::uint64_t kLfanew = 0x3C;
constexpr std::uint64_t kHeaderSize = 64;
}  // namespace dos
namespace nt {
constexpr std::uint64_t kSignature = 0;
constexpr std::uint64_t kMachine = 4;
constexpr std::uint64_t kNumberOfSections = 6;
constexpr std::uint64_t kSizeOfOptionalHeader = 0x14;
constexpr std::uint64_t kOptionalHeader = 0x18;
// Signature, file header and a PE32 optional header: what a PE file holds at least.
constexpr std::uint64_t kHeadersSize = 0xF8;
}  // namespace nt
namespace optional {
constexpr std::uint64_t kMagic = 0;
constexpr std::uint64_t kAddressOfEntryPoint = 0x10;
constexpr std::uint64_t kImageBase64 = 0x18;
constexpr std::uint64_t kImageBase32 = 0x1C;
constexpr std::uint64_t kFileAlignment = 0x24;
constexpr std::uint64_t kSizeOfImage = 0x38;
}  // namespace optional
namespace section {
constexpr std::uint64_t kVirtualSize = 8;
constexpr std::uint64_t kVirtualAddress = 0x0C;
constexpr std::uint64_t kPointerToRawData = 0x14;
constexpr std::uint64_t kHeaderSize = 40;
}  // namespace section

constexpr std::uint16_t kMzMagic = 0x5A4D;
constexpr std::uint32_t kPeSignature = 0x00004550;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// The loader reads a section's data from a multiple of this.
constexpr std::uint32_t kLoaderRawAlignment = 0x200;

}  // namespace

bool CPEHeader::Attach(const std::uint8_t* image, std::size_t size) {
    valid_ = false;
    if (image == nullptr) {
        return false;
    }
    view_ = ByteView(image, size);
    if (!view_.Holds(0, dos::kHeaderSize) || view_.Le16(dos::kMagic) != kMzMagic) {
        return false;
    }
    ntOffset_ = view_.Le32(dos::kLfanew).value_or(0);
    if (!view_.Holds(ntOffset_, nt::kHeadersSize) ||
        view_.Le32(ntOffset_ + nt::kSignature) != kPeSignature) {
        return false;
    }
    valid_ = true;
    return true;
}

// Attach found the NT headers' first 0xF8 bytes inside the file, so these
// reads find their bytes; a read that did not would count as zero.
std::uint16_t CPEHeader::Nt16(std::uint64_t field) const {
    return view_.Le16(ntOffset_ + field).value_or(0);
}
std::uint32_t CPEHeader::Optional32(std::uint64_t field) const {
    return view_.Le32(ntOffset_ + nt::kOptionalHeader + field).value_or(0);
}

bool CPEHeader::IsPe32Plus() const {
    return Nt16(nt::kOptionalHeader + optional::kMagic) == kPe32PlusMagic;
}
std::uint16_t CPEHeader::NumberOfSections() const {
    return Nt16(nt::kNumberOfSections);
}
std::uint32_t CPEHeader::AddressOfEntryPoint() const {
    return Optional32(optional::kAddressOfEntryPoint);
}
std::uint64_t CPEHeader::ImageBase() const {
    if (IsPe32Plus()) {
        return Optional32(optional::kImageBase64) |
               std::uint64_t{Optional32(optional::kImageBase64 + 4)} << 32;
    }
    return Optional32(optional::kImageBase32);
}
std::uint32_t CPEHeader::FileAlignment() const {
    return Optional32(optional::kFileAlignment);
}
std::uint64_t CPEHeader::AddressMask() const {
    return IsPe32Plus() ? UINT64_MAX : UINT32_MAX;
}

std::uint16_t CPEHeader::GetMachine() const {
    return valid_ ? Nt16(nt::kMachine) : 0;
}
std::uint64_t CPEHeader::GetImageBase() const {
    return valid_ ? ImageBase() : 0;
}
std::uint32_t CPEHeader::GetSizeOfImage() const {
    return valid_ ? Optional32(optional::kSizeOfImage) : 0;
}

std::uint16_t CPEHeader::GetLastSectionIndex() const {
    return valid_ ? static_cast<std::uint16_t>(NumberOfSections() - 1) : 0;
}

std::optional<PESection> CPEHeader::GetSection(std::uint16_t index) const {
    if (!valid_ || index > GetLastSectionIndex()) {
        return std::nullopt;
    }
    const std::uint64_t at = ntOffset_ + nt::kOptionalHeader + Nt16(nt::kSizeOfOptionalHeader) +
                             section::kHeaderSize * index;
    const auto virtualSize = view_.Le32(at + section::kVirtualSize);
    const auto virtualAddress = view_.Le32(at + section::kVirtualAddress);
    auto raw = view_.Le32(at + section::kPointerToRawData);
    // The header's last field ends the 40 bytes: a header cut short is absent.
    if (!view_.Holds(at, section::kHeaderSize) || !virtualSize || !virtualAddress || !raw) {
        return std::nullopt;
    }
    if (FileAlignment() >= kLoaderRawAlignment) {
        *raw &= ~(kLoaderRawAlignment - 1);
    }
    return PESection{*virtualSize, *virtualAddress, *raw};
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
    if (rva < headersEnd && rva < view_.Size()) {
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
