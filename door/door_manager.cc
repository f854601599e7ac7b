#include "door/door_manager.h"

#include <new>
#include <optional>
#include <string>

#include "common/execution_error.h"
#include "common/reply.h"
#include "common/request_line.h"
#include "common/text.h"
#include "door/commands.h"
#include "door/config.h"

namespace quelvan::door {

namespace {

constexpr std::string_view program_name = "Vorlen";

void refuse(Console& console, std::string_view field) {
    console.line("*** Vorlen *** Request refused: the " + std::string(field) +
                 " is not a plain file name");
}

int run(std::string_view tail, FileSystem& files, Console& console) {
    const Request request = parse_request(tail, Form::DoorManager);

    // The reply name is looked at before anything else, and the old reply
    // goes at once, even when the rest of the line turns out incomplete.
    const std::string base = reply_base(request);
    if (!is_plain_name(base)) {
        refuse(console, "reply name");
        return exit_status::incomplete_request;
    }
    const std::string reply_file = base + ".OUT";
    files.own_exactly({reply_file});
    if (files.exists("", reply_file))
        files.remove(reply_file);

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

    ReplyWriter reply(files, reply_file);
    const std::optional<Config> config = read_config(files, console);
    if (!config) {
        status_reply(reply, true);
        return exit_status::ok;
    }
    run_command(Session{request, *config, files, console, reply});
    reply.close();
    return exit_status::ok;
}

}  // namespace

int run_door_manager(std::string_view tail, FileSystem& files, Console& console) {
    try {
        return run(tail, files, console);
    } catch (const ExecutionError& failure) {
        return handle_execution_error(program_name, failure, files, console);
    } catch (const std::bad_alloc&) {
        return handle_execution_error(program_name, ExecutionError(error::out_of_memory),
                                      files, console);
    }
}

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
