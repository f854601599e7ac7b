#include "host/session.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>

#include "common/text.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/line_input.h"

namespace quelvan::host {

namespace {

using Clock = std::chrono::steady_clock;

// The user hung up: nothing more can be sent.
struct UserGone {};

enum class Wait { Line, Idle, Closed };

class Connection {
  public:
    Connection(int in_fd, int out_fd, std::string eol)
        : in_fd_(in_fd), out_fd_(out_fd), eol_(std::move(eol)) {}

    // The next line, waiting at most `idle_limit` seconds after the last
    // byte that came in.
    Wait next(double idle_limit, InputLine& line) {
        auto limit = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(idle_limit));
        auto deadline = Clock::now() + limit;
        while (pending_.empty()) {
            if (closed_)
                return Wait::Closed;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - Clock::now());
            if (left.count() <= 0)
                return Wait::Idle;
            pollfd watch = {in_fd_, POLLIN, 0};
            int ready =
                ::poll(&watch, 1,
                       static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                continue;
            char buffer[4096];
            ssize_t n = ready < 0 ? -1 : ::read(in_fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                closed_ = true;
                if (auto last = assembler_.finish())
                    pending_.push_back(std::move(*last));
                continue;
            }
            deadline = Clock::now() + limit;
            for (ssize_t i = 0; i < n; ++i) {
                if (auto done = assembler_.feed(buffer[i]))
                    pending_.push_back(std::move(*done));
            }
        }
        line = std::move(pending_.front());
        pending_.pop_front();
        return Wait::Line;
    }

    // Sends the lines at once: a reply that waits in a buffer never
    // reaches the radio user.
    void send(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + eol_;
        if (!write_all(out_fd_, text))
            throw UserGone();
    }
    void send(const std::string& line) { send(std::vector<std::string>{line}); }

  private:
    int in_fd_;
    int out_fd_;
    std::string eol_;
    LineAssembler assembler_;
    std::deque<InputLine> pending_;
    bool closed_ = false;
};

std::string prompt(const std::string& database) {
    return database + ">";
}

const char* const idle_message = "*** No input for too long, goodbye.";

// The callsign from the first line the node sends; nothing when the user
// left before sending one.
std::optional<std::string> read_callsign(Connection& user,
                                         const SessionOptions& options) {
    for (;;) {
        InputLine line;
        Wait got = user.next(options.idle_limit, line);
        if (got == Wait::Closed)
            return std::nullopt;
        if (got == Wait::Idle) {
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

void serve(Connection& user, const SessionOptions& options, const std::string& call) {
    user.send({"Welcome " + call + ". Enter DOOR ? for help, BYE to leave.",
               prompt(current_database(call))});
    for (;;) {
        InputLine line;
        Wait got = user.next(options.idle_limit, line);
        if (got == Wait::Closed)
            return;
        if (got == Wait::Idle) {
            log_line(call + ": dropped after no input for too long");
            user.send(idle_message);
            return;
        }
        if (line.too_long) {
            user.send({"*** Line too long: at most " + std::to_string(max_line_length) +
                           " characters. Nothing was done.",
                       prompt(current_database(call))});
            continue;
        }
        Route route = route_line(line.text);
        if (route.kind == RouteKind::Leave) {
            user.send("73 " + call + ", goodbye.");
            return;
        }
        if (route.kind == RouteKind::Nothing) {
            user.send(prompt(current_database(call)));
            continue;
        }
        Answer answer;
        try {
            answer = run_user_command(options.host, call, route);
        } catch (const HostError& error) {
            log_line(call + ": " + error.what());
            answer.lines = {
                "*** That command cannot be run here; the sysop has been told."};
            answer.database = current_database(call);
        }
        answer.lines.push_back(prompt(answer.database));
        user.send(answer.lines);
    }
}

}  // namespace

int run_session(const SessionOptions& options, int in_fd, int out_fd) {
    // A user who hangs up makes writes fail with EPIPE instead of ending
    // bbshost before it has cleaned up.
    ::signal(SIGPIPE, SIG_IGN);
    std::optional<std::string> call;
    if (options.call)
        call = callsign(*options.call);
    enter_site(options.site);
    Connection user(in_fd, out_fd, options.eol);
    try {
        if (!call)
            call = read_callsign(user, options);
        if (!call)
            return host_exit::ok;
        serve(user, options, *call);
    } catch (const UserGone&) {
        log_line(call.value_or("a user") + ": connection lost");
    }
    return host_exit::ok;
}

}  // namespace quelvan::host
