// End-to-end checks of LIST, LAST, MINE and MORE: the built server runs on a
// real temporary site, and the reply, read state, listing state and door
// files are compared whole, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/site_dir.h"

namespace {

using quelvan::test::crlf;
using quelvan::test::program_path;
using quelvan::test::run_program;
using quelvan::test::run_request;
using quelvan::test::RunResult;
using quelvan::test::TempDir;

using Lines = std::vector<std::string>;

// Closing line of a page that ended because its size was reached, or because a MINE met its
// marker. It is expected even when no line is left: a LIST 58 over a lone file of 58 lines still
// closes with it.
const char kMoreLine[] = "To obtain older listings enter MORE at this time";
// Closing line of a page whose walk ran out of index files. A run that ends this way also removes
// U1.MOR, so a following MORE has no state to resume from.
const char kNoMoreLine[] = "No more listings are available";
// The database name is fixed here, so tests that use another database write their door files by
// hand.
const char kLaunch[] = "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9";

// Pads to at least three digits: 5 gives "005" and 457 stays "457". A number of four digits would
// not be cut.
std::string pad3(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

std::string tag(int n) {
    return "." + pad3(n);
}

// An index line of file n: the tag, a blank, the call sign and a subject.
std::string idx(int n, const std::string& call = "K1ABC") {
    // For 457 this gives ".457 K1ABC, Subject 457". The number appears both in the tag and in the
    // subject, so a search string such as "Subject 44" can pick out lines by number.
    return tag(n) + " " + call + ", Subject " + std::to_string(n);
}

// The shown line of an index line whose shown number is n.
std::string shown_of(int n, const std::string& line) {
    // The number is left-aligned in four columns and takes the place of the first four characters
    // of the line, the tag. ".457 K1ABC" becomes "457 " plus " K1ABC", which leaves two blanks
    // between number and call; for 5 the gap is four blanks.
    std::string number = std::to_string(n);
    while (number.size() < 4)
        number += ' ';
    return number + line.substr(4);
}

std::string shown(int n, const std::string& call = "K1ABC") {
    return shown_of(n, idx(n, call));
}

std::string first14(const std::string& line) {
    return line.substr(0, 14);
}

// A number as a line of the listing state file.
std::string num(int n) {
    // The first column is kept for the sign, blank or minus, and a blank follows the digits: 457
    // gives " 457 " and -5 gives "-5 ".
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

// The second blank before the number is the sign column of a value that is not negative. Negative
// numbers put their minus there instead, so those tests spell the banner out and don't call this
// helper.
std::string banner(int n) {
    return " ***** DOOR1 Has previously listed data up to record  " + std::to_string(n) +
           " *****";
}

// Index lines for the numbers lo..hi in ascending order (line 1 is lo).
Lines span(int lo, int hi, const std::string& call = "K1ABC") {
    Lines out;
    for (int n = lo; n <= hi; ++n)
        out.push_back(idx(n, call));
    return out;
}

// Shown lines from hi down to lo.
void add_shown(Lines& out, int hi, int lo, const std::string& call = "K1ABC") {
    for (int n = hi; n >= lo; --n)
        out.push_back(shown(n, call));
}

void add_tags(Lines& out, int hi, int lo) {
    for (int n = hi; n >= lo; --n)
        out.push_back(tag(n));
}

// A temporary site with its configuration, a DB directory for index files and helpers for the
// other files. The index, newest-number and door files are left to each test, since their absence
// is itself a case. Each object has its own directory, so two sites in one test don't affect each
// other.
class Site {
  public:
    explicit Site(const std::string& capacity = "1000", const std::string& tail = "NONE",
                  const std::string& db = "TECH")
        : db_(db) {
        // The fifth line is the reply tail, where NONE gives none. The seventh is the capacity,
        // from which the top block follows: 1000 gives 900, 500 gives 400 and 100 gives 0.
        dir_.write("QUELVAN.CFG", crlf({"Test bbs", " ", " ", "20", tail, db + " DB/",
                                        capacity, "EOF"}));
        dir_.mkdir("DB");
    }

    const TempDir& dir() const { return dir_; }

    void index(int digit, const Lines& lines) const {
        dir_.write("DB/" + db_ + std::to_string(digit) + ".IDX", crlf(lines));
    }
    // Takes the content raw, without adding a line end, because the tests vary exactly that:
    // missing line ends, leading blanks, trailing characters and an empty file.
    void newest(const std::string& content) const { dir_.write("LAST" + db_, content); }

    // Builds a door file with the records between the GOTO line and its label. Without the final
    // line end, the text has a form that a listing would not write back, so comparing it
    // afterwards shows whether the file was rewritten at all, even if no record changed.
    static std::string door_text(const Lines& records, bool final_crlf = true) {
        Lines all{"@GOTO TECH"};
        all.insert(all.end(), records.begin(), records.end());
        all.push_back(":TECH");
        all.push_back("@ECHO OFF");
        all.push_back(kLaunch);
        std::string text = crlf(all) + "EXIT";
        if (final_crlf)
            text += "\r\n";
        return text;
    }
    void door(const Lines& records, bool final_crlf = true) const {
        dir_.write("DOOR1.BAT", door_text(records, final_crlf));
    }

    // Builds a request such as "!TECH @U1 <DOOR1> *LIST 5". The name after @ is the stem of the
    // reply, read state and listing state files that the accessors below read, and the name in
    // angle brackets selects DOOR1.BAT.
    RunResult run(const std::string& command) const {
        return run_request("quelvan", "!" + db_ + " @U1 <DOOR1> *" + command,
                           dir_.path());
    }

    std::string reply() const { return dir_.read("U1.OUT"); }
    std::string nxt() const { return dir_.read("U1.NXT"); }
    std::string mor() const { return dir_.read("U1.MOR"); }
    std::string door_file() const { return dir_.read("DOOR1.BAT"); }

  private:
    TempDir dir_;
    std::string db_;
};

// Two owner lines, door and database, come before the tags. With no tags the result is the header
// alone, which is what a run that listed nothing leaves behind.
std::string nxt_of(const Lines& tags) {
    Lines all{"DOOR1", "TECH"};
    all.insert(all.end(), tags.begin(), tags.end());
    return crlf(all);
}

// The resume line is the line where the walk entered the current index file minus the entries
// listed from that file: entry at 58 and 20 entries give 38. Lines passed over don't lower it. The
// position drops by 100 for each file left behind. Banner state 0 means no banner so far and 2
// means one was written; MORE turns a saved value above 0 into 1, which asks for a banner at the
// top of its page.
std::string mor_of(int position, int resume, int banner_state) {
    return crlf({"DOOR1", "TECH", num(position), num(resume), num(banner_state)});
}

// The usual database: index file 4 holds 400..457 (58 lines), index file 3
// holds 300..399; the newest file is 457.
void standard(const Site& site) {
    // File 2 is absent on purpose: a walk that goes below 300 ends there, after at most 158
    // entries.
    site.index(4, span(400, 457));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
}

// The record has ten columns of name and number, then 14 columns for the last file, then the
// search string. Pass exactly 14 characters when a search string follows, or it would land in the
// wrong column.
std::string record_with(const std::string& last14, const std::string& search = "") {
    std::string rec = "TECH 1    " + last14 + search;
    // Records are written back without trailing blanks, so the expected text must drop them as
    // well.
    while (!rec.empty() && rec.back() == ' ')
        rec.pop_back();
    return rec;
}

// Expected files after a LIST of `size` from 457 in the standard database.
void expect_plain_list(const Site& site, int size) {
    // Holds only while the page stays inside index file 4, so size must not exceed 58: the
    // position remains 457 and the resume line is 58 - size. It also assumes a door record that
    // had neither a last file nor a search string, which gives banner state 0 and a record ending
    // after the 14 characters.
    Lines reply;
    add_shown(reply, 457, 457 - size + 1);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 457, 457 - size + 1);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_EQ(site.mor(), mor_of(457, 58 - size, 0));
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(457)))}));
}

