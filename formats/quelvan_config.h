// QUELVAN.CFG: the site settings and the database sections, and the one
// reader of the file. The server, dbfile, the web view and the editor that
// adds a database (site_config_edit.h) all read it through
// QuelvanConfigReader, in one of its two readings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/config_lines.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

inline constexpr const char* kQuelvanConfigFile = "QUELVAN.CFG";

// The head: site name, text directory, door directory, search maximum and
// tail line.
inline constexpr std::size_t kServerSettingLines = 5;

// The tail line's setting when the replies get none, in any letter case.
inline constexpr std::string_view kNoTailLine = "NONE";

// An end marker: EOF, in upper case, after the line's leading blanks.
bool is_server_end_marker(std::string_view line);

// The database key of a key line: its first four characters after the
// leading blanks, filled with blanks to four, letter case kept.
std::string section_key(std::string_view key_line);

// The directory of a key line as written: from column 5 of the line as it
// stands (not after its leading blanks), leading blanks removed.
std::string_view section_dir(std::string_view key_line);

// The top block of a capacity line: "1000" gives 900; any other text the
// value of its first character followed by "00", less 100, at least 0.
float top_block_of(std::string_view capacity_line);

// A database section as written: its key line and the line after it.
struct ServerSection {
    std::string key;          // section_key of the key line
    std::string dir;          // section_dir of the key line
    std::string capacity;     // the next line as written ("" at the file's end)
    std::size_t line_no = 0;  // of the key line
};

struct QuelvanConfig {
    // The server's values, from the setting lines.
    std::string site_name;  // line 1, upper case, trimmed
    std::string text_dir;   // line 2, upper case, trimmed
    std::string door_dir;   // line 3, upper case, trimmed
    float search_max = 5;   // line 4, at least 5
    std::string tail_line;  // line 5, trimmed, case kept; "" when it is NONE
    bool has_tail = false;  // line 5 is not NONE (its text may be empty)

    // The section the server's reading looked for.
    std::string db_dir;    // from column 5 of the database's key line
    float top_block = 0;   // from the capacity line
    std::string capacity;  // the capacity line as written
    bool found_section = false;

    // What the reading took, as written.
    std::vector<ConfigLine> setting_lines;  // five once the file has them
    // The first line after the settings that is an end marker, where the
    // server stops reading; 0 when the reading met none.
    std::size_t end_marker_line = 0;
    // The sysop tool's reading only: every section, in order.
    std::vector<ServerSection> sections;
};

enum class QuelvanConfigResult { Loaded, Missing, EndMarkerFirst };

// QUELVAN.CFG read line by line as it arrives: the five settings lines
// (empty lines before each skipped), then the database sections.
class QuelvanConfigReader {
  public:
    // The server's reading: the first key line of `database`, wherever it
    // stands, and the capacity line after it. The server needs that one
    // section: reading stops there, or at an end marker before the key
    // line, so only the lines that matter are kept, however long the file.
    QuelvanConfigReader(std::string_view database, QuelvanConfig& config);

    // The sysop tool's reading: every section into `config.sections`, taken
    // as pairs of a key line and a capacity line (empty lines between pairs
    // skipped) up to an end marker where a key line would stand. dbfile
    // lists, checks and adds sections, and writes them in such pairs.
    explicit QuelvanConfigReader(QuelvanConfig& config);

    // Takes the file's next line; false once the reader needs no more.
    bool line(std::string_view text);

    // The file has ended (or the reader has what it needs). In the
    // server's reading, a file that ended before its fifth setting, or
    // right after the key line, throws error 62 (input past end of file).
    // The sysop tool's reading never throws: `setting_lines` tells whether
    // the settings are all there.
    QuelvanConfigResult finish() const;

  private:
    enum class Step { Settings, Section, Capacity, Done };

    void take_setting(std::size_t n, std::string_view text);
    bool take_section(std::string_view text);
    bool take_capacity(std::string_view text);
    void note_end_marker();

    bool every_section_;
    std::string key_;
    QuelvanConfig& config_;
    ConfigHead head_;
    Step step_ = Step::Settings;
    QuelvanConfigResult result_ = QuelvanConfigResult::Loaded;
};

// Reads QUELVAN.CFG from the current directory for `database`, in the
// server's reading. A file that ends before its fifth line, or a key line
// that is the last line, throws error 62 (input past end of file).
QuelvanConfigResult load_quelvan_config(FileSystem& files, std::string_view database,
                                        QuelvanConfig& config);

// The same, on the file's lines.
QuelvanConfigResult parse_quelvan_config(const std::vector<std::string>& lines,
                                         std::string_view database,
                                         QuelvanConfig& config);

// QUELVAN.CFG as the sysop tool shows it, from the tool's reading: the
// settings as written and every section with its line number.
struct ServerSettings {
    bool complete = false;                // the five setting lines are there
    std::string site_name;                // line 1 as written, trimmed
    std::string text_dir;                 // line 2 as written, trimmed
    std::string door_dir;                 // line 3 as written, trimmed
    std::vector<ServerSection> sections;  // before the end marker, in order
};

ServerSettings read_server_settings(const std::vector<std::string>& lines);

// The section of `name` (upper case, four characters at most), or null.
const ServerSection* find_section(const ServerSettings& settings, std::string_view name);

}  // namespace quelvan::formats
