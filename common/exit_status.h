// The exit statuses of all four programs: quelvan, vorlen, dbfile and
// bbshost.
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

// bbshost's own ends; a program that bbshost ran hands back its own status
// instead. The numbers follow the habit of timeout(1) and env(1), so that a
// script can tell them from a program's statuses.
constexpr int timed_out = 124;     // a program ran past its time limit
constexpr int host_failure = 125;  // bad usage, a door file bbshost will not run, ...
constexpr int cannot_start = 126;  // the program was found but could not be started
constexpr int not_found = 127;     // no such program

}  // namespace quelvan::exit_status
