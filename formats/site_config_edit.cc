#include "formats/site_config_edit.h"

#include "common/lines.h"
#include "common/text.h"
#include "formats/door_file.h"

namespace quelvan::formats {

namespace {

// A line of the file with where it starts, so that a new line can be put
// in front of it without touching any other byte.
struct RawLine {
    std::string_view text;
    std::size_t start = 0;
};

// The lines up to a Ctrl-Z (the end of a DOS text), split at CR LF, LF or
// a lone CR like the programs split them.
std::vector<RawLine> raw_lines(std::string_view bytes, std::size_t& text_end) {
    text_end = std::min(bytes.find('\x1a'), bytes.size());
    std::vector<RawLine> lines;
    std::size_t start = 0;
    while (start < text_end) {
        std::size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos || stop > text_end)
            stop = text_end;
        lines.push_back({bytes.substr(start, stop - start), start});
        if (stop >= text_end)
            break;
        start =
            stop + (bytes[stop] == '\r' && stop + 1 < text_end && bytes[stop + 1] == '\n'
                        ? 2
                        : 1);
    }
    return lines;
}

std::string line_end_of(std::string_view bytes) {
    if (bytes.find("\r\n") != std::string_view::npos)
        return "\r\n";
    if (bytes.find('\n') != std::string_view::npos)
        return "\n";
    return "\r\n";
}

// Puts `added` (lines without their ends) in front of the line at `at`, or
// at the end of the text when `at` is npos.
std::string insert_lines(std::string_view bytes, std::size_t at, std::size_t text_end,
                         const std::vector<std::string>& added) {
    std::string eol = line_end_of(bytes);
    std::string block;
    for (const auto& line : added)
        block += line + eol;
    if (at == std::string_view::npos) {
        at = text_end;
        if (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r')
            block = eol + block;
    }
    return std::string(bytes.substr(0, at)) + block + std::string(bytes.substr(at));
}

// Where a new database goes: in front of the line that the file's reader,
// in the sysop tool's reading, took as the end marker (line numbers count
// from 1); npos, the end of the text, when it met none.
std::size_t start_of_line(const std::vector<RawLine>& lines, std::size_t line_no) {
    return line_no == 0 ? std::string_view::npos : lines[line_no - 1].start;
}

// The bytes without lines `first` and `first` + 1 (counted from 1), each
// with its line end; a line past the text's end is no line to remove.
std::string without_line_pair(std::string_view bytes, std::size_t first) {
    std::size_t text_end = 0;
    std::vector<RawLine> lines = raw_lines(bytes, text_end);
    if (first == 0 || first > lines.size())
        return std::string(bytes);
    std::size_t from = lines[first - 1].start;
    std::size_t to = first + 1 < lines.size() ? lines[first + 1].start : text_end;
    return std::string(bytes.substr(0, from)) + std::string(bytes.substr(to));
}

}  // namespace

std::string without_server_section(std::string_view bytes, std::string_view name) {
    const ServerSettings settings = read_server_settings(split_lines(bytes));
    const ServerSection* section = find_section(settings, name);
    return section ? without_line_pair(bytes, section->line_no) : std::string(bytes);
}

std::string without_door_entry(std::string_view bytes, std::string_view name) {
    const DoorSettings settings = read_door_settings(split_lines(bytes));
    const DoorEntry* entry = find_entry(settings, name);
    return entry ? without_line_pair(bytes, entry->line_no) : std::string(bytes);
}

std::string new_server_config(std::string_view site_name) {
    std::string name(site_name);
    return name + "\r\n" + kSiteTextDir + "\r\n" + kSiteDoorDir +
           "\r\n20\r\ndata server at " + name +
           " - enter HELP for the commands\r\nEOF\r\n";
}

std::string new_door_config(std::string_view site_name) {
    return std::string(site_name) + "\r\n" + kSiteDoorDir + "\r\nEOF\r\n";
}

std::string door_database_line(std::string_view name, std::string_view description) {
    return pad_right(name_field(name), kDescriptionColumn - 1) + std::string(description);
}

std::string with_server_section(std::string_view bytes, std::string_view name,
                                std::string_view dir, std::string_view capacity) {
    std::size_t text_end = 0;
    std::vector<RawLine> lines = raw_lines(bytes, text_end);
    QuelvanConfig config;
    QuelvanConfigReader reader(config);
    for (const auto& line : lines) {
        if (!reader.line(line.text))
            break;
    }
    return insert_lines(
        bytes, start_of_line(lines, config.end_marker_line), text_end,
        {name_field(name) + " " + std::string(dir), std::string(capacity)});
}

std::string with_door_entry(std::string_view bytes, std::string_view name,
                            std::string_view description, std::string_view launch) {
    std::size_t text_end = 0;
    std::vector<RawLine> lines = raw_lines(bytes, text_end);
    VorlenConfigReader reader(VorlenReading::SysopTool);
    for (const auto& line : lines) {
        if (!reader.line(line.text))
            break;
    }
    return insert_lines(bytes, start_of_line(lines, reader.finish().end_marker_line),
                        text_end,
                        {door_database_line(name, description), std::string(launch)});
}

}  // namespace quelvan::formats

namespace quelvan::formats {

std::string database_name_problem(std::string_view given) {
    std::string quoted = "\"" + std::string(given) + "\"";
    if (given.empty())
        return "the database name is empty; give one to four letters or digits";
    for (char c : given) {
        if (!is_letter_or_digit(c))
            return quoted +
                   " holds a character other than a letter or digit; a database name "
                   "becomes part of file names and of the server's request line, so use "
                   "one to four letters or digits";
    }
    if (given.size() > kNameField)
        return quoted + " is " + std::to_string(given.size()) + " characters long; " +
               kQuelvanConfigFile + ", " + kVorlenConfigFile +
               " and the door file know a database by its first four characters only, "
               "so use at most four";
    std::string name = upper(given);
    if (is_server_end_marker(name) || is_door_end_marker(name))
        return quoted +
               " begins with EOF, which both configuration files read as their end "
               "marker; choose another name";
    if (name == kNoDoor)
        return quoted +
               " is the word the door file uses for \"no database open\"; choose "
               "another name";
    return "";
}

}  // namespace quelvan::formats
