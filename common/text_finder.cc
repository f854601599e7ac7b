#include "common/text_finder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelvan {

namespace {

bool is_upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

bool is_lower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

// The byte as upper() makes it.
unsigned char folded(unsigned char c) {
    return is_lower(c) ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// A byte of the wanted string as a test on text bytes: `(byte | mask) ==
// value`. For a letter the mask is the case bit, so that both cases pass,
// and nothing else does.
struct ByteTest {
    unsigned char mask;
    unsigned char value;
};

ByteTest test_for(unsigned char wanted) {
    if (is_upper(wanted))
        return {0x20, static_cast<unsigned char>(wanted | 0x20)};
    return {0, wanted};
}

// Whether `wanted` (not empty) matches at `at`, each byte by the rule of
// test_for on its upper-case form.
bool matches_folded(const char* at, std::string_view wanted) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (folded(static_cast<unsigned char>(at[i])) !=
            folded(static_cast<unsigned char>(wanted[i])))
            return false;
    }
    return true;
}

}  // namespace

bool contains_ignoring_case(std::string_view text, std::string_view wanted) {
    const std::size_t m = wanted.size();
    if (m == 0)
        return true;
    const char* bytes = text.data();
    const std::size_t size = text.size();
    if (size < m)
        return false;
    const std::size_t last_start = size - m;  // the last place a match can begin
    const ByteTest first = test_for(folded(static_cast<unsigned char>(wanted.front())));
    const ByteTest last = test_for(folded(static_cast<unsigned char>(wanted.back())));
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i first_mask = _mm_set1_epi8(static_cast<char>(first.mask));
    const __m128i first_value = _mm_set1_epi8(static_cast<char>(first.value));
    const __m128i last_mask = _mm_set1_epi8(static_cast<char>(last.mask));
    const __m128i last_value = _mm_set1_epi8(static_cast<char>(last.value));
    for (; at + 16 <= last_start + 1; at += 16) {
        const __m128i starts =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i ends =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + m - 1));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(starts, first_mask), first_value),
                          _mm_cmpeq_epi8(_mm_or_si128(ends, last_mask), last_value));
        unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(both));
        while (candidates != 0) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(candidates));
            if (matches_folded(bytes + at + k, wanted))
                return true;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at <= last_start; ++at) {
        const auto start = static_cast<unsigned char>(bytes[at]);
        const auto end = static_cast<unsigned char>(bytes[at + m - 1]);
        if ((start | first.mask) == first.value && (end | last.mask) == last.value &&
            matches_folded(bytes + at, wanted))
            return true;
    }
    return false;
}

TextFinder::TextFinder(std::string_view wanted) : wanted_(wanted) {
    // Every text holds the empty string, as contains() says.
    found_ = wanted_.empty();
    never_ = std::any_of(wanted_.begin(), wanted_.end(),
                         [](char c) { return is_lower(static_cast<unsigned char>(c)); });
    tail_.reserve(wanted_.size());
    edge_.reserve(2 * wanted_.size());
}

bool TextFinder::feed(std::string_view block) {
    if (found_ || ended_)
        return false;
    if (const void* eof = std::memchr(block.data(), '\x1a', block.size())) {
        block = block.substr(0, static_cast<const char*>(eof) - block.data());
        ended_ = true;
    }
    if (never_)
        return !ended_;
    const std::size_t keep = wanted_.size() - 1;
    // A match that begins in the kept tail ends within the first `keep`
    // bytes of this block.
    if (!tail_.empty()) {
        edge_.assign(tail_);
        edge_.append(block.substr(0, keep));
        found_ = contains_ignoring_case(edge_, wanted_);
    }
    if (!found_)
        found_ = contains_ignoring_case(block, wanted_);
    // The bytes that may still begin a match with the next block.
    if (block.size() >= keep) {
        tail_.assign(block.substr(block.size() - keep));
    } else {
        tail_.append(block);
        tail_.erase(0, tail_.size() - std::min(tail_.size(), keep));
    }
    return !found_ && !ended_;
}

}  // namespace quelvan
