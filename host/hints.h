// The short forms that the replies suggest to the user.
//
// A search reply ends "To read all the above files enter ALL at this
// time", a refused command "TECH ? for help", a bad DOOR GOTO "enter GOTO
// one of the following database names", NEXT "Enter NEXT to obtain
// TECH.004". ALL alone is no command word of the server, a database name
// in front of a command is none either, GOTO, EXIT and I are the door
// manager's words, and TECH.004 is no text number: bbshost turns each into
// what it stands for before the line goes anywhere.
#pragma once

#include <string>
#include <string_view>

namespace quelvan::host {

// True for the command words of the query server (READ, WHAT, ?, ...).
bool is_server_command(std::string_view word);

// The command line to run for `line` when `database` is open ("NONE" for
// none), each rule after the one before it:
// - "ALL" alone becomes "READ ALL";
// - a first word that names the open database (compared in upper case) is
//   dropped, and the database name alone becomes "?". A database named
//   like one of the server's commands keeps its name: "READ 2" stays READ
//   2 in a database called READ (and so do bbshost's own words DOOR, BYE,
//   B and QUIT);
// - GOTO, EXIT and I first become "DOOR GOTO", "DOOR EXIT" and "DOOR I",
//   unless a database is open and the word is one of its commands (I is
//   the server's INFO there);
// - READ's arguments written as the open database's text names
//   ("TECH.004") become their numbers ("004").
// Any other line comes back unchanged.
std::string expand_hints(std::string_view line, const std::string& database);

}  // namespace quelvan::host
