// The exit statuses of quelvan, vorlen and dbfile.
#pragma once

namespace quelvan::exit_status {

constexpr int ok = 0;

// quelvan and vorlen: the run ended in the execution-error handler (see
// ERROR.LOG); dbfile: the input was refused, faults were found or a file
// failed.
constexpr int execution_error = 1;
constexpr int refused = 1;

// quelvan and vorlen: an incomplete request line (or a refused name);
// dbfile: a command line it cannot use.
constexpr int incomplete_request = 2;
constexpr int usage = 2;

}  // namespace quelvan::exit_status
