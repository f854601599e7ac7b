// The request line (command tail) turned into a request record.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {

enum class Form {
    Server,       // "!" database field first; reply name ends at a blank after "@"
    DoorManager,  // no database field; reply name ends at the first blank
};

struct Request {
    std::string database;  // "!" field (server form only)
    std::string reply;     // "@" field, trailing blanks removed
    std::string door;      // between "<" or "[" and ">" or "]"
    std::string command;   // "*" field
    std::array<std::string, 7> args;
    // False when the line holds no "*" or no "@": the program ends at once.
    bool complete = false;
};

// Parses the command tail; never fails. The reply name is set even for an
// incomplete line (the door manager deletes the old reply file first).
Request parse_request(std::string_view tail, Form form);

// The command tail as the programs see it: the arguments after the
// program name joined by blanks.
std::string join_arguments(const std::vector<std::string>& args);

}  // namespace quelvan

namespace quelvan {

// The base of the reply and state file names: the reply name, or "LO"
// when it is empty.
std::string reply_base(const Request& request);

// Whether the names that become parts of file names (reply, door and, for
// the server, database) are plain names; empty ones are allowed. A request
// that fails this is treated as incomplete.
bool has_plain_names(const Request& request, Form form);

}  // namespace quelvan

namespace quelvan {

// The command words of the query server, as the "*" field names them, in
// the order of the server's command table (a unit test holds the two
// together). bbshost tells a command from a database name with them.
inline constexpr std::array<std::string_view, 16> kServerCommands = {
    "?",    "H",    "HELP", "I",    "INFO", "WHAT", "W",    "TEXT",
    "FROM", "FIND", "READ", "NEXT", "LIST", "LAST", "MINE", "MORE"};

}  // namespace quelvan
