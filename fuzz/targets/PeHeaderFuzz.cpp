// The PE header reader over any bytes (sections, entry point, virtual
// addresses turned into file offsets), and the signature sampler over the
// same bytes as a sample in each of its modes: in memory, and for a sample
// of the inputs through a file holding them.
//
// Ten million executions in ten minutes are out of this target's reach (it
// makes about 2 million): every input is sampled in three modes, each building
// its 256-byte pattern's text several times, and every section is looked up at
// both its ends by a walk of the table, some 290 microseconds under the
// sanitizers and coverage tracing where ten million would allow 60.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/SignatureSampler.h"
#include "files/LittleEndian.h"
#include "harness/FilePass.h"
#include "harness/MemoryFile.h"
#include "harness/Require.h"
#include "pe/PEHeader.h"

namespace {

// AddressOfEntryPoint and ImageBase, read straight from an image whose
// headers the reader accepted (ImageBase of 64 bits in a PE32+ file), and the
// bits its addresses have.
struct OptionalHeaderFields {
    std::uint32_t entryPoint = 0;
    std::uint64_t imageBase = 0;
    std::uint64_t mask = UINT32_MAX;
};

OptionalHeaderFields ReadFields(std::string_view image) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    FUZZ_REQUIRE(image.size() >= 0x40);
    const std::uint32_t nt = LoadLittleEndian<4>(bytes + 0x3C);
    FUZZ_REQUIRE(std::uint64_t{nt} + 0x38 <= image.size());
    OptionalHeaderFields fields;
    fields.entryPoint = LoadLittleEndian<4>(bytes + nt + 0x28);
    if (LoadLittleEndian<2>(bytes + nt + 0x18) == 0x20B) {
        fields.imageBase = LoadLittleEndian<4>(bytes + nt + 0x30) |
                           std::uint64_t{LoadLittleEndian<4>(bytes + nt + 0x34)} << 32;
        fields.mask = UINT64_MAX;
    } else {
        fields.imageBase = LoadLittleEndian<4>(bytes + nt + 0x34);
    }
    return fields;
}

bool SameSection(const std::optional<PESection>& a, const std::optional<PESection>& b) {
    return a && b && a->virtualAddress == b->virtualAddress && a->virtualSize == b->virtualSize &&
           a->pointerToRawData == b->pointerToRawData;
}

// Where the headers end in memory: at the lowest section in the file.
std::uint64_t HeadersEnd(const CPEHeader& header) {
    std::uint64_t end = std::uint64_t{UINT32_MAX} + 1;
    // The count wraps back to 0 for a file without sections.
    const auto count = static_cast<std::uint16_t>(header.GetLastSectionIndex() + 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<PESection> section = header.GetSection(static_cast<std::uint16_t>(i));
        if (!section) {
            break;
        }
        end = std::min<std::uint64_t>(end, section->virtualAddress);
    }
    return end;
}

// The address lies in the section found for it, at the offset VaToOffset
// gives; outside every section it is 0, or in the headers its own offset.
void CheckAddress(const CPEHeader& header, const OptionalHeaderFields& fields, std::size_t fileSize,
                  std::uint64_t address) {
    std::uint16_t index = 0xFFFF;
    const std::optional<PESection> found = header.FindSection(address, index);
    const std::uint32_t offset = header.VaToOffset(address);
    if (!found) {
        const std::uint64_t rva = (address - fields.imageBase) & fields.mask;
        FUZZ_REQUIRE(index == 0);
        FUZZ_REQUIRE(offset == 0 || (offset == rva && rva < HeadersEnd(header) && rva < fileSize));
        return;
    }
    FUZZ_REQUIRE(SameSection(header.GetSection(index), found));
    const std::uint64_t into = (address - (fields.imageBase + found->virtualAddress)) & fields.mask;
    FUZZ_REQUIRE(into < found->virtualSize);
    FUZZ_REQUIRE(offset == static_cast<std::uint32_t>(found->pointerToRawData + into));
}

void CheckSections(const CPEHeader& header, const OptionalHeaderFields& fields,
                   std::size_t fileSize) {
    const std::uint16_t last = header.GetLastSectionIndex();
    for (std::uint32_t i = 0; i <= last; ++i) {
        const std::optional<PESection> section = header.GetSection(static_cast<std::uint16_t>(i));
        if (!section) {
            // The table runs on in order: past the end of the file it stays there.
            FUZZ_REQUIRE(i == last || !header.GetSection(static_cast<std::uint16_t>(i + 1)));
            break;
        }
        const std::uint64_t start = (fields.imageBase + section->virtualAddress) & fields.mask;
        CheckAddress(header, fields, fileSize, start);
        CheckAddress(header, fields, fileSize, (start + section->virtualSize - 1) & fields.mask);
    }
    const std::uint64_t entry = (fields.imageBase + fields.entryPoint) & fields.mask;
    CheckAddress(header, fields, fileSize, entry);
    FUZZ_REQUIRE(header.GetEntryPointOffset() == header.VaToOffset(entry));
}

