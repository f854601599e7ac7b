// One command of one user, as the session and the command mode run it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "host/door_run.h"
#include "host/user.h"

namespace quelvan::host {

struct HostSettings {
    FileSystemMaker files;  // the site's files; see FileSystemMaker
    std::vector<std::string>
        program_dirs;        // where quelvan, vorlen and co. are looked for
    double time_limit = 60;  // seconds, for each command's run
};

struct Answer {
    std::vector<std::string> lines;  // what the user gets, without line ends
    std::string database = "NONE";   // the open database after the command
    int status = 0;                  // the status of the program run, or of bbshost
    bool stopped = false;            // a stop signal ended the run
};

// Makes the site directory the working directory, where the programs
// work. Throws HostError when it cannot.
void enter_site(const std::string& dir);

// The door directory of VORLEN.CFG in the working directory; nothing when
// the file is missing or ends before its door directory line.
std::optional<std::string> site_door_directory(FileSystem& files);

// The user's door file: the door directory of VORLEN.CFG, CALL and ".BAT".
// Nothing when VORLEN.CFG or its door directory is missing, or when the
// user has no door file.
std::optional<std::string> door_file_of(FileSystem& files, const std::string& call);

// The database that the user's door file has open now, or "NONE".
std::string current_database(FileSystem& files, const std::string& call);

// Runs one DOOR or door-file command of `call` in the working directory
// (the site directory) and collects its reply file, which it then deletes.
// The user's lock is held throughout, so that two connections of one user
// never mix their replies or rewrite the door file at the same time; it is
// let go before the reply is sent, so a user who stops reading never holds
// it. Under the lock, before the run, the user's leftover temporary files
// are removed from the site and door directories. Failures, and commands
// that gave no reply, are turned into a line for the user and one on the
// sysop's log.
Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route);

}  // namespace quelvan::host
