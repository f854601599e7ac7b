#include "host/session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstring>

#include "common/exit_status.h"
#include "common/text.h"
#include "host/fd_io.h"
#include "host/hints.h"
#include "host/host_error.h"
#include "host/process.h"
#include "host/user_site.h"

namespace quelvan::host {

namespace {

const char* const idle_message = "*** No input for too long, goodbye.";

// How a session ended, for the log.
struct Ending {
    std::string why;
};

std::string stop_text() {
    return "signal " + std::to_string(stop_signal()) + " (" +
           std::string(::strsignal(stop_signal())) + ")";
}

std::string lost_text(Lost why) {
    switch (why) {
        case Lost::Disconnected:
            return "disconnect";
        case Lost::Stuck:
            return "stuck output: the user took nothing for too long";
        case Lost::Stopped:
            return stop_text();
    }
    return "disconnect";
}

// Where the user connects from, when the connection is a network socket.
std::string peer_of(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return "";
    char text[INET6_ADDRSTRLEN] = "";
    int port = 0;
    if (address.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto* in = reinterpret_cast<sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    } else {
        return "";
    }
    return std::string(text) + " port " + std::to_string(port);
}

// The callsign from the first line the node sends; nothing when the user
// left before sending one (`ending` says why).
std::optional<std::string> read_callsign(Connection& user, const SessionOptions& options,
                                         Ending& ending) {
    if (options.ask_call)
        user.send_text(callsign_prompt);
    for (;;) {
        InputLine line;
        Wait got = user.next(line);
        if (got == Wait::Closed) {
            ending.why = "disconnect before the callsign";
            return std::nullopt;
        }
        if (got == Wait::Stopped) {
            ending.why = stop_text();
            return std::nullopt;
        }
        if (got == Wait::Idle) {
            ending.why = "idle before the callsign";
            user.send(idle_message);
            return std::nullopt;
        }
        if (trim(line.text).empty() && !line.too_long)
            continue;
        try {
            if (line.too_long)
                throw HostError("the callsign line is far too long");
            return callsign(line.text);
        } catch (const HostError& refused) {
            user.send("*** " + std::string(refused.what()));
            throw HostError(refused.what(), refused.status());
        }
    }
}

std::string database_now(const HostSettings& host, const std::string& call) {
    auto files = host.files();
    return current_database(*files, call);
}

std::string serve(Connection& user, const SessionOptions& options,
                  const std::string& call) {
    // The database the user's prompt shows: read at the start, and then
    // from the door file after each command. The hints of a line are those
    // of the replies the user read there.
    std::string database = database_now(options.host, call);
    SessionMemory memory;
    user.send({welcome_line(call), prompt_line(database)});
    for (;;) {
        InputLine line;
        Wait got = user.next(line);
        if (got == Wait::Closed)
            return "disconnect";
        if (got == Wait::Stopped)
            return stop_text();
        if (got == Wait::Idle) {
            user.send(idle_message);
            return "idle: no input for too long";
        }
        if (line.too_long) {
            log_line("a line too long was refused");
            user.send({line_too_long_text(), prompt_line(database)});
            continue;
        }
        Route route = route_line(expand_hints(line.text, database));
        if (route.kind == RouteKind::Leave) {
            user.send(goodbye_line(call));
            return "BYE";
        }
        if (route.kind == RouteKind::Nothing) {
            user.send(prompt_line(database));
            continue;
        }
        Answer answer;
        try {
            answer = run_user_command(options.host, call, route, memory);
        } catch (const HostError& error) {
            log_line(error.what());
            answer.lines = {kCannotRun};
            answer.database = database_now(options.host, call);
        }
        if (answer.stopped)
            return stop_text();
        // The user's lock is free again: sending may take as long as the
        // user takes to read.
        // The reply's last block and the prompt leave in one write.
        send_answer(answer, options.eol,
                    [&](std::string_view bytes) { user.send_piece(bytes); });
        user.end_pieces();
        database = answer.database;
        user.send(prompt_line(database));
    }
}

// On a TCP connection (inetd and systemd hand it over on standard input
// and output), each write leaves at once: Nagle's algorithm would hold a
// write until the client has acknowledged the one before, and a client
// that delays its acknowledgements would wait for them at every command.
void send_without_delay(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (address.ss_family != AF_INET && address.ss_family != AF_INET6))
        return;
    int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

std::string prompt_line(const std::string& database) {
    return database + ">";
}

std::string welcome_line(const std::string& call) {
    return "Welcome " + call + ". Enter DOOR ? for help, BYE to leave.";
}

std::string goodbye_line(const std::string& call) {
    return "73 " + call + ", goodbye.";
}

std::string line_too_long_text() {
    return "*** Line too long: at most " + std::to_string(max_line_length) +
           " characters. Nothing was done.";
}

Route route_user_line(FileSystem& files, const std::string& call,
                      const std::string& line) {
    std::string database = current_database(files, call);
    return route_line(expand_hints(line, database));
}

int run_session(const SessionOptions& given, int in_fd, int out_fd) {
    // A user who hangs up makes writes fail with EPIPE instead of ending
    // bbshost before it has cleaned up.
    ::signal(SIGPIPE, SIG_IGN);
    watch_stop_signals();
    SessionOptions options = given;
    std::optional<std::string> call;
    if (options.call)
        call = callsign(*options.call);
    set_log_callsign(call.value_or(""));
    // A refused site gets one line, before the callsign, the greeting and
    // any file.
    const UserMode mode{
        "session", {}, &formats::SharedSettings::time_limit, kDefaultTimeLimit};
    UserSite site = open_user_site(
        *options.host.files(), {options.site, options.log_file, options.time_limit}, mode,
        [&](const std::string& text) { (void)write_all(out_fd, text + options.eol); });
    if (site.refused)
        return *site.refused;
    if (!options.charset)
        options.charset = site.shared.charset.value_or(kDefaultCodePage);
    options.host.time_limit = site.time_limit;
    std::string peer = peer_of(in_fd);
    send_without_delay(out_fd);
    ConnectionSettings connection;
    connection.eol = options.eol;
    connection.telnet = !options.raw;
    connection.charset = *options.charset;
    connection.idle_limit = options.idle_limit;
    Connection user(in_fd, out_fd, connection);
    Ending ending;
    bool started = false;
    auto log_start = [&] {
        log_line("session started" + (peer.empty() ? "" : " from " + peer));
        started = true;
    };
    try {
        if (call)
            log_start();
        if (!call)
            call = read_callsign(user, options, ending);
        if (call) {
            set_log_callsign(*call);
            if (!started)
                log_start();
            ending.why = serve(user, options, *call);
        }
    } catch (const UserGone& gone) {
        ending.why = lost_text(gone.why);
    } catch (const HostError& error) {
        log_line("session refused" + (peer.empty() ? "" : " from " + peer) + ": " +
                 error.what());
        return error.status();
    }
    log_line("session ended: " + ending.why);
    return exit_status::ok;
}

}  // namespace quelvan::host
