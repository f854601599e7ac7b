#include "filer/filing.h"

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

void write_data_file(FileSystem& files, const formats::Database& db, int number,
                     const std::vector<std::string>& lines) {
    auto out =
        files.open_output(db.data_path(formats::file_tag(number)), WriteMode::Replace);
    for (const auto& line : lines)
        out->line(line);
    out->close();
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

std::vector<int> file_texts(FileSystem& files, const Target& target, const Newest& newest,
                            const std::vector<Text>& texts,
                            const std::function<void(std::size_t)>& progress) {
    const formats::Database& db = target.db;
    std::vector<int> numbers =
        numbers_for(texts.size(), next_number(newest, target), target);
    std::size_t written = 0;
    std::size_t start = 0;
    while (start < texts.size()) {
        // The texts from `start` to `end` go into one index file.
        char digit = formats::position_of(numbers[start]).digit;
        std::size_t end = start;
        while (end < texts.size() && formats::position_of(numbers[end]).digit == digit)
            ++end;

        std::vector<std::string> index = read_index(files, db, digit);
        bool emptied = false;
        for (std::size_t i = start; i < end; ++i) {
            std::string& line = line_for(index, numbers[i]);
            if (!line.empty()) {
                line.clear();
                emptied = true;
            }
        }
        if (emptied)
            files.replace_lines(db.index_path(digit), index);

        for (std::size_t i = start; i < end; ++i) {
            write_data_file(files, db, numbers[i], texts[i].lines);
            if (progress)
                progress(++written);
        }
        for (std::size_t i = start; i < end; ++i)
            line_for(index, numbers[i]) =
                formats::index_line(numbers[i], texts[i].call, texts[i].subject);
        files.replace_lines(db.index_path(digit), index);

        write_newest(files, target, numbers[end - 1], newest.after);
        start = end;
    }
    return numbers;
}

}  // namespace quelvan::filer
