/*
 * Turns bbshost's arguments into an Invocation: a mode and the options of that mode. arguments_for
 * first gives a call under another program name the form of the pg mode. parse_invocation then
 * checks the arguments against a table of modes and flags, and one builder for each mode copies
 * the parsed values into its options. The builders index the parsed words without checking,
 * relying on the word counts in the table. Whatever is refused ends as a HostError.
 */
#include "host/options.h"

#include "common/code_page.h"
#include "common/command_line.h"
#include "common/site_location.h"
#include "common/text.h"
#include "formats/shared_settings.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

using command_line::Flag;

// The longest limit in seconds that --idle and --time-limit take, as
// QUELVAN.SET's limits.
constexpr double kLongestLimit = formats::kLongestTimeLimit;

// Accepts the names that named_code_page knows, while the refusal messages in the table list CP437
// and LATIN1 by hand; the two must be kept in step.
bool is_code_page(const std::string& name) {
    return named_code_page(name).has_value();
}

// The comparison is exact, so "CRLF" in upper case is refused.
bool is_line_end(const std::string& text) {
    return text == "crlf" || text == "cr" || text == "lf";
}

// Everything but "cr" and "lf" gives CR LF, which is right only because is_line_end has already
// refused other values. A new name must be added to both functions.
std::string line_end(const std::string& text) {
    if (text == "cr")
        return "\r";
    if (text == "lf")
        return "\n";
    return "\r\n";
}

// The lower bound 0 is itself excluded, so "--idle 0" is refused and cannot serve as a way to
// switch a limit off.
Flag seconds(const char* name) {
    return command_line::number(name, {0, true, kLongestLimit},
                                "needs a number of seconds above 0, not");
}

// Options stand before the words; an unknown one is named after its value
// is read.
const command_line::Grammar kGrammar{false, true, "{command} has no option {flag}", true,
                                     "{flag} takes no value"};

// Each entry gives the mode's names, its Mode as a number, its grammar, its flags, the least and
// the greatest number of words, and the messages for too few and too many. For run-door the words
// are the door file and its batch arguments, hence 1 to 1 + max_batch_args. A flag added here has
// no effect until the mode's builder reads it.
const command_line::Tool& bbshost_command_line() {
    using command_line::kAnyNumber;
    using command_line::switch_flag;
    using command_line::text;
    // Built once, at the first call, and kept until the program ends, so what a parse result
    // refers to in it stays valid.
    static const command_line::Tool tool{
        "no mode given; bbshost --help shows the usage",
        "unknown mode \"{command}\"; bbshost --help shows the usage",
        {
            {{"--help", "-h", "help"},
             static_cast<int>(Mode::Help),
             nullptr,
             {},
             0,
             0,
             "",
             "--help takes nothing after it"},
            {{"--version"},
             static_cast<int>(Mode::Version),
             nullptr,
             {},
             0,
             0,
             "",
             "--version takes nothing after it"},
            {{"run-door"},
             static_cast<int>(Mode::RunDoor),
             &kGrammar,
             {text("--site"), seconds("--time-limit")},
             1,
             1 + max_batch_args,
             "run-door needs a door file",
             "a door file takes at most " + std::to_string(max_batch_args) +
                 " arguments (%1 to %" + std::to_string(max_batch_args) + ")"},
            {{"session"},
             static_cast<int>(Mode::Session),
             &kGrammar,
             {switch_flag("--raw"), switch_flag("--ask-call"),
              text("--charset", is_code_page, "takes CP437 or LATIN1, not"),
              text("--site"), text("--call"), seconds("--idle"), seconds("--time-limit"),
              text("--eol", is_line_end, "takes crlf, cr or lf, not"), text("--log")},
             0,
             0,
             "",
             "session takes no argument \"{word}\""},
            // FBB's arguments; the words after them are the user's line.
            {{"pg"},
             static_cast<int>(Mode::Pg),
             &kGrammar,
             {switch_flag("--door"), text("--site"), seconds("--time-limit"),
              text("--eol", is_line_end, "takes crlf, cr or lf, not"),
              text("--charset", is_code_page, "takes CP437 or LATIN1, not"),
              text("--log")},
             4,
             kAnyNumber,
             "pg needs FBB's arguments: CALL LEVEL FLAGS RECORD [WORD...]",
             ""},
            // The words are checked after --site and --call.
            {{"command"},
             static_cast<int>(Mode::Command),
             &kGrammar,
             {text("--site"), text("--call"), seconds("--time-limit"),
              text("--eol", is_line_end, "takes crlf, cr or lf, not"), text("--log")},
             0,
             kAnyNumber,
             "",
             ""},
        }};
    return tool;
}

