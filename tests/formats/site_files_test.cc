// The table of a site's files: the names the programs make, the user files
// that dbfile doctor looks at, and the two documents that list the files
// for the sysop (README.md's table and quelvan-site(5)'s FILES section).
#include "formats/site_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/help_files.h"
#include "formats/newest_number.h"

namespace quelvan::formats {
namespace {

using Strings = std::vector<std::string>;

// What a test expects of one SiteFile. The rows are compared with site_files() by position, so a
// file added to the table needs its row at the same place here.
struct Row {
    const char* name;
    SiteFolder folder;
    // The name starts with kCallWord, which stands for the user's call, and the rest is the
    // ending: CALL.BAT gives ".BAT".
    bool per_user;
    bool lock;
    // The kBy flags joined with |. The whole value is compared, so a writer too many fails just as
    // one too few does.
    unsigned writers;
};

// The sysop is left out because he is not a program. The row for the temporary file uses this, as
// each of the four may write one.
constexpr unsigned kEveryProgram = kByServer | kByDoorManager | kByHost | kByFiler;

// Each file's name as its bytes must be, where it is and who writes it.
const Row kRows[] = {
    {"QUELVAN.CFG", SiteFolder::Site, false, false, kBySysop | kByFiler},
    {"VORLEN.CFG", SiteFolder::Site, false, false, kBySysop | kByFiler},
    {"QUELVAN.SET", SiteFolder::Site, false, false, kBySysop | kByFiler},
    {"NAME.nnn", SiteFolder::Database, false, false, kByFiler},
    {"NAMEd.IDX", SiteFolder::Database, false, false, kByFiler},
    {"LASTNAME", SiteFolder::Site, false, false, kByFiler},
    {"KESONAME.REP", SiteFolder::Text, false, false, kBySysop | kByFiler},
    {"KESONAME.TRL", SiteFolder::Text, false, false, kBySysop | kByFiler | kByServer},
    {"VORLEN.REP", SiteFolder::Door, false, false, kBySysop | kByFiler},
    {"VORLEN.TRL", SiteFolder::Door, false, false, kBySysop | kByFiler | kByDoorManager},
    {"VORLEN.TXT", SiteFolder::Site, false, false, kBySysop | kByFiler},
    {"CALL.BAT", SiteFolder::Door, true, false, kByDoorManager | kByServer},
    {"CALL.NXT", SiteFolder::Site, true, false, kByServer},
    {"CALL.MOR", SiteFolder::Site, true, false, kByServer},
    {"CALL.OUT", SiteFolder::Site, true, false, kByServer | kByDoorManager},
    {"Text.txt", SiteFolder::Site, false, false, kByHost},
    {"ERROR.LOG", SiteFolder::Site, false, false, kByServer | kByDoorManager},
    {"CALL.LCK", SiteFolder::Site, true, true, kByHost},
    {"NAME.LCK", SiteFolder::Database, false, true, kByFiler},
    {"QUELVAN.CFG.LCK", SiteFolder::Site, false, true, kByFiler},
    {"nnnnn.MSG", SiteFolder::Pending, false, false, kByFiler},
    {"PENDING.LCK", SiteFolder::Pending, false, true, kByFiler},
    {".FILE.quelvan-tmp.XXXXXX", SiteFolder::Beside, false, false, kEveryProgram},
};

TEST(SiteFiles, TheTableHoldsEveryFileAsTheProgramsNameIt) {
    const std::vector<SiteFile>& table = site_files();
    // This has to stop the test, since the loop below uses the table's index on kRows and would
    // run past its end if the table were longer.
    ASSERT_EQ(table.size(), std::size(kRows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SiteFile& file = table[i];
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(file.name, row.name);
        EXPECT_EQ(file.folder, row.folder);
        EXPECT_EQ(file.per_user, row.per_user);
        EXPECT_EQ(file.lock, row.lock);
        EXPECT_EQ(file.writers, row.writers);
        EXPECT_FALSE(file.description.empty());
        // A user's file is the call and its own ending.
        EXPECT_EQ(file.user_suffix,
                  row.per_user ? std::string(row.name).substr(kCallWord.size()) : "");
    }
}

// CALL.LCK is a per-user file of the site folder too, yet ".LCK" is not among the endings expected
// there. The endings come in the table's order.
TEST(SiteFiles, DoctorLooksAtTheUsersSessionFilesButNotTheirLocks) {
    const struct {
        SiteFolder folder;
        Strings suffixes;
    } cases[] = {
        {SiteFolder::Door, {".BAT"}}, {SiteFolder::Site, {".NXT", ".MOR", ".OUT"}},
        {SiteFolder::Text, {}},       {SiteFolder::Database, {}},
        {SiteFolder::Pending, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.folder));
        EXPECT_EQ(user_session_suffixes(c.folder), c.suffixes);
    }
}

std::string source_file(const std::string& relative) {
    // QUELVAN_SOURCE_DIR has to be defined by the build. Binary mode keeps the bytes as they are
    // on every platform.
    std::ifstream in(std::string(QUELVAN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    // An ASSERT cannot be used in a function that returns a value. A file that cannot be opened
    // therefore gives an empty string, and the callers' checks for an empty list stop the test.
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Strings lines_of(const std::string& text) {
    Strings lines;
    std::istringstream in(text);
    // getline takes off only the LF. A CR would stay on the line and spoil the exact comparisons
    // with the headings below.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The rows of README.md's table of site files: from its heading to the
// first line that is not a row.
Strings readme_rows() {
    Strings rows;
    bool inside = false;
    for (const std::string& line : lines_of(source_file("README.md"))) {
        // The heading is matched byte for byte, so rewording it in README.md leaves no rows and
        // fails the test that reads them.
        if (line == "| what | where | who writes it |") {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        // The separator row under the heading starts with a bar too and is kept. It does no harm,
        // because it has no name in backquotes.
        if (line.empty() || line[0] != '|')
            break;
        rows.push_back(line);
    }
    return rows;
}

// A row's cells, without the outer bars.
Strings cells_of(const std::string& row) {
    Strings cells;
    // Starting at 1 steps over the bar that opens the row. "| a | b |" gives " a " and " b " with
    // their blanks, and what follows the last bar is dropped.
    std::size_t start = 1;
    for (std::size_t bar; (bar = row.find('|', start)) != std::string::npos;
         start = bar + 1)
        cells.push_back(row.substr(start, bar - start));
    return cells;
}

// The names a cell writes as code: `...`.
Strings code_of(const std::string& cell) {
    Strings names;
    // Backquotes are taken in pairs, so "`A` or `B`" gives A and B, and one left without a partner
    // ends the search.
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
        std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos)
            break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return names;
}

// `written` names the file `name`, alone or after its folder ("doors/").
bool names_file(const std::string& written, const std::string& name) {
    // The size is tested first because the subtractions after it are unsigned and would wrap for a
    // shorter name. "doors/VORLEN.REP" names VORLEN.REP, but "XVORLEN.REP" does not, as the
    // character before the name must be a slash.
    return written == name ||
           (written.size() > name.size() &&
            written.compare(written.size() - name.size(), name.size(), name) == 0 &&
            written[written.size() - name.size() - 1] == '/');
}

TEST(SiteFiles, ReadmeTableNamesEveryFileAndWhoWritesIt) {
    const Strings rows = readme_rows();
    ASSERT_FALSE(rows.empty()) << "README.md has no table of site files";
    // The filer's word has no closing backquote, so that a command such as `dbfile check` counts
    // as well as the bare name.
    const struct {
        unsigned writer;
        const char* word;
    } writers[] = {{kBySysop, "you"},
                   {kByServer, "`quelvan`"},
                   {kByDoorManager, "`vorlen`"},
                   {kByHost, "`bbshost`"},
                   {kByFiler, "`dbfile"}};
    for (const SiteFile& file : site_files()) {
        SCOPED_TRACE(file.name);
        const std::string* found = nullptr;
        // Declared outside the loop because the writers are checked after it. The loop breaks on
        // the row that matched, before cells is overwritten with the next one.
        Strings cells;
        for (const std::string& row : rows) {
            cells = cells_of(row);
            // The cells with index 1 and 2 are read below, so a row must have all three.
            if (cells.size() != 3)
                continue;
            for (const std::string& written : code_of(cells[1])) {
                if (names_file(written, file.name))
                    found = &row;
            }
            if (found)
                break;
        }
        ASSERT_NE(found, nullptr) << "no row of README.md's table names it";
        for (const auto& w : writers) {
            // Checked in one direction only: each writer in the table must be in the row, but a
            // row that names a further writer still passes.
            if (file.writers & w.writer) {
                EXPECT_NE(cells[2].find(w.word), std::string::npos)
                    << "its row does not say that " << w.word << " writes it";
            }
        }
    }
}

// The text of a line of roff source as the reader sees it: the font
// macros' arguments joined, quotes and font and zero-width escapes gone.
std::string roff_text(const std::string& line) {
    std::string text = line;
    // Each macro includes its blank, so ".B " does not match a line that starts with ".BI ".
    static const char* const joining[] = {".B ",  ".I ",  ".BI ", ".IB ",
                                          ".BR ", ".RB ", ".IR ", ".RI "};
    for (const char* macro : joining) {
        if (line.rfind(macro, 0) == 0) {
            text.clear();
            for (char c : line.substr(std::string(macro).size())) {
                // The macro's arguments are run together: ".BI KESO NAME .REP" becomes
                // KESONAME.REP, the name as the table has it.
                if (c != ' ' && c != '"')
                    text += c;
            }
            break;
        }
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end of the line has nothing to escape and is copied like any
        // other character.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            plain += text[i];
            continue;
        }
        // The escaped character is consumed here, so by default an escape vanishes: "\&." leaves
        // ".". A font escape is read in its one-letter form, and "\fBbold" leaves "bold".
        char next = text[++i];
        if (next == 'f')
            ++i;  // the font letter
        else if (next == '-')
            plain += '-';
        else if (next == 'e')
            plain += '\\';
        // \& and other escapes add nothing here.
    }
    return plain;
}

// The tags of the FILES section of quelvan-site(5): the line after each
// .TP, as text.
Strings man_page_file_tags() {
    Strings tags;
    bool inside = false;
    bool tag_next = false;
    for (const std::string& line : lines_of(source_file("docs/quelvan-site.5"))) {
        // Every section heading decides anew whether the lines count, so the next .SH ends the
        // FILES section.
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH FILES";
            continue;
        }
        if (!inside)
            continue;
        if (tag_next)
            tags.push_back(roff_text(line));
        // Set only after the line itself was handled, so the flag holds for the one line after .TP
        // and the description that follows is not taken as a tag.
        tag_next = line == ".TP";
    }
    return tags;
}

TEST(SiteFiles, ManPageFilesSectionNamesEveryFile) {
    const Strings tags = man_page_file_tags();
    ASSERT_FALSE(tags.empty()) << "quelvan-site(5) has no FILES section";
    for (const SiteFile& file : site_files()) {
        bool named = false;
        // The tag must equal the name exactly; unlike in README.md, a folder before it is not
        // accepted. Tags that are not in the table are not reported.
        for (const std::string& tag : tags)
            named = named || tag == file.name;
        EXPECT_TRUE(named) << file.name << " has no entry in the FILES section";
    }
}

// The man page test rests on roff_text, so the helper is tested by itself. The doubled backslashes
// are C++ escapes and stand for one in the roff source.
TEST(SiteFiles, RoffTextOfTheFontMacros) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {".B QUELVAN.CFG", "QUELVAN.CFG"},
        {".BI KESO NAME .REP", "KESONAME.REP"},
        {".IB NAME . nnn", "NAME.nnn"},
        {".BI \\&. FILE .quelvan-tmp.XXXXXX", ".FILE.quelvan-tmp.XXXXXX"},
        {".IB CALL .BAT", "CALL.BAT"},
        {"plain \\fBbold\\fR and \\-\\-fix", "plain bold and --fix"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roff_text(c.line), c.text) << c.line;
}

// The site's name rules read back: a found name tells which database it
// belongs to, exactly as the names are made.
TEST(SiteFiles, NamesOfDatabaseFilesAreReadBackAsTheyAreMade) {
    EXPECT_EQ(newest_file_database(newest_file_name("TECH")), "TECH");
    // The prefix alone is still a newest-number name, that of a database with an empty name. The
    // caller must keep this apart from nullopt, which means some other file.
    EXPECT_EQ(newest_file_database("LAST"), "");
    for (const char* other : {"LAS", "XLASTTECH", "KESOTECH.REP", ""})
        EXPECT_EQ(newest_file_database(other), std::nullopt) << other;

    EXPECT_TRUE(is_database_text_name(database_help_file("TECH")));
    EXPECT_TRUE(is_database_text_name(database_trailer_file("TECH")));
    // The door's own files must not pass for a database's texts, nor may a name that is cut short
    // or has the prefix further in.
    for (const char* other :
         {"KES", "XKESOTECH.REP", kDoorHelpFile, kDoorTrailerFile, kClosedDoorText, ""})
        EXPECT_FALSE(is_database_text_name(other)) << other;
}

}  // namespace
}  // namespace quelvan::formats
