/*
 * Moves bytes between a user's two descriptors and the session. On the way in, next() polls and
 * reads, and take() undoes telnet, cuts lines and queues them in pending_, from which next() hands
 * out one per call. On the way out, text is converted, then wrapped for telnet, then written by
 * write_out(), which waits with poll when the descriptor is full. held_ keeps the latest piece of
 * a long reply back, so end_pieces() must be followed by a send.
 */
#include "host/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "host/host_error.h"
#include "host/process.h"

namespace quelvan::host {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration span(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

CodePage user_code_page(const std::string& charset) {
    std::optional<std::string> page = named_code_page(charset);
    // The default name passes even when named_code_page() knows no page for it, and then reaches
    // CodePage as "".
    if (charset != kDefaultCodePage && !page)
        throw HostError("--charset takes CP437 or LATIN1, not \"" + charset + "\"");
    try {
        return CodePage(page.value_or(""), "?");
    } catch (const UnknownConversion& failure) {
        throw HostError(failure.what());
    }
}

Connection::Connection(int in_fd, int out_fd, const ConnectionSettings& settings)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      settings_(settings),
      telnet_(settings.telnet ? std::make_unique<Telnet>() : nullptr),
      code_page_(user_code_page(settings.charset)) {
    // Writes must never block: a stuck client would hold the session.
    saved_out_flags_ = ::fcntl(out_fd_, F_GETFL);
    // O_NONBLOCK belongs to the open file description, which other descriptors may share, so the
    // destructor puts the old flags back. When F_GETFL fails, the flags stay -1 and neither place
    // touches them.
    if (saved_out_flags_ >= 0 && (saved_out_flags_ & O_NONBLOCK) == 0)
        ::fcntl(out_fd_, F_SETFL, saved_out_flags_ | O_NONBLOCK);
}

Connection::~Connection() {
    if (saved_out_flags_ >= 0 && (saved_out_flags_ & O_NONBLOCK) == 0)
        ::fcntl(out_fd_, F_SETFL, saved_out_flags_);
}

void Connection::take(const char* bytes, std::size_t size) {
    std::string data(bytes, size);
    if (telnet_) {
        data = telnet_->receive(data);
        // Refusals of the client's options go out at once; a client that
        // cannot take them is dealt with by the next reply.
        std::string answers = telnet_->to_client();
        if (!answers.empty())
            write_out(answers);
    }
    // One read may complete several lines or none. Conversion waits for the whole line, so a UTF-8
    // character split between two reads is not converted in halves.
    for (char c : data) {
        if (auto done = assembler_.feed(c)) {
            done->text = code_page_.from_utf8(done->text);
            pending_.push_back(std::move(*done));
        }
    }
}

Wait Connection::next(InputLine& line) {
    auto deadline = Clock::now() + span(settings_.idle_limit);
    // Lines already queued are handed out before a stop signal, a closed input or the idle limit
    // is looked at.
    while (pending_.empty()) {
        if (stop_signal() != 0)
            return Wait::Stopped;
        if (closed_)
            return Wait::Closed;
        if (Clock::now() >= deadline)
            return Wait::Idle;
        pollfd watch[2] = {{in_fd_, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
        int ready = ::poll(watch, 2, poll_timeout(deadline));
        if (ready <= 0 || (watch[0].revents == 0))
            continue;  // timeout, EINTR or a stop signal: looked at again above
        char buffer[4096];
        ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // End of input and a read error end alike. An unfinished last line is still queued and
            // returned as a Line; the call after it finds the queue empty and returns Closed.
            closed_ = true;
            if (auto last = assembler_.finish()) {
                last->text = code_page_.from_utf8(last->text);
                pending_.push_back(std::move(*last));
            }
            continue;
        }
        // Any bytes restart the idle limit, even when they complete no line.
        deadline = Clock::now() + span(settings_.idle_limit);
        take(buffer, static_cast<std::size_t>(n));
    }
    line = std::move(pending_.front());
    pending_.pop_front();
    return Wait::Line;
}

void Connection::write_out(std::string_view bytes) {
    std::size_t done = 0;
    auto deadline = Clock::now() + span(settings_.idle_limit);
    while (done < bytes.size()) {
        ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            // The limit runs from the last progress, not from the start: if 4096 of 10000 bytes
            // are taken, the other 5904 get a fresh limit.
            deadline = Clock::now() + span(settings_.idle_limit);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            throw UserGone{Lost::Disconnected};
        if (stop_signal() != 0)
            throw UserGone{Lost::Stopped};
        if (Clock::now() >= deadline)
            throw UserGone{Lost::Stuck};
        pollfd watch[2] = {{out_fd_, POLLOUT, 0}, {stop_signal_fd(), POLLIN, 0}};
        int ready = ::poll(watch, 2, poll_timeout(deadline));
        // Without POLLOUT, an error or hangup would make poll return at once over and over until
        // the limit. With POLLOUT, the next write decides.
        if (ready > 0 && (watch[0].revents & (POLLERR | POLLHUP)) != 0 &&
            (watch[0].revents & POLLOUT) == 0) {
            throw UserGone{Lost::Disconnected};
        }
    }
}

std::string Connection::wire_bytes(const std::string& converted) {
    return telnet_ ? telnet_->send(converted) : converted;
}

void Connection::send_text(const std::string& text) {
    std::string bytes = std::move(held_);
    // A moved-from string has no specified content, so it is cleared before it is used again.
    held_.clear();
    bytes += wire_bytes(code_page_.to_utf8(text));
    write_out(bytes);
}

void Connection::send_piece(std::string_view bytes) {
    std::string converted = code_page_.to_utf8_piece(bytes);
    if (converted.empty())
        return;
    // The piece before goes now; this one waits for the next, or for the
    // line that follows the last.
    if (!held_.empty())
        write_out(held_);
    // Held bytes are already in wire form, so send_text() puts them first without converting them
    // again. With pieces A, B, C and a prompt, B sends A, C sends B, and the prompt goes out
    // together with C.
    held_ = wire_bytes(converted);
}

// Writes nothing itself: what the converter still had waiting joins the held piece.
void Connection::end_pieces() {
    std::string rest = code_page_.to_utf8_end();
    if (!rest.empty())
        held_ += wire_bytes(rest);
}

void Connection::send(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + settings_.eol;
    // Joined first so that all lines share one write_out() call; an empty list still sends what is
    // held.
    send_text(text);
}

}  // namespace quelvan::host
