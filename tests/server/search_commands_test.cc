// The search commands (WHAT, W, FROM, FIND, TEXT) run in this process on a
// site held in memory; whole reply files and read state files are compared
// byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test {
namespace {

// Stands above the shown lines of each index file that has a match, after a blank line. A text
// search shows its lines without it.
const char kHeadingLine[] = "File   From           Subject";

// The lines that close a search which listed something.
std::vector<std::string> closing_with_hint() {
    // The block opens and ends with a blank line, which doubles the blank line of whatever stands
    // before it: after max_warning(), or after the "" that text search replies put behind their
    // last shown line, two blank lines are expected. The blank at the end of the "Num Num" line is
    // part of the reply and must stay.
    return {"",
            "To read all the above files enter ALL at this time",
            "To read the Next ( or first ) file enter NEXT at this time",
            "To read individual files enter READ  Num Num Num Num Num ",
            "Num is the left most number seen above, enter from 1 up to 5 at a time",
            ""};
}

// The warning of an index search that stopped at the maximum; it stands between the last shown
// line and the closing lines. The doubled blanks after "sysop" and "reached," are compared like
// all other bytes. A text search words its warning differently, so its tests write those lines out
// themselves.
std::vector<std::string> max_warning() {
    return {
        "", "The maximum filesize set by the sysop  has been reached,  more files are",
        "probably available if you narrow the search criteria in the next request", ""};
}

// Builds an expected reply in the order of its parts; the vector `more` is copied and stays
// usable.
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Used only for searches that listed something: the nothing-found reply says "of the TECH data"
// without "selected", so tests of it spell out both lines. `search` must be the string as the
// server shows it, which is upper case for words from the request line but unchanged for a saved
// string. The letters in place of date and time match what reply() yields after masking the clock.
std::string index_heading(const std::string& db, const std::string& search) {
    return crlf({"A search of the selected " + db +
                     " data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                 "for { " + search + " } found the following "});
}

// A site with one database (TECH by default) whose files live in DB/, a door
// file USER1.BAT with the database's record, and reply name U1, run in
// this process on files held in memory.
class Site {
  public:
    // `sections` goes into the file just before "EOF", so it has to end with its own line end.
    // `maximum` is text and not a number, which lets a test configure "6.5". No door file is
    // written here; a test calls door() before its first run.
    explicit Site(const std::string& maximum = "5", const std::string& tail = "NONE",
                  const std::string& sections = "TECH DB/\r\n1000\r\n")
        : site_(SiteBuilder()
                    .file("QUELVAN.CFG", "Test Site\r\n \r\n \r\n" + maximum + "\r\n" +
                                             tail + "\r\n" + sections + "EOF\r\n")
                    .dir("DB")) {}

    // The door file with a record for `key` (four characters, blank padded)
    // and the given saved search string in column 25.
    void door(const std::string& saved = "", const std::string& key = "TECH") {
        // The record holds at most four characters of the key, padded to five columns: "TECH"
        // becomes "TECH ", "TEC" becomes "TEC  " and a longer key is cut. Five columns of name,
        // five of "1    " and fourteen blanks make 24, which puts the saved string in column 25.
        std::string name = key.substr(0, 4);
        name.resize(5, ' ');
        std::string record = name + "1    " + std::string(14, ' ') + saved;
        // The @GOTO line, the label and the server's argument use the whole key; only the record
        // is cut to four characters. Calling door() again replaces the file.
        site_.write("USER1.BAT", "@GOTO " + key + "\r\n" + record + "\r\n:" + key +
                                     "\r\n@ECHO OFF\r\nQUELVAN !" + key +
                                     " @%1 %2 %3 %4 %5 %6 %7 %8 %9\r\nEXIT\r\n");
    }

    // Replaces the reading list of reply name U1. With the defaults the list belongs to the door
    // and database that run() uses; another owner or database makes it a foreign list. An empty
    // `entries` still writes a file, which is a different state from having none.
    void state(const std::vector<std::string>& entries,
               const std::string& owner = "USER1", const std::string& db = "TECH") {
        site_.write("U1.NXT", read_state_text(owner, db, entries));
    }

    // The path is taken from the site's top, so files of the database need their "DB/" in front.
    // Text goes in as given, which lets a test leave out the last line end or use bare line feeds.
    void file(const std::string& name, const std::string& content) {
        site_.write(name, content);
    }
    // Gives a directory a name that the server would expect to be a file, or adds a second
    // database directory beside DB.
    void mkdir(const std::string& name) { site_.file_system().dirs.insert(name); }

    // Runs the server on "!db @U1 <USER1> *command" and returns the exit status.
    int run(const std::string& command, const std::string& db = "TECH") {
        // The command follows the "*", after the database, the reply name and the door in angle
        // brackets. Reply name and door are fixed here because reply(), nxt() and state() are tied
        // to the U1 files and to USER1.
        return run_line("!" + db + " @U1 <USER1> *" + command);
    }
    // For request lines that run() cannot form, such as one with an empty reply name. The site's
    // files stay as the run left them, so a second call continues from there.
    int run_line(const std::string& tail) { return site_.quelvan(tail).status; }

    // The reply holds the time of the run, so it is masked before comparing. A test of the time
    // itself has to use read("U1.OUT").
    std::string reply() const { return mask_clock(read("U1.OUT")); }
    // Gives "" for a missing file and for an empty one alike; has("U1.NXT") tells the two apart.
    std::string nxt() const { return read("U1.NXT"); }
    bool has(const std::string& name) const { return site_.exists(name); }
    // A file's bytes, "" when it is missing.
    std::string read(const std::string& name) const {
        return site_.read(name).value_or("");
    }

  private:
    // Holds the files between runs, which is how a search and the NEXT or FIND after it work on
    // the same list. Each test makes its own Site, so nothing passes from one test to another.
    InProcessSite site_;
};

// The file expected after a run for USER1 on TECH. With no entries it still stands for an existing
// file, the one left by a search that found nothing. Tests on another database write their lines
// out instead.
std::string owner_state(const std::vector<std::string>& entries) {
    return read_state_text("USER1", "TECH", entries);
}

// The usual index line: tag, three blanks, call sign and comma, eight blanks,
// subject.
std::string line(const std::string& tag, const std::string& call,
                 const std::string& subject) {
    // With a four-character tag the shown form follows from columns 1-4: line(".042", "N0CALL",
    // "Antenna") is shown as "42" padded to four columns, then the rest of the line from column 5
    // unchanged. That gives five blanks between "42" and the call sign.
    return tag + "   " + call + "," + std::string(8, ' ') + subject;
}

// One case of a search: the site's configuration and door record, the
// files laid out before the run, the read state file (when there is one),
// the command, and the reply and read state file after it. kUnchecked
// leaves a file unchecked; kMissing says it must not exist.
struct Config {
    // Text and not a number, passed on to Site as written. With 5, an index search shows three
    // lines from a single index file, so cases that expect more set "50".
    std::string maximum = "5";
    // "NONE" gives a reply without a tail line. Any other text is expected as the last line, after
    // the database name: "73" gives "TECH 73".
    std::string tail = "NONE";
    // The same section as Site's default. Each value ends in its line end, as "EOF" is put
    // directly behind it.
    std::string sections = "TECH DB/\r\n1000\r\n";
};

// Door{} still writes a door file, with an empty saved string. Leaving the optional empty in a
// SearchCase writes none.
struct Door {
    std::string saved;
    std::string key = "TECH";
};

// These two are compared as plain strings, so they must differ from any real file content. They
// have to stay above the case tables: objects in one source file are initialised from top to
// bottom, and the tables copy them.
const std::string kUnchecked = "(not checked)";
// Has its meaning only as the expected read list. In the reply field it would be compared as
// ordinary text.
const std::string kMissing = "(no such file)";

// The tables fill the fields by position, so a new field in the middle would shift every case. Put
// it at the end with a default, or change all tables.
struct SearchCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    Config config;
    std::optional<Door> door;
    // Written in this order, after the door file and before `state`. A read state file with odd
    // content is given here as raw bytes under "U1.NXT", with `state` left empty so that it is not
    // overwritten.
    std::vector<std::pair<std::string, std::string>> files;
    // No value means that no read state file is written; an empty vector writes one without
    // entries. FIND answers "No more found" to the first and "No files found" to the second.
    std::optional<std::vector<std::string>> state;
    std::string command;
    std::string reply;
    // The whole expected U1.NXT, not only the entries, or one of the two marker strings.
    std::string read_list;
};

// The data file of file number `number` in DB/.
std::string data_file(int number) {
    // "DB/TECH.001" takes 11 characters and the closing zero, so the 16 bytes are enough for
    // three-digit numbers. The number is filled up with zeros: 1 gives ".001".
    char name[16];
    std::snprintf(name, sizeof name, "DB/TECH.%03d", number);
    return name;
}

// Lays out the site, runs one command and compares what it left. Every case expects exit status 0,
// so a run that ends through the error handler needs its own test.
void check(const SearchCase& c) {
    Site site(c.config.maximum, c.config.tail, c.config.sections);
    if (c.door)
        site.door(c.door->saved, c.door->key);
    // The order matters for names used twice: an entry here replaces a file written by door(), and
    // state() below replaces a "U1.NXT" given here.
    for (const auto& [name, bytes] : c.files)
        site.file(name, bytes);
    if (c.state)
        site.state(*c.state);
    // After a failed run the files say little, so the check stops. ASSERT leaves only this
    // function, not its caller, and needs the function to return void.
    ASSERT_EQ(site.run(c.command), 0);
    if (c.reply != kUnchecked) {
        EXPECT_EQ(site.reply(), c.reply);
    }
    // Existence is asked for directly, because nxt() gives "" for a missing file and could not
    // tell it from an empty one.
    if (c.read_list == kMissing) {
        EXPECT_FALSE(site.has("U1.NXT"));
    } else if (c.read_list != kUnchecked) {
        EXPECT_EQ(site.nxt(), c.read_list);
    }
}

// Ends each parameterised test's name with the case's name in place of its index, so adding a case
// in the middle of a table renames no other test.
std::string case_name(const ::testing::TestParamInfo<SearchCase>& info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Index search: WHAT, W

TEST(WhatSearch, NothingFoundReplacesTheReadListWithAnEmptyOne) {
    // The index file was read, though nothing in it matched, and that is enough to drop the old
    // entries .001 and .002. Without an index file the old list would stay.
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

// The search heading and the file heading count against the maximum as well. With 5 that leaves
// room for three of the ten matches: 2 + 3 = 5.
TEST(WhatSearch, MaximumFiveWithTenMatchesShowsThree) {
    Site site;
    site.door();
    std::vector<std::string> lines;
    // One digit is appended to ".01", giving .010 to .019. More than ten lines would make the tag
    // longer than its four columns.
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "10     N0CALL,        Antenna",
                                  "11     N0CALL,        Antenna",
                                  "12     N0CALL,        Antenna"};
    // The warning comes before the closing lines, which are shown even though the search was cut
    // short.
    append(want, max_warning());
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    // Only lines that were shown enter the list; the seven matches left out are not reachable by
    // NEXT.
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// Taken literally, a maximum of 2 would be used up by the two headings and show no match. The
// result has to equal that of the test before, where the maximum is 5.
TEST(WhatSearch, MaximumBelowFiveCountsAsFive) {
    Site site("2");
    site.door();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// TECH0.IDX begins with the name TEC, so a search for files by prefix alone would also pick up
// .002. Only a digit may stand between the database name and ".IDX".
TEST(WhatSearch, ShorterDatabaseNameDoesNotReadLongerNamesFiles) {
    Site site("50", "NONE", "TEC DB/\r\n1000\r\n");
    site.door("", "TEC");
    site.file("DB/TEC0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA", "TEC"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TEC", "ANTENNA") + crlf(want));
    // Written out because owner_state() always names TECH.
    EXPECT_EQ(site.nxt(), crlf({"USER1", "TEC", ".001"}));
}

// The name fits the database's index files, but it is a directory. It must count as no index file
// at all, without ending the run in an error.
TEST(WhatSearch, DirectoryNamedLikeAnIndexFileIsNotRead) {
    Site site;
    site.door();
    site.mkdir("DB/TECH0.IDX");
    site.state({".009"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    // As no index file was read, the earlier list stays. An empty but real index file would have
    // replaced it by an empty list.
    EXPECT_EQ(site.nxt(), owner_state({".009"}));
}

// The configuration section and the door record both say TECH, and the request for TECHNICAL is
// still served through them. The file names come from the whole name, so TECHNICAL0.IDX is read
// and TECH0.IDX is not. The heading and the read state file show the whole name too.
TEST(WhatSearch, LongDatabaseNameUsesItsWholeNameForFiles) {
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

// Two things follow the closing lines, in this order: the content of the trailer file, then the
// configured tail with the database name before it. The trailer file lies in the site's top and
// not in DB/.
TEST(WhatSearch, ReplyTailFollowsTheClosingLines) {
    Site site("5", "73 de sysop");
    site.door();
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

// The other tests see masked clock text, so a wrong date format could go unnoticed there. This one
// checks the raw bytes for shape and range; the time of the run itself is not compared.
TEST(WhatSearch, DateAndTimeHaveTheirFixedForms) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // Read directly, as reply() would replace the digits under test.
    std::string raw = site.read("U1.OUT");
    const std::string lead = "A search of the TECH data at TEST SITE on ";
    // Everything below relies on the stamp starting right after this text. A reply shorter than
    // the text would make the substr call throw, so the test stops here instead.
    ASSERT_EQ(raw.compare(0, lead.size(), lead), 0) << raw;
    std::string stamp = raw.substr(lead.size(), 22);
    // MM-DD-YYYY at HH:MM:SS
    ASSERT_EQ(stamp.size(), 22u);
    // A 9 stands for any digit; every other character must appear as it is. Ten characters of
    // date, four of " at " and eight of time make the 22 cut out above.
    const std::string shape = "99-99-9999 at 99:99:99";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        else
            EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
    // The offsets follow from the shape: month at 0, day at 3 and hour at 14, which is ten
    // characters of date and four of " at ".
    int month = std::stoi(stamp.substr(0, 2));
    int day = std::stoi(stamp.substr(3, 2));
    int hour = std::stoi(stamp.substr(14, 2));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_LE(hour, 23);
    // The stamp must be followed at once by the line end, so seconds with a fraction or an AM/PM
    // mark would fail.
    EXPECT_EQ(raw.substr(lead.size() + 22, 2), "\r\n");
}

// An "@" with nothing behind it selects the name LO for both the reply and the read state file.
TEST(WhatSearch, EmptyReplyNameUsesLoFiles) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run_line("!TECH @ <USER1> *WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    // reply() and nxt() look at the U1 files, so this test reads the LO files itself and masks the
    // clock by hand.
    EXPECT_EQ(mask_clock(site.read("LO.OUT")),
              index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.read("LO.NXT"), owner_state({".042"}));
}

// Shows that the count is compared with "not below" and not with "equal", as a whole count never
// equals 6.5. At four shown lines the count is 6 and the search goes on; the fifth match is still
// listed.
TEST(WhatSearch, FractionalMaximumIsReachedAtTheNextWholeCount) {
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

TEST(WhatSearch, EveryLineOfALongIndexFileIsSearched) {
    Site site("50");
    site.door();
    std::vector<std::string> lines;
    // 10 + i % 90 runs from 10 to 99 and starts again, which keeps each tag at four columns. The
    // tag .099 therefore also occurs on an "Other" line, and only the line that matches may be
    // shown.
    for (int i = 0; i < 150; ++i)
        lines.push_back(line(".0" + std::to_string(10 + i % 90), "N0CALL", "Other"));
    lines.push_back(line(".099", "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "99     N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The configuration names the directory with a backslash, and one index file has a name in mixed
// case. Both files must be found and taken in name order, although Tech1.idx is written first.
TEST(WhatSearch, DosStyleDirectoryOfAnyCaseIsEnumerated) {
    Site site("50", "NONE", "TECH data\\\r\n1000\r\n");
    site.door();
    site.mkdir("data");
    site.file("data/Tech1.idx", crlf({line(".100", "N0CALL", "Antenna")}));
    site.file("data/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".100"}));
}

// ---------------------------------------------------------------------------
// Shown lines and list entries

// ---------------------------------------------------------------------------
// Index search: FROM

// ---------------------------------------------------------------------------
// Text search: FIND, TEXT

class TextSite : public Site {
  public:
    using Site::Site;
    // Writes the data file of one number, for example DB/TECH.001 for 1. The name TECH is fixed,
    // so tests of a longer database name build their file names themselves.
    void data(int number, const std::string& content) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", number);
        file(std::string("DB/TECH") + tag, content);
    }
};

// The reply to a text search without a match. It ends with two blank lines and has no closing
// lines; a configured tail line comes after it. `search` is shown as it was searched, so a
// lower-case saved string stays in lower case.
std::string no_files(const std::string& search) {
    return crlf({"No files found that matched " + search,
                 "in the database at TEST SITE on MM-DD-YYYY at HH:MM:SS", "", ""});
}

TEST(FindInTexts, ReadListOfAnotherDatabaseIsGoneAndGivesNoMoreFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER1", "WX");
    ASSERT_EQ(site.run("TEXT ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// Here the database fits but the door does not: the list belongs to USER2 and the request comes
// from USER1. The configured tail shows that this early answer still gets its last line.
TEST(FindInTexts, ReadListOfAnotherDoorIsGoneAndGivesNoMoreFound) {
    TextSite site("50", "73");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER2");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found", "TECH 73"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// There is no read state file either, so both answers would be possible. Checking the list first
// would give "No more found", and the expected reply fixes the order of the two checks.
TEST(FindInTexts, NoWordsAndNoSavedStringGivesNoSearchCriteriaBeforeTheListCheck) {
    TextSite site("50");
    site.door();
    ASSERT_EQ(site.run("FIND"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
    ASSERT_EQ(site.run("TEXT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
}

// Covers the last bytes of a file: a word with nothing after it, and a file that consists of the
// searched word alone.
TEST(FindInTexts, WordAtTheVeryEndOfAFileWithoutLineEndIsFound) {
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
    // The first FIND narrowed the list to .001, so it has to be restored before file 2 can be
    // searched.
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND X"), 0);
    want = {"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// A list may name files that are gone. Such entries are left out of the new list without a word in
// the reply and without an error.
TEST(FindInTexts, MissingDataFilesAreSkippedSilently) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(2, "ANTENNA\r\n");
    // Entry .003 leads to a directory, which must count as a missing file.
    site.mkdir("DB/TECH.003");
    // .001 has no data file, ".*" must not be expanded as a pattern that would find others, and
    // "./X" names nothing. Only .002 is left to search.
    site.state({".001", ".003", ".002", ".*", "./X"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

// The maximum does not cut off a text search as it does an index search: all seven files are
// listed and the warning is added behind them.
TEST(FindInTexts, FractionalMaximumInTheWarning) {
    TextSite site("7.5");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 7; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X,");
        entries.push_back(tag);
        // The index line is ".001 X,": the number padded to four columns and then the line from
        // column 5, which starts with a blank. That makes four blanks after a single digit, and
        // `i` stays below 10 here.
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

// The index file is chosen by the hundreds of the tag, so .105 needs TECH1.IDX, which does not
// exist. The first entry is already answered by then, the failure ends the run with status 1, and
// .002 is never searched.
TEST(FindInTexts, MissingIndexFileEndsTheRunThroughTheErrorHandler) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.data(105, "ANTENNA\r\n");
    site.data(2, "ANTENNA\r\n");
    site.state({".001", ".105", ".002"});
    EXPECT_EQ(site.run("FIND ANTENNA"), 1);
    // The reply ends where the run broke off: the line for .001, without the blank line and the
    // closing lines.
    EXPECT_EQ(site.reply(), crlf({"1      N0CALL,        One"}));
    std::string log = site.read("ERROR.LOG");
    EXPECT_EQ(
        log,
        crlf({"*** Quelvan *** Execution error # 53", "File NOT found",
              "Last file opened DB/TECH1.IDX",
              "------------------------------------------------------------------"}));
    // What was written to the read state file before the failure stays.
    EXPECT_EQ(site.nxt(), owner_state({".001", ".105"}));
}

// With a maximum of 20, a text search of `matches` files that all match
// shows every one of them; from 20 matches on the warning follows them.
struct WarningCase {
    const char* name;
    // Every match gets a tag from .001 on and an index line in TECH0.IDX, which serves only tags
    // below .100, so keep this under 100.
    int matches;
    const char* command;
    bool warned;
};

// Holds no state; each case builds its own site in the test body.
class FindWarning : public ::testing::TestWithParam<WarningCase> {};

// The data files, the index, the reading list and the expected reply are built side by side for
// `matches` files, all of which hold the word.
TEST_P(FindWarning, EveryMatchIsShownAndTheWarningFromTheMaximumOn) {
    const WarningCase& c = GetParam();
    TextSite site("20");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= c.matches; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X, subject");
        entries.push_back(tag);
        // The number fills four columns and the rest of the index line starts with a blank: "9" is
        // followed by four blanks and "10" by three.
        want.push_back(std::to_string(i) + (i < 10 ? "    X, subject" : "   X, subject"));
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run(c.command), 0);
    // The warning depends on the count being greater than the maximum less one: 19 is not greater
    // than 19, so no warning, while 20 is.
    if (c.warned) {
        want.push_back("Kesotech found more files than the sysops maximum of  20");
        want.push_back("Searching for ANTENNA");
        want.push_back("Please re-try request using a narrower search criteria ");
    }
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // The warning removes nothing from the list. Every match stays available to NEXT, even those
    // beyond the maximum.
    EXPECT_EQ(site.nxt(), owner_state(entries));
}

// 19 and 20 stand on the two sides of the limit. 25 shows that matches after the limit are still
// listed, and that TEXT warns as FIND does.
const WarningCase kWarningCases[] = {
    {"NineteenMatchesWithMaximumTwentyGiveNoWarning", 19, "FIND ANTENNA", false},
    {"TwentyMatchesWithMaximumTwentyGiveTheWarning", 20, "FIND ANTENNA", true},
    {"TwentyFiveMatchesAreAllShownBeforeTheWarning", 25, "TEXT ANTENNA", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindWarning, ::testing::ValuesIn(kWarningCases),
                         [](const ::testing::TestParamInfo<WarningCase>& info) {
                             // The name is turned into a std::string, the type googletest expects
                             // from a name generator.
                             return std::string(info.param.name);
                         });

// The warning's first word ends in the whole database name in lower case: "Kesotechnical" here
// against "Kesotech" for TECH. Five matches reach the maximum of 5, as 5 is greater than 5 - 1.
TEST(FindInTexts, WarningUsesTheLowerCaseDatabaseTagOfALongName) {
    TextSite site("5", "NONE", "TECH DB/\r\n1000\r\n");
    site.door();
    std::vector<std::string> entries;
    std::vector<std::string> index;
    for (int i = 1; i <= 5; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        entries.push_back(tag);
        index.push_back(std::string(tag) + " X, s");
        site.file(std::string("DB/TECHNICAL") + tag, "word\r\n");
    }
    site.file("DB/TECHNICAL0.IDX", crlf(index));
    // Serves as the list before the run and as the one expected after it. All five files match, so
    // the narrowed list must equal the old one.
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
    EXPECT_EQ(site.nxt(), crlf(lines));
}

// The list holds 150 matching entries, but the search ends after the hundredth. The maximum of 200
// keeps the warning out of the reply.
TEST(FindInTexts, OnlyTheFirstHundredEntriesAreSearched) {
    TextSite site("200");
    site.door();
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    // Tags up to .099 belong to TECH0.IDX and those from .100 on to TECH1.IDX, so the index lines
    // are divided at 100. A line in the wrong file would not be found and its match would go
    // unshown.
    for (int i = 1; i <= 150; ++i) {
        char tag[16];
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
        // Pads the number to its four columns, so "7", "42" and "100" all have the rest of the
        // line start in the same place.
        number.resize(4, ' ');
        want.push_back(number + " X,");
    }
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // The entries from .101 to .150 are lost from the list as well. They were not searched, and
    // the new list holds only what was found.
    std::vector<std::string> first(entries.begin(), entries.begin() + 100);
    EXPECT_EQ(site.nxt(), owner_state(first));
}

// A line without a point is no entry and must not use up the limit. With one such line before each
// tag, counting lines would stop after 50 entries.
TEST(FindInTexts, HundredCountsEntriesNotLines) {
    TextSite site("200");
    site.door();
    // The read state file is built by hand, since its lines between the entries are what is
    // tested.
    std::vector<std::string> lines{"USER1", "TECH"};
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    for (int i = 1; i <= 101; ++i) {
        char tag[16];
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
    // .100 is the hundredth entry and the last one searched; .101 is the first one beyond the
    // limit, though its file matches too.
    EXPECT_NE(state.find(".100\r\n"), std::string::npos);
    EXPECT_EQ(state.find(".101"), std::string::npos);
}

// Each search works on the list the one before it left, and the files are never laid out again in
// between.
TEST(FindInTexts, ChainOfSearchesNarrowsStepByStep) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna one"),
                                    line(".002", "W1AW", "Antenna two"),
                                    line(".003", "K1ABC", "Antenna three")}));
    site.data(1, "yagi\r\n");
    site.data(2, "dipole\r\n");
    site.data(3, "yagi dipole\r\n");
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002", ".003"}));
    ASSERT_EQ(site.run("FIND YAGI"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".003"}));
    // File 2 holds "dipole" as well, but FIND YAGI took it off the list. Only .003 can be found,
    // which shows that the search covers the list and not the whole database.
    ASSERT_EQ(site.run("TEXT DIPOLE"), 0);
    std::vector<std::string> want{"3      K1ABC,        Antenna three", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
    // A text search without a match keeps the list, so a user can try another word. An index
    // search without a match would have emptied it.
    ASSERT_EQ(site.run("FIND QUAD"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
}

// ---------------------------------------------------------------------------
// The cases

const SearchCase kWhatSearchCases[] = {
    {"OneMatchGivesHeadingsShownLineAndClosing",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".041", "G4XYZ", "Weather report"),
                             line(".042", "N0CALL", "Antenna notes"),
                             line(".043", "W1AW", "Propagation")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42     N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     owner_state({".042"})},
    {"SingleLetterWIsTheSameSearch",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "W antenna",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42     N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     owner_state({".042"})},
    {"SubjectIsUpperCasedBeforeComparing",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".007   K1ABC,         antenna tuner"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "7      K1ABC,         antenna tuner"},
                    closing_with_hint()})),
     kUnchecked},
    // An index file was read, so the read list is replaced by an empty one.
    {"WordOnlyInFromPartDoesNotMatch",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "ANTENNA", "Other things")})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     owner_state({})},
    {"SearchFromTheFirstCommaIncludesTheComma",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA", ".002   N0CALL, ANTENNA"})}},
     std::nullopt,
     "WHAT ,ANTENNA",
     index_heading("TECH", ",ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,ANTENNA"}, closing_with_hint()})),
     owner_state({".001"})},
    // "L," only occurs across the comma, which starts the subject part.
    {"CallSignBeforeTheCommaIsOutsideTheSubject",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA"})}},
     std::nullopt,
     "WHAT L,ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of L,ANTENNA", ""}),
     kUnchecked},
    {"MultiWordStringNeedsExactlyOneBlank",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                             line(".002", "N0CALL", "Antenna  notes"),
                             line(".003", "N0CALL", "Notes antenna"),
                             line(".004", "N0CALL", "antenna NOTES")})}},
     std::nullopt,
     "WHAT ANTENNA NOTES",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes",
                     "4      N0CALL,        antenna NOTES"},
                    closing_with_hint()})),
     owner_state({".001", ".004"})},
    {"SeventhWordIsIgnored",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   X, A B C D E F G", ".002   X, A B C D E F H"})}},
     std::nullopt,
     "WHAT A B C D E F G",
     index_heading("TECH", "A B C D E F") +
         crlf(join(
             {{"", kHeadingLine, "1      X, A B C D E F G", "2      X, A B C D E F H"},
              closing_with_hint()})),
     kUnchecked},
    {"BlanksBetweenWordsOnTheRequestLineCollapse",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT   antenna    notes",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"NoWordsAndNoSavedStringGivesNoSearchCriteria",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::vector<std::string>{".009"},
     "WHAT",
     crlf({"No search criteria found"}),
     owner_state({".009"})},
    {"SavedStringOfBlanksOnlyGivesNoSearchCriteria",
     Config{},
     Door{"     "},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "W",
     crlf({"No search criteria found"}),
     kMissing},
    {"SavedSearchStringIsUsedWithoutWords",
     Config{},
     Door{"ANTENNA NOTES"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                             line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"SavedSearchStringLosesLeadingBlanks",
     Config{},
     Door{"   ANTENNA"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"LowerCaseSavedStringIsComparedUpperCasedButShownAsSaved",
     Config{},
     Door{"antenna"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "antenna") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"WordsOverrideTheSavedString",
     Config{},
     Door{"WEATHER"},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Weather"), line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join(
             {{"", kHeadingLine, "2      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"NoIndexFilesLeavesTheReadListAlone",
     Config{},
     Door{},
     {},
     std::vector<std::string>{".001", ".002"},
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     owner_state({".001", ".002"})},
    {"NoIndexFilesAndNoReadListCreatesNoStateFile",
     Config{},
     Door{},
     {},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     kMissing},
    {"EmptyIndexFileStillReplacesTheReadList",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", ""}},
     std::vector<std::string>{".001"},
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({})},
    {"EmptyLinesNeverMatchAndAreNoBadFormat",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({"", line(".001", "N0CALL", "Antenna"), "",
                             line(".002", "N0CALL", "Antenna"), ""})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      N0CALL,        Antenna"},
                    closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LineWithoutCommaAfterTwoMatchesIsBadFormat",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL", "Antenna"),
             ".003   no comma here", line(".004", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna",
               "2      N0CALL,        Antenna", "Sorry, Bad search format, try again"},
              closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LineWithoutCommaBeforeAnyMatchGivesOnlyTheSorryLine",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({".001   ANTENNA without comma", line(".002", "N0CALL", "Antenna")})}},
     std::vector<std::string>{".009"},
     "WHAT ANTENNA",
     crlf({"Sorry, Bad search format, try again", ""}),
     owner_state({})},
    {"BadFormatKeepsTheReplyTail",
     Config{"5", "73 de sysop"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"no comma"})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"Sorry, Bad search format, try again", "", "TECH 73 de sysop"}),
     kUnchecked},
    {"MatchingLineShorterThanFourIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "X"), ",X", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") + crlf(join({{"", kHeadingLine, "1      N0CALL,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"ShortLineThatDoesNotMatchIsNoBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({",Y", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "2      N0CALL,        X"}, closing_with_hint()})),
     kUnchecked},
    {"MaximumReachedAtFirstMatchOfFurtherFileShowsBareFileHeading",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX",
       crlf({line(".100", "N0CALL", "Antenna"), line(".101", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      N0CALL,        Antenna", "", kHeadingLine},
                    max_warning(),
                    closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"FileHeadingOnlyForIndexFilesWithMatches",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Weather")})},
      {"DB/TECH2.IDX",
       crlf({line(".200", "N0CALL", "Weather"), line(".201", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna", "", kHeadingLine,
                     "201    N0CALL,        Antenna"},
                    closing_with_hint()})),
     owner_state({".001", ".201"})},
    // Written in reverse order so that creation order does not help.
    {"IndexFilesAreTakenInAscendingNameOrder",
     Config{"50"},
     Door{},
     {{"DB/TECH9.IDX", crlf({line(".900", "N0CALL", "Antenna")})},
      {"DB/TECH3.IDX", crlf({line(".300", "N0CALL", "Antenna")})},
      {"DB/TECH0.IDX", crlf({line(".000", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".000", ".300", ".900"})},
    {"OnlyTheDatabasesOwnIndexFilesAreRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})},
      {"DB/TECHX.IDX", crlf({line(".002", "N0CALL", "Antenna")})},
      {"DB/TECH10.IDX", crlf({line(".003", "N0CALL", "Antenna")})},
      {"DB/TECHNIC0.IDX", crlf({line(".004", "N0CALL", "Antenna")})},
      {"DB/TECH.IDX", crlf({line(".005", "N0CALL", "Antenna")})},
      {"DB/TECH1.TXT", crlf({line(".006", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"LowerCaseIndexFileNameIsFound",
     Config{},
     Door{},
     {{"DB/tech0.idx", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"NoSearchCriteriaKeepsTheReplyTail",
     Config{"5", "73 de sysop"},
     Door{},
     {},
     std::nullopt,
     "WHAT",
     crlf({"No search criteria found", "TECH 73 de sysop"}),
     kUnchecked},
    {"OldReplyFileIsReplaced",
     Config{},
     Door{},
     {{"U1.OUT", "old reply\r\n"},
      {"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     kUnchecked},
    {"LineOfBlanksOnlyIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "X"), "   ", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") + crlf(join({{"", kHeadingLine, "1      N0CALL,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"IndexFilesWithLinuxLineEndsAreRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", line(".001", "N0CALL", "Antenna") + "\n" +
                           line(".002", "W1AW", "Antenna") + "\n"}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      W1AW,        Antenna"},
                    closing_with_hint()})),
     kUnchecked},
    {"LastLineWithoutLineEndIsRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna")}) + line(".002", "W1AW", "Antenna")}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001", ".002"})},
    {"TwoWordHeadingShowsTheWholeString",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")})}},
     std::nullopt,
     "WHAT ANTENNA NOTES",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA NOTES", ""}),
     kUnchecked},
};

// In these cases the subject part starts with the first comma, so ",ANTENNA" can match and
// "L,ANTENNA" cannot. A line without a comma, or a matching line shorter than four characters,
// ends the search there: later lines and later index files are not read. What was shown before
// stays in the reply and in the list.
class WhatSearch : public ::testing::TestWithParam<SearchCase> {};

// A heading can use up the maximum too. In the case with two index files and a maximum of 5, the
// search heading, the first file heading and two lines count 4, and the second file's heading
// makes 5. The reply then shows that heading with no line under it, and .100 stays out of the
// list.
TEST_P(WhatSearch, GivesItsReplyAndReadList) {
    check(GetParam());
}

// The instances run as the suite "Cases/WhatSearch", apart from the single WhatSearch tests above.
// Their expected lists follow one rule: once an index file was opened the old list is replaced,
// even if that file is empty or badly formed; with no index file or no search criteria it is left
// as it was.
INSTANTIATE_TEST_SUITE_P(Cases, WhatSearch, ::testing::ValuesIn(kWhatSearchCases),
                         case_name);

// FROM looks for the word with a comma behind it in the text up to the first comma. "CALL"
// therefore finds "N0CALL," but not "N0CALL ,", and the word "N0CALL," would need two commas. The
// index line is compared as written, so "n0call" does not match. A line without a comma is passed
// over here, where WHAT calls it a bad format.
const SearchCase kFromSearchCases[] = {
    {"MatchingLineShorterThanFourIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "A", "X"), "A,", line(".002", "A", "X")})}},
     std::nullopt,
     "FROM A",
     index_heading("TECH", "A") + crlf(join({{"", kHeadingLine, "1      A,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"CallSignDirectlyBeforeTheCommaMatches",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL ", "Antenna"),
             line(".003", "n0call", "Antenna"), line(".004", "W1AW", "Antenna")})}},
     std::nullopt,
     "FROM CALL",
     index_heading("TECH", "CALL") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna"}, closing_with_hint()})),
     owner_state({".001"})},
    {"LowerCaseWordOnTheRequestLineIsUpperCased",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "from n0call",
     index_heading("TECH", "N0CALL") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"OnlyTheTextUpToTheFirstCommaCounts",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   AB, N0CALL, x", ".002   N0CALL,N0CALL,"})}},
     std::nullopt,
     "FROM N0CALL",
     index_heading("TECH", "N0CALL") +
         crlf(join({{"", kHeadingLine, "2      N0CALL,N0CALL,"}, closing_with_hint()})),
     owner_state({".002"})},
    {"LinesWithoutCommaNeverMatchAndAreNoBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL", "", line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM N0CALL",
     index_heading("TECH", "N0CALL") +
         crlf(join(
             {{"", kHeadingLine, "2      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"MultiWordFromStringEndsWithTheComma",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   ANN SMITH, notes", ".002   ANN  SMITH, notes"})}},
     std::nullopt,
     "FROM ANN SMITH",
     index_heading("TECH", "ANN SMITH") +
         crlf(join({{"", kHeadingLine, "1      ANN SMITH, notes"}, closing_with_hint()})),
     kUnchecked},
    {"WordEndingInACommaCannotMatch",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,, x"})}},
     std::nullopt,
     "FROM N0CALL,",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of N0CALL,", ""}),
     kUnchecked},
    {"SavedStringIsNotUsedButWordsAre",
     Config{"50"},
     Door{"W1AW"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "x"), line(".002", "W1AW", "y")})}},
     std::nullopt,
     "FROM N0CALL",
     kUnchecked,
     owner_state({".001"})},
    {"FromWithoutWordsIsNotASearch",
     Config{},
     Door{"N0CALL"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM",
     crlf({"*** What?", "TECH ? for help"}),
     kMissing},
    {"NothingFoundText",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM W1AW",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of W1AW", ""}),
     owner_state({})},
};

// Has no members of its own. Its cases also fix that a saved string never serves FROM: without
// words the request is answered with "*** What?", even when the door record holds a call sign.
class FromSearch : public ::testing::TestWithParam<SearchCase> {};

// One command per case; the reading list of a FROM search follows the same rules as that of WHAT.
TEST_P(FromSearch, GivesItsReplyAndReadList) {
    check(GetParam());
}

// Most of these cases set the maximum to 50, so the limit does not hide what they test.
INSTANTIATE_TEST_SUITE_P(Cases, FromSearch, ::testing::ValuesIn(kFromSearchCases),
                         case_name);

// A shown line is the number read from columns 1-4, padded to four columns, then the line from
// column 5. A point or blanks before the digits are skipped and reading stops at the next
// non-digit: ".05,X" gives "5   X", ".1A2" gives 1 and ".ABC" gives 0. The list entry comes from
// the same four columns but is not made from the number: ".1A2" stays as it is, and ".42 " becomes
// "..42", a point and the last three characters of "000.42".
const SearchCase kSearchShownLineCases[] = {
    {"ShownNumberIsPaddedToFourAndKeepsTrailingBlanks",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".000   A,X   ", ".099 B,X", ".05,X"})},
      {"DB/TECH9.IDX", crlf({".999C,X"})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "0      A,X   ", "99   B,X", "5   X", "",
                     kHeadingLine, "999 C,X"},
                    closing_with_hint()})),
     owner_state({".000", ".099", ".05,", ".999"})},
    // Columns 1-4: a point, 4, 2 and a blank.
    {"IrregularTagGivesNumberAndSearchFormEntry",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".42 N0CALL, Antenna"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42  N0CALL, Antenna"}, closing_with_hint()})),
     owner_state({"..42"})},
    {"NumberReadingStopsAtTheFirstNonDigit",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".1A2 P, Antenna", ".ABC Q, Antenna", ". 12 R, Antenna",
                             ".1 2 S, Antenna"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1    P, Antenna", "0    Q, Antenna",
                     "12   R, Antenna", "1    S, Antenna"},
                    closing_with_hint()})),
     owner_state({".1A2", ".ABC", ". 12", ".1 2"})},
    {"CommaInColumnOne",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({",ANTENNA X"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "0   ENNA X"}, closing_with_hint()})),
     owner_state({".ANT"})},
    // The first comma stands in column 3, so "X," in the From part matches.
    {"ShortTagWithCommaInsideColumnsOneToFour",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"AX,Antenna"})}},
     std::nullopt,
     "FROM X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "0   ntenna"}, closing_with_hint()})),
     owner_state({".X,A"})},
    // "7  ," keeps its inner blanks: "." + last three of "0007  ,". ".5  " loses its
    // trailing blanks first: "." + last three of "000.5".
    {"SearchFormEntryOfTagWithTrailingBlanksRemoved",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"7  ,ANTENNA", ".5  , ANTENNA"})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".  ,", ".0.5"})},
};

