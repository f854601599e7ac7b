// QUELVAN.CFG: the site settings and the section of one database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

struct QuelvanConfig {
    std::string site_name;  // line 1, upper case, trimmed
    std::string text_dir;   // line 2, upper case, trimmed
    std::string door_dir;   // line 3, upper case, trimmed
    float search_max = 5;   // line 4, at least 5
    std::string tail_line;  // line 5, trimmed, case kept; "" when it is NONE
    bool has_tail = false;  // line 5 is not NONE (its text may be empty)
    std::string db_dir;     // from column 5 of the database's key line
    float top_block = 0;    // from the capacity line
    std::string capacity;   // the capacity line as written
    bool found_section = false;
};

enum class QuelvanConfigResult { Loaded, Missing, EndMarkerFirst };

constexpr const char* kQuelvanConfigFile = "QUELVAN.CFG";

// QUELVAN.CFG read line by line as it arrives: the five settings lines
// (empty lines before each skipped), then the database's key line and the
// capacity line after it. Reading stops there, or at an end marker before
// the key line: nothing after either is ever looked at, so only the lines
// that matter are kept, however long the file.
class QuelvanConfigReader {
  public:
    QuelvanConfigReader(std::string_view database, QuelvanConfig& config);

    // Takes the file's next line; false once the reader needs no more.
    bool line(std::string_view text);

    // The file has ended (or the reader has what it needs). A file that
    // ended before its fifth setting, or right after the key line, throws
    // error 62 (input past end of file).
    QuelvanConfigResult finish() const;

  private:
    enum class Step { Settings, Section, Capacity, Done };

    std::string key_;
    QuelvanConfig& config_;
    Step step_ = Step::Settings;
    int settings_ = 0;  // settings lines taken so far
    QuelvanConfigResult result_ = QuelvanConfigResult::Loaded;
};

// Reads QUELVAN.CFG from the current directory for `database`. A file
// that ends before its fifth line, or a key line that is the last line,
// throws error 62 (input past end of file).
QuelvanConfigResult load_quelvan_config(FileSystem& files, std::string_view database,
                                        QuelvanConfig& config);

// The same, on the file's lines (for tests and for the filer).
QuelvanConfigResult parse_quelvan_config(const std::vector<std::string>& lines,
                                         std::string_view database,
                                         QuelvanConfig& config);

// The top block of a capacity line: "1000" gives 900; any other text the
// value of its first character followed by "00", less 100, at least 0.
float top_block_of(std::string_view capacity_line);

}  // namespace quelvan::formats
