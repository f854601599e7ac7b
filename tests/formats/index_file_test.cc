// The database's file names, the forms derived from an index line, the
// database's own index files and the lookup of a file's index line.
#include <gtest/gtest.h>

#include "common/execution_error.h"
#include "common/posix_files.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "support/site_dir.h"

namespace quelvan::formats {
namespace {

TEST(DatabaseFiles, NamesAreBuiltFromTheDirectoryTheNameAndTheNumber) {
    // The directory carries its own slash: paths are joined without adding one, which is why the
    // empty directory below gives a bare name.
    const Database db{"db/", "GEN"};
    EXPECT_EQ(file_tag(5), ".005");
    EXPECT_EQ(file_tag(42), ".042");
    EXPECT_EQ(file_tag(250), ".250");
    EXPECT_EQ(db.data_path(file_tag(5)), "db/GEN.005");
    EXPECT_EQ(db.data_name(".042"), "GEN.042");
    // The character behind the period is the number's hundreds digit and picks the index file: 5
    // is ".005" and goes to GEN0.IDX, 250 goes to GEN2.IDX.
    EXPECT_EQ(db.index_path(file_tag(5)[1]), "db/GEN0.IDX");
    EXPECT_EQ(db.index_path(file_tag(250)[1]), "db/GEN2.IDX");
    EXPECT_EQ(Database({"", "GEN"}).data_path(".042"), "GEN.042");
}

// A directory search's bare name is a data file of the database only with
// the database's name and a well-formed tag.
TEST(DatabaseFiles, DataFileNumbersOfBareNames) {
    const Database db{"db/", "GEN"};
    EXPECT_EQ(db.data_number("GEN.042"), 42);
    // 0 is a valid number, so callers must test whether there is a value, not whether it is zero.
    EXPECT_EQ(db.data_number("GEN.000"), 0);
    EXPECT_EQ(db.data_number(db.data_name(file_tag(999))), 999);
    // Each name breaks one rule, such as two or four digits, a letter in the tag or another
    // database's name. "GE.0042" is as long as "GEN.042" but has its period in the wrong place.
    for (const char* other : {"GEN.42", "GEN.0420", "GEN.X42", "GENX.042", "TECH.042",
                              "GEN0.IDX", "GE.0042", ""})
        EXPECT_FALSE(db.data_number(other).has_value()) << other;
}

TEST(IndexLine, ShownLinesAndListEntries) {
    // The three forms differ for tags that are not a period and three digits. The shown line has
    // the number, left-aligned in four columns, or 0 if there is none. The listing entry is
    // rebuilt from that number, so ".42" becomes ".042". The search entry works on the characters
    // instead: a period, then the last three of the trimmed tag, filled up with zeros, so ".42"
    // gives "..42" and ".7" gives ".0.7".
    const struct {
        const char* line;
        const char* shown;
        const char* search_entry;
        const char* listing_entry;
    } cases[] = {
        {".042   N0CALL,        Antenna notes", "42     N0CALL,        Antenna notes",
         ".042", ".042"},
        {".000   N0CALL,        Zero", "0      N0CALL,        Zero", ".000", ".000"},
        {".999   W1AW,          Top", "999    W1AW,          Top", ".999", ".999"},
        {".42    N0CALL,        Odd tag", "42     N0CALL,        Odd tag", "..42",
         ".042"},
        {".ABC   N0CALL,        No number", "0      N0CALL,        No number", ".ABC",
         ".000"},
        {".007", "7   ", ".007", ".007"},
        {".7", "7   ", ".0.7", ".007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(shown_line(c.line), c.shown);
        EXPECT_EQ(search_entry(c.line), c.search_entry);
        EXPECT_EQ(listing_entry(c.line), c.listing_entry);
        // substr takes what there is, so ".7" stays two characters long and is not padded.
        EXPECT_EQ(tag_of(c.line), std::string(c.line).substr(0, 4));
    }
}

TEST(IndexLine, TheFirstCommaBelongsToBothParts) {
    // The comma's position counts from 1, which leaves 0 for a line without one: in the first row
    // four characters of tag, three blanks and six of call sign put it at 14. Without a comma the
    // whole line is the subject.
    const struct {
        const char* line;
        std::size_t comma;
        const char* from;
        const char* subject;
    } cases[] = {
        {".001   N0CALL,        Notes, more", 14, ".001   N0CALL,",
         ",        Notes, more"},
        {",X", 1, ",", ",X"},
        {"no comma", 0, "", "no comma"},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(first_comma(c.line), c.comma);
        EXPECT_EQ(from_part(c.line), c.from);
        EXPECT_EQ(subject_part(c.line), c.subject);
    }
}

TEST(IndexFiles, OnlyTheDatabasesOwnTenInAscendingOrder) {
    test::TempDir dir;
    for (const char* name :
         {"TECH3.IDX", "tech1.idx", "TECH0.IDX", "TECH9.IDX", "TECHX.IDX", "TECH10.IDX",
          "TECHNO0.IDX", "TEC0.IDX", "TECH.IDX", "TECH2.TXT"}) {
        dir.write(std::string("db/") + name, "x\r\n");
    }
    dir.mkdir("db/TECH4.IDX");  // a directory is no index file
    auto files = make_posix_file_system();
    // The files were written in another order, and one in lower case; the names come back sorted
    // and in upper case.
    EXPECT_EQ(
        Database({dir.path() + "/db/", "TECH"}).index_files(*files),
        (std::vector<std::string>{"TECH0.IDX", "TECH1.IDX", "TECH3.IDX", "TECH9.IDX"}));
    // A name that is the beginning of another must not pick up that one's files.
    EXPECT_EQ(Database({dir.path() + "/db/", "TEC"}).index_files(*files),
              (std::vector<std::string>{"TEC0.IDX"}));
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_TRUE(Database({dir.path() + "/none/", "TECH"}).index_files(*files).empty());
}

TEST(LineOfFile, TheFirstLineWithTheTagInTheTagsIndexFile) {
    test::TempDir dir;
    // ".250" leads to TECH2.IDX by its first digit. Its tag is compared over all four characters,
    // so the ".25 " line does not match, and of the two copies the first one counts.
    dir.write("TECH2.IDX",
              test::crlf({".200   N0CALL,        First", ".25    X,  Shorter tag",
                          ".250   W1AW,          Wanted",
                          ".250   K1ABC,         Second copy"}));
    auto files = make_posix_file_system();
    const Database db{dir.path() + "/", "TECH"};
    EXPECT_EQ(line_of_file(*files, db, ".250"),
              std::optional<std::string>(".250   W1AW,          Wanted"));
    // The index file exists but has no such line, which gives no value.
    EXPECT_EQ(line_of_file(*files, db, ".201"), std::nullopt);
    try {
        // This tag leads to TECH3.IDX, which was not written, and a missing index file is thrown
        // as an error.
        line_of_file(*files, db, ".301");
        ADD_FAILURE() << "a missing index file must fail";
    } catch (const ExecutionError& failure) {
        EXPECT_EQ(failure.number(), error::file_not_found);
    }
}

}  // namespace
}  // namespace quelvan::formats
