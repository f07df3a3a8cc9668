/*
 * Collects the wanted header fields, sections and loose bytes through chained setters, and writes
 * nothing until Build. Build works out the image length first, fills it with zeros, and then
 * writes the headers, the section table and the placed bytes in that order. Where areas overlap,
 * the later write wins, which lets a test damage a header on purpose.
 */
#include "support/PeBuilder.h"

#include <algorithm>
#include <sstream>

namespace {

// Stores the low byte first, as PE fields are little-endian; the caller makes sure the position is
// inside the image.
void Put16(std::string& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& image, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

PeBuilder& PeBuilder::Lfanew(std::uint32_t offset) {
    lfanew_ = offset;
    return *this;
}

PeBuilder& PeBuilder::EntryPoint(std::uint32_t rva) {
    entryPoint_ = rva;
    return *this;
}

PeBuilder& PeBuilder::ImageBase(std::uint32_t base) {
    imageBase_ = base;
    return *this;
}

// Sets the format and the base together; a later ImageBase call changes the base but leaves the
// format PE32+.
PeBuilder& PeBuilder::Pe32Plus(std::uint64_t imageBase) {
    pe32Plus_ = true;
    imageBase_ = imageBase;
    return *this;
}

PeBuilder& PeBuilder::OptionalHeaderSize(std::uint16_t size) {
    optionalHeaderSize_ = size;
    return *this;
}

PeBuilder& PeBuilder::FileAlignment(std::uint32_t alignment) {
    fileAlignment_ = alignment;
    return *this;
}

PeBuilder& PeBuilder::NumberOfSections(std::uint16_t count) {
    numberOfSections_ = count;
    return *this;
}

// Sections land in the table in the order of these calls, with no check for overlaps or alignment.
PeBuilder& PeBuilder::Section(std::uint32_t virtualAddress, std::uint32_t virtualSize,
                              std::uint32_t pointerToRawData) {
    sections_.push_back({virtualAddress, virtualSize, pointerToRawData});
    return *this;
}

PeBuilder& PeBuilder::Machine(std::uint16_t machine) {
    machine_ = machine;
    return *this;
}

PeBuilder& PeBuilder::ImageSize(std::uint32_t size) {
    imageSize_ = size;
    return *this;
}

PeBuilder& PeBuilder::Bytes(std::uint32_t offset, const std::string& bytes) {
    placements_.push_back({offset, bytes});
    return *this;
}

PeBuilder& PeBuilder::MinimumSize(std::uint32_t size) {
    minimumSize_ = size;
    return *this;
}

std::string PeBuilder::Build() const {
    // A negative member means "not set", so a test can still ask for a size of 0. The machine and
    // the section count work the same way.
    const std::uint16_t optionalHeaderSize =
        static_cast<std::uint16_t>(optionalHeaderSize_ >= 0 ? optionalHeaderSize_
                                   : pe32Plus_              ? 0xF0
                                                            : 0xE0);
    // The table follows the 4-byte signature, the 20-byte file header and the optional header: by
    // default 0x80 + 0x18 + 0xE0 = 0x178.
    const std::size_t table = std::size_t{lfanew_} + 0x18 + optionalHeaderSize;
    // The 0xF8 bytes after lfanew_ keep the fixed header writes below inside the image even when a
    // test sets a tiny optional header size. A section's raw data range does not enlarge the
    // image; only placed bytes or MinimumSize do.
    std::size_t size = std::max<std::size_t>(
        {std::size_t{lfanew_} + 0xF8, table + 40 * sections_.size(), minimumSize_});
    for (const Placement& p : placements_) {
        size = std::max(size, std::size_t{p.offset} + p.bytes.size());
    }
    std::string image(size, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, lfanew_);
    Put32(image, lfanew_, 0x00004550);
    Put16(image, lfanew_ + 4,
          static_cast<std::uint16_t>(machine_ >= 0 ? machine_
                                     : pe32Plus_   ? 0x8664
                                                   : 0x014C));
    Put16(image, lfanew_ + 6,
          static_cast<std::uint16_t>(numberOfSections_ >= 0 ? numberOfSections_
                                                            : static_cast<int>(sections_.size())));
    Put16(image, lfanew_ + 0x14, optionalHeaderSize);
    Put16(image, lfanew_ + 0x18, pe32Plus_ ? 0x020B : 0x010B);
    Put32(image, lfanew_ + 0x28, entryPoint_);
    // PE32+ has no BaseOfData field, so its 64-bit ImageBase starts 4 bytes earlier and ends where
    // the PE32 one does.
    if (pe32Plus_) {
        Put32(image, lfanew_ + 0x30, static_cast<std::uint32_t>(imageBase_));
        Put32(image, lfanew_ + 0x34, static_cast<std::uint32_t>(imageBase_ >> 32));
    } else {
        Put32(image, lfanew_ + 0x34, static_cast<std::uint32_t>(imageBase_));
    }
    Put32(image, lfanew_ + 0x3C, fileAlignment_);
    Put32(image, lfanew_ + 0x50, imageSize_);
    // Each entry takes 40 bytes. The raw size at 0x10 is given the virtual size, as SectionSpec
    // has no raw size of its own.
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const std::size_t at = table + 40 * i;
        image.replace(at, 5, ".sect");
        Put32(image, at + 8, sections_[i].virtualSize);
        Put32(image, at + 0x0C, sections_[i].virtualAddress);
        Put32(image, at + 0x10, sections_[i].virtualSize);
        Put32(image, at + 0x14, sections_[i].pointerToRawData);
    }
    // Written last so that placed bytes can replace header fields; of two overlapping placements
    // the later one stays. The replaced length equals the new one, so no offset shifts.
    for (const Placement& p : placements_) {
        image.replace(p.offset, p.bytes.size(), p.bytes);
    }
    return image;
}

std::string HexBytes(const std::string& hex) {
    std::istringstream in(hex);
    std::string bytes;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}
