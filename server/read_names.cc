/*
 * Rewrites the numeric words in place while counting them, then cuts the list to that count, so
 * what is left keeps the order it was typed in.
 */
#include "server/read_names.h"

#include "common/text.h"
#include "formats/index_line.h"

namespace quelvan::server {

namespace {
constexpr std::size_t kReadWords = 5;
}

std::vector<std::string> read_names(const std::array<std::string, 7>& args) {
    std::vector<std::string> words(args.begin(), args.begin() + kReadWords);
    std::size_t numbers = 0;
    for (auto& word : words) {
        if (numeric_value(word) > 0) {
            word = formats::typed_tag(word);
            ++numbers;
        }
    }
    // With "3 X 5" the words are now ".003", "X", ".005" and two empty ones; the count of 2 drops
    // ".005".
    words.resize(numbers);
    return words;
}

}  // namespace quelvan::server
