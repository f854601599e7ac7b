// The bytes of a site's text files, built as the programs write them, for
// the tests and the fuzz targets alike (no test framework here): CR LF
// lines, and the parts of a door file (its configuration records, the
// section that runs a program, the no-door section). Every test helper
// that assembles a door file builds it from these.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan::fakes {

// Each line followed by CR LF.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

// --- Door files ---------------------------------------------------------------

// The nine batch arguments a door section hands its program.
inline constexpr std::string_view kBatchArgs = " @%1 %2 %3 %4 %5 %6 %7 %8 %9";

// The section of a door file where no door is open; its last line has no
// line end.
inline const std::string kNoDoorSection =
    ":NONE\r\n@COPY VORLEN.TXT %1.OUT > Text.txt\r\n@EXIT";

// A text blank-padded to `width` (never cut).
inline std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width)
        out.resize(width, ' ');
    return out;
}

// A configuration record as the programs write it: the key blank-padded
// to four and a blank, the use count from column 6, the last file mark
// from column 11 and the saved search string from column 25; trailing
// blanks dropped.
inline std::string door_record(std::string_view key, std::string_view count = "1",
                               std::string_view last_file = "",
                               std::string_view search = "") {
    std::string line(key);
    line.resize(5, ' ');
    line += count;
    if (!last_file.empty() || !search.empty()) {
        line.resize(10, ' ');
        line += last_file;
    }
    if (!search.empty()) {
        line.resize(24, ' ');
        line += search;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The same record with every field blank-padded to its width and the
// trailing blanks kept, as a record written by hand may stand.
inline std::string padded_door_record(std::string_view key, std::string_view count,
                                      std::string_view last_file,
                                      std::string_view search) {
    return padded(key, 5) + padded(count, 4) + " " + padded(last_file, 14) +
           std::string(search);
}

// A section of a door file: the label `label` (as it stands after the
// colon), ECHO OFF, `program` with the nine batch arguments, EXIT.
inline std::vector<std::string> door_section_lines(std::string_view label,
                                                   std::string_view program) {
    return {":" + std::string(label), "@ECHO OFF",
            std::string(program) + std::string(kBatchArgs), "EXIT"};
}

// The section that runs the server for `key`, as the door manager writes
// it: the label and the server's database argument blank-padded to four.
inline std::vector<std::string> server_section_lines(std::string_view key) {
    const std::string name = padded(key, 4);
    return door_section_lines(name, "QUELVAN !" + name);
}

inline std::string server_section(std::string_view key) {
    return crlf(server_section_lines(key));
}

// A door file that opens `key`: the GOTO line, the records, then the
// server's section for `key`.
inline std::string door_file_text(std::string_view key,
                                  const std::vector<std::string>& records) {
    std::vector<std::string> lines{"@GOTO " + std::string(key)};
    lines.insert(lines.end(), records.begin(), records.end());
    return crlf(lines) + server_section(key);
}

// The rule that ends every record of ERROR.LOG.
inline const std::string kRule(66, '-');

// One record of ERROR.LOG as `program` ("Quelvan", "Vorlen") writes it.
inline std::string error_record(std::string_view program, int number,
                                std::string_view message, std::string_view last_file) {
    return crlf({"*** " + std::string(program) + " *** Execution error # " +
                     std::to_string(number),
                 message, "Last file opened " + std::string(last_file), kRule});
}

}  // namespace quelvan::fakes
