// The sysop's texts that the programs copy into replies: each database's
// help and trailer in the text directory, the door manager's help and
// trailer in the door directory, and the text a user whose door is closed
// gets, in the site directory.
#pragma once

#include <string>
#include <string_view>

namespace quelvan::formats {

// "KESO" + database + ".REP": HELP, ? and H copy it.
std::string database_help_file(std::string_view database);
// "KESO" + database + ".TRL": the trailer of every reply of the database;
// the server creates it empty when it is missing.
std::string database_trailer_file(std::string_view database);

// Whether the bare name `bare` is of the databases' help and trailer
// family: it starts as database_help_file and database_trailer_file do.
bool is_database_text_name(std::string_view bare);

// The door manager's help text (DOOR ? and DOOR HELP).
inline constexpr const char* kDoorHelpFile = "VORLEN.REP";
// The door help's trailer; the door manager creates it empty when missing.
inline constexpr const char* kDoorTrailerFile = "VORLEN.TRL";
// The reply to every command while the door is closed: the no-door
// section of the door file copies it.
inline constexpr const char* kClosedDoorText = "VORLEN.TXT";

}  // namespace quelvan::formats
