// End-to-end tests of the search commands (WHAT, W, FROM, FIND, TEXT): the
// built server runs on a real temporary site and whole reply files and read
// state files are compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {
namespace {

// Checks the search commands by running the server in a temporary directory and comparing the
// files it leaves with text built here. A test creates a Site, whose constructor writes the
// configuration, then adds the door, index, data and read state files before calling run(). The
// reply is read back from U1.OUT with the clock masked, and the read list from U1.NXT without any
// change. WHAT, W and FROM replace that list from the index files, while FIND and TEXT take it as
// input and narrow it, so a FIND test must have a list in place first. The files stay between runs
// of one Site, so a second run starts from the state the first one left.
const char kHeadingLine[] = "File   From           Subject";

// The lines that close a search which listed something.
std::vector<std::string> closing_with_hint() {
    // Starts and ends with an empty string, so the hint has a blank line on both sides. Text put
    // before it with its own trailing blank line therefore gives two blank lines in a row.
    return {"",
            "To read all the above files enter ALL at this time",
            "To read the Next ( or first ) file enter NEXT at this time",
            "To read individual files enter READ  Num Num Num Num Num ",
            "Num is the left most number seen above, enter from 1 up to 5 at a time",
            ""};
}

// Used for index searches only; FIND and TEXT have a different warning, written out in their
// tests. The double blanks inside the sentences are part of the expected bytes. Followed by
// closing_with_hint(), it leaves two blank lines between warning and hint.
std::vector<std::string> max_warning() {
    return {
        "", "The maximum filesize set by the sysop  has been reached,  more files are",
        "probably available if you narrow the search criteria in the next request", ""};
}

// The two vectors must be different objects, because inserting a vector's own range into itself is
// not allowed.
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Returns finished CRLF text, not lines, so tests join it in front of crlf(want). The site name is
// upper case although the configuration says "Test Site", the date and time are the masks that
// reply() puts in, and the blank after "following" is expected too. Pass the search string in the
// case the server should show.
std::string index_heading(const std::string& db, const std::string& search) {
    return crlf({"A search of the selected " + db +
                     " data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                 "for { " + search + " } found the following "});
}

// A site with one database (TECH by default) whose files live in DB/, a door
// file USER1.BAT with the database's record, and reply name U1.
class Site {
  public:
    // The maximum is passed as text so that a test can give a fraction such as "6.5". With the
    // tail "NONE" the expected replies have no tail line. A custom sections string must end in
    // CRLF, because the EOF line is attached directly to it.
    explicit Site(const std::string& maximum = "5", const std::string& tail = "NONE",
                  const std::string& sections = "TECH DB/\r\n1000\r\n") {
        dir_.write("QUELVAN.CFG", "Test Site\r\n \r\n \r\n" + maximum + "\r\n" + tail +
                                      "\r\n" + sections + "EOF\r\n");
        // Made for each site, since the default section points to DB/; a test with another
        // directory has to create it itself.
        dir_.mkdir("DB");
    }

    // The door file with a record for `key` (four characters, blank padded)
    // and the given saved search string in column 25.
    void door(const std::string& saved = "", const std::string& key = "TECH") {
        // The record name is cut to four characters and padded to five: "TECH" becomes "TECH " and
        // "TEC" becomes "TEC  ". The GOTO line, the label and the QUELVAN line use the whole key.
        std::string name = key.substr(0, 4);
        name.resize(5, ' ');
        // The widths fix the column of the saved string: 5 for the name, 5 for "1    " and 14
        // blanks make 24, so it starts in column 25. Changing one of them moves the saved string.
        std::string record = name + "1    " + std::string(14, ' ') + saved;
        // The record stands between the GOTO and its label, so a batch run jumps over it and it
        // serves as data only.
        dir_.write("USER1.BAT", "@GOTO " + key + "\r\n" + record + "\r\n:" + key +
                                    "\r\n@ECHO OFF\r\nQUELVAN !" + key +
                                    " @%1 %2 %3 %4 %5 %6 %7 %8 %9\r\nEXIT\r\n");
    }

    // Writes the read state file: the door name, the database name, then one entry per line.
    // Entries go in unchecked and unpadded, so tests can also pass odd ones. A different owner or
    // db makes a list that does not belong to the request sent by run().
    void state(const std::vector<std::string>& entries,
               const std::string& owner = "USER1", const std::string& db = "TECH") {
        std::vector<std::string> lines{owner, db};
        append(lines, entries);
        dir_.write("U1.NXT", crlf(lines));
    }

    // The name is relative to the site directory, so index and data files need their "DB/" prefix.
    void file(const std::string& name, const std::string& content) {
        dir_.write(name, content);
    }

    // Runs the server on "!db @U1 <USER1> *command" and returns the exit status.
    int run(const std::string& command, const std::string& db = "TECH") {
        // The request is fixed to reply name U1 and door USER1, which is why reply(), nxt() and
        // state() all use U1 files. The command is passed on as written, so case and repeated
        // blanks reach the server.
        last_ =
            run_request("quelvan", "!" + db + " @U1 <USER1> *" + command, dir_.path());
        return last_.status;
    }

    // The mask replaces the clock with MM-DD-YYYY at HH:MM:SS, without which the comparison would
    // depend on the time of the run. A test about the clock itself has to read the file directly.
    std::string reply() const { return mask_clock(slurp(dir_.file("U1.OUT"))); }
    // Returned unmasked, because the state file is compared byte for byte.
    std::string nxt() const { return slurp(dir_.file("U1.NXT")); }
    bool has(const std::string& name) const { return dir_.exists(name); }
    const RunResult& last() const { return last_; }
    TempDir& dir() { return dir_; }

  private:
    TempDir dir_;
    RunResult last_;
};

// The expected U1.NXT for door USER1 and database TECH. An empty list still gives the two leading
// lines, which is different from having no file. Tests with another database name build the text
// with crlf() themselves.
std::string owner_state(const std::vector<std::string>& entries) {
    std::vector<std::string> lines{"USER1", "TECH"};
    append(lines, entries);
    return crlf(lines);
}

// The usual index line: tag, three blanks, call sign and comma, eight blanks,
// subject.
std::string line(const std::string& tag, const std::string& call,
                 const std::string& subject) {
    // The tag fills columns 1 to 4, and a shown line replaces just these with the number padded to
    // four. So ".042" plus three blanks and "N0CALL," is shown as "42", five blanks and "N0CALL,",
    // with everything from column 5 on kept.
    return tag + "   " + call + "," + std::string(8, ' ') + subject;
}

// ---------------------------------------------------------------------------
// Index search: WHAT, W

TEST(SearchReviewWhat, OneMatchGivesHeadingsShownLineAndClosing) {
    Site site;
    site.door();
    // The matching line stands between two others, so both the skipping before it and the reading
    // on after it are covered.
    site.file("DB/TECH0.IDX", crlf({line(".041", "G4XYZ", "Weather report"),
                                    line(".042", "N0CALL", "Antenna notes"),
                                    line(".043", "W1AW", "Propagation")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // The leading empty string is the blank line that separates the search heading from the file
    // heading.
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".042"}));
}

// The word is typed in lower case here and is expected in upper case in the heading.
TEST(SearchReviewWhat, SingleLetterWIsTheSameSearch) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("W antenna"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".042"}));
}

