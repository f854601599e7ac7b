#include "filer/options.h"

#include <cstdlib>

namespace quelvan::filer {

namespace {

// Takes the value of a flag written as "--name value" or "--name=value";
// advances `at` past what it used. Returns false when the argument is not
// this flag.
bool take_flag(const std::vector<std::string>& args, std::size_t& at,
               const std::string& name, std::string& value, std::string& error) {
    const std::string& arg = args[at];
    if (arg == name) {
        if (at + 1 >= args.size()) {
            error = name + " needs a value";
            return true;
        }
        value = args[at + 1];
        at += 2;
        return true;
    }
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        at += 1;
        return true;
    }
    return false;
}

}  // namespace

std::string wait_problem(const std::string& value, double& seconds) {
    char* end = nullptr;
    double parsed = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(parsed >= 0) || parsed > 3600)
        return "--wait takes a number of seconds from 0 to 3600, not \"" + value + "\"";
    seconds = parsed;
    return "";
}

const char* usage() {
    return "usage: dbfile init DIR --name SITE\n"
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
           "wait up to --wait SECONDS (10) for another run to finish.\n";
}

Options parse_options(const std::vector<std::string>& args) {
    Options options;
    if (args.empty()) {
        options.error = "no command given";
        return options;
    }
    const std::string& command = args[0];
    if (args.size() == 1 && (command == "--help" || command == "-h")) {
        options.action = Action::Help;
        return options;
    }
    if (args.size() == 1 && command == "--version") {
        options.action = Action::Version;
        return options;
    }
    if (command == "add") {
        options.action = Action::Add;
    } else if (command == "import") {
        options.action = Action::Import;
    } else if (command == "check") {
        options.action = Action::Check;
    } else {
        options.error = "unknown command \"" + command + "\"";
        return options;
    }

    std::vector<std::string> words;
    bool has_from = false;
    for (std::size_t at = 1; at < args.size() && options.error.empty();) {
        std::string value;
        if (take_flag(args, at, "--from", value, options.error)) {
            options.from = value;
            has_from = true;
        } else if (take_flag(args, at, "--subject", value, options.error)) {
            options.subject = value;
            options.has_subject = true;
        } else if (take_flag(args, at, "--wait", value, options.error)) {
            if (options.error.empty())
                options.error = wait_problem(value, options.wait);
        } else if (args[at].size() > 1 && args[at][0] == '-') {
            options.error = "unknown option \"" + args[at] + "\"";
        } else {
            words.push_back(args[at]);
            ++at;
        }
    }
    if (!options.error.empty())
        return options;

    std::size_t wanted = options.action == Action::Import ? 2 : 1;
    if (words.size() != wanted) {
        options.error = options.action == Action::Import
                            ? "import needs a database and a directory"
                            : command + " needs exactly one database name";
        return options;
    }
    options.database = words[0];
    if (options.action == Action::Import)
        options.dir = words[1];

    if (options.action == Action::Check && (has_from || options.has_subject)) {
        options.error = "check takes no --from or --subject";
    } else if (options.action != Action::Check && !has_from) {
        options.error = command + " needs --from CALL";
    } else if (options.action == Action::Add && !options.has_subject) {
        options.error = "add needs --subject TEXT";
    }
    return options;
}

}  // namespace quelvan::filer
