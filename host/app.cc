#include "host/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "common/execution_error.h"
#include "common/exit_status.h"
#include "common/fd_open.h"
#include "common/version.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/process.h"
#include "host/program_lookup.h"
#include "host/programs.h"

namespace quelvan::host {

namespace {

int run_door_mode(RunDoorOptions& options, const HostEnv& env, Programs& programs) {
    if (!options.site.empty())
        enter_site(*env.files(), options.site);
    watch_stop_signals();
    DoorRunSettings settings;
    settings.files = env.files;
    settings.programs = &programs;
    settings.time_limit = options.time_limit;
    settings.output.out_fd = env.out_fd;
    DoorRunResult result = run_door_file(options.file, options.args, settings);
    if (result.timed_out)
        log_line(options.file + ": the run went past its time limit and was stopped");
    if (result.stopped)
        log_line(options.file + ": the run was stopped by a signal");
    return result.status;
}

// Sends standard error, the sysop's log, to `file` from now on: under
// inetd or ax25d standard error is the user's connection. Only a regular
// file is a log: a FIFO without a reader would hold bbshost for good.
void log_to(const std::string& file) {
    if (file.empty())
        return;
    int fd = open_regular(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 && (errno == ENXIO))
        throw HostError("log file " + file + " is not a regular file");
    if (fd < 0)
        throw HostError("cannot open log file " + file + ": " + std::strerror(errno));
    if (::dup2(fd, 2) < 0) {
        int saved = errno;
        ::close(fd);
        throw HostError("cannot log to " + file + ": " + std::strerror(saved));
    }
    ::close(fd);
}

int run_mode(const std::vector<std::string>& args, const HostEnv& env) {
    Invocation invocation = parse_invocation(args);
    std::unique_ptr<Programs> system;
    Programs* programs = env.programs;
    if (programs == nullptr) {
        system = std::make_unique<SystemPrograms>(
            env.files,
            program_directories(env.own_directory,
                                env.path.empty() ? nullptr : env.path.c_str()));
        programs = system.get();
    }
    switch (invocation.mode) {
        case Mode::Help:
            write_all(env.out_fd, usage_text());
            return exit_status::ok;
        case Mode::Version:
            write_all(env.out_fd,
                      "bbshost " QUELVAN_VERSION
                      ", the host side of the quelvan and vorlen text-database "
                      "service\n");
            return exit_status::ok;
        case Mode::RunDoor:
            return run_door_mode(invocation.run_door, env, *programs);
        case Mode::Session:
            log_to(invocation.session.log_file);
            invocation.session.host.files = env.files;
            invocation.session.host.programs = programs;
            return run_session(invocation.session, env.in_fd, env.out_fd);
        case Mode::Command:
            log_to(invocation.command.log_file);
            invocation.command.host.files = env.files;
            invocation.command.host.programs = programs;
            return run_command(invocation.command, env.out_fd);
    }
    return exit_status::host_failure;
}

}  // namespace

int run_bbshost(const std::vector<std::string>& args, const HostEnv& env) {
    try {
        return run_mode(args, env);
    } catch (const ExecutionError& error) {
        // A file of bbshost's own failed: its number is the message.
        log_line(std::string(error_message(error.number())));
        return exit_status::host_failure;
    } catch (const Error& error) {
        log_line(error.what());
        return error.status();
    } catch (const std::exception& error) {
        log_line(error.what());
        return exit_status::host_failure;
    }
}

}  // namespace quelvan::host