// Upper casing is for the comparison only: the line is shown with "antenna tuner" as it stands in
// the index, including its nine blanks after the comma.
TEST(SearchReviewWhat, SubjectIsUpperCasedBeforeComparing) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({".007   K1ABC,         antenna tuner"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "7      K1ABC,         antenna tuner"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// WHAT looks only at the text from the first comma on. "ANTENNA" stands before the comma here, in
// the place of the call sign, so the line is no match.
TEST(SearchReviewWhat, WordOnlyInFromPartDoesNotMatch) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "ANTENNA", "Other things")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    // An index file was read, so the read list is replaced by an empty one.
    EXPECT_EQ(site.nxt(), owner_state({}));
}

TEST(SearchReviewWhat, SearchFromTheFirstCommaIncludesTheComma) {
    Site site;
    site.door();
    // The searched part of the first line is ",ANTENNA", which contains the string. In the second
    // line a blank follows the comma, so ",ANTENNA" does not occur there.
    site.file("DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA", ".002   N0CALL, ANTENNA"}));
    ASSERT_EQ(site.run("WHAT ,ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,ANTENNA"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", ",ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

TEST(SearchReviewWhat, CallSignBeforeTheCommaIsOutsideTheSubject) {
    Site site;
    site.door();
    // "L," only occurs across the comma, which starts the subject part.
    site.file("DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA"}));
    ASSERT_EQ(site.run("WHAT L,ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of L,ANTENNA", ""}));
}

TEST(SearchReviewWhat, MultiWordStringNeedsExactlyOneBlank) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                                    line(".002", "N0CALL", "Antenna  notes"),
                                    line(".003", "N0CALL", "Notes antenna"),
                                    line(".004", "N0CALL", "antenna NOTES")}));
    ASSERT_EQ(site.run("WHAT ANTENNA NOTES"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna notes",
                                  "4      N0CALL,        antenna NOTES"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA NOTES") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".004"}));
}

// Only six words form the search string. The second line ends in H instead of G and still matches,
// which shows that the seventh word was dropped and not merely left out of the heading.
TEST(SearchReviewWhat, SeventhWordIsIgnored) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({".001   X, A B C D E F G", ".002   X, A B C D E F H"}));
    ASSERT_EQ(site.run("WHAT A B C D E F G"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      X, A B C D E F G",
                                  "2      X, A B C D E F H"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "A B C D E F") + crlf(want));
}

// Blanks collapse on the request line only; blanks inside an index line count one by one, as the
// multi-word test shows.
TEST(SearchReviewWhat, BlanksBetweenWordsOnTheRequestLineCollapse) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("WHAT   antenna    notes"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "1      N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA NOTES") + crlf(want));
}

// Without anything to search for, the reply is a single line with no heading, and the search stops
// before the read list is touched: the old entry .009 survives even though an index file exists.
TEST(SearchReviewWhat, NoWordsAndNoSavedStringGivesNoSearchCriteria) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")}));
    site.state({".009"});
    ASSERT_EQ(site.run("WHAT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
    EXPECT_EQ(site.nxt(), owner_state({".009"}));
}

// The saved string is stripped before it is tested for being empty, so five blanks count the same
// as no string at all. No state file is created either.
TEST(SearchReviewWhat, SavedStringOfBlanksOnlyGivesNoSearchCriteria) {
    Site site;
    site.door("     ");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("W"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// The second line holds only the first word of the saved string, so its absence from the reply
// shows that the whole string is used.
TEST(SearchReviewWhat, SavedSearchStringIsUsedWithoutWords) {
    Site site;
    site.door("ANTENNA NOTES");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                                    line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "1      N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA NOTES") + crlf(want));
}

// The heading is what proves the stripping here. The usual index line has eight blanks before the
// subject, so "   ANTENNA" would match with its blanks as well. The FIND test with a saved string
// proves it through the match itself.
TEST(SearchReviewWhat, SavedSearchStringLosesLeadingBlanks) {
    Site site;
    site.door("   ANTENNA");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("WHAT"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "1      N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The saved string keeps its case in the heading but is upper cased for comparing. This holds for
// index searches; FIND treats a lower case saved string differently, see
// LowerCaseSavedStringNeverMatchesTheUpperCasedText.
TEST(SearchReviewWhat, LowerCaseSavedStringIsComparedUpperCasedButShownAsSaved) {
    Site site;
    site.door("antenna");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("WHAT"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "1      N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "antenna") + crlf(want));
}

TEST(SearchReviewWhat, WordsOverrideTheSavedString) {
    Site site;
    site.door("WEATHER");
    // The first line would match the saved WEATHER, so using or adding the saved string would show
    // up as an extra line.
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather"),
                                    line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "2      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

TEST(SearchReviewWhat, NothingFoundReplacesTheReadListWithAnEmptyOne) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    EXPECT_EQ(site.nxt(), owner_state({}));
    // A following NEXT finds the empty list.
    ASSERT_EQ(site.run("NEXT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
}

// The reply is the same as for a search without matches, but no index file was opened, so the old
// list stays. Together with the test before, this ties the replacement to reading an index file
// and not to the result.
TEST(SearchReviewWhat, NoIndexFilesLeavesTheReadListAlone) {
    Site site;
    site.door();
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

// The counterpart with no old list: the untouched state here means that the file does not come
// into being.
TEST(SearchReviewWhat, NoIndexFilesAndNoReadListCreatesNoStateFile) {
    Site site;
    site.door();
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_FALSE(site.has("U1.NXT"));
}

// A file of zero bytes counts as read, so the list is emptied although not one line was compared.
TEST(SearchReviewWhat, EmptyIndexFileStillReplacesTheReadList) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", "");
    site.state({".001"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({}));
}

// WHAT rejects lines without a comma, but a line of length zero is passed over first. A line of
// blanks does not get this exception, see LineOfBlanksOnlyIsBadFormat.
TEST(SearchReviewWhat, EmptyLinesNeverMatchAndAreNoBadFormat) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({"", line(".001", "N0CALL", "Antenna"), "",
                                    line(".002", "N0CALL", "Antenna"), ""}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna",
                                  "2      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

TEST(SearchReviewWhat, LineWithoutCommaAfterTwoMatchesIsBadFormat) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL", "Antenna"),
                    ".003   no comma here", line(".004", "N0CALL", "Antenna")}));
    site.file("DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna",
                                  "2      N0CALL,        Antenna",
                                  "Sorry, Bad search format, try again"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

// The headings are written only with the first match, so here the reply starts with the sorry line
// and has no closing hint. An index file was read, so the old entry .009 is gone. The word in the
// bad line does not help, since without a comma there is no subject to search.
TEST(SearchReviewWhat, LineWithoutCommaBeforeAnyMatchGivesOnlyTheSorryLine) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({".001   ANTENNA without comma", line(".002", "N0CALL", "Antenna")}));
    site.state({".009"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"Sorry, Bad search format, try again", ""}));
    EXPECT_EQ(site.nxt(), owner_state({}));
}

TEST(SearchReviewWhat, BadFormatKeepsTheReplyTail) {
    Site site("5", "73 de sysop");
    site.door();
    site.file("DB/TECH0.IDX", crlf({"no comma"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // The tail line begins with the database name, then one blank and the configured text.
    EXPECT_EQ(site.reply(),
              crlf({"Sorry, Bad search format, try again", "", "TECH 73 de sysop"}));
}

// The line ",X" matches but has only two characters, so there are no full four columns to take a
// tag from. The maximum of 50 keeps the limit from ending the search first.
TEST(SearchReviewWhat, MatchingLineShorterThanFourIsBadFormat) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "X"), ",X", line(".002", "N0CALL", "X")}));
    ASSERT_EQ(site.run("WHAT X"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        X",
                                  "Sorry, Bad search format, try again"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "X") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// The same length rule holds for FROM: "A," contains the searched "A," but is too short. A line
// without a comma, on the other hand, is harmless to FROM.
TEST(SearchReviewFrom, MatchingLineShorterThanFourIsBadFormat) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "A", "X"), "A,", line(".002", "A", "X")}));
    ASSERT_EQ(site.run("FROM A"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      A,        X",
                                  "Sorry, Bad search format, try again"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "A") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// The length is checked only after a match. The line ",Y" is just as short as in the tests above,
// yet the search goes on to .002.
TEST(SearchReviewWhat, ShortLineThatDoesNotMatchIsNoBadFormat) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({",Y", line(".002", "N0CALL", "X")}));
    ASSERT_EQ(site.run("WHAT X"), 0);
    std::vector<std::string> want{"", kHeadingLine, "2      N0CALL,        X"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "X") + crlf(want));
}

