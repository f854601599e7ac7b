// Reading VORLEN.CFG into the settings and the database table.
#include "formats/vorlen_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/execution_error.h"

namespace quelvan::formats {
namespace {

using Lines = std::vector<std::string>;

// One readable file and what it must become. database_lines and launches run in step: index i in
// both comes from the same table entry, so a new case needs the two lists at equal length.
struct ConfigCase {
    const char* what;
    Lines lines;
    std::string bbs_name;
    std::string door_dir;
    Lines database_lines;
    Lines launches;
};

// An empty line is skipped where a setting or a database line is due, but a line of blanks counts
// as content: {"BBS", "   ", ...} trims the second setting to an empty door_dir. The line after a
// database line is its launch command whatever it holds, so "" and "EOF" are both taken there. EOF
// ends the table only at the start of a line where a database line is due; "  EOF" becomes an
// entry named EOF.
const ConfigCase config_cases[] = {
    {"settings upper-cased and trimmed",
     {"  k5xyz bbs  ", " c:\\bbs\\doors\\ ", "TECH  Technical", "QUELVAN"},
     "K5XYZ BBS",
     "C:\\BBS\\DOORS\\",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"empty lines skipped before, between and after the settings",
     {"", "", "BBS", "", "DIR/", "", "", "TECH  Technical", "QUELVAN", "", "WX  Weather",
      "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical", "WX  Weather"},
     {"QUELVAN", "QUELVAN"}},
    {"a line of blanks is a setting: an empty door directory",
     {"BBS", "   ", "TECH  Technical", "QUELVAN"},
     "BBS",
     "",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"an empty line after a database line is its launch command",
     {"BBS", "DIR/", "TECH  Technical", "", "WX  Weather", "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical", "WX  Weather"},
     {"", "QUELVAN"}},
    {"only the first four characters are upper-cased",
     {"BBS", "DIR/", "wx  Weather reports", "quelvan  /x", "technical notes", "q"},
     "BBS",
     "DIR/",
     {"WX  Weather reports", "TECHnical notes"},
     {"QUELVAN  /X", "Q"}},
    {"leading blanks of a database line go, the launch command keeps its blanks",
     {"BBS", "DIR/", "   news  The news", "  quelvan "},
     "BBS",
     "DIR/",
     {"NEWS  The news"},
     {"  QUELVAN "}},
    {"a database line shorter than four characters",
     {"BBS", "DIR/", "ab", "QUELVAN"},
     "BBS",
     "DIR/",
     {"AB"},
     {"QUELVAN"}},
    {"EOF ends the table",
     {"BBS", "DIR/", "TECH  Technical", "QUELVAN", "EOF", "WX  Weather", "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"eof in lower case ends the table",
     {"BBS", "DIR/", "TECH  Technical", "QUELVAN", "eof", "WX  Weather", "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"EOF followed by other text ends the table",
     {"BBS", "DIR/", "TECH  Technical", "QUELVAN", "EoFX and more", "WX  Weather",
      "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"EOF after blanks is a database line",
     {"BBS", "DIR/", "  EOF", "QUELVAN", "WX  Weather", "QUELVAN"},
     "BBS",
     "DIR/",
     {"EOF", "WX  Weather"},
     {"QUELVAN", "QUELVAN"}},
    {"EOF where a launch command stands is a launch command",
     {"BBS", "DIR/", "TECH  Technical", "EOF", "WX  Weather", "QUELVAN"},
     "BBS",
     "DIR/",
     {"TECH  Technical", "WX  Weather"},
     {"EOF", "QUELVAN"}},
    {"EOF as a setting line is the setting",
     {"EOF", "EOF", "TECH  Technical", "QUELVAN"},
     "EOF",
     "EOF",
     {"TECH  Technical"},
     {"QUELVAN"}},
    {"no end marker: the table runs to the end of the file",
     {"BBS", "DIR/", "TECH  Technical", "QUELVAN", "WX  Weather", "QUELVAN", ""},
     "BBS",
     "DIR/",
     {"TECH  Technical", "WX  Weather"},
     {"QUELVAN", "QUELVAN"}},
    {"settings only: an empty table", {"BBS", "DIR/"}, "BBS", "DIR/", {}, {}},
};

TEST(ConfigTest, ReadsSettingsAndTable) {
    for (const auto& c : config_cases) {
        SCOPED_TRACE(c.what);
        const VorlenConfig config = parse_vorlen_config(c.lines);
        EXPECT_EQ(config.bbs_name, c.bbs_name);
        EXPECT_EQ(config.door_dir, c.door_dir);
        Lines database_lines, launches;
        // The entries are split into two lists so that each compares whole with its column of the
        // case; a missing, additional or reordered entry fails as well as a wrong one.
        for (const auto& database : config.databases) {
            database_lines.push_back(database.line);
            launches.push_back(database.launch);
        }
        EXPECT_EQ(database_lines, c.database_lines);
        EXPECT_EQ(launches, c.launches);
        // No case holds more than two entries, and an end by EOF must not look like a table cut
        // for size.
        EXPECT_FALSE(config.table_full);
    }
}

// A file that must not parse, with the number that the ExecutionError has to carry.
struct FailureCase {
    const char* what;
    Lines lines;
    int error;
};

// Running out of lines while a setting or a launch command is still due gives input_past_end. A
// database line with nothing but blanks gives illegal_function_call, and that is found first: in
// the last case " " also lacks a launch command, yet the error is the one for the blank line.
const FailureCase failure_cases[] = {
    {"an empty file", {}, error::input_past_end},
    {"only empty lines", {"", "", ""}, error::input_past_end},
    {"no door directory", {"BBS", ""}, error::input_past_end},
    {"a database line without launch command",
     {"BBS", "DIR/", "TECH  Technical"},
     error::input_past_end},
    {"the last of several entries without launch command",
     {"BBS", "DIR/", "TECH  Technical", "QUELVAN", "WX  Weather"},
     error::input_past_end},
    {"a database line of blanks",
     {"BBS", "DIR/", "   ", "QUELVAN"},
     error::illegal_function_call},
    {"a database line of blanks at the end",
     {"BBS", "DIR/", "TECH  T", "QUELVAN", " "},
     error::illegal_function_call},
};

TEST(ConfigTest, FaultyFilesEndTheRun) {
    for (const auto& c : failure_cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_vorlen_config(c.lines);
            // Reached only when the parse returns normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no execution error";
        } catch (const ExecutionError& failure) {
            // Only the number is compared, not the text. An exception of another type is not
            // caught here and fails the test by itself.
            EXPECT_EQ(failure.number(), c.error);
        }
    }
}

// Gives two settings and then two lines per database, so count 25 makes 52 lines.
Lines config_with_databases(int count) {
    Lines lines = {"BBS", "DIR/"};
    for (int i = 1; i <= count; ++i) {
        // Counting from 101 keeps each name at exactly four characters, D101 to D125 for 25
        // entries, so the names stay distinct in their first four characters.
        lines.push_back("D" + std::to_string(100 + i) + " database " + std::to_string(i));
        lines.push_back("QUELVAN");
    }
    return lines;
}

TEST(ConfigTest, TableHoldsTwentyFiveDatabases) {
    const VorlenConfig full = parse_vorlen_config(config_with_databases(25));
    EXPECT_EQ(full.databases.size(), 25u);
    // A table filled to the last place is not yet table_full; the flag tells that entries were
    // left over.
    EXPECT_FALSE(full.table_full);

    // Two entries more than the table holds.
    Lines lines = config_with_databases(27);
    // What follows the 25th entry is not read, so a broken last entry there
    // does not end the run.
    lines.push_back("BROKEN");
    const VorlenConfig cut = parse_vorlen_config(lines);
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_EQ(cut.databases.size(), 25u);
    // The first 25 entries in file order are the ones kept.
    EXPECT_EQ(cut.databases.back().line, "D125 database 25");
    EXPECT_TRUE(cut.table_full);
}

// The result is a position counted from 1, with 0 for not found. Word and line compare as if each
// were cut or filled with blanks to four characters: "TECHNICAL" becomes "TECH" and finds entry 1,
// while "WXY" does not match "WX  ". The first match wins, so the fourth entry, also TECH, is
// never returned. Case counts: "tech" finds nothing.
TEST(ConfigTest, FindDatabaseComparesFourCharacters) {
    const std::vector<OfferedDatabase> table = {{"TECH  Technical", "QUELVAN"},
                                                {"WX  Weather", "QUELVAN"},
                                                {"WEAT  Weather archive", "QUELVAN"},
                                                {"TECHNICAL again", "QUELVAN"},
                                                {"AB", "QUELVAN"}};
    struct {
        const char* word;
        std::size_t position;
    } cases[] = {
        {"TECH", 1},    {"TECHNICAL", 1}, {"TEC", 0}, {"WX", 2}, {"WXY", 0},  {"W", 0},
        {"WEATHER", 3}, {"WEAT", 3},      {"AB", 5},  {"", 0},   {"NEWS", 0}, {"tech", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(find_database(table, c.word), c.position);
    }
    // The index here counts from 0, so table[1] is the entry that find_database calls 2. Short
    // names are filled to four characters, even when the line itself ends earlier, as "AB" does.
    EXPECT_EQ(database_name(table[1]), "WX  ");
    EXPECT_EQ(database_name(table[4]), "AB  ");
}

}  // namespace
}  // namespace quelvan::formats