// Kept apart from the WHAT and FROM cases because the form of a shown line does not depend on the
// command: both kinds of search occur in its table.
class SearchShownLine : public ::testing::TestWithParam<SearchCase> {};

// The reply and the list are compared together, as both are derived from columns 1-4 and can
// differ for an irregular tag.
TEST_P(SearchShownLine, GivesItsReplyAndReadList) {
    check(GetParam());
}

// The tags in this table are odd on purpose. Bringing them into the usual form of line() would
// remove what the cases test.
INSTANTIATE_TEST_SUITE_P(Cases, SearchShownLine,
                         ::testing::ValuesIn(kSearchShownLineCases), case_name);

// A text search goes through the reading list in its order, duplicates included, and looks up each
// match's index line by its tag, .250 in TECH2.IDX. The first line whose columns 1-4 fit is shown,
// so ".0011" can stand in for .001. A match without an index line joins the new list unshown. The
// list is rewritten only if something matched, and then loses trailing blanks and lines that are
// no entries; otherwise it stays byte for byte.
const SearchCase kFindInTextsCases[] = {
    {"NarrowsTheReadListToMatchingFiles",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two"),
                             line(".003", "K1ABC", "Three")})},
      {data_file(1), "An antenna for forty metres\r\n"},
      {data_file(2), "Nothing here\r\n"},
      {data_file(3), "ANTENNA again\r\n"}},
     std::vector<std::string>{".001", ".002", ".003"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "3      K1ABC,        Three", ""},
                closing_with_hint()})),
     owner_state({".001", ".003"})},
    {"TextIsTheSameAsFind",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "nothing\r\n"},
      {data_file(2), "a dipole antenna\r\n"}},
     std::vector<std::string>{".001", ".002"},
     "TEXT antenna",
     crlf(join({{"2      W1AW,        Two", ""}, closing_with_hint()})),
     owner_state({".002"})},
    {"ResultsFollowTheOrderOfTheReadList",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "A", "One"), line(".002", "B", "Two"),
                             line(".003", "C", "Three")})},
      {data_file(1), "X\r\n"},
      {data_file(2), "X\r\n"},
      {data_file(3), "X\r\n"}},
     std::vector<std::string>{".003", ".001", ".002"},
     "FIND X",
     crlf(join(
         {{"3      C,        Three", "1      A,        One", "2      B,        Two", ""},
          closing_with_hint()})),
     owner_state({".003", ".001", ".002"})},
    // An odd but valid read state file: it must stay byte for byte.
    {"NothingMatchingLeavesTheReadListUnchanged",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "Nothing here\r\n"},
      {"U1.NXT", "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     no_files("ANTENNA"),
     "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n"},
    {"NothingMatchingKeepsTheReplyTail",
     Config{"50", "73"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "Nothing here\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     no_files("ANTENNA") + crlf({"TECH 73"}),
     kUnchecked},
    {"WithoutReadListGivesNoMoreFound",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf({"No more found"}),
     kMissing},
    {"SavedStringIsUsedWithoutWords",
     Config{"50"},
     Door{"  DIPOLE ANTENNA"},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "a dipole antenna\r\n"},
      {data_file(2), "a dipole  antenna\r\n"}},
     std::vector<std::string>{".001", ".002"},
     "FIND",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     owner_state({".001"})},
    {"LowerCaseSavedStringNeverMatchesTheUpperCasedText",
     Config{"50"},
     Door{"antenna"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "antenna\r\n"}},
     std::vector<std::string>{".001"},
     "FIND",
     no_files("antenna"),
     owner_state({".001"})},
    {"WordsAcrossALineEndDoNotMatchAMultiWordString",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "antenna\r\nnotes\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA NOTES",
     no_files("ANTENNA NOTES"),
     kUnchecked},
    {"LinesWithoutAPointAreNotEntriesAndTrailingBlanksGo",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "ANTENNA\r\n"},
      {data_file(2), "ANTENNA\r\n"},
      {"U1.NXT", "USER1\r\nTECH\r\n002\r\n\r\n.001   \r\nrubbish\r\n.002\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "2      W1AW,        Two", ""},
                closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LeadingBlanksOfAnEntryStay",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{"  .001"},
     "FIND ANTENNA",
     no_files("ANTENNA"),
     owner_state({"  .001"})},
    {"DuplicateEntriesAreSearchedAndListedTwice",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{".001", ".001"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "1      N0CALL,        One", ""},
                closing_with_hint()})),
     owner_state({".001", ".001"})},
    {"SevenWordsSearchForTheFirstSix",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "a b c d e f x\r\n"}},
     std::vector<std::string>{".001"},
     "FIND A B C D E F G",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     kUnchecked},
    {"ReadListLeftByAListingFormEntryIsSearched",
     Config{"50"},
     Door{},
     {{"DB/TECH1.IDX", crlf({".1A2 X, odd tag"})}, {"DB/TECH.1A2", "ANTENNA\r\n"}},
     std::vector<std::string>{".1A2"},
     "FIND ANTENNA",
     crlf(join({{"1    X, odd tag", ""}, closing_with_hint()})),
     owner_state({".1A2"})},
    {"LowerCaseEntryNeverPassesTheExistsTest",
     Config{"50"},
     Door{},
     {{"DB/TECH.ABC", "ANTENNA\r\n"}, {"U1.NXT", "USER1\r\nTECH\r\n.abc\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     no_files("ANTENNA"),
     "USER1\r\nTECH\r\n.abc\r\n"},
    {"ReadStateFileWithOnlyTheDoorLineGivesNoMoreFound",
     Config{"50"},
     Door{},
     {{data_file(1), "ANTENNA\r\n"}, {"U1.NXT", "USER1\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf({"No more found"}),
     kMissing},
    {"LowerCaseDataFileNameIsFound",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {"DB/tech.001", "ANTENNA\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"MatchWithoutIndexLineJoinsTheListUnshown",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"},
      {data_file(2), "ANTENNA\r\n"}},
     std::vector<std::string>{".002", ".001"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     owner_state({".002", ".001"})},
    {"OnlyMatchWithoutIndexLineStillGivesTheClosingLines",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(2), "ANTENNA\r\n"}},
     std::vector<std::string>{".002"},
     "FIND ANTENNA",
     crlf(join({{""}, closing_with_hint()})),
     owner_state({".002"})},
    // ".0011" has columns 1-4 ".001" too, and stands first.
    {"FirstIndexLineOfTheTagIsShown",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".0011", "X", "Not this"), line(".001", "N0CALL", "First"),
             line(".001", "W1AW", "Second")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     crlf(join({{"1   1   X,        Not this", ""}, closing_with_hint()})),
     kUnchecked},
    {"IndexLineComesFromTheTagsHundred",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".250", "WRONG", "File")})},
      {"DB/TECH2.IDX",
       crlf({line(".249", "N0CALL", "Other"), line(".250", "N0CALL", "Right")})},
      {data_file(250), "ANTENNA\r\n"}},
     std::vector<std::string>{".250"},
     "FIND ANTENNA",
     crlf(join({{"250    N0CALL,        Right", ""}, closing_with_hint()})),
     kUnchecked},
    {"EmptyReadListFindsNothing",
     Config{"50"},
     Door{},
     {},
     std::vector<std::string>{},
     "FIND ANTENNA",
     no_files("ANTENNA"),
     owner_state({})},
};

// The saved string behaves differently here than in WHAT. The text is upper-cased but the saved
// string is not, so a saved "antenna" finds nothing, while WHAT compares it in upper case. Words
// from the request line are upper-cased for both.
class FindInTexts : public ::testing::TestWithParam<SearchCase> {};

// Cases that start from an irregular list pass it as a raw "U1.NXT", because `state` would write
// it in the regular form.
TEST_P(FindInTexts, GivesItsReplyAndReadList) {
    check(GetParam());
}

// Names the instances as the other tables do; the single FindInTexts tests above cover what needs
// more than one run, a failing run or generated files.
INSTANTIATE_TEST_SUITE_P(Cases, FindInTexts, ::testing::ValuesIn(kFindInTextsCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test
