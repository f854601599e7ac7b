/*
 * Searches the index files of a database line by line, writes the matching lines to the reply and
 * collects their files in a read list. index_search drives one IndexSearch: run goes through the
 * files, matches judges a line and show writes it, counting lines against the sysop's maximum. An
 * Outcome other than Done ends the whole search, not just the current file. finish closes the read
 * list after run, however the search ended.
 */
#include "server/index_search.h"

#include <optional>
#include <string_view>
#include <vector>

#include "common/execution_error.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/read_state.h"
#include "server/search_rules.h"

namespace quelvan::server {

namespace {

constexpr std::string_view kFileHeading = "File   From           Subject";
constexpr std::string_view kBadFormat = "Sorry, Bad search format, try again";

// The shown line and the list entry need the whole tag.
constexpr std::size_t kShortestLine = 4;

enum class Outcome { Done, Full, BadFormat };

// Holds the state of one search and is good for a single run, as the count and the read list are
// not reset. It keeps references, so the search string and the other arguments must outlive it.
class IndexSearch {
  public:
    IndexSearch(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind,
                const std::string& search)
        : site_(site), env_(env), reply_(reply), kind_(kind), search_(search) {}

    Outcome run() {
        const formats::Database db = site_.db();
        // The database's own index files, in digit order.
        for (char digit = '0'; digit <= '9'; ++digit) {
            auto in = db.open_index(env_.files, digit);
            if (!in)
                continue;
            // The column heading is due again for each index file, but show writes it only once a
            // line matches there.
            file_heading_ = false;
            // Even a search that finds nothing leaves an empty read list.
            if (!read_list_) {
                // The list is made at the first index file that opens. If none does, there is no
                // list, and finish has nothing to close.
                read_list_.emplace(env_.files, site_.read_state_file, site_.door(),
                                   site_.database());
            }
            // Line by line as the blocks come, so that an index file of any
            // size costs one block and one line.
            Outcome outcome = Outcome::Done;
            LineSplitter splitter;
            auto visit = [&](std::string_view line) {
                // One block can hold many lines, and the splitter may still hand over the rest of
                // them after the outcome is settled. This test keeps them out of the reply.
                if (outcome != Outcome::Done)
                    return;
                LineMatch match = matches(line);
                if (match == LineMatch::BadFormat)
                    outcome = Outcome::BadFormat;
                else if (match == LineMatch::Yes)
                    outcome = show(line);
            };
            for_each_block(*in, [&](std::string_view block) {
                return splitter.feed(block, visit) && outcome == Outcome::Done;
            });
            // Text left over after the last block still has to be judged, but not once the search
            // has ended.
            if (outcome == Outcome::Done)
                splitter.finish(visit);
            if (outcome != Outcome::Done)
                return outcome;
        }
        // show raises the count before anything else, so zero means that no line matched in any
        // index file.
        if (count_ == 0) {
            reply_.line("A search of the " + site_.database() + " data at " +
                        site_.site_name + " on " + now());
            reply_.line("found nothing matching your search criteria of " + search_);
        }
        return Outcome::Done;
    }

    // Completes the read list with the entries written so far.
    void finish() {
        if (read_list_)
            read_list_->close();
    }

    float count() const { return count_; }

  private:
    LineMatch matches(std::string_view line) const {
        if (kind_ == SearchKind::From)
            return from_match(line, search_) ? LineMatch::Yes : LineMatch::No;
        // Every kind but From is judged by the subject, and only this path can report a bad
        // format.
        return subject_match(line, search_);
    }

    // Headings as needed, then the shown line, unless the reply has grown
    // to the sysop's maximum first.
    Outcome show(std::string_view line) {
        if (count_ == 0) {
            reply_.line("A search of the selected " + site_.database() + " data at " +
                        site_.site_name + " on " + now());
            reply_.line("for { " + search_ + " } found the following ");
            ++count_;
        }
        if (!file_heading_) {
            file_heading_ = true;
            reply_.line("");
            reply_.line(kFileHeading);
            ++count_;
        }
        // The count includes the opening lines and each column heading as one apiece. With a
        // maximum of 10 and all matches in one index file, the first match starts at 2, eight
        // lines are shown, and the ninth match brings this notice. The heading of a new index file
        // is written before the test, so the notice can follow it directly.
        if (count_ >= site_.search_max) {
            reply_.line("");
            reply_.line(
                "The maximum filesize set by the sysop  has been reached,  more files "
                "are");
            reply_.line(
                "probably available if you narrow the search criteria in the next "
                "request");
            reply_.line("");
            return Outcome::Full;
        }
        if (line.size() < kShortestLine)
            return Outcome::BadFormat;
        reply_.line(formats::shown_line(line));
        // The list exists here, because run creates it before it reads any line.
        read_list_->add(formats::search_entry(line));
        ++count_;
        return Outcome::Done;
    }

    std::string now() const {
        LocalTime time = env_.clock.now();
        return date_text(time) + " at " + time_text(time);
    }

    const Site& site_;
    Env& env_;
    ReplyWriter& reply_;
    SearchKind kind_;
    const std::string& search_;
    std::optional<formats::ReadListWriter> read_list_;
    float count_ = 0;
    bool file_heading_ = false;
};

}  // namespace

float index_search(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind,
                   const std::string& search) {
    IndexSearch index(site, env, reply, kind, search);
    bool bad_format;
    try {
        bad_format = index.run() == Outcome::BadFormat;
    } catch (const ExecutionError&) {
        // An execution error during the run is answered like a bad search format. Other exceptions
        // pass through, and then the steps below are not taken.
        bad_format = true;
    }
    if (bad_format)
        reply.line(kBadFormat);
    // Needed after a bad format or a full reply too, so that the files shown so far are in the
    // completed list.
    index.finish();
    // Zero only when nothing matched; otherwise it is not the number of matches, since headings
    // count as well. A single shown line gives 3.
    return index.count();
}

}  // namespace quelvan::server
