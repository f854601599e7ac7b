/*
 * Gathers the faults of a database in three passes that add to one CheckResult and only read
 * files. The index pass must come first: it fills the set of numbers described at their proper
 * line, which the data file pass checks against, and the count of entries, which decides whether a
 * missing newest-number file matters. The index lines also stay in memory by digit, so that the
 * last pass can look up the line the newest number points to.
 */
#include "filer/check.h"

#include <set>

#include "common/files.h"
#include "common/text.h"
#include "filer/filing.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/newest_number.h"

namespace quelvan::filer {

namespace {

// The lines of the database's index files, by digit.
struct IndexFiles {
    std::vector<std::string> lines[10];

    // The line at a position, or "" when there is none.
    std::string_view at(char digit, std::size_t line) const {
        // `digit` must be '0' to '9', as it is used as an array index unchecked. Lines count from
        // 1, and a digit without an index file has an empty list, so each of its positions gives
        // "". The view points into the stored line and holds only as long as that line does.
        const auto& file = lines[digit - '0'];
        return line >= 1 && line <= file.size() ? std::string_view(file[line - 1])
                                                : std::string_view();
    }
};

void check_index_file(FileSystem& files, const formats::Database& db, char digit,
                      const std::vector<std::string>& lines, std::set<int>& described,
                      CheckResult& result) {
    std::string path = files.real_path(db.index_path(digit));
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        const std::string& line = lines[k - 1];
        // An empty line is a free place, not a fault, but it still counts, since a line's position
        // decides which file it stands for.
        if (line.empty())
            continue;
        std::string where = path + " line " + std::to_string(k) + ": ";
        std::optional<int> number = formats::tag_number(formats::tag_of(line));
        // This chain reports at most one fault about the tag and its place. The checks below stand
        // apart from it, so one line can also be reported for its comma and its data file.
        if (!number) {
            result.faults.push_back(where + "starts with \"" +
                                    std::string(formats::tag_of(line)) +
                                    "\", which is not a file tag such as .042");
        } else if (k > 100) {
            result.faults.push_back(where + "stands past the 100 lines of an index file");
        } else if (*number != formats::number_at(digit, k)) {
            // The message gives both sides: where the line for this tag belongs, and which file
            // the listings take the present line for.
            formats::IndexPosition home = formats::position_of(*number);
            result.faults.push_back(where + "describes file " + number_digits(*number) +
                                    ", whose line is line " + std::to_string(home.line) +
                                    " of " + db.index_name(home.digit) +
                                    "; the listings take it for file " +
                                    number_digits(formats::number_at(digit, k)));
        }
        if (formats::first_comma(line) == 0)
            result.faults.push_back(where +
                                    "has no comma, so WHAT answers \"Sorry, Bad search "
                                    "format, try again\"");
        if (number && !files.exists(db.dir, db.data_name(formats::tag_of(line)))) {
            result.faults.push_back(where + "describes " +
                                    db.data_name(formats::tag_of(line)) +
                                    ", which does not exist");
        }
        // A line in the wrong place is not added to `described`, so its data file is reported
        // again by check_data_files unless the proper line exists too. A line in the right place
        // is added even when its data file is missing, but counts as an entry only when the file
        // is there.
        if (number && *number == formats::number_at(digit, k)) {
            described.insert(*number);
            if (files.exists(db.dir, db.data_name(formats::tag_of(line))))
                ++result.entries;
        }
    }
}

void check_data_files(FileSystem& files, const formats::Database& db,
                      const std::set<int>& described, CheckResult& result) {
    // The pattern matches every extension; names that data_number gives no number for are passed
    // over, as they are not data files.
    for (const auto& name : files.find(db.dir, db.name + ".*")) {
        std::optional<int> number = db.data_number(name);
        if (!number || described.count(*number))
            continue;
        formats::IndexPosition home = formats::position_of(*number);
        result.faults.push_back(files.real_path(db.dir + name) +
                                ": no index line describes it (its line is line " +
                                std::to_string(home.line) + " of " +
                                db.index_name(home.digit) + ")");
    }
}

// True when the database has no data file and no index line that holds
// anything.
bool is_empty(FileSystem& files, const formats::Database& db, const IndexFiles& index) {
    // Any line with content counts here, even one with a faulty tag, so a damaged index is not
    // taken for an empty database.
    for (const auto& file : index.lines) {
        for (const auto& line : file) {
            if (!line.empty())
                return false;
        }
    }
    for (const auto& name : files.find(db.dir, db.data_pattern())) {
        // Cutting off the database name leaves the extension with its dot, the form of a tag:
        // "WX.042" gives ".042".
        if (formats::tag_number(name.substr(db.name.size())))
            return false;
    }
    return true;
}

// Stops at the first fault, since the later checks rest on the earlier ones: the line must name a
// file before its start line can be compared, and both must agree before the entry is looked up.
void check_newest(FileSystem& files, const Target& target, const IndexFiles& index,
                  CheckResult& result) {
    const std::string& name = target.newest_file;
    if (!files.exists("", name)) {
        // Without entries there is nothing to list, so a missing file is then no fault.
        if (result.entries > 0)
            result.faults.push_back(name +
                                    " is missing, so LIST answers \"No more found\"");
        return;
    }
    auto lines = files.read_lines(name);
    if (lines.empty()) {
        result.faults.push_back(name + " is empty, so LIST answers \"No more found\"");
        return;
    }
    // Read the way the listings read it.
    float position = formats::newest_position(lines[0]);
    float start_line = formats::newest_start_line(lines[0]);
    int number = static_cast<int>(position);
    std::string quoted = "\"" + lines[0] + "\"";
    // Converting back to float shows up a fraction: 42.5 is cut to 42, which no longer equals the
    // position. The range is checked before the number is turned into an index position.
    if (position != static_cast<float>(number) || number < 0 || number > 999) {
        result.faults.push_back(name + " starts with " + quoted +
                                ", which names no file from 000 to 999");
        return;
    }
    formats::IndexPosition home = formats::position_of(number);
    if (start_line != static_cast<float>(home.line)) {
        result.faults.push_back(name + " starts with " + quoted +
                                ", so the listings start at line " +
                                plain_decimal(start_line) + " of " +
                                target.db.index_name(formats::index_digit(position)) +
                                " instead of line " + std::to_string(home.line));
        return;
    }
    // An empty database (as dbfile create leaves it, or after its last text
    // was removed): the next text gets the number after this one.
    if (is_empty(files, target.db, index))
        return;
    // A missing index file or one that is too short gives an empty line here, which is then
    // reported as no entry.
    std::string_view line = index.at(home.digit, home.line);
    if (formats::tag_of(line) != formats::file_tag(number) ||
        !files.exists(target.db.dir, target.db.data_name(formats::file_tag(number)))) {
        result.faults.push_back(name + " starts with " + quoted + ", which names file " +
                                number_digits(number) +
                                "; that is no entry of the database");
    }
}

}  // namespace

CheckResult check_database(FileSystem& files, const Target& target) {
    const formats::Database& db = target.db;
    CheckResult result;
    IndexFiles index;
    std::set<int> described;
    for (const auto& name : db.index_files(files)) {
        // The digit stands right after the database name, so for "WX" it is the character at
        // offset 2.
        char digit = name[db.name.size()];
        index.lines[digit - '0'] = files.read_lines(db.dir + name);
        check_index_file(files, db, digit, index.lines[digit - '0'], described, result);
    }
    // Needs `described` complete from all index files, so it cannot move into the loop above.
    check_data_files(files, db, described, result);
    check_newest(files, target, index, result);
    return result;
}

}  // namespace quelvan::filer
