/*
 * Takes one request from the command line to an exit status. vorlen_main answers the two options
 * itself and joins everything else into one line for run_door_manager, which wraps run and turns
 * execution errors and exhausted memory into a status. Inside run the order matters: the reply
 * name is checked before a file of that name is removed, and the door name before a command can
 * use it. Once the reply writer exists, both ordinary ends go through finish.
 */
#include "door/door_manager.h"

#include <new>
#include <optional>
#include <string>

#include "common/execution_error.h"
#include "common/reply.h"
#include "common/request_line.h"
#include "common/text.h"
#include "door/banner.h"
#include "door/commands.h"
#include "formats/vorlen_config.h"

namespace quelvan::door {

namespace {

constexpr std::string_view program_name = "Vorlen";

// Goes to the console only, since run refuses a name before it has created the reply writer.
void refuse(Console& console, std::string_view field) {
    console.line("*** Vorlen *** Request refused: the " + std::string(field) +
                 " is not a plain file name");
}

// Reads VORLEN.CFG and tells the sysop on the console what is wrong with
// it: a missing file (with the bell) or more databases than the table holds.
std::optional<formats::VorlenConfig> load_config(FileSystem& files, Console& console) {
    std::optional<formats::VorlenConfig> config = formats::read_vorlen_config(files);
    if (!config) {
        console.bell();
        console.line("*** Quelvan ERROR *** Can't find setup file, have you edited " +
                     std::string(formats::kVorlenConfigFile) + " ? ");
        return std::nullopt;
    }
    // Only a warning: the configuration is still returned and the run goes on with the databases
    // that fitted.
    if (config->table_full) {
        console.line("*** Vorlen *** " + std::string(formats::kVorlenConfigFile) +
                     " lists more than " + std::to_string(formats::kMaxDatabases) +
                     " databases; only the first " +
                     std::to_string(formats::kMaxDatabases) + " are offered");
    }
    return config;
}

int run(std::string_view tail, Env& env) {
    FileSystem& files = env.files;
    Console& console = env.console;
    const Request request = parse_request(tail, Form::DoorManager);

    // The reply name is looked at before anything else, and the old reply
    // goes at once, even when the rest of the line turns out incomplete.
    const std::string base = reply_base(request);
    // The name is about to become a file to delete and write, so this check has to come before
    // both.
    if (!is_plain_name(base)) {
        refuse(console, "reply name");
        return exit_status::incomplete_request;
    }
    const std::string reply_file = reply_file_name(base);
    files.own_exactly({reply_file});
    if (files.exists("", reply_file))
        files.remove(reply_file);

    // By now the old reply is gone, so a caller whose line was incomplete cannot take the previous
    // answer for a new one.
    if (!request.complete) {
        // Started by hand without a request line: say how it is called.
        if (trim(tail).empty())
            console.line(
                "usage: vorlen '@REPLY <DOOR> *COMMAND [WORD...]' (vorlen --help)");
        return exit_status::incomplete_request;
    }
    if (!has_plain_names(request, Form::DoorManager)) {
        refuse(console, "door name");
        return exit_status::incomplete_request;
    }

    // Created before the configuration is read, so that a missing setup file can be answered in
    // the reply as well as on the console.
    ReplyWriter reply(files, reply_file);
    const std::optional<formats::VorlenConfig> config = load_config(files, console);
    if (!config) {
        status_reply(reply, true);
        reply.finish();
        // A missing setup file counts as an ordinary end: the user has been given a reply, so the
        // status is the same as after a command.
        return exit_status::ok;
    }
    // Session holds references, so the request, the configuration and the writer must outlive this
    // call; as locals of run they do.
    run_command(Session{request, *config, files, console, reply});
    reply.finish();
    return exit_status::ok;
}

}  // namespace

int vorlen_main(const std::vector<std::string>& args, Env& env) {
    // The options count only when they stand alone: "--help X" is handed on as a request line.
    // Without arguments this is empty, and the blank line leads to the short usage hint in run.
    const std::string_view only = args.size() == 1 ? std::string_view(args[0]) : "";
    if (only == "--help") {
        env.console.out(usage());
        return exit_status::ok;
    }
    if (only == "--version") {
        env.console.out(std::string(banner) + "\n");
        return exit_status::ok;
    }
    return run_door_manager(join_arguments(args), env);
}

int run_door_manager(std::string_view tail, Env& env) {
    // Leaving run by an exception destroys its locals, the reply writer among them, before a
    // handler below starts. Exceptions of other types pass through to the caller.
    try {
        return run(tail, env);
    } catch (const ExecutionError& failure) {
        return handle_execution_error(program_name, failure, env.files, env.console);
    } catch (const std::bad_alloc&) {
        // Wrapped as an execution error so that both failures end in the same handler.
        return handle_execution_error(program_name, ExecutionError(error::out_of_memory),
                                      env.files, env.console);
    }
}

// The view refers to a string literal and stays valid for the whole run. The exit statuses named
// in the text must be kept in step with those run returns.
std::string_view usage() {
    return "Usage: vorlen '@REPLY <DOOR> *COMMAND [WORD ...]'\n"
           "\n"
           "The door manager of a packet-radio BBS text-database service. It runs one\n"
           "DOOR command of one user in the site directory (the current directory),\n"
           "reading VORLEN.CFG, and answers in the reply file REPLY.OUT.\n"
           "\n"
           "Commands:\n"
           "  I, INFO                  list the databases and the user's configuration\n"
           "  GOTO NAME [WORD ...]     open the door of database NAME for user DOOR\n"
           "  EXIT                     close the user's door\n"
           "  ?, H, HELP               copy VORLEN.REP and VORLEN.TRL into the reply\n"
           "\n"
           "  --help     show this text\n"
           "  --version  show the banner\n"
           "\n"
           "Exit status: 0 when the run ended normally, 2 for an incomplete request\n"
           "line, 1 after an execution error (see ERROR.LOG).\n";
}

}  // namespace quelvan::door
