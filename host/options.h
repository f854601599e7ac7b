// bbshost's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command.h"
#include "host/door_run.h"
#include "host/pg.h"
#include "host/session.h"

namespace quelvan::host {

enum class Mode { Help, Version, RunDoor, Session, Command, Pg };

struct RunDoorOptions {
    SiteRequest site;
    std::string file;
    std::vector<std::string> args;  // %1 to %9
    std::optional<double> time_limit;
};

struct Invocation {
    Mode mode = Mode::Help;
    RunDoorOptions run_door;
    SessionOptions session;
    CommandOptions command;
    PgOptions pg;
};

// The usage text of --help.
std::string usage_text();

// Parses the arguments after the program name by one table (see
// common/command_line.h). Throws HostError for a wrong one, with bbshost's
// failure status; the message says what is wrong.
Invocation parse_invocation(const std::vector<std::string>& args);

// The arguments to parse for a bbshost started as `program_name` (argv[0])
// with `args`: its own ones under the name bbshost (or any name that
// starts so), an FBB PG program's otherwise (see pg.h): "pg" put before
// FBB's arguments, with --door when the name is door, in any letter case.
// --help and --version alone stay what they are under every name.
std::vector<std::string> arguments_for(const std::string& program_name,
                                       const std::vector<std::string>& args);

}  // namespace quelvan::host
