// Hostile input, as a table of runs on a whole site on disk: names with
// path parts and wildcards, request lines of 64 KB, NUL bytes and bytes
// above 127, configuration, index and door files with 1 MB lines or no
// line ends at all, and a door file of 10,000 lines. Every case must end
// with a clear error (a refused request, or an ERROR.LOG record naming the
// error) or with the ordinary reply; and nothing outside the site may be
// read or written.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/lines.h"
#include "common/posix_files.h"
#include "common/text.h"
#include "robust_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

// Builds a table of hostile requests and files and runs each row on a fresh site, either through
// the built program or inside the test process. A row's setup function alters the site, its
// expected status picks the group of checks, and its check function looks at the reply and the
// door file. One GOTO TECH goes first in every run, so a door file with a TECH record is there
// unless the setup replaces it. Snapshots are taken between setup and run, so a difference can
// only come from the run. The row functions are called after the table builder has returned, so
// they must hold copies of its locals.
enum class Runner { Binary, InProcess };

// Rows fill this by position, so the order of the fields matters: a row that sets a late field
// must spell out those before it, which is why some rows with status 2 carry an empty reply name
// and a null check.
struct HostileCase {
    std::string name;     // cases of one kind made in a loop are numbered after it
    const char* program;  // "quelvan" or "vorlen"
    std::string request;
    // Called without a test for empty, and calling an empty std::function throws; a row with
    // nothing to prepare passes no_setup.
    std::function<void(const RobustSite&)> setup;
    int status;                   // 0 ordinary reply, 1 error record, 2 refused
    int error_number = 0;         // for status 1
    // The name as it stands on disk, relative to the site directory; a row that asks for another
    // reply name must give it here too.
    std::string reply = "U.OUT";  // the reply file of status 0
    // Further checks on the site and the reply, for status 0.
    std::function<void(const RobustSite&, const std::string& reply)> check = nullptr;
    // A NUL byte would end a program argument, so rows with one in the request choose InProcess.
    Runner runner = Runner::Binary;
};

// The parentheses matter: with braces the two values would be taken as a list of characters, not
// as a count and a character.
std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

constexpr std::size_t k64K = 64 * 1024;
// Must stay above kLongestLine, since many rows expect a line of this size to be cut there.
constexpr std::size_t k1M = 1024 * 1024;

void no_setup(const RobustSite&) {}

// Passes when each CR is followed by LF and each LF preceded by CR. For example "A\n" fails at
// byte 1 and "\r\r\n" at byte 0. It stops at the first fault, so a large file gives one message
// and not thousands. An empty text passes, so the caller has to test for that itself.
void expect_crlf_lines(const std::string& text, const std::string& what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ADD_FAILURE() << what << ": a bare LF at byte " << i;
            return;
        }
        // A CR as the very last byte counts as bare; testing the size first keeps the look at the
        // next byte inside the text.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            ADD_FAILURE() << what << ": a bare CR at byte " << i;
            return;
        }
    }
}

