// Taking the lock of a database before changing it, with the checks that
// make a refusal say where: the database's directory as QUELVAN.CFG gives
// it, and what to do when it is missing.
#pragma once

#include <string>

#include "filer/database.h"
#include "filer/lock.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

// The database directory as written in QUELVAN.CFG (case kept), or the
// upper-cased one the target holds when the file cannot say.
std::string written_dir(FileSystem& files, const Target& target);

// Checks that the database's directory exists and takes its lock. Returns
// "" when the lock is held, or why the change cannot go ahead.
std::string lock_for_change(FileSystem& files, const Target& target, double wait_seconds,
                            FileLock& lock);

}  // namespace quelvan::filer