TEST(ListingReview, ListAloneListsTwentyNewestFirst) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    RunResult r = site.run("LIST");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_plain_list(site, 20);
}

TEST(ListingReview, ListWithSizeFive) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5").status, 0);
    expect_plain_list(site, 5);
}

TEST(ListingReview, SizesThatAreNotAbove0GiveTwenty) {
    // Zero, a negative number, a word without a number and a negative fraction all fall back to
    // the default. Each word gets a fresh site, because a run changes the door file and would give
    // the next one a marker.
    for (const char* word : {"0", "-3", "ABC", "-0.5"}) {
        SCOPED_TRACE(word);
        Site site;
        standard(site);
        site.door({"TECH 1"});
        ASSERT_EQ(site.run(std::string("LIST ") + word).status, 0);
        expect_plain_list(site, 20);
    }
}

// Entries are counted whole against 2.5: two are still below it and the third is not, so three are
// listed and the resume line is 55.
TEST(ListingReview, FractionalSizeRoundsUpInEffect) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2.5").status, 0);
    expect_plain_list(site, 3);
}

TEST(ListingReview, SizeWithTrailingLettersTakesItsNumber) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 4X").status, 0);
    expect_plain_list(site, 4);
}

// Two separate sites start from the same files, so a difference between them can come only from
// the command word. The last check ties both to the known page, as two equal but wrong results
// would pass the comparisons.
TEST(ListingReview, LastBehavesExactlyLikeList) {
    Site a, b;
    for (const Site* s : {&a, &b}) {
        standard(*s);
        s->door({"TECH 1"});
    }
    ASSERT_EQ(a.run("LIST 7").status, 0);
    ASSERT_EQ(b.run("LAST 7").status, 0);
    EXPECT_EQ(a.reply(), b.reply());
    EXPECT_EQ(a.nxt(), b.nxt());
    EXPECT_EQ(a.mor(), b.mor());
    EXPECT_EQ(a.door_file(), b.door_file());
    expect_plain_list(b, 7);
}

TEST(ListingReview, MoreFiftyContinuesWithFiftyAndLeavesDoorFileAlone) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5").status, 0);
    // A door file in a form no listing writes: MORE must leave it as it is.
    site.door({record_with(first14(idx(457)))}, false);
    const std::string door_before = site.door_file();
    ASSERT_EQ(site.run("MORE 50").status, 0);
    Lines reply;
    add_shown(reply, 452, 403);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 452, 403);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_EQ(site.mor(), mor_of(457, 3, 0));
    EXPECT_EQ(site.door_file(), door_before);
}

TEST(ListingReview, MoreWithoutSizeListsTwentyAcrossIndexFiles) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 50").status, 0);
    EXPECT_EQ(site.mor(), mor_of(457, 8, 0));
    ASSERT_EQ(site.run("MORE").status, 0);
    Lines reply;
    add_shown(reply, 407, 388);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 407, 388);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_EQ(site.mor(), mor_of(357, 88, 0));
}

TEST(ListingReview, MoreFractionalSize) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 1").status, 0);
    ASSERT_EQ(site.run("MORE 1.2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(456), shown(455), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 55, 0));
}

TEST(ListingReview, StartLinePastEndOfFileIsLoweredByOne) {
    Site site;
    site.index(4, span(400, 456));  // 57 lines; line 58 does not exist
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(456), shown(455), shown(454), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".456", ".455", ".454"}));
    EXPECT_EQ(site.mor(), mor_of(457, 54, 0));
    // The door record names 456, the first line really examined, and not the number in the newest
    // file.
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(456)))}));
}

