#include "host/user_command.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/execution_error.h"
#include "common/exit_status.h"
#include "common/reply.h"
#include "common/text.h"
#include "formats/door_file.h"
#include "formats/vorlen_config.h"
#include "host/door_run.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/leftovers.h"
#include "host/line_input.h"
#include "host/process.h"
#include "host/reply_blocks.h"
#include "host/user_lock.h"

namespace quelvan::host {

namespace {

// The programs' console is the sysop's log, never the user's connection.
constexpr ChildOutput to_sysop_log{2, 2};

std::vector<std::string> no_door_text() {
    return {"You have no database door open.",
            "Enter DOOR I to see the databases, then DOOR GOTO name to open one."};
}

struct Outcome {
    bool timed_out = false;
    bool stopped = false;
    int status = 0;
};

// The command as the log names it.
std::string command_text(const Route& route) {
    if (route.kind == RouteKind::DoorManager)
        return "DOOR " + route.door_words;
    return words_as_line(route.words);
}

Outcome run_door_manager(const HostSettings& settings, const std::string& call,
                         const Route& route) {
    auto vorlen = settings.programs->find("vorlen");
    if (!vorlen)
        throw HostError("program vorlen not found", exit_status::not_found);
    ChildResult child =
        settings.programs->run(*vorlen, {door_manager_request(call, route.door_words)},
                               to_sysop_log, settings.time_limit);
    return {child.timed_out, child.stopped, child.status};
}

Outcome run_users_door_file(const HostSettings& settings, const std::string& path,
                            const std::vector<std::string>& lines,
                            const std::string& call, const Route& route) {
    DoorRunSettings door;
    door.files = settings.files;
    door.programs = settings.programs;
    door.time_limit = settings.time_limit;
    door.output = to_sysop_log;
    DoorRunResult result =
        run_door_lines(path, lines, door_file_arguments(call, route.words), door);
    return {result.timed_out, result.stopped, result.status};
}

// VORLEN.CFG's door directory, read at most once by a command: the first
// time it is asked for. A read that failed fails again each time it is
// asked for, with the same error, without reading again. (No command
// changes VORLEN.CFG; only the sysop does.)
class DoorDirectory {
  public:
    std::optional<std::string> get(FileSystem& files) {
        if (!read_) {
            read_ = true;
            try {
                dir_ = formats::read_host_door_directory(files);
            } catch (const ExecutionError& failure) {
                error_ = failure.number();
            }
        }
        if (error_)
            throw ExecutionError(*error_);
        return dir_;
    }