// The maximum counts headings too. The search heading and the file heading make 2, so three shown
// lines reach 5, and the other seven matches are neither shown nor put on the read list.
TEST(SearchReviewWhat, MaximumFiveWithTenMatchesShowsThree) {
    Site site;
    site.door();
    std::vector<std::string> lines;
    // Gives the tags .010 to .019, all within one index file.
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "10     N0CALL,        Antenna",
                                  "11     N0CALL,        Antenna",
                                  "12     N0CALL,        Antenna"};
    // The warning comes before the closing hint, straight after the last shown line.
    append(want, max_warning());
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// With 2 taken literally, the two headings alone would use up the maximum. Raised to five, it
// gives the same three entries as a configured 5.
TEST(SearchReviewWhat, MaximumBelowFiveCountsAsFive) {
    Site site("2");
    site.door();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// The first file brings the count to 4: two headings and two lines. The heading of the second file
// makes it 5, so the search stops before .100 is shown, and .100 does not join the read list.
TEST(SearchReviewWhat, MaximumReachedAtFirstMatchOfFurtherFileShowsBareFileHeading) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna"),
                                    line(".002", "N0CALL", "Antenna")}));
    site.file("DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Antenna"),
                                    line(".101", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"",
                                  kHeadingLine,
                                  "1      N0CALL,        Antenna",
                                  "2      N0CALL,        Antenna",
                                  "",
                                  kHeadingLine};
    append(want, max_warning());
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

