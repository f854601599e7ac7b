#include "web/catalog.h"

#include "common/files.h"
#include "common/text.h"
#include "common/text_finder.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::web {

Catalog::Catalog(FileSystem& files, const SiteDatabase& db) : files_(files), db_(db) {
    newest_ = newest_number(files, db).value_or(db.ring_last);
}

std::vector<int> Catalog::ring_order() const {
    return formats::newest_first(newest_, db_.ring_last);
}

std::optional<Entry> Catalog::entry(int number) {
    if (number < 0 || number > db_.ring_last)
        return std::nullopt;
    auto& lines = index_[number / 100];
    if (!lines)
        lines = index_lines(files_, db_, number / 100);
    std::size_t row = formats::position_of(number).line - 1;
    if (row >= lines->size())
        return std::nullopt;
    std::string_view line = (*lines)[row];
    if (!formats::is_listed_line(line) || formats::line_number(line) != number)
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

}  // namespace

ResultPage list_page(Catalog& catalog, int start, int size) {
    PageCollector collect(start, size);
    catalog.each_entry([&](const Entry& e) { return collect.add(e); });
    return collect.page;
}

ResultPage index_search(Catalog& catalog, std::string_view search, bool by_sender,
                        int start, int size) {
    PageCollector collect(start, size);
    catalog.each_entry([&](const Entry& e) {
        bool match =
            by_sender ? formats::from_match(e.line, search)
                      : formats::subject_match(e.line, search) == formats::LineMatch::Yes;
        return !match || collect.add(e);
    });
    return collect.page;
}

ResultPage text_search(Catalog& catalog, std::string_view search, int start, int size) {
    const SiteDatabase& db = catalog.database();
    FileSystem& files = catalog.files();
    PageCollector collect(start, size);
    for (int number : catalog.ring_order()) {
        // Each text is read straight away: in a full ring a test of its
        // presence first would cost more than the few that are missing.
        auto text = data_text_if_present(files, db, number);
        if (!text || !contains_ignoring_case(*text, search))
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
