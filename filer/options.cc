#include "filer/options.h"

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

const char* usage() {
    return "usage: dbfile add DATABASE --from CALL --subject TEXT < FILE\n"
           "       dbfile import DATABASE DIRECTORY --from CALL [--subject TEXT]\n"
           "       dbfile check DATABASE\n"
           "Files texts into a database of the site in the current directory (the\n"
           "directory holding QUELVAN.CFG), or checks a database for faults.\n";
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
