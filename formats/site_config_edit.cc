#include "formats/site_config_edit.h"

#include "common/text.h"

namespace quelvan::formats {

namespace {

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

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

// Where the settings of QUELVAN.CFG end: the index after its fifth line
// that is not empty; lines.size() + 1 when there are fewer.
std::size_t after_settings(const std::vector<std::string_view>& lines, std::size_t count,
                           std::vector<std::string>* values) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        while (at < lines.size() && lines[at].empty())
            ++at;
        if (at >= lines.size())
            return lines.size() + 1;
        if (values)
            values->push_back(std::string(trim(lines[at])));
        ++at;
    }
    return at;
}

std::vector<std::string_view> views(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

std::vector<std::string_view> views(const std::vector<RawLine>& lines) {
    std::vector<std::string_view> texts;
    for (const auto& line : lines)
        texts.push_back(line.text);
    return texts;
}

bool server_end_marker(std::string_view line) {
    return starts_with(trim_left(line), "EOF");
}

bool door_end_marker(std::string_view line) {
    return starts_with(upper(left(trim_right(line), 3)), "EOF");
}

}  // namespace

std::string name_field(std::string_view name) {
    return pad_right(upper(left(name, kNameField)), kNameField);
}

ServerSettings read_server_settings(const std::vector<std::string>& lines) {
    ServerSettings settings;
    settings.present = true;
    std::vector<std::string> values;
    std::size_t at = after_settings(views(lines), 5, &values);
    if (at > lines.size() && values.size() < 5) {
        values.resize(5);
    } else {
        settings.complete = true;
    }
    settings.site_name = values[0];
    settings.text_dir = values[1];
    settings.door_dir = values[2];
    if (!settings.complete)
        return settings;
    while (at < lines.size()) {
        std::string_view line = lines[at];
        if (line.empty()) {
            ++at;
            continue;
        }
        if (server_end_marker(line)) {
            settings.has_end_marker = true;
            break;
        }
        ServerSection section;
        section.key = pad_right(left(trim_left(line), kNameField), kNameField);
        section.dir = std::string(trim_left(from_column(line, kNameField + 1)));
        section.line_no = at + 1;
        if (at + 1 < lines.size())
            section.capacity = lines[at + 1];
        settings.sections.push_back(section);
        at += 2;
    }
    return settings;
}

DoorSettings read_door_settings(const std::vector<std::string>& lines) {
    DoorSettings settings;
    settings.present = true;
    std::vector<std::string> values;
    std::size_t at = after_settings(views(lines), 2, &values);
    settings.complete = values.size() == 2;
    values.resize(2);
    settings.bbs_name = values[0];
    settings.door_dir = values[1];
    while (settings.complete && at < lines.size()) {
        std::string_view line = lines[at];
        if (line.empty()) {
            ++at;
            continue;
        }
        if (door_end_marker(line))
            break;
        DoorEntry entry;
        std::string_view text = trim_left(line);
        entry.text = upper(left(text, kNameField)) +
                     std::string(from_column(text, kNameField + 1));
        entry.name = pad_right(left(entry.text, kNameField), kNameField);
        entry.line_no = at + 1;
        if (at + 1 < lines.size()) {
            entry.launch = upper(lines[at + 1]);
            entry.has_launch = true;
        }
        settings.entries.push_back(entry);
        at += 2;
    }
    return settings;
}

const ServerSection* find_section(const ServerSettings& settings, std::string_view name) {
    std::string key = name_field(name);
    for (const auto& section : settings.sections) {
        if (section.key == key)
            return &section;
    }
    return nullptr;
}

const DoorEntry* find_entry(const DoorSettings& settings, std::string_view name) {
    std::string key = name_field(name);
    for (const auto& entry : settings.entries) {
        if (entry.name == key)
            return &entry;
    }
    return nullptr;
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
    std::size_t at = after_settings(views(lines), 5, nullptr);
    std::size_t insert_at = std::string_view::npos;
    for (; at < lines.size(); ++at) {
        if (server_end_marker(lines[at].text)) {
            insert_at = lines[at].start;
            break;
        }
    }
    return insert_lines(
        bytes, insert_at, text_end,
        {name_field(name) + " " + std::string(dir), std::string(capacity)});
}

std::string with_door_entry(std::string_view bytes, std::string_view name,
                            std::string_view description, std::string_view launch) {
    std::size_t text_end = 0;
    std::vector<RawLine> lines = raw_lines(bytes, text_end);
    std::size_t at = after_settings(views(lines), 2, nullptr);
    std::size_t insert_at = std::string_view::npos;
    while (at < lines.size()) {
        if (lines[at].text.empty()) {
            ++at;
            continue;
        }
        if (door_end_marker(lines[at].text)) {
            insert_at = lines[at].start;
            break;
        }
        at += 2;
    }
    return insert_lines(bytes, insert_at, text_end,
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
        return quoted + " is " + std::to_string(given.size()) +
               " characters long; QUELVAN.CFG, VORLEN.CFG and the door file know a "
               "database by its first four characters only, so use at most four";
    std::string name = upper(given);
    if (name.compare(0, 3, "EOF") == 0)
        return quoted +
               " begins with EOF, which both configuration files read as their end "
               "marker; choose another name";
    if (name == "NONE")
        return quoted +
               " is the word the door file uses for \"no database open\"; choose "
               "another name";
    return "";
}

}  // namespace quelvan::formats