TEST(ListingReview, EmptyLineAtStartLineIsPassedOnceNotRepeatedly) {
    Site site;
    // Lines 1..56 hold 400..455, lines 57 and 58 are empty, line 59 follows.
    Lines lines = span(400, 455);
    lines.push_back("");
    lines.push_back("");
    lines.push_back(idx(458));
    site.index(4, lines);
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    // The old field is deliberately not empty and matches no index line. It causes no banner, yet
    // would show any character that the empty first line replaced.
    site.door({"TECH 1    .111 OLD"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    // Start line 58 is empty, so the walk starts at 57 (also empty, examined
    // but not listed), then 56.
    EXPECT_EQ(site.reply(), crlf({shown(455), shown(454), shown(453), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 54, 0));
    // The first line examined was empty: it replaces none of the old field.
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .111 OLD"}));
}

TEST(ListingReview, EmptyLineAtStartLineWithinFile) {
    Site site;
    Lines lines = span(400, 456);
    lines.push_back("");        // line 58
    lines.push_back(idx(458));  // line 59
    site.index(4, lines);
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(456), shown(455), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 55, 0));
}

TEST(ListingReview, HundredsBoundaryStartsAtLineOne) {
    Site site;
    site.index(3, {idx(300)});
    site.index(2, span(200, 299));
    site.newest("300\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(300), shown(299), shown(298), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".300", ".299", ".298"}));
    EXPECT_EQ(site.mor(), mor_of(200, 98, 0));
}

// Position 0 is still a valid block: 100 - 100 = 0 leads to file 0 and not to the top block. The
// saved position 0 must likewise be kept as a number and not taken for a missing state.
TEST(ListingReview, WalkDownToPositionZeroStartsFileZeroAtLineHundred) {
    Site site;
    site.index(1, {idx(100)});
    site.index(0, span(0, 99));
    site.newest("100\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(100), shown(99), shown(98), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".100", ".099", ".098"}));
    EXPECT_EQ(site.mor(), mor_of(0, 98, 0));
}

TEST(ListingReview, WalkBelowZeroContinuesWithTopBlock) {
    Site site;  // capacity 1000: top block 900
    site.index(0, span(0, 57));
    site.index(9, span(900, 999));
    site.newest("57\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 60").status, 0);
    Lines reply;
    add_shown(reply, 57, 0);
    add_shown(reply, 999, 998);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 57, 0);
    add_tags(tags, 999, 998);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_EQ(site.mor(), mor_of(900, 98, 0));
}

TEST(ListingReview, TopBlockFollowsCapacityLine) {
    Site site("500");  // top block 400
    site.index(0, span(0, 57));
    site.index(4, span(400, 499));
    // File 9 is a decoy. With capacity 500 the walk must go from file 0 to file 4, so the 59th
    // entry is 499 and not 999.
    site.index(9, span(900, 999));
    site.newest("57\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 59").status, 0);
    Lines reply;
    add_shown(reply, 57, 0);
    reply.push_back(shown(499));
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(400, 99, 0));
}

// A line needs more than 14 characters to be listed. The two lines differ by one character, so
// they pin the limit from both sides.
TEST(ListingReview, FourteenCharacterLineIsNotListedFifteenIs) {
    Site site;
    Lines lines = span(400, 455);
    lines.push_back(".456 abcdefghij");  // 15 characters, line 57
    lines.push_back(".457 abcdefghi");   // 14 characters, line 58
    site.index(4, lines);
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({"456  abcdefghij", shown(455), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".456", ".455"}));
    // The short line was passed over: the resume line moves one line up.
    EXPECT_EQ(site.mor(), mor_of(457, 56, 0));
    // The first line examined goes into the door record even though it was too short to be listed.
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .457 abcdefghi"}));
}

TEST(ListingReview, ResumeLineZeroSkipsRestOfFile) {
    Site site;
    site.index(3, span(300, 304));
    site.index(2, span(200, 299));
    site.newest("304\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5").status, 0);
    Lines reply;
    add_shown(reply, 304, 300);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(304, 0, 0));
    ASSERT_EQ(site.run("MORE 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(299), shown(298), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".299", ".298"}));
    EXPECT_EQ(site.mor(), mor_of(204, 98, 0));
}

// The banner takes no place in the page size: seven new entries, the banner and three old ones
// still make LIST 10. The state 2 that is saved makes the following MORE open with a banner.
TEST(ListingReview, BannerBeforePreviousFirstEntryAndAtTopOfNextMore) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(450)))});
    ASSERT_EQ(site.run("LIST 10").status, 0);
    Lines reply;
    add_shown(reply, 457, 451);
    reply.push_back(banner(450));
    add_shown(reply, 450, 448);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 457, 448);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_EQ(site.mor(), mor_of(457, 48, 2));
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(457)))}));

    ASSERT_EQ(site.run("MORE 2").status, 0);
    // The number is now 457, since the LIST replaced the last-file field with its own first line.
    // MORE reads that field but leaves the door file as it is.
    EXPECT_EQ(site.reply(), crlf({banner(457), shown(447), shown(446), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".447", ".446"}));
    EXPECT_EQ(site.mor(), mor_of(457, 46, 2));
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(457)))}));
}

// The marker is on the start line, so the banner comes before the first entry and the page still
// holds two entries.
TEST(ListingReview, BannerOnFirstLineWhenNothingNewArrived) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(457)))});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({banner(457), shown(457), shown(456), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 56, 2));
}

// The tag .042 is shown in the banner as the number 42, without its leading zero. Fifteen entries
// above the marker and two from it on make 17, so the resume line is 58 - 17 = 41.
TEST(ListingReview, BannerNumberBelowHundred) {
    Site site;
    site.index(0, span(0, 57));
    site.newest("57\r\n");
    site.door({record_with(first14(idx(42)))});
    ASSERT_EQ(site.run("LIST 17").status, 0);
    Lines reply;
    add_shown(reply, 57, 43);
    reply.push_back(banner(42));
    add_shown(reply, 42, 41);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(57, 41, 2));
}

// The marker 300 lies far below the page, so the LIST saves state 0. The LIST has meanwhile moved
// the marker to 457, above the next page, and with state 0 the MORE writes no banner for it.
TEST(ListingReview, SavedBannerStateZeroStaysZeroInMore) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(300)))});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.mor(), mor_of(457, 56, 0));
    ASSERT_EQ(site.run("MORE 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(455), shown(454), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 54, 0));
}

TEST(ListingReview, MoreReadsNumericValuesOfHandWrittenState) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(300)))});
    // The numbers stand without the surrounding blanks that the program writes. They are still
    // read by value, and the state is saved again in the usual form.
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", "457", "50", "2"}));
    ASSERT_EQ(site.run("MORE 2").status, 0);
    // A banner state above 0 becomes 1: the page begins with the banner.
    EXPECT_EQ(site.reply(), crlf({banner(300), shown(449), shown(448), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 48, 2));
}

