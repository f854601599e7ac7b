// QUELVAN.CFG: the five lines at its head, the database sections and the
// directory each names, the search maximum, the site name, and the
// configurations that end the run in the error handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

TEST(ServerConfiguration, TooFewConfigurationLinesIsInputPastEnd) {
    Site s;
    // Empty lines are skipped but lines of blanks count, so these six lines give four values:
    // SITE, two blank ones and 10. The fifth, the tail, is missing and the read runs past the end.
    s.write("QUELVAN.CFG", crlf({"SITE", "", " ", " ", "", "10"}));
    s.write("USER1.OUT", "old");
    InProcessRun r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    // The reply of an earlier request must not be left to pass for the answer to this one.
    EXPECT_FALSE(s.exists("USER1.OUT"));
    EXPECT_EQ(s.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                    "Last file opened QUELVAN.CFG", kRule}));
    EXPECT_TRUE(console_holds(r, "Execution Error # 62  Input past end of file"));
}

TEST(ServerConfiguration, ShortConfigurationAddsAnEntryToTheErrorLogOnEveryRun) {
    Site s;
    s.write("QUELVAN.CFG", crlf({"Test BBS", "text/", "doors/"}));
    s.write("USER1.OUT", "old reply");
    const std::string entry =
        crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
              "Last file opened QUELVAN.CFG", kRule});
    InProcessRun r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(s.exists("USER1.OUT"));
    EXPECT_EQ(s.read("ERROR.LOG"), entry);
    EXPECT_TRUE(console_holds(r, "Execution Error # 62  Input past end of file"));
    // The log is added to, not replaced, so the second failing run leaves the same four lines
    // twice.
    s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(s.read("ERROR.LOG"), entry + entry);
}

// A line starting EOF before the database's section ends the search for it.
class EndMarkerBeforeTheSection : public ::testing::TestWithParam<const char*> {};

TEST_P(EndMarkerBeforeTheSection, GivesWhat) {
    // The marker stands after the NEWS section and before TECH, so the search stops without seeing
    // a TECH section that is otherwise valid.
    Site s(Config().with_tail("tail").with_sections(
        {"NEWS NEWSDB/", "500", GetParam(), "TECH DB/", "1000"}));
    s.write("KESOTECH.REP", crlf({"help text"}));
    // With no door file, a run that got as far as looking for it would answer that no door is
    // open. The What reply therefore shows that the missing section is noticed first.
    s.remove("USER1.BAT");
    InProcessRun r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    // Whether the line-5 tail follows here is left open; the hint lines
    // come first either way.
    const std::string what = what_reply("TECH");
    EXPECT_EQ(s.reply().substr(0, what.size()), what);
    // The run ended before the trailer was opened or the door file read.
    EXPECT_FALSE(s.exists("KESOTECH.TRL"));
}

// Blanks before the marker and text after it make no difference. Case does: the table below has a
// lower-case eof that is passed over.
INSTANTIATE_TEST_SUITE_P(Markers, EndMarkerBeforeTheSection,
                         ::testing::Values("EOF", "EOFX", "   EOF here"));

// The search maximum seen through an index search over ten matching lines:
// the search heading and the file heading count as lines too.
std::string search_state_for_maximum(const std::string& maximum) {
    Site s(Config().with_maximum(maximum));
    std::vector<std::string> index;
    for (int i = 1; i <= 10; ++i) {
        // Pads the number to three digits: 9 gives .009 and 10 gives .010.
        std::string n = (i < 10 ? "00" : "0") + std::to_string(i);
        index.push_back("." + n + "   N0CALL,        Antenna notes " + std::to_string(i));
    }
    s.write("DB/TECH0.IDX", crlf(index));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *WHAT antenna");
    EXPECT_EQ(r.status, 0);
    // The read list holds one entry for each match taken, so its length shows where the maximum
    // stopped the search.
    return s.read("USER1.NXT");
}

// The expected read list: the two owner lines, door and database, then entries from .001 up to
// count. The padding is right for counts up to 99.
std::string state_with(int count) {
    std::vector<std::string> lines = {"USER1", "TECH"};
    for (int i = 1; i <= count; ++i)
        lines.push_back((i < 10 ? ".00" : ".0") + std::to_string(i));
    return crlf(lines);
}

