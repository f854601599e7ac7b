// bbshost's command line: the modes, their options and words, the defaults,
// and the message of every mistake.
#include "host/options.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/exit_status.h"
#include "common/site_location.h"
#include "host/connection.h"
#include "host/host_error.h"

namespace quelvan::host {
namespace {

// The message of the refusal of `args`; a refusal always ends bbshost with
// its own failure status.
std::string refusal(const std::vector<std::string>& args) {
    // Only HostError is caught, so an exception of another type leaves this function and fails the
    // calling test instead of being turned into a message.
    try {
        parse_invocation(args);
    } catch (const HostError& error) {
        // This has to be an EXPECT: gtest's fatal ASSERT macros work only in functions returning
        // void. After a wrong status the message is still returned, so the caller's comparison
        // runs too.
        EXPECT_EQ(error.status(), exit_status::host_failure) << error.what();
        return error.what();
    }
    // Reached when parse_invocation returns without throwing. The text equals no message in the
    // table below, so arguments accepted by mistake show up as "(taken)" in the failed comparison.
    return "(taken)";
}

// Each row pairs an argument list with the full text of its refusal, compared exactly, so
// rewording a message means changing its rows. Rows with two mistakes also fix which one is
// reported: in session --eol CRLF --bogus x the bad value comes first and is named, not the
// unknown option.
TEST(Invocation, EveryMistakeIsNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Shared by the separate and the "=" spelling of the same bad value. The second of those rows
    // also has an unknown option and no door file, yet the time limit is what gets reported.
    const char* seconds_zero =
        "--time-limit needs a number of seconds above 0, not \"0\"";
    // A missing value and an empty one are told apart: --site as the last argument "needs a
    // value", while --site "" "needs a directory". The limit on seconds has an upper end as well,
    // under the same wording: 1e8 is refused here, and 1e7 is accepted in the run-door test.
    const Case cases[] = {
        {{}, "no mode given; bbshost --help shows the usage"},
        {{"frobnicate"}, "unknown mode \"frobnicate\"; bbshost --help shows the usage"},
        {{"--help", "x"}, "--help takes nothing after it"},
        {{"-h", "--site"}, "--help takes nothing after it"},
        {{"help", "session"}, "--help takes nothing after it"},
        {{"--version", "x"}, "--version takes nothing after it"},
        {{"run-door"}, "run-door needs a door file"},
        {{"run-door", "--site"}, "--site needs a value"},
        {{"run-door", "--nonsense", "1", "D.BAT"}, "run-door has no option --nonsense"},
        {{"run-door", "--nonsense=1", "D.BAT"}, "run-door has no option --nonsense"},
        // An unknown option's value is read before it is refused.
        {{"run-door", "--nonsense"}, "--nonsense needs a value"},
        {{"run-door", "--time-limit", "0", "D.BAT"}, seconds_zero},
        {{"run-door", "--time-limit=0", "--nonsense", "1"}, seconds_zero},
        {{"run-door", "--time-limit", "1e8", "D.BAT"},
         "--time-limit needs a number of seconds above 0, not \"1e8\""},
        {{"run-door", "--time-limit", "inf", "D.BAT"},
         "--time-limit needs a number of seconds above 0, not \"inf\""},
        {{"run-door", "--time-limit", "nan", "D.BAT"},
         "--time-limit needs a number of seconds above 0, not \"nan\""},
        {{"run-door", "--time-limit", "", "D.BAT"},
         "--time-limit needs a number of seconds above 0, not \"\""},
        {{"run-door", "D.BAT", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "a door file takes at most 9 arguments (%1 to %9)"},
        {{"session", "--site", ""}, "--site needs a directory"},
        {{"session", "--site", "s", "extra"}, "session takes no argument \"extra\""},
        {{"session", "--site", "s", "-x"}, "session takes no argument \"-x\""},
        {{"session", "--site", "s", "--", "--raw"},
         "session takes no argument \"--raw\""},
        {{"session", "extra"}, "session takes no argument \"extra\""},
        {{"session", "--raw=yes", "--site", "s"}, "--raw takes no value"},
        {{"session", "--ask-call=", "--site", "s"}, "--ask-call takes no value"},
        {{"session", "--site", "s", "--bogus", "x"}, "session has no option --bogus"},
        {{"session", "--site", "s", "--eol", "lfcr"},
         "--eol takes crlf, cr or lf, not \"lfcr\""},
        {{"session", "--eol", "CRLF", "--bogus", "x"},
         "--eol takes crlf, cr or lf, not \"CRLF\""},
        {{"session", "--site", "s", "--charset", "utf8"},
         "--charset takes CP437 or LATIN1, not \"utf8\""},
        {{"session", "--site", "s", "--idle", "-1"},
         "--idle needs a number of seconds above 0, not \"-1\""},
        {{"command", "--site", "s", "HELP"}, "command needs --call CALL"},
        {{"command", "--site", "s", "--call", "N0CALL"},
         "command needs the words of a command"},
        {{"command", "HELP"}, "command needs --call CALL"},
        {{"command", "--site=", "--call", "N0CALL", "HELP"}, "--site needs a directory"},
        {{"pg"}, "pg needs FBB's arguments: CALL LEVEL FLAGS RECORD [WORD...]"},
        {{"pg", "N0CALL-0", "0", "1696"},
         "pg needs FBB's arguments: CALL LEVEL FLAGS RECORD [WORD...]"},
        {{"pg", "--bogus", "x", "N0CALL-0", "0", "1696", "1"},
         "pg has no option --bogus"},
        {{"pg", "--eol", "x", "N0CALL-0", "0", "1696", "1"},
         "--eol takes crlf, cr or lf, not \"x\""},
        {{"pg", "--door=1", "N0CALL-0", "0", "1696", "1"}, "--door takes no value"},
        // command has no switches: --raw takes the next argument as its value.
        {{"command", "--site", "s", "--raw", "HELP"}, "command has no option --raw"},
        {{"command", "--site", "s", "--ask-call"}, "--ask-call needs a value"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows every row that is wrong.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.args), c.error);
}

TEST(Invocation, HelpAndVersion) {
    for (const char* help : {"--help", "-h", "help"})
        EXPECT_EQ(parse_invocation({help}).mode, Mode::Help) << help;
    EXPECT_EQ(parse_invocation({"--version"}).mode, Mode::Version);
}

// The first argument that is neither an option nor an option's value is the door file. What
// follows it goes to the door unread, even when it looks like an option.
TEST(Invocation, RunDoorTakesItsOptionsBeforeTheFile) {
    Invocation run = parse_invocation({"run-door", "D.BAT"});
    EXPECT_EQ(run.mode, Mode::RunDoor);
    EXPECT_FALSE(run.run_door.site.flag);   // found as common/site_location says
    EXPECT_FALSE(run.run_door.time_limit);  // the default, 60
    // The parser leaves time_limit empty when the option is absent, so the default has to be
    // checked on the constant itself.
    EXPECT_EQ(kDefaultTimeLimit, 60);

    // Both spellings of an option's value are used before the file. After D.BAT, "--b" and even
    // "--" are plain door arguments, so args keeps all three words.
    run = parse_invocation(
        {"run-door", "--site=s", "--time-limit", "2.5", "D.BAT", "a", "--b", "--"});
    EXPECT_EQ(run.run_door.site.flag, "s");
    EXPECT_EQ(run.run_door.time_limit, 2.5);
    EXPECT_EQ(run.run_door.file, "D.BAT");
    EXPECT_EQ(run.run_door.args, (std::vector<std::string>{"a", "--b", "--"}));

    // Before the file, "--" ends the options and is itself dropped. That is how a door file whose
    // name begins with dashes can be named.
    run = parse_invocation({"run-door", "--", "--D.BAT"});
    EXPECT_EQ(run.run_door.file, "--D.BAT");
    EXPECT_TRUE(run.run_door.args.empty());

    // Nine arguments are the most accepted, matching %1 to %9; the table of mistakes holds the
    // same call with a tenth, which is refused.
    run =
        parse_invocation({"run-door", "D", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    EXPECT_EQ(run.run_door.args.size(), 9u);
    EXPECT_EQ(parse_invocation({"run-door", "--time-limit=1e7", "D"}).run_door.time_limit,
              1e7);
}

TEST(Invocation, SessionWithEveryOption) {
    Invocation plain = parse_invocation({"session", "--site", "s"});
    EXPECT_EQ(plain.mode, Mode::Session);
    EXPECT_EQ(plain.session.site.flag, "s");
    // No call given differs from an empty call: here the optional holds nothing, while --call= at
    // the end of this test makes it hold an empty string.
    EXPECT_FALSE(plain.session.call);
    EXPECT_FALSE(plain.session.raw);
    EXPECT_FALSE(plain.session.ask_call);
    // Unlike time_limit, idle_limit already holds its default after parsing.
    EXPECT_EQ(plain.session.idle_limit, 600);
    // Not given: QUELVAN.SET's, else the defaults (60 s, bytes as stored).
    EXPECT_FALSE(plain.session.time_limit);
    // The field holds the line-end bytes themselves, not the option's word: crlf becomes "\r\n",
    // cr "\r" and lf "\n".
    EXPECT_EQ(plain.session.eol, "\r\n");
    EXPECT_FALSE(plain.session.charset);
    EXPECT_EQ(plain.session.log_file, "");
    // Without --site the site is found as common/site_location says.
    EXPECT_FALSE(parse_invocation({"session"}).session.site.flag);

    // --log takes the next argument as its value whatever it looks like, so the log file is named
    // "--log-file" here. A closing "--" with nothing after it is accepted, though a word after it
    // would be refused, since session takes no arguments.
    Invocation all = parse_invocation(
        {"session", "--site=s", "--raw", "--ask-call", "--call", "N0CALL", "--idle", "30",
         "--time-limit=5", "--eol", "cr", "--charset", "latin1", "--log", "--log-file",
         "--site", "t", "--"});
    EXPECT_EQ(all.session.site.flag, "t");  // the last one given counts
    // value_or turns a missing call into a plain mismatch with "-", with no need to read an empty
    // optional.
    EXPECT_EQ(all.session.call.value_or("-"), "N0CALL");
    EXPECT_TRUE(all.session.raw);
    EXPECT_TRUE(all.session.ask_call);
    EXPECT_EQ(all.session.idle_limit, 30);
    EXPECT_EQ(all.session.time_limit, 5);
    EXPECT_EQ(all.session.eol, "\r");
    // The charset is matched without regard to this difference in case and kept as typed, so later
    // code must expect "latin1" as well as "LATIN1". The words of --eol are stricter: "CRLF" is
    // refused.
    EXPECT_EQ(all.session.charset, "latin1");
    EXPECT_EQ(all.session.log_file, "--log-file");

    EXPECT_EQ(parse_invocation({"session", "--site", "s", "--eol=lf"}).session.eol, "\n");
    // Comparing with an optional that holds "" requires the call to be present and empty; a call
    // that was never set would not be equal.
    EXPECT_EQ(parse_invocation({"session", "--site", "s", "--call="}).session.call,
              std::optional<std::string>(""));
}

TEST(Invocation, CommandWordsFollowItsOptions) {
    // DIR is the first argument that is not an option, so the command's words begin there and
    // "--x" is passed on instead of being refused as unknown.
    Invocation command =
        parse_invocation({"command", "--site", "s", "--call", "N0CALL", "DIR", "--x"});
    EXPECT_EQ(command.mode, Mode::Command);
    EXPECT_EQ(command.command.site.flag, "s");
    EXPECT_EQ(command.command.call, "N0CALL");
    EXPECT_EQ(command.command.words, (std::vector<std::string>{"DIR", "--x"}));
    EXPECT_FALSE(command.command.time_limit);
    EXPECT_EQ(command.command.eol, "\r\n");

    // An empty --call= satisfies the need for a call, where leaving the option out is refused. The
    // "--" keeps the --help after it from being read as an option, and is not one of the words.
    command = parse_invocation({"command", "--site", "s", "--call=", "--time-limit", "9",
                                "--eol", "crlf", "--log", "L", "--", "--help"});
    EXPECT_EQ(command.command.call, "");
    EXPECT_EQ(command.command.time_limit, 9);
    EXPECT_EQ(command.command.log_file, "L");
    EXPECT_EQ(command.command.words, (std::vector<std::string>{"--help"}));

    // An argument with a single dash is no option here: "-x" starts the command's words. In
    // session the same argument is refused, because that mode takes none.
    command = parse_invocation({"command", "--site", "s", "--call", "C", "-x"});
    EXPECT_EQ(command.command.words, (std::vector<std::string>{"-x"}));
    EXPECT_FALSE(parse_invocation({"command", "--call", "C", "HELP"}).command.site.flag);
}

// FBB's arguments after pg's options: the callsign ends the options, and
// every word after the record number is the user's, whatever it looks like.
TEST(Invocation, PgTakesFbbsArgumentsAfterItsOptions) {
    // This is the shortest call accepted: with only three of the four fixed arguments pg is
    // refused. The level is kept as text, so it is compared with "0" and not with a number.
    Invocation plain = parse_invocation({"pg", "N0CALL-0", "0", "1696", "1"});
    EXPECT_EQ(plain.mode, Mode::Pg);
    EXPECT_FALSE(plain.pg.door);
    EXPECT_FALSE(plain.pg.site.flag);
    EXPECT_EQ(plain.pg.call, "N0CALL-0");
    EXPECT_EQ(plain.pg.level, "0");
    EXPECT_TRUE(plain.pg.words.empty());
    EXPECT_EQ(plain.pg.eol, "\n");      // FBB makes CR LF of it
    EXPECT_FALSE(plain.pg.time_limit);  // QUELVAN.SET's pg-time-limit, else 10
    // pg has a default limit of its own, apart from the 60 seconds of kDefaultTimeLimit.
    EXPECT_EQ(kPgTimeLimit, 10);
    EXPECT_FALSE(plain.pg.charset);

    // The second --site comes after the callsign, so it is one of the user's words and the site
    // stays "s"; in session the last --site would count. The CR on the last word is still there
    // after parsing.
    Invocation all =
        parse_invocation({"pg", "--door", "--site", "s", "--time-limit", "3",
                          "--eol=crlf", "--charset", "CP437", "--log", "L", "N0CALL-0",
                          "2", "1696", "7", "GOTO", "--site", "TECH\r"});
    EXPECT_TRUE(all.pg.door);
    EXPECT_EQ(all.pg.site.flag, "s");
    EXPECT_EQ(all.pg.time_limit, 3);
    EXPECT_EQ(all.pg.eol, "\r\n");
    EXPECT_EQ(all.pg.charset, "CP437");
    EXPECT_EQ(all.pg.log_file, "L");
    EXPECT_EQ(all.pg.level, "2");
    EXPECT_EQ(all.pg.words, (std::vector<std::string>{"GOTO", "--site", "TECH\r"}));
}

// The name bbshost was started under: its own name keeps its own modes;
// any other makes it an FBB PG program, door one whose first line is a
// DOOR command. Every argument is then FBB's.
TEST(Invocation, ANameOtherThanBbshostIsAnFbbProgram) {
    using Args = std::vector<std::string>;
    const Args fbb = {"N0CALL-0", "0", "1696", "1", "I"};
    // Only the last part of the path decides, in either case: door and DOOR both add --door. A
    // name such as bbshost-2.13 still counts as bbshost's own. The "--" put before FBB's arguments
    // keeps them from being read as bbshost's options, as the row with --site x shows. A lone
    // --help or --version is left as it is under any of these names.
    const struct {
        const char* name;
        Args args;
        Args parsed;
    } cases[] = {
        {"bbshost", {"session"}, {"session"}},
        {"/usr/bin/bbshost", {"session"}, {"session"}},
        {"./bbshost-2.13", {"--help"}, {"--help"}},
        {"./quelvan", fbb, {"pg", "--", "N0CALL-0", "0", "1696", "1", "I"}},
        {"/home/fbb/pg/QUELVAN", fbb, {"pg", "--", "N0CALL-0", "0", "1696", "1", "I"}},
        {"./door", fbb, {"pg", "--door", "--", "N0CALL-0", "0", "1696", "1", "I"}},
        {"DOOR", {"--site", "x"}, {"pg", "--door", "--", "--site", "x"}},
        {"./door", {"--help"}, {"--help"}},
        {"./quelvan", {"--version"}, {"--version"}},
        {"./quelvan", {}, {"pg", "--"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arguments_for(c.name, c.args), c.parsed) << c.name;
}

TEST(Invocation, TheUsageText) {
    // The whole text is compared, line breaks included. The default site directory is taken from
    // its constant, but the limits 600, 60 and 10 are typed out, so a changed default must be
    // carried over here by hand.
    EXPECT_EQ(
        usage_text(),
        "Usage:\n"
        "  bbshost session [--site DIR] [--call CALL] [--ask-call] [--idle SECONDS]\n"
        "                  [--time-limit SECONDS] [--eol crlf|cr|lf] [--raw]\n"
        "                  [--charset CP437|LATIN1] [--log FILE]\n"
        "      Serve one connected user on standard input and output. Without\n"
        "      --call the first input line is the callsign (CALL-SSID); --ask-call\n"
        "      asks for it first. Telnet is understood unless --raw is given.\n"
        "  bbshost command [--site DIR] --call CALL [--time-limit SECONDS]\n"
        "                  [--eol crlf|cr|lf] [--log FILE] WORD...\n"
        "      Run one command as a session would; the reply goes to standard output.\n"
        "  bbshost pg [--door] [--site DIR] [--time-limit SECONDS] [--eol crlf|cr|lf]\n"
        "             [--charset CP437|LATIN1] [--log FILE] CALL LEVEL FLAGS RECORD "
        "[WORD...]\n"
        "      One call of an FBB PG program; a link to bbshost under another name\n"
        "      (door: the first line is a DOOR command) runs as this.\n"
        "  bbshost run-door [--site DIR] [--time-limit SECONDS] FILE [ARG...]\n"
        "      Run a door file with the batch arguments %1 to %9.\n"
        "  bbshost --help | --version\n"
        "\n"
        "The site: --site, else QUELVAN_SITE, else the current directory when it\n"
        "holds QUELVAN.CFG, else " +
            std::string(kDefaultSiteDirectory) +
            ". Its QUELVAN.SET may set charset, log,\n"
            "time-limit and pg-time-limit; the options override it.\n"
            "Defaults: --idle 600 (ten minutes, for input and for output the user does\n"
            "not take), --time-limit 60 for each command's whole run (10 in pg), --eol "
            "crlf (lf\n"
            "in pg), texts sent as stored.\n"
            "--log FILE appends the sysop's log (bbshost's own lines and the\n"
            "programs' console) to FILE instead of standard error, which under inetd or\n"
            "ax25d is the user's connection. Programs named in door files, and vorlen, "
            "are looked for in\n"
            "bbshost's own directory, then along PATH.\n");
}

// bbshost's own errors share the programs' base: its main takes them in
// one catch, each with its status.
TEST(Invocation, HostErrorsAreErrorsOfThePrograms) {
    struct Case {
        // A function that throws, not a stored exception: each row then throws its own type, where
        // a copy held as the base class would lose the derived part.
        std::function<void()> raise;
        const char* what;
        int status;
    };
    // The three rows cover a refusal by the parser, a HostError with a status chosen by the
    // thrower, and UserGone, whose status is ok: losing the user does not count as a failure of
    // bbshost.
    const Case cases[] = {
        {[] { parse_invocation({"frobnicate"}); },
         "unknown mode \"frobnicate\"; bbshost --help shows the usage",
         exit_status::host_failure},
        {[] { throw HostError("program X not found", exit_status::not_found); },
         "program X not found", exit_status::not_found},
        {[] { throw UserGone(Lost::Stuck); }, "the user can no longer be reached",
         exit_status::ok},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // Without this line a row that throws nothing would pass unnoticed, as the checks
            // stand only in the catch.
            ADD_FAILURE() << "nothing thrown for " << c.what;
        } catch (const Error& error) {
            // Caught by reference to the base, the error still gives the message and status of its
            // own type. STREQ compares the characters; EXPECT_EQ on two C strings would compare
            // their addresses.
            EXPECT_STREQ(error.what(), c.what);
            EXPECT_EQ(error.status(), c.status) << c.what;
        }
    }
}

}  // namespace
}  // namespace quelvan::host