TEST(ListingReview, MoreWithEmptyLastFileMakesNoBannerTests) {
    Site site;
    standard(site);
    // The record has no last-file field, so there is no marker to look for, even though the saved
    // banner state asks for a banner.
    site.door({"TECH 1"});
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 50 ", " 2 "}));
    ASSERT_EQ(site.run("MORE 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(449), shown(448), kMoreLine}));
    // Read back as 2, turned into 1, never written: 1 is saved.
    EXPECT_EQ(site.mor(), mor_of(457, 48, 1));
}

// Index file 4 with W1AW on some lines and K1ABC on the others.
Lines mixed(int lo, int hi, const std::set<int>& w1aw) {
    Lines out;
    for (int n = lo; n <= hi; ++n)
        out.push_back(idx(n, w1aw.count(n) ? "W1AW" : "K1ABC"));
    return out;
}

// MINE lists only lines with the saved search string W1AW and ends the page after the entry that
// holds the marker. So 445 is not reached, although it matches, and the closing line is the one
// for MORE because the index files had not run out.
TEST(ListingReview, MineStopsRightAfterMarkerEntry) {
    Site site;
    const std::set<int> w{455, 452, 450, 445};
    site.index(4, mixed(400, 457, w));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450, "W1AW")), "W1AW")});
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(455, "W1AW"), shown(452, "W1AW"), banner(450),
                                  shown(450, "W1AW"), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".455", ".452", ".450"}));
    // Only the three listed entries lower the resume line: 58 - 3 = 55. The lines that the search
    // filtered out are not counted.
    EXPECT_EQ(site.mor(), mor_of(457, 55, 2));
    // The door file records the first line examined, filtered out or not.
    EXPECT_EQ(site.door_file(),
              Site::door_text({record_with(first14(idx(457)), "W1AW")}));
}

TEST(ListingReview, MinePassesOverMarkerWithoutSearchString) {
    Site site;
    const std::set<int> w{455, 452, 445, 401};
    site.index(4, mixed(400, 457, w));
    Lines three = span(300, 399);
    three[50] = idx(350, "W1AW");
    site.index(3, three);
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)), "W1AW")});
    // A state from an earlier listing is put in place so that its removal can be seen. Without it,
    // the final check would hold even if nothing was removed.
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(),
              crlf({shown(455, "W1AW"), shown(452, "W1AW"), shown(445, "W1AW"),
                    shown(401, "W1AW"), shown(350, "W1AW"), kNoMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".455", ".452", ".445", ".401", ".350"}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
    EXPECT_EQ(site.door_file(),
              Site::door_text({record_with(first14(idx(457)), "W1AW")}));
}

// Without a match the reply is one line naming the search string, with no closing line after it.
// The run still counts as a listing: the read state shrinks to its header, the old listing state
// goes and the door record moves on to 457.
TEST(ListingReview, MineWithNoMatchRepliesNothingMatching) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(450)), "W9XYZ")});
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
    site.dir().write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search { W9XYZ } was found"}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
    EXPECT_EQ(site.door_file(),
              Site::door_text({record_with(first14(idx(457)), "W9XYZ")}));
}

TEST(ListingReview, MineWithSearchOfSeveralWords) {
    Site site;
    Lines four = span(400, 457);
    four[53] = tag(453) + " K1ABC, antenna tuner notes";
    site.index(4, four);
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(300)), "antenna tuner")});
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"453  K1ABC, antenna tuner notes", kNoMoreLine}));
}

TEST(ListingReview, MineIgnoresTheCaseOfLineAndSearchString) {
    // A hand-edited lower-case search string finds "Subject" on every line.
    Site site;
    standard(site);
    site.door({record_with(first14(idx(300)), "subject")});
    ASSERT_EQ(site.run("MINE").status, 0);
    Lines expected;
    // MINE takes no size word and ends after 100 entries: the 58 of file 4 and 42 of file 3, down
    // to 358. The marker 300 is lower still and doesn't come into play.
    for (int n = 457; n >= 358; --n)
        expected.push_back(shown(n));
    expected.push_back(std::string(kMoreLine));
    EXPECT_EQ(site.reply(), crlf(expected));
}

TEST(ListingReview, MineWithEmptyLastFileListsWithoutFilter) {
    Site site;
    standard(site);
    // The last-file columns are blank and W1AW starts at column 25, so the record has a search
    // string but no marker. In that case the search string is not applied.
    site.door({"TECH 1                  W1AW"});
    ASSERT_EQ(site.run("MINE").status, 0);
    Lines reply;
    add_shown(reply, 457, 358);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(357, 58, 0));
    EXPECT_EQ(site.door_file(),
              Site::door_text({record_with(first14(idx(457)), "W1AW")}));
}

// The word 5 becomes the new search string, and each line from 457 to 450 contains that digit.
// Read as a size, it would have ended the page at 453; instead the page runs to the marker at 450.
TEST(ListingReview, MineWordIsSearchStringNotSize) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(450)), "W1AW")});
    ASSERT_EQ(site.run("MINE 5").status, 0);
    Lines reply;
    add_shown(reply, 457, 451);
    reply.push_back(banner(450));
    reply.push_back(shown(450));
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(457, 50, 2));
    // The word from the command has replaced W1AW in the record.
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(457)), "5")}));
}

TEST(ListingReview, MineSearchSkipsLinesWithoutIt) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(300)), "Subject 44")});
    ASSERT_EQ(site.run("MINE").status, 0);
    Lines reply;
    add_shown(reply, 449, 440);
    reply.push_back(kNoMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 449, 440);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

TEST(ListingReview, MoreAfterMineAppliesNoFilter) {
    Site site;
    const std::set<int> w{455, 452, 450};
    site.index(4, mixed(400, 457, w));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450, "W1AW")), "W1AW")});
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.mor(), mor_of(457, 55, 2));
    ASSERT_EQ(site.run("MORE 3").status, 0);
    // The marker now is the MINE's first line (457), above the page.
    // It resumes at 454, a line that the MINE examined and passed over.
    EXPECT_EQ(site.reply(),
              crlf({banner(457), shown(454), shown(453), shown(452, "W1AW"), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 52, 2));
}

// File 3 exists, but the walk doesn't skip ahead to it: a missing index file ends the walk at
// once. As no line was examined, there is nothing to record and the door file isn't even
// rewritten. The old read and listing states are still cleared.
TEST(ListingReview, MissingFirstIndexFileLeavesDoorFileAlone) {
    Site site;
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)))}, false);
    const std::string door_before = site.door_file();
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
    site.dir().write("U1.NXT", crlf({"DOOR1", "TECH", ".111", ".112"}));
    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), crlf({kNoMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
    EXPECT_EQ(site.door_file(), door_before);
}

TEST(ListingReview, MineWithMissingFirstIndexFileAndEmptyString) {
    Site site;
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("MINE").status, 0);
    // The empty search string stands between two fixed blanks, hence the two blanks inside the
    // braces.
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search {  } was found"}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

TEST(ListingReview, NinetyNineLineFileEnteredAtHundred) {
    Site site;
    site.index(4, span(400, 499));
    site.index(3, span(300, 398));  // 99 lines
    site.newest("499\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 102").status, 0);
    Lines reply;
    add_shown(reply, 499, 400);
    add_shown(reply, 398, 397);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(399, 97, 0));
}

