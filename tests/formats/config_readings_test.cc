// The readings of QUELVAN.CFG and VORLEN.CFG side by side: the programs'
// (which stop where they have what they need) and the sysop tool's (every
// section or entry, as written, with line numbers), and the editor that
// adds a database where the tool's reading puts the end marker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "config_test_lines.h"
#include "formats/quelvan_config.h"
#include "formats/site_config_edit.h"
#include "formats/vorlen_config.h"

namespace quelvan::formats {
namespace {

using test_lines::databases;
using test_lines::joined;
using test_lines::Lines;

const Lines kServerHead = {"", "Test BBS ", "", " text/", "doors/", "20", "NONE"};

// ---------------------------------------------------------------------------
// QUELVAN.CFG

TEST(QuelvanConfigReadings, BothReadingsReportTheSettingLinesAsWritten) {
    const Lines lines = joined(kServerHead, {"TECH db/", "500", "EOF"});
    QuelvanConfig server;
    ASSERT_EQ(parse_quelvan_config(lines, "TECH", server), QuelvanConfigResult::Loaded);
    QuelvanConfig tool;
    QuelvanConfigReader reader(tool);
    // Every line is handed over here whatever line() returns; the marker is the last of them.
    for (const auto& line : lines)
        reader.line(line);
    for (const QuelvanConfig* config : {&server, &tool}) {
        ASSERT_EQ(config->setting_lines.size(), kServerSettingLines);
        const std::size_t numbers[] = {2, 4, 5, 6, 7};
        for (std::size_t i = 0; i < kServerSettingLines; ++i) {
            EXPECT_EQ(config->setting_lines[i].number, numbers[i]);
            // The text keeps its blanks and its case, so "Test BBS " still ends in a blank. The 1
            // is taken off because the vector counts from 0.
            EXPECT_EQ(config->setting_lines[i].text, lines[numbers[i] - 1]);
        }
        // The server's values are the settings as written, trimmed and
        // upper-cased.
        EXPECT_EQ(config->site_name, "TEST BBS");
        EXPECT_EQ(config->text_dir, "TEXT/");
        // setting_value counts the settings from 1 and drops the outer blanks but, unlike
        // site_name, keeps the case.
        EXPECT_EQ(setting_value(config->setting_lines, 1), "Test BBS");
        EXPECT_EQ(setting_value(config->setting_lines, 2), "text/");
        // There are five settings, so asking for a sixth gives an empty string instead of a
        // failure.
        EXPECT_EQ(setting_value(config->setting_lines, 6), "");
    }
    // The server stopped at its section; the tool read on to the marker.
    EXPECT_EQ(server.end_marker_line, 0u);
    // Seven lines of head and three of body; a reading that met no marker reports 0, as the
    // server's does above.
    EXPECT_EQ(tool.end_marker_line, 10u);
}

// One body and what both readings must make of it. The same lines go to both, so a row shows where
// they part.
struct SectionCase {
    const char* what;
    Lines body;  // after kServerHead
    // The tool's reading: each section's key, directory, capacity, line.
    std::vector<ServerSection> sections;
    std::size_t end_marker_line;
    // The server's reading of TECH.
    bool server_finds_tech;
    // Upper-cased, as the server reports it, and empty when it finds no section.
    std::string tech_dir;
};

const SectionCase kSectionCases[] = {
    {"pairs up to the marker, empty lines between pairs skipped",
     {"TECH db/tech/", "1000", "", "WX   wx/", "300", "EOF", "GEN gen/", "100"},
     {{"TECH", "db/tech/", "1000", 8}, {"WX  ", "wx/", "300", 11}},
     13,
     true,
     "DB/TECH/"},
    {"a marker where a capacity line stands: the server stops there, the tool's "
     "pairs go on",
     {"WX   wx/", " EOF", "TECH tech/", "500", "EOF"},
     {{"WX  ", "wx/", " EOF", 8}, {"TECH", "tech/", "500", 10}},
     9,
     false,
     ""},
    {"a key line where a capacity line stands: the server takes it, the tool does "
     "not",
     {"WX   wx/", "TECH tech/", "500"},
     {{"WX  ", "wx/", "TECH tech/", 8}, {"500 ", "", "", 10}},
     0,
     true,
     "TECH/"},
    {"an indented key line: the directory from column 5 as written",
     {"  TECH db/", "500"},
     {{"TECH", "CH db/", "500", 8}},
     0,
     true,
     "CH DB/"},
    {"a key line last: no capacity, and the tool does not fail",
     {"WX   wx/", "100", "TEST test/"},
     {{"WX  ", "wx/", "100", 8}, {"TEST", "test/", "", 10}},
     0,
     false,
     ""},
};

TEST(QuelvanConfigReadings, SectionsAsTheToolAndTheServerTakeThem) {
    for (const auto& c : kSectionCases) {
        SCOPED_TRACE(c.what);
        const Lines lines = joined(kServerHead, c.body);
        const ServerSettings settings = read_server_settings(lines);
        // complete speaks of the settings alone: a last key line without a capacity, as in the
        // third and fifth cases, leaves it true.
        EXPECT_TRUE(settings.complete);
        // This must be an ASSERT, since the loop below indexes both lists by the size of one.
        ASSERT_EQ(settings.sections.size(), c.sections.size());
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            EXPECT_EQ(settings.sections[i].key, c.sections[i].key) << i;
            EXPECT_EQ(settings.sections[i].dir, c.sections[i].dir) << i;
            EXPECT_EQ(settings.sections[i].capacity, c.sections[i].capacity) << i;
            EXPECT_EQ(settings.sections[i].line_no, c.sections[i].line_no) << i;
        }
        QuelvanConfig tool;
        QuelvanConfigReader reader(tool);
        for (const auto& line : lines) {
            // A false return means the reader wants no more lines, so the feeding ends there.
            if (!reader.line(line))
                break;
        }
        EXPECT_EQ(tool.end_marker_line, c.end_marker_line);

        QuelvanConfig server;
        // The result is not checked here; found_section and db_dir tell the cases apart.
        parse_quelvan_config(lines, "TECH", server);
        EXPECT_EQ(server.found_section, c.server_finds_tech);
        EXPECT_EQ(server.db_dir, c.tech_dir);
    }
}

TEST(QuelvanConfigReadings, AShortHeadFailsTheServerButNotTheTool) {
    // The empty line is no setting, so this is three settings of the five.
    const Lines lines = {"Site", "", "text/", "doors/"};
    const ServerSettings settings = read_server_settings(lines);
    // The tool reports the shortage through this flag and still hands over the settings it did
    // find, where the server's reading throws.
    EXPECT_FALSE(settings.complete);
    EXPECT_EQ(settings.site_name, "Site");
    EXPECT_EQ(settings.text_dir, "text/");
    EXPECT_EQ(settings.door_dir, "doors/");
    EXPECT_TRUE(settings.sections.empty());
    QuelvanConfig config;
    EXPECT_THROW(parse_quelvan_config(lines, "TECH", config), ExecutionError);
}

// ---------------------------------------------------------------------------
// VORLEN.CFG

TEST(VorlenConfigReadings, TheToolListsEveryEntryTheDoorManagerOffersOnlyItsTable) {
    // Three lines of head, the empty one included, then two lines for each entry: 63 lines in all.
    const Lines lines = joined({"", "BBS", "doors/"}, databases(30));
    const VorlenConfig table = parse_vorlen_config(lines);
    EXPECT_EQ(table.databases.size(), kMaxDatabases);
    // Thirty entries are more than the table holds, and the flag says that the list was cut short.
    EXPECT_TRUE(table.table_full);
    const DoorSettings settings = read_door_settings(lines);
    EXPECT_TRUE(settings.complete);
    ASSERT_EQ(settings.entries.size(), 30u);
    for (std::size_t i = 0; i < settings.entries.size(); ++i) {
        EXPECT_EQ(settings.entries[i].line_no, 4 + 2 * i);
        // The file has "quelvan" in lower case; the tool's reading gives it upper-cased.
        EXPECT_EQ(settings.entries[i].launch, "QUELVAN");
        EXPECT_TRUE(settings.entries[i].has_launch);
        // Only the entries that fit the table have a counterpart in the door manager's reading to
        // compare with.
        if (i < kMaxDatabases) {
            EXPECT_EQ(settings.entries[i].text, table.databases[i].line);
        }
    }
    // The name is found although it is asked for in lower case and without the padding of the name
    // field.
    EXPECT_EQ(find_entry(settings, "d29")->line_no, 62u);
}

TEST(VorlenConfigReadings, FilesTheDoorManagerRefusesTheToolAndBbshostRead) {
    // A line of blanks is not an empty line, so it is not skipped: the door manager fails on it,
    // while the tool lists it under a name of four blanks. A database line at the end of the file
    // lacks its launch command, which the tool reports through has_launch.
    const struct {
        const char* what;
        Lines lines;
        int door_manager_error;
        std::vector<std::string> names;  // of the tool's entries
        bool last_has_launch;
        std::size_t end_marker_line;
    } cases[] = {
        {"a database line of blanks",
         {"BBS", "DOORS/", "   ", "QUELVAN", "TECH Notes", "QUELVAN", "eof"},
         error::illegal_function_call,
         {"    ", "TECH"},
         true,
         7},
        {"a database line last",
         {"BBS", "DOORS/", "TECH Notes", "QUELVAN", "WX   Weather"},
         error::input_past_end,
         {"TECH", "WX  "},
         false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_vorlen_config(c.lines);
            ADD_FAILURE() << "the door manager read it";
        } catch (const ExecutionError& e) {
            EXPECT_EQ(e.number(), c.door_manager_error);
        }
        VorlenConfigReader reader(VorlenReading::SysopTool);
        // The tool's reading has to go through the same lines that made the door manager throw,
        // without throwing itself.
        for (const auto& line : c.lines) {
            if (!reader.line(line))
                break;
        }
        // finish() gives the entries read so far, including a last one that is still without its
        // launch command.
        const VorlenConfig tool = reader.finish();
        ASSERT_EQ(tool.entries.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(tool.entries[i].name, c.names[i]);
        EXPECT_EQ(tool.entries.back().has_launch, c.last_has_launch);
        EXPECT_EQ(tool.end_marker_line, c.end_marker_line);
        // The host needs only the second setting, so neither faulty table keeps it from its
        // answer.
        EXPECT_EQ(host_door_directory(c.lines), std::optional<std::string>("DOORS/"));
    }
}

// ---------------------------------------------------------------------------
// The editor

TEST(SiteConfigEdit, ANewSectionGoesInFrontOfTheMarkerTheServerStopsAt) {
    // New lines take the line ends the file uses, and a last line without one gets it first. The
    // marker counts only behind the five settings, and text behind Ctrl-Z is not looked at but
    // kept. The literals are split after \x1a because a hex escape would swallow the E of EOF as a
    // further digit.
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"marker line after the pairs", "S\r\nT\r\nD\r\n20\r\nNONE\r\nEOF\r\n",
         "S\r\nT\r\nD\r\n20\r\nNONE\r\nNEW  new/\r\n500\r\nEOF\r\n"},
        {"marker where a capacity line stands",
         "S\nT\nD\n20\nNONE\nOLD  old/\n  EOF\nX x/\n100\nEOF\n",
         "S\nT\nD\n20\nNONE\nOLD  old/\nNEW  new/\n500\n  EOF\nX x/\n100\nEOF\n"},
        {"no marker and no final line end", "S\nT\nD\n20\nNONE\nOLD  old/\n100",
         "S\nT\nD\n20\nNONE\nOLD  old/\n100\nNEW  new/\n500\n"},
        {"a marker among the settings is a setting", "S\r\nEOF\r\nD\r\n20\r\nNONE\r\n",
         "S\r\nEOF\r\nD\r\n20\r\nNONE\r\nNEW  new/\r\n500\r\n"},
        {"text after Ctrl-Z stays behind it",
         "S\r\nT\r\nD\r\n20\r\nNONE\r\n\x1a"
         "EOF\r\n",
         "S\r\nT\r\nD\r\n20\r\nNONE\r\nNEW  new/\r\n500\r\n\x1a"
         "EOF\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is given in lower case and written in upper case; the directory is written as
        // given.
        EXPECT_EQ(with_server_section(c.before, "new", "new/", "500"), c.after);
    }
}

TEST(SiteConfigEdit, ANewEntryGoesInFrontOfTheTablesMarker) {
    const std::string line = door_database_line("NEW", "New texts");
    // Columns count from 1, so the description has kDescriptionColumn - 1 characters in front of
    // it; "New texts" adds 9.
    EXPECT_EQ(line.size(), kDescriptionColumn - 1 + 9);
    EXPECT_EQ(line.substr(0, kNameField), "NEW ");
    // Here the marker must stand in a database line's place and in column 1, unlike in
    // QUELVAN.CFG, where an indented or misplaced one counts. In the second case the first EOF is
    // OLD's launch command, so the new entry goes between the two.
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"marker after the pairs", "B\r\nD\r\nOLD  Old\r\nQUELVAN\r\n\r\neof\r\n",
         "B\r\nD\r\nOLD  Old\r\nQUELVAN\r\n\r\n" + line + "\r\nQUELVAN\r\neof\r\n"},
        {"a marker where a launch command stands is the launch command",
         "B\nD\nOLD  Old\nEOF\nEOF\n",
         "B\nD\nOLD  Old\nEOF\n" + line + "\nQUELVAN\nEOF\n"},
        {"an indented marker is an entry", "B\nD\n EOF\nQUELVAN\n",
         "B\nD\n EOF\nQUELVAN\n" + line + "\nQUELVAN\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(with_door_entry(c.before, "new", "New texts", "QUELVAN"), c.after);
    }
}

}  // namespace
}  // namespace quelvan::formats
