#include "host/door_run.h"

#include <chrono>
#include <memory>
#include <variant>

#include "common/execution_error.h"
#include "common/exit_status.h"
#include "host/fd_io.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

using Clock = std::chrono::steady_clock;

// The copy's own console message, like the one COPY prints under DOS.
// The source is read only when it is a regular file (the file layer opens
// it without blocking, so a FIFO or device is a missing file), and the
// target is written as a new file renamed into place, so a symlink there
// is replaced, never written through.
std::string copy_file(const CopyStep& step, FileSystem& files, int err_fd, int& status) {
    try {
        std::string bytes = files.read_bytes(step.source);
        auto out = files.open_output(step.target, WriteMode::Replace);
        out->write(bytes);
        out->close();
        return "        1 file copied\r\n";
    } catch (const ExecutionError& failure) {
        status = 1;
        std::string why(error_message(failure.number()));
        std::string line = "bbshost: COPY " + step.source + " " + step.target + ": " +
                           why + " (" + files.last_opened() + ")";
        // The copy of a door file gives the reply of a user whose door is
        // closed: without its source the user gets no reply at all.
        if (failure.number() == error::file_not_found)
            line += "; the door file copies " + step.source +
                    " of the site directory as the reply: write it there (dbfile doctor "
                    "lists what a site lacks)";
        write_output(err_fd, line + "\n");
        return why + " - " + files.last_opened() + "\r\n        0 files copied\r\n";
    }
}

void run_copy(const CopyStep& step, const DoorRunSettings& settings, int& status) {
    auto files = settings.files();
    std::string message = copy_file(step, *files, settings.output.err_fd, status);
    if (step.redirect.empty()) {
        write_output(settings.output.out_fd, message);
        return;
    }
    try {
        auto out = files->open_output(step.redirect, WriteMode::Replace);
        out->write(message);
        out->close();
    } catch (const ExecutionError& failure) {
        status = 1;
        write_output(settings.output.err_fd,
                     "bbshost: COPY output to " + step.redirect + ": " +
                         std::string(error_message(failure.number())) + "\n");
    }
}

ChildResult run_program(const ProgramStep& step, const DoorRunSettings& settings,
                        double seconds_left) {
    auto path = settings.programs->find(step.name);
    if (!path) {
        throw HostError(
            "line " + std::to_string(step.line) + ": program " + step.name + " not found",
            exit_status::not_found);
    }
    std::vector<std::string> args;
    if (!step.tail.empty())
        args.push_back(step.tail);
    return settings.programs->run(*path, args, settings.output, seconds_left);
}

}  // namespace

DoorRunResult run_steps(const std::vector<Step>& steps, const DoorRunSettings& settings) {
    DoorRunResult result;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(settings.time_limit));
    for (const auto& step : steps) {
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0 || stop_signal() != 0) {
            result.stopped = stop_signal() != 0;
            result.timed_out = !result.stopped;
            result.status = exit_status::timed_out;
            break;
        }
        if (const auto* copy = std::get_if<CopyStep>(&step)) {
            run_copy(*copy, settings, result.status);
            continue;
        }
        const auto& program = std::get<ProgramStep>(step);
        ChildResult child = run_program(program, settings, left);
        result.status = child.status;
        if (child.timed_out || child.stopped) {
            result.timed_out = child.timed_out;
            result.stopped = child.stopped;
            break;
        }
    }
    return result;
}

HostError unreadable_door_file(const std::string& path, const ExecutionError& failure) {
    return HostError("cannot read door file " + path + ": " +
                     std::string(error_message(failure.number())));
}

DoorRunResult run_door_file(const std::string& path, const std::vector<std::string>& args,
                            const DoorRunSettings& settings) {
    std::vector<std::string> lines;
    try {
        lines = settings.files()->read_lines(path);
    } catch (const ExecutionError& failure) {
        throw unreadable_door_file(path, failure);
    }
    return run_door_lines(path, lines, args, settings);
}

DoorRunResult run_door_lines(const std::string& path,
                             const std::vector<std::string>& lines,
                             const std::vector<std::string>& args,
                             const DoorRunSettings& settings) {
    // A line refused by the plan or a program the run cannot find: each
    // names its line, and the door file is put before it here.
    try {
        return run_steps(plan_door(lines, args), settings);
    } catch (const HostError& failed) {
        throw HostError("door file " + path + ", " + failed.what(), failed.status());
    }
}

}  // namespace quelvan::host
