// dbfile mail on FBB's server files, and the sysop's say over what waits,
// run in this process on a site in memory: a trusted sender's text filed
// at once and answered through FBB's import file, a stranger's kept in
// pending/ until accept or reject, the duplicate told by its number, the
// refusals, the messages never answered, FBB's lock on its import file,
// and doctor's count of what waits.
#include <gtest/gtest.h>

#include "filer/filer.h"
#include "filer/mail_site.h"
#include "filer/text_rules.h"

namespace quelvan::test {
namespace {

// The whole message a test expects in FBB's import file. Its text lines end in LF alone, while
// fbb_file ends them CR LF. The sender is fixed as DBFILE, so an answer under another server name
// has to be spelled out in its test. The title goes in as it was received, database name included:
// "TECH: Vertical" gives "Re: TECH: Vertical".
std::string answer(const std::string& to, const std::string& title,
                   const std::vector<std::string>& lines) {
    std::string bytes = "SP " + to + " < DBFILE\nRe: " + title + "\n";
    for (const auto& line : lines)
        bytes += line + "\n";
    return bytes + "/EX\n";
}

// The message comes from N0ABC-5 while the settings trust N0ABC: the trust check, the index line
// and the answer all go by the call without its "-5".
TEST(MailFromFbb, ATrustedSendersTextIsFiledAtOnceAndAnswered) {
    MailSite site;
    RunResult run = site.fbb("N0ABC-5", "TECH: Dipole for 40 m",
                             {"Cut it to 20 m a side.", "Feed it with coax."});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "dbfile: filed as TECH 001\n"
              "dbfile: the answer went to FBB's import file ../fbb/mail.in\n");
    EXPECT_EQ(site.read("db/tech/TECH.001"),
              crlf({"Cut it to 20 m a side.", "Feed it with coax."}));
    EXPECT_EQ(site.read("db/tech/TECH0.IDX"),
              crlf({"", filed_line(".001", "N0ABC", "Dipole for 40 m")}));
    // imported() also takes the import file away, so the comparison further down sees the second
    // answer alone.
    EXPECT_EQ(site.imported(),
              answer("N0ABC", "TECH: Dipole for 40 m",
                     {"Your text \"Dipole for 40 m\" is filed as TECH 001."}));
    // FBB leaves its file to the server.
    EXPECT_FALSE(site.top.exists("fbb/l_serv01.in"));
    // A text filed at once passes no waiting stage, so not even the directory is made.
    EXPECT_FALSE(site.exists("pending"));
    // The same text again is not filed twice; the sender is told where it is.
    run = site.fbb("N0ABC", "TECH: Dipole again",
                   {"Cut it to 20 m a side.", "Feed it with coax."});
    // The subject differs from the first message's, so it is the text that makes the duplicate.
    // The run still ends with status 0, as the sender got a useful answer.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(site.imported(),
              answer("N0ABC", "TECH: Dipole again",
                     {"The same text is filed as TECH 001 already; it was not filed "
                      "again."}));
    EXPECT_FALSE(site.exists("db/tech/TECH.002"));
}

