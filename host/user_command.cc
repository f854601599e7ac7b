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
    std::string text;
    for (const auto& word : route.words)
        text += (text.empty() ? "" : " ") + word;
    return text;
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
                            const std::string& call, const Route& route) {
    DoorRunSettings door;
    door.files = settings.files;
    door.programs = settings.programs;
    door.time_limit = settings.time_limit;
    door.output = to_sysop_log;
    DoorRunResult result =
        run_door_file(path, door_file_arguments(call, route.words), door);
    return {result.timed_out, result.stopped, result.status};
}

}  // namespace

std::optional<std::string> site_door_directory(FileSystem& files) {
    return formats::read_host_door_directory(files);
}

std::optional<std::string> door_file_of(FileSystem& files, const std::string& call) {
    auto dir = site_door_directory(files);
    std::string bare = formats::door_file_name(call);
    if (!dir || !files.exists(*dir, bare))
        return std::nullopt;
    return *dir + bare;
}

std::string current_database(FileSystem& files, const std::string& call) {
    try {
        auto path = door_file_of(files, call);
        return path ? formats::goto_target(files.read_lines(*path))
                    : std::string(formats::kNoDoor);
    } catch (const ExecutionError&) {
        return std::string(formats::kNoDoor);
    }
}

namespace {

// Runs the command; `answer` gets bbshost's own lines when there is no
// program to run or the run fails.
Outcome run_routed(const HostSettings& settings, const std::string& call,
                   const Route& route, Answer& answer) {
    if (route.kind == RouteKind::DoorManager)
        return run_door_manager(settings, call, route);
    auto files = settings.files();
    if (!site_door_directory(*files))
        log_line(std::string(formats::kVorlenConfigFile) +
                 " is missing or names no door directory");
    auto path = door_file_of(*files, call);
    if (!path) {
        answer.lines = no_door_text();
        return {};
    }
    return run_users_door_file(settings, *path, call, route);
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
void collect_reply(const HostSettings& settings, const std::string& call, bool keep,
                   Answer& answer) {
    const std::string reply = reply_file_name(call);
    answer.reply_name = reply;
    // A new file system: the programs have changed the directory since.
    auto files = settings.files();
    try {
        if (keep) {
            answer.reply = files->open_existing("", reply);
            if (!answer.reply && answer.lines.empty()) {
                log_line(answer.command + " left no reply file " + reply);
                answer.lines = {
                    "*** That command gave no reply; the sysop has been told."};
            }
        }
        if (!keep || answer.reply)
            files->remove(reply);
    } catch (const ExecutionError& error) {
        log_unreadable(answer, error);
        answer.reply.reset();
        answer.lines = {unreadable_reply};
    }
}

// The most of ERROR.LOG that one run's records copy to the log: a program
// that writes without end must not fill the sysop's log too.
constexpr std::uint64_t kMostErrorBytes = 16 * 1024;

// ERROR.LOG's size now: where the records of the next run will start.
std::uint64_t error_log_size(FileSystem& files) {
    FileInfo info = files.info(kErrorLogFile);
    return info.kind == FileKind::Regular ? info.size : 0;
}

// Copies the records that the run added to ERROR.LOG (from byte `from`
// on) to the sysop's log, one line each, with the time and the callsign
// that ERROR.LOG lacks. A record's lines are joined by " / "; its closing
// rule of hyphens ends it.
void log_new_errors(FileSystem& files, std::uint64_t from, const std::string& command) {
    try {
        std::uint64_t size = error_log_size(files);
        if (size == from)
            return;
        if (size < from)  // rotated or cut since: all of it is new
            from = 0;
        auto in = files.open_input(kErrorLogFile);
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
        std::string record;
        auto flush = [&] {
            if (!record.empty())
                log_line(command + ": " + kErrorLogFile + ": " + record);
            record.clear();
        };
        for (const std::string& line : FileSystem::split_lines(added)) {
            std::string_view text = trim(line);
            if (!text.empty() && text.find_first_not_of('-') == std::string_view::npos) {
                flush();
                continue;
            }
            if (!text.empty())
                record += (record.empty() ? "" : " / ") + std::string(text);
        }
        flush();
    } catch (const ExecutionError&) {
        // An ERROR.LOG that cannot be read keeps its records to itself.
    }
}

// Removes the user's leftover temporary files; the lock is held.
void clear_leftovers(FileSystem& files, const std::string& call) {
    remove_leftovers(files, "", call);
    try {
        if (auto dir = site_door_directory(files))
            remove_leftovers(files, *dir, call);
    } catch (const ExecutionError&) {
        // No readable VORLEN.CFG: the run says so itself.
    }
}

}  // namespace

Answer run_user_command(const HostSettings& settings, const std::string& call,
                        const Route& route) {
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
    Outcome outcome;
    bool failed = false;
    std::optional<std::uint64_t> errors_from;  // once the run is about to start
    try {
        auto files = settings.files();
        clear_leftovers(*files, call);
        // A reply left over from a run that never finished must not pass
        // for this command's reply.
        files->remove(reply_file_name(call));
        errors_from = error_log_size(*files);
        outcome = run_routed(settings, call, route, answer);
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
    if (errors_from)
        log_new_errors(*settings.files(), *errors_from, command);
    // The partial reply of a program stopped at its time limit is dropped
    // with the rest: a torn reply is worse than none.
    bool cut_short = outcome.timed_out || outcome.stopped;
    collect_reply(settings, call, !failed && !cut_short, answer);
    if (outcome.timed_out) {
        log_line(command + " ran past its time limit and was stopped");
        answer.lines = {"*** That command took too long and was stopped."};
    } else if (outcome.stopped) {
        log_line(command + " was stopped: bbshost was asked to end");
    } else if (!failed && outcome.status != 0) {
        log_line(command + " ended with status " + std::to_string(outcome.status));
    }
    auto files = settings.files();
    answer.database = current_database(*files, call);
    return answer;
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
