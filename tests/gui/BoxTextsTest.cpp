#include <gtest/gtest.h>

#include <string>

#include "res/BoxTexts.h"

namespace {

// The boxes no window test can bring up on this machine (memory running out,
// a file changing while it is read, a model file refused at start, a source
// style the converter always has): their words are pinned here instead.
TEST(BoxTexts, BoxesOnlyRareFailuresShowKeepTheirWords) {
    const struct {
        const BoxText& box;
        std::string text;
        std::string caption;
    } boxes[] = {
        {kImportOutOfMemory, "Not enough memory to import ...\nNothing was added.",
         "Not imported !"},
        {kOutOfMemory, "Not enough memory ...", "Error !"},
        {kChangedWhileRead,
         " changed while it was read and is left out, make again once nothing writes to it ...",
         "Read error !"},
        {kNotInFile, " holds nothing at that virtual address and is left out ...",
         "Not in the file !"},
        {kCodeModelRefused, "", "Code model refused !"},
        {kNoSource, "Select source first ...", "Nothing to do !"},
    };
    for (const auto& box : boxes) {
        EXPECT_EQ(box.box.text, box.text) << box.caption;
        EXPECT_EQ(box.box.caption, box.caption);
    }
}

}  // namespace
