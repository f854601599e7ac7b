/*
 * Turns what a connected user types into checked values for the rest of the host. A callsign is
 * normalised or refused with HostError, and a command line is sorted into a Route by its first
 * word. The last two functions build the vorlen request or the batch arguments from that callsign
 * and the Route's words. Nothing here keeps state between calls.
 */
#include "host/user.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Runs of blanks give no empty words, so "A  B" yields "A" and "B"; a tab does not separate.
std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

std::string callsign(std::string_view text) {
    std::string call = upper(trim(text));
    std::size_t dash = call.rfind('-');
    if (dash != std::string::npos) {
        std::string_view ssid = std::string_view(call).substr(dash + 1);
        // "AB1CD-12" becomes "AB1CD", but "AB1CD-123" keeps its dash and is refused below.
        if (!ssid.empty() && ssid.size() <= 2 &&
            std::all_of(ssid.begin(), ssid.end(), is_digit)) {
            call.erase(dash);
        }
    }
    bool letters_and_digits = std::all_of(call.begin(), call.end(), is_letter_or_digit);
    // all_of is true for an empty string, so what "-7" leaves needs the empty test.
    if (call.empty() || !letters_and_digits || !is_plain_name(call)) {
        throw HostError(
            "\"" + std::string(text) +
            "\" is not a callsign: letters and digits, then an SSID such as -7");
    }
    if (call.size() > max_callsign_length) {
        throw HostError("callsign \"" + call + "\" is longer than " +
                        std::to_string(max_callsign_length) + " characters");
    }
    return call;
}

Route route_line(std::string_view line) {
    Route route;
    std::vector<std::string> words = split_words(line);
    // A line of blanks leaves here as Nothing; front() below needs a word.
    if (words.empty())
        return route;
    std::string command = upper(words.front());
    if (command == "BYE" || command == "B" || command == "QUIT") {
        route.kind = RouteKind::Leave;
    } else if (command == "DOOR") {
        route.kind = RouteKind::DoorManager;
        std::string_view rest = trim_left(line);
        // Cut from the line itself, not rejoined from words, so blanks between the arguments
        // survive.
        route.door_words = std::string(trim(rest.substr(words.front().size())));
    } else {
        route.kind = RouteKind::DoorFile;
        route.words = std::move(words);
    }
    return route;
}

std::string door_manager_request(const std::string& call, const std::string& door_words) {
    return "@" + call + " <" + call + "> *" + door_words;
}

std::vector<std::string> door_file_arguments(const std::string& call,
                                             const std::vector<std::string>& words) {
    std::vector<std::string> args = {call, "<" + call + ">"};
    args.push_back("*" + (words.empty() ? std::string() : words.front()));
    // Three arguments are already in place, so words[1] to words[6] fill the other six.
    for (std::size_t i = 1; i < words.size() && args.size() < 9; ++i)
        args.push_back(words[i]);
    return args;
}

}  // namespace quelvan::host
