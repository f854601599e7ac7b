#include "web/catalog.h"

#include <cstring>

#include "common/files.h"
#include "common/text.h"
#include "formats/index_line.h"

namespace quelvan::web {

Catalog::Catalog(FileSystem& files, const SiteDatabase& db) : files_(files), db_(db) {
    newest_ = newest_number(files, db).value_or(db.ring_last);
}

std::vector<int> Catalog::ring_order() const {
    std::vector<int> order;
    order.reserve(db_.ring_last + 1);
    for (int n = newest_; n >= 0; --n)
        order.push_back(n);
    for (int n = db_.ring_last; n > newest_; --n)
        order.push_back(n);
    return order;
}

std::optional<Entry> Catalog::entry(int number) {
    if (number < 0 || number > db_.ring_last)
        return std::nullopt;
    auto& lines = index_[number / 100];
    if (!lines)
        lines = index_lines(files_, db_, number / 100);
    std::size_t row = index_row(number);
    if (row >= lines->size())
        return std::nullopt;
    std::string_view line = (*lines)[row];
    if (!is_entry(line) || line_number(line) != number)
        return std::nullopt;
    return Entry{number, line};
}

namespace {

// Collects matches from `start` on; stops once one past the page is seen.
class PageCollector {
  public:
    PageCollector(int start, int size) : start_(start), size_(size) {}
    // False once the page is full and one more match has been seen.
    bool add(const Entry& entry) {
        if (seen_++ < start_)
            return true;
        if (static_cast<int>(page.entries.size()) < size_) {
            page.entries.push_back(entry);
            return true;
        }
        page.more = true;
        return false;
    }
    ResultPage page;

  private:
    int start_, size_;
    int seen_ = 0;
};

char upper_byte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace

ResultPage list_page(Catalog& catalog, int start, int size) {
    PageCollector collect(start, size);
    catalog.each_entry([&](const Entry& e) { return collect.add(e); });
    return collect.page;
}

ResultPage index_search(Catalog& catalog, std::string_view search, bool by_sender,
                        int start, int size) {
    const std::string wanted = upper(search);
    PageCollector collect(start, size);
    catalog.each_entry([&](const Entry& e) {
        bool match =
            by_sender ? formats::from_match(e.line, wanted)
                      : formats::subject_match(e.line, wanted) == formats::LineMatch::Yes;
        return !match || collect.add(e);
    });
    return collect.page;
}

namespace {

// How often a byte stands in plain English text and radio notes, as a
// rank: the rarer a byte of the search, the fewer places memchr stops at.
int commonness(unsigned char c) {
    static constexpr std::string_view kByFrequency = " ETAOINSRHLDCUMFPGWYBV,.KX0JQZ";
    std::size_t at = kByFrequency.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : static_cast<int>(kByFrequency.size() - at);
}

}  // namespace

bool holds_folded(std::string_view text, std::string_view upper_search) {
    const std::size_t n = upper_search.size();
    if (n == 0)
        return true;
    if (n > text.size())
        return false;
    // The search byte to look for first: the rarest one.
    std::size_t rare = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (commonness(upper_search[i]) < commonness(upper_search[rare]))
            rare = i;
    const char wanted = upper_search[rare];
    // Blocks of the text in upper case, each overlapping the one before by
    // n - 1 bytes, searched while they are in the cache.
    constexpr std::size_t kBlock = 16384;
    char block[kBlock];
    if (n > kBlock / 2)
        return contains(upper(text), upper_search);
    const std::size_t step = kBlock - (n - 1);
    for (std::size_t at = 0; at < text.size(); at += step) {
        const std::size_t length = std::min(kBlock, text.size() - at);
        if (length < n)
            break;
        const char* from = text.data() + at;
        for (std::size_t i = 0; i < length; ++i)
            block[i] = upper_byte(from[i]);
        // Candidates: the rare byte where a whole match around it fits.
        const char* low = block + rare;
        const char* high = block + length - (n - 1 - rare);
        while (low < high) {
            const void* hit =
                std::memchr(low, wanted, static_cast<std::size_t>(high - low));
            if (!hit)
                break;
            const char* start = static_cast<const char*>(hit) - rare;
            if (std::memcmp(start, upper_search.data(), n) == 0)
                return true;
            low = static_cast<const char*>(hit) + 1;
        }
        if (at + length == text.size())
            break;
    }
    return false;
}

ResultPage text_search(Catalog& catalog, std::string_view search, int start, int size) {
    const std::string wanted = upper(search);
    const SiteDatabase& db = catalog.database();
    FileSystem& files = catalog.files();
    PageCollector collect(start, size);
    for (int number : catalog.ring_order()) {
        // Each text is read straight away: in a full ring a test of its
        // presence first would cost more than the few that are missing.
        auto text = data_text_if_present(files, db, number);
        if (!text || !holds_folded(*text, wanted))
            continue;
        auto found = catalog.entry(number);
        if (!collect.add(found ? *found : Entry{number, {}}))
            break;
    }
    return collect.page;
}

Neighbours neighbours(Catalog& catalog, int number) {
    Neighbours near;
    std::optional<int> before;
    int index = 0;
    bool found = false;
    catalog.each_entry([&](const Entry& e) {
        if (found) {
            near.older = e.number;
            return false;
        }
        if (e.number == number) {
            found = true;
            near.newer = before;
            near.page_start = index / kPageSize * kPageSize;
            return true;
        }
        before = e.number;
        ++index;
        return true;
    });
    return near;
}

}  // namespace quelvan::web
