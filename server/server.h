// One run of the server: parse, start up, dispatch, end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/site.h"

namespace quelvan::server {

// The quelvan program: `args` are the arguments after the program name.
// "--help" or "--version" alone prints the usage text or the banner;
// anything else is a request line, the arguments joined by blanks.
int quelvan_main(const std::vector<std::string>& args, Env& env);

// Runs one request and returns the exit status. Every execution error
// that no routine traps ends here, in the error handler.
int run_server(std::string_view tail, Env& env);

}  // namespace quelvan::server
