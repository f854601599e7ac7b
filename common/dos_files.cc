#include "common/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <tuple>

#include "common/dos_names.h"
#include "common/execution_error.h"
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

bool is_gone(int errno_value) {
    return errno_value == ENOENT || errno_value == ENOTDIR;
}

// "DB/" and "DB" name the same directory; "/" stays.
std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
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
bool exchange_into_place(Disk& disk, const std::string& temp, const std::string& target) {
    FileInfo info;
    if (disk.stat(target, info, Links::NoFollow) != 0 || info.kind != FileKind::Regular)
        return false;
    if (disk.exchange(temp, target) != 0)
        return false;
    if (disk.unlink(temp) == 0)
        return true;
    // What came out cannot be removed (made a directory since the look):
    // swapped back, it is left to the rename to refuse.
    disk.exchange(temp, target);
    return false;
}

// Reads the file block by block, handing each block to `take` until it
// returns false or the file ends.
template <typename Take>
void read_blocks(DiskFile& file, Take take) {
    char buffer[kBlockSize];
    for (;;) {
        std::size_t got = 0;
        if (int error = file.read(buffer, sizeof buffer, got))
            fail(error);
        if (got == 0 || !take(std::string_view(buffer, got)))
            return;
    }
}

// The whole file.
std::string read_whole(DiskFile& file) {
    std::string bytes;
    read_blocks(file, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    return bytes;
}

// A file read block by block through its one open file.
class DiskInput : public InputFile {
  public:
    explicit DiskInput(std::unique_ptr<DiskFile> file) : file_(std::move(file)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::size_t got = 0;
        if (int error = file_->read(buffer, size, got))
            fail(error);
        return got;
    }

  private:
    std::unique_ptr<DiskFile> file_;
};

// ---------------------------------------------------------------------------
// Output files.

class DiskOutput : public OutputFile {
  public:
    DiskOutput(Disk& disk, std::unique_ptr<DiskFile> file, std::string temp,
               std::string target, std::function<void()> replaced = {}, bool sync = true)
        : disk_(disk),
          file_(std::move(file)),
          temp_(std::move(temp)),
          target_(std::move(target)),
          sync_(sync),
          replaced_(std::move(replaced)) {}

    ~DiskOutput() override {
        if (!file_)
            return;
        try {
            close();
        } catch (const ExecutionError&) {
            // Already given up by close(); nothing more to do here.
        }
    }

    void write(std::string_view bytes) override {
        if (!file_)
            throw ExecutionError(failed_ != 0 ? failed_ : error::bad_file_name_or_number);
        buffer_.append(bytes);
        if (buffer_.size() >= kFlushAt)
            write_out();
    }

    // As close(), a file given up is left quietly.
    void flush() override {
        if (file_)
            write_out();
    }

    void close() override {
        if (!file_)
            return;
        write_out();
        if (!temp_.empty() && sync_) {
            if (int error = file_->sync())
                give_up(error);
        }
        std::unique_ptr<DiskFile> file = std::move(file_);
        if (int error = file->close()) {
            if (!temp_.empty())
                disk_.unlink(temp_);
            fail(error);
        }
        if (!temp_.empty()) {
            const bool swapped = !sync_ && exchange_into_place(disk_, temp_, target_);
            if (!swapped) {
                if (int error = disk_.rename(temp_, target_)) {
                    disk_.unlink(temp_);
                    fail(error);
                }
            }
            if (replaced_)
                replaced_();
        }
    }

    void abandon() override {
        if (!file_)
            return;
        file_.reset();
        if (!temp_.empty())
            disk_.unlink(temp_);
    }

  private:
    // Written out a block at a time, the size files are read in.
    static constexpr std::size_t kFlushAt = kBlockSize;

    void write_out() {
        if (buffer_.empty())
            return;
        if (int error = file_->write(buffer_))
            give_up(error);
        buffer_.clear();
    }

    // The file is given up, and every later write reports the same
    // failure: the disk is still full, not the file number bad.
    [[noreturn]] void give_up(int errno_value) {
        abandon();
        failed_ = error_number_for_errno(errno_value);
        fail(errno_value);
    }

    Disk& disk_;
    std::unique_ptr<DiskFile> file_;  // null once closed or given up
    std::string temp_;                // set for a safe rewrite
    std::string target_;              // the file a safe rewrite replaces
    std::string buffer_;
    bool sync_;       // a safe rewrite is flushed to the disk before its rename
    int failed_ = 0;  // the error number that gave the file up
    std::function<void()> replaced_;  // told when a safe rewrite is complete
};

}  // namespace

