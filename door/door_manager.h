// One run of the door manager: the request line in, a reply file (and the
// user's door file) out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/env.h"

namespace quelvan::door {

// The vorlen program: `args` are the arguments after the program name.
// "--help" or "--version" alone prints the usage text or the banner;
// anything else is a request line, the arguments joined by blanks.
int vorlen_main(const std::vector<std::string>& args, Env& env);

// Runs the request in the current directory and returns the exit status:
// 0 for every ordinary end, 2 for an incomplete request line, 1 after the
// execution-error handler. Every execution error of the run ends here.
int run_door_manager(std::string_view tail, Env& env);

// The text of `vorlen --help`.
std::string_view usage();

}  // namespace quelvan::door
