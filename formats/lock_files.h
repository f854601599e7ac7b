// The lock files of a site. Each is locked with flock and never deleted:
// deleting one would let a second holder lock a new file while the first
// still holds the old one. No program reads them as files.
#pragma once

#include <string>
#include <string_view>

namespace quelvan::formats {

// A user's lock, in the site directory: call + ".LCK". bbshost holds it
// while it runs one command of the user.
std::string user_lock_file_name(std::string_view call);

// A database's lock, in the database's directory: name + ".LCK". dbfile
// holds it while it changes the database.
std::string database_lock_file_name(std::string_view database);

// The configuration lock, in the site directory: "QUELVAN.CFG.LCK". dbfile
// holds it while it changes the configuration files, one change at a time.
std::string config_lock_file_name();

}  // namespace quelvan::formats
