// The lock files of a site. Each is locked with flock. No program reads
// them as files: they hold nothing. The database and configuration locks
// are never deleted: deleting one would let a second holder lock a new
// file while the first still holds the old one. A user's lock goes only
// with the user's other files, when dbfile doctor --fix removes a user
// not seen for long, and then only while doctor holds it; so a program
// that takes a user's lock must, once it holds it, check that the name
// still leads to the file it locked, and take the lock anew when it does
// not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

// A user's lock, in the site directory: call + ".LCK". bbshost holds it
// while it runs one command of the user.
std::string user_lock_file_name(std::string_view call);

// The call of a user's lock file as a directory lists it ("N0CALL.LCK"
// gives "N0CALL"), in upper case; nothing for any other name (the
// configuration lock "QUELVAN.CFG.LCK" included).
std::optional<std::string> call_of_user_lock(std::string_view bare);

// Marks the user `call` active now: the modification time of the user's
// lock file becomes the present. bbshost calls it for every command of the
// user, once it holds the user's lock and before the command runs, so that
// dbfile doctor sees a user who only reads (READ, HELP, DOOR I change no
// file of the user's) as active. The file is emptied and its time set by
// opening it with truncation (it holds nothing, and its lock is not
// touched), never through a link, never waiting on what is not a regular
// file. 0, or the errno value of the failure.
int mark_user_active(FileSystem& files, std::string_view call);

// A database's lock, in the database's directory: name + ".LCK". dbfile
// holds it while it changes the database.
std::string database_lock_file_name(std::string_view database);

// The configuration lock, in the site directory: "QUELVAN.CFG.LCK". dbfile
// holds it while it changes the configuration files, one change at a time.
std::string config_lock_file_name();

}  // namespace quelvan::formats
