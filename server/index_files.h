// The database files as the server reads them: data files (TECH.042),
// index files (TECH0.IDX, one line per data file of a hundred) and the
// forms derived from an index line for result lists and read lists.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::server {

// Where one database's files are: its directory prefix and its name.
struct Database {
    std::string dir;   // "" or ending in a path separator
    std::string name;  // upper case

    // dir + name + tag ("TECH.042").
    std::string data_path(std::string_view tag) const;
    // name + tag, the bare name the exists test looks for.
    std::string data_name(std::string_view tag) const;
    // name + digit + ".IDX".
    std::string index_name(char digit) const;
    std::string index_path(char digit) const;
    // The database's own index files (name, one digit, ".IDX") that exist,
    // as bare names in ascending order.
    std::vector<std::string> index_files(FileSystem& files) const;
};

// "." and three digits, with leading zeros: 42 gives ".042".
std::string file_tag(int number);

// Columns 1-4 of an index line: the tag of the file it describes.
std::string_view tag_of(std::string_view line);

// The numeric value of columns 2-4 in plain decimal (".042" gives "42").
std::string shown_number(std::string_view line);

// The shown number filled with blanks to four, then columns 5 on.
std::string shown_line(std::string_view line);

// The read-list entry of a line as the search commands make it: "." and
// the last three characters of "000" + columns 1-4 without trailing blanks.
std::string search_entry(std::string_view line);

// The read-list entry as the listing commands make it: "." and the last
// three characters of "000" + the shown number.
std::string listing_entry(std::string_view line);

// 1-based column of the first comma, 0 when there is none.
std::size_t first_comma(std::string_view line);

// Columns 1 up to and including the first comma ("" without a comma).
std::string_view from_part(std::string_view line);

// From the first comma to the end (the whole line without a comma).
std::string_view subject_part(std::string_view line);

// The first line of the tag's index file whose columns 1-4 equal the tag.
// The index file is opened without an exists test, so a missing one
// throws error 53.
std::optional<std::string> line_of_file(FileSystem& files, const Database& db,
                                        std::string_view tag);

// The same lookup for many tags in one run: each index file is read once.
class IndexLookup {
  public:
    IndexLookup(FileSystem& files, const Database& db) : files_(files), db_(db) {}
    std::optional<std::string> line_of_file(std::string_view tag);

  private:
    FileSystem& files_;
    const Database& db_;
    std::map<char, std::vector<std::string>> read_;
};

}  // namespace quelvan::server
