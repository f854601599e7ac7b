// A connected user's side of a session: lines in, replies out.
//
// Input goes through the telnet handler (unless the connection is raw),
// is cut into lines and converted from the user's UTF-8 to the site's
// code page; replies go the other way. Writes never block: a user who
// stops reading for as long as the idle limit ends the session, as silence
// on input does.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "common/exit_status.h"
#include "host/line_input.h"
#include "host/telnet.h"

namespace quelvan::host {

// How long a user may stay silent, or leave output untaken, before the
// session ends, unless the sysop gives --idle: ten minutes, in seconds.
constexpr double kDefaultIdleLimit = 600;

// bbshost's code page when --charset names none: the bytes pass as stored,
// both ways.
inline constexpr const char* kDefaultCodePage = "";

// The converter for a --charset name (CP437 or LATIN1, in any case, or
// kDefaultCodePage); "?" stands for what does not convert. Throws HostError
// for another name.
CodePage user_code_page(const std::string& charset);

struct ConnectionSettings {
    std::string eol = "\r\n";                // line end of everything sent
    bool telnet = true;                      // speak telnet (off: bytes as they come)
    std::string charset = kDefaultCodePage;  // the site's code page (--charset)
    double idle_limit = kDefaultIdleLimit;   // seconds without progress either way
};

enum class Wait { Line, Idle, Closed, Stopped };

// Why the user can no longer be reached.
enum class Lost { Disconnected, Stuck, Stopped };

// Thrown by send() when the user cannot be reached; the session ends on
// it as on any ordinary end.
class UserGone : public Error {
  public:
    explicit UserGone(Lost why)
        : Error("the user can no longer be reached", exit_status::ok), why(why) {}
    Lost why;
};

class Connection {
  public:
    Connection(int in_fd, int out_fd, const ConnectionSettings& settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The next line, waiting at most the idle limit after the last byte
    // that came in.
    Wait next(InputLine& line);

    // Sends the lines, each with the line end, at once: a reply that waits
    // in a buffer never reaches the radio user. What send_piece still
    // holds goes in the same write, before them. Throws UserGone.
    void send(const std::vector<std::string>& lines);
    void send(const std::string& line) { send(std::vector<std::string>{line}); }

    // Sends `text` as it is (no line end added), as send() does. Throws
    // UserGone.
    void send_text(const std::string& text);

    // Sends one piece of a long text that comes in pieces (a reply read in
    // blocks, its line ends already in place). A character whose bytes
    // fall in two pieces is converted whole; end_pieces() after the last
    // piece. Each piece is held until the next one comes, and the last
    // one until the send() that must follow end_pieces() (the prompt):
    // a reply of n blocks and its prompt leave in n writes, and with
    // TCP_NODELAY in as many segments, none of them waiting for the
    // client's acknowledgement of the one before. Throws UserGone.
    void send_piece(std::string_view bytes);
    void end_pieces();

  private:
    void take(const char* bytes, std::size_t size);
    void write_out(std::string_view bytes);
    // Converted bytes as they go on the wire (0xFF doubled under telnet).
    std::string wire_bytes(const std::string& converted);

    int in_fd_;
    int out_fd_;
    ConnectionSettings settings_;
    int saved_out_flags_ = -1;
    std::unique_ptr<Telnet> telnet_;
    CodePage code_page_;
    LineAssembler assembler_;
    std::deque<InputLine> pending_;
    bool closed_ = false;
    std::string held_;  // the last piece of a reply, for the next write
};

}  // namespace quelvan::host
