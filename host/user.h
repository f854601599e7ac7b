// What bbshost makes of a connected user: the callsign, where a command
// line goes, and the names and arguments built from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan::host {

// The longest callsign taken, after the SSID is removed. Far above any
// real callsign, and short enough that every file named from it (the
// temporary files of a safe rewrite included) stays a valid file name.
constexpr std::size_t max_callsign_length = 32;

// The user's name for files and requests: `text` without blanks around
// it, without its SSID ("-" and one or two digits at the end), in upper
// case. Throws HostError unless the result is a plain name of letters and
// digits, 1 to 32 characters long.
std::string callsign(std::string_view text);

enum class RouteKind {
    Nothing,      // an empty line
    Leave,        // BYE, B or QUIT
    DoorManager,  // DOOR words: for vorlen
    DoorFile,     // any other command: through the user's door file
};

struct Route {
    RouteKind kind = RouteKind::Nothing;
    // DoorManager: the text after DOOR, blanks around it removed.
    std::string door_words;
    // DoorFile: the command word and the argument words, as typed.
    std::vector<std::string> words;
};

// Where a command line goes; the first word is compared in upper case.
Route route_line(std::string_view line);

// The request line that vorlen gets for "DOOR words": "@CALL <CALL> *words".
std::string door_manager_request(const std::string& call, const std::string& door_words);

// The batch arguments %1 to %9 of the user's door file for a command:
// CALL, "<CALL>", "*" + command word, then the argument words (those past
// the sixth have no place and are dropped).
std::vector<std::string> door_file_arguments(const std::string& call,
                                             const std::vector<std::string>& words);

}  // namespace quelvan::host
