// What the web view reads from a site, in one place: the databases that
// VORLEN.CFG offers and QUELVAN.CFG places, each database's newest number,
// its index files and its data files. Every file of the site is read
// through this module, and only by names built here from the
// configuration, never from a request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
class InputFile;
}  // namespace quelvan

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

// Data file `number` opened as open_data does when it passes the exists
// test, found and opened in one look-up; nullptr when it does not.
std::unique_ptr<InputFile> open_data_if_there(FileSystem& files, const SiteDatabase& db,
                                              int number);

// Which numbers of the ring have a data file, from one listing of the
// database's folder: `present[n]` is whether data file n passes the exists
// test. A search of every text looks at the folder once instead of once
// for each number of the ring.
std::vector<bool> data_files(FileSystem& files, const SiteDatabase& db);

// Data file `number`, opened for reading in blocks (common/input.h); its
// text ends at its first Ctrl-Z. Throws as FileSystem::open_input does: a
// missing file is ExecutionError 53.
std::unique_ptr<InputFile> open_data(FileSystem& files, const SiteDatabase& db,
                                     int number);

// The path of data file `number`, for a message that names it.
std::string data_path(const SiteDatabase& db, int number);

}  // namespace quelvan::web
