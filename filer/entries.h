// The texts a database holds, as list, remove and replace see them: the
// index lines that stand at their own number's place, with the call sign
// and subject read back out of them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "filer/database.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

// The lines of index file `digit`, none when it is missing.
std::vector<std::string> index_lines(FileSystem& files, const Target& target, char digit);

// Every index line that describes the file of its place, by file number.
std::map<int, std::string> index_entries(FileSystem& files, const Target& target);

// The call sign and the subject of an index line as a list shows them
// (formats::shown_call and shown_subject).
std::string entry_call(std::string_view line);
std::string entry_subject(std::string_view line);

// A text number as the sysop gives it (1 to 3 digits, within the ring),
// or -1 with `problem` set.
int parse_number(const std::string& text, const Target& target, std::string& problem);

// The numbers of the ring from `newest` down to 000 and then from the top
// of the ring down to the one after `newest`: newest first.
std::vector<int> newest_first(int newest, const Target& target);

}  // namespace quelvan::filer