// Gives nothing when the option is absent, so that a limit left out can be told from one given
// with the default's value; QUELVAN.SET may then supply it.
std::optional<double> time_limit(const command_line::Parsed& parsed) {
    auto given = parsed.numbers.find("--time-limit");
    if (given == parsed.numbers.end())
        return std::nullopt;
    return given->second;
}

// --site, when given; an empty one is refused.
SiteRequest site_request(const command_line::Parsed& parsed) {
    SiteRequest site;
    if (parsed.has("--site")) {
        site.flag = parsed.value("--site");
        // An empty value, as from an unset shell variable, is refused here. Treated as absent, it
        // would quietly select the site by QUELVAN_SITE or the current directory.
        if (site.flag->empty())
            throw HostError("--site needs a directory");
    }
    return site;
}

RunDoorOptions run_door_options(const command_line::Parsed& parsed) {
    RunDoorOptions options;
    options.site = site_request(parsed);
    options.time_limit = time_limit(parsed);
    // The table asks for at least one word, so words[0] exists. "run-door NEWS.BAT a b" gives the
    // file NEWS.BAT and the arguments a and b; with no arguments the range is empty.
    options.file = parsed.words[0];
    options.args.assign(parsed.words.begin() + 1, parsed.words.end());
    return options;
}

SessionOptions session_options(const command_line::Parsed& parsed) {
    SessionOptions options;
    options.raw = parsed.switches.count("--raw") > 0;
    options.ask_call = parsed.switches.count("--ask-call") > 0;
    // Stays unset without the option, which leaves room for the charset of QUELVAN.SET.
    if (parsed.has("--charset"))
        options.charset = parsed.value("--charset");
    options.site = site_request(parsed);
    if (parsed.has("--call"))
        options.call = parsed.value("--call");
    // The idle limit gets its default at once, unlike the time limit, because QUELVAN.SET has no
    // setting for it.
    options.idle_limit = parsed.number("--idle", kDefaultIdleLimit);
    options.time_limit = time_limit(parsed);
    // Without --eol the default of the options type stays in place. That matters because the modes
    // differ: the usage text promises crlf in general but lf in pg.
    if (parsed.has("--eol"))
        options.eol = line_end(parsed.value("--eol"));
    options.log_file = parsed.value("--log");
    return options;
}

CommandOptions command_options(const command_line::Parsed& parsed) {
    CommandOptions options;
    options.site = site_request(parsed);
    options.call = parsed.value("--call");
    options.time_limit = time_limit(parsed);
    if (parsed.has("--eol"))
        options.eol = line_end(parsed.value("--eol"));
    options.log_file = parsed.value("--log");
    options.words = parsed.words;
    // The table allows zero words for this mode so that these checks choose the message: "bbshost
    // command" alone is told about --call, and about the missing words only once --call is there.
    // An empty --site is reported before either.
    if (!parsed.has("--call"))
        throw HostError("command needs --call CALL");
    if (options.words.empty())
        throw HostError("command needs the words of a command");
    return options;
}

PgOptions pg_options(const command_line::Parsed& parsed) {
    PgOptions options;
    options.site = site_request(parsed);
    options.door = parsed.switches.count("--door") > 0;
    // The table's minimum of four words makes these indexes and begin() + 4 valid. FLAGS and
    // RECORD, at 2 and 3, are passed over: "N0CALL 0 0 1 READ 2" gives the call N0CALL, the level
    // 0 and the words READ and 2. With exactly four words the user's line is empty.
    options.call = parsed.words[0];
    options.level = parsed.words[1];
    options.words.assign(parsed.words.begin() + 4, parsed.words.end());
    options.time_limit = time_limit(parsed);
    if (parsed.has("--eol"))
        options.eol = line_end(parsed.value("--eol"));
    if (parsed.has("--charset"))
        options.charset = parsed.value("--charset");
    options.log_file = parsed.value("--log");
    return options;
}

}  // namespace

