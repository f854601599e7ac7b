// What the web view reads from a site, in one place: the databases that
// VORLEN.CFG offers and QUELVAN.CFG places, each database's newest number,
// its index files and its data files. Every file of the site is read
// through this module, and only by names built here from the
// configuration, never from a request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::web {

// One database that the web view can show.
struct SiteDatabase {
    std::string name;         // upper case, as in file names (TECH, WX)
    std::string description;  // from VORLEN.CFG, as the sysop wrote it
    std::string dir;          // the database directory from QUELVAN.CFG
    int ring_last = 99;       // the highest file number of the ring
};

struct Site {
    std::string bbs_name;   // from VORLEN.CFG ("" without one)
    std::string site_name;  // QUELVAN.CFG line 1
    std::vector<SiteDatabase> databases;
};

// Reads the configuration files of the site in the current directory.
// `wanted` names the databases to offer, separated by blanks or commas, in
// the order to show them; empty means every database of VORLEN.CFG. A
// database is offered only when QUELVAN.CFG has a section for it.
// Throws ExecutionError when a configuration file is missing (53) or
// cannot be read.
Site read_site(FileSystem& files, std::string_view wanted);

// The newest file number from the database's newest-number file, or
// nothing when the file is missing, empty or names no number of the ring.
std::optional<int> newest_number(FileSystem& files, const SiteDatabase& db);

// The lines of index file `digit` (the hundreds digit of its numbers); no
// lines when it does not exist.
std::vector<std::string> index_lines(FileSystem& files, const SiteDatabase& db,
                                     int digit);

// Whether data file `number` passes the exists test.
bool has_data(FileSystem& files, const SiteDatabase& db, int number);

// The text of data file `number` as it is read out: up to a Ctrl-Z. A
// missing file throws ExecutionError 53.
std::string data_text(FileSystem& files, const SiteDatabase& db, int number);

// The same, or nothing when the data file does not exist.
std::optional<std::string> data_text_if_present(FileSystem& files, const SiteDatabase& db,
                                                int number);

}  // namespace quelvan::web
