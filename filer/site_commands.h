// The commands of dbfile that set up and keep a site: init, create,
// remove, replace, list and doctor. Each refusal names the path as the
// sysop wrote it and says what to do; nothing is changed when one is
// refused.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "filer/filer.h"

namespace quelvan::filer {

// The parts written one after the other, as a stream would write them.
template <typename... Parts>
std::string cat(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

// True for the first argument of one of these commands.
bool is_site_command(const std::string& command);

// Runs one of them; `args` starts with the command word.
int run_site_command(const std::vector<std::string>& args, Env& env);

// The arguments of one command: the words, and the value of each flag.
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> values;  // "--name" -> value
    std::set<std::string> switches;             // "--fix"
    double wait = 10;
    std::string error;

    bool has(const std::string& flag) const { return values.count(flag) > 0; }
    std::string value(const std::string& flag) const {
        auto found = values.find(flag);
        return found == values.end() ? "" : found->second;
    }
};

// The commands, each given the arguments after its command word.
int init_site(const Args& args, Env& env);
int create_database(const Args& args, Env& env);
int remove_text(const Args& args, Env& env);
int replace_text(const Args& args, Env& env);
int list_texts(const Args& args, Env& env);
int doctor_site(const Args& args, Env& env);

// Writes each problem as a line of its own and "nothing was changed";
// returns the exit status of a refusal.
int refuse_change(Env& env, const std::vector<std::string>& problems);

}  // namespace quelvan::filer
