// bbshost's command line.
#pragma once

#include <string>
#include <vector>

#include "host/command.h"
#include "host/door_run.h"
#include "host/session.h"

namespace quelvan::host {

enum class Mode { Help, Version, RunDoor, Session, Command };

struct RunDoorOptions {
    std::string site;  // empty: the working directory is the site
    std::string file;
    std::vector<std::string> args;  // %1 to %9
    double time_limit = kDefaultTimeLimit;
};

struct Invocation {
    Mode mode = Mode::Help;
    RunDoorOptions run_door;
    SessionOptions session;
    CommandOptions command;
};

// The usage text of --help.
std::string usage_text();

// Parses the arguments after the program name by one table (see
// common/command_line.h). Throws HostError for a wrong one, with bbshost's
// failure status; the message says what is wrong.
Invocation parse_invocation(const std::vector<std::string>& args);

}  // namespace quelvan::host