// The limits are formatted from the constants and follow them when they change. The words "ten
// minutes", the line-end defaults and the option lists are plain text and must be changed by hand
// together with the table and the constants.
std::string usage_text() {
    const std::string idle = command_line::number_text(kDefaultIdleLimit);
    const std::string time_limit = command_line::number_text(kDefaultTimeLimit);
    const std::string pg_limit = command_line::number_text(kPgTimeLimit);
    return "Usage:\n"
           "  bbshost session [--site DIR] [--call CALL] [--ask-call] [--idle SECONDS]\n"
           "                  [--time-limit SECONDS] [--eol crlf|cr|lf] [--raw]\n"
           "                  [--charset CP437|LATIN1] [--log FILE]\n"
           "      Serve one connected user on standard input and output. Without\n"
           "      --call the first input line is the callsign (CALL-SSID); --ask-call\n"
           "      asks for it first. Telnet is understood unless --raw is given.\n"
           "  bbshost command [--site DIR] --call CALL [--time-limit SECONDS]\n"
           "                  [--eol crlf|cr|lf] [--log FILE] WORD...\n"
           "      Run one command as a session would; the reply goes to standard "
           "output.\n"
           "  bbshost pg [--door] [--site DIR] [--time-limit SECONDS] [--eol "
           "crlf|cr|lf]\n"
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
           "Defaults: --idle " +
           idle +
           " (ten minutes, for input and for output the user does\n"
           "not take), --time-limit " +
           time_limit + " for each command's whole run (" + pg_limit +
           " in pg), --eol crlf (lf\n"
           "in pg), texts sent as stored.\n"
           "--log FILE appends the sysop's log (bbshost's own lines and the\n"
           "programs' console) to FILE instead of standard error, which under inetd or\n"
           "ax25d is the user's connection. Programs named in door files, and vorlen, "
           "are looked for in\n"
           "bbshost's own directory, then along PATH.\n";
}

Invocation parse_invocation(const std::vector<std::string>& args) {
    command_line::Parsed parsed = command_line::parse(bbshost_command_line(), args);
    // The parser reports a refusal as text instead of throwing, so this test must come before
    // parsed.command is used.
    if (!parsed.error.empty())
        throw HostError(parsed.error);
    Invocation invocation;
    // Undoes the cast made in the table; each id there has to be a Mode value.
    invocation.mode = static_cast<Mode>(parsed.command->id);
    // Only the options of the chosen mode are filled in; the others keep their defaults. There is
    // no default label, so a compiler that warns about unhandled enumerators points here when a
    // Mode is added.
    switch (invocation.mode) {
        case Mode::Help:
        case Mode::Version:
            break;
        case Mode::RunDoor:
            invocation.run_door = run_door_options(parsed);
            break;
        case Mode::Session:
            invocation.session = session_options(parsed);
            break;
        case Mode::Command:
            invocation.command = command_options(parsed);
            break;
        case Mode::Pg:
            invocation.pg = pg_options(parsed);
            break;
    }
    return invocation;
}

// The name the program was started under chooses the form: under a bbshost name the arguments pass
// unchanged, under another they become a pg call. As "door" with N0CALL 0 0 1 the result is pg
// --door -- N0CALL 0 0 1.
std::vector<std::string> arguments_for(const std::string& program_name,
                                       const std::vector<std::string>& args) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    // "/usr/local/bin/Door" gives "door".
    std::string name = lower(program_name.substr(program_name.rfind('/') + 1));
    // rfind with position 0 tests only the start of the name, so "bbshost-new" still counts as
    // bbshost.
    if (name.rfind("bbshost", 0) == 0)
        return args;
    // Only when it stands alone; followed by other words, "--help" is passed on as pg's first
    // word.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version"))
        return args;
    std::vector<std::string> pg = {"pg"};
    if (name == "door")
        pg.push_back("--door");
    // Ends the options, so that a word starting with dashes, such as "--site" typed by a user,
    // stays a word and cannot change how bbshost runs.
    pg.push_back("--");
    pg.insert(pg.end(), args.begin(), args.end());
    return pg;
}

}  // namespace quelvan::host
