#include "common/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "common/dos_names.h"
#include "common/execution_error.h"
#include "common/fd_open.h"
#include "common/fd_write.h"
#include "common/temporary_names.h"
#include "common/text.h"

namespace quelvan {

namespace {

[[noreturn]] void fail(int errno_value) {
    throw ExecutionError(error_number_for_errno(errno_value));
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".")
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Splits "a/b/c" into "a/b" and "c"; "c" into "" and "c".
std::pair<std::string, std::string> split_path(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool is_regular(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists_at_all(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Something is there, and it is neither a regular file nor a directory: a
// FIFO, a socket or a device, which no program reads or writes.
bool is_special(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

// Puts an unflushed replacement in place of the regular file `target` by
// swapping the two names in one atomic step and removing the old file under
// its new name, false (nothing done) when that cannot be: no such target,
// not a regular file, or a file system that cannot swap names. A rename
// over the old file would do the same, but ext4 (unless mounted with
// noauto_da_alloc) then starts writing the new file's data out before it
// returns, at about four times the cost of the whole replacement; the
// swap is left alone. A reader still finds the whole old file or the
// whole new one, and after a power cut the new one may have lost its
// contents, which is what "without the flush" allows.
bool exchange_into_place(const std::string& temp, const std::string& target) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) !=
        0)
        return false;
    if (::unlink(temp.c_str()) == 0)
        return true;
    // What came out cannot be removed (made a directory since the look):
    // swapped back, it is left to the rename to refuse.
    ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    return false;
}

mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// An open descriptor, closed when it goes, also when reading it runs out
// of memory.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Reads the file block by block, handing each block to `take` until it
// returns false or the file ends.
template <typename Take>
void read_blocks(const Descriptor& file, Take take) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n))))
            return;
    }
}

// The whole file.
std::string read_whole(const Descriptor& file) {
    std::string bytes;
    read_blocks(file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    return bytes;
}

// A file read block by block through its one descriptor.
class PosixInput : public InputFile {
  public:
    explicit PosixInput(int fd) : file_(fd) {}
    std::size_t read(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t n = ::read(file_.fd(), buffer, size);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                fail(errno);
        }
    }

  private:
    Descriptor file_;
};

// ---------------------------------------------------------------------------
// Output files.

class PosixOutput : public OutputFile {
  public:
    PosixOutput(int fd, std::string temp, std::string target,
                std::function<void()> replaced = {}, bool sync = true)
        : fd_(fd),
          temp_(std::move(temp)),
          target_(std::move(target)),
          sync_(sync),
          replaced_(std::move(replaced)) {}

    ~PosixOutput() override {
        if (fd_ < 0)
            return;
        try {
            close();
        } catch (const ExecutionError&) {
            // Already given up by close(); nothing more to do here.
        }
    }

    void write(std::string_view bytes) override {
        if (fd_ < 0)
            throw ExecutionError(failed_ != 0 ? failed_ : error::bad_file_name_or_number);
        buffer_.append(bytes);
        if (buffer_.size() >= kFlushAt)
            flush();
    }

    void close() override {
        if (fd_ < 0)
            return;
        flush();
        if (!temp_.empty() && sync_ && ::fsync(fd_) != 0)
            give_up(errno);
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            int saved = errno;
            if (!temp_.empty())
                ::unlink(temp_.c_str());
            fail(saved);
        }
        if (!temp_.empty()) {
            const bool swapped = !sync_ && exchange_into_place(temp_, target_);
            if (!swapped && ::rename(temp_.c_str(), target_.c_str()) != 0) {
                int saved = errno;
                ::unlink(temp_.c_str());
                fail(saved);
            }
            if (replaced_)
                replaced_();
        }
    }

    void abandon() override {
        if (fd_ < 0)
            return;
        ::close(fd_);
        fd_ = -1;
        if (!temp_.empty())
            ::unlink(temp_.c_str());
    }

  private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    void flush() {
        if (buffer_.empty())
            return;
        if (!write_all(fd_, buffer_))
            give_up(errno);
        buffer_.clear();
    }

    // The file is given up, and every later write reports the same
    // failure: the disk is still full, not the file number bad.
    [[noreturn]] void give_up(int errno_value) {
        abandon();
        failed_ = error_number_for_errno(errno_value);
        fail(errno_value);
    }

    int fd_;
    std::string temp_;    // set for a safe rewrite
    std::string target_;  // the file a safe rewrite replaces
    std::string buffer_;
    bool sync_;       // a safe rewrite is flushed to the disk before its rename
    int failed_ = 0;  // the error number that gave the file up
    std::function<void()> replaced_;  // told when a safe rewrite is complete
};

