// A property that a fuzz target asserts: a failure prints what broke and
// aborts, which libFuzzer reports as a crash with the input saved.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// The bytes of `before` all stand in `after`, in one piece in front of a
// single inserted run and one piece behind it: an edit that adds lines
// kept every other byte.
inline bool kept_around_one_insertion(std::string_view before, std::string_view after) {
    if (after.size() < before.size())
        return false;
    std::size_t head = 0;
    while (head < before.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return head + tail == before.size();
}
