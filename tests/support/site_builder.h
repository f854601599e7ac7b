// The one way tests lay out a site: the configuration files, door files,
// index files, newest-number files and state files, as the programs and
// the sysop's tools write them, collected as {path: bytes} and then laid
// out in a real temporary directory (for runs of the built programs) or
// handed to an in-process run (site_runs.h).
//
// The text helpers below build the bytes of one file each; tests use them
// both for the files before a run and for the files they expect after it.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_files.h"
#include "support/site_dir.h"

namespace quelvan::test {

// Every file of a site by its path relative to the site ("doors/U.BAT"),
// with its bytes. A path ending in "/" is a directory that holds no file.
using FileMap = std::map<std::string, std::string>;

// --- The bytes of one file --------------------------------------------------

// Concatenates line lists.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts);

// An index line as the producer writes it: the tag, three blanks, the call
// sign and its comma from column 8, blanks up to column 22, the subject
// from column 23 (a call sign of eleven or more characters pushes it on).
std::string index_line(std::string_view tag, std::string_view call,
                       std::string_view subject);

// The parts of a door file (fakes/site_text.h, shared with the fuzz
// targets).
using fakes::door_file_text;
using fakes::error_record;
using fakes::kRule;
using fakes::door_record;
using fakes::door_section_lines;
using fakes::kBatchArgs;
using fakes::kNoDoorSection;
using fakes::padded_door_record;
using fakes::server_section;
using fakes::server_section_lines;

// A read state file (.NXT): the owner lines, then the entries.
std::string read_state_text(std::string_view owner, std::string_view db,
                            const std::vector<std::string>& entries);

// A listing state file (.MOR): the owner lines, then `lines`.
std::string listing_state_text(std::string_view owner, std::string_view db,
                               const std::vector<std::string>& lines);

// --- The site ---------------------------------------------------------------

class SiteBuilder {
  public:
    // Any file, byte for byte.
    SiteBuilder& file(std::string path, std::string bytes);
    // A directory that holds no file yet.
    SiteBuilder& dir(std::string path);
    // Leaves a file or directory out again.
    SiteBuilder& without(const std::string& path);

    // QUELVAN.CFG and VORLEN.CFG: the lines as given, each ending CR LF.
    SiteBuilder& quelvan_cfg(const std::vector<std::string>& lines);
    SiteBuilder& vorlen_cfg(const std::vector<std::string>& lines);
    // A door file `door_dir` + `user` + ".BAT" with these exact lines.
    SiteBuilder& door_file(std::string_view door_dir, std::string_view user,
                           const std::vector<std::string>& lines);
    // Index file `digit` of the database whose files are `base`
    // ("db/TECH" gives "db/TECH0.IDX").
    SiteBuilder& index(std::string_view base, int digit,
                       const std::vector<std::string>& lines);
    // The newest-number file LAST + db, holding `first_line`.
    SiteBuilder& newest(std::string_view db, std::string_view first_line);
    // The read and listing state files of `user` (a reply name) for `db`.
    SiteBuilder& read_state(std::string_view user, std::string_view owner,
                            std::string_view db, const std::vector<std::string>& entries);
    SiteBuilder& listing_state(std::string_view user, std::string_view owner,
                               std::string_view db,
                               const std::vector<std::string>& lines);

    const FileMap& files() const { return files_; }

    // Writes every file (and empty directory) under `root`.
    void lay_out(const TempDir& root, std::string_view under = "") const;
    // Puts every file (and empty directory) into `memory`, for runs in
    // this process.
    void put_into(fakes::MemoryFiles& memory) const;

  private:
    FileMap files_;
};

// The index files and data files of one database, set entry by entry and
// then written into a site: each index line stands at the place of its
// number (line n % 100 of index file n / 100), empty lines filling the
// gaps, and each data file is the database's name and the file tag.
class DatabaseFiles {
  public:
    // `dir` is the database's directory as the site holds it ("db/tech/").
    DatabaseFiles(std::string dir, std::string name)
        : dir_(std::move(dir)), name_(std::move(name)) {}

    // The entry `number`: its index line and its data file.
    DatabaseFiles& add(int number, std::string line, std::string text);
    // Only the index line, or only the data file.
    DatabaseFiles& line(int number, std::string line);
    DatabaseFiles& data(int number, std::string text);

    void write_into(SiteBuilder& site) const;

  private:
    std::string dir_, name_;
    std::map<int, std::vector<std::string>> index_;  // by index file digit
    std::map<int, std::string> data_;                // by number
};

// A site laid out in a temporary directory, for runs of the built programs.
class DiskSite {
  public:
    explicit DiskSite(const SiteBuilder& site) { site.lay_out(dir); }

    RunResult run(std::string_view program, std::string_view request) const {
        return run_request(program, request, dir.path());
    }
    FileMap files() const;

    TempDir dir;
};

// Every file under `root` by its relative path, with its bytes, and every
// directory that holds no file as "name/".
FileMap snapshot_of(const std::string& root);

}  // namespace quelvan::test
