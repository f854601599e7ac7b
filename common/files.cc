#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>

#include "common/execution_error.h"
#include "common/fd_write.h"
#include "common/text.h"

namespace quelvan {

// ---------------------------------------------------------------------------
// Shared helpers of the interface.

std::vector<std::string> FileSystem::split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    for_each_line(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void FileSystem::replace_lines(const std::string& path,
                               const std::vector<std::string>& lines) {
    auto out = open_output(path, WriteMode::Replace);
    for (const auto& line : lines)
        out->line(line);
    out->close();
}

namespace {

// DOS wildcard match: "*" any run, "?" any one character; both sides are
// compared in upper case.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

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

mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// ---------------------------------------------------------------------------
// Output files.

class PosixOutput : public OutputFile {
  public:
    PosixOutput(int fd, std::string temp, std::string target, bool sync = true)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), sync_(sync) {}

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
            if (::rename(temp_.c_str(), target_.c_str()) != 0) {
                int saved = errno;
                ::unlink(temp_.c_str());
                fail(saved);
            }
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
    bool sync_;           // fsync a safe rewrite before its rename
    std::string buffer_;
    int failed_ = 0;  // the error number that gave the file up
};

// ---------------------------------------------------------------------------
// The real file system.

class PosixFileSystem : public FileSystem {
  public:
    bool exists(std::string_view prefix, std::string_view bare) override {
        if (!is_plain_name(bare) || upper(bare) != bare)
            return false;
        auto [dir, name] = split_path(normalize(std::string(prefix) + std::string(bare)));
        if (name != bare)
            return false;  // the prefix was not a directory
        if (dir.empty() && is_owned(name))
            return is_regular(name);
        std::string real_dir = resolve_dir(dir);
        std::string found = match_case(real_dir, name);
        return !found.empty() && is_regular(join(real_dir, found));
    }

    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override {
        auto [dir, name_pattern] =
            split_path(normalize(std::string(prefix) + std::string(pattern)));
        std::string real_dir = resolve_dir(dir);
        std::string wanted = upper(name_pattern);
        std::vector<std::string> names;
        for_each_entry(real_dir, [&](const std::string& entry) {
            std::string name = upper(entry);
            if (wildcard_match(wanted, name) && is_regular(join(real_dir, entry))) {
                names.push_back(name);
            }
        });
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }

    std::string read_bytes(const std::string& path) override {
        last_opened_ = path;
        std::string real = resolve(normalize(path));
        // Without blocking: a FIFO or device here must not hold the run.
        int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            fail_open(real);
        return read_all(fd);
    }

    std::string read_or_create(const std::string& path) override {
        last_opened_ = path;
        std::string real = resolve(normalize(path));
        int fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EACCES || errno == EROFS) && exists_at_all(real)) {
            // A file the sysop made read-only can still be read.
            fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0)
            fail_open(real);
        note_created(real);
        return read_all(fd);
    }

    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override {
        last_opened_ = path;
        std::string real = resolve(normalize(path));
        if (mode == WriteMode::Replace || mode == WriteMode::ReplaceNoSync)
            return open_replacement(real, mode == WriteMode::Replace);
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
        flags |= mode == WriteMode::Append ? O_APPEND : O_TRUNC;
        int fd = ::open(real.c_str(), flags, 0666);
        if (fd < 0)
            fail_open(real);
        note_created(real);
        return std::make_unique<PosixOutput>(fd, "", real);
    }

    void remove(const std::string& path) override {
        std::string real = resolve(normalize(path));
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

    const std::string& last_opened() const override { return last_opened_; }

    void own_exactly(std::vector<std::string> names) override {
        owned_ = std::move(names);
    }

  private:
    bool is_owned(const std::string& path) const {
        return std::find(owned_.begin(), owned_.end(), path) != owned_.end();
    }

    // Backslashes are path separators, and a drive letter means nothing.
    static std::string normalize(std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.size() >= 2 && path[1] == ':' &&
            ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
            path.erase(0, 2);
        }
        return path;
    }

