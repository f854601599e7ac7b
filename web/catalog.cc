#include "web/catalog.h"

#include "common/execution_error.h"
#include "common/files.h"
#include "common/input.h"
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

// Collects matches from `start` on. Either it stops once one past the page
// is seen, or it counts every match to the end for the total.
class PageCollector {
  public:
    enum class Total { Count, Skip };
    PageCollector(int start, int size, Total total)
        : start_(start), size_(size), count_(total == Total::Count) {}
    // False once the page is full and one more match has been seen, unless
    // every match is counted.
    bool add(const Entry& entry) {
        if (seen_++ < start_)
            return true;
        if (static_cast<int>(page.entries.size()) < size_) {
            page.entries.push_back(entry);
            return true;
        }
        page.more = true;
        return count_;
    }
    // The page, with the total when every match was counted.
    ResultPage done() {
        if (count_)
            page.total = seen_;
        return std::move(page);
    }
    ResultPage page;

  private:
    int start_, size_;
    bool count_;
    int seen_ = 0;
};

// Whether the text read from `in` holds every one of `wanted` (upper case),
// each looked for by its own finder in the same blocks; the reading stops
// once all are found or the text ends.
bool holds_all(InputFile& in, const std::vector<std::string>& wanted) {
    std::vector<TextFinder> finders;
    finders.reserve(wanted.size());
    for (const auto& part : wanted)
        finders.emplace_back(part);
    for_each_block(in, [&](std::string_view block) {
        bool more = false;
        for (auto& finder : finders)
            if (!finder.found() && finder.feed(block))
                more = true;
        return more;
    });
    for (const auto& finder : finders)
        if (!finder.found())
            return false;
    return true;
}

}  // namespace

ResultPage list_page(Catalog& catalog, int start, int size) {
    PageCollector collect(start, size, PageCollector::Total::Count);
    catalog.each_entry([&](const Entry& e) { return collect.add(e); });
    return collect.done();
}

ResultPage subject_search(Catalog& catalog, const std::vector<std::string>& parts,
                          int start, int size) {
    PageCollector collect(start, size, PageCollector::Total::Count);
    catalog.each_entry([&](const Entry& e) {
        for (const auto& part : parts)
            if (formats::subject_match(e.line, part) != formats::LineMatch::Yes)
                return true;
        return collect.add(e);
    });
    return collect.done();
}

ResultPage sender_search(Catalog& catalog, std::string_view call, int start, int size) {
    PageCollector collect(start, size, PageCollector::Total::Count);
    catalog.each_entry([&](const Entry& e) {
        return !formats::from_match(e.line, call) || collect.add(e);
    });
    return collect.done();
}

ResultPage text_search(Catalog& catalog, const std::vector<std::string>& parts, int start,
                       int size) {
    const SiteDatabase& db = catalog.database();
    FileSystem& files = catalog.files();
    std::vector<std::string> wanted;
    for (const auto& part : parts)
        wanted.push_back(upper(part));
    const std::vector<bool> present = data_files(files, db);
    PageCollector collect(start, size, PageCollector::Total::Skip);
    std::vector<std::string> unreadable;
    for (int number : catalog.ring_order()) {
        if (!present[static_cast<std::size_t>(number)])
            continue;
        bool match = false;
        try {
            std::unique_ptr<InputFile> in = open_data(files, db, number);
            match = holds_all(*in, wanted);
        } catch (const ExecutionError& failure) {
            // One text that cannot be read (gone since the listing, not
            // readable, a failing disk) does not end the search of the
            // others.
            unreadable.push_back(data_path(db, number) + " (error " +
                                 std::to_string(failure.number()) + " " +
                                 std::string(error_message(failure.number())) + ")");
            continue;
        }
        if (!match)
            continue;
        auto found = catalog.entry(number);
        if (!collect.add(found ? *found : Entry{number, {}}))
            break;
    }
    ResultPage page = collect.done();
    page.unreadable = std::move(unreadable);
    return page;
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
