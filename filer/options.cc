#include "filer/options.h"

#include <utility>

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

Flag wait_flag() {
    return command_line::number("--wait", {0, false, kLongestLockWait},
                                "takes a number of seconds from " + seconds(0) + " to " +
                                    seconds(kLongestLockWait) + ", not");
}

// A command that takes exactly `words` words; `wrong_words` says so.
command_line::Subcommand command(std::vector<std::string> names, Action action,
                                 const Grammar* grammar, std::vector<Flag> flags,
                                 std::size_t words, const std::string& wrong_words) {
    return {std::move(names),
            static_cast<int>(action),
            grammar,
            std::move(flags),
            words,
            words,
            wrong_words,
            wrong_words};
}

const command_line::Tool& dbfile_command_line() {
    using command_line::switch_flag;
    using command_line::text;
    // --help and --version stand alone: with anything after them they are
    // no command at all.
    const std::string alone = "unknown command \"{command}\"";
    const std::string one_database = "{command} needs exactly one database name";
    static const command_line::Tool tool{
        "no command given",
        "unknown command \"{command}\"",
        {
            command({"--help", "-h"}, Action::Help, nullptr, {}, 0, alone),
            command({"--version"}, Action::Version, nullptr, {}, 0, alone),
            command({"add"}, Action::Add, &kFilingGrammar,
                    {text("--from"), text("--subject"), wait_flag()}, 1, one_database),
            command({"import"}, Action::Import, &kFilingGrammar,
                    {text("--from"), text("--subject"), wait_flag()}, 2,
                    "import needs a database and a directory"),
            command({"check"}, Action::Check, &kFilingGrammar,
                    {text("--from"), text("--subject"), wait_flag()}, 1, one_database),
            command({"init"}, Action::Init, &kSiteGrammar, {text("--name")}, 1,
                    "init takes a directory"),
            command(
                {"create"}, Action::Create, &kSiteGrammar,
                {text("--description"), text("--dir"), text("--capacity"), wait_flag()},
                1, "create takes a database name"),
            command({"remove"}, Action::Remove, &kSiteGrammar, {wait_flag()}, 2,
                    "remove takes a database name and a text number"),
            command({"replace"}, Action::Replace, &kSiteGrammar,
                    {text("--from"), text("--subject"), wait_flag()}, 3,
                    "replace takes a database name, a text number and a file"),
            command({"list"}, Action::List, &kSiteGrammar, {}, 1,
                    "list takes a database name"),
            command({"doctor"}, Action::Doctor, &kSiteGrammar,
                    {text("--days"), switch_flag("--fix")}, 0, "doctor takes no words"),
        }};
    return tool;
}

// What add, import and check need beyond the words and flags of the table.
std::string filing_problem(const std::string& command, const Options& options) {
    bool has_from = options.args.has("--from");
    if (options.action == Action::Check && (has_from || options.has_subject))
        return "check takes no --from or --subject";
    if (options.action != Action::Check && !has_from)
        return command + " needs --from CALL";
    if (options.action == Action::Add && !options.has_subject)
        return "add needs --subject TEXT";
    return "";
}

}  // namespace

const std::string& usage() {
    static const std::string text =
        "usage: dbfile init DIR --name SITE\n"
        "       dbfile create NAME --description TEXT [--dir DIR] [--capacity N]\n"
        "       dbfile add NAME --from CALL --subject TEXT < FILE\n"
        "       dbfile import NAME FOLDER --from CALL [--subject TEXT]\n"
        "       dbfile list NAME\n"
        "       dbfile remove NAME NUMBER\n"
        "       dbfile replace NAME NUMBER FILE [--from CALL] [--subject TEXT]\n"
        "       dbfile check NAME\n"
        "       dbfile doctor [--days N] [--fix]\n"
        "Sets up and keeps the site in the current directory (the directory\n"
        "holding QUELVAN.CFG; init makes one). Commands that change a database\n"
        "wait up to --wait SECONDS (" +
        seconds(kDefaultLockWait) + ") for another run to finish.\n";
    return text;
}

Options parse_options(const std::vector<std::string>& args) {
    Options options;
    command_line::Parsed parsed = command_line::parse(dbfile_command_line(), args);
    static_cast<command_line::Parsed&>(options.args) = parsed;
    options.args.wait = parsed.number("--wait", kDefaultLockWait);
    options.error = parsed.error;
    if (!options.error.empty())
        return options;
    options.action = static_cast<Action>(parsed.command->id);
    if (options.action != Action::Add && options.action != Action::Import &&
        options.action != Action::Check)
        return options;
    options.database = parsed.words[0];
    if (options.action == Action::Import)
        options.dir = parsed.words[1];
    options.from = parsed.value("--from");
    options.subject = parsed.value("--subject");
    options.has_subject = parsed.has("--subject");
    options.error = filing_problem(args[0], options);
    return options;
}

}  // namespace quelvan::filer