// TECH1.IDX is read but has no match, so it leaves no trace in the reply. A file's heading, with
// its blank line, is written at the first match in that file, which in TECH2.IDX is the second
// line.
TEST(SearchReviewWhat, FileHeadingOnlyForIndexFilesWithMatches) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Weather")}));
    site.file("DB/TECH2.IDX", crlf({line(".200", "N0CALL", "Weather"),
                                    line(".201", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna",
                                  "", kHeadingLine, "201    N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".201"}));
}

TEST(SearchReviewWhat, IndexFilesAreTakenInAscendingNameOrder) {
    Site site("50");
    site.door();
    // Written in reverse order so that creation order does not help.
    site.file("DB/TECH9.IDX", crlf({line(".900", "N0CALL", "Antenna")}));
    site.file("DB/TECH3.IDX", crlf({line(".300", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".000", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".000", ".300", ".900"}));
}

// An index file name is the database name, one digit and .IDX. The others each break one part of
// that: a letter for the digit, two digits, a longer name, no digit and another extension.
TEST(SearchReviewWhat, OnlyTheDatabasesOwnIndexFilesAreRead) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECHX.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    site.file("DB/TECH10.IDX", crlf({line(".003", "N0CALL", "Antenna")}));
    site.file("DB/TECHNIC0.IDX", crlf({line(".004", "N0CALL", "Antenna")}));
    site.file("DB/TECH.IDX", crlf({line(".005", "N0CALL", "Antenna")}));
    site.file("DB/TECH1.TXT", crlf({line(".006", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

TEST(SearchReviewWhat, ShorterDatabaseNameDoesNotReadLongerNamesFiles) {
    // The section and the door record are both for TEC. In door() the first argument is the saved
    // string, left empty so that only the key changes.
    Site site("50", "NONE", "TEC DB/\r\n1000\r\n");
    site.door("", "TEC");
    site.file("DB/TEC0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA", "TEC"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TEC", "ANTENNA") + crlf(want));
    // owner_state() has TECH built in, so the expected state is written out for the other database
    // name.
    EXPECT_EQ(site.nxt(), crlf({"USER1", "TEC", ".001"}));
}

// On a file system that tells case apart, the name has to be looked up regardless of case. Entry
// .001 in the list shows that the file was found and read.
TEST(SearchReviewWhat, LowerCaseIndexFileNameIsFound) {
    Site site;
    site.door();
    site.file("DB/tech0.idx", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// The directory has a fitting name but does not count as an index file that was read. The old list
// therefore stays, whereas an empty regular file of that name would have cleared it.
TEST(SearchReviewWhat, DirectoryNamedLikeAnIndexFileIsNotRead) {
    Site site;
    site.door();
    site.dir().mkdir("DB/TECH0.IDX");
    site.state({".009"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    EXPECT_EQ(site.nxt(), owner_state({".009"}));
}

// Only TECH has a section and a door record, and the longer name still works with them. File
// names, heading and the second line of the state file use TECHNICAL in full, so TECH0.IDX is not
// read.
TEST(SearchReviewWhat, LongDatabaseNameUsesItsWholeNameForFiles) {
    Site site;
    site.door();
    site.file("DB/TECHNICAL0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA", "TECHNICAL"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECHNICAL", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), crlf({"USER1", "TECHNICAL", ".001"}));
}

TEST(SearchReviewWhat, ReplyTailFollowsTheClosingLines) {
    Site site("5", "73 de sysop");
    site.door();
    // The trailer file is named after KESO and the database name. Its line comes after the blank
    // line of the closing hint and before the tail line.
    site.file("KESOTECH.TRL", "Trailer!\r\n");
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    want.push_back("Trailer!");
    want.push_back("TECH 73 de sysop");
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The tail follows directly, because this short reply has no blank line at its end.
TEST(SearchReviewWhat, NoSearchCriteriaKeepsTheReplyTail) {
    Site site("5", "73 de sysop");
    site.door();
    ASSERT_EQ(site.run("WHAT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found", "TECH 73 de sysop"}));
}

// The old text must be gone completely; appending to U1.OUT would leave "old reply" in front of
// the heading.
TEST(SearchReviewWhat, OldReplyFileIsReplaced) {
    Site site;
    site.door();
    site.file("U1.OUT", "old reply\r\n");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
}

TEST(SearchReviewWhat, DateAndTimeHaveTheirFixedForms) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // Reads the file directly because reply() would replace the very characters that are tested
    // here.
    std::string raw = slurp(site.dir().file("U1.OUT"));
    const std::string lead = "A search of the TECH data at TEST SITE on ";
    // Must hold before the cuts below: it ensures that the text is at least as long as the lead,
    // so that substr() starts inside it and at the right place.
    ASSERT_EQ(raw.compare(0, lead.size(), lead), 0) << raw;
    // 22 is the length of the stamp: 10 for the date, 4 for " at " and 8 for the time.
    std::string stamp = raw.substr(lead.size(), 22);
    // MM-DD-YYYY at HH:MM:SS
    ASSERT_EQ(stamp.size(), 22u);
    // A 9 stands for any digit; each other character must be there as it is.
    const std::string shape = "99-99-9999 at 99:99:99";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        else
            EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
    // The offsets follow from the form: month at 0, day at 3, hour at 14, which is 10 for the date
    // and 4 for " at ".
    int month = std::stoi(stamp.substr(0, 2));
    int day = std::stoi(stamp.substr(3, 2));
    int hour = std::stoi(stamp.substr(14, 2));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_LE(hour, 23);
    // The line must end right behind the seconds, which rules out an AM/PM mark or a stray blank.
    EXPECT_EQ(raw.substr(lead.size() + 22, 2), "\r\n");
}

// Three blanks are not an empty line, so the missing comma makes it a bad one: the search ends and
// .002 is not reached.
TEST(SearchReviewWhat, LineOfBlanksOnlyIsBadFormat) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "X"), "   ", line(".002", "N0CALL", "X")}));
    ASSERT_EQ(site.run("WHAT X"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        X",
                                  "Sorry, Bad search format, try again"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "X") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// Only the reading is tolerant. The reply is expected with CRLF line ends whatever the index file
// uses.
TEST(SearchReviewWhat, IndexFilesWithLinuxLineEndsAreRead) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", line(".001", "N0CALL", "Antenna") + "\n" +
                                  line(".002", "W1AW", "Antenna") + "\n");
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna",
                                  "2      W1AW,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The last line is written without crlf(), so reading must not depend on a closing line end.
TEST(SearchReviewWhat, LastLineWithoutLineEndIsRead) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}) +
                                  line(".002", "W1AW", "Antenna"));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

TEST(SearchReviewWhat, TwoWordHeadingShowsTheWholeString) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    ASSERT_EQ(site.run("WHAT ANTENNA NOTES"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA NOTES", ""}));
}

// Nothing stands between the @ and the blank, so the reply name is empty and LO takes its place in
// both file names. Site::run() has U1 built in, hence the direct call.
TEST(SearchReviewWhat, EmptyReplyNameUsesLoFiles) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(
        run_request("quelvan", "!TECH @ <USER1> *WHAT ANTENNA", site.dir().path()).status,
        0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    // reply() reads U1.OUT only, so the clock of this file is masked by hand.
    EXPECT_EQ(mask_clock(slurp(site.dir().file("LO.OUT"))),
              index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(slurp(site.dir().file("LO.NXT")), owner_state({".042"}));
}

// Cutting 6.5 down to 6 would stop after four lines, where the count is 2 + 4 = 6. The fifth entry
// shows that the fraction is kept.
TEST(SearchReviewWhat, FractionalMaximumIsReachedAtTheNextWholeCount) {
    Site site("6.5");
    site.door();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // Heading and file heading count 2; shown lines bring it to 7, which
    // is the first count not below 6.5.
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012", ".013", ".014"}));
}

// The 150 lines that do not match are three times the maximum of 50 and still do not end the
// search, because only headings and shown lines count.
TEST(SearchReviewWhat, EveryLineOfALongIndexFileIsSearched) {
    Site site("50");
    site.door();
    std::vector<std::string> lines;
    // The tags run from .010 to .099 and then start again, so they repeat; that is harmless, as
    // these lines do not match.
    for (int i = 0; i < 150; ++i)
        lines.push_back(line(".0" + std::to_string(10 + i % 90), "N0CALL", "Other"));
    lines.push_back(line(".099", "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "99     N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

TEST(SearchReviewWhat, DosStyleDirectoryOfAnyCaseIsEnumerated) {
    // After the C++ escapes the section reads "data" and one backslash, followed by CRLF. The
    // server has to take the backslash as a directory separator.
    Site site("50", "NONE", "TECH data\\\r\n1000\r\n");
    site.door();
    site.dir().mkdir("data");
    // Written first and in mixed case, yet expected second: the order follows the digit, not the
    // time of creation or the case.
    site.file("data/Tech1.idx", crlf({line(".100", "N0CALL", "Antenna")}));
    site.file("data/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".100"}));
}

// ---------------------------------------------------------------------------
// Shown lines and list entries

TEST(SearchReviewShown, ShownNumberIsPaddedToFourAndKeepsTrailingBlanks) {
    Site site("50");
    site.door();
    // Columns 1 to 4 become the number padded to four. ".099" gives "99  " and the rest " B,X"
    // follows; ".05," gives "5   " and then "X", since the comma was the fourth column. The three
    // blanks at the end of the first line are kept.
    site.file("DB/TECH0.IDX", crlf({".000   A,X   ", ".099 B,X", ".05,X"}));
    site.file("DB/TECH9.IDX", crlf({".999C,X"}));
    ASSERT_EQ(site.run("WHAT X"), 0);
    std::vector<std::string> want{"",      kHeadingLine, "0      A,X   ", "99   B,X",
                                  "5   X", "",           kHeadingLine,    "999 C,X"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "X") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".000", ".099", ".05,", ".999"}));
}

// The shown number ends at the blank, so it is 42. The entry is made differently: the trailing
// blank goes, "000" is put in front, and a point plus the last three characters of "000.42" give
// "..42".
TEST(SearchReviewShown, IrregularTagGivesNumberAndSearchFormEntry) {
    Site site("50");
    site.door();
    // Columns 1-4: a point, 4, 2 and a blank.
    site.file("DB/TECH0.IDX", crlf({".42 N0CALL, Antenna"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "42  N0CALL, Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({"..42"}));
}

// The number starts after the point, skips leading blanks and ends at the first other character:
// "1A2" gives 1, "ABC" gives 0, " 12" gives 12 and "1 2" gives 1. The entries keep all three
// characters, since they name the data file, not a number.
TEST(SearchReviewShown, NumberReadingStopsAtTheFirstNonDigit) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({".1A2 P, Antenna", ".ABC Q, Antenna",
                                    ". 12 R, Antenna", ".1 2 S, Antenna"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"",
                                  kHeadingLine,
                                  "1    P, Antenna",
                                  "0    Q, Antenna",
                                  "12   R, Antenna",
                                  "1    S, Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".1A2", ".ABC", ". 12", ".1 2"}));
}

// Columns 1 to 4 are ",ANT". They hold no number, so 0 is shown, followed by the rest "ENNA X".
// The entry is a point and the last three of these columns, ".ANT", so the first character is
// lost.
TEST(SearchReviewShown, CommaInColumnOne) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({",ANTENNA X"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "0   ENNA X"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".ANT"}));
}

// The tag columns are "AX,A": 0 is shown, then "ntenna", and the entry is ".X,A". The columns are
// cut by position, without regard to where the comma stands.
TEST(SearchReviewShown, ShortTagWithCommaInsideColumnsOneToFour) {
    Site site("50");
    site.door();
    // The first comma stands in column 3, so "X," in the From part matches.
    site.file("DB/TECH0.IDX", crlf({"AX,Antenna"}));
    ASSERT_EQ(site.run("FROM X"), 0);
    std::vector<std::string> want{"", kHeadingLine, "0   ntenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "X") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".X,A"}));
}

TEST(SearchReviewShown, SearchFormEntryOfTagWithTrailingBlanksRemoved) {
    Site site("50");
    site.door();
    // "7  ," keeps its inner blanks: "." + last three of "0007  ,". ".5  "
    // loses its trailing blanks first: "." + last three of "000.5".
    site.file("DB/TECH0.IDX", crlf({"7  ,ANTENNA", ".5  , ANTENNA"}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".  ,", ".0.5"}));
}

// ---------------------------------------------------------------------------
// Index search: FROM

TEST(SearchReviewFrom, CallSignDirectlyBeforeTheCommaMatches) {
    Site site("50");
    site.door();
    // FROM searches for the word with a comma added, here "CALL,", so the word may be the end of a
    // call sign but must touch the comma. The blank in .002 breaks that. Entry .003 fails because
    // FROM does not upper case the index line, unlike WHAT with the subject.
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL ", "Antenna"),
                    line(".003", "n0call", "Antenna"), line(".004", "W1AW", "Antenna")}));
    ASSERT_EQ(site.run("FROM CALL"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "CALL") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// The command word itself is in lower case as well and must be recognised.
TEST(SearchReviewFrom, LowerCaseWordOnTheRequestLineIsUpperCased) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("from n0call"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "N0CALL") + crlf(want));
}

TEST(SearchReviewFrom, OnlyTheTextUpToTheFirstCommaCounts) {
    Site site("50");
    site.door();
    // The first line has "N0CALL," only after its first comma, where FROM no longer looks. The
    // second has it on both sides, and the one in front is enough.
    site.file("DB/TECH0.IDX", crlf({".001   AB, N0CALL, x", ".002   N0CALL,N0CALL,"}));
    ASSERT_EQ(site.run("FROM N0CALL"), 0);
    std::vector<std::string> want{"", kHeadingLine, "2      N0CALL,N0CALL,"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "N0CALL") + crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

// WHAT would stop with the sorry line at ".001   N0CALL". FROM only skips it, so the match after
// it is found.
TEST(SearchReviewFrom, LinesWithoutCommaNeverMatchAndAreNoBadFormat) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({".001   N0CALL", "", line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("FROM N0CALL"), 0);
    std::vector<std::string> want{"", kHeadingLine, "2      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "N0CALL") + crlf(want));
}

// The comma is added once, after the last word, giving "ANN SMITH,". The two blanks in .002 are
// not treated as one.
TEST(SearchReviewFrom, MultiWordFromStringEndsWithTheComma) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({".001   ANN SMITH, notes", ".002   ANN  SMITH, notes"}));
    ASSERT_EQ(site.run("FROM ANN SMITH"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      ANN SMITH, notes"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANN SMITH") + crlf(want));
}

// With the added comma the search is for "N0CALL,,", but the searched text stops at the first
// comma and so cannot hold two. The reply shows the string as typed, without the added comma.
TEST(SearchReviewFrom, WordEndingInACommaCannotMatch) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({".001   N0CALL,, x"}));
    ASSERT_EQ(site.run("FROM N0CALL,"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of N0CALL,", ""}));
}

// The second line would match the saved W1AW, so its absence shows that the saved string plays no
// part.
TEST(SearchReviewFrom, SavedStringIsNotUsedButWordsAre) {
    Site site("50");
    site.door("W1AW");
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "x"), line(".002", "W1AW", "y")}));
    ASSERT_EQ(site.run("FROM N0CALL"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// WHAT falls back on the saved string when there are no words, FROM does not. The request is
// answered like an unknown command, and no state file is made although an index file is there.
TEST(SearchReviewFrom, FromWithoutWordsIsNotASearch) {
    Site site;
    site.door("N0CALL");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("FROM"), 0);
    EXPECT_EQ(site.reply(), crlf({"*** What?", "TECH ? for help"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

TEST(SearchReviewFrom, NothingFoundText) {
    Site site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("FROM W1AW"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of W1AW", ""}));
    // As with WHAT, an index file was read, so the list is replaced by an empty one.
    EXPECT_EQ(site.nxt(), owner_state({}));
}

// ---------------------------------------------------------------------------
// Text search: FIND, TEXT

class TextSite : public Site {
  public:
    using Site::Site;
    // Writes the data file that belongs to a read list entry: data(1, ...) makes DB/TECH.001, the
    // file for entry .001. The number is padded with zeros to three digits because the entry is
    // the file extension.
    void data(int number, const std::string& content) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", number);
        file(std::string("DB/TECH") + tag, content);
    }
};

// Both empty strings at the end are expected, so the reply closes with two blank lines. Unlike a
// successful search, it has no closing hint.
std::string no_files(const std::string& search) {
    return crlf({"No files found that matched " + search,
                 "in the database at TEST SITE on MM-DD-YYYY at HH:MM:SS", "", ""});
}

// For each entry FIND searches the data file and, on a match, shows the line with that tag from
// the index file. The reply has no heading, and the rewritten list keeps only the matching
// entries, so .002 can't be found by a further FIND.
TEST(SearchReviewFind, NarrowsTheReadListToMatchingFiles) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two"),
                    line(".003", "K1ABC", "Three")}));
    site.data(1, "An antenna for forty metres\r\n");
    site.data(2, "Nothing here\r\n");
    site.data(3, "ANTENNA again\r\n");
    site.state({".001", ".002", ".003"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    // The empty string at the end comes in addition to the one that starts the hint, so two blank
    // lines follow the results.
    std::vector<std::string> want{"1      N0CALL,        One",
                                  "3      K1ABC,        Three", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".003"}));
}

TEST(SearchReviewFind, TextIsTheSameAsFind) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(1, "nothing\r\n");
    site.data(2, "a dipole antenna\r\n");
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("TEXT antenna"), 0);
    std::vector<std::string> want{"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

// Neither the order in the index file nor that of the tags matters. The new list keeps the order
// too, so a later command goes through the files in the same sequence.
TEST(SearchReviewFind, ResultsFollowTheOrderOfTheReadList) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "A", "One"), line(".002", "B", "Two"),
                                    line(".003", "C", "Three")}));
    site.data(1, "X\r\n");
    site.data(2, "X\r\n");
    site.data(3, "X\r\n");
    site.state({".003", ".001", ".002"});
    ASSERT_EQ(site.run("FIND X"), 0);
    std::vector<std::string> want{"3      C,        Three", "1      A,        One",
                                  "2      B,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".003", ".001", ".002"}));
}

// Without a match the state file is not rewritten at all. A rewrite would drop the blanks after
// .001 and the line that is no entry, as happens when something is found.
TEST(SearchReviewFind, NothingMatchingLeavesTheReadListUnchanged) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "Nothing here\r\n");
    // An odd but valid read state file: it must stay byte for byte.
    site.file("U1.NXT", "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA"));
    EXPECT_EQ(site.nxt(), "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n");
}

