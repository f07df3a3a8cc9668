// The code model's reader over any bytes, and over the same bytes with their
// checksum made right: what it takes writes back to
// bytes it takes again and writes the same, and it prices a pattern made of
// the input's last bytes with bits that never fall as the pattern grows and
// stay inside the cap.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "harness/Require.h"
#include "quality/CodeModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    FUZZ_REQUIRE(CodeModel::Parse({data, size}, error).has_value() == error.empty());
    // The same bytes with their check made right, so the tables are read too.
    std::vector<std::uint8_t> checked(data, data + size);
    if (size >= 4) {
        const std::uint32_t check = CodeModel::Checksum({data, size - 4});
        for (int i = 0; i < 4; ++i) {
            checked[size - 4 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(check >> (8 * i));
        }
    }
    const std::optional<CodeModel> model = CodeModel::Parse(checked, error);
    if (!model) {
        return 0;
    }
    const std::string written = model->Serialize();
    const auto again = CodeModel::Parse(
        {reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, error);
    FUZZ_REQUIRE(again.has_value());
    FUZZ_REQUIRE(again->Serialize() == written);

    BytePattern pattern;
    for (std::size_t i = size > 24 ? size - 24 : 0; i < size; ++i) {
        pattern.value.push_back(data[i] & (i % 3 == 0 ? 0xF0 : 0xFF));
        pattern.mask.push_back(i % 5 == 0 ? 0 : (i % 3 == 0 ? 0xF0 : 0xFF));
        pattern.value.back() &= pattern.mask.back();
    }
    for (const SearchPlace place : {SearchPlace::EntryPoint, SearchPlace::Anywhere}) {
        double before = 0;
        for (const double bits : model->PrefixBits(pattern, place)) {
            FUZZ_REQUIRE(std::isfinite(bits) && bits >= before && bits <= CodeModel::kBitsCap);
            before = bits;
        }
    }
    return 0;
}
