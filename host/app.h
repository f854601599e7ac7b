// bbshost as a whole: the command line in, an exit status out.
#pragma once

#include <string>
#include <vector>

#include "host/door_run.h"
#include "host/programs.h"

namespace quelvan::host {

// What bbshost needs from the world outside, built by main.
struct HostEnv {
    FileSystemMaker files;  // the real file system, or a test's
    // The programs bbshost starts; nullptr for the real ones, found in
    // own_directory and along path.
    Programs* programs = nullptr;
    std::string own_directory;  // where bbshost itself lies ("" if unknown)
    std::string path;           // PATH, for the programs
    int in_fd = 0;              // the user's connection, or the caller's
    int out_fd = 1;             // standard output: the reply, run-door's console
};

// Runs bbshost with the arguments after the program name. Every failure
// ends here: it is logged on the sysop's log and turned into bbshost's
// exit status.
int run_bbshost(const std::vector<std::string>& args, const HostEnv& env);

}  // namespace quelvan::host
