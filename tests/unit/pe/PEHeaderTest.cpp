/*
 * Builds small PE images in memory and checks how CPEHeader turns the entry point and virtual
 * addresses into file offsets. Each test builds an image, attaches a header to its bytes and then
 * queries it. An address inside a section maps to address - section start + raw pointer, and
 * offset 0 is the answer for an address that cannot be placed. Images that are damaged, or that
 * claim more sections than they hold, must give such neutral answers too.
 */
#include <gtest/gtest.h>

#include <string>

#include "pe/PEHeader.h"
#include "support/PeBuilder.h"

namespace {

// Points into the string itself, so the tests keep the image in a named variable that lives as
// long as the header using it.
const std::uint8_t* Bytes(const std::string& image) {
    return reinterpret_cast<const std::uint8_t*>(image.data());
}

TEST(PEHeader, EntryPointAndVirtualAddressesBecomeFileOffsets) {
    // The same image as PE32 and as PE32+, whose addresses have 64 bits.
    for (const std::uint64_t base : {std::uint64_t{0x400000}, std::uint64_t{0x140000000}}) {
        PeBuilder pe;
        // A base above 32 bits fits only the PE32+ format, so the value itself decides which kind
        // of image is built.
        if (base > UINT32_MAX) {
            pe.Pe32Plus(base);
        } else {
            pe.ImageBase(static_cast<std::uint32_t>(base));
        }
        // Section takes the virtual address, the virtual size and the raw pointer. The minimum
        // size 0x1C00 is 0x1400 + 0x800, the end of the second section's data.
        const std::string image = pe.EntryPoint(0x2010)
                                      .Section(0x1000, 0x1000, 0x400)
                                      .Section(0x2000, 0x800, 0x1400)
                                      .MinimumSize(0x1C00)
                                      .Build();
        CPEHeader header;
        ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
        EXPECT_EQ(header.GetLastSectionIndex(), 1);
        // The entry point lies 0x10 into the second section: 0x2010 - 0x2000 + 0x1400 = 0x1410.
        EXPECT_EQ(header.GetEntryPointOffset(), 0x1410u);
        EXPECT_EQ(header.VaToOffset(base + 0x1234), 0x634u);
        EXPECT_EQ(header.VaToOffset(base + 0x2000), 0x1400u);
        EXPECT_EQ(header.VaToOffset(base + 0x80), 0x80u) << "in the headers";
        // The end of a section is exclusive: the last one covers 0x2000 up to 0x27FF.
        EXPECT_EQ(header.VaToOffset(base + 0x2800), 0u) << "just past the last section";
        EXPECT_EQ(header.VaToOffset(0x1234), 0u) << "an RVA is no VA";
        // For the small base the mask changes nothing and the address still maps to 0x634. For
        // 0x140000000 it leaves 0x40000000, which lies below the image.
        EXPECT_EQ(header.VaToOffset((base & UINT32_MAX) + 0x1234), base > UINT32_MAX ? 0u : 0x634u)
            << "the low half alone is no address";
        // The distance to the base is 0x100000080. Cut to 32 bits it would be 0x80 and pass for an
        // address in the headers, so the full width has to be compared.
        EXPECT_EQ(header.VaToOffset(base + 0x100000080), 0u) << "4 GiB past the image base";
        // Starting from a value that neither search gives shows that FindSection writes the index
        // both times: 1 when it finds the section, 0 when it finds none.
        std::uint16_t index = 7;
        ASSERT_TRUE(header.FindSection(base + 0x2004, index).has_value());
        EXPECT_EQ(index, 1);
        EXPECT_FALSE(header.FindSection(base + 0x100000, index).has_value());
        EXPECT_EQ(index, 0);
        EXPECT_FALSE(header.GetSection(2).has_value());
        EXPECT_EQ(header.GetSection(1)->pointerToRawData, 0x1400u);
    }
}

TEST(PEHeader, OverlappingSectionsTheLowerIndexWins) {
    const std::string image = PeBuilder()
                                  .EntryPoint(0x1800)
                                  .Section(0x1000, 0x2000, 0x400)
                                  .Section(0x1800, 0x1000, 0x3000)
                                  .Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
    // 0x1800 lies in both sections. The first gives 0x1800 - 0x1000 + 0x400 = 0xC00, the second
    // would give 0x3000.
    EXPECT_EQ(header.GetEntryPointOffset(), 0xC00u);
}

TEST(PEHeader, EntryPointOutsideEverySectionAndTheFileGivesOffsetZero) {
    // In the last image 0x1800 lies within the 0x2000 bytes of the file but past the section's end
    // at 0x1100. As there is a section table, the address is not taken as a file offset. A section
    // of virtual size 0 covers no address, not even its own start.
    for (const std::string& image : {
             PeBuilder().EntryPoint(0x1000).Build(),  // no sections, a file shorter than that
             PeBuilder().EntryPoint(0x200).Section(0x1000, 0x1000, 0x400).Build(),
             PeBuilder().EntryPoint(0x1000).Section(0x1000, 0, 0x400).Build(),  // empty section
             PeBuilder()
                 .EntryPoint(0x1800)
                 .Section(0x1000, 0x100, 0x400)
                 .MinimumSize(0x2000)
                 .Build(),
         }) {
        CPEHeader header;
        ASSERT_TRUE(header.Attach(Bytes(image), image.size()));
        EXPECT_EQ(header.GetEntryPointOffset(), 0u);
    }
    const std::string noSections = PeBuilder().Build();
    CPEHeader header;
    ASSERT_TRUE(header.Attach(Bytes(noSections), noSections.size()));
    // The index is the section count minus one in 16 bits, so a count of 0 wraps round to 0xFFFF.
    // Callers cannot take it for a usable index without asking GetSection.
    EXPECT_EQ(header.GetLastSectionIndex(), 0xFFFF);
    EXPECT_FALSE(header.GetSection(0).has_value()) << "no table behind the headers";
}

TEST(PEHeader, EntryPointsAsTheLoaderFindsThem) {
    // The builders are stored unbuilt, so the loop can give them all the same minimum size. From a
    // file alignment of 0x200 on, the raw pointer is rounded down to a multiple of 0x200, not of
    // the alignment: 0x5FF becomes 0x400 even with 0x1000, and 0x400 + 0x10 = 0x410. Below 0x200
    // the pointer 1 stays, which gives 0x11.
    const struct {
        const char* what;
        PeBuilder pe;
        std::uint32_t offset;
    } cases[] = {
        {"PE32", PeBuilder().EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400), 0x410},
        {"PE32+ with its 64-bit ImageBase and longer optional header",
         PeBuilder().Pe32Plus(0x140000000).EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400),
         0x410},
        {"an optional header of 0x148 bytes",
         PeBuilder().OptionalHeaderSize(0x148).EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400),
         0x410},
        {"a shrunk optional header: the table overlaps it",
         PeBuilder().OptionalHeaderSize(0x60).EntryPoint(0x1010).Section(0x1000, 0x1000, 0x400),
         0x410},
        {"raw pointer 1, file alignment 0x200: the loader reads from 0",
         PeBuilder().FileAlignment(0x200).EntryPoint(0x1010).Section(0x1000, 0x1000, 1), 0x10},
        {"raw pointer 0x5FF, file alignment 0x1000",
         PeBuilder().FileAlignment(0x1000).EntryPoint(0x1010).Section(0x1000, 0x1000, 0x5FF),
         0x410},
        {"raw pointer 1 with a file alignment below 0x200 stays",
         PeBuilder().FileAlignment(0x10).EntryPoint(0x1010).Section(0x1000, 0x1000, 1), 0x11},
        {"entry point in the headers", PeBuilder().EntryPoint(0x40).Section(0x1000, 0x1000, 0x400),
         0x40},
        {"entry point in the headers of a PE32+ file",
         PeBuilder().Pe32Plus(0x180000000).EntryPoint(0x120).Section(0x1000, 0x1000, 0x400), 0x120},
        {"no sections: the whole file is mapped as it lies", PeBuilder().EntryPoint(0x300), 0x300},
    };
    for (const auto& c : cases) {
        // The builder is copied because the table is const and MinimumSize changes it. The padding
        // matters for the image without sections, whose entry point 0x300 must lie inside the
        // file.
        const std::string image = PeBuilder(c.pe).MinimumSize(0x2000).Build();
        CPEHeader header;
        ASSERT_TRUE(header.Attach(Bytes(image), image.size())) << c.what;
        EXPECT_EQ(header.GetEntryPointOffset(), c.offset) << c.what;
    }
}

