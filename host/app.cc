/*
 * Takes bbshost from its arguments to an exit status. run_bbshost adapts the arguments to the
 * program name, parses them into an Invocation and passes that to run_mode, which chooses the
 * programs to use and calls the code of the mode. Failures travel up as exceptions and are turned
 * into a log line and a status in run_bbshost. A PG run differs there: its user also gets a reply,
 * and the status is the PG one.
 */
#include "host/app.h"

#include <exception>
#include <memory>

#include "common/execution_error.h"
#include "common/exit_status.h"
#include "common/version.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/pg.h"
#include "host/process.h"
#include "host/program_lookup.h"
#include "host/programs.h"

namespace quelvan::host {

namespace {

int run_door_mode(RunDoorOptions& options, const HostEnv& env, Programs& programs) {
    // options.site must have been through complete() by now, as run_mode does just before this
    // call.
    enter_located_site(*env.files(), options.site);
    watch_stop_signals();
    DoorRunSettings settings;
    settings.files = env.files;
    settings.programs = &programs;
    settings.time_limit = options.time_limit.value_or(kDefaultTimeLimit);
    settings.output.out_fd = env.out_fd;
    DoorRunResult result = run_door_file(options.file, options.args, settings);
    // A timeout or a signal only adds a log line; the status returned is the run's own in either
    // case.
    if (result.timed_out)
        log_line(options.file + ": the run went past its time limit and was stopped");
    if (result.stopped)
        log_line(options.file + ": the run was stopped by a signal");
    return result.status;
}

// The site request of a mode, with what only the environment knows.
void complete(SiteRequest& site, const HostEnv& env) {
    site.variable = env.site_variable;
    site.become_owner = env.become_owner;
}

// What a mode that serves a user (a session, a command, a PG call) does
// before it runs: its log, its site, and the files and programs it uses.
template <typename Options>
Options& prepared(Options& options, const HostEnv& env, Programs* programs) {
    // The log is switched first, so that a failure in the later steps is logged in the file the
    // options name.
    if (!options.log_file.empty())
        log_to_file(options.log_file);
    complete(options.site, env);
    options.host.files = env.files;
    options.host.programs = programs;
    return options;
}

int run_mode(Invocation& invocation, const HostEnv& env) {
    // Declared outside the if below because it owns the object that programs points to, which must
    // live until the mode has returned. It stays empty when the environment brings its own
    // programs.
    std::unique_ptr<Programs> system;
    Programs* programs = env.programs;
    if (programs == nullptr) {
        // An empty path is passed on as a null pointer, that is, as no PATH at all.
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
            complete(invocation.run_door.site, env);
            return run_door_mode(invocation.run_door, env, *programs);
        case Mode::Session:
            // prepared() changes the options in place and returns the same object, so its work is
            // done before run_session starts. Session is the one mode here that is handed in_fd.
            return run_session(prepared(invocation.session, env, programs), env.in_fd,
                               env.out_fd);
        case Mode::Command:
            return run_command(prepared(invocation.command, env, programs), env.out_fd);
        case Mode::Pg:
            return run_pg(prepared(invocation.pg, env, programs), env.out_fd);
    }
    // Each case above returns, so this is reached only with a mode value that none of them names.
    return exit_status::host_failure;
}

// bbshost run as an FBB PG program that could not even read its command
// line: what any failure of its own gives there.
int pg_failure(const std::string& why, const HostEnv& env) {
    // The reason goes to the log alone; the user reads the general message and how to get back to
    // the BBS.
    log_line(why);
    write_all(env.out_fd,
              std::string(kSiteUnreachable) + "\n" + "Enter BYE to return to the BBS.\n");
    return kPgCallAgain;
}

}  // namespace

int run_bbshost(const std::vector<std::string>& given, const HostEnv& env) {
    std::vector<std::string> args = arguments_for(env.program_name, given);
    // Settled before parsing, since a command line that cannot be parsed must already be answered
    // in the PG way.
    bool as_pg = !args.empty() && args[0] == "pg";
    Invocation invocation;
    try {
        invocation = parse_invocation(args);
    } catch (const HostError& refused) {
        if (as_pg)
            return pg_failure(refused.what(), env);
        log_line(refused.what());
        return refused.status();
    }
    try {
        // Handlers are tried in order, so the general std::exception has to stay last.
        // ExecutionError carries only a number, which is turned into text here, and Error brings
        // its own exit status.
        return run_mode(invocation, env);
    } catch (const ExecutionError& error) {
        // A file of bbshost's own failed: its number is the message.
        std::string why(error_message(error.number()));
        if (as_pg)
            return pg_failure(why, env);
        log_line(why);
        return exit_status::host_failure;
    } catch (const Error& error) {
        if (as_pg)
            return pg_failure(error.what(), env);
        log_line(error.what());
        return error.status();
    } catch (const std::exception& error) {
        if (as_pg)
            return pg_failure(error.what(), env);
        log_line(error.what());
        return exit_status::host_failure;
    }
}

}  // namespace quelvan::host
