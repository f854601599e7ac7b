// The disk as the operating system gives it: paths exactly as they stand on
// disk, no DOS name rule, and every failure returned as an errno value
// (0 is success) instead of thrown. Each call is one or a few system calls
// and no more, so that a layer above (dos_files.h) can count on what each
// costs. PosixDisk (posix_disk.h) is the real one; tests use a disk held in
// memory (tests/fakes/memory_disk.h).
//
// A path is relative to the working directory; "" is the working directory
// itself where a directory is meant (list, access).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quelvan {

enum class FileKind {
    None,  // nothing there (stat), or the directory does not tell (list)
    Regular,
    Directory,
    Link,   // a symbolic link, seen only without following links
    Other,  // a FIFO, socket or device
};

// Which kind of FileKind::Other, for messages that name it.
enum class Special { None, Fifo, Socket, Device };

struct FileInfo {
    FileKind kind = FileKind::None;
    Special special = Special::None;  // set for FileKind::Other
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    unsigned mode = 0;          // the permission bits (07777)
};

// Whether a final symbolic link is followed (stat, open, lock). Links on
// the way to the last component are always followed.
enum class Links { Follow, NoFollow };

// How a regular file is opened. Only a regular file is ever opened, and the
// open never waits: a directory is EISDIR, anything else that is not a
// regular file (a FIFO without a writer, a device) ENXIO, a final link
// refused by Links::NoFollow ELOOP.
enum class OpenFor {
    Read,             // read only
    Append,           // write at the end, created when missing
    Truncate,         // write from the start, emptied, created when missing
    ReadWriteCreate,  // read and write, created when missing, kept as it is
    CreateNew,        // write, made new: EEXIST when anything has the name
};

// An open regular file. Destroying it closes it, quietly.
class DiskFile {
  public:
    virtual ~DiskFile() = default;
    // Up to `size` bytes into `buffer`; `got` 0 at the end. Interrupted
    // reads are tried again.
    virtual int read(char* buffer, std::size_t size, std::size_t& got) = 0;
    // All of `bytes`, going on after short writes and interruptions.
    virtual int write(std::string_view bytes) = 0;
    // Flushes what was written to the disk (fsync).
    virtual int sync() = 0;
    // Closes the file; the error of the close itself. Once closed, every
    // other call fails with EBADF.
    virtual int close() = 0;
};

// An exclusive advisory lock, held until the object goes.
class DiskLock {
  public:
    virtual ~DiskLock() = default;
    // True when `path` still leads to the very file this lock holds. A
    // lock file removed while its lock was awaited (dbfile doctor removes
    // the lock files of users long gone, holding their lock) may be made
    // anew under its name by another run, which then locks the new file:
    // a lock on the old one guards nothing.
    virtual bool stands_at(const std::string& path) const = 0;
};

// A lock taken, or why not. `opened` tells which step failed: false, the
// open of the lock file (as open() fails); true, the lock itself
// (EWOULDBLOCK when another holds it and the wait is over, EINTR when the
// waiter stopped waiting, or what flock(2) gave).
struct TakenLock {
    std::unique_ptr<DiskLock> lock;
    int error = 0;
    bool opened = false;
    explicit operator bool() const { return lock != nullptr; }
};

// How long a lock waits for another holder.
struct LockWait {
    enum class Kind { NoWait, UpTo, UntilReleased };
    Kind kind = Kind::NoWait;
    double seconds = 0;  // UpTo: the longest wait
    // UntilReleased: asked each time a signal interrupts the wait; false
    // ends the wait with EINTR. Without it, the wait goes on through every
    // signal.
    std::function<bool()> keep_waiting;

    static LockWait no_wait() { return {}; }
    static LockWait up_to(double seconds) { return {Kind::UpTo, seconds, {}}; }
    static LockWait until_released(std::function<bool()> keep_waiting = {}) {
        return {Kind::UntilReleased, 0, std::move(keep_waiting)};
    }
};

// What access(2) is asked about, for the running user.
enum class Access {
    WriteInto,  // make and remove entries in a directory (write and search)
    Execute,    // run a file
};

class Disk {
  public:
    virtual ~Disk() = default;

    // What is at `path`. A missing path is ENOENT (ENOTDIR when a component
    // on the way is not a directory), with `info` left as it was.
    virtual int stat(const std::string& path, FileInfo& info,
                     Links links = Links::Follow) = 0;

    // Hands each entry of directory `dir` to `visit` in the order the
    // directory gives them, "." and ".." left out, with the kind the
    // directory tells (d_type; FileKind::None when it does not tell, and
    // Link for a link, whatever it points to).
    virtual int list(
        const std::string& dir,
        const std::function<void(const std::string& name, FileKind kind)>& visit) = 0;

    // Opens a regular file (see OpenFor); `mode` is the mode of a file the
    // open creates, before the umask. Close-on-exec.
    virtual int open(const std::string& path, OpenFor how,
                     std::unique_ptr<DiskFile>& file, Links links = Links::Follow,
                     unsigned mode = 0666) = 0;

    // Makes a new file for reading and writing from `path_template` (a
    // path ending in "XXXXXX", which is replaced by the name made; see
    // temporary_names.h), close-on-exec, with the permissions of the
    // regular file `like` when it is there, else those of a new file.
    virtual int make_temporary(std::string& path_template, const std::string& like,
                               std::unique_ptr<DiskFile>& file) = 0;

    // rename(2): `to` replaced in one step.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // The two names swapped in one step (renameat2 RENAME_EXCHANGE); EINVAL
    // (or ENOSYS) on a file system that cannot.
    virtual int exchange(const std::string& a, const std::string& b) = 0;
    // Removes a name that is not a directory.
    virtual int unlink(const std::string& path) = 0;
    // Makes one directory; EEXIST when something is there.
    virtual int mkdir(const std::string& path, unsigned mode = 0777) = 0;
    // Removes an empty directory; ENOTEMPTY (or EEXIST) when it holds
    // entries.
    virtual int rmdir(const std::string& path) = 0;

    // Takes an exclusive lock on the regular file `path`, created with
    // `mode` when missing (opened for reading and writing as by open()),
    // waiting as `wait` says. Another holder makes NoWait, and UpTo once
    // its time is over, fail with EWOULDBLOCK.
    virtual TakenLock lock(const std::string& path, const LockWait& wait,
                           Links links = Links::Follow, unsigned mode = 0666) = 0;

    // access(2) for the running user: 0 when allowed, else EACCES (or why
    // not, ENOENT for a missing path).
    virtual int access(const std::string& path, Access what) = 0;

    // Changes the working directory.
    virtual int chdir(const std::string& path) = 0;
};

}  // namespace quelvan
