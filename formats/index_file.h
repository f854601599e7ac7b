// A database's files: data files (TECH.042) and index files (TECH0.IDX,
// one line per data file of a hundred), and which index file and line hold
// the line of a file number.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
class InputFile;
}  // namespace quelvan

namespace quelvan::formats {

// Where one database's files are: its directory prefix and its name.
struct Database {
    std::string dir;   // "" or ending in a path separator
    std::string name;  // upper case

    // dir + name + tag ("TECH.042").
    std::string data_path(std::string_view tag) const;
    // name + tag, the bare name the exists test looks for.
    std::string data_name(std::string_view tag) const;
    // The directory-search pattern of the data files: name + ".???".
    std::string data_pattern() const;
    // The file number of a bare name as a directory search returns it: the
    // database's name and a well-formed tag ("TECH.042" gives 42); nothing
    // for any other name.
    std::optional<int> data_number(std::string_view bare) const;
    // name + digit + ".IDX".
    std::string index_name(char digit) const;
    std::string index_path(char digit) const;
    // The database's own index files (name, one digit, ".IDX") that pass
    // the exists test, as bare names in ascending order. The ten names are
    // tried one by one, in digit order, rather than searched for in the
    // directory: the exact name costs one look-up, and the file layer
    // reads a directory at most once per run for other spellings, so a
    // directory of many files costs no more than one of a few.
    std::vector<std::string> index_files(FileSystem& files) const;
    // Index file `digit` opened for reading when it passes the exists
    // test, nullptr when it does not: found and opened in one look-up.
    std::unique_ptr<InputFile> open_index(FileSystem& files, char digit) const;
};

// Which index file holds a number. Three forms, each for what it is given:
//
// A position of the listing walk, which may be any number: the first of
// the last three characters of "000" and the position in plain decimal
// (the hundreds digit for 0 to 999), so that odd positions keep naming a
// file as they always have.
char index_digit(float position);

// A file tag as written: its second character, "0" for a tag shorter than
// two, so that a read-list entry names the index file its digits say.
char index_digit_of_tag(std::string_view tag);

// A file number from 0 to 999: index file `digit` (the hundreds digit),
// line `line` counted from 1 (the last two digits plus one). File 457
// stands on line 58 of index file 4.
struct IndexPosition {
    char digit;
    std::size_t line;
};

IndexPosition position_of(int number);

// The file number whose line stands at line `line` (1 to 100) of index
// file `digit`: digit * 100 + line - 1.
int number_at(char digit, std::size_t line);

// The highest file number of the ring that a database keeps: the listing
// walk goes down from the newest file to file 000 and then on from the
// file of the top block, so the ring runs from 000 to the last file of
// the top block's hundred (top block 900: 999; top block 400: 499).
int last_in_ring(float top_block);

// The file numbers of a ring whose last is `last`, newest first, as dbfile
// and the web view list them: from `newest` down to 000, then from `last`
// down to the one above `newest`.
std::vector<int> newest_first(int newest, int last);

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

}  // namespace quelvan::formats