// ---------------------------------------------------------------------------
// The real file system.

class PosixFileSystem : public FileSystem {
  public:
    bool exists(std::string_view prefix, std::string_view bare) override {
        std::string dir, name;
        if (!searched_name(prefix, bare, dir, name))
            return false;
        if (dir.empty() && is_owned(name))
            return is_regular(name);
        std::string real_dir = resolve_dir(dir);
        bool regular = false;
        std::string found = match_case(real_dir, name, &regular);
        if (!found.empty())
            resolved_[normalize(std::string(prefix) + std::string(bare))] =
                join(real_dir, found);
        return regular;
    }

    // The directory search of exists(), made by opening: the spellings are
    // tried in the same order, and the first one there decides, so that
    // the usual case (the exact name) costs one open and its fstat.
    std::unique_ptr<InputFile> open_existing(std::string_view prefix,
                                             std::string_view bare) override {
        std::string dir, name;
        if (!searched_name(prefix, bare, dir, name))
            return nullptr;
        const std::string path = std::string(prefix) + std::string(bare);
        std::string real_dir = dir.empty() ? std::string() : resolve_dir(dir);
        std::string real = join(real_dir, name);
        int fd = open_regular(real, O_RDONLY);
        if (fd < 0 && is_gone(errno) && !(dir.empty() && is_owned(name))) {
            std::string found = match_case(real_dir, name, nullptr, /*exact_tried=*/true);
            if (found.empty())
                return nullptr;
            real = join(real_dir, found);
            fd = open_regular(real, O_RDONLY);
        }
        if (fd < 0) {
            if (errno == ENXIO || errno == EISDIR || is_gone(errno))
                return nullptr;  // there, but not a regular file; or gone
            if (errno == EACCES && !exists_at_all(real))
                return nullptr;  // a directory on the way that cannot be searched
            opened_.opened(path);
            fail_open(real);
        }
        opened_.opened(path);
        resolved_[normalize(path)] = real;
        return std::make_unique<PosixInput>(fd);
    }

    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override {
        auto [dir, bare_pattern] =
            split_path(normalize(std::string(prefix) + std::string(pattern)));
        // Named copies: a lambda cannot capture structured bindings in C++17.
        const std::string name_pattern = bare_pattern;
        const std::string dir_name = dir;
        std::string real_dir = resolve_dir(dir_name);
        std::vector<std::string> names;
        for_each_entry(real_dir, [&](const std::string& entry, unsigned char type) {
            if (!dos_names::matches_pattern(name_pattern, entry))
                return;
            // The entry's type as the directory gives it; only a link, or
            // a file system that gives none, needs a look at the file.
            const bool regular =
                type == DT_REG || ((type == DT_UNKNOWN || type == DT_LNK) &&
                                   is_regular(join(real_dir, entry)));
            if (!regular)
                return;
            names.push_back(dos_names::bare_name(entry));
            // Found under the very name a later open of it asks for: that
            // open needs no look-up.
            if (names.back() == entry)
                resolved_.emplace(join(dir_name, entry), join(real_dir, entry));
        });
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }

    std::string read_bytes(const std::string& path) override {
        Descriptor file(open_to_read(path));
        return read_whole(file);
    }

    std::unique_ptr<InputFile> open_input(const std::string& path) override {
        return std::make_unique<PosixInput>(open_to_read(path));
    }

    std::vector<std::string> read_lines(const std::string& path) override {
        std::vector<std::string> lines;
        Descriptor file(open_to_read(path));
        LineSplitter splitter;
        auto keep = [&](std::string_view line) { lines.emplace_back(line); };
        read_blocks(file,
                    [&](std::string_view block) { return splitter.feed(block, keep); });
        splitter.finish(keep);
        return lines;
    }

