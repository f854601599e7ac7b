/*
 * Carries out disk operations as POSIX calls, with failure given back as an errno value and 0 for
 * success, so results travel through reference parameters. lock differs: it puts its error into
 * the record it returns. Files and locks are opened through open_regular, and the descriptor then
 * belongs to an object that closes it when destroyed. A lock is an exclusive flock on an open file
 * and lasts as long as the object holding that file.
 */
#include "common/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/fd_open.h"
#include "common/fd_write.h"

namespace quelvan {

namespace {

// Asked by stat only for a mode that kind_of_mode called Other; character and block devices count
// alike.
Special special_of_mode(mode_t mode) {
    if (S_ISFIFO(mode))
        return Special::Fifo;
    if (S_ISSOCK(mode))
        return Special::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Special::Device;
    return Special::None;
}

// Link can come only from a mode read with lstat, since stat follows the link and reports its
// target.
FileKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISLNK(mode))
        return FileKind::Link;
    return FileKind::Other;
}

FileKind kind_of_entry(unsigned char type) {
    switch (type) {
        case DT_REG:
            return FileKind::Regular;
        case DT_DIR:
            return FileKind::Directory;
        case DT_LNK:
            return FileKind::Link;
        // Some file systems do not fill in the type of an entry. None here means the kind is not
        // known from the listing, not that the entry is missing.
        case DT_UNKNOWN:
            return FileKind::None;
        default:
            return FileKind::Other;
    }
}

// An empty directory name stands for the current directory, which the system calls know only as
// ".".
const char* dir_name(const std::string& dir) {
    return dir.empty() ? "." : dir.c_str();
}

// The mode of a new file: what the umask leaves of 0666.
mode_t creation_mode() {
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a umask
    // of 022, the result is 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Owns its descriptor; fd_ is -1 once close() has been called, and the destructor then leaves it
// alone.
class PosixFile : public DiskFile {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A signal that interrupts the read before any byte came is not a failure: the read is tried
    // again. `got` is set only on success, and 0 in it means the end of the file.
    int read(char* buffer, std::size_t size, std::size_t& got) override {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR)
                return errno;
        }
    }
    int write(std::string_view bytes) override {
        return write_all(fd_, bytes) ? 0 : errno;
    }
    int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }
    // Unlike the destructor, this reports a failing close. fd_ is cleared first, whatever the
    // result, because the number may soon belong to another open file that the destructor must not
    // close.
    int close() override {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

class PosixLock : public DiskLock {
  public:
    explicit PosixLock(int fd) : fd_(fd) {}
    // Closing the file lets the lock go.
    ~PosixLock() override { ::close(fd_); }

    // Tells whether `path` still names the locked file. If another process removed or replaced the
    // file, the lock holds on to an inode that newcomers opening the path never meet. Device and
    // inode together identify the file; lstat makes a symbolic link put at the path count as a
    // different file.
    bool stands_at(const std::string& path) const override {
        struct stat held, named;
        return ::fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

  private:
    int fd_;
};

// flock(2) on `fd` as `wait` says; 0 or the errno value.
int wait_for_lock(int fd, const LockWait& wait) {
    using Clock = std::chrono::steady_clock;
    switch (wait.kind) {
        case LockWait::Kind::NoWait:
            // A lock held elsewhere comes back at once as EWOULDBLOCK; only an interrupted call is
            // repeated.
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EINTR)
                    return errno;
            }
            return 0;
        case LockWait::Kind::UpTo: {
            // Tried again every 10 ms: flock itself has no time limit.
            auto deadline = Clock::now() + std::chrono::milliseconds(
                                               static_cast<long>(wait.seconds * 1000));
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR)
                    return errno;
                // The time is looked at only after a failed try, so even a wait of 0 seconds tries
                // once. A wait of 2 seconds sets the deadline 2000 ms ahead, and the last try may
                // come up to one sleep after it.
                if (Clock::now() >= deadline)
                    return EWOULDBLOCK;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return 0;
        }
        case LockWait::Kind::UntilReleased:
            while (::flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR)
                    return errno;
                // flock blocks here without limit, so keep_waiting is asked only when a signal
                // interrupts it. Without a keep_waiting function the wait simply goes on; when it
                // answers false, the caller gets EINTR.
                if (wait.keep_waiting && !wait.keep_waiting())
                    return EINTR;
            }
            return 0;
    }
    return EINVAL;
}

}  // namespace

