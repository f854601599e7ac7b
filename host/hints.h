// The short forms that the replies suggest to the user.
//
// A search reply ends "To read all the above files enter ALL at this
// time", and a refused command "TECH ? for help". ALL alone is no command
// word of the server, and a database name in front of a command is none
// either, so bbshost turns both into what they stand for before the line
// goes anywhere.
#pragma once

#include <string>
#include <string_view>

namespace quelvan::host {

// True for the command words of the query server (READ, WHAT, ?, ...).
bool is_server_command(std::string_view word);

// The command line to run for `line` when `database` is open ("NONE" for
// none): "ALL" alone becomes "READ ALL"; a first word that names the open
// database (compared in upper case) is dropped, and the database name
// alone becomes "?". A database named like one of the server's commands
// keeps its name: "READ 2" stays READ 2 in a database called READ (and so
// do bbshost's own words DOOR, BYE, B and QUIT). Any
// other line comes back unchanged.
std::string expand_hints(std::string_view line, const std::string& database);

}  // namespace quelvan::host