// A size of 500 is larger than the 158 entries of the site, so the walk ends at the missing file
// 2.
TEST(ListingReview, WalkRunsOutOfIndexFiles) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 500").status, 0);
    Lines reply;
    add_shown(reply, 457, 300);
    reply.push_back(kNoMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    Lines tags;
    add_tags(tags, 457, 300);
    EXPECT_EQ(site.nxt(), nxt_of(tags));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
    // The chain has ended: a further MORE finds no listing state.
    ASSERT_EQ(site.run("MORE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    // The failed MORE leaves the read state of the listing before it untouched.
    EXPECT_EQ(site.nxt(), nxt_of(tags));
}

TEST(ListingReview, MoreRunsOutAfterFewEntries) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 300 ", " 2 ", " 0 "}));
    ASSERT_EQ(site.run("MORE").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(301), shown(300), kNoMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".301", ".300"}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

// Without a listing state MORE only replies. The door file has no final line end, so a rewrite
// would show, and the read state prepared here must survive.
TEST(ListingReview, MoreWithoutStateFails) {
    Site site;
    standard(site);
    site.door({"TECH 1"}, false);
    const std::string door_before = site.door_file();
    site.dir().write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
    ASSERT_EQ(site.run("MORE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_EQ(site.nxt(), nxt_of({".111"}));
    EXPECT_EQ(site.door_file(), door_before);
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

TEST(ListingReview, MoreWithStateOfAnotherDoorOrDatabaseFails) {
    // One case differs in the door and the other in the database: a state is used only when both
    // of its owner lines match the request.
    for (const Lines& owners : {Lines{"DOOR2", "TECH"}, Lines{"DOOR1", "WX"}}) {
        SCOPED_TRACE(owners[0] + " " + owners[1]);
        Site site;
        standard(site);
        site.door({"TECH 1"}, false);
        const std::string door_before = site.door_file();
        site.dir().write("U1.MOR", crlf({owners[0], owners[1], " 457 ", " 50 ", " 0 "}));
        site.dir().write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
        ASSERT_EQ(site.run("MORE").status, 0);
        EXPECT_EQ(site.reply(), crlf({"No more found"}));
        EXPECT_EQ(site.nxt(), nxt_of({".111"}));
        EXPECT_EQ(site.door_file(), door_before);
    }
}

TEST(ListingReview, ListWithoutNewestNumberFileFails) {
    Site site;
    site.index(4, span(400, 457));
    site.door({"TECH 1"}, false);
    const std::string door_before = site.door_file();
    site.dir().write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 50 ", " 0 "}));
    site.dir().write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
    // All three commands run on the same site, so each also proves that the one before changed
    // nothing but the reply. Unlike a walk that runs out of files, this failure keeps the old
    // listing state.
    for (const char* command : {"LIST", "LAST 3", "MINE"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(site.run(command).status, 0);
        EXPECT_EQ(site.reply(), crlf({"No more found"}));
        EXPECT_EQ(site.nxt(), nxt_of({".111"}));
        EXPECT_EQ(site.mor(), mor_of(457, 50, 0));
        EXPECT_EQ(site.door_file(), door_before);
    }
}

// A newest-number file that exists but holds no line is treated like a missing one.
TEST(ListingReview, NewestNumberFileWithoutLinesFails) {
    Site site;
    site.index(4, span(400, 457));
    site.newest("");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
}

TEST(ListingReview, NewestNumberWithoutLineEnd) {
    Site site;
    standard(site);
    site.newest("457");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5").status, 0);
    expect_plain_list(site, 5);
}

TEST(ListingReview, NewestNumberWithLeadingBlanks) {
    Site site;
    standard(site);
    site.newest("  457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5").status, 0);
    expect_plain_list(site, 5);
}

TEST(ListingReview, NewestNumberBelowTen) {
    Site site;
    site.index(0, span(0, 9));
    site.newest("5\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(5), shown(4), shown(3), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(5, 3, 0));
}

TEST(ListingReview, ShownLinesAndListEntriesOfOddTags) {
    Site site;
    // Each line has exactly 15 characters, just enough to be listed. The second tag has two digits
    // and a blank, and the third has no number at all.
    site.index(0, {".000 K1ABC, Zero", ".42  K1ABC, Odd", ".XYZ K1ABC, Bad"});
    site.newest("2\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({"0    K1ABC, Bad", "42   K1ABC, Odd",
                                  "0    K1ABC, Zero", kMoreLine}));
    // The read state gets tags rebuilt from the numeric value and padded to three digits: ".42 "
    // becomes .042, and .XYZ counts as 0. The door record below keeps the original characters of
    // the line.
    EXPECT_EQ(site.nxt(), nxt_of({".000", ".042", ".000"}));
    EXPECT_EQ(site.mor(), mor_of(2, 0, 0));
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .XYZ K1ABC, Ba"}));
}

TEST(ListingReview, DoorFileRewriteTouchesOnlyThisDatabasesRecords) {
    Site site;
    standard(site);
    site.dir().write("DOOR1.BAT",
                     crlf({"@GOTO TECH", "TECH 2    .300 K1ABC, Suantenna", "WX   1", "",
                           "TE", "TECHX1", ":TECH", "@ECHO OFF", kLaunch}) +
                         "EXIT");
    ASSERT_EQ(site.run("LIST 1").status, 0);
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 2    .457 K1ABC, Suantenna", "WX   1", "", "TE",
                    "TECHX1    .457 K1ABC, Su", ":TECH", "@ECHO OFF", kLaunch, "EXIT"}));
}

// The new field is laid over the old one character by character. The seven characters of ".457 ab"
// replace the start of ".450 K1ABC, Su" and leave "ABC, Su" standing, so the search string stays
// in its column.
TEST(ListingReview, ShortFirstLineReplacesOnlyItsCharacters) {
    Site site;
    Lines lines = span(400, 456);
    lines.push_back(".457 ab");
    site.index(4, lines);
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)), "W1AW")});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(456), shown(455), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 56, 0));
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .457 abABC, SuW1AW"}));
}

TEST(ListingReview, FirstLineEndingInBlanksLeavesNoTrailingBlanks) {
    Site site;
    Lines lines = span(400, 456);
    // The four blanks after the call sign fall inside the first 14 characters. With no search
    // string behind them, they must be gone from the rewritten record.
    lines.push_back(".457 K1ABC     , Subject");  // first 14 end in blanks
    site.index(4, lines);
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 1").status, 0);
    EXPECT_EQ(site.reply(), crlf({"457  K1ABC     , Subject", kMoreLine}));
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .457 K1ABC"}));
}

