/*
 * Reads, checks and rewrites the file that holds a database's newest text number, and works out
 * the number after it. A caller reads it with read_newest, asks numbering_problem whether counting
 * may go on, and only then uses next_number; write_newest stores the result with the lines kept in
 * `after`.
 */
#include "filer/newest.h"

#include <optional>

#include "common/files.h"
#include "common/text.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/newest_number.h"

namespace quelvan::filer {

Newest read_newest(FileSystem& files, const Target& target) {
    Newest newest;
    if (!files.exists("", target.newest_file))
        return newest;
    newest.present = true;
    auto lines = files.read_lines(target.newest_file);
    if (lines.empty()) {
        newest.problem =
            target.newest_file + " is empty; it must hold the newest file number";
        return newest;
    }
    std::optional<int> number = formats::newest_file_number(lines[0]);
    if (!number) {
        newest.problem = target.newest_file + " starts with \"" + lines[0] +
                         "\", not a file number from 0 to 999";
        return newest;
    }
    newest.number = *number;
    newest.after.assign(lines.begin() + 1, lines.end());
    return newest;
}

// The pattern alone does not decide: a matching name counts only if data_number finds a number in
// it. Index files count only with a line that is not empty.
bool holds_texts(FileSystem& files, const formats::Database& db) {
    for (const auto& name : files.find(db.dir, db.data_pattern())) {
        if (db.data_number(name))
            return true;
    }
    for (const auto& name : db.index_files(files)) {
        for (const auto& line : files.read_lines(db.dir + name)) {
            if (!line.empty())
                return true;
        }
    }
    return false;
}

std::string numbering_problem(FileSystem& files, const Target& target,
                              const Newest& newest) {
    if (!newest.problem.empty())
        return newest.problem + "; fix it and try again";
    if (!newest.present && holds_texts(files, target.db))
        return target.newest_file + " is missing but " + target.db.name +
               " holds texts; write the newest file number into " + target.newest_file +
               " first";
    return "";
}

// Ask numbering_problem first: a file that is present but unreadable leaves `number` at -1, which
// would give 0 here. With last_in_ring at 99, 98 leads to 99, and 99 to 0.
int next_number(const Newest& newest, const Target& target) {
    if (!newest.present)
        return 0;
    int next = newest.number + 1;
    return next > target.last_in_ring ? 0 : next;
}

void write_newest(FileSystem& files, const Target& target, int number,
                  const std::vector<std::string>& after) {
    files.replace_lines(target.newest_file, formats::newest_lines(number, after));
}

}  // namespace quelvan::filer
