/*
 * Checks how the authoring code turns typed text into a signature record, and when it refuses to
 * append one. Both tests build the record with MakeAppendedRecord; the second then passes it to
 * AppendRefusalOf along with the raw signature and title, because the answer depends on both the
 * typed and the stored form.
 */
#include <gtest/gtest.h>

#include <string>

#include "authoring/AppendedRecord.h"

namespace {

// A hint appears when either the anchor or the shift is given, so an empty anchor leaves two
// spaces before the plus sign. The line is cut at 260 characters: the bracket and 259 of the 300
// x's, with no closing bracket. A title also ends at an embedded NUL.
TEST(AppendedRecord, TitleHintSignatureAndFlags) {
    const struct {
        std::string title;
        std::string anchor;
        std::string shift;
        std::string line;
    } cases[] = {
        {"Foo", "$EP_WIN", "10", "[Foo] // Hint = $EP_WIN + $10"},
        {"  Foo\t", "", "", "[Foo]"},
        {"Foo", "", "10", "[Foo] // Hint =  + $10"},
        {"   ", "", "", "[]"},
        {std::string(300, 'x'), "$PREV", "", "[" + std::string(259, 'x')},
        {std::string("Foo\0bar", 7), "$PREV", "", "[Foo] // Hint = $PREV"},
    };
    for (const auto& c : cases) {
        const auto record =
            MakeAppendedRecord("60 E8 ?? ?? 5D ", c.title, c.anchor, c.shift, true, 7);
        EXPECT_EQ(record->Title(), c.line) << c.title;
        EXPECT_EQ(record->Signature(), "60 E8 ?? ?? 5D") << "stored as a file would give it";
        // Wildcards count as bytes: two fixed, two wild and one fixed make 5.
        EXPECT_EQ(record->byteCount, 5);
        EXPECT_EQ(record->epOnly, 1);
        EXPECT_EQ(record->number, 7);
        EXPECT_EQ(record->Comment(), "");
        EXPECT_EQ(record->stored, 0);
    }
}

// Checked in order; a signature is judged as the record stores it, so one
// whose only fixed byte lies past the field is wildcards only.
TEST(AppendedRecord, WhatAnAppendRefuses) {
    std::string pastTheField;
    // 2731 wildcards of three characters put the fixed byte at offset 8193, beyond what the record
    // keeps.
    for (int i = 0; i < 2731; ++i) {
        pastTheField += "?? ";
    }
    pastTheField += "41";
    const struct {
        std::string signature;
        std::string title;
        AppendRefusal refusal;
    } cases[] = {
        {"", "", AppendRefusal::EmptySignature},
        {"60 E8", "", AppendRefusal::EmptyTitle},
        {"?? ??", "", AppendRefusal::EmptyTitle},
        {"?? ?? ", "Any", AppendRefusal::OnlyWildcards},
        {pastTheField, "Any", AppendRefusal::OnlyWildcards},
        {"?? 4?", "Any", AppendRefusal::None},
        {"60 E8", "   ", AppendRefusal::None},
    };
    // An empty title is reported before wildcards are looked at, and a half-fixed byte such as 4?
    // is enough to pass. A title of spaces passes as well, since emptiness is judged on the typed
    // text.
    for (const auto& c : cases) {
        const auto made = MakeAppendedRecord(c.signature, c.title, "", "", true, 0);
        EXPECT_EQ(AppendRefusalOf(c.signature, c.title, *made), c.refusal)
            << c.signature.substr(0, 20) << " / " << c.title;
    }
}

}  // namespace