// The last batch line is the bare word EXIT, equal to the database name. It must stay a plain
// command, while the record "EXIT 1" above it is updated.
TEST(ListingReview, BatchLinesOfDatabaseNamedExitStayUnchanged) {
    Site site("1000", "NONE", "EXIT");
    site.index(4, span(400, 457));
    site.newest("457\r\n");
    site.dir().write("DOOR1.BAT",
                     crlf({"@GOTO EXIT", "EXIT 1", ":EXIT", "@ECHO OFF",
                           "QUELVAN !EXIT @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    RunResult r = run_request("quelvan", "!EXIT @U1 <DOOR1> *LIST 1", site.dir().path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(site.reply(), crlf({shown(457), kMoreLine}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO EXIT", "EXIT 1    .457 K1ABC, Su", ":EXIT", "@ECHO OFF",
                    "QUELVAN !EXIT @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST(ListingReview, ReplyTailFollowsClosingLine) {
    Site site("1000", "Tech listing");
    standard(site);
    // The text of this file comes after the closing line and before the line made of the database
    // name and the tail from the configuration. Both the LIST and the MORE carry it.
    site.dir().write("KESOTECH.TRL", "73 de test\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), shown(456), kMoreLine, "73 de test",
                                  "TECH Tech listing"}));
    ASSERT_EQ(site.run("MORE").status, 0);
    Lines reply;
    add_shown(reply, 455, 436);
    reply.push_back(kMoreLine);
    reply.push_back("73 de test");
    reply.push_back("TECH Tech listing");
    EXPECT_EQ(site.reply(), crlf(reply));
}

// The failure reply ends with the tail line as well. No trailer file is written here, so that line
// follows directly.
TEST(ListingReview, FailedMoreKeepsReplyTail) {
    Site site("1000", "Tech listing");
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("MORE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"No more found", "TECH Tech listing"}));
}

TEST(ListingReview, OldReplyIsReplacedWhole) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    // The old reply is longer than the new one, so overwriting it in place without cutting it
    // would leave old text at the end.
    site.dir().write("U1.OUT",
                     "old reply text that is much longer than the new one\r\n"
                     "and has a second line\r\n");
    ASSERT_EQ(site.run("LIST 1").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), kMoreLine}));
}

// Ten full files form a closed ring with no missing file to end the walk. A search that matches
// nothing and a size above the 1000 entries both have to stop after one round.
TEST(ListingReview, WalkOverFullRingEnds) {
    Site site;
    for (int d = 0; d <= 9; ++d)
        site.index(d, span(d * 100, d * 100 + 99));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)), "NOTHERE")});
    for (const char* command : {"MINE", "LIST 5000"}) {
        SCOPED_TRACE(command);
        RunResult r = run_program(
            "/usr/bin/timeout",
            {"20", program_path("quelvan"), std::string("!TECH @U1 <DOOR1> *") + command},
            site.dir().path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string reply = site.reply();
        ASSERT_GE(reply.size(), 2u);
        EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
        // No entry is listed twice.
        std::set<std::string> seen;
        std::string nxt = site.nxt();
        size_t pos = 0;
        int lineno = 0;
        while (pos < nxt.size()) {
            size_t end = nxt.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            std::string line = nxt.substr(pos, end - pos);
            // The first two lines are the door and the database; the tags start at the third.
            // Inserting a tag that is already in the set fails, which reports an entry listed
            // twice.
            if (++lineno > 2) {
                EXPECT_TRUE(seen.insert(line).second) << line;
            }
            pos = end + 2;
        }
        EXPECT_LE(seen.size(), 1000u);
    }
}

}  // namespace

namespace {

TEST(ListingReview, NewestNumberWithTrailingBlankTakesLastTwoCharacters) {
    Site site;
    standard(site);
    site.newest("457 \r\n");  // last two characters "7 ": start line 8
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(407), shown(406), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 6, 0));
}

// The same file under DB must not be picked up. The failed LIST also creates neither a read state
// nor a listing state.
TEST(ListingReview, NewestNumberFileLooksInCurrentDirectoryOnly) {
    Site site;
    site.index(4, span(400, 457));
    site.dir().write("DB/LASTTECH", "457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.dir().exists("U1.NXT"));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

// The prepared names differ in case from the ones used elsewhere, for both index files and for the
// newest-number file. Sixty entries make the walk open the second index file too.
TEST(ListingReview, FilesAreFoundWhateverTheirCase) {
    Site site;
    site.dir().write("DB/tech4.idx", crlf(span(400, 457)));
    site.dir().write("DB/Tech3.Idx", crlf(span(300, 399)));
    site.dir().write("lasttech", "457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 60").status, 0);
    Lines reply;
    add_shown(reply, 457, 398);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(357, 98, 0));
}