// ---------------------------------------------------------------------------
// The file system.

DosFileSystem::DosFileSystem(Disk& disk, const DosFileSystem& other)
    : disk_(&disk), remember_(other.remember_) {
    take_state(other);
}

void DosFileSystem::take_state(const DosFileSystem& other) {
    remember_ = other.remember_;
    opened_ = other.opened_;
    owned_ = other.owned_;
    forget();
}

void DosFileSystem::forget() {
    resolved_.clear();
    dirs_.clear();
    folded_.clear();
    gone_.clear();
}

void DosFileSystem::taken_up(const std::string& path) {
    opened_.opened(path);
}

void DosFileSystem::rewrite_skipped(const std::string& path) {
    // As the rewrite would have gone: opened for writing, then completed.
    opened_.opened(path);
    opened_.rewritten(path);
}

bool DosFileSystem::is_regular(const std::string& path) {
    FileInfo info;
    return disk_->stat(path, info) == 0 && info.kind == FileKind::Regular;
}

bool DosFileSystem::exists_at_all(const std::string& path) {
    FileInfo info;
    return disk_->stat(path, info) == 0;
}

bool DosFileSystem::exists(std::string_view prefix, std::string_view bare) {
    begin();
    std::string dir, name;
    if (!searched_name(prefix, bare, dir, name))
        return false;
    if (dir.empty() && is_owned(name)) {
        FileInfo info;
        const int error = disk_->stat(name, info);
        if (error == ENOENT)
            gone_.insert(name);
        return error == 0 && info.kind == FileKind::Regular;
    }
    std::string real_dir = resolve_dir(dir);
    bool regular = false;
    std::string found = match_case(real_dir, name, &regular);
    if (!found.empty())
        resolved_[dos_names::plain_path(std::string(prefix) + std::string(bare))] =
            join(real_dir, found);
    return regular;
}

// The directory search of exists(), made by opening: the spellings are
// tried in the same order, and the first one there decides, so that the
// usual case (the exact name) costs one open and its fstat.
std::unique_ptr<InputFile> DosFileSystem::open_existing(std::string_view prefix,
                                                        std::string_view bare) {
    begin();
    std::string dir, name;
    if (!searched_name(prefix, bare, dir, name))
        return nullptr;
    const std::string path = std::string(prefix) + std::string(bare);
    std::string real;
    std::unique_ptr<DiskFile> file;
    const int error = open_found(dos_names::plain_path(path), Links::Follow, file, real);
    if (error != 0) {
        if (error == ENXIO || error == EISDIR || is_gone(error))
            return nullptr;  // there, but not a regular file; or gone
        if (error == EACCES && !exists_at_all(real))
            return nullptr;  // a directory on the way that cannot be searched
        opened_.opened(path);
        fail_open(real, error);
    }
    opened_.opened(path);
    return std::make_unique<DiskInput>(std::move(file));
}

