/*
 * Checks that each row of the lint rule table stands at its enum value, has an id of its own and
 * is named in backquotes in the README.
 */
#include "quality/LintRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

TEST(LintRuleTable, EveryRuleHasItsRowAStableIdAndAPlaceInTheReadme) {
    std::ifstream in(RUVO_README_PATH);
    const std::string readme((std::istreambuf_iterator<char>(in)), {});
    // A file that does not open reads as empty, so a wrong path stops here.
    ASSERT_FALSE(readme.empty());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < LintRules().size(); ++i) {
        const LintRuleEntry& entry = LintRules()[i];
        EXPECT_EQ(entry.rule, static_cast<LintRule>(i)) << entry.id << ": rows follow the enum";
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
        EXPECT_NE(readme.find(std::string("`") + entry.id + "`"), std::string::npos)
            << entry.id << " is not described in README.md";
    }
    EXPECT_EQ(LintRuleOf(LintRule::CleanHits).id, std::string("clean-hits"));
}

}  // namespace