TEST(ListingReview, IndexFileWithLinuxLineEnds) {
    Site site;
    std::string text;
    // Both input files end their lines with a bare line feed, while the reply and the state files
    // are still written with carriage returns.
    for (const std::string& line : span(400, 457))
        text += line + "\n";
    site.dir().write("DB/TECH4.IDX", text);
    site.newest("457\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), shown(456), shown(455), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".457", ".456", ".455"}));
    EXPECT_EQ(site.mor(), mor_of(457, 55, 0));
}

TEST(ListingReview, SignedAndFractionalFileNumbersInShownLineAndBanner) {
    Site site;
    Lines lines = span(400, 457);
    // The number is read from the second to the fourth character, whatever the first one is.
    // "X-12" is shown as -12 and "x4.5" as 4.5.
    lines[55] = "X-12 K1ABC, Subject weird";  // line 56
    lines[54] = "x4.5 K1ABC, Subject odd";    // line 55
    site.index(4, lines);
    site.newest("457\r\n");
    site.door({"TECH 1    x4.5"});
    ASSERT_EQ(site.run("LIST 4").status, 0);
    EXPECT_EQ(site.reply(),
              crlf({shown(457), shown(456), "-12  K1ABC, Subject weird",
                    " ***** DOOR1 Has previously listed data up to record  4.5 *****",
                    "4.5  K1ABC, Subject odd", kMoreLine}));
    // The tags are made from the shown numbers, sign and fraction included, with no padding beyond
    // three characters.
    EXPECT_EQ(site.nxt(), nxt_of({".457", ".456", ".-12", ".4.5"}));
    EXPECT_EQ(site.mor(), mor_of(457, 54, 2));
}

TEST(ListingReview, BannerOfNegativeFileNumberHasMinusSign) {
    Site site;
    Lines lines = span(400, 457);
    lines[55] = "X-12 K1ABC, Subject weird";  // line 56
    site.index(4, lines);
    site.newest("457\r\n");
    site.door({"TECH 1    X-12"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(),
              crlf({shown(457), shown(456),
                    " ***** DOOR1 Has previously listed data up to record -12 *****",
                    "-12  K1ABC, Subject weird", kMoreLine}));
}

TEST(ListingReview, CountReachedOnLastLineThenMoreFindsNothing) {
    Site site;
    site.index(4, span(400, 457));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 58").status, 0);
    Lines reply;
    add_shown(reply, 457, 400);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(457, 0, 0));
    ASSERT_EQ(site.run("MORE").status, 0);
    EXPECT_EQ(site.reply(), crlf({kNoMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

TEST(ListingReview, DoorFileWithoutRecordIsStillWrittenBackWithLineEnds) {
    Site site;
    standard(site);
    // There is no record for TECH, so the content stays the same. The final line end that appears
    // afterwards proves that the file was written back all the same.
    site.door({"WX   3"}, false);
    ASSERT_EQ(site.run("LIST 1").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), kMoreLine}));
    EXPECT_EQ(site.door_file(), Site::door_text({"WX   3"}));
}

TEST(ListingReview, LongDatabaseNameUsesWholeNameForFilesAndFourForRecords) {
    TempDir dir;
    dir.write("QUELVAN.CFG",
              crlf({"Test bbs", " ", " ", "20", "NONE", "TECH DB/", "1000", "EOF"}));
    dir.mkdir("DB");
    dir.write("DB/TECHNICAL4.IDX", crlf(span(400, 457)));
    // This file and LASTTECH are decoys under the four-letter name. Using them would start the
    // page at 410 instead of 457.
    dir.write("DB/TECH4.IDX", crlf(span(400, 410)));
    dir.write("LASTTECHNICAL", "457\r\n");
    dir.write("LASTTECH", "410\r\n");
    // The door record is matched by the first four letters of the long name, TECH, and keeps its
    // fifth character N.
    dir.write("DOOR1.BAT", crlf({"@GOTO TECH", "TECHN1", ":TECH", "@ECHO OFF",
                                 "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    RunResult r = run_request("quelvan", "!TECHNICAL @U1 <DOOR1> *LIST 2", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("U1.OUT"), crlf({shown(457), shown(456), kMoreLine}));
    EXPECT_EQ(dir.read("U1.NXT"), crlf({"DOOR1", "TECHNICAL", ".457", ".456"}));
    EXPECT_EQ(dir.read("U1.MOR"), crlf({"DOOR1", "TECHNICAL", " 457 ", " 56 ", " 0 "}));
    EXPECT_EQ(dir.read("DOOR1.BAT"),
              crlf({"@GOTO TECH", "TECHN1    .457 K1ABC, Su", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    r = run_request("quelvan", "!TECHNICAL @U1 <DOOR1> *MORE 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("U1.OUT"), crlf({shown(455), kMoreLine}));
}

TEST(ListingReview, ShortDatabaseNameAndLinesShorterThanFour) {
    TempDir dir;
    dir.write("QUELVAN.CFG",
              crlf({"Test bbs", " ", " ", "20", "NONE", "WX  DB/", "1000", "EOF"}));
    dir.mkdir("DB");
    dir.write("DB/WX4.IDX", crlf(span(400, 457)));
    dir.write("LASTWX", "457\r\n");
    // A two-letter name is padded with blanks to four columns in the record, so "WX   1" is a
    // record. The bare "WX" is shorter than four characters and stays as it is.
    dir.write("DOOR1.BAT", crlf({"@GOTO WX", "WX", "WX   1", ":WX  ", "@ECHO OFF",
                                 "QUELVAN !WX   @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    RunResult r = run_request("quelvan", "!WX @U1 <DOOR1> *LIST 1", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("U1.OUT"), crlf({shown(457), kMoreLine}));
    EXPECT_EQ(dir.read("U1.MOR"), crlf({"DOOR1", "WX", " 457 ", " 57 ", " 0 "}));
    EXPECT_EQ(dir.read("DOOR1.BAT"),
              crlf({"@GOTO WX", "WX", "WX   1    .457 K1ABC, Su", ":WX  ", "@ECHO OFF",
                    "QUELVAN !WX   @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST(ListingReview, MineNoneListsEveryNonEmptyLineDownToMarker) {
    Site site;
    Lines lines = span(400, 457);
    lines[54] = "";  // line 55, file 454 missing
    site.index(4, lines);
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)), "W1AW")});
    ASSERT_EQ(site.run("MINE NONE").status, 0);
    Lines reply;
    add_shown(reply, 457, 455);
    add_shown(reply, 453, 451);
    reply.push_back(banner(450));
    reply.push_back(shown(450));
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.nxt(),
              nxt_of({".457", ".456", ".455", ".453", ".452", ".451", ".450"}));
    EXPECT_EQ(site.mor(), mor_of(457, 51, 2));
    // The record ends after the 14 characters, since W1AW was removed from it.
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(457)))}));
}

// The words of the command replace K1ABC before the walk starts. Filtering by the old string would
// have listed the other 56 lines.
TEST(ListingReview, MineWithWordsReplacesSearchAndFilters) {
    Site site;
    const std::set<int> w{456, 444};
    site.index(4, mixed(400, 457, w));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(300)), "K1ABC")});
    ASSERT_EQ(site.run("MINE W1AW").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(456, "W1AW"), shown(444, "W1AW"), kNoMoreLine}));
    EXPECT_EQ(site.door_file(),
              Site::door_text({record_with(first14(idx(457)), "W1AW")}));
}

