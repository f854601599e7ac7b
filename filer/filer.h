// One run of dbfile: parse the command line, open the database, add,
// import or check, and end with an exit status.
#pragma once

#include <string>
#include <vector>

#include "common/env.h"

namespace quelvan::filer {

// Runs the command given by `args` (the arguments after the program name)
// in the site directory, the current one. The text of add comes from the
// console's input; numbers given and check results go to its output;
// refusals, failures and progress to the console. Nothing is changed when
// the input is refused. Returns exit_status::ok, refused or usage.
int run_filer(const std::vector<std::string>& args, Env& env);

}  // namespace quelvan::filer