std::string HexPattern(std::string_view bytes) {
    std::string pattern;
    for (char byte : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(byte));
        pattern.append(text);
    }
    return pattern;
}

struct SampleCase {
    SampleMode mode = SampleMode::Offset;
    std::uint64_t address = 0;
    std::int32_t startOffset = 0;
    // Where the mode leads in this file; nothing for a file the mode refuses as not PE.
    std::optional<std::int32_t> expectedOffset;
    // The address lies nowhere in the file.
    bool notInFile = false;
};

// Sampling the same file twice gives its bytes at the offset, with no wild
// nibble. The bytes are sampled in memory; with a `path`, the second time
// through the file holding them.
void CheckSampler(const std::string* path, std::string_view image, const SampleCase& c) {
    SignatureSampler sampler;
    sampler.Begin(c.startOffset, SignatureSampler::kAutoLength);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    const auto size = static_cast<std::uint32_t>(image.size());
    std::optional<std::int32_t> entryPoint;
    const SampleOutcome outcome = sampler.SampleBytes(bytes, size, c.mode, c.address, &entryPoint);
    if (image.empty()) {
        FUZZ_REQUIRE(outcome == SampleOutcome::Skipped);
        return;
    }
    if (c.notInFile) {
        FUZZ_REQUIRE(outcome == SampleOutcome::NotInFile && !entryPoint);
        return;
    }
    if (!c.expectedOffset) {
        FUZZ_REQUIRE(outcome == SampleOutcome::NotPe && !entryPoint);
        return;
    }
    const std::int32_t at = *c.expectedOffset;
    FUZZ_REQUIRE(entryPoint.has_value() == (c.mode == SampleMode::EntryPoint));
    FUZZ_REQUIRE(!entryPoint || *entryPoint == at);
    const bool inside = at >= 0 && static_cast<std::size_t>(at) <= image.size();
    FUZZ_REQUIRE((outcome == SampleOutcome::Sampled) == inside);
    if (!inside) {
        return;
    }
    const std::string expected = HexPattern(image.substr(
        static_cast<std::size_t>(at), static_cast<std::size_t>(SignatureSampler::kAutoLength)));
    FUZZ_REQUIRE(sampler.BuildPattern() == expected);
    const SampleOutcome again = path != nullptr
                                    ? sampler.SampleFile(*path, c.mode, c.address)
                                    : sampler.SampleBytes(bytes, size, c.mode, c.address);
    FUZZ_REQUIRE(again == SampleOutcome::Sampled);
    FUZZ_REQUIRE(sampler.BuildPattern() == expected);
    const std::string cut = sampler.BuildPattern(true);
    FUZZ_REQUIRE(expected.compare(0, cut.size(), cut) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    CPEHeader header;
    const bool valid = header.Attach(data, size);
    FUZZ_REQUIRE(valid == header.IsValid());
    std::optional<std::int32_t> entryOffset;
    std::optional<std::int32_t> addressOffset;
    std::uint64_t address = 0;
    bool addressNowhere = false;
    if (valid) {
        const OptionalHeaderFields fields = ReadFields(image);
        CheckSections(header, fields, size);
        const std::optional<PESection> first = header.GetSection(0);
        address =
            (fields.imageBase + (first ? first->virtualAddress : fields.entryPoint)) & fields.mask;
        entryOffset = static_cast<std::int32_t>(header.GetEntryPointOffset());
        const std::optional<std::uint32_t> located = header.LocateVa(address);
        FUZZ_REQUIRE(header.VaToOffset(address) == located.value_or(0));
        addressNowhere = !located;
        addressOffset = static_cast<std::int32_t>(located.value_or(0));
    } else {
        FUZZ_REQUIRE(!header.GetSection(0) && header.GetEntryPointOffset() == 0);
    }

    const std::string* path = nullptr;
    if (TakesFilePass(image)) {
        static MemoryFile sample;
        path = &sample.Fill(image);
    }
    const auto third = static_cast<std::int32_t>(size / 3);
    CheckSampler(nullptr, image, {SampleMode::EntryPoint, 0, 0, entryOffset});
    CheckSampler(nullptr, image, {SampleMode::Va, address, 0, addressOffset, addressNowhere});
    CheckSampler(path, image, {SampleMode::Offset, 0, third, third});
    return 0;
}
