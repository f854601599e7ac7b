// The command line of dbfile: what to do, to which database, with what.
#pragma once

#include <string>
#include <vector>

namespace quelvan::filer {

enum class Action { Add, Import, Check, Help, Version };

struct Options {
    Action action = Action::Help;
    std::string database;  // as given; upper-cased when the database is opened
    std::string from;      // --from
    std::string subject;   // --subject
    bool has_subject = false;
    std::string dir;   // import: the directory of texts
    double wait = 10;  // --wait: seconds to wait for another run's lock
    // Why the command line cannot be used; empty when it can.
    std::string error;
};

// Reads the arguments after the program name. Flags take their value as
// the next argument or after "=" (--from=N0CALL).
Options parse_options(const std::vector<std::string>& args);

// Reads the value of --wait into `seconds`; returns why it cannot, or "".
std::string wait_problem(const std::string& value, double& seconds);

// The short usage text printed by --help and after a usage error.
const char* usage();

}  // namespace quelvan::filer
