// One database as the web view walks it: the ring of file numbers newest
// first (from the newest number down to 000, then down from the top of the
// ring), the entry of each number from its index file, and the searches
// over entries and texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/site_reader.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::web {

struct Entry {
    int number;
    std::string_view line;  // the index line, held by the catalog
};

class Catalog {
  public:
    Catalog(FileSystem& files, const SiteDatabase& db);

    const SiteDatabase& database() const { return db_; }
    FileSystem& files() const { return files_; }

    // The file numbers of the ring, newest first.
    std::vector<int> ring_order() const;

    // The entry of file `number`: the line at its place in its index file,
    // when that line is an entry and its tag names this number.
    std::optional<Entry> entry(int number);

    // Calls `visit(entry)` for the entries newest first until it returns
    // false.
    template <typename Visit>
    void each_entry(Visit visit) {
        for (int number : ring_order()) {
            if (auto found = entry(number))
                if (!visit(*found))
                    return;
        }
    }

  private:
    FileSystem& files_;
    const SiteDatabase& db_;
    int newest_;
    std::array<std::optional<std::vector<std::string>>, 10> index_;
};

// One page of results: the entries from `start` on, at most `size`, and
// whether more follow.
struct ResultPage {
    std::vector<Entry> entries;
    bool more = false;
    // Every match there is, when the walk went to the end of the ring;
    // nothing when it stopped once the page was full.
    std::optional<int> total;
    // The data files a full-text search passed over because they could
    // not be read, each once: the path and the error.
    std::vector<std::string> unreadable;
};

inline constexpr int kPageSize = 20;

// The newest entries, `size` from `start` on, and how many there are.
ResultPage list_page(Catalog& catalog, int start, int size = kPageSize);

// Entries whose subject holds every one of `parts` (each by WHAT's rule,
// formats::subject_match), with their total.
ResultPage subject_search(Catalog& catalog, const std::vector<std::string>& parts,
                          int start, int size = kPageSize);

// Entries whose sender is `call`, by FROM's rule (formats::from_match), with
// their total.
ResultPage sender_search(Catalog& catalog, std::string_view call, int start,
                         int size = kPageSize);

// Texts of the ring that hold every one of `parts` (any ASCII letter case),
// newest first, each text read in blocks through the search that FIND
// uses (common/text_finder). The texts are found from one listing of the
// database folder. A text without an entry is shown by its number alone
// (an empty line); one that cannot be read is passed over and named in
// `unreadable`. The walk stops once the page is full: no total.
ResultPage text_search(Catalog& catalog, const std::vector<std::string>& parts, int start,
                       int size = kPageSize);

// The entries before and after file `number` in the list, and the start of
// the list page that shows it.
struct Neighbours {
    std::optional<int> newer;
    std::optional<int> older;
    int page_start = 0;
};
Neighbours neighbours(Catalog& catalog, int number);

}  // namespace quelvan::web