std::vector<std::string> DosFileSystem::find(std::string_view prefix,
                                             std::string_view pattern) {
    begin();
    auto [dir, bare_pattern] =
        split_path(dos_names::plain_path(std::string(prefix) + std::string(pattern)));
    // Named copies: a lambda cannot capture structured bindings in C++17.
    const std::string name_pattern = bare_pattern;
    const std::string dir_name = dir;
    std::string real_dir = resolve_dir(dir_name);
    std::vector<std::string> names;
    disk_->list(real_dir, [&](const std::string& entry, FileKind kind) {
        if (!dos_names::matches_pattern(name_pattern, entry))
            return;
        // The entry's kind as the directory gives it; only a link, or a
        // file system that gives none, needs a look at the file.
        const bool regular = kind == FileKind::Regular ||
                             ((kind == FileKind::None || kind == FileKind::Link) &&
                              is_regular(join(real_dir, entry)));
        if (!regular)
            return;
        names.push_back(dos_names::bare_name(entry));
        // Found under the very name a later open of it asks for: that open
        // needs no look-up.
        if (names.back() == entry)
            resolved_.emplace(join(dir_name, entry), join(real_dir, entry));
    });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string DosFileSystem::read_bytes(const std::string& path) {
    begin();
    return read_whole(*open_to_read(path, Links::Follow));
}

std::unique_ptr<InputFile> DosFileSystem::open_input(const std::string& path) {
    begin();
    return std::make_unique<DiskInput>(open_to_read(path, Links::Follow));
}

std::unique_ptr<InputFile> DosFileSystem::open_input_no_link(const std::string& path) {
    begin();
    return std::make_unique<DiskInput>(open_to_read(path, Links::NoFollow));
}

std::vector<std::string> DosFileSystem::read_lines(const std::string& path) {
    begin();
    std::vector<std::string> lines;
    std::unique_ptr<DiskFile> file = open_to_read(path, Links::Follow);
    LineSplitter splitter;
    auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    read_blocks(*file,
                [&](std::string_view block) { return splitter.feed(block, keep); });
    splitter.finish(keep);
    return lines;
}

std::string DosFileSystem::read_or_create(const std::string& path) {
    begin();
    opened_.opened(path);
    std::string real;
    std::unique_ptr<DiskFile> file;
    // There already: only read, so that a file the sysop made read-only is
    // read too. Missing in every spelling: made under the name as built.
    int error = open_found(dos_names::plain_path(path), Links::Follow, file, real);
    if (is_gone(error))
        error = disk_->open(real, OpenFor::ReadWriteCreate, file);
    if (error == ENXIO)
        return "";  // there, but not a regular file: read as empty, left alone
    if (error != 0)
        fail_open(real, error);
    note_created(real);
    return read_whole(*file);
}

std::unique_ptr<OutputFile> DosFileSystem::open_output(const std::string& path,
                                                       WriteMode mode) {
    begin();
    opened_.opened(path);
    std::string real = resolve(dos_names::plain_path(path));
    const bool replace = mode == WriteMode::Replace || mode == WriteMode::ReplaceNoSync;
    std::unique_ptr<DiskFile> file;
    // An own name that this run has seen go (the old reply, removed at the
    // start) is made anew without a look first: an exclusive create opens
    // nothing that stands there, so what another program may have put
    // there since is left to the look below.
    if (!replace && gone_.erase(real) != 0) {
        const int error = disk_->open(real, OpenFor::CreateNew, file);
        if (error == 0)
            return std::make_unique<DiskOutput>(*disk_, std::move(file), "", real);
        if (error != EEXIST)
            fail_open(real, error);
    }
    // Not even opened: opening a device may act on it.
    FileInfo info;
    if (disk_->stat(real, info) == 0 && info.kind != FileKind::Regular &&
        info.kind != FileKind::Directory)
        throw ExecutionError(error::path_file_access_error);
    if (replace)
        return open_replacement(path, real, mode == WriteMode::Replace);
    if (int error = disk_->open(
            real, mode == WriteMode::Append ? OpenFor::Append : OpenFor::Truncate, file))
        fail_open(real, error);
    note_created(real);
    return std::make_unique<DiskOutput>(*disk_, std::move(file), "", real);
}

void DosFileSystem::remove(const std::string& path) {
    begin();
    const std::string normal = dos_names::plain_path(path);
    std::string real = resolve(normal);
    resolved_.erase(normal);
    if (int error = disk_->unlink(real); error != 0 && error != ENOENT)
        fail(error);
    if (is_owned(normal))
        gone_.insert(real);
    auto [dir, name] = split_path(real);
    auto cached = folded_.find(dir.empty() ? "." : dir);
    if (cached != folded_.end()) {
        auto entry = cached->second.find(upper(name));
        if (entry != cached->second.end() && entry->second == name)
            cached->second.erase(entry);
    }
}

void DosFileSystem::own_exactly(std::vector<std::string> names) {
    owned_ = std::move(names);
}

// ---------------------------------------------------------------------------
// Directories, locks and permissions.

FileInfo DosFileSystem::info(const std::string& path, Links links) {
    begin();
    FileInfo info;
    if (disk_->stat(resolve(dos_names::plain_path(path)), info, links) != 0)
        return FileInfo{};
    return info;
}

std::string DosFileSystem::real_dir_of(std::string_view prefix) {
    std::string dir = without_trailing_slash(dos_names::plain_path(prefix));
    return dir == "." ? std::string() : resolve_dir(dir);
}

int DosFileSystem::list_directory(std::string_view prefix,
                                  std::vector<DirEntry>& entries) {
    begin();
    entries.clear();
    int error =
        disk_->list(real_dir_of(prefix), [&](const std::string& name, FileKind kind) {
            entries.push_back({name, kind});
        });
    if (error != 0) {
        entries.clear();
        return error;
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return 0;
}

int DosFileSystem::make_directories(const std::string& path) {
    begin();
    const std::string plain = without_trailing_slash(dos_names::plain_path(path));
    std::string done = !plain.empty() && plain[0] == '/' ? "/" : "";
    std::size_t start = 0;
    int result = 0;
    while (start <= plain.size() && result == 0) {
        std::size_t end = plain.find('/', start);
        if (end == std::string::npos)
            end = plain.size();
        const std::string part = plain.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::string found = match_case(done, part);
        std::string next = join(done, found.empty() ? part : found);
        if (found.empty() && part != "." && part != "..") {
            int error = disk_->mkdir(next);
            if (error != 0 && error != EEXIST)
                result = error;
            else
                note_created(next);
        }
        FileInfo info;
        if (result == 0 &&
            (disk_->stat(next, info) != 0 || info.kind != FileKind::Directory))
            result = ENOTDIR;
        done = next;
    }
    // Directories came: what was resolved as missing may be there now.
    forget();
    return result;
}

int DosFileSystem::remove_directory(const std::string& path) {
    begin();
    const std::string real = without_trailing_slash(resolve(dos_names::plain_path(path)));
    int error = disk_->rmdir(real.empty() ? "." : real);
    // A directory went: nothing found in it or through it stands.
    forget();
    return error;
}

TakenLock DosFileSystem::take_lock(const std::string& path, const LockWait& wait,
                                   Links links, unsigned mode) {
    begin();
    const std::string real = resolve(dos_names::plain_path(path));
    TakenLock taken = disk_->lock(real, wait, links, mode);
    if (taken.opened)
        note_created(real);
    return taken;
}

bool DosFileSystem::may_write_into(std::string_view prefix) {
    begin();
    return disk_->access(real_dir_of(prefix), Access::WriteInto) == 0;
}

bool DosFileSystem::may_execute(const std::string& path) {
    begin();
    return disk_->access(resolve(dos_names::plain_path(path)), Access::Execute) == 0;
}

std::string DosFileSystem::real_path(const std::string& path) {
    begin();
    return resolve(dos_names::plain_path(path));
}

// ---------------------------------------------------------------------------
// The name rule.

// The directory and bare name an exists test searches for, false when it
// can find nothing: a bare name that is not a plain upper-case name, or a
// prefix that is not a directory's.
bool DosFileSystem::searched_name(std::string_view prefix, std::string_view bare,
                                  std::string& dir, std::string& name) const {
    if (!is_plain_name(bare) || upper(bare) != bare)
        return false;
    std::tie(dir, name) =
        split_path(dos_names::plain_path(std::string(prefix) + std::string(bare)));
    return name == bare;
}

bool DosFileSystem::is_owned(const std::string& path) const {
    return std::find(owned_.begin(), owned_.end(), path) != owned_.end();
}

// The file recorded as the last one opened, then opened for reading: only
// a regular file is read, anything else is a missing file.
std::unique_ptr<DiskFile> DosFileSystem::open_to_read(const std::string& path,
                                                      Links links) {
    opened_.opened(path);
    std::string real;
    std::unique_ptr<DiskFile> file;
    const int error = open_found(dos_names::plain_path(path), links, file, real);
    if (error == ENXIO)
        throw ExecutionError(error::file_not_found);
    if (error == ELOOP && links == Links::NoFollow)
        throw ExecutionError(error::path_file_access_error);
    if (error != 0)
        fail_open(real, error);
    return file;
}

// Opens for reading the file that `normal` (a plain path) stands for, by
// the choice resolve() makes, found by opening rather than by looking
// first: the exact name in its directory is opened at once, and only when
// nothing is there are the other spellings looked for. `real` is the path
// opened, or the one a file of this name would be made under. 0 or the
// errno value of the open.
int DosFileSystem::open_found(const std::string& normal, Links links,
                              std::unique_ptr<DiskFile>& file, std::string& real) {
    auto known = resolved_.find(normal);
    auto [dir, name] = split_path(normal);
    if (known != resolved_.end() || is_owned(normal) || name.empty()) {
        real = resolve(normal);
        return disk_->open(real, OpenFor::Read, file, links);
    }
    const std::string real_dir = dir.empty() ? std::string() : resolve_dir(dir);
    real = join(real_dir, name);
    int error = disk_->open(real, OpenFor::Read, file, links);
    // A final link refused without following it: what it leads to decides
    // whether the name is there, as a look would tell.
    const bool gone = is_gone(error) || (error == ELOOP && links == Links::NoFollow &&
                                         !exists_at_all(real));
    if (gone) {
        std::string found = match_case(real_dir, name, nullptr, /*exact_tried=*/true);
        if (!found.empty()) {
            real = join(real_dir, found);
            error = disk_->open(real, OpenFor::Read, file, links);
        }
    }
    if (error == 0)
        resolved_.emplace(normal, real);
    return error;
}

// The path as it stands on disk: tried exactly first, then component by
// component without regard to case. Components that match nothing are
// kept as built, so a new file gets the name the program made.
std::string DosFileSystem::resolve(const std::string& path) {
    if (path.empty() || is_owned(path))
        return path;
    auto known = resolved_.find(path);
    if (known != resolved_.end())
        return known->second;
    // The directory first, once per run, then the name in it: a path can
    // stand exactly as built only in a directory that does, and the
    // directories of a site usually stand in lower case while the programs
    // build their names in upper case, so trying the whole path first
    // would cost a failed look for each of them.
    auto [dir, name] = split_path(path);
    std::string real_dir = dir.empty() ? std::string() : resolve_dir(dir);
    if (name.empty())
        return real_dir.empty() || real_dir.back() == '/' ? real_dir : real_dir + "/";
    std::string found = match_case(real_dir, name);
    if (found.empty())
        return join(real_dir, name);
    return resolved_.emplace(path, join(real_dir, found)).first->second;
}

// Directories do not come and go during a run (but through
// make_directories and remove_directory, which forget), so each is
// resolved once.
const std::string& DosFileSystem::resolve_dir(const std::string& dir) {
    auto known = dirs_.find(dir);
    if (known != dirs_.end())
        return known->second;
    std::string real = dir == "/" ? dir : resolve(dir);
    return dirs_.emplace(dir, std::move(real)).first->second;
}

// The entry of `dir` that `part` stands for, by the choice of
// dos_names::pick_entry, or "" when there is none; `regular` (when given)
// tells whether that entry is a regular file. The first three spellings
// that rule prefers (exact, upper case, lower case) are tried with one
// stat each (`exact_tried`: the caller has tried the exact one and found
// nothing); only then is the directory read, once per run.
std::string DosFileSystem::match_case(const std::string& dir, const std::string& part,
                                      bool* regular, bool exact_tried) {
    if (regular)
        *regular = false;
    if (part.empty() || part == "." || part == "..")
        return "";
    auto there = [&](const std::string& name) {
        FileInfo info;
        if (disk_->stat(join(dir, name), info) != 0)
            return false;
        if (regular)
            *regular = info.kind == FileKind::Regular;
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
// upper-case form (the first in ascending order wins). Names in one case
// only are found by the probes above, so in a directory of many users'
// files, all written in upper case, this stays small.
const std::unordered_map<std::string, std::string>& DosFileSystem::mixed_case_names(
    const std::string& dir) {
    std::string key = dir.empty() ? "." : dir;
    auto cached = folded_.find(key);
    if (cached != folded_.end())
        return cached->second;
    std::unordered_map<std::string, std::string> names;
    disk_->list(key, [&](const std::string& entry, FileKind) {
        if (!dos_names::has_both_cases(entry))
            return;
        auto [at, added] = names.emplace(upper(entry), entry);
        if (!added && entry < at->second)
            at->second = entry;
    });
    return folded_.emplace(key, std::move(names)).first->second;
}

void DosFileSystem::note_created(const std::string& real) {
    auto [dir, name] = split_path(real);
    if (!dos_names::has_both_cases(name))
        return;
    auto cached = folded_.find(dir.empty() ? "." : dir);
    if (cached != folded_.end())
        cached->second.emplace(upper(name), name);
}

// An output file does not outlive its file system.
std::unique_ptr<OutputFile> DosFileSystem::open_replacement(const std::string& path,
                                                            const std::string& real,
                                                            bool sync) {
    auto [dir, name] = split_path(real);
    std::string temp = join(dir, temporary_template(name));
    std::unique_ptr<DiskFile> file;
    if (int error = disk_->make_temporary(temp, real, file))
        fail_open(real, error);
    note_created(real);
    return std::make_unique<DiskOutput>(
        *disk_, std::move(file), temp, real, [this, path] { opened_.rewritten(path); },
        sync);
}

// An open that failed: a missing directory is "Path not found"; a
// directory, or what is not a regular file, is a file access error.
void DosFileSystem::fail_open(const std::string& real, int error) {
    if (error == ENOENT) {
        std::string dir = split_path(real).first;
        if (!dir.empty() && !exists_at_all(dir))
            throw ExecutionError(error::path_not_found);
    }
    if (error == EISDIR || error == ENXIO)
        throw ExecutionError(error::path_file_access_error);
    fail(error);
}

}  // namespace quelvan
