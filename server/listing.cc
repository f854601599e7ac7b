#include "server/listing.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/execution_error.h"
#include "common/text.h"
#include "formats/door_file.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/line_reading.h"
#include "formats/listing_state.h"
#include "formats/newest_number.h"
#include "formats/read_state.h"
#include "server/listing_rules.h"

namespace quelvan::server {

namespace {

// Why the walk ended. OutOfFiles covers both an index file that is missing
// and a walk that has been once round every index file of the ring.
enum class Stop { Count, Marker, OutOfFiles };

struct Start {
    float position = 0;
    float start_line = 0;
    float banner = 0;
};

// Where the listing begins: the listing state file for MORE, the
// newest-number file ("LAST" + database, current directory) otherwise.
std::optional<Start> starting_point(const Site& site, FileSystem& files,
                                    ListingKind kind) {
    if (kind == ListingKind::More) {
        auto state = formats::load_listing_state(files, site.listing_state_file,
                                                 site.door(), site.database());
        if (!state)
            return std::nullopt;
        // A page that showed the banner makes the next page begin with it.
        float banner = state->banner > 0 ? 1 : state->banner;
        return Start{state->position, state->start_line, banner};
    }
    const std::string newest = formats::newest_file_name(site.database());
    // Only its first line counts.
    auto found = formats::first_lines_if_exists(files, "", newest, 1);
    if (!found)
        return std::nullopt;
    std::vector<std::string> lines = std::move(*found);
    if (lines.empty())
        throw ExecutionError(error::input_past_end);
    return Start{formats::newest_position(lines[0]), formats::newest_start_line(lines[0]),
                 0};
}

// Line `number` of an index file as the table holds it: "" past the end of
// the file.
std::string_view table_entry(const std::vector<std::string>& lines, int number) {
    if (number < 1 || number > kIndexTableLines ||
        static_cast<std::size_t>(number) > lines.size()) {
        return {};
    }
    return lines[number - 1];
}

// One listing: the index files backwards from the starting point, newest
// line first, until the size is reached, the marker is met (MINE), an
// index file is missing, or every line of the ring has been examined once.
class Walk {
  public:
    Walk(const Site& site, FileSystem& files, ListingKind kind, ReplyWriter& reply,
         formats::ReadListWriter& read_list, const Start& start)
        : site_(site),
          files_(files),
          kind_(kind),
          reply_(reply),
          read_list_(read_list),
          size_(listing_size(kind, site.arg(1))),
          position_(start.position),
          start_(start.start_line),
          banner_(start.banner) {}

    void run() {
        const formats::Database db = site_.db();
        for (;;) {
            const char digit = formats::index_digit(position_);
            Seen& seen = seen_[static_cast<unsigned char>(digit)];
            int line = table_line(start_);
            // Back in a file whose lines from here down were all examined
            // in this walk: the ring has been gone round once.
            if (seen.visited && line <= seen.top) {
                stop_ = Stop::OutOfFiles;
                return;
            }
            const std::string bare = db.index_name(digit);
            // The walk looks at no line above the one it starts from, and
            // that is at most the table's last: no more lines are read, so
            // an index file of any length costs kIndexTableLines lines.
            const auto found = formats::first_lines_if_exists(
                files_, db.dir, bare, static_cast<std::size_t>(std::max(line, 0)));
            if (!found) {
                stop_ = Stop::OutOfFiles;
                return;
            }
            const std::vector<std::string>& lines = *found;
            // The line asked for counts as examined even when it is empty
            // and the walk starts one line lower, so that a file entered
            // again at the same line ends the walk.
            const int asked = line;
            if (line >= 1 && table_entry(lines, line).empty())
                --line;
            const int lowest = seen.visited ? seen.top + 1 : 1;
            seen.visited = true;
            seen.top = std::max(seen.top, asked);
            start_used_ = line;
            file_count_ = 0;
            for (int number = line; number >= lowest; --number) {
                if (examine(table_entry(lines, number)))
                    return;
            }
            // Every older file is entered at line 100, file 0 too, so that
            // its line for file 099 is not skipped; below 0 the walk goes
            // on with the top block.
            position_ -= 100;
            start_ = 100;
            if (position_ < 0)
                position_ = site_.top_block;
        }
    }

