#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/RecordSearch.h"
#include "support/StoreFixture.h"
#include "text/AnsiText.h"

namespace {

// The plain loops the searches must agree with.
int PlainFind(const SignatureStore& store, const std::string& pattern, int mode) {
    for (int i = 0; i < store.GetCount(); ++i) {
        const SignatureRecord& record = *store.GetAt(i);
        std::string title(record.Title());
        AnsiMakeUpper(title);
        const bool found = mode == 0   ? title.find(pattern) != std::string::npos
                           : mode == 1 ? record.Signature().starts_with(pattern)
                                       : record.Signature().find(pattern) != std::string::npos;
        if (found) {
            return i;
        }
    }
    return -1;
}

using RecordSearch = StoreFixture;

TEST_F(RecordSearch, AgreesWithThePlainLoopsOnRandomStores) {
    std::mt19937 random(11);
    const std::string alphabet = "aAbB?9 \xE9\xC9[]";
    auto text = [&](std::size_t most) {
        std::string t;
        for (std::size_t n = random() % (most + 1); n > 0; --n) {
            t.push_back(alphabet[random() % alphabet.size()]);
        }
        return t;
    };
    for (int round = 0; round < 40; ++round) {
        store_.DeleteAll();
        for (int i = 0; i < 30; ++i) {
            // Titles past sixteen and thirty-two bytes, where the search looks at sixteen a time.
            Add(text(40), text(10) + std::to_string(i));
        }
        for (int probe = 0; probe < 60; ++probe) {
            std::string pattern = text(3);
            AnsiMakeUpper(pattern);
            EXPECT_EQ(FindTitleContaining(store_, pattern), PlainFind(store_, pattern, 0))
                << pattern;
            EXPECT_EQ(FindSignatureStartingWith(store_, pattern), PlainFind(store_, pattern, 1))
                << pattern;
            EXPECT_EQ(FindSignatureContaining(store_, pattern), PlainFind(store_, pattern, 2))
                << pattern;
        }
    }
    EXPECT_EQ(FindTitleContaining(store_, std::string("A\0B", 3)), -1);
    EXPECT_EQ(FindSignatureContaining(store_, std::string("\0", 1)), -1);
}

}  // namespace