bool ends_with(const std::string& text, std::string_view end) {
    // The sizes are compared first because the subtraction is unsigned: with a text shorter than
    // the ending it would wrap round, and compare would throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The message shows at most 200 bytes of the wanted part, which can be 64 KB or longer.
void expect_contains(const std::string& text, std::string_view part) {
    EXPECT_NE(text.find(part), std::string::npos)
        << "missing: " << std::string(part.substr(0, 200));
}

// The door file's lines as written, split at CR LF here so that a line
// longer than the programs read stays whole for the check.
std::vector<std::string> door_lines(const RobustSite& site, const std::string& name) {
    const std::string text = site.read("doors/" + name + ".BAT");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // A last line without CR LF is kept as well, while a file that ends in CR LF gives no empty
    // line at the end. An empty file gives no lines at all.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The four lines expected at the end of a door file for TECH. Some setups append them to their
// records, and one check compares the whole file, so they must match what the door manager writes
// byte for byte.
const std::string kTechSection =
    crlf({":TECH", "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"});

std::vector<HostileCase> cases() {
    std::vector<HostileCase> c;
    // Makes a row with status 2 on the unaltered site; the test then demands that no file in the
    // site has changed, so no reply and no log either.
    auto refused = [&](const char* name, const char* program, std::string request) {
        c.push_back({name, program, std::move(request), no_setup, 2});
    };

    // Names that would leave the site or match several files.
    refused("server reply name climbs out", "quelvan", "!TECH @../OUT <U> *HELP");
    refused("server reply name with backslashes", "quelvan",
            "!TECH @..\\..\\OUT <U> *HELP");
    refused("server reply name is ..", "quelvan", "!TECH @.. <U> *HELP");
    refused("server reply name with a wildcard", "quelvan", "!TECH @U* <U> *HELP");
    refused("server door name climbs out", "quelvan", "!TECH @U <../U> *HELP");
    refused("server door name in a directory", "quelvan", "!TECH @U <DOORS/U> *HELP");
    refused("server door name with a wildcard", "quelvan", "!TECH @U <U?> *HELP");
    refused("server database name climbs out", "quelvan", "!../TECH @U <U> *HELP");
    refused("server database name absolute", "quelvan", "!/ETC @U <U> *HELP");
    refused("server database name with a wildcard", "quelvan", "!TE*H @U <U> *HELP");
    refused("door manager reply name climbs out", "vorlen", "@../OUT <U> *GOTO TECH");
    refused("door manager reply name absolute", "vorlen", "@/TMP/OUT <U> *INFO");
    refused("door manager door name climbs out", "vorlen", "@U <../U> *GOTO TECH");
    refused("door manager door name is ..", "vorlen", "@U <..> *EXIT");
    refused("door manager door name with a wildcard", "vorlen", "@U <*> *GOTO TECH");

    // A database word with path parts names no database: the INFO listing
    // with the three header lines, and the door file stays as it was.
    for (const char* word : {"../TECH", "*", "/ETC/PASSWD", "..\\TECH"}) {
        // The four rows share one name here and are told apart by the numbering at the end of the
        // function.
        c.push_back({"GOTO word with path parts", "vorlen",
                     std::string("@U <U> *GOTO ") + word, no_setup, 0, 0, "U.OUT",
                     [](const RobustSite& site, const std::string& reply) {
                         // Searching backwards from position 0 can only match at the start, so
                         // this tests for a prefix without scanning the whole reply.
                         EXPECT_EQ(
                             reply.rfind("You have not selected a valid database !\r\n"
                                         "Help is available by entering DOOR HELP "
                                         "at this time\r\n",
                                         0),
                             0u);
                         // This line comes from the GOTO TECH that the test runs first; a word
                         // taken for a database would have replaced it.
                         EXPECT_EQ(door_lines(site, "U")[0], "@GOTO TECH");
                     }});
    }

    // READ words with path parts and wildcards are names that fail the
    // exists test: "not available", and nothing outside is read.
    for (const auto& [words, shown] : std::vector<std::pair<std::string, std::string>>{
             {"../SECRET.TXT 1", "TECH../SECRET.TXT"},
             {"../../SECRET.TXT 1", "TECH../../SECRET.TXT"},
             {"..\\SECRET.TXT 1", "TECH..\\SECRET.TXT"},
             {"/ETC/PASSWD 1", "TECH/ETC/PASSWD"},
             {"*.* 1", "TECH*.*"},
             {"?.000 1", "TECH?.000"},
             {"5/../X", "TECH../X"},
         }) {
        // The lambda below takes this string by value, as the loop variables are gone when the
        // check runs. The word is expected straight after the database name with no separator, and
        // 5/../X appears without its leading 5/.
        std::string expected = shown + " is not available";
        c.push_back({"READ word with path parts", "quelvan",
                     "!TECH @U <U> *READ " + words, no_setup, 0, 0, "U.OUT",
                     [expected](const RobustSite&, const std::string& reply) {
                         expect_contains(reply, expected);
                         // The closing line shows that the run went on to its normal end after the
                         // name was turned down.
                         EXPECT_TRUE(ends_with(reply, "TECH Enjoy\r\n"));
                     }});
    }

    // Request lines of 64 KB.
    c.push_back({"64 KB search word", "quelvan",
                 "!TECH @U <U> *WHAT " + repeat('A', k64K), no_setup, 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     expect_contains(reply, repeat('A', k64K));
                     EXPECT_TRUE(ends_with(reply, "TECH Enjoy\r\n"));
                 }});
    c.push_back({"64 KB of blanks before the request", "quelvan",
                 repeat(' ', k64K) + "!TECH @U <U> *HELP", no_setup, 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     // Comparing the whole reply shows that the blanks neither hide the request
                     // nor leak into the answer.
                     EXPECT_EQ(reply, crlf({"How to use TECH", "", "TECH Enjoy"}));
                 }});
    c.push_back({"64 KB after the seventh word", "quelvan",
                 "!TECH @U <U> *READ 1 2 3 4 5 6 7 " + repeat('9', k64K), no_setup, 0, 0,
                 "U.OUT", [](const RobustSite&, const std::string& reply) {
                     // The fifth of the seven wanted files stands for them all; its end line shows
                     // that the huge eighth word did not spoil the request.
                     expect_contains(reply, "End of file TECH.005");
                 }});
    c.push_back(
        {"64 KB of search words for GOTO", "vorlen",
         "@U <U> *GOTO TECH " + repeat('B', k64K / 2) + " " + repeat('C', k64K / 2),
         no_setup, 0, 0, "U.OUT", [](const RobustSite& site, const std::string&) {
             auto lines = door_lines(site, "U");
             ASSERT_GE(lines.size(), 2u);
             // The count is 2 because the test has already done one GOTO TECH. The first 24 bytes
             // of a record hold name, count and mark, and the search words follow, so this line is
             // 24 + 32768 + 1 + 32768 = 65561 bytes long and must be written uncut.
             EXPECT_EQ(lines[1], pad_right("TECH 2", 24) + repeat('B', k64K / 2) + " " +
                                     repeat('C', k64K / 2));
         }});
    // The name has no path part or wildcard, so it is not refused as a request. Linux allows 255
    // bytes in a file name, so the open fails and the run must end with an error record.
    c.push_back({"64 KB reply name", "quelvan",
                 "!TECH @" + repeat('R', k64K) + " <U> *HELP", no_setup, 1, 64});
    c.push_back({"64 KB door name", "vorlen", "@U <" + repeat('D', k64K) + "> *GOTO TECH",
                 no_setup, 1, 64});
    c.push_back(
        {"64 KB database name", "quelvan", "!" + repeat('T', k64K) + " @U <U> *HELP",
         [](const RobustSite& site) {
             // A section for the name, so that the run goes on to
             // open the trailer file that the name is part of.
             site.write("QUELVAN.CFG", crlf({"Robust BBS", "text/", "doors/", "20",
                                             "Enjoy", "TTTT db/", "1000", "EOF"}));
         },
         1, 64});

    // NUL bytes (which only an in-process run can pass) and bytes above 127.
    c.push_back({"NUL in the door name", "quelvan",
                 std::string("!TECH @U <U\0X> *HELP", 21), no_setup, 2, 0, "", nullptr,
                 Runner::InProcess});
    // A NUL in a file name is refused, whereas the next two rows expect one in a command word to
    // be dropped. These strings give their length because the constructor would otherwise stop at
    // the first NUL.
    c.push_back({"NUL in the reply name", "vorlen", std::string("@U\0 <U> *INFO", 13),
                 no_setup, 2, 0, "", nullptr, Runner::InProcess});
    // The 27 bytes include the NUL. Dropping it joins ANT and ENNA into ANTENNA, which finds text
    // 2; a search cut at the NUL would look for ANT alone.
    c.push_back({"NUL inside a search word is dropped", "quelvan",
                 std::string("!TECH @U <U> *WHAT ANT\0ENNA", 27), no_setup, 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     expect_contains(reply, "Text 2 about antenna");
                 },
                 Runner::InProcess});
    c.push_back({"NUL inside the GOTO word is dropped", "vorlen",
                 std::string("@U <U> *GOTO WX\0", 16), no_setup, 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string& reply) {
                     // The reply pads the database name to four characters and adds a blank, hence
                     // three blanks after WX and one after TECH.
                     expect_contains(reply,
                                     "The WX   database door has been opened by U");
                     EXPECT_EQ(door_lines(site, "U")[0], "@GOTO WX");
                 },
                 Runner::InProcess});
    // Such bytes are negative where char is signed, which trips character functions and table
    // lookups that expect 0 to 255. The reply must give them back unchanged.
    c.push_back({"bytes above 127 as search words", "quelvan",
                 "!TECH @U <U> *WHAT \xe9\xff\x80", no_setup, 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     expect_contains(reply, "\xe9\xff\x80");
                 }});
    c.push_back({"bytes above 127 in the door name", "vorlen",
                 "@U <U\xe9\xff> *GOTO TECH", no_setup, 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string&) {
                     // The file is looked up by the same raw bytes, so the name must reach the
                     // disk without recoding.
                     EXPECT_EQ(door_lines(site, "U\xe9\xff")[0], "@GOTO TECH");
                 }});
    c.push_back({"bytes above 127 in the reply name", "quelvan", "!TECH @U\xe9 <U> *HELP",
                 no_setup, 0, 0, "U\xe9.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     EXPECT_EQ(reply, crlf({"How to use TECH", "", "TECH Enjoy"}));
                 }});

    // Configuration files with 1 MB lines, or without any line end. A line
    // longer than kLongestLine is read as its first kLongestLine bytes.
    c.push_back(
        {"QUELVAN.CFG site name of 1 MB", "quelvan", "!TECH @U <U> *WHAT ANTENNA",
         [](const RobustSite& site) {
             site.write("QUELVAN.CFG", crlf({repeat('S', k1M), "text/", "doors/", "20",
                                             "Enjoy", "TECH db/", "1000", "EOF"}));
         },
         0, 0, "U.OUT",
         [](const RobustSite&, const std::string& reply) {
             // The words on both sides pin the length: one S more or fewer than kLongestLine and
             // the text is not found.
             expect_contains(reply, " data at " + repeat('S', kLongestLine) + " on ");
         }});
    c.push_back({"QUELVAN.CFG tail line of 1 MB", "quelvan", "!TECH @U <U> *HELP",
                 [](const RobustSite& site) {
                     // There is no EOF line here, and the ordinary reply is still expected.
                     site.write("QUELVAN.CFG",
                                crlf({"Robust BBS", "text/", "doors/", "20",
                                      repeat('t', k1M), "TECH db/", "1000"}));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     // The limit applies to the line as read, not as written: with "TECH " in
                     // front the reply line is kLongestLine + 5 bytes long.
                     EXPECT_EQ(reply, crlf({"How to use TECH", "",
                                            "TECH " + repeat('t', kLongestLine)}));
                 }});
    c.push_back({"QUELVAN.CFG without line ends", "quelvan", "!TECH @U <U> *HELP",
                 [](const RobustSite& site) {
                     // The whole file counts as the first line, so the file ends where the second
                     // is wanted, and the run must stop with error 62.
                     site.write("QUELVAN.CFG", "Robust BBS " + repeat('x', k1M));
                 },
                 1, 62});
    c.push_back({"VORLEN.CFG BBS name of 1 MB", "vorlen", "@U <U> *INFO",
                 [](const RobustSite& site) {
                     site.write("VORLEN.CFG", crlf({repeat('b', k1M), "doors/",
                                                    "TECH  Technical notes", "QUELVAN"}));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     // The file holds small letters and the reply capitals, so the name is both
                     // cut and raised to upper case.
                     EXPECT_EQ(reply.rfind("Vorlen configuration for the " +
                                               repeat('B', kLongestLine) + " BBS:\r\n",
                                           0),
                               0u);
                 }});
    c.push_back({"VORLEN.CFG launch command of 1 MB", "vorlen", "@U <U> *GOTO WX",
                 [](const RobustSite& site) {
                     site.write("VORLEN.CFG",
                                crlf({"Robust BBS", "doors/", "TECH  Technical notes",
                                      "QUELVAN", "WX", "quelvan " + repeat('l', k1M)}));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string&) {
                     auto lines = door_lines(site, "U");
                     ASSERT_GE(lines.size(), 3u);
                     // "QUELVAN " takes 8 of the kLongestLine bytes, which leaves kLongestLine - 8
                     // for the Ls. The arguments are added after the cut, so they survive whole.
                     // The command is the last line but one, as EXIT closes the section.
                     EXPECT_EQ(lines[lines.size() - 2],
                               "QUELVAN " + repeat('L', kLongestLine - 8) +
                                   " !WX @%1 %2 %3 %4 %5 %6 %7 %8 %9");
                 }});
    c.push_back({"VORLEN.CFG without line ends", "vorlen", "@U <U> *INFO",
                 [](const RobustSite& site) {
                     site.write("VORLEN.CFG", "Robust BBS " + repeat('x', k1M));
                 },
                 1, 62});

    // Index files with a 1 MB line, or without line ends.
    c.push_back({"index line of 1 MB", "quelvan", "!TECH @U <U> *WHAT ZZZ",
                 [](const RobustSite& site) {
                     // The text before the first z is 22 bytes: 4 for the number, 3 blanks, 7 for
                     // the call with its comma, 8 blanks. So kLongestLine - 22 of the zs are kept
                     // and " zebra" is lost. Searching for ZZZ also shows that case does not
                     // matter.
                     site.write("db/TECH0.IDX", crlf({".000   N0CALL,        " +
                                                      repeat('z', k1M) + " zebra"}));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     expect_contains(reply, "0      N0CALL,        " +
                                                repeat('z', kLongestLine - 22) + "\r\n");
                 }});
    // The newest index file has only 20 lines, 100 to 119, so the count of 100 makes the walk go
    // on into TECH0.IDX; LIST 2 would never meet the long line.
    c.push_back({"index line of 1 MB in a listing", "quelvan", "!TECH @U <U> *LIST 100",
                 [](const RobustSite& site) {
                     site.write("db/TECH0.IDX",
                                crlf({".000   N0CALL,        " + repeat('z', k1M)}));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite&, const std::string& reply) {
                     expect_contains(reply, "0      N0CALL,        " +
                                                repeat('z', kLongestLine - 22) + "\r\n");
                 }});
    c.push_back({"index file without line ends", "quelvan", "!TECH @U <U> *WHAT ANTENNA",
                 [](const RobustSite& site) {
                     site.write("db/TECH0.IDX",
                                ".000   N0CALL,        antenna " + repeat('a', k1M));
                     site.remove_index_high();
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string& reply) {
                     expect_contains(reply, "0      N0CALL,        antenna ");
                     // A line that the end of the file cuts off still counts as an index line, and
                     // its number .000 is what gets saved.
                     EXPECT_EQ(site.read("U.NXT"), crlf({"U", "TECH", ".000"}));
                 }});

    // Door files with a 1 MB record, without line ends, or of 10,000 lines.
    const std::string big_record = "TECH 4    .010          " + repeat('W', k1M);
    // WHAT without a word searches for what the door record holds from byte 24 on, so the server
    // has to read the huge record to answer. The first 100 bytes of it are enough to show that.
    c.push_back(
        {"door record of 1 MB read by the server", "quelvan", "!TECH @U <U> *WHAT",
         [big_record](const RobustSite& site) {
             site.write("doors/U.BAT", crlf({"@GOTO TECH", big_record}) + kTechSection);
         },
         0, 0, "U.OUT",
         [](const RobustSite&, const std::string& reply) {
             expect_contains(reply, "criteria of " + repeat('W', 100));
         }});
    c.push_back(
        {"door record of 1 MB kept by GOTO", "vorlen", "@U <U> *GOTO WX",
         [big_record](const RobustSite& site) {
             site.write("doors/U.BAT", crlf({"@GOTO TECH", big_record}) + kTechSection);
         },
         0, 0, "U.OUT",
         [big_record](const RobustSite& site, const std::string&) {
             auto lines = door_lines(site, "U");
             ASSERT_GE(lines.size(), 3u);
             // GOTO for another database copies the TECH record as it was read, so it comes back
             // cut to kLongestLine, and the new WX record goes after it.
             EXPECT_EQ(lines[1], big_record.substr(0, kLongestLine));
             EXPECT_EQ(lines[2], "WX   1");
         }});
    c.push_back(
        {"door record of 1 MB marked by LIST", "quelvan", "!TECH @U <U> *LIST 2",
         [big_record](const RobustSite& site) {
             site.write("doors/U.BAT", crlf({"@GOTO TECH", big_record}) + kTechSection);
         },
         0, 0, "U.OUT",
         [](const RobustSite& site, const std::string&) {
             auto lines = door_lines(site, "U");
             ASSERT_GE(lines.size(), 2u);
             // Only the mark changes: .119 and N9CALL, of the newest index line go into bytes 10
             // to 23, while the count stays 4. That makes 10 + 4 + 3 + 7 = 24 bytes, then the Ws
             // up to kLongestLine.
             EXPECT_EQ(lines[1],
                       "TECH 4    .119   N9CALL," + repeat('W', kLongestLine - 24));
         }});
    c.push_back({"door file without line ends", "vorlen", "@U <U> *GOTO TECH",
                 [](const RobustSite& site) {
                     site.write("doors/U.BAT", "@GOTO TECH " + repeat('n', k1M));
                 },
                 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string& reply) {
                     EXPECT_EQ(reply,
                               crlf({"The TECH database door has been opened by U   ( "
                                     "1    times)"}));
                     // The one long line holds no record, so counting starts again at 1 and
                     // nothing of the old line is left in the file.
                     EXPECT_EQ(site.read("doors/U.BAT"),
                               crlf({"@GOTO TECH", "TECH 1"}) + kTechSection);
                 }});
    auto ten_thousand = [](const RobustSite& site) {
        std::vector<std::string> lines = {"@GOTO TECH",
                                          "TECH 7    .001          ANTENNA"};
        // Two lines are there already, so n runs from 1 to 9998. The file has no :TECH section,
        // which GOTO has to add.
        for (int n = 1; lines.size() < 10000; ++n)
            lines.push_back("X" + std::to_string(n) + " 1");
        site.write("doors/U.BAT", crlf(lines));
    };
    c.push_back({"door file of 10,000 lines read by GOTO", "vorlen", "@U <U> *GOTO TECH",
                 ten_thousand, 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string& reply) {
                     EXPECT_EQ(reply,
                               crlf({"The TECH database door has been opened by U   ( "
                                     "8    times)"}));
                     auto lines = door_lines(site, "U");
                     // Six lines are the least there can be: the @GOTO line, the TECH record and
                     // the four lines of the section. How many of the X records are kept is left
                     // open.
                     ASSERT_GE(lines.size(), 6u);
                     EXPECT_EQ(lines[0], "@GOTO TECH");
                     EXPECT_EQ(lines[1], "TECH 8    .001          ANTENNA");
                     EXPECT_TRUE(ends_with(site.read("doors/U.BAT"), kTechSection));
                 }});
    c.push_back({"door file of 10,000 lines read by the server", "quelvan",
                 "!TECH @U <U> *MINE N9CALL", ten_thousand, 0, 0, "U.OUT",
                 [](const RobustSite& site, const std::string& reply) {
                     expect_contains(reply, "Text 119 about tuner");
                     auto lines = door_lines(site, "U");
                     ASSERT_GE(lines.size(), 2u);
                     EXPECT_EQ(lines[0], "@GOTO TECH");
                     // The count is still 7, since the server does not count openings; only the
                     // search text after byte 24 has turned from ANTENNA into N9CALL.
                     EXPECT_EQ(lines[1].substr(0, 10), "TECH 7    ");
                     EXPECT_EQ(lines[1].substr(24), "N9CALL");
                 }});

    // Test names must be unique or GoogleTest stops the program. The first pass counts each name,
    // so the second can number just the repeated ones: the READ rows get 1 to 7, while a name used
    // once stays as it is.
    std::map<std::string, int> total, seen;
    for (const auto& one : c)
        ++total[one.name];
    for (auto& one : c) {
        if (total[one.name] > 1)
            one.name += " " + std::to_string(++seen[one.name]);
    }
    return c;
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsCleanlyInsideTheSite) {
    const HostileCase& hostile = GetParam();
    RobustSite site;
    ASSERT_EQ(site.vorlen("@U <U> *GOTO TECH").status, 0);
    // The reply of the first run must go, or a case that writes none would pass on the old one.
    site.outer.remove("site/U.OUT");
    hostile.setup(site);
    // Both snapshots must come after the setup, which writes to the site itself.
    auto outside_before = site.snapshot();
    auto site_before = site.snapshot("site");

    int status;
    std::string output;
    if (hostile.runner == Runner::InProcess) {
        // Relative paths such as "doors/" start from the current directory, so it must be the site
        // before the run begins; the binary is given the directory instead.
        ScopedCurrentDir here(site.dir());
        auto files = make_posix_file_system();
        InProcessRun run =
            run_in_process(program_named(hostile.program), hostile.request, *files);
        status = run.status;
        for (const auto& line : run.console)
            output += line + "\n";
    } else {
        RunResult result = run_request(hostile.program, hostile.request, site.dir());
        status = result.status;
        output = result.out + result.err;
    }
    EXPECT_EQ(status, hostile.status) << output.substr(0, 500);

    // Nothing outside the site changed, and nothing from outside came in.
    EXPECT_TRUE(site.snapshot() == outside_before);
    EXPECT_EQ(output.find(kOutsideSecret), std::string::npos);
    // Takes in the files the run has just written, so outside text copied into a reply, a door
    // file or the log is found as well.
    for (const auto& [name, bytes] : site.snapshot("site"))
        EXPECT_EQ(bytes.find(kOutsideSecret), std::string::npos) << name;

    if (hostile.status == 2) {
        EXPECT_TRUE(site.snapshot("site") == site_before) << "a refused request wrote";
    } else if (hostile.status == 1) {
        std::string log = site.read("ERROR.LOG");
        // One side has to be a std::string: two char pointers would be compared by address.
        std::string program =
            hostile.program == std::string("vorlen") ? "Vorlen" : "Quelvan";
        // The line end after the number keeps error 6 from passing for 64, and position 0 means
        // that the record opens the log.
        EXPECT_EQ(log.rfind("*** " + program + " *** Execution error # " +
                                std::to_string(hostile.error_number) + "\r\n",
                            0),
                  0u)
            << log.substr(0, 200);
        EXPECT_TRUE(ends_with(log, "\r\n" + repeat('-', 66) + "\r\n"));
    } else {
        std::string reply = site.read(hostile.reply);
        // The line end check accepts an empty text, so a run that leaves an empty reply is caught
        // here.
        EXPECT_FALSE(reply.empty());
        expect_crlf_lines(reply, "reply");
        if (hostile.check)
            hostile.check(site, reply);
        EXPECT_FALSE(site.exists("ERROR.LOG")) << site.read("ERROR.LOG").substr(0, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the words of the row's name are converted.
                             return name_of_words(info.param.name);
                         });

}  // namespace
}  // namespace quelvan::test
