// One command of one user, as the session and the command mode run it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/input.h"
#include "formats/door_file.h"
#include "host/door_run.h"
#include "host/user.h"

namespace quelvan::host {

// The line a user gets for a command that bbshost could not run; the log
// says why.
inline constexpr const char* kCannotRun =
    "*** That command cannot be run here; the sysop has been told.";

struct HostSettings {
    FileSystemMaker files;                  // the site's files; see FileSystemMaker
    Programs* programs = nullptr;           // quelvan, vorlen and what door files name
    double time_limit = kDefaultTimeLimit;  // seconds, for each command's run
};

struct Answer {
    // The program's reply, open for reading and already gone from the
    // directory (see run_user_command), or nullptr when the user gets
    // bbshost's own `lines` instead.
    std::unique_ptr<InputFile> reply;
    std::vector<std::string> lines;          // bbshost's own lines, without line ends
    std::string command;                     // the command as the log names it
    std::string reply_name;                  // the reply file's name, for the log
    std::string database{formats::kNoDoor};  // the open database after the command
    int status = 0;        // the status of the program run, or of bbshost
    bool stopped = false;  // a stop signal ended the run
};

// The door directory of VORLEN.CFG in the working directory; nothing when
// the file is missing or ends before its door directory line.
std::optional<std::string> site_door_directory(FileSystem& files);

// The user's door file: the door directory of VORLEN.CFG, CALL and ".BAT".
// Nothing when VORLEN.CFG or its door directory is missing, or when the
// user has no door file.
std::optional<std::string> door_file_of(FileSystem& files, const std::string& call);

// The database that the user's door file has open now, or kNoDoor.
std::string current_database(FileSystem& files, const std::string& call);

// Runs one DOOR or door-file command of `call` in the working directory
// (the site directory) and takes its reply file: opened, then deleted, so
// that the answer holds the only way to the reply's bytes. The user's lock
// is held throughout, so that two connections of one user never mix their
// replies or rewrite the door file at the same time; it is let go before
// the reply is sent, so a user who stops reading never holds it, and the
// next command of the user may write a new reply file while this one is
// still being sent. A bbshost killed while sending leaves nothing behind:
// the reply's blocks go when its last descriptor closes. Under the lock,
// before the run, the user's leftover temporary files are removed from the
// site and door directories. Failures, and commands that gave no reply,
// are turned into a line for the user and one on the sysop's log. A stop
// signal while the lock is awaited ends the wait: the command is not run,
// and the answer says it was stopped.
Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route);

// Sends what the user gets for `answer` through `send`, with `eol` for
// every line end: the reply in blocks (see reply_blocks.h), or bbshost's
// own lines. A reply that cannot be read to its end is followed by a line
// saying so, and the failure is logged.
void send_answer(Answer& answer, const std::string& eol,
                 const std::function<void(std::string_view)>& send);

}  // namespace quelvan::host
