// One run of the door manager: the request line in, a reply file (and the
// user's door file) out.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/files.h"

namespace quelvan::door {

// Runs the request in the current directory and returns the exit status:
// 0 for every ordinary end, 2 for an incomplete request line, 1 after the
// execution-error handler. Every execution error of the run ends here.
int run_door_manager(std::string_view tail, FileSystem& files, Console& console);

// The text of `vorlen --help`.
std::string_view usage();

}  // namespace quelvan::door