    std::string read_or_create(const std::string& path) override {
        opened_.opened(path);
        std::string real = resolve(normalize(path));
        struct stat info;
        int fd = -1;
        if (::stat(real.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
                return "";
            // There already: only read, so that a file the sysop made
            // read-only is read too.
            fd = open_regular(real, O_RDONLY);
        } else {
            fd = open_regular(real, O_RDWR | O_CREAT, 0666);
        }
        if (fd < 0 && errno == ENXIO)
            return "";  // made special between the look and the open
        if (fd < 0)
            fail_open(real);
        Descriptor file(fd);
        note_created(real);
        return read_whole(file);
    }

    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override {
        opened_.opened(path);
        std::string real = resolve(normalize(path));
        // Not even opened: opening a device may act on it.
        if (is_special(real))
            throw ExecutionError(error::path_file_access_error);
        if (mode == WriteMode::Replace || mode == WriteMode::ReplaceNoSync)
            return open_replacement(path, real, mode == WriteMode::Replace);
        int flags = O_WRONLY | O_CREAT;
        flags |= mode == WriteMode::Append ? O_APPEND : O_TRUNC;
        int fd = open_regular(real, flags, 0666);
        if (fd < 0)
            fail_open(real);
        note_created(real);
        return std::make_unique<PosixOutput>(fd, "", real);
    }

    void remove(const std::string& path) override {
        const std::string normal = normalize(path);
        std::string real = resolve(normal);
        resolved_.erase(normal);
        if (::unlink(real.c_str()) != 0 && errno != ENOENT)
            fail(errno);
        auto [dir, name] = split_path(real);
        auto cached = folded_.find(dir.empty() ? "." : dir);
        if (cached != folded_.end()) {
            auto entry = cached->second.find(upper(name));
            if (entry != cached->second.end() && entry->second == name)
                cached->second.erase(entry);
        }
    }

    const std::string& last_opened() const override { return opened_.last(); }

    void own_exactly(std::vector<std::string> names) override {
        owned_ = std::move(names);
    }

  private:
    // The directory and bare name an exists test searches for, false when
    // it can find nothing: a bare name that is not a plain upper-case name,
    // or a prefix that is not a directory's.
    static bool searched_name(std::string_view prefix, std::string_view bare,
                              std::string& dir, std::string& name) {
        if (!is_plain_name(bare) || upper(bare) != bare)
            return false;
        std::tie(dir, name) =
            split_path(normalize(std::string(prefix) + std::string(bare)));
        return name == bare;
    }

    static bool is_gone(int errno_value) {
        return errno_value == ENOENT || errno_value == ENOTDIR;
    }

    bool is_owned(const std::string& path) const {
        return std::find(owned_.begin(), owned_.end(), path) != owned_.end();
    }

    // Backslashes are path separators, and a drive letter means nothing.
    // Names from a request hold neither (they are refused unless plain), so
    // both can only come from the directory prefixes the sysop configured.
    static std::string normalize(std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.size() >= 2 && path[1] == ':' &&
            ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
            path.erase(0, 2);
        }
        return path;
    }

    // The file recorded as the last one opened, then opened for reading:
    // only a regular file is read, anything else is a missing file.
    int open_to_read(const std::string& path) {
        opened_.opened(path);
        std::string real = resolve(normalize(path));
        int fd = open_regular(real, O_RDONLY);
        if (fd < 0 && errno == ENXIO)
            throw ExecutionError(error::file_not_found);
        if (fd < 0)
            fail_open(real);
        return fd;
    }

    // The path as it stands on disk: tried exactly first, then component by
    // component without regard to case. Components that match nothing are
    // kept as built, so a new file gets the name the program made.
    std::string resolve(const std::string& path) {
        if (path.empty() || is_owned(path))
            return path;
        auto known = resolved_.find(path);
        if (known != resolved_.end())
            return known->second;
        // In a directory known to stand on disk under another spelling,
        // the path as built cannot be there.
        auto known_dir = dirs_.find(split_path(path).first);
        const bool dir_respelled =
            known_dir != dirs_.end() && known_dir->second != known_dir->first;
        if (!dir_respelled && exists_at_all(path))
            return resolved_.emplace(path, path).first->second;
        auto [dir, name] = split_path(path);
        std::string real_dir = resolve_dir(dir);
        if (name.empty())
            return real_dir.empty() || real_dir.back() == '/' ? real_dir : real_dir + "/";
        std::string found = match_case(real_dir, name, nullptr, real_dir == dir);
        if (found.empty())
            return join(real_dir, name);
        return resolved_.emplace(path, join(real_dir, found)).first->second;
    }

    // Directories do not come and go during a run, so each is resolved
    // once.
    const std::string& resolve_dir(const std::string& dir) {
        auto known = dirs_.find(dir);
        if (known != dirs_.end())
            return known->second;
        std::string real = dir == "/" ? dir : resolve(dir);
        return dirs_.emplace(dir, std::move(real)).first->second;
    }