    Stop stop() const { return stop_; }
    float listed() const { return count_; }
    formats::ListingState state() const {
        return {position_, static_cast<float>(start_used_ - file_count_), banner_};
    }

  private:
    // What this walk has examined of one index file, kept by the character
    // that names the file: a position that subtracting 100 cannot bring
    // down (far beyond 999) keeps naming the same file and is caught too.
    struct Seen {
        bool visited = false;
        int top = 0;  // the highest line examined from, lines below it all examined
    };

    // Returns true when the walk ends at this line.
    bool examine(std::string_view line) {
        if (!door_marked_ && kind_ != ListingKind::More) {
            formats::record_last_file(files_, site_.door_dir, site_.door(),
                                      site_.database(), line);
            door_marked_ = true;
        }
        const std::string& last = site_.last_file;
        if (!last.empty()) {
            if (kind_ == ListingKind::Mine) {
                // The saved search string is looked for without regard to
                // case, as WHAT does; the marker below stays an exact test.
                if (!line_holds_ignoring_case(line, site_.saved_search))
                    return false;
                if (line_holds(line, last)) {
                    count_ = size_ + 1;
                    marker_ = true;
                }
            }
            if (banner_ == 0 && line_holds(line, last))
                banner_ = 1;
            if (banner_ == 1) {
                reply_.line(previously_listed_banner(site_.door(), last));
                banner_ = 2;
            }
        }
        if (line.size() > kShortLine) {
            reply_.line(formats::shown_line(line));
            read_list_.add(formats::listing_entry(line));
            count_ += 1;
            file_count_ += 1;
        }
        if (count_ >= size_) {
            stop_ = marker_ ? Stop::Marker : Stop::Count;
            return true;
        }
        return false;
    }

    const Site& site_;
    FileSystem& files_;
    ListingKind kind_;
    ReplyWriter& reply_;
    formats::ReadListWriter& read_list_;
    const float size_;

    float position_;
    float start_;         // the start line asked for in the current file
    int start_used_ = 0;  // after the empty-line step
    int file_count_ = 0;  // entries listed from the current file
    float count_ = 0;     // entries listed in this walk
    float banner_;
    bool marker_ = false;
    bool door_marked_ = false;
    Stop stop_ = Stop::OutOfFiles;
    std::array<Seen, 256> seen_{};
};

std::string closing_line(const Site& site, ListingKind kind, const Walk& walk) {
    if (walk.stop() != Stop::OutOfFiles)
        return std::string(kMoreLine);
    if (kind == ListingKind::Mine && walk.listed() == 0)
        return nothing_matching_line(site.saved_search);
    return std::string(kNoMoreLine);
}

}  // namespace

Status listing_command(const Site& site, Env& env, ReplyWriter& reply, ListingKind kind) {
    FileSystem& files = env.files;
    std::optional<formats::ReadListWriter> read_list;
    try {
        std::optional<Start> start = starting_point(site, files, kind);
        if (!start)
            return Status::NM;
        reply.start_new();
        read_list.emplace(files, site.read_state_file, site.door(), site.database());

        Walk walk(site, files, kind, reply, *read_list, *start);
        walk.run();

        read_list->close();
        reply.line(closing_line(site, kind, walk));
        reply.close();
        if (walk.stop() == Stop::OutOfFiles) {
            formats::drop_listing_state(files, site.listing_state_file);
        } else {
            formats::save_listing_state(files, site.listing_state_file, site.door(),
                                        site.database(), walk.state());
        }
        return Status::Unchanged;
    } catch (const ExecutionError&) {
        // What was written so far stays written; the dispatcher answers
        // "No more found" in place of the reply.
        try {
            if (read_list)
                read_list->close();
        } catch (const ExecutionError&) {
            // Safe: a read list that cannot be closed leaves the old one whole.
        }
        try {
            reply.close();
        } catch (const ExecutionError&) {
            // Safe: the dispatcher writes the reply anew as "No more found".
        }
        return Status::NM;
    }
}

}  // namespace quelvan::server
