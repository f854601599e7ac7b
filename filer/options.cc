/*
 * Turns the arguments of dbfile into an Options value. parse_options moves a leading --site behind
 * the command, has the shared command-line parser read the result by one static table, and copies
 * the outcome into Options. Each row of that table ties command names to an Action, a grammar,
 * flags and word counts, and the later reads of words by index rely on those counts. For add,
 * import and check, filing_problem then applies the rules on --from and --subject that depend on
 * the command. A problem comes back as text in Options::error.
 */
#include "filer/options.h"

#include <utility>

#include "common/site_location.h"

namespace quelvan::filer {

namespace {

using command_line::Flag;
using command_line::Grammar;

// The longest wait for another run's lock that --wait takes.
constexpr double kLongestLockWait = 3600;

std::string seconds(double value) {
    return command_line::number_text(value);
}

// add, import and check: an argument that begins with a dash (a dash
// alone is a word) is an option.
const Grammar kFilingGrammar{true, false, "unknown option \"{arg}\"", false, ""};
// The commands that set up and keep a site: only what begins with "--" is
// an option.
const Grammar kSiteGrammar{false, false, "{command} takes no option \"{arg}\"", false,
                           ""};

// The message takes its upper limit from the same constant as the range, so a change of
// kLongestLockWait alters both together.
Flag wait_flag() {
    return command_line::number("--wait", {0, false, kLongestLockWait},
                                "takes a number of seconds from " + seconds(0) + " to " +
                                    seconds(kLongestLockWait) + ", not");
}

// A command that takes exactly `words` words; `wrong_words` says so.
command_line::Subcommand command(std::vector<std::string> names, Action action,
                                 const Grammar* grammar, std::vector<Flag> flags,
                                 std::size_t words, const std::string& wrong_words) {
    // The same count serves as least and most, with one message for both sides. The rows of list
    // and pending spell the struct out instead, because their word is optional: 0 to 1 words, and
    // no message for too few.
    return {std::move(names),
            static_cast<int>(action),
            grammar,
            std::move(flags),
            words,
            words,
            wrong_words,
            wrong_words};
}

Flag site_flag() {
    return command_line::text("--site");
}

// The flags of a command that works on a site: --site first.
std::vector<Flag> on_site(std::vector<Flag> flags) {
    // An empty list is fine: list and pending pass {} and end up with --site alone.
    flags.insert(flags.begin(), site_flag());
    return flags;
}

// The table is built on the first call and shared by later ones. Its rows point to the grammars
// above instead of copying them, so those must stay objects that live as long as the program. A
// new command needs an Action, a row here and its line in usage().
const command_line::Tool& dbfile_command_line() {
    using command_line::switch_flag;
    using command_line::text;
    // --help and --version stand alone: with anything after them they are
    // no command at all.
    const std::string alone = "unknown command \"{command}\"";
    // {command} stays in the text as a placeholder, which lets add and check share this message.
    const std::string one_database = "{command} needs exactly one database name";
    // Each row stores its Action as an int, and parse_options casts it back, so the name and the
    // Action in a row must belong together.
    static const command_line::Tool tool{
        "no command given",
        "unknown command \"{command}\"",
        {
            command({"--help", "-h"}, Action::Help, nullptr, {}, 0, alone),
            command({"--version"}, Action::Version, nullptr, {}, 0, alone),
            command({"add"}, Action::Add, &kFilingGrammar,
                    on_site({text("--from"), text("--subject"), wait_flag()}), 1,
                    one_database),
            command({"import"}, Action::Import, &kFilingGrammar,
                    on_site({text("--from"), text("--subject"), wait_flag(),
                             switch_flag("--keep-going"), switch_flag("--cut-subjects")}),
                    2, "import needs a database and a directory"),
            command({"check"}, Action::Check, &kFilingGrammar,
                    on_site({text("--from"), text("--subject"), wait_flag()}), 1,
                    one_database),
            command({"init"}, Action::Init, &kSiteGrammar, {text("--name")}, 1,
                    "init takes a directory"),
            command({"create"}, Action::Create, &kSiteGrammar,
                    on_site({text("--description"), text("--dir"), text("--capacity"),
                             wait_flag()}),
                    1, "create takes a database name"),
            command({"remove-database"}, Action::RemoveDatabase, &kSiteGrammar,
                    on_site({switch_flag("--keep-texts"), wait_flag()}), 1,
                    "remove-database takes a database name"),
            command({"remove"}, Action::Remove, &kSiteGrammar, on_site({wait_flag()}), 2,
                    "remove takes a database name and a text number"),
            command({"replace"}, Action::Replace, &kSiteGrammar,
                    on_site({text("--from"), text("--subject"), wait_flag()}), 3,
                    "replace takes a database name, a text number and a file"),
            {{"list"},
             static_cast<int>(Action::List),
             &kSiteGrammar,
             on_site({}),
             0,
             1,
             "",
             "list takes one database name, or none for every database"},
            command(
                {"doctor"}, Action::Doctor, &kSiteGrammar,
                on_site({text("--days"), switch_flag("--fix"), switch_flag("--dry-run")}),
                0, "doctor takes no words"),
            command({"mail"}, Action::Mail, &kSiteGrammar,
                    on_site({text("--fbb"), wait_flag()}), 0,
                    "mail takes no words: the message comes on standard input, or from "
                    "--fbb FILE"),
            {{"pending"},
             static_cast<int>(Action::Pending),
             &kSiteGrammar,
             on_site({}),
             0,
             1,
             "",
             "pending takes one number, or none for every waiting text"},
            command({"accept"}, Action::Accept, &kSiteGrammar,
                    on_site({text("--into"), text("--subject"), wait_flag()}), 1,
                    "accept takes the number of a waiting text"),
            command({"reject"}, Action::Reject, &kSiteGrammar,
                    on_site({text("--reason"), wait_flag()}), 1,
                    "reject takes the number of a waiting text"),
        }};
    return tool;
}

// `--site DIR` (or `--site=DIR`) in front of the command moved behind it,
// where the command's table reads it.
std::vector<std::string> site_after_command(const std::vector<std::string>& args) {
    // Counts the leading arguments that make up the site option: 1 for --site=DIR, 2 for --site
    // DIR, 0 when there is none to move.
    std::size_t taken = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (!args.empty() && args[0].rfind("--site=", 0) == 0)
        taken = 1;
    else if (args.size() >= 2 && args[0] == "--site")
        taken = 2;
    // With nothing behind the site option there is no command to put in front of it, so the parser
    // gets the arguments as given.
    if (taken == 0 || args.size() == taken)
        return args;
    // For `--site /srv list NEWS`, taken is 2 and args[2] is list; the result is `list --site /srv
    // NEWS`.
    std::vector<std::string> moved{args[taken]};
    moved.insert(moved.end(), args.begin(), args.begin() + taken);
    moved.insert(moved.end(), args.begin() + taken + 1, args.end());
    return moved;
}

// What add, import and check need beyond the words and flags of the table.
std::string filing_problem(const std::string& command, const Options& options) {
    // The checks run in order and the first that fails gives the message, so a caller sees one
    // problem at a time.
    bool has_from = options.args.has("--from");
    // The table lists both flags for check too, so they get through the parser and are refused
    // here with a message of their own.
    if (options.action == Action::Check && (has_from || options.has_subject))
        return "check takes no --from or --subject";
    if (options.action != Action::Check && !has_from)
        return command + " needs --from CALL";
    // Import passes without --subject; has_subject then stays false.
    if (options.action == Action::Add && !options.has_subject)
        return "add needs --subject TEXT";
    return "";
}

}  // namespace

// The default directory and wait are put in from their constants, but commands and flags are typed
// out, so a change to the table must be repeated here.
const std::string& usage() {
    static const std::string text =
        "usage: dbfile init DIR --name SITE\n"
        "       dbfile create NAME --description TEXT [--dir DIR] [--capacity N]\n"
        "       dbfile remove-database NAME [--keep-texts]\n"
        "       dbfile add NAME --from CALL --subject TEXT < FILE\n"
        "       dbfile import NAME FOLDER --from CALL [--subject TEXT]\n"
        "                     [--keep-going] [--cut-subjects]\n"
        "       dbfile list [NAME]\n"
        "       dbfile remove NAME NUMBER\n"
        "       dbfile replace NAME NUMBER FILE [--from CALL] [--subject TEXT]\n"
        "       dbfile check NAME\n"
        "       dbfile doctor [--days N] [--fix | --dry-run]\n"
        "       dbfile mail [--fbb FILE] < MESSAGE\n"
        "       dbfile pending [NUMBER]\n"
        "       dbfile accept NUMBER [--into NAME] [--subject TEXT]\n"
        "       dbfile reject NUMBER --reason TEXT\n"
        "Every command but init works on the site given by --site DIR, else by\n"
        "QUELVAN_SITE, else the current directory when it holds QUELVAN.CFG,\n"
        "else " +
        std::string(kDefaultSiteDirectory) +
        " (init makes a site). Commands that change a database\n"
        "wait up to --wait SECONDS (" +
        seconds(kDefaultLockWait) + ") for another run to finish.\n";
    return text;
}

// On a parse error the action keeps its default, Help, so callers must look at error before they
// act on it.
Options parse_options(const std::vector<std::string>& given) {
    Options options;
    const std::vector<std::string> args = site_after_command(given);
    command_line::Parsed parsed = command_line::parse(dbfile_command_line(), args);
    // Assigns only the Parsed part of Args; wait, the one member Args adds, is set next.
    static_cast<command_line::Parsed&>(options.args) = parsed;
    options.args.wait = parsed.number("--wait", kDefaultLockWait);
    options.error = parsed.error;
    // parsed.command is followed without a null test below, so a failed parse must not get past
    // this return.
    if (!options.error.empty())
        return options;
    options.action = static_cast<Action>(parsed.command->id);
    // Without the flag, site stays nullopt, which keeps "not given" apart from any value that was
    // given.
    if (parsed.has("--site"))
        options.site = parsed.value("--site");
    // The other commands find their words and flags in options.args; the named fields keep their
    // defaults.
    if (options.action != Action::Add && options.action != Action::Import &&
        options.action != Action::Check)
        return options;
    // The rows of these three commands require at least one word, and import's exactly two, which
    // is what makes words[0] and words[1] valid.
    options.database = parsed.words[0];
    if (options.action == Action::Import) {
        options.dir = parsed.words[1];
        options.keep_going = parsed.switches.count("--keep-going") > 0;
        options.cut_subjects = parsed.switches.count("--cut-subjects") > 0;
    }
    options.from = parsed.value("--from");
    options.subject = parsed.value("--subject");
    options.has_subject = parsed.has("--subject");
    // args is the reordered list, so args[0] is the command even when --site came first. `--site
    // /srv add NEWS --from N0CALL` fits the table but ends here with "add needs --subject TEXT".
    options.error = filing_problem(args[0], options);
    return options;
}

}  // namespace quelvan::filer