TEST(MailFromFbb, AStrangersTextWaitsUntilTheSysopAcceptsIt) {
    MailSite site;
    RunResult run = site.fbb("N0XYZ", "TECH: Vertical", {"A quarter wave."});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "dbfile: the text waits for your say as number 1 (N0XYZ is not trusted "
              "for TECH); dbfile pending 1 shows it\n"
              "dbfile: the answer went to FBB's import file ../fbb/mail.in\n");
    EXPECT_FALSE(site.exists("db/tech/TECH.001"));
    // The stored form of a waiting text: header lines ending in LF, an empty line, then the text
    // with the CR LF it came with. Title keeps the line as received; Subject is what is left of it
    // after "TECH:".
    const std::string waiting =
        "Number: 1\n"
        "Time: 2024-05-17 14:03:09\n"
        "Via: fbb\n"
        "From: N0XYZ\n"
        "Answer-To: N0XYZ\n"
        "Server: DBFILE\n"
        "Database: TECH\n"
        "Subject: Vertical\n"
        "Title: TECH: Vertical\n"
        "Note: N0XYZ is not trusted for TECH\n"
        "\n"
        "A quarter wave.\r\n";
    // The number is padded to five digits in the file's name only; the listing and the commands
    // take it as plain 1.
    EXPECT_EQ(site.read("pending/00001.MSG"), waiting);
    EXPECT_EQ(site.imported(),
              answer("N0XYZ", "TECH: Vertical",
                     {"Your text \"Vertical\" waits for the sysop's say before it is "
                      "filed in TECH."}));

    EXPECT_EQ(site.dbfile({"pending"}).out,
              "1  2024-05-17 14:03:09  N0XYZ      TECH  Vertical\n");
    // Showing one text gives its stored file byte for byte, headers included.
    EXPECT_EQ(site.dbfile({"pending", "1"}).out, waiting);
    // A waiting text is reported but is no fault: the closing line is the same as with nothing
    // waiting.
    EXPECT_EQ(site.dbfile({"doctor"}).out,
              "waiting: 1 text waits for your say (dbfile pending); the oldest, number 1 "
              "from N0XYZ for TECH, came 2024-05-17 14:03:09\n"
              "dbfile doctor: no faults found\n");

    // The sysop's subject takes the place of the sender's in the index and in the answer's text.
    // The answer's title line still repeats the sender's own title, by which the sender can
    // recognise it.
    run = site.dbfile({"accept", "1", "--subject", "Quarter-wave vertical"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "TECH 001\n");
    EXPECT_EQ(site.read("db/tech/TECH.001"), crlf({"A quarter wave."}));
    EXPECT_EQ(site.read("db/tech/TECH0.IDX"),
              crlf({"", filed_line(".001", "N0XYZ", "Quarter-wave vertical")}));
    EXPECT_FALSE(site.exists("pending/00001.MSG"));
    EXPECT_EQ(site.imported(),
              answer("N0XYZ", "TECH: Vertical",
                     {"Your text \"Quarter-wave vertical\" is filed as TECH 001."}));
    // With nothing waiting the listing's message goes to standard error, not to standard output.
    EXPECT_EQ(site.dbfile({"pending"}).err, "dbfile: no text waits for your say\n");
    EXPECT_EQ(site.dbfile({"doctor"}).out, "dbfile doctor: no faults found\n");
}

// Another run that holds the waiting texts' lock is named as such; the
// text stays waiting, and no answer goes out.
TEST(MailFromFbb, ARunThatCannotGetTheWaitingTextsLockSaysSo) {
    MailSite site;
    ASSERT_EQ(site.fbb("N0XYZ", "TECH: Rain today", {"Heavy rain."}).status, 0);
    // Called for its effect: it clears away the answer to the first message, so that the checks
    // for an empty import file below speak only of accept and reject.
    site.imported();
    // The memory disk's paths start above the site, hence "site/"; the run itself, working inside
    // the site, names the same file pending/PENDING.LCK.
    site.disk().locked.insert("site/pending/PENDING.LCK");
    auto before = site.snapshot();
    // Both commands name text 1. That works only because the first one fails and leaves it
    // waiting.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"accept", "1"},
          std::vector<std::string>{"reject", "1", "--reason", "no"}}) {
        SCOPED_TRACE(args[0]);
        RunResult run = site.dbfile(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "dbfile: another dbfile run is changing the waiting texts (it holds "
                  "pending/PENDING.LCK); gave up after waiting 10 seconds; try again "
                  "when it has finished, or give --wait SECONDS\n");
        // The snapshot covers the site alone. FBB's folder lies beside it, so the import file
        // needs its own check.
        EXPECT_EQ(site.snapshot(), before);
        EXPECT_EQ(site.imported(), "");
    }
}