TEST(ServerConfiguration, SearchMaximumBelowFiveBecomesFive) {
    // The maximum 2 is raised to 5; the two headings use two of those lines, which leaves three
    // matches.
    EXPECT_EQ(search_state_for_maximum("2"), state_with(3));
    // Text without a leading number, a negative number and a blank line all end at the same
    // minimum of 5 and so give three matches as well.
    EXPECT_EQ(search_state_for_maximum("ABC"), state_with(3));
    EXPECT_EQ(search_state_for_maximum("-9"), state_with(3));
    EXPECT_EQ(search_state_for_maximum(" "), state_with(3));
    // The leading digits count and the rest is ignored: 7 lines less two headings leave five
    // matches.
    EXPECT_EQ(search_state_for_maximum("7X"), state_with(5));
    // Blanks around the number do no harm. A maximum of 50 has room for all ten matches, so here
    // the index ends the search.
    EXPECT_EQ(search_state_for_maximum("  50  "), state_with(10));
}

TEST(ServerConfiguration, SiteNameIsUpperCasedAndTrimmed) {
    Site s;
    s.cfg.site = "   Hilltop Node   ";
    // The Site constructor has already run when the name is changed, so the configuration has to
    // be written again for the server to see it.
    s.write_config();
    s.write("DB/TECH0.IDX", crlf({".001   N0CALL,        Antenna notes"}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *WHAT antenna");
    EXPECT_EQ(r.status, 0);
    std::string reply = mask_clock(s.reply());
    // Cuts the reply at its first line end, since the heading alone carries the site name; date
    // and time are masked because they change from run to run.
    EXPECT_EQ(
        reply.substr(0, reply.find("\r\n")),
        "A search of the selected TECH data at HILLTOP NODE on MM-DD-YYYY at HH:MM:SS");
}

const RequestCase kServerConfigurationCases[] = {
    {"EmptyLinesBeforeTheFirstFiveAreSkippedBlankLinesCount",
     {},
     {{"QUELVAN.CFG", crlf({"", "SITE", "", " ", "", "   ", "10", "", "", "  My Tail  ",
                            "TECH DB/", "1000", "EOF"})},
      {"DB/TECH.001", crlf({"one"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"one"}) + eof_block("TECH", ".001") + crlf({"TECH My Tail"})}}},
    {"MissingTextDirectoryEndsThroughTheErrorHandler",
     Config().with_text_dir("NOSUCH/"),
     {},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT", kMissing},
      {"ERROR.LOG", crlf({"*** Quelvan *** Execution error # 76", "Path not found",
                          "Last file opened NOSUCH/KESOTECH.TRL", kRule})}},
     1},
    {"LowerCaseMissingTextDirectoryIsLoggedInUpperCase",
     Config().with_text_dir("nodir/").with_sections({"TECH db/", "1000"}),
     {},
     "!TECH @USER1 <USER1> *HELP",
     {{"ERROR.LOG", crlf({"*** Quelvan *** Execution error # 76", "Path not found",
                          "Last file opened NODIR/KESOTECH.TRL", kRule})}},
     1},
    {
        "DatabaseMissingFromTheConfigurationGivesWhatAndTheTail",
        Config().with_tail("Enjoy the data").with_sections({"TECH DB/", "1000", "EOF"}),
        {},
        "!NEWS @USER1 <USER1> *HELP",
        {{"USER1.OUT", what_reply("NEWS") + crlf({"NEWS Enjoy the data"})},
         {"KESONEWS.TRL", kMissing}},
    },
    {"KeyLineAsLastLineIsInputPastEnd",
     Config().with_sections({"NEWS NEWSDB/", "500", "TECH DB/"}),
     {{"ERROR.LOG", "earlier\r\n"}},
     "!TECH @USER1 <USER1> *HELP",
     {{"ERROR.LOG", "earlier\r\n" + crlf({"*** Quelvan *** Execution error # 62",
                                          "Input past end of file",
                                          "Last file opened QUELVAN.CFG", kRule})}},
     1},
    {"LowerCaseEofIsNoEndMarker",
     Config().with_sections({"eof", "TECH DB/", "1000"}),
     {{"DB/TECH.002", crlf({"two"})}},
     "!TECH @USER1 <USER1> *READ 2",
     {{"USER1.OUT", crlf({"two"}) + eof_block("TECH", ".002")}}},
    {"LongDatabaseNameMatchesFourCharacterKey",
     {},
     {{"USER1.BAT", door_file("TECH", {record("TECHN", "1", "", "")})},
      {"DB/TECHNICAL.003", crlf({"three"})},
      {"KESOTECHNICAL.TRL", "TRL\r\n"}},
     "!TECHNICAL @USER1 <USER1> *READ 3",
     {{"USER1.OUT",
       crlf({"three"}) + eof_block("TECHNICAL", ".003") + crlf({"TRL", ""})}}},
    {"LowerCaseKeyNeverMatchesAndFirstMatchWins",
     Config().with_sections(
         {"tech LOWER/", "1000", "TECH DB/", "1000", "TECH OTHER/", "1000"}),
     {{"LOWER/TECH.001", crlf({"lower"})},
      {"OTHER/TECH.001", crlf({"other"})},
      {"DB/TECH.001", crlf({"right"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"right"}) + eof_block("TECH", ".001")}}},
    {"IndentedKeyLineTakesItsDirectoryFromColumnFive",
     Config().with_sections({"  TECH/", "1000"}),
     {{"CH/TECH.001", crlf({"from ch"})}, {"DB/TECH.001", crlf({"from db"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"from ch"}) + eof_block("TECH", ".001")}}},
    {"DirectoryIsFoundWhateverItsCaseAndBackslashWorks",
     Config().with_sections({"TECH   data\\tech\\", "1000"}),
     {{"data/tech/tech.004", crlf({"four"})}},
     "!TECH @USER1 <USER1> *READ 4",
     {{"USER1.OUT", crlf({"four"}) + eof_block("TECH", ".004")}}},
    {"ShortDatabaseNameNeedsKeyPaddedToFourColumns",
     Config().with_sections({"WX WXONE/", "1000", "WX  WXTWO/", "1000"}),
     {{"USER1.BAT", door_file("WX", {record("WX", "1", "", "")})},
      {"WXONE/WX.001", crlf({"one"})},
      {"WXTWO/WX.001", crlf({"two"})}},
     "!WX @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"two"}) + eof_block("WX", ".001")}}},
    {"CapacityLineOfAnotherSectionIsExaminedAsKeyLine",
     Config().with_sections({"NEWS NEWSDB/", "900", "900  NINE/", "500"}),
     {{"USER1.BAT", door_file("900", {record("900", "1", "", "")})},
      {"900.001", crlf({"current directory"})},
      {"NINE/900.001", crlf({"nine"})}},
     "!900 @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"current directory"}) + eof_block("900", ".001")}}},
    {"NoMatchingSectionGoesOnWithTheCurrentDirectory",
     Config().with_sections({"NEWS NEWSDB/", "500"}),
     {{"TECH.001", crlf({"here"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"here"}) + eof_block("TECH", ".001")}}},
    {"KeyLineOfOnlyTheNameGivesTheCurrentDirectory",
     Config().with_sections({"TECH", "1000"}),
     {{"TECH.001", crlf({"here"})}, {"DB/TECH.001", crlf({"db"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"here"}) + eof_block("TECH", ".001")}}},
    {"DirectoryStartsInColumnFiveEvenWithoutABlank",
     Config().with_sections({"TECHX/", "1000"}),
     {{"X/TECH.001", crlf({"x"})}},
     "!TECH @USER1 <USER1> *READ 1",
     {{"USER1.OUT", crlf({"x"}) + eof_block("TECH", ".001")}}},
    {"EmptyConfigurationIsInputPastEnd",
     {},
     {{"QUELVAN.CFG", ""}},
     "!TECH @USER1 <USER1> *HELP",
     {{"ERROR.LOG",
       crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
             "Last file opened QUELVAN.CFG", kRule})}},
     1},
};

// Shares its name with the plain tests above. GoogleTest keeps them apart because the instantiated
// suite is called Cases/ServerConfiguration, so a filter for these cases needs that prefix.
class ServerConfiguration : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ServerConfiguration, GivesItsReplyAndFiles) {
    check(GetParam());
}

// The last argument builds each test's name from its case. GoogleTest needs these names to be
// unique and made of letters, digits and underscores, so a new case must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Cases, ServerConfiguration,
                         ::testing::ValuesIn(kServerConfigurationCases), case_name);

}  // namespace
}  // namespace quelvan::test::requests
