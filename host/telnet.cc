#include "host/telnet.h"

#include <libtelnet.h>

namespace quelvan::host {

namespace {

// No option is supported: libtelnet refuses every one offered or asked for.
const telnet_telopt_t no_options[] = {{-1, 0, 0}};

}  // namespace

struct Telnet::State {
    telnet_t* protocol = nullptr;
    std::string data;       // the user's bytes from the last receive
    std::string outgoing;   // bytes for the client
    bool after_cr = false;  // the last user byte was CR (for CR NUL)

    static void on_event(telnet_t*, telnet_event_t* event, void* user) {
        auto* self = static_cast<State*>(user);
        switch (event->type) {
            case TELNET_EV_DATA:
                self->take(event->data.buffer, event->data.size);
                break;
            case TELNET_EV_SEND:
                self->outgoing.append(event->data.buffer, event->data.size);
                break;
            default:
                // Negotiation is answered by libtelnet itself; sub-negotiations,
                // other commands and protocol errors carry nothing for the user.
                break;
        }
    }

    void take(const char* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            char c = bytes[i];
            if (c == '\0' && after_cr) {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            data += c;
        }
    }
};

Telnet::Telnet() : state_(std::make_unique<State>()) {
    state_->protocol = telnet_init(no_options, &State::on_event, 0, state_.get());
}

Telnet::~Telnet() {
    if (state_->protocol != nullptr)
        telnet_free(state_->protocol);
}

std::string Telnet::receive(std::string_view bytes) {
    state_->data.clear();
    if (!bytes.empty())
        telnet_recv(state_->protocol, bytes.data(), bytes.size());
    return std::move(state_->data);
}

std::string Telnet::send(std::string_view data) {
    if (!data.empty())
        telnet_send(state_->protocol, data.data(), data.size());
    return to_client();
}

std::string Telnet::to_client() {
    std::string out = std::move(state_->outgoing);
    state_->outgoing.clear();
    return out;
}

}  // namespace quelvan::host
