#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds small PE images as bytes: a DOS header, the NT headers at e_lfanew
// (PE32 by default, PE32+ on request), the section table right behind the
// optional header, and raw data wherever the test puts it.
class PeBuilder {
public:
    PeBuilder& Lfanew(std::uint32_t offset);
    PeBuilder& EntryPoint(std::uint32_t rva);
    PeBuilder& ImageBase(std::uint32_t base);
    // A PE32+ file: magic 0x20B, a 64-bit ImageBase, an optional header of 0xF0 bytes.
    PeBuilder& Pe32Plus(std::uint64_t imageBase);
    // Overrides the file header's machine (default: x86, or x86-64 for PE32+).
    PeBuilder& Machine(std::uint16_t machine);
    // SizeOfImage (default 1 MiB).
    PeBuilder& ImageSize(std::uint32_t size);
    // Overrides SizeOfOptionalHeader, which places the section table.
    PeBuilder& OptionalHeaderSize(std::uint16_t size);
    PeBuilder& FileAlignment(std::uint32_t alignment);
    // Overrides the count written to NumberOfSections (default: sections added).
    PeBuilder& NumberOfSections(std::uint16_t count);
    PeBuilder& Section(std::uint32_t virtualAddress, std::uint32_t virtualSize,
                       std::uint32_t pointerToRawData);
    // Places bytes at a file offset; the image grows to hold them.
    PeBuilder& Bytes(std::uint32_t offset, const std::string& bytes);
    // The image is at least this long.
    PeBuilder& MinimumSize(std::uint32_t size);

    std::string Build() const;

private:
    struct SectionSpec {
        std::uint32_t virtualAddress;
        std::uint32_t virtualSize;
        std::uint32_t pointerToRawData;
    };
    struct Placement {
        std::uint32_t offset;
        std::string bytes;
    };

    std::uint32_t lfanew_ = 0x80;
    std::uint32_t entryPoint_ = 0x1000;
    std::uint64_t imageBase_ = 0x400000;
    bool pe32Plus_ = false;
    int machine_ = -1;
    std::uint32_t imageSize_ = 0x100000;
    int optionalHeaderSize_ = -1;
    std::uint32_t fileAlignment_ = 0;
    int numberOfSections_ = -1;
    std::uint32_t minimumSize_ = 0;
    std::vector<SectionSpec> sections_;
    std::vector<Placement> placements_;
};

// Bytes from a hex text such as "60 E8 00".
std::string HexBytes(const std::string& hex);
