#include "filer/site_commands.h"

#include <ostream>

#include "common/execution_error.h"
#include "common/files.h"
#include "filer/lock.h"
#include "filer/options.h"

namespace quelvan::filer {

namespace {

struct CommandRule {
    const char* name;
    int (*run)(const Args&, Env&);
    std::size_t min_words;
    std::size_t max_words;
    std::set<std::string> valued;
    std::set<std::string> switches;
    const char* words;  // what the words are, for a usage error
};

const std::vector<CommandRule>& rules() {
    static const std::vector<CommandRule> table = {
        {"init", init_site, 1, 1, {"--name"}, {}, "a directory"},
        {"create",
         create_database,
         1,
         1,
         {"--description", "--dir", "--capacity", "--wait"},
         {},
         "a database name"},
        {"remove",
         remove_text,
         2,
         2,
         {"--wait"},
         {},
         "a database name and a text number"},
        {"replace",
         replace_text,
         3,
         3,
         {"--from", "--subject", "--wait"},
         {},
         "a database name, a text number and a file"},
        {"list", list_texts, 1, 1, {}, {}, "a database name"},
        {"doctor", doctor_site, 0, 0, {"--days"}, {"--fix"}, "no words"},
    };
    return table;
}

const CommandRule* rule_of(const std::string& command) {
    for (const auto& rule : rules()) {
        if (command == rule.name)
            return &rule;
    }
    return nullptr;
}

Args parse(const CommandRule& rule, const std::vector<std::string>& args) {
    Args parsed;
    for (std::size_t at = 1; at < args.size() && parsed.error.empty(); ++at) {
        const std::string& arg = args[at];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.words.push_back(arg);
            continue;
        }
        std::string flag = arg.substr(0, arg.find('='));
        if (rule.switches.count(flag) && flag == arg) {
            parsed.switches.insert(flag);
        } else if (rule.valued.count(flag)) {
            std::string value;
            if (flag != arg) {
                value = arg.substr(flag.size() + 1);
            } else if (at + 1 < args.size()) {
                value = args[++at];
            } else {
                parsed.error = flag + " needs a value";
                break;
            }
            parsed.values[flag] = value;
            if (flag == "--wait")
                parsed.error = wait_problem(value, parsed.wait);
        } else {
            parsed.error = std::string(rule.name) + " takes no option \"" + arg + "\"";
        }
    }
    if (parsed.error.empty() &&
        (parsed.words.size() < rule.min_words || parsed.words.size() > rule.max_words))
        parsed.error = std::string(rule.name) + " takes " + rule.words;
    return parsed;
}

}  // namespace

bool is_site_command(const std::string& command) {
    return rule_of(command) != nullptr;
}

int refuse_change(Env& env, const std::vector<std::string>& problems) {
    for (const auto& problem : problems)
        env.console.text(cat("dbfile: ", problem, "\n"));
    env.console.text(cat("dbfile: nothing was changed\n"));
    return exit_status::refused;
}

int run_site_command(const std::vector<std::string>& args, Env& env) {
    const CommandRule& rule = *rule_of(args[0]);
    Args parsed = parse(rule, args);
    if (!parsed.error.empty()) {
        env.console.text(cat("dbfile: ", parsed.error, "\n", usage()));
        return exit_status::usage;
    }
    try {
        return rule.run(parsed, env);
    } catch (const ExecutionError& failure) {
        env.console.text(cat("dbfile: ", error_message(failure.number()), " (error ",
                             failure.number(), ")"));
        if (!env.files.last_opened().empty())
            env.console.text(cat(" at ", env.files.last_opened()));
        env.console.text(
            cat("; ", rule.name,
                " stopped there: correct the cause (a missing folder, the rights of the "
                "user running dbfile, a full disk) and run dbfile doctor\n"));
        return exit_status::refused;
    }
}

}  // namespace quelvan::filer
