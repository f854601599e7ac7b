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

#include "support/site_dir.h"

namespace quelvan::test {

// Every file of a site by its path relative to the site ("doors/U.BAT"),
// with its bytes. A path ending in "/" is a directory that holds no file.
using FileMap = std::map<std::string, std::string>;

// --- The bytes of one file --------------------------------------------------

// Each line followed by CR LF (the same as crlf, for a vector built on the
// way).
std::string lines_text(const std::vector<std::string>& lines);

// Concatenates line lists.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts);

// An index line as the producer writes it: the tag, three blanks, the call
// sign and its comma from column 8, blanks up to column 22, the subject
// from column 23 (a call sign of eleven or more characters pushes it on).
std::string index_line(std::string_view tag, std::string_view call,
                       std::string_view subject);

// A configuration record of a door file: the key blank-padded to four and
// a blank, the use count from column 6, the last file mark from column 11
// and the saved search string from column 25; trailing blanks dropped.
std::string door_record(std::string_view key, std::string_view count = "1",
                        std::string_view last_file = "", std::string_view search = "");

// The section of a door file that runs the server for `key`.
std::string server_section(std::string_view key);

// A door file that opens `key`: the GOTO line, the records, then the
// server's section for `key`.
std::string door_file_text(std::string_view key, const std::vector<std::string>& records);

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

  private:
    FileMap files_;
};

// Every file under `root` by its relative path, with its bytes, and every
// directory that holds no file as "name/".
FileMap snapshot_of(const std::string& root);

}  // namespace quelvan::test