    // The path as it stands on disk: tried exactly first, then component by
    // component without regard to case. Components that match nothing are
    // kept as built, so a new file gets the name the program made.
    std::string resolve(const std::string& path) {
        if (path.empty() || is_owned(path) || exists_at_all(path))
            return path;
        auto [dir, name] = split_path(path);
        std::string real_dir = resolve_dir(dir);
        if (name.empty())
            return real_dir.empty() || real_dir.back() == '/' ? real_dir : real_dir + "/";
        std::string found = match_case(real_dir, name);
        return join(real_dir, found.empty() ? name : found);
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

    // The name of the entry of `dir` that `part` stands for without
    // regard to case, or "" when there is none. The spellings the programs
    // and sysops use (exact, upper case, lower case) are tried with one
    // system call each; only then is the directory read, once per run.
    std::string match_case(const std::string& dir, const std::string& part) {
        if (part.empty() || part == "." || part == "..")
            return "";
        if (exists_at_all(join(dir, part)))
            return part;
        std::string wanted = upper(part);
        if (wanted != part && exists_at_all(join(dir, wanted)))
            return wanted;
        std::string low = lower(part);
        if (low != part && exists_at_all(join(dir, low)))
            return low;
        const auto& names = mixed_case_names(dir);
        auto found = names.find(wanted);
        return found == names.end() ? "" : found->second;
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
        for_each_entry(key, [&](const std::string& entry) {
            if (!has_both_cases(entry))
                return;
            auto [at, added] = names.emplace(upper(entry), entry);
            if (!added && entry < at->second)
                at->second = entry;
        });
        return folded_.emplace(key, std::move(names)).first->second;
    }

    static bool has_both_cases(const std::string& name) {
        bool has_upper = false, has_lower = false;
        for (char c : name) {
            has_upper |= c >= 'A' && c <= 'Z';
            has_lower |= c >= 'a' && c <= 'z';
        }
        return has_upper && has_lower;
    }

    template <typename Visit>
    static void for_each_entry(const std::string& dir, Visit visit) {
        DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
        if (handle == nullptr)
            return;
        while (dirent* entry = ::readdir(handle)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                visit(name);
        }
        ::closedir(handle);
    }

    void note_created(const std::string& real) {
        auto [dir, name] = split_path(real);
        if (!has_both_cases(name))
            return;
        auto cached = folded_.find(dir.empty() ? "." : dir);
        if (cached != folded_.end())
            cached->second.emplace(upper(name), name);
    }

    std::unique_ptr<OutputFile> open_replacement(const std::string& real, bool sync) {
        auto [dir, name] = split_path(real);
        std::string temp = join(dir, "." + name + ".XXXXXX");
        int fd = ::mkstemp(temp.data());
        if (fd < 0)
            fail_open(real);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        struct stat old;
        mode_t mode =
            ::stat(real.c_str(), &old) == 0 ? (old.st_mode & 07777) : creation_mode();
        ::fchmod(fd, mode);
        note_created(real);
        return std::make_unique<PosixOutput>(fd, temp, real, sync);
    }

    // An open that failed: a missing directory is "Path not found".
    [[noreturn]] void fail_open(const std::string& real) {
        int saved = errno;
        if (saved == ENOENT) {
            std::string dir = split_path(real).first;
            if (!dir.empty() && !exists_at_all(dir))
                throw ExecutionError(error::path_not_found);
        }
        if (saved == EISDIR)
            throw ExecutionError(error::path_file_access_error);
        fail(saved);
    }

    static std::string read_all(int fd) {
        std::string bytes;
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            int saved = errno;
            ::close(fd);
            fail(saved);
        }
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            throw ExecutionError(error::path_file_access_error);
        }
        if (!S_ISREG(info.st_mode)) {
            // A FIFO, socket or device where a file is read is no file.
            ::close(fd);
            throw ExecutionError(error::file_not_found);
        }
        if (info.st_size > 0)
            bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                int saved = errno;
                ::close(fd);
                fail(saved);
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return bytes;
    }

    std::string last_opened_;
    std::vector<std::string> owned_;
    std::map<std::string, std::string> dirs_;
    // Per directory, read at most once per run: see mixed_case_names.
    std::map<std::string, std::unordered_map<std::string, std::string>> folded_;
};

// ---------------------------------------------------------------------------
// Fault injection.

class FaultyOutput : public OutputFile {
  public:
    FaultyOutput(std::unique_ptr<OutputFile> inner, FaultyFileSystem& owner, bool lost)
        : inner_(std::move(inner)), owner_(owner), lost_(lost) {}

    void write(std::string_view bytes) override {
        if (failed_ != 0)
            throw ExecutionError(failed_);
        guarded([&] {
            if (!lost_)
                inner_->write(bytes);
        });
    }
    void close() override {
        guarded([&] { inner_->close(); });
    }
    void abandon() override { inner_->abandon(); }

  private:
    template <typename Step>
    void guarded(Step step) {
        try {
            owner_.step();
        } catch (const ExecutionError& failure) {
            // As a real failure does: the file is given up, and later
            // writes report the same error.
            inner_->abandon();
            failed_ = failure.number();
            throw;
        }
        step();
    }

    std::unique_ptr<OutputFile> inner_;
    FaultyFileSystem& owner_;
    bool lost_;  // the contents never reach the disk, the rename does
    int failed_ = 0;
};

}  // namespace

std::unique_ptr<FileSystem> make_posix_file_system() {
    return std::make_unique<PosixFileSystem>();
}

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                                   bool sticky)
    : inner_(inner), fail_at_(fail_at), errno_value_(errno_value), sticky_(sticky) {}

void FaultyFileSystem::step() {
    ++count_;
    if (count_ == fail_at_ || (sticky_ && fired_)) {
        fired_ = true;
        throw ExecutionError(error_number_for_errno(errno_value_));
    }
}

bool FaultyFileSystem::exists(std::string_view prefix, std::string_view bare) {
    // A directory search never fails; it only counts.
    ++count_;
    return inner_.exists(prefix, bare);
}

std::vector<std::string> FaultyFileSystem::find(std::string_view prefix,
                                                std::string_view pattern) {
    ++count_;
    return inner_.find(prefix, pattern);
}

std::string FaultyFileSystem::read_bytes(const std::string& path) {
    last_opened_ = path;
    step();
    return inner_.read_bytes(path);
}

std::string FaultyFileSystem::read_or_create(const std::string& path) {
    last_opened_ = path;
    step();
    return inner_.read_or_create(path);
}

std::unique_ptr<OutputFile> FaultyFileSystem::open_output(const std::string& path,
                                                          WriteMode mode) {
    last_opened_ = path;
    step();
    return std::make_unique<FaultyOutput>(
        inner_.open_output(path, mode), *this,
        lose_unsynced_ && mode == WriteMode::ReplaceNoSync);
}

void FaultyFileSystem::remove(const std::string& path) {
    step();
    inner_.remove(path);
}

}  // namespace quelvan
