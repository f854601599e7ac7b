// One command of one user, as the session and the command mode run it.
#pragma once

#include <cstdint>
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

// The database that the user's door file has open now, or kNoDoor: the
// GOTO line of CALL.BAT in the door directory of VORLEN.CFG. kNoDoor also
// when VORLEN.CFG, its door directory or the door file is missing or
// cannot be read.
std::string current_database(FileSystem& files, const std::string& call);

// Where the site's ERROR.LOG stands, for the commands of one session to
// find the records their runs add without looking the name up anew each
// time: a look-up of a missing file reads the whole site directory, which
// holds every user's files. The name is looked up by the file layer's rule
// the first time; from then on its size is taken with one stat, and the
// name is looked up again only when what it led to is gone. (A file that
// the sysop makes under another spelling while a session runs is found by
// the next session.)
class ErrorLogPlace {
  public:
    // ERROR.LOG's size now (0 when it is missing): where the records of
    // the next run will start.
    std::uint64_t size(FileSystem& files);
    // The path on disk it was last found at (the name as given when it is
    // missing); call size() first.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// What bbshost keeps from one command of a user to the next.
struct SessionMemory {
    ErrorLogPlace error_log;
};

// Runs one DOOR or door-file command of `call` in the working directory
// (the site directory) and takes its reply file: opened, then deleted, so
// that the answer holds the only way to the reply's bytes. The user's lock
// is held throughout, so that two connections of one user never mix their
// replies or rewrite the door file at the same time; it is let go before
// the reply is sent, so a user who stops reading never holds it, and the
// next command of the user may write a new reply file while this one is
// still being sent. A bbshost killed while sending leaves nothing behind:
// the reply's blocks go when its last descriptor closes.
//
// The user's leftover temporary files (see leftovers.h) are removed from
// the site and door directories under the lock: after a run that did not
// end cleanly (past its time limit, stopped, ended by a signal, or failed
// in bbshost), at once; and before the run when the lock file holds the
// mark of a command that never ended (bbshost itself was killed during
// it, see UserLock). After a clean run no directory is read for them.
//
// Each site file is read once: VORLEN.CFG for its door directory when the
// command first needs it, the door file before the run (the steps to run)
// and after it (the database open now). Failures, and commands that gave
// no reply, are turned into a line for the user and one on the sysop's
// log. A stop signal while the lock is awaited ends the wait: the command
// is not run, and the answer says it was stopped.
Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route, SessionMemory& memory);

// The same for a command of its own (bbshost command, an FBB call).
Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route);

// Sends what the user gets for `answer` through `send`, with `eol` for
// every line end: the reply in blocks (see reply_blocks.h), or bbshost's
// own lines. A reply that cannot be read to its end is followed by a line
// saying so, and the failure is logged.
void send_answer(Answer& answer, const std::string& eol,
                 const std::function<void(std::string_view)>& send);

}  // namespace quelvan::host
