/*
 * Feeds parse_quelvan_config with lines held in memory and checks the values it fills in, the
 * section it picks and how it ends. The lines have a fixed order: site name, text folder, door
 * folder, search maximum and tail line, then pairs of a section line and a capacity line, up to an
 * EOF marker. settings() supplies the first five, so a test changes one of them or appends
 * sections. The capacity rule is also tested by itself through top_block_of.
 */
#include "formats/quelvan_config.h"

#include <gtest/gtest.h>

#include "common/execution_error.h"

namespace quelvan::formats {
namespace {

// There is no section and no marker after these five lines. The parser still returns normally on
// them, so tests of a single setting can leave the sections out.
std::vector<std::string> settings(const std::string& maximum = "20",
                                  const std::string& tail = "NONE") {
    return {" My Bbs ", "text/", "doors/", maximum, tail};
}

TEST(Config, SettingsLinesSkipEmptyLinesBeforeEach) {
    // Only lines of length zero are skipped. The values taken are "  site  ", "Text/", the three
    // blanks, "50", "  Enjoy it  ", "TECH db/" and "1000".
    std::vector<std::string> lines = {
        "", "  site  ",     "",         "",    "Text/", "   ", "50",
        "", "  Enjoy it  ", "TECH db/", "1000"};
    QuelvanConfig config;
    ASSERT_EQ(parse_quelvan_config(lines, "TECH", config), QuelvanConfigResult::Loaded);
    EXPECT_EQ(config.site_name, "SITE");
    EXPECT_EQ(config.text_dir, "TEXT/");
    EXPECT_EQ(config.door_dir, "");  // a line of blanks counts and is empty
    EXPECT_EQ(config.search_max, 50);
    EXPECT_EQ(config.tail_line, "Enjoy it");
    EXPECT_EQ(config.db_dir, "DB/");
    EXPECT_EQ(config.top_block, 900);
}

TEST(Config, SearchMaximumIsAtLeastFive) {
    // 5 is the floor: "2" is raised to it, and text without a number ends there too.
    const struct {
        const char* text;
        float value;
    } cases[] = {{"2", 5}, {"50", 50}, {"many", 5}, {"5", 5}, {"   ", 5}};
    for (const auto& c : cases) {
        QuelvanConfig config;
        parse_quelvan_config(settings(c.text), "TECH", config);
        EXPECT_EQ(config.search_max, c.value) << c.text;
    }
}

TEST(Config, TailLineNoneInAnyCaseMeansNoTail) {
    for (const char* none : {"NONE", "none", " None "}) {
        QuelvanConfig config;
        parse_quelvan_config(settings("20", none), "TECH", config);
        EXPECT_EQ(config.tail_line, "") << none;
    }
}

// Exactly "1000" gives 900. For the other lines the first character decides: a digit d gives (d -
// 1) * 100, so "2000" gives 100 and "5" gives 400, and no digit gives 0. With a trailing blank
// "1000 " is no longer the exact match and falls to 0.
TEST(Config, TopBlockFromTheCapacityLine) {
    const struct {
        const char* line;
        float top;
    } cases[] = {{"1000", 900}, {"500", 400}, {"900", 800}, {"100", 0},   {"1500", 0},
                 {"2000", 100}, {"5", 400},   {"", 0},      {"1000 ", 0}, {"x", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(top_block_of(c.line), c.top) << '"' << c.line << '"';
    }
}

TEST(Config, SelectsTheSectionByTheFirstFourCharacters) {
    auto lines = settings();
    // Leading blanks do not hinder the match, but the folder is taken from the fifth column of the
    // line as written. The two blanks before TECH therefore leave "CH" at the front of the folder.
    lines.insert(lines.end(), {"GEN  gen/", "500", "  TECH  /srv/tech/ ", "1000",
                               "WX  wx/", "100", "EOF"});
    const struct {
        const char* database;
        QuelvanConfigResult result;
        const char* dir;
        float top;
    } cases[] = {
        {"TECHNICAL", QuelvanConfigResult::Loaded, "CH  /SRV/TECH/ ", 900},
        {"GEN", QuelvanConfigResult::Loaded, "GEN/", 400},
        {"WX", QuelvanConfigResult::Loaded, "WX/", 0},
        {"NEWS", QuelvanConfigResult::EndMarkerFirst, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        QuelvanConfig config;
        EXPECT_EQ(parse_quelvan_config(lines, c.database, config), c.result);
        EXPECT_EQ(config.db_dir, c.dir);
        EXPECT_EQ(config.top_block, c.top);
    }
}

TEST(Config, EndMarkerNeedsUpperCaseEof) {
    auto lines = settings();
    // Lower-case "eof" is passed over like a section of another name. "  EOFX" ends the search,
    // since leading blanks and what follows the three letters do not matter, and the TECH section
    // behind it is not reached.
    lines.insert(lines.end(), {"eof", "  EOFX", "TECH x/", "1000"});
    QuelvanConfig config;
    EXPECT_EQ(parse_quelvan_config(lines, "TECH", config),
              QuelvanConfigResult::EndMarkerFirst);
    lines = settings();
    // The section name is compared with its case, so "tech lower/" is no match, while the folder
    // that is found is put in upper case.
    lines.insert(lines.end(), {"eof", "tech lower/", "1000", "TECH upper/", "1000"});
    EXPECT_EQ(parse_quelvan_config(lines, "TECH", config), QuelvanConfigResult::Loaded);
    EXPECT_EQ(config.db_dir, "UPPER/");
}

TEST(Config, NoSectionAndNoMarkerGoesOnWithEmptyValues) {
    QuelvanConfig config;
    EXPECT_EQ(parse_quelvan_config(settings(), "TECH", config),
              QuelvanConfigResult::Loaded);
    // Loaded alone does not say that the database has a section; a caller has to look at
    // found_section as well.
    EXPECT_FALSE(config.found_section);
    EXPECT_EQ(config.db_dir, "");
    EXPECT_EQ(config.top_block, 0);
}

TEST(Config, ReadingPastTheEndIsError62) {
    // The first file lacks the tail line, as its empty line does not count as a value, and the
    // second lacks the capacity after its section. Running out while looking for a section is no
    // error, but running out where a value is due is.
    std::vector<std::vector<std::string>> short_files = {
        {"site", "", "text", "doors", "20"},
        {"site", "text", "doors", "20", "none", "TECH db/"},
    };
    for (const auto& lines : short_files) {
        QuelvanConfig config;
        try {
            parse_quelvan_config(lines, "TECH", config);
            ADD_FAILURE() << "no error";
        } catch (const ExecutionError& e) {
            EXPECT_EQ(e.number(), 62);
        }
    }
}

}  // namespace
}  // namespace quelvan::formats
