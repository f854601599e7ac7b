/*
 * Takes a request from the argument list to a finished reply and an exit status. The arguments are
 * joined into one request line, parsed and checked, and only then does the start-up fill the site
 * that the dispatcher and the ending routines work from. The reply ends in one of two ways, a
 * normal end or a status reply built from a status word. Execution errors and failed allocations
 * that come up on the way are turned into an exit status by one handler.
 */
#include "server/server.h"

#include <new>

#include "common/execution_error.h"
#include "common/text.h"
#include "formats/quelvan_config.h"
#include "server/dispatch.h"
#include "server/help.h"
#include "server/startup.h"

namespace quelvan::server {

namespace {

// The exit status is ok on both returns, even when the setup file was not found: that outcome is
// told through the status word and the console, not the exit status.
int run(const Request& request, Env& env) {
    Site site;
    StartOutcome outcome = start_up(request, env, site);
    // Must come after the start-up, which derives the reply file's name from the request; before
    // it, the name in the site is still empty.
    ReplyWriter reply(env.files, site.reply_file);
    StatusWord word = StatusWord::Empty;
    switch (outcome) {
        case StartOutcome::NotConfigured:
            env.console.bell();
            env.console.line(
                std::string(
                    "*** Quelvan ERROR *** Can't find setup file, have you edited ") +
                formats::kQuelvanConfigFile + " ? ");
            word = StatusWord::NCFG;
            break;
        // Both outcomes leave the word Empty and go straight to the status reply, without a
        // dispatch.
        case StartOutcome::EndMarkerFirst:
        case StartOutcome::NoDoor:
            break;
        case StartOutcome::Ready:
            // The user gets the replies of an empty database; the sysop's
            // console says why.
            if (!site.db_dir.empty() &&
                env.files.info(site.db_dir).kind != FileKind::Directory)
                env.console.line("*** Quelvan *** The folder " + site.db_dir +
                                 " of database " + site.request.database +
                                 " is missing (" + formats::kQuelvanConfigFile + ")");
            // True means the command is finished off by the normal end. On false the status reply
            // below is written from the word, which was handed to the dispatcher and may have been
            // changed by it.
            if (dispatch(site, env, reply, word)) {
                normal_end(site, reply);
                reply.finish();
                return exit_status::ok;
            }
            break;
    }
    status_reply(site, reply, word);
    reply.finish();
    return exit_status::ok;
}

}  // namespace

int quelvan_main(const std::vector<std::string>& args, Env& env) {
    // The options count only as the sole argument: "--help" followed by another word is joined
    // into a request line like anything else.
    const std::string_view only = args.size() == 1 ? std::string_view(args[0]) : "";
    if (only == "--version") {
        env.console.out(std::string(kBanner) + "\n");
        return exit_status::ok;
    }
    if (only == "--help") {
        env.console.out(
            "usage: quelvan '!DATABASE @REPLY <DOOR> *COMMAND [WORD...]'\n"
            "Answers one database command; the reply is written to REPLY.OUT in the\n"
            "current directory, the site directory holding QUELVAN.CFG.\n");
        return exit_status::ok;
    }
    return run_server(join_arguments(args), env);
}

int run_server(std::string_view tail, Env& env) {
    try {
        Request request = parse_request(tail, Form::Server);
        // An incomplete request ends before any start-up, so no reply file is written for it. Only
        // a blank tail gets the usage line; a partly filled one gets just the exit status.
        if (!request.complete) {
            // Started by hand without a request line: say how it is called.
            if (trim(tail).empty())
                env.console.line(
                    "usage: quelvan '!DATABASE @REPLY <DOOR> *COMMAND [WORD...]' "
                    "(quelvan "
                    "--help)");
            return exit_status::incomplete_request;
        }
        // Has to stand before the run: the start-up builds file names from the request and removes
        // an existing reply file under such a name.
        if (!has_plain_names(request, Form::Server)) {
            env.console.line(
                "*** Quelvan *** Request refused: a name on the request line is not a "
                "plain file name");
            return exit_status::incomplete_request;
        }
        return run(request, env);
    } catch (const ExecutionError& failure) {
        // An allocation failure is not an ExecutionError, so it has its own catch below and is
        // passed to the same handler as error::out_of_memory.
        return handle_execution_error("Quelvan", failure, env.files, env.console);
    } catch (const std::bad_alloc&) {
        return handle_execution_error("Quelvan", ExecutionError(error::out_of_memory),
                                      env.files, env.console);
    }
}

}  // namespace quelvan::server
