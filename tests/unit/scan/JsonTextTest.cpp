#include "scan/JsonText.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonText, TitlesAsShownAndPathsUtf8WithSurrogatesForStrayBytes) {
    const struct {
        std::string in;
        std::string title;
        std::string path;
    } cases[] = {
        {"plain", "\"plain\"", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\"", "\"q\\\"b\\\\\""},
        {"tab\t\x01\x7F", "\"tab\\u0009\\u0001\\u007F\"", "\"tab\\u0009\\u0001\\u007F\""},
        // 0xE9 is é in Windows-1252, and a stray byte in UTF-8.
        {"caf\xE9", "\"caf\xC3\xA9\"", "\"caf\\udce9\""},
        // 0x80 is the euro sign in Windows-1252; 0x81 is unassigned there.
        {"\x80\x81", "\"\xE2\x82\xAC\xC2\x81\"", "\"\\udc80\\udc81\""},
        // Valid UTF-8 stays as it is, in a title too; an overlong form does not.
        {"caf\xC3\xA9", "\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
        {"[\xE5\x8A\xA0\xE5\xA3\xB3]", "\"[\xE5\x8A\xA0\xE5\xA3\xB3]\"",
         "\"[\xE5\x8A\xA0\xE5\xA3\xB3]\""},
        {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\"", "\"\\udcc0\\udcaf\""},
        // A surrogate's own UTF-8 form is no valid UTF-8 either: its bytes are escaped.
        {"\xED\xB3\xA9", "\"\xC3\xAD\xC2\xB3\xC2\xA9\"", "\"\\udced\\udcb3\\udca9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonFromTitle(c.in), c.title) << c.in;
        EXPECT_EQ(JsonFromBytes(c.in), c.path) << c.in;
    }
}

}  // namespace