  private:
    bool read_ = false;
    std::optional<std::string> dir_;
    std::optional<int> error_;
};

// The lines of the user's door file in the door directory `dir`, or
// nothing when the user has none. Throws ExecutionError when it cannot be
// read.
std::optional<std::vector<std::string>> door_file_lines(FileSystem& files,
                                                        const std::string& dir,
                                                        const std::string& call) {
    return files.read_lines_if_exists(dir, formats::door_file_name(call));
}

// The database the user's door file has open, as current_database says.
std::string database_in(FileSystem& files, DoorDirectory& doors,
                        const std::string& call) {
    try {
        auto dir = doors.get(files);
        auto lines = dir ? door_file_lines(files, *dir, call) : std::nullopt;
        return lines ? formats::goto_target(*lines) : std::string(formats::kNoDoor);
    } catch (const ExecutionError&) {
        return std::string(formats::kNoDoor);
    }
}

}  // namespace

std::string current_database(FileSystem& files, const std::string& call) {
    DoorDirectory doors;
    return database_in(files, doors, call);
}

namespace {

// Runs the command; `answer` gets bbshost's own lines when there is no
// program to run or the run fails.
Outcome run_routed(const HostSettings& settings, const std::string& call,
                   const Route& route, FileSystem& files, DoorDirectory& doors,
                   Answer& answer) {
    if (route.kind == RouteKind::DoorManager)
        return run_door_manager(settings, call, route);
    auto dir = doors.get(files);
    if (!dir) {
        log_line(std::string(formats::kVorlenConfigFile) +
                 " is missing or names no door directory");
        answer.lines = no_door_text();
        return {};
    }
    const std::string path = *dir + formats::door_file_name(call);
    std::optional<std::vector<std::string>> lines;
    try {
        lines = door_file_lines(files, *dir, call);
    } catch (const ExecutionError& failure) {
        throw unreadable_door_file(path, failure);
    }
    if (!lines) {
        answer.lines = no_door_text();
        return {};
    }
    return run_users_door_file(settings, path, *lines, call, route);
}

const char* const unreadable_reply =
    "*** The reply could not be read; the sysop has been told.";

void log_unreadable(const Answer& answer, const ExecutionError& error) {
    log_line(answer.command + ": reply " + answer.reply_name + ": " +
             std::string(error_message(error.number())));
}

// Takes the reply file into `answer` (unless the run failed) and deletes
// it. Kept, it is opened first and then deleted: the open descriptor is
// all that is left of it, and it is read block by block as it is sent.
void collect_reply(FileSystem& files, const std::string& call, bool keep,
                   Answer& answer) {
    const std::string reply = reply_file_name(call);
    answer.reply_name = reply;
    try {
        if (keep) {
            answer.reply = files.open_existing("", reply);
            if (!answer.reply && answer.lines.empty()) {
                log_line(answer.command + " left no reply file " + reply);
                answer.lines = {
                    "*** That command gave no reply; the sysop has been told."};
            }
        }
        if (!keep || answer.reply)
            files.remove(reply);
    } catch (const ExecutionError& error) {
        log_unreadable(answer, error);
        answer.reply.reset();
        answer.lines = {unreadable_reply};
    }
}

// The most of ERROR.LOG that one run's records copy to the log: a program
// that writes without end must not fill the sysop's log too.
constexpr std::uint64_t kMostErrorBytes = 16 * 1024;

// Copies the records that the run added to ERROR.LOG (from byte `from`
// on) to the sysop's log, one line each, with the time and the callsign
// that ERROR.LOG lacks, as error_log_records reads them.
void log_new_errors(FileSystem& files, ErrorLogPlace& place, std::uint64_t from,
                    const std::string& command) {
    try {
        std::uint64_t size = place.size(files);
        if (size == from)
            return;
        if (size < from)  // rotated or cut since: all of it is new
            from = 0;
        auto in = files.open_input(place.path());
        std::string added;
        std::uint64_t at = 0;
        for_each_block(*in, [&](std::string_view block) {
            std::uint64_t end = at + block.size();
            if (end > from) {
                std::size_t skip = at < from ? static_cast<std::size_t>(from - at) : 0;
                added.append(block.substr(skip));
            }
            at = end;
            return added.size() < kMostErrorBytes;
        });
        if (added.size() > kMostErrorBytes)
            added.resize(kMostErrorBytes);
        for (const std::string& record : error_log_records(added))
            log_line(command + ": " + kErrorLogFile + ": " + record);
    } catch (const ExecutionError&) {
        // An ERROR.LOG that cannot be read keeps its records to itself.
    }
}

// Removes the user's leftover temporary files; the lock is held.
void clear_leftovers(FileSystem& files, DoorDirectory& doors, const std::string& call) {
    remove_leftovers(files, "", call, formats::SiteFolder::Site);
    try {
        if (auto dir = doors.get(files))
            remove_leftovers(files, *dir, call, formats::SiteFolder::Door);
    } catch (const ExecutionError&) {
        // No readable VORLEN.CFG: the run says so itself.
    }
}

// A run ends cleanly when its program ended by itself and bbshost took
// what it left: one that was cut short or ended by a signal may have been
// killed between writing a temporary file and renaming it into place.
bool ended_cleanly(const Outcome& outcome, bool failed) {
    return !failed && !outcome.timed_out && !outcome.stopped && outcome.status < 128;
}

}  // namespace

std::uint64_t ErrorLogPlace::size(FileSystem& files) {
    if (path_.empty())
        path_ = files.real_path(kErrorLogFile);
    FileInfo info;
    int error = files.disk().stat(path_, info);
    if (error != 0 && path_ != kErrorLogFile) {
        // Gone from where it was: looked up anew.
        path_ = files.real_path(kErrorLogFile);
        error = files.disk().stat(path_, info);
    }
    return error == 0 && info.kind == FileKind::Regular ? info.size : 0;
}

Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route, SessionMemory& memory) {
    Answer answer;
    std::string command = "\"" + command_text(route) + "\"";
    answer.command = command;
    auto lock_files = settings.files();
    UserLock lock(*lock_files, call);
    if (!lock.held()) {
        // A stop signal came while another command of the user ran: this
        // one never starts, and the session ends as for any stop signal.
        log_line(command + " was not run: bbshost was asked to end");
        answer.stopped = true;
        answer.status = exit_status::timed_out;
        answer.database = current_database(*lock_files, call);
        return answer;
    }
    const std::string reply = reply_file_name(call);
    DoorDirectory doors;
    Outcome outcome;
    bool failed = false;
    std::optional<std::uint64_t> errors_from;  // once the run is about to start
    try {
        auto files = settings.files();
        files->own_exactly({reply});
        if (lock.last_run_unfinished())
            clear_leftovers(*files, doors, call);
        // A reply left over from a run that never finished must not pass
        // for this command's reply.
        files->remove(reply);
        errors_from = memory.error_log.size(*files);
        outcome = run_routed(settings, call, route, *files, doors, answer);
        answer.status = outcome.status;
        answer.stopped = outcome.stopped;
    } catch (const HostError& error) {
        log_line(command + " failed: " + error.what());
        answer.lines = {kCannotRun};
        answer.status = error.status();
        failed = true;
    } catch (const ExecutionError& error) {
        log_line(command + " failed: " + std::string(error_message(error.number())));
        answer.lines = {kCannotRun};
        answer.status = exit_status::host_failure;
        failed = true;
    }
    // A new file system: the programs have changed the directories since.
    auto files = settings.files();
    files->own_exactly({reply});
    if (errors_from)
        log_new_errors(*files, memory.error_log, *errors_from, command);
    // The partial reply of a program stopped at its time limit is dropped
    // with the rest: a torn reply is worse than none.
    bool cut_short = outcome.timed_out || outcome.stopped;
    collect_reply(*files, call, !failed && !cut_short, answer);
    if (outcome.timed_out) {
        log_line(command + " ran past its time limit and was stopped");
        answer.lines = {"*** That command took too long and was stopped."};
    } else if (outcome.stopped) {
        log_line(command + " was stopped: bbshost was asked to end");
    } else if (!failed && outcome.status != 0) {
        log_line(command + " ended with status " + std::to_string(outcome.status));
    }
    answer.database = database_in(*files, doors, call);
    if (!ended_cleanly(outcome, failed))
        clear_leftovers(*files, doors, call);
    lock.finished();
    return answer;
}

Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route) {
    SessionMemory memory;
    return run_user_command(settings, call, route, memory);
}

void send_answer(Answer& answer, const std::string& eol,
                 const std::function<void(std::string_view)>& send) {
    std::vector<std::string> lines = answer.lines;
    if (answer.reply) {
        try {
            send_reply_blocks(*answer.reply, eol, send);
            lines.clear();
        } catch (const ExecutionError& error) {
            log_unreadable(answer, error);
            lines = {unreadable_reply};
        }
        answer.reply.reset();
    }
    std::string text;
    for (const auto& line : lines)
        text += line + eol;
    if (!text.empty())
        send(text);
}

}  // namespace quelvan::host
