// The telnet protocol on a user's connection, through libtelnet.
//
// bbshost wants nothing from telnet but plain lines: every option the
// client offers or asks for is refused (DONT for WILL, WONT for DO),
// sub-negotiations are dropped, IAC IAC stands for a 0xFF byte and CR NUL
// for a CR. Going out, a 0xFF byte is sent as IAC IAC. A node or a radio
// link never sends IAC, so for them the handler passes every byte through.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quelvan::host {

class Telnet {
  public:
    Telnet();
    ~Telnet();
    Telnet(const Telnet&) = delete;
    Telnet& operator=(const Telnet&) = delete;

    // Takes bytes from the client; gives the user's own bytes among them.
    // The answers to the client's negotiation wait in `to_client()`.
    std::string receive(std::string_view bytes);

    // The bytes to send for `data`: 0xFF doubled. Answers waiting from
    // `receive` go first.
    std::string send(std::string_view data);

    // Answers to negotiation that are still to be sent, taken away.
    std::string to_client();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quelvan::host
