/*
 * Checks the translation of entry points and virtual addresses into file offsets, on PE images
 * built in memory. Each test attaches a CPEHeader to an image and then queries it; the image
 * string must stay alive while its bytes are in use. An offset of 0 stands for "not found"
 * throughout, and damaged or misleading headers must lead to that answer instead of a read past
 * the end of the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "authoring/PEHeader.h"
#include "support/PeBuilder.h"

namespace {

// The pointer belongs to the string and is valid only while the string lives unchanged.
const std::uint8_t* Bytes(const std::string& image) {
    return reinterpret_cast<const std::uint8_t*>(image.data());
}

TEST(PEHeader, EntryPointAndVirtualAddressesBecomeFileOffsets) {
    const std::string image = PeBuilder()
                                  .ImageBase(0x400000)
                                  .EntryPoint(0x2010)
                                  .Section(0x1000, 0x1000, 0x400)
                                  .Section(0x2000, 0x800, 0x1400)
                                  .MinimumSize(0x1C00)
                                  .Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
    EXPECT_EQ(header.GetLastSectionIndex(), 1);
    // The entry point lies 0x10 into the second section, whose data starts at 0x1400.
    EXPECT_EQ(header.GetEntryPointOffset(), 0x1410u);
    // Less the image base this is RVA 0x1234, which is 0x234 into the first section: 0x400 + 0x234
    // = 0x634.
    EXPECT_EQ(header.VaToOffset(0x401234), 0x634u);
    EXPECT_EQ(header.VaToOffset(0x402000), 0x1400u);
    EXPECT_EQ(header.VaToOffset(0x402800), 0u) << "just past the last section";
    EXPECT_EQ(header.VaToOffset(0x1234), 0u) << "an RVA is no VA";
    // Starts at a value no lookup here gives, so the checks below prove that FindSection writes
    // it.
    std::uint16_t index = 7;
    ASSERT_TRUE(header.FindSection(0x402004, index).has_value());
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(header.FindSection(0x500000, index).has_value());
    // A failed search resets the index to 0, which is also a valid section, so only the returned
    // optional tells the two apart.
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(header.GetSection(2).has_value());
    EXPECT_EQ(header.GetSection(1)->pointerToRawData, 0x1400u);
}

TEST(PEHeader, OverlappingSectionsTheLowerIndexWins) {
    const std::string image = PeBuilder()
                                  .EntryPoint(0x1800)
                                  .Section(0x1000, 0x2000, 0x400)
                                  .Section(0x1800, 0x1000, 0x3000)
                                  .Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
    // 0x1800 is 0x800 into the first section, giving 0x400 + 0x800; the second section would give
    // 0x3000.
    EXPECT_EQ(header.GetEntryPointOffset(), 0xC00u);
}

TEST(PEHeader, EntryPointOutsideEverySectionGivesOffsetZero) {
    // The three images have no section, an entry point below the first section, and a section of
    // virtual size 0, which contains not even its own start address.
    for (const std::string& image : {
             PeBuilder().EntryPoint(0x1000).Build(),  // no sections at all
             PeBuilder().EntryPoint(0x200).Section(0x1000, 0x1000, 0x400).Build(),
             PeBuilder().EntryPoint(0x1000).Section(0x1000, 0, 0x400).Build(),  // empty section
         }) {
        CPEHeader header;
        ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
        EXPECT_EQ(header.GetEntryPointOffset(), 0u);
    }
    const std::string noSections = PeBuilder().Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(noSections), noSections.size()));
    // The last index is the section count minus one in 16 bits, so a count of 0 wraps to 0xFFFF.
    EXPECT_EQ(header.GetLastSectionIndex(), 0xFFFF);
    EXPECT_FALSE(header.GetSection(0).has_value()) << "no table behind the headers";
}

TEST(PEHeader, FilesThatAreNotPe) {
    std::string wrongSignature = PeBuilder().Build();
    // The NT headers start at 0x80, so this spoils the second letter of the PE signature.
    wrongSignature[0x81] = 'X';
    std::string endsInsideNtHeaders = PeBuilder().Build();
    // The PE32 NT headers take 0xF8 bytes; this leaves them one byte short.
    endsInsideNtHeaders.resize(0x80 + 0xF7);
    std::string notMz = PeBuilder().Build();
    notMz[1] = 'X';
    // The last row guards the bounds check against overflow: 0xFFFFFFF0 + 0xF8 is 0xE8 in 32 bits,
    // which would seem to lie inside the file.
    const struct {
        const char* what;
        std::string image;
    } cases[] = {
        {"1-byte file", "M"},
        {"shorter than a DOS header", std::string("MZ") + std::string(60, '\0')},
        {"not MZ", notMz},
        {"wrong NT signature", wrongSignature},
        {"ends inside the NT headers", endsInsideNtHeaders},
        {"e_lfanew past the end", PeBuilder().Build().replace(0x3C, 4, HexBytes("00 00 01 00"))},
        {"e_lfanew wraps around 32 bits",
         PeBuilder().Build().replace(0x3C, 4, HexBytes("F0 FF FF FF"))},
    };
    for (const auto& c : cases) {
        CPEHeader header;
        EXPECT_FALSE(header.Attach(Bytes(c.image), c.image.size())) << c.what;
        EXPECT_FALSE(header.IsValid()) << c.what;
        EXPECT_EQ(header.GetEntryPointOffset(), 0u) << c.what;
        EXPECT_EQ(header.VaToOffset(0x401000), 0u) << c.what;
        // An unattached header answers 0 here, unlike the 0xFFFF of a valid file without sections.
        EXPECT_EQ(header.GetLastSectionIndex(), 0) << c.what;
        EXPECT_FALSE(header.GetSection(0).has_value()) << c.what;
    }
    CPEHeader header;
    EXPECT_FALSE(header.Attach(nullptr, 100));
}

TEST(PEHeader, OnlySectionHeadersInsideTheFileAreExamined) {
    // 65535 sections claimed, two present; the entry point lies in neither of
    // them, so a search that walked past the table would read beyond the file.
    const std::string image = PeBuilder()
                                  .NumberOfSections(65535)
                                  .EntryPoint(0x9000)
                                  .Section(0x1000, 0x1000, 0x400)
                                  .Section(0x2000, 0x1000, 0x1400)
                                  .Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
    // This index comes from the claimed count, so it does not promise that the section can be
    // read; GetSection has to be asked.
    EXPECT_EQ(header.GetLastSectionIndex(), 65534);
    EXPECT_EQ(header.GetEntryPointOffset(), 0u);
    EXPECT_EQ(header.VaToOffset(0x402010), 0x1410u);
    EXPECT_FALSE(header.GetSection(2).has_value());
}

TEST(PEHeader, Pe32PlusIsReadWithThePe32Layout) {
    // In a PE32+ file ImageBase is 64 bits at NT + 0x30 and the section table
    // starts 16 bytes later than in PE32. Its one section holds the entry point
    // (file offset 0x400 when read as PE32+); read as PE32, ImageBase is the
    // high half of the 64-bit one and the section is taken from 16 bytes too
    // early, where its sizes read as 0.
    const std::uint32_t nt = 0x80;
    // The section written here has virtual size and address 0x1000 and its data at 0x400, and its
    // header sits at NT + 0x108. PE32 expects the table at NT + 0xF8.
    const std::string image =
        PeBuilder()
            .NumberOfSections(1)
            .EntryPoint(0x1000)
            .Bytes(nt + 0x18, HexBytes("0B 02"))
            .Bytes(nt + 0x30, HexBytes("00 00 40 00 01 00 00 00"))
            .Bytes(nt + 0x108, ".text")
            .Bytes(nt + 0x108 + 8, HexBytes("00 10 00 00 00 10 00 00 00 10 00 00 00 04 00 00"))
            .MinimumSize(0x1400)
            .Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
    const auto section = header.GetSection(0);
    ASSERT_TRUE(section.has_value());
    // Read from NT + 0x100 and NT + 0x104, which are still zero bytes in front of the real
    // section's name.
    EXPECT_EQ(section->virtualSize, 0u);
    EXPECT_EQ(section->virtualAddress, 0u);
    EXPECT_EQ(header.GetEntryPointOffset(), 0u);
    // With an image base of 1, address 1 becomes RVA 0, the very start of the misread section; its
    // size of 0 still keeps the address out.
    EXPECT_EQ(header.VaToOffset(1), 0u) << "ImageBase read as 1 + a section holding nothing";
}

}  // namespace