int PosixDisk::stat(const std::string& path, FileInfo& info, Links links) {
    struct stat got;
    int result =
        links == Links::Follow ? ::stat(path.c_str(), &got) : ::lstat(path.c_str(), &got);
    if (result != 0)
        return errno;
    // `info` is filled only after the call succeeded. The kind comes first because `special`
    // depends on it.
    info.kind = kind_of_mode(got.st_mode);
    info.special =
        info.kind == FileKind::Other ? special_of_mode(got.st_mode) : Special::None;
    info.size = static_cast<std::uint64_t>(got.st_size);
    info.modified = static_cast<std::int64_t>(got.st_mtime);
    // The permission bits along with set-user-ID, set-group-ID and sticky, without the file type
    // bits.
    info.mode = got.st_mode & 07777;
    return 0;
}

// Visits entries in the order the system gives them, which is not sorted, and leaves out "." and
// "..". The string passed to `visit` is reused for the next entry, so a visitor that keeps a name
// must copy it.
int PosixDisk::list(
    const std::string& dir,
    const std::function<void(const std::string& name, FileKind kind)>& visit) {
    DIR* handle = ::opendir(dir_name(dir));
    if (handle == nullptr)
        return errno;
    std::string name;
    while (dirent* entry = ::readdir(handle)) {
        name = entry->d_name;
        if (name != "." && name != "..")
            visit(name, kind_of_entry(entry->d_type));
    }
    ::closedir(handle);
    return 0;
}

// `file` is set only on success, so on an error it still holds what the caller had in it.
int PosixDisk::open(const std::string& path, OpenFor how, std::unique_ptr<DiskFile>& file,
                    Links links, unsigned mode) {
    int flags = 0;
    switch (how) {
        case OpenFor::Read:
            flags = O_RDONLY;
            break;
        case OpenFor::Append:
            // With O_APPEND the system moves to the end of the file before every write, so bytes
            // added by another process meanwhile are not overwritten.
            flags = O_WRONLY | O_CREAT | O_APPEND;
            break;
        case OpenFor::Truncate:
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OpenFor::ReadWriteCreate:
            // Without O_TRUNC, what an existing file holds stays.
            flags = O_RDWR | O_CREAT;
            break;
        case OpenFor::CreateNew:
            // O_EXCL makes creation fail with EEXIST when the name is taken, even by a dangling
            // symbolic link.
            flags = O_WRONLY | O_CREAT | O_EXCL;
            break;
    }
    if (links == Links::NoFollow)
        flags |= O_NOFOLLOW;
    int fd = open_regular(path, flags, static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    file = std::make_unique<PosixFile>(fd);
    return 0;
}

int PosixDisk::make_temporary(std::string& path_template, const std::string& like,
                              std::unique_ptr<DiskFile>& file) {
    // mkstemp writes the name it chose back into path_template, where the caller finds it; the
    // template must end in six X characters.
    int fd = ::mkstemp(path_template.data());
    if (fd < 0)
        return errno;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct stat old;
    // mkstemp creates files with mode 0600, so a mode is chosen here: that of `like` if it exists,
    // otherwise what an ordinary new file would get.
    mode_t mode =
        ::stat(like.c_str(), &old) == 0 ? (old.st_mode & 07777) : creation_mode();
    ::fchmod(fd, mode);
    file = std::make_unique<PosixFile>(fd);
    return 0;
}

int PosixDisk::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Swaps the two names in one atomic step, so neither is ever absent; both must exist already.
int PosixDisk::exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0
               ? 0
               : errno;
}

int PosixDisk::unlink(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int PosixDisk::mkdir(const std::string& path, unsigned mode) {
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int PosixDisk::rmdir(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// `opened` lets the caller tell a file that could not be opened from a lock that was not obtained,
// as both put an errno value in `error`. The descriptor goes to the PosixLock on success and is
// closed here otherwise. The file itself is left in place when the lock goes.
TakenLock PosixDisk::lock(const std::string& path, const LockWait& wait, Links links,
                          unsigned mode) {
    TakenLock taken;
    int flags = O_RDWR | O_CREAT;
    if (links == Links::NoFollow)
        flags |= O_NOFOLLOW;
    int fd = open_regular(path, flags, static_cast<mode_t>(mode));
    if (fd < 0) {
        taken.error = errno;
        return taken;
    }
    taken.opened = true;
    taken.error = wait_for_lock(fd, wait);
    if (taken.error != 0)
        ::close(fd);
    else
        taken.lock = std::make_unique<PosixLock>(fd);
    return taken;
}

int PosixDisk::access(const std::string& path, Access what) {
    // Creating or removing entries in a directory takes both write and search permission; X_OK
    // alone covers passing through it.
    int how = what == Access::WriteInto ? W_OK | X_OK : X_OK;
    return ::access(dir_name(path), how) == 0 ? 0 : errno;
}

// Changes the directory of the whole process, and so the meaning of relative paths in later calls.
int PosixDisk::chdir(const std::string& path) {
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

Disk& posix_disk() {
    static PosixDisk disk;
    return disk;
}

}  // namespace quelvan
