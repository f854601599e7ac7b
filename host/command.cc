/*
 * Runs one user command from the program's arguments and returns its exit status. The callsign and
 * the line are checked before the site is opened, so a bad call or an empty command ends in
 * HostError first. The opened site then settles the time limit, the line is routed a second time
 * with the host's files and the callsign, and the answer goes to out_fd.
 */
#include "host/command.h"

#include "common/exit_status.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/line_input.h"
#include "host/process.h"
#include "host/session.h"
#include "host/user_site.h"

namespace quelvan::host {

namespace {

// The words as one command line, cleaned as a session cleans input.
std::string command_line(const std::vector<std::string>& words) {
    std::string line = words_as_line(words);
    // Exactly max_line_length characters still pass; a longer line is refused whole, not cut
    // short.
    if (line.size() > max_line_length) {
        throw HostError("the command line is longer than " +
                        std::to_string(max_line_length) + " characters");
    }
    return line;
}

}  // namespace

int run_command(const CommandOptions& options, int out_fd) {
    std::string call = callsign(options.call);
    std::string line = command_line(options.words);
    if (route_line(line).kind == RouteKind::Nothing)
        throw HostError("no command given");
    set_log_callsign(call);
    watch_stop_signals();
    const UserMode mode{
        "command", {}, &formats::SharedSettings::time_limit, kDefaultTimeLimit};
    UserSite site = open_user_site(
        *options.host.files(), {options.site, options.log_file, options.time_limit}, mode,
        [&](const std::string& text) { (void)write_all(out_fd, text + options.eol); });
    // A refused site does not throw: the status it carries becomes the result of the run.
    if (site.refused)
        return *site.refused;
    HostSettings host = options.host;
    host.time_limit = site.time_limit;
    Route route = route_user_line(*host.files(), call, line);
    if (route.kind == RouteKind::Leave)
        return exit_status::ok;
    Answer answer = run_user_command(host, call, route);
    send_answer(answer, options.eol, [&](std::string_view bytes) {
        if (!write_all(out_fd, bytes))
            throw HostError("cannot write the reply to standard output");
    });
    return answer.status;
}

}  // namespace quelvan::host
