// The help file that dbfile create writes for a new database (the text
// HELP answers with, in the text directory): the database's name and
// description, then a line for each command of the server. Adding a
// command to the server adds one line to the table in help_template.cc.
#pragma once

#include <string>

namespace quelvan::filer {

// The whole file, each line ending CR LF.
std::string database_help_text(const std::string& name, const std::string& description);

}  // namespace quelvan::filer
