#include "filer/filing.h"

#include <algorithm>

#include "common/files.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::filer {

namespace {

std::vector<std::string> read_index(FileSystem& files, const formats::Database& db,
                                    char digit) {
    if (!files.exists(db.dir, db.index_name(digit)))
        return {};
    return files.read_lines(db.index_path(digit));
}

// The line of `number` in its index file's lines, added (with empty lines
// before it) when the file is shorter.
std::string& line_for(std::vector<std::string>& index, int number) {
    std::size_t line = formats::position_of(number).line;
    if (index.size() < line)
        index.resize(line);
    return index[line - 1];
}

}  // namespace

std::string number_digits(int number) {
    return formats::file_tag(number).substr(1);
}

std::vector<int> numbers_for(std::size_t count, int first, const Target& target) {
    std::vector<int> numbers;
    int number = first;
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(number);
        number = number >= target.last_in_ring ? 0 : number + 1;
    }
    return numbers;
}

Filing file_texts(FileSystem& files, const Target& target, const Newest& newest,
                  const std::vector<Text>& texts,
                  const std::function<void(std::size_t)>& progress) {
    const formats::Database& db = target.db;
    std::vector<int> numbers =
        numbers_for(texts.size(), next_number(newest, target), target);
    Filing filing;
    std::size_t start = 0;
    while (start < texts.size()) {
        // The texts from `start` to `end` go into one index file.
        char digit = formats::position_of(numbers[start]).digit;
        std::size_t end = start;
        while (end < texts.size() && formats::position_of(numbers[end]).digit == digit)
            ++end;

        std::vector<std::string> index = read_index(files, db, digit);
        const std::size_t index_size = index.size();
        // The lines as they were, for the numbers of texts found unfit.
        std::vector<std::string> before;
        for (std::size_t i = start; i < end; ++i)
            before.push_back(line_for(index, numbers[i]));
        bool emptied = false;
        std::size_t filed = start;
        for (; filed < end; ++filed) {
            auto out = files.open_output(db.data_path(formats::file_tag(numbers[filed])),
                                         WriteMode::Replace);
            try {
                filing.problem = texts[filed].write(*out);
                if (!filing.problem.empty()) {
                    out->abandon();
                    break;
                }
                // The lines of the texts to come are emptied once, before
                // the first data file takes its place.
                if (!emptied) {
                    bool changed = false;
                    for (std::size_t i = start; i < end; ++i) {
                        std::string& line = line_for(index, numbers[i]);
                        changed = changed || !line.empty();
                        line.clear();
                    }
                    if (changed)
                        files.replace_lines(db.index_path(digit), index);
                    emptied = true;
                }
                out->close();
            } catch (...) {
                // A partial data file never takes the old one's place.
                out->abandon();
                throw;
            }
            filing.numbers.push_back(numbers[filed]);
            if (progress)
                progress(filing.numbers.size());
        }
        if (filed == start)
            return filing;  // nothing of this index file has changed
        for (std::size_t i = start; i < end; ++i)
            line_for(index, numbers[i]) =
                i < filed
                    ? formats::index_line(numbers[i], texts[i].call, texts[i].subject)
                    : before[i - start];
        // No empty lines are added for the numbers that were not filed.
        std::size_t last_line = formats::position_of(numbers[filed - 1]).line;
        index.resize(std::max(index_size, last_line));
        files.replace_lines(db.index_path(digit), index);

        write_newest(files, target, numbers[filed - 1], newest.after);
        if (filed < end)
            return filing;
        start = end;
    }
    return filing;
}

}  // namespace quelvan::filer
