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
};

inline constexpr int kPageSize = 20;

// The newest entries, `size` from `start` on.
ResultPage list_page(Catalog& catalog, int start, int size = kPageSize);

// Entries whose subject (WHAT) or sender (FROM) matches `search`, which is
// in the site's code page, by the server's line rules (formats/index_line).
ResultPage index_search(Catalog& catalog, std::string_view search, bool by_sender,
                        int start, int size = kPageSize);

// Texts of the ring that hold `search` (any ASCII letter case), newest
// first. A text without an entry is shown by its number alone (an empty
// line).
ResultPage text_search(Catalog& catalog, std::string_view search, int start,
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