TEST(PEHeader, FilesThatAreNotPe) {
    std::string wrongSignature = PeBuilder().Build();
    // The NT headers start at 0x80, so this replaces the 'E' of the "PE" signature.
    wrongSignature[0x81] = 'X';
    std::string endsInsideNtHeaders = PeBuilder().Build();
    // The NT headers of a PE32 file take 0xF8 bytes, so the image ends one byte too early.
    endsInsideNtHeaders.resize(0x80 + 0xF7);
    std::string notMz = PeBuilder().Build();
    notMz[1] = 'X';
    // The second image has 62 bytes, two fewer than a DOS header. The replaced bytes at 0x3C are
    // little-endian: one offset is 0x10000, far behind the end, and the other is 0xFFFFFFF0, where
    // adding a header size in 32 bits would wrap to a small number and seem to fit.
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
        // A header that failed to attach answers 0 here, unlike the 0xFFFF of a valid image
        // without sections.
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
    // This index comes from the claimed count, 65535 - 1, and not from the headers present, so it
    // is no bound for reading the table.
    EXPECT_EQ(header.GetLastSectionIndex(), 65534);
    EXPECT_EQ(header.GetEntryPointOffset(), 0u);
    // The two real sections still work: less the image base 0x400000 the address is 0x2010, and
    // 0x2010 - 0x2000 + 0x1400 = 0x1410.
    EXPECT_EQ(header.VaToOffset(0x402010), 0x1410u);
    // Index 2 is within the claimed count, but its header would lie outside the file.
    EXPECT_FALSE(header.GetSection(2).has_value());
}

}  // namespace
