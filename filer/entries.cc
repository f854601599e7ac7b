/*
 * Reads a database's index files back as raw lines or as a map by text number, and turns a number
 * typed by the sysop into one of the ring. No state is kept between calls; the layout of a line
 * and the order of the ring come from formats.
 */
#include "filer/entries.h"

#include "common/files.h"
#include "common/text.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::filer {

std::vector<std::string> index_lines(FileSystem& files, const Target& target,
                                     char digit) {
    if (!files.exists(target.db.dir, target.db.index_name(digit)))
        return {};
    return files.read_lines(target.db.index_path(digit));
}

std::map<int, std::string> index_entries(FileSystem& files, const Target& target) {
    std::map<int, std::string> entries;
    for (const auto& name : target.db.index_files(files)) {
        // The index digit is the character right after the database name: name[4] for a
        // four-letter database.
        char digit = name[target.db.name.size()];
        auto lines = files.read_lines(target.db.dir + name);
        for (std::size_t k = 1; k <= lines.size() && k <= 100; ++k) {
            auto number = formats::line_number(lines[k - 1]);
            // k counts from 1; a line without a number, or standing at another number's place, is
            // left out.
            if (number && *number == formats::number_at(digit, k))
                entries.emplace(*number, lines[k - 1]);
        }
    }
    return entries;
}

std::string entry_call(std::string_view line) {
    return std::string(formats::shown_call(line));
}

std::string entry_subject(std::string_view line) {
    return std::string(formats::shown_subject(line));
}

int parse_number(const std::string& text, const Target& target, std::string& problem) {
    bool digits = !text.empty() && text.size() <= 3 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    // At most three digits reach stoi, so it cannot throw. With last_in_ring 499, "007" gives 7,
    // while "500" and "0007" are refused.
    int number = digits ? std::stoi(text) : -1;
    if (!digits || number > target.last_in_ring) {
        problem = "\"" + text + "\" is not a text number of " + target.db.name +
                  "; give one from 0 to " + std::to_string(target.last_in_ring) +
                  " as dbfile list " + target.db.name + " shows them";
        return -1;
    }
    return number;
}

std::vector<int> newest_first(int newest, const Target& target) {
    return formats::newest_first(newest, target.last_in_ring);
}

}  // namespace quelvan::filer