TEST(SearchReviewFind, NothingMatchingKeepsTheReplyTail) {
    TextSite site("50", "73");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "Nothing here\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA") + crlf({"TECH 73"}));
}

// FIND searches only the files on a read list. The data file contains the word, but without a list
// it is not looked at, and no list is started.
TEST(SearchReviewFind, WithoutReadListGivesNoMoreFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// The second line of the state file names WX while the request is for TECH, so the list does not
// count and its file is removed.
TEST(SearchReviewFind, ReadListOfAnotherDatabaseIsGoneAndGivesNoMoreFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER1", "WX");
    ASSERT_EQ(site.run("TEXT ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// Here the first line differs: the list belongs to USER2 and the request comes from USER1. The
// tail is still added to the short reply.
TEST(SearchReviewFind, ReadListOfAnotherDoorIsGoneAndGivesNoMoreFound) {
    TextSite site("50", "73");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER2");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found", "TECH 73"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// There is no read list in this site, so checking for the list first would give "No more found"
// instead.
TEST(SearchReviewFind, NoWordsAndNoSavedStringGivesNoSearchCriteriaBeforeTheListCheck) {
    TextSite site("50");
    site.door();
    ASSERT_EQ(site.run("FIND"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
    ASSERT_EQ(site.run("TEXT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
}

TEST(SearchReviewFind, SavedStringIsUsedWithoutWords) {
    TextSite site("50");
    // The two leading blanks must go for a match, since the data has only one blank before
    // "dipole". The blanks between the words stay exact, which is why the second file, with two,
    // is no match.
    site.door("  DIPOLE ANTENNA");
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(1, "a dipole antenna\r\n");
    site.data(2, "a dipole  antenna\r\n");
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// FIND upper cases the text of the data file but uses the saved string as it stands, so "antenna"
// is compared with "ANTENNA". Words from the request line are not affected, because they are upper
// cased on the way in.
TEST(SearchReviewFind, LowerCaseSavedStringNeverMatchesTheUpperCasedText) {
    TextSite site("50");
    site.door("antenna");
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "antenna\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND"), 0);
    EXPECT_EQ(site.reply(), no_files("antenna"));
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// Covers the two edges of a file: a match that ends on the last byte, and a file that consists of
// nothing but the match.
TEST(SearchReviewFind, WordAtTheVeryEndOfAFileWithoutLineEndIsFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(1, "ends with ANTENNA");
    site.data(2, "X");
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // The first FIND narrowed the list to .001, so it has to be written again before .002 can be
    // searched.
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND X"), 0);
    want = {"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// The two words are separated by CR and LF here, and neither counts as the one blank of the search
// string.
TEST(SearchReviewFind, WordsAcrossALineEndDoNotMatchAMultiWordString) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "antenna\r\nnotes\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND ANTENNA NOTES"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA NOTES"));
}

TEST(SearchReviewFind, MissingDataFilesAreSkippedSilently) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(2, "ANTENNA\r\n");
    site.dir().mkdir("DB/TECH.003");
    // None of these but .002 names a readable data file: .001 has none, .003 is a directory, ".*"
    // must not be taken as a wildcard and "./X" leads nowhere. They are left out of the reply and
    // dropped from the new list, without an error.
    site.state({".001", ".003", ".002", ".*", "./X"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

TEST(SearchReviewFind, LinesWithoutAPointAreNotEntriesAndTrailingBlanksGo) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(1, "ANTENNA\r\n");
    site.data(2, "ANTENNA\r\n");
    // "002", the empty line and "rubbish" have no point and are passed over; ".001   " loses its
    // blanks before it is used in a file name. Since something matched, the list is written anew
    // and holds just the two plain entries.
    site.file("U1.NXT", "USER1\r\nTECH\r\n002\r\n\r\n.001   \r\nrubbish\r\n.002\r\n");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", "2      W1AW,        Two",
                                  ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002"}));
}

// The line has a point, so it is an entry, but its blanks become part of the file name and no such
// data file exists. Nothing matches, so the list stays as it was.
TEST(SearchReviewFind, LeadingBlanksOfAnEntryStay) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({"  .001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA"));
    EXPECT_EQ(site.nxt(), owner_state({"  .001"}));
}

// In FIND the maximum only adds a warning; all seven results are shown. It appears when the number
// of matches is greater than the maximum minus one, and prints the configured value with its
// fraction.
TEST(SearchReviewFind, FractionalMaximumInTheWarning) {
    TextSite site("7.5");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 7; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        // This short form has one blank after the tag, so .001 is shown as "1", three blanks of
        // padding, that one blank and "X,".
        index.push_back(std::string(tag) + " X,");
        entries.push_back(tag);
        want.push_back(std::to_string(i) + "    X,");
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    // 7 is greater than 7.5 - 1.
    want.push_back("Kesotech found more files than the sysops maximum of  7.5");
    want.push_back("Searching for ANTENNA");
    want.push_back("Please re-try request using a narrower search criteria ");
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// Entries are not compared with each other, so a repeated one is searched, shown and written
// again.
TEST(SearchReviewFind, DuplicateEntriesAreSearchedAndListedTwice) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001", ".001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1      N0CALL,        One",
                                  "1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".001", ".001"}));
}

TEST(SearchReviewFind, SevenWordsSearchForTheFirstSix) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    // The text has an x where the seventh word would stand, so it matches only if G is dropped.
    site.data(1, "a b c d e f x\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND A B C D E F G"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// An entry need not be a number. Its first character after the point picks the index file, 1 for
// TECH1.IDX, and the entry as a whole is the extension of the data file.
TEST(SearchReviewFind, ReadListLeftByAListingFormEntryIsSearched) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH1.IDX", crlf({".1A2 X, odd tag"}));
    site.file("DB/TECH.1A2", "ANTENNA\r\n");
    site.state({".1A2"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1    X, odd tag", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".1A2"}));
}

// The entry .abc does not reach TECH.ABC, although a file whose name is in lower case is found for
// an ordinary entry. So ignoring case works on the name on disk and not on the entry.
TEST(SearchReviewFind, LowerCaseEntryNeverPassesTheExistsTest) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH.ABC", "ANTENNA\r\n");
    site.file("U1.NXT", "USER1\r\nTECH\r\n.abc\r\n");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA"));
    EXPECT_EQ(site.nxt(), "USER1\r\nTECH\r\n.abc\r\n");
}

// Without a second line there is no database name to compare, so the file is treated like a list
// of another database and removed.
TEST(SearchReviewFind, ReadStateFileWithOnlyTheDoorLineGivesNoMoreFound) {
    TextSite site("50");
    site.door();
    site.data(1, "ANTENNA\r\n");
    site.file("U1.NXT", "USER1\r\n");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

TEST(SearchReviewFind, LowerCaseDataFileNameIsFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.file("DB/tech.001", "ANTENNA\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001"}));
}

// Entry .002 has a matching data file but no line in the index. It stays in the new list, and the
// reply says nothing about it, so the list may hold more entries than the lines shown.
TEST(SearchReviewFind, MatchWithoutIndexLineJoinsTheListUnshown) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.data(2, "ANTENNA\r\n");
    site.state({".002", ".001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002", ".001"}));
}

TEST(SearchReviewFind, OnlyMatchWithoutIndexLineStillGivesTheClosingLines) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(2, "ANTENNA\r\n");
    site.state({".002"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    // Nothing is shown, but one file matched, so this is not the "No files found" case: the reply
    // is two blank lines and then the hint.
    std::vector<std::string> want{""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

TEST(SearchReviewFind, FirstIndexLineOfTheTagIsShown) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".0011", "X", "Not this"), line(".001", "N0CALL", "First"),
                    line(".001", "W1AW", "Second")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    // ".0011" has columns 1-4 ".001" too, and stands first.
    std::vector<std::string> want{"1   1   X,        Not this", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// The digit after the point selects the file: .250 is looked up in TECH2.IDX. The line with the
// same tag in TECH0.IDX is a decoy that must not be shown.
TEST(SearchReviewFind, IndexLineComesFromTheTagsHundred) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".250", "WRONG", "File")}));
    site.file("DB/TECH2.IDX",
              crlf({line(".249", "N0CALL", "Other"), line(".250", "N0CALL", "Right")}));
    site.data(250, "ANTENNA\r\n");
    site.state({".250"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"250    N0CALL,        Right", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// Entry .105 needs TECH1.IDX, which does not exist. A missing data file is skipped, but a missing
// index file for a matching entry ends the run with status 1, so .002 is not searched and the
// closing lines are not written.
TEST(SearchReviewFind, MissingIndexFileEndsTheRunThroughTheErrorHandler) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.data(105, "ANTENNA\r\n");
    site.data(2, "ANTENNA\r\n");
    site.state({".001", ".105", ".002"});
    EXPECT_EQ(site.run("FIND ANTENNA"), 1);
    EXPECT_EQ(site.reply(), crlf({"1      N0CALL,        One"}));
    std::string log = slurp(site.dir().file("ERROR.LOG"));
    EXPECT_EQ(
        log,
        crlf({"*** Quelvan *** Execution error # 53", "File NOT found",
              "Last file opened DB/TECH1.IDX",
              "------------------------------------------------------------------"}));
    // What was written to the read state file before the failure stays.
    EXPECT_EQ(site.nxt(), owner_state({".001", ".105"}));
}

// The warning needs more than 20 - 1 = 19 matches, so 19 is the largest number without one.
TEST(SearchReviewFind, NineteenMatchesWithMaximumTwentyGiveNoWarning) {
    TextSite site("20");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 19; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X, subject");
        entries.push_back(tag);
        // The number is padded to four and the index line adds one blank, so one digit is followed
        // by four blanks and two digits by three.
        want.push_back(std::to_string(i) + (i < 10 ? "    X, subject" : "   X, subject"));
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state(entries));
}

// One match more than in the test before: 20 is greater than 19, so the warning comes although the
// maximum is just reached and not passed. It stands directly after the results, ahead of the blank
// line.
TEST(SearchReviewFind, TwentyMatchesWithMaximumTwentyGiveTheWarning) {
    TextSite site("20");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 20; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X, subject");
        entries.push_back(tag);
        want.push_back(std::to_string(i) + (i < 10 ? "    X, subject" : "   X, subject"));
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    want.push_back("Kesotech found more files than the sysops maximum of  20");
    want.push_back("Searching for ANTENNA");
    want.push_back("Please re-try request using a narrower search criteria ");
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state(entries));
}

// Five matches beyond the maximum are still shown and kept on the list. FIND and TEXT do not stop
// at the limit, in contrast to WHAT, which ends the search there.
TEST(SearchReviewFind, TwentyFiveMatchesAreAllShownBeforeTheWarning) {
    TextSite site("20");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 25; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X, subject");
        entries.push_back(tag);
        want.push_back(std::to_string(i) + (i < 10 ? "    X, subject" : "   X, subject"));
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run("TEXT ANTENNA"), 0);
    want.push_back("Kesotech found more files than the sysops maximum of  20");
    want.push_back("Searching for ANTENNA");
    want.push_back("Please re-try request using a narrower search criteria ");
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state(entries));
}

// The word at the start of the warning is "Keso" plus the database name in lower case, so
// TECHNICAL gives "Kesotechnical". Five matches are enough, as 5 is greater than 5 - 1.
TEST(SearchReviewFind, WarningUsesTheLowerCaseDatabaseTagOfALongName) {
    TextSite site("5", "NONE", "TECH DB/\r\n1000\r\n");
    site.door();
    std::vector<std::string> entries;
    std::vector<std::string> index;
    for (int i = 1; i <= 5; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        entries.push_back(tag);
        index.push_back(std::string(tag) + " X, s");
        // data() builds names with TECH, so the files of the longer name are written directly.
        site.file(std::string("DB/TECHNICAL") + tag, "word\r\n");
    }
    site.file("DB/TECHNICAL0.IDX", crlf(index));
    std::vector<std::string> lines{"USER1", "TECHNICAL"};
    append(lines, entries);
    site.file("U1.NXT", crlf(lines));
    ASSERT_EQ(site.run("FIND WORD", "TECHNICAL"), 0);
    std::vector<std::string> want{
        "1    X, s",
        "2    X, s",
        "3    X, s",
        "4    X, s",
        "5    X, s",
        "Kesotechnical found more files than the sysops maximum of  5",
        "Searching for WORD",
        "Please re-try request using a narrower search criteria ",
        ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // All five entries match, so the rewritten list equals the one that was put in.
    EXPECT_EQ(site.nxt(), crlf(lines));
}

// The cap of 100 entries is separate from the configured maximum, which is set to 200 so that no
// warning appears. Entries .101 to .150 would match as well but are not searched, and they are
// lost from the rewritten list.
TEST(SearchReviewFind, OnlyTheFirstHundredEntriesAreSearched) {
    TextSite site("200");
    site.door();
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 150; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        (i < 100 ? index0 : index1).push_back(std::string(tag) + " X,");
        entries.push_back(tag);
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index0));
    site.file("DB/TECH1.IDX", crlf(index1));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    for (int i = 1; i <= 100; ++i) {
        std::string number = std::to_string(i);
        // Pads the number to the four columns of a shown line, so that 100 is followed by one
        // blank of padding and the one from the index line.
        number.resize(4, ' ');
        want.push_back(number + " X,");
    }
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    std::vector<std::string> first(entries.begin(), entries.begin() + 100);
    EXPECT_EQ(site.nxt(), owner_state(first));
}

// A junk line stands before each entry. If lines were counted, the search would end after 50
// entries; instead .100 is still included and .101 is the first one left out.
TEST(SearchReviewFind, HundredCountsEntriesNotLines) {
    TextSite site("200");
    site.door();
    std::vector<std::string> lines{"USER1", "TECH"};
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    for (int i = 1; i <= 101; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        lines.push_back("junk");
        lines.push_back(tag);
        (i < 100 ? index0 : index1).push_back(std::string(tag) + " X,");
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index0));
    site.file("DB/TECH1.IDX", crlf(index1));
    site.file("U1.NXT", crlf(lines));
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::string state = site.nxt();
    EXPECT_NE(state.find(".100\r\n"), std::string::npos);
    EXPECT_EQ(state.find(".101"), std::string::npos);
}

TEST(SearchReviewFind, ChainOfSearchesNarrowsStepByStep) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna one"),
                                    line(".002", "W1AW", "Antenna two"),
                                    line(".003", "K1ABC", "Antenna three")}));
    site.data(1, "yagi\r\n");
    site.data(2, "dipole\r\n");
    site.data(3, "yagi dipole\r\n");
    // No state() call comes before this: the list is made by WHAT and handed from run to run
    // through U1.NXT.
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002", ".003"}));
    ASSERT_EQ(site.run("FIND YAGI"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".003"}));
    // Entry .002 also contains "dipole", but the search for YAGI has already removed it, so only
    // .003 remains.
    ASSERT_EQ(site.run("TEXT DIPOLE"), 0);
    std::vector<std::string> want{"3      K1ABC,        Antenna three", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
    // A search without a match keeps the last list, so the user can try another word on the same
    // files.
    ASSERT_EQ(site.run("FIND QUAD"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
}

// A list that exists but is empty counts as a list: FIND answers that no files matched, not "No
// more found" as it does without one. The state file stays, still with its two leading lines.
TEST(SearchReviewFind, EmptyReadListFindsNothing) {
    TextSite site("50");
    site.door();
    site.state({});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), no_files("ANTENNA"));
    EXPECT_EQ(site.nxt(), owner_state({}));
}

}  // namespace
}  // namespace quelvan::test
