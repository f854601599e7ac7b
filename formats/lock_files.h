// The lock files of a site. Each is locked with flock. The database and
// configuration locks hold nothing; a user's holds the mark of a command
// under way (kUserRunMark) from its start to its clean end, and nothing
// otherwise. The database and configuration locks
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

// What a user's lock file holds while a command of the user runs: written
// by mark_user_running when the command starts, cleared by
// mark_user_active at its clean end. A lock file that holds anything when
// bbshost takes the lock is the sign of a run that never ended cleanly
// (bbshost killed or the machine stopped during it), which may have left
// temporary files of the user's behind; an empty one means that nothing
// needs looking for.
inline constexpr std::string_view kUserRunMark = "running\r\n";

// Marks the user `call` active now: the modification time of the user's
// lock file becomes the present, and the file is emptied, which clears
// the mark of a command under way. bbshost calls it at the end of every
// command of the user, while it still holds the user's lock, and
// mark_user_running at the start: dbfile doctor, which reads only the
// time, sees a user who only reads (READ, HELP, DOOR I change no file of
// the user's) as active either way. The file is opened with truncation
// (its lock is not touched), never through a link, never waiting on what
// is not a regular file. 0, or the errno value of the failure.
int mark_user_active(FileSystem& files, std::string_view call);

// The same, except that kUserRunMark is written at the lock file's start
// (over what it holds, which is nothing after a clean end): a command of
// the user starts. 0, or the errno value of the failure.
int mark_user_running(FileSystem& files, std::string_view call);

// True when the user's lock file holds anything (see kUserRunMark): the
// last command of the user did not end cleanly. One stat, never through a
// link; false when the file cannot be looked at.
bool user_run_unfinished(FileSystem& files, std::string_view call);

// A database's lock, in the database's directory: name + ".LCK". dbfile
// holds it while it changes the database.
std::string database_lock_file_name(std::string_view database);

// The configuration lock, in the site directory: "QUELVAN.CFG.LCK". dbfile
// holds it while it changes the configuration files, one change at a time.
std::string config_lock_file_name();

}  // namespace quelvan::formats
