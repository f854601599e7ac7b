// bbshost: stands in for the host BBS, so that the system can be used on
// Linux and plugged into a node.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/program_lookup.h"

namespace quelvan::host {
namespace {

int run_door_mode(RunDoorOptions& options, const std::vector<std::string>& dirs) {
    if (!options.site.empty())
        enter_site(options.site);
    DoorRunSettings settings;
    settings.program_dirs = dirs;
    settings.time_limit = options.time_limit;
    DoorRunResult result = run_door_file(options.file, options.args, settings);
    if (result.timed_out)
        log_line(options.file + ": a program ran past its time limit and was stopped");
    return result.status;
}

// Sends standard error, the sysop's log, to `file` from now on: under
// inetd or ax25d standard error is the user's connection.
void log_to(const std::string& file) {
    if (file.empty())
        return;
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw HostError("cannot open log file " + file + ": " + std::strerror(errno));
    if (::dup2(fd, 2) < 0) {
        int saved = errno;
        ::close(fd);
        throw HostError("cannot log to " + file + ": " + std::strerror(saved));
    }
    ::close(fd);
}

int run(const std::vector<std::string>& args) {
    Invocation invocation = parse_invocation(args);
    auto dirs = program_directories(own_directory(), std::getenv("PATH"));
    switch (invocation.mode) {
        case Mode::Help:
            write_all(1, usage_text());
            return host_exit::ok;
        case Mode::Version:
            write_all(
                1,
                "bbshost 2.13, the host side of the quelvan and vorlen text-database "
                "service\n");
            return host_exit::ok;
        case Mode::RunDoor:
            return run_door_mode(invocation.run_door, dirs);
        case Mode::Session:
            log_to(invocation.session.log_file);
            invocation.session.host.program_dirs = dirs;
            return run_session(invocation.session, 0, 1);
        case Mode::Command:
            log_to(invocation.command.log_file);
            invocation.command.host.program_dirs = dirs;
            return run_command(invocation.command, 1);
    }
    return host_exit::failure;
}

}  // namespace
}  // namespace quelvan::host

int main(int argc, char** argv) {
    using namespace quelvan;
    try {
        return host::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const host::HostError& error) {
        host::log_line(error.what());
        return error.status();
    } catch (const ExecutionError& error) {
        host::log_line(std::string(error_message(error.number())));
        return host::host_exit::failure;
    } catch (const std::exception& error) {
        host::log_line(error.what());
        return host::host_exit::failure;
    }
}