TEST(MailFromFbb, TheSysopFilesAWaitingTextElsewhereOrDropsItWithAReason) {
    MailSite site;
    ASSERT_EQ(site.fbb("N0XYZ", "TECH: Rain today", {"Heavy rain."}).status, 0);
    ASSERT_EQ(site.fbb("N0XYZ", "TECH: Buy my radio", {"Cheap."}).status, 0);
    site.imported();
    EXPECT_EQ(site.dbfile({"pending"}).out,
              "1  2024-05-17 14:03:09  N0XYZ      TECH  Rain today\n"
              "2  2024-05-17 14:03:09  N0XYZ      TECH  Buy my radio\n");

    // The database is given in small letters and found as WX. It overrides the TECH of the title,
    // which the answer's title line still shows.
    RunResult run = site.dbfile({"accept", "1", "--into", "wx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "WX 001\n");
    EXPECT_EQ(site.read("db/wx/WX.001"), crlf({"Heavy rain."}));
    EXPECT_EQ(site.imported(), answer("N0XYZ", "TECH: Rain today",
                                      {"Your text \"Rain today\" is filed as WX 001."}));

    // The second text is still number 2 after the first has left: numbers do not move up.
    run = site.dbfile({"reject", "2", "--reason", "no sales in TECH"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "dbfile: text 2 is dropped\n"
              "dbfile: the answer went to FBB's import file ../fbb/mail.in\n");
    EXPECT_EQ(site.imported(),
              answer("N0XYZ", "TECH: Buy my radio",
                     {"Your text \"Buy my radio\" was not filed: no sales in TECH"}));
    EXPECT_FALSE(site.exists("pending/00002.MSG"));
    // Text 1 went to WX and text 2 was dropped, so TECH got neither.
    EXPECT_FALSE(site.exists("db/tech/TECH.001"));

    // What cannot be done changes nothing.
    const struct {
        std::vector<std::string> args;
        // In these cases 1 stands for a proper command that finds no such text, 2 for a command
        // line that is wrong in itself.
        int status;
        const char* err;
    } refusals[] = {
        {{"accept", "2"},
         1,
         "dbfile: no text waits as number 2; dbfile pending lists those that wait\n"},
        {{"accept", "two"}, 2, "dbfile: \"two\" is no number of a waiting text\n"},
        {{"reject", "1"},
         2,
         "dbfile: reject needs --reason TEXT, which the sender is told\n"},
        {{"pending", "9"},
         1,
         "dbfile: no text waits as number 9; dbfile pending lists those that wait\n"},
    };
    // One snapshot serves all the refusals, so a change made by any of them shows after the loop.
    // Text 1 is gone by now, yet "reject 1" complains of the missing reason: the command line is
    // checked before the text is looked up.
    auto before = site.snapshot();
    for (const auto& c : refusals) {
        RunResult refused = site.dbfile(c.args);
        EXPECT_EQ(refused.status, c.status) << c.args[0];
        EXPECT_EQ(refused.err, c.err) << c.args[0];
    }
    EXPECT_EQ(site.snapshot(), before);
}

TEST(MailFromFbb, WhatCannotBeATextIsRefusedWithItsReason) {
    const struct {
        const char* name;
        // The whole file as FBB would write it. The binary case gives its string's length, 4,
        // since a string made from the bare literal would end before the NUL.
        std::string message;
        // Only the middle of the answer's sentence; the loop puts the title before it and the full
        // stop after it.
        std::string reason;
    } cases[] = {
        {"no database in the title",
         MailSite::fbb_file("DBFILE", "N0ABC", "Dipole for 40 m", {"text"}),
         "its title names no database: begin the title with the database's name and a "
         "colon, as TECH: Dipole for 40 m (the databases here: TECH, WX)"},
        {"an unknown database",
         MailSite::fbb_file("DBFILE", "N0ABC", "RADIO: Dipole", {"text"}),
         "its title names no database: begin the title with the database's name and a "
         "colon, as TECH: Dipole for 40 m (the databases here: TECH, WX)"},
        {"an empty text",
         MailSite::fbb_file("DBFILE", "N0ABC", "TECH: Nothing", {"", " "}),
         "the text cannot be filed: it is empty"},
        {"a binary text",
         MailSite::fbb_file("DBFILE", "N0ABC", "TECH: Program",
                            {std::string("MZ\0\x01", 4)}),
         "the text cannot be filed: it holds NUL bytes, so it is not text"},
        {"over the size",
         MailSite::fbb_file("DBFILE", "N0ABC", "TECH: Long", {std::string(2100, 'x')}),
         "it is over the 2000 bytes this site takes (mail-max-size)"},
        {"no FBB message", "hello\n",
         "it is no FBB message (no command and title lines)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new site for each case, so a file left by one cannot hide or cause a failure in the
        // next.
        MailSite site;
        RunResult run = site.fbb(c.message);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(site.exists("db/tech/TECH.001"));
        // The sender is trusted in the cases that have one, and a refused message is not kept for
        // the sysop either.
        EXPECT_FALSE(site.exists("pending"));
        std::string told = site.imported();
        if (std::string(c.name) == "no FBB message") {
            EXPECT_EQ(told, "");  // no one to answer
            continue;
        }
        // The title is the file's second line: for "SP DBFILE < N0ABC", then "RADIO: Dipole", this
        // leaves "RADIO: Dipole". A refusal quotes this full title, where the answer to a filed
        // text quotes its subject.
        std::string title = c.message.substr(c.message.find('\n') + 1);
        title = title.substr(0, title.find('\n'));
        EXPECT_EQ(told, answer("N0ABC", title,
                               {"Your message \"" + title +
                                "\" was not filed: " + c.reason + "."}));
    }
}

TEST(MailFromFbb, ASubjectTooLongIsCutWithANoteAndAMissingOneTakesTheFirstLine) {
    MailSite site;
    const std::string title = "TECH: " + std::string(70, 's');
    ASSERT_EQ(site.fbb("N0ABC", title, {"text"}).status, 0);
    // Of the 70 letters 57 remain. The answer below spells out 57, so a change of
    // kMaxSubjectLength needs that line changed too.
    const std::string cut(filer::kMaxSubjectLength, 's');
    EXPECT_EQ(site.read("db/tech/TECH0.IDX"),
              crlf({"", filed_line(".001", "N0ABC", cut)}));
    EXPECT_EQ(site.imported(), answer("N0ABC", title,
                                      {"Your text \"" + cut + "\" is filed as TECH 001.",
                                       "The subject was cut to 57 characters: " + cut}));
    // The title names the database and nothing more. The text's first line is empty, so the
    // subject comes from the first line that holds something.
    ASSERT_EQ(site.fbb("N0ABC", "TECH:", {"", "Yagi for 2 m", "Three elements."}).status,
              0);
    EXPECT_EQ(site.read("db/tech/TECH0.IDX"),
              crlf({"", filed_line(".001", "N0ABC", cut),
                    filed_line(".002", "N0ABC", "Yagi for 2 m")}));
    EXPECT_EQ(site.imported(), answer("N0ABC", "TECH:",
                                      {"Your text \"Yagi for 2 m\" is filed as TECH 002.",
                                       "The subject was taken from the text's first "
                                       "line."}));
}

// The settings bind the server name WXDB to WX, so the title needs no "WX:" and is the subject as
// it stands.
TEST(MailFromFbb, AServerNameOfADatabaseAndAStationTrustedForIt) {
    MailSite site;
    ASSERT_EQ(site.fbb(MailSite::fbb_file("WXDB", "N0WX-13", "Report 1200Z",
                                          {"Wind 10 kn", "Rain 2 mm"}))
                  .status,
              0);
    EXPECT_EQ(site.read("db/wx/WX0.IDX"),
              crlf({"", filed_line(".001", "N0WX", "Report 1200Z")}));
    // Spelled out because answer() writes DBFILE as the sender; here the reply comes from the name
    // that was written to.
    EXPECT_EQ(site.imported(),
              "SP N0WX < WXDB\nRe: Report 1200Z\nYour text \"Report 1200Z\" is filed as "
              "WX 001.\n/EX\n");
}

TEST(MailFromFbb, AnAnswerAProgramOrTheServerItselfIsNeverAnswered) {
    const struct {
        const char* name;
        std::string message;
        // Whether the text is filed all the same. "Re:" at the start of the title stops the
        // message; after the database's name it is part of the subject and the text is filed.
        bool filed;
    } cases[] = {
        {"a title that answers",
         MailSite::fbb_file("DBFILE", "N0ABC", "Re: TECH: x", {"t"}), false},
        {"a reply to an answer",
         MailSite::fbb_file("DBFILE", "N0ABC", "TECH: Re: thanks", {"thanks"}), true},
        {"a sender that is no call sign",
         MailSite::fbb_file("DBFILE", "SYSOP", "TECH: Notice", {"notice"}), false},
        {"the server's own name",
         MailSite::fbb_file("DBFILE", "DBFILE", "TECH: x", {"t"}), false},
        {"another name of the server",
         MailSite::fbb_file("DBFILE", "WXDB", "TECH: x", {"t"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailSite site;
        site.fbb(c.message);
        // Checked for the filed case too, where an answer may go out: its title may not begin with
        // a doubled "Re:".
        EXPECT_EQ(site.imported().find("Re: Re:"), std::string::npos);
        if (c.filed) {
            EXPECT_TRUE(site.exists("db/tech/TECH.001"));
            continue;
        }
        EXPECT_EQ(site.imported(), "");
        EXPECT_FALSE(site.exists("db/tech/TECH.001"));
    }
    // Neither is an answer with "Re:" answered twice over.
    MailSite site;
    site.fbb(MailSite::fbb_file("DBFILE", "N0ABC", "Re: TECH: x", {"t"}));
    EXPECT_EQ(site.imported(), "");
}

TEST(MailFromFbb, AnswersWaitForFbbsLockAndAnOldLockIsTakenAsLeftBehind) {
    MailSite site;
    site.top.write("fbb/mail.lck", "");
    // Stamped with the runs' own clock, so the lock has age zero and counts as held.
    site.disk().times["fbb/mail.lck"] = test_seconds();
    site.top.write("fbb/l_serv01.in",
                   MailSite::fbb_file("DBFILE", "N0ABC", "TECH: Locked", {"text"}));
    // Run by hand, as fbb() passes no --wait; 0.2 seconds keeps the wait for the lock short.
    RunResult run = site.dbfile({"mail", "--fbb", "../fbb/l_serv01.in", "--wait", "0.2"});
    // The filing stands even though the answer could not be written; the run only reports that on
    // standard error.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(site.exists("db/tech/TECH.001"));
    EXPECT_NE(run.err.find("dbfile: the sender was not told: FBB's lock ../fbb/mail.lck "
                           "stood for"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(site.imported(), "");
    // An hour and more: left by a run that died, as FBB takes it too.
    site.disk().times["fbb/mail.lck"] = test_seconds() - 3601;
    // The lock is now 3601 seconds old, one second past the hour.
    run = site.fbb("N0ABC", "TECH: Unlocked", {"other text"});
    EXPECT_EQ(run.status, 0) << run.err;
    // This is the whole import file: the answer missed earlier is not sent late. The number is 002
    // because the text sent under the lock was filed as 001.
    EXPECT_EQ(site.imported(), answer("N0ABC", "TECH: Unlocked",
                                      {"Your text \"Unlocked\" is filed as TECH 002."}));
    // The old lock is gone after the run, so it cannot hold up the next one.
    EXPECT_FALSE(site.top.exists("fbb/mail.lck"));
}

TEST(MailFromFbb, AnFbbLinkToDbfileTakesItsOneArgumentAsTheMessage) {
    using filer::arguments_for;
    using Args = std::vector<std::string>;
    // Under the name dbfile, with or without a directory before it, the arguments stay as they
    // are, even a lone path.
    EXPECT_EQ(arguments_for("./dbfile", {"list"}), Args{"list"});
    EXPECT_EQ(arguments_for("/usr/bin/dbfile", {"/x/l_serv01.in"}),
              Args{"/x/l_serv01.in"});
    // The added parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(arguments_for("./qvtext", {"/x/l_serv01.in"}),
              (Args{"mail", "--fbb", "/x/l_serv01.in"}));
    // Under another name, a lone option is not taken for a message file, nor are two arguments.
    EXPECT_EQ(arguments_for("./qvtext", {"--help"}), Args{"--help"});
    EXPECT_EQ(arguments_for("./qvtext", {"a", "b"}), (Args{"a", "b"}));
}

}  // namespace
}  // namespace quelvan::test
