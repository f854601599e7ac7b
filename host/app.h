// bbshost as a whole: the command line in, an exit status out.
#pragma once

#include <functional>
#include <optional>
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
    // The name bbshost was started under (argv[0]): another name than
    // bbshost makes it an FBB PG program (see arguments_for).
    std::string program_name = "bbshost";
    std::optional<std::string> site_variable;  // QUELVAN_SITE, when set
    // What a run as root does in the site (become_site_owner); tests
    // leave it empty.
    std::function<void()> become_owner;
};

// Runs bbshost with the arguments after the program name. Every failure
// ends here: it is logged on the sysop's log and turned into bbshost's
// exit status.
int run_bbshost(const std::vector<std::string>& args, const HostEnv& env);

}  // namespace quelvan::host
