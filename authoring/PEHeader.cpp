/*
 * Checks the headers of an image once, in Attach, and afterwards reads fields and section headers
 * from it on demand. Attach keeps only the caller's pointer, so the bytes must stay in place while
 * the object is used. Both offset methods go through FindSection to get from an address to a
 * section and from there to a file position; they give 0 when no section matches.
 */
#include "authoring/PEHeader.h"

#include "files/LittleEndian.h"

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::uint32_t kLfanewAt = 0x3C;
// The PE32 layout: 4 bytes of signature, 20 of file header and 224 of optional header make 248, or
// 0xF8.
constexpr std::uint64_t kNtHeadersSize = 0xF8;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint32_t kPeSignature = 0x00004550;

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
    // The sum is made in 64 bits, so a huge header offset cannot wrap past the check. Passing it
    // puts all 0xF8 bytes inside the image, which the unchecked field readers below depend on.
    if (ntOffset_ + kNtHeadersSize > size ||
        LoadLittleEndian<4>(image + ntOffset_) != kPeSignature) {
        return false;
    }
    valid_ = true;
    return true;
}

std::uint16_t CPEHeader::NumberOfSections() const {
    return LoadLittleEndian<2>(image_ + ntOffset_ + 6);
}
std::uint32_t CPEHeader::AddressOfEntryPoint() const {
    return LoadLittleEndian<4>(image_ + ntOffset_ + 0x28);
}
std::uint32_t CPEHeader::ImageBase() const {
    return LoadLittleEndian<4>(image_ + ntOffset_ + 0x34);
}

std::uint16_t CPEHeader::GetLastSectionIndex() const {
    return valid_ ? static_cast<std::uint16_t>(NumberOfSections() - 1) : 0;
}

std::optional<PESection> CPEHeader::GetSection(std::uint16_t index) const {
    if (!valid_ || index > GetLastSectionIndex()) {
        return std::nullopt;
    }
    // With the NT headers at 0x80, section 2 has its header at 0x80 + 0xF8 + 2 * 40 = 0x1C8.
    const std::uint64_t at = ntOffset_ + kNtHeadersSize + kSectionHeaderSize * index;
    if (at + kSectionHeaderSize > size_) {
        return std::nullopt;
    }
    const std::uint8_t* header = image_ + at;
    return PESection{LoadLittleEndian<4>(header + 8), LoadLittleEndian<4>(header + 0x0C),
                     LoadLittleEndian<4>(header + 0x14)};
}

std::optional<PESection> CPEHeader::FindSection(std::uint32_t address, std::uint16_t& index) const {
    index = 0;
    if (!valid_) {
        return std::nullopt;
    }
    const std::uint32_t imageBase = ImageBase();
    const std::uint16_t count = NumberOfSections();
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::optional<PESection> section = GetSection(i);
        if (!section) {
            break;  // the rest of the table lies past the end of the file
        }
        const std::uint32_t start = imageBase + section->virtualAddress;
        const std::uint32_t end = start + section->virtualSize;
        // The end is exclusive: an address equal to it belongs to whatever section starts there,
        // and a section of virtual size 0 holds no address.
        if (start <= address && address < end) {
            index = i;
            return section;
        }
    }
    return std::nullopt;
}

std::uint32_t CPEHeader::GetEntryPointOffset() const {
    if (!valid_) {
        return 0;
    }
    const std::uint32_t entryPoint = AddressOfEntryPoint();
    std::uint16_t index = 0;
    // FindSection compares full virtual addresses, so the image base is added to the entry point,
    // which is relative to it. An entry point of 0x1010 in a section at 0x1000 with raw data at
    // 0x400 gives 0x410.
    const std::optional<PESection> section = FindSection(entryPoint + ImageBase(), index);
    return section ? entryPoint - section->virtualAddress + section->pointerToRawData : 0;
}

std::uint32_t CPEHeader::VaToOffset(std::uint32_t address) const {
    std::uint16_t index = 0;
    const std::optional<PESection> section = FindSection(address, index);
    // The base comes off first, because the section's address is relative to it: 0x401010 with
    // base 0x400000 becomes 0x1010 before the section shift.
    return section ? address - ImageBase() - section->virtualAddress + section->pointerToRawData
                   : 0;
}