    // The entry of `dir` that `part` stands for, by the choice of
    // dos_names::pick_entry, or "" when there is none; `regular` (when
    // given) tells whether that entry is a regular file. The first three
    // spellings that rule prefers (exact, upper case, lower case) are
    // tried with one system call each (`exact_tried`: the caller has tried
    // the exact one and found nothing); only then is the directory read,
    // once per run.
    std::string match_case(const std::string& dir, const std::string& part,
                           bool* regular = nullptr, bool exact_tried = false) {
        if (regular)
            *regular = false;
        if (part.empty() || part == "." || part == "..")
            return "";
        auto there = [&](const std::string& name) {
            struct stat info;
            if (::stat(join(dir, name).c_str(), &info) != 0)
                return false;
            if (regular)
                *regular = S_ISREG(info.st_mode);
            return true;
        };
        if (!exact_tried && there(part))
            return part;
        std::string wanted = upper(part);
        if (wanted != part && there(wanted))
            return wanted;
        std::string low = lower(part);
        if (low != part && there(low))
            return low;
        const auto& names = mixed_case_names(dir);
        auto found = names.find(wanted);
        if (found == names.end())
            return "";
        if (regular)
            *regular = is_regular(join(dir, found->second));
        return found->second;
    }

    // The entries of a directory whose names hold both cases, by their
    // upper-case form (the first in ascending order wins). Names in one
    // case only are found by the probes above, so in a directory of many
    // users' files, all written in upper case, this stays small.
    const std::unordered_map<std::string, std::string>& mixed_case_names(
        const std::string& dir) {
        std::string key = dir.empty() ? "." : dir;
        auto cached = folded_.find(key);
        if (cached != folded_.end())
            return cached->second;
        std::unordered_map<std::string, std::string> names;
        for_each_entry(key, [&](const std::string& entry, unsigned char) {
            if (!dos_names::has_both_cases(entry))
                return;
            auto [at, added] = names.emplace(upper(entry), entry);
            if (!added && entry < at->second)
                at->second = entry;
        });
        return folded_.emplace(key, std::move(names)).first->second;
    }

    template <typename Visit>
    static void for_each_entry(const std::string& dir, Visit visit) {
        DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
        if (handle == nullptr)
            return;
        while (dirent* entry = ::readdir(handle)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                visit(name, entry->d_type);
        }
        ::closedir(handle);
    }

    void note_created(const std::string& real) {
        auto [dir, name] = split_path(real);
        if (!dos_names::has_both_cases(name))
            return;
        auto cached = folded_.find(dir.empty() ? "." : dir);
        if (cached != folded_.end())
            cached->second.emplace(upper(name), name);
    }

    // An output file does not outlive its file system.
    std::unique_ptr<OutputFile> open_replacement(const std::string& path,
                                                 const std::string& real, bool sync) {
        auto [dir, name] = split_path(real);
        std::string temp = join(dir, temporary_template(name));
        int fd = ::mkstemp(temp.data());
        if (fd < 0)
            fail_open(real);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        struct stat old;
        mode_t mode =
            ::stat(real.c_str(), &old) == 0 ? (old.st_mode & 07777) : creation_mode();
        ::fchmod(fd, mode);
        note_created(real);
        return std::make_unique<PosixOutput>(
            fd, temp, real, [this, path] { opened_.rewritten(path); }, sync);
    }

    // An open that failed: a missing directory is "Path not found"; a
    // directory, or what is not a regular file, is a file access error.
    [[noreturn]] void fail_open(const std::string& real) {
        int saved = errno;
        if (saved == ENOENT) {
            std::string dir = split_path(real).first;
            if (!dir.empty() && !exists_at_all(dir))
                throw ExecutionError(error::path_not_found);
        }
        if (saved == EISDIR || saved == ENXIO)
            throw ExecutionError(error::path_file_access_error);
        fail(saved);
    }

    OpenedFiles opened_;
    std::vector<std::string> owned_;
    // Paths found this run, as built, with their names on disk: a file is
    // looked up once, however often it is tested and opened. A removed
    // file is forgotten, so that a new one gets the name the program made.
    std::unordered_map<std::string, std::string> resolved_;
    std::map<std::string, std::string> dirs_;
    // Per directory, read at most once per run: see mixed_case_names.
    std::map<std::string, std::unordered_map<std::string, std::string>> folded_;
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system() {
    return std::make_unique<PosixFileSystem>();
}

}  // namespace quelvan
