// The main function of a program that runs one request on the real
// environment (quelvan, vorlen, dbfile): the POSIX file system, the system
// clock and the standard console, built here and handed to the program's
// run function. An error that its run function lets through ends here, as
// one console line and an exit status: a quelvan::Error with its own
// status, anything else with `other_status`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/env.h"

namespace quelvan {

using RunFunction = int (*)(const std::vector<std::string>& args, Env& env);

// `prefix` begins the console line of an error ("*** Quelvan *** ").
int program_main(int argc, char** argv, RunFunction run, std::string_view prefix,
                 int other_status);

}  // namespace quelvan
