// The command line of dbfile: which command, on what, with what. Every
// command is read by one table (common/command_line.h); the commands that
// file texts (add, import, check) also get their flags as named fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "filer/lock.h"

namespace quelvan::filer {

enum class Action {
    Help,
    Version,
    Add,
    Import,
    Check,
    Init,
    Create,
    Remove,
    Replace,
    List,
    Doctor,
    RemoveDatabase,
    Mail,
    Pending,
    Accept,
    Reject
};

// The arguments of one command: its words, the value of each flag, and
// the wait for another run's lock (--wait).
struct Args : command_line::Parsed {
    double wait = kDefaultLockWait;
};

struct Options {
    Action action = Action::Help;
    Args args;  // the command's words and flags as given
    // add, import, check:
    std::string database;  // as given; upper-cased when the database is opened
    std::string from;      // --from
    std::string subject;   // --subject
    bool has_subject = false;
    std::string dir;            // import: the directory of texts
    bool keep_going = false;    // import --keep-going
    bool cut_subjects = false;  // import --cut-subjects
    // The site directory given by --site (every command but init).
    std::optional<std::string> site;
    // Why the command line cannot be used; empty when it can.
    std::string error;
};

// Reads the arguments after the program name. Flags take their value as
// the next argument or after "=" (--from=N0CALL). --site DIR may also
// stand before the command.
Options parse_options(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error.
const std::string& usage();

}  // namespace quelvan::filer
