// The file tags READ makes of its argument words.
#include <gtest/gtest.h>

#include "server/read_names.h"

namespace quelvan::server {
namespace {

// The count of positive numbers, at most five, says how many leading words are taken. {"X", "3"}
// counts one and takes only X; {"3", "X", "5"} counts two and takes .003 and X.
TEST(ReadNames, PositiveNumbersBecomeTagsAndTheirCountTakesTheWords) {
    const struct {
        // Words a case leaves out are empty strings and count as no number.
        std::array<std::string, 7> words;
        std::vector<std::string> expected;
    } cases[] = {
        {{"1", "5", "12"}, {".001", ".005", ".012"}},
        {{"1234"}, {".234"}},
        {{"999", "100"}, {".999", ".100"}},
        {{"0"}, {}},
        {{"-3"}, {}},
        {{"X"}, {}},
        {{}, {}},
        {{"3", "X", "5"}, {".003", "X"}},
        {{"X", "3"}, {"X"}},
        {{"1", "2", "3", "4", "5", "6", "7"}, {".001", ".002", ".003", ".004", ".005"}},
        {{"../1", "5"}, {"../1"}},
        {{"2.5"}, {".2.5"}},
        {{"07"}, {".007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1] + " " + c.words[2]);
        EXPECT_EQ(read_names(c.words), c.expected);
    }
}

}  // namespace
}  // namespace quelvan::server