TEST(ListingReview, MoreKeepsItsOwnSizeAfterMine) {
    Site site;
    standard(site);
    site.door({"TECH 1                  W1AW"});
    ASSERT_EQ(site.run("MINE").status, 0);  // empty last file: no filter
    ASSERT_EQ(site.run("MORE 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(357), shown(356), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(357, 56, 0));
}

TEST(ListingReview, RingOfOneFileEnds) {
    Site site("100");  // top block 0: the walk below 0 returns to file 0
    site.index(0, span(0, 57));
    site.newest("57\r\n");
    site.door({"TECH 1"});
    RunResult r =
        run_program("/usr/bin/timeout",
                    {"20", program_path("quelvan"), "!TECH @U1 <DOOR1> *LIST 200"},
                    site.dir().path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string reply = site.reply();
    Lines expect;
    add_shown(expect, 57, 0);
    // Only the start of the reply is compared, so the closing line is not pinned for a walk that
    // comes back to its own file.
    EXPECT_EQ(reply.substr(0, crlf(expect).size()), crlf(expect));
    // Not one entry of the file is listed a second time.
    EXPECT_EQ(reply.find(shown(57)), reply.rfind(shown(57)));
    EXPECT_EQ(reply.find(shown(0) + "\r\n"), reply.rfind(shown(0) + "\r\n"));
}

}  // namespace

namespace {

TEST(ListingReview, MineWithoutMatchInRingOfOneShortFileEnds) {
    Site site("100");  // top block 0
    site.index(0, span(1, 57));
    site.newest("57\r\n");
    site.door({record_with(first14(idx(30)), "NOTHERE")});
    RunResult r = run_program("/usr/bin/timeout",
                              {"20", program_path("quelvan"), "!TECH @U1 <DOOR1> *MINE"},
                              site.dir().path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search { NOTHERE } was found"}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.dir().exists("U1.MOR"));
}

TEST(ListingReview, RingOfNinetyNineLineFilesEnds) {
    Site site;
    for (int d = 0; d <= 9; ++d)
        site.index(d, span(d * 100, d * 100 + 98));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    RunResult r =
        run_program("/usr/bin/timeout",
                    {"20", program_path("quelvan"), "!TECH @U1 <DOOR1> *LIST 5000"},
                    site.dir().path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string reply = site.reply();
    // Every entry is listed once: 457 down to 400, the lower files, the top
    // block down to file 5, then 498 down to 458.
    Lines expect;
    add_shown(expect, 457, 400);
    for (int d = 3; d >= 0; --d)
        add_shown(expect, d * 100 + 98, d * 100);
    for (int d = 9; d >= 5; --d)
        add_shown(expect, d * 100 + 98, d * 100);
    add_shown(expect, 498, 458);
    EXPECT_EQ(reply.substr(0, crlf(expect).size()), crlf(expect));
    EXPECT_EQ(reply.find(shown(457)), reply.rfind(shown(457)));
    EXPECT_EQ(reply.find(shown(498)), reply.rfind(shown(498)));
}

}  // namespace

namespace {

TEST(ListingReview, NewestNumberThousandNamesIndexFileZero) {
    Site site;
    site.index(0, span(0, 99));
    site.index(9, span(900, 999));
    site.newest("1000\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(0), shown(999), shown(998), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(900, 98, 0));
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(0)))}));
}

TEST(ListingReview, NegativeNewestNumberExaminesNothingThenTopBlock) {
    Site site;
    site.index(0, span(0, 99));
    site.index(9, span(900, 999));
    site.newest("-5\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(999), shown(998), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(900, 98, 0));
    EXPECT_EQ(site.door_file(), Site::door_text({record_with(first14(idx(999)))}));
}

TEST(ListingReview, NewestNumberWithTrailingLetter) {
    Site site;
    site.index(0, span(0, 99));
    site.newest("45x\r\n");  // position 45, start line from "5x": 6
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(5), shown(4), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(45, 4, 0));
}

TEST(ListingReview, EmptyIndexFileIsPassedThrough) {
    Site site;
    site.dir().write("DB/TECH4.IDX", "");
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({"TECH 1    .111 OLD"}, false);
    ASSERT_EQ(site.run("LIST 2").status, 0);
    EXPECT_EQ(site.reply(), crlf({shown(399), shown(398), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(357, 98, 0));
    // The first line examined was an empty table position of file 4.
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .111 OLD"}));
}

}  // namespace

namespace {

TEST(ListingReview, DoorAndDatabaseDirectoriesOfAnyCase) {
    TempDir dir;
    // The third line names the door directory and the sixth the database directory, both in lower
    // case here.
    dir.write("QUELVAN.CFG", crlf({"Test bbs", " ", "doors/", "20", "NONE",
                                   "TECH data/tech/", "1000", "EOF"}));
    dir.write("data/tech/TECH4.IDX", crlf(span(400, 457)));
    dir.write("LASTTECH", "457\r\n");
    dir.write("doors/DOOR1.BAT", Site::door_text({"TECH 1"}));
    RunResult r = run_request("quelvan", "!TECH @U1 <DOOR1> *LIST 2", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("U1.OUT"), crlf({shown(457), shown(456), kMoreLine}));
    EXPECT_EQ(dir.read("doors/DOOR1.BAT"),
              Site::door_text({record_with(first14(idx(457)))}));
    std::vector<std::string> top = dir.list();
    for (const std::string& name : top)
        EXPECT_NE(name, "DOORS") << "a second door directory";
    EXPECT_EQ(dir.list("doors"), (std::vector<std::string>{"DOOR1.BAT"}));
}

}  // namespace

namespace {

TEST(ListingReview, MarkerInManyLinesGivesOneBannerAtTheFirst) {
    Site site;
    standard(site);
    // The marker is plain text searched for in the whole line, and "Subject 45" is found in all
    // lines from 457 to 450. After the first banner no other is written on the page. Its number is
    // 0, because the characters after the first don't form a number.
    site.door({"TECH 1    Subject 45"});
    ASSERT_EQ(site.run("LIST 3").status, 0);
    EXPECT_EQ(site.reply(),
              crlf({" ***** DOOR1 Has previously listed data up to record  0 *****",
                    shown(457), shown(456), shown(455), kMoreLine}));
    EXPECT_EQ(site.mor(), mor_of(457, 55, 2));
}

TEST(ListingReview, MineStopsAtFirstLineWithMarkerAndSearch) {
    Site site;
    standard(site);
    site.door({"TECH 1    Subject 44    Subject 4"});
    ASSERT_EQ(site.run("MINE").status, 0);
    Lines reply;
    add_shown(reply, 457, 450);
    reply.push_back(" ***** DOOR1 Has previously listed data up to record  0 *****");
    reply.push_back(shown(449));
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(457, 49, 2));
    EXPECT_EQ(site.door_file(), Site::door_text({"TECH 1    .457 K1ABC, SuSubject 4"}));
}

}  // namespace
