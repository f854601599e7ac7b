// One run of the server: parse, start up, dispatch, end.
#pragma once

#include <string_view>

#include "server/site.h"

namespace quelvan::server {

// Runs one request and returns the exit status. Every execution error
// that no routine traps ends here, in the error handler.
int run_server(std::string_view tail, Env& env);

}  // namespace quelvan::server
