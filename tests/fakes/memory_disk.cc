/*
 * Runs file system calls on maps keyed by canonical path and reports failures as errno values. A
 * call turns its path into a key with key_of(), may lead it through links with follow(), asks
 * kind_at() what stands there, and then reads or changes the maps. Open files find their bytes by
 * key until the name goes, so a call that removes or moves a key has to tell them through
 * name_gone() or name_moved(). Open files and locks also change the disk in their destructors, so
 * the disk must outlive them.
 */
#include "fakes/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <vector>

namespace quelvan::fakes {

namespace {

// "db/tech" gives "db", "/db" gives "/", and "db" gives "", the key of the starting directory,
// which is_directory() accepts without an entry.
std::string parent_of(const std::string& key) {
    std::size_t slash = key.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : key.substr(0, slash);
}

// An empty `dir` must add no slash: "/db" in place of "db" would turn a relative key into an
// absolute one. The root already ends in its slash, so it gets no second one.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// What a directory's entries start with.
std::string inside(const std::string& dir) {
    return dir.empty() ? "" : (dir == "/" ? "/" : dir + "/");
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The next component of `key` below `dir`, or "" when `key` is not below it.
std::string child_of(const std::string& dir, const std::string& key) {
    const std::string start = inside(dir);
    // The size test shuts out the directory's own key. For `dir` "db" and `key` "db/tech/TECH.001"
    // the rest is "tech/TECH.001" and the result "tech".
    if (key.size() <= start.size() || !starts_with(key, start))
        return "";
    std::string rest = key.substr(start.size());
    return rest.substr(0, rest.find('/'));
}

// Reads and writes share the one position at_. After close() each call answers EBADF, but the
// object stays registered with the disk until it is destroyed.
class MemoryFile : public DiskFile, public MemoryDisk::OpenFile {
  public:
    MemoryFile(MemoryDisk& disk, std::string key, bool append)
        : OpenFile(disk, std::move(key)), append_(append) {}
    int read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        if (closed_)
            return EBADF;
        const std::string* file = bytes();
        // The end of the file is no error: `got` stays 0. The test also keeps copy() from
        // throwing, as it does for a position beyond the size.
        if (file == nullptr || at_ >= file->size())
            return 0;
        got = file->copy(buffer, size, at_);
        at_ += got;
        return 0;
    }
    int write(std::string_view bytes_written) override {
        if (closed_)
            return EBADF;
        std::string* file = bytes();
        // Neither an entry nor bytes of its own: the key left `files` without name_gone(), as when
        // a test erases it directly. The write makes the entry anew.
        if (file == nullptr)
            file = &disk_.files[key()];
        std::string& stored = *file;
        if (append_)
            at_ = stored.size();
        // The file may have been cut shorter than at_ through another open. The gap is filled with
        // zero bytes, which also keeps at_ in range for replace().
        if (stored.size() < at_)
            stored.resize(at_, '\0');
        // Overwrites what is there and lets the rest extend the file. With "abcdef" stored and at_
        // 4, writing "XYZ" replaces min(3, 2) = 2 bytes and leaves "abcdXYZ".
        stored.replace(at_, std::min(bytes_written.size(), stored.size() - at_),
                       bytes_written);
        at_ += bytes_written.size();
        if (disk_.files.count(key()) != 0)
            disk_.times[key()] = disk_.now;
        return 0;
    }
    int sync() override { return closed_ ? EBADF : 0; }
    int close() override {
        if (closed_)
            return EBADF;
        closed_ = true;
        return 0;
    }

  private:
    bool append_;
    std::size_t at_ = 0;
    bool closed_ = false;
};

class MemoryLock : public DiskLock {
  public:
    // Does not look for another holder. lock() must check `locked` first, or two locks would share
    // one entry and the first to be destroyed would release both.
    MemoryLock(MemoryDisk& disk, std::string key) : disk_(disk), key_(std::move(key)) {
        disk_.locked.insert(key_);
    }
    ~MemoryLock() override { disk_.locked.erase(key_); }

    // Locks in memory go by name, so the lock stands wherever its file
    // does.
    bool stands_at(const std::string& path) const override {
        return disk_.key_of(path) == key_ && disk_.files.count(key_) != 0;
    }

  private:
    MemoryDisk& disk_;
    std::string key_;
};

// `path` with "." and empty components dropped and ".." taken back ("/"
// above the root stays at the root).
std::string canonical(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // A ".." takes back a real component, is kept when a relative path has none left, and is
        // dropped at the root. So "a/../../b" becomes "../b", while "/../b" becomes "/b".
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(part);
    }
    std::string key = absolute ? "/" : "";
    for (const auto& part : parts)
        key = join(key, part);
    return key;
}

}  // namespace

MemoryDisk::OpenFile::OpenFile(MemoryDisk& disk, std::string key)
    : disk_(disk), key_(std::move(key)) {
    disk_.open_.by_key.emplace(key_, this);
}

MemoryDisk::OpenFile::~OpenFile() {
    // Several files can be open on one key, so the entry is found by its pointer. This relies on
    // key_ matching the key in by_key, which name_moved() keeps true.
    auto [first, last] = disk_.open_.by_key.equal_range(key_);
    for (auto at = first; at != last; ++at) {
        if (at->second == this) {
            disk_.open_.by_key.erase(at);
            break;
        }
    }
}

std::string* MemoryDisk::OpenFile::bytes() {
    // Own bytes come first, since a new file may by now stand under the old name.
    if (own_)
        return &*own_;
    auto file = disk_.files.find(key_);
    return file == disk_.files.end() ? nullptr : &file->second;
}

// Must run before the entry leaves `files`, as the bytes are copied from there. A file that
// already has its own bytes keeps them, and a key with no regular file gives empty ones.
void MemoryDisk::name_gone(const std::string& key) {
    auto file = files.find(key);
    auto [first, last] = open_.by_key.equal_range(key);
    for (auto at = first; at != last; ++at) {
        if (!at->second->own_)
            at->second->own_ = file == files.end() ? std::string() : file->second;
    }
}

void MemoryDisk::name_moved(const std::string& from, const std::string& to) {
    auto [first, last] = open_.by_key.equal_range(from);
    // Gathered first because the loop below erases from and adds to by_key, which would disturb a
    // walk over the same range. Files with their own bytes stay behind: they no longer belong to
    // the name.
    std::vector<OpenFile*> moved;
    for (auto at = first; at != last; ++at) {
        if (!at->second->own_)
            moved.push_back(at->second);
    }
    for (OpenFile* file : moved) {
        auto [begin, end] = open_.by_key.equal_range(from);
        for (auto at = begin; at != end; ++at) {
            if (at->second == file) {
                open_.by_key.erase(at);
                break;
            }
        }
        file->key_ = to;
        open_.by_key.emplace(to, file);
    }
}

std::string MemoryDisk::key_of(const std::string& path) const {
    if (!path.empty() && path[0] == '/')
        return canonical(path);
    return canonical(join(cwd_, path));
}

bool MemoryDisk::holds_anything(const std::string& key) const {
    // The search starts at "db/" and not at "db", because a sibling such as "db-x" sorts between
    // the two and would hide what lies below. From "db/" on, the first key decides.
    const std::string start = inside(key);
    auto below = [&](const auto& keys) {
        auto at = keys.lower_bound(start);
        if (at == keys.end())
            return false;
        // Sets yield the key itself and maps a pair, so each branch is compiled only for its own
        // kind.
        if constexpr (std::is_same_v<std::decay_t<decltype(*at)>, std::string>)
            return starts_with(*at, start) && *at != start;
        else
            return starts_with(at->first, start) && at->first != start;
    };
    return below(files) || below(dirs) || below(links) || below(others);
}

bool MemoryDisk::is_directory(const std::string& key) const {
    return key.empty() || key == "/" || dirs.count(key) != 0 || holds_anything(key);
}

// The first match wins. A key in `files` counts as a regular file even if a test also stored
// something below it.
FileKind MemoryDisk::kind_at(const std::string& key) const {
    if (files.count(key) != 0)
        return FileKind::Regular;
    if (links.count(key) != 0)
        return FileKind::Link;
    if (others.count(key) != 0)
        return FileKind::Other;
    if (is_directory(key))
        return FileKind::Directory;
    return FileKind::None;
}

std::string MemoryDisk::follow(const std::string& key, int& error) const {
    std::string at = key;
    // The last round can only follow, not return, so a chain of seven links resolves and one of
    // eight gives ELOOP, loop or not.
    for (int hops = 0; hops < 8; ++hops) {
        auto link = links.find(at);
        if (link == links.end())
            return at;
        const std::string& target = link->second;
        // A relative target starts at the link's own directory: "db/cur" pointing to "../x/f"
        // gives "db/../x/f", which becomes "x/f".
        at = canonical(!target.empty() && target[0] == '/' ? target
                                                           : join(parent_of(at), target));
    }
    error = ELOOP;
    return at;
}

int MemoryDisk::directory_error(const std::string& key) const {
    FileKind kind = kind_at(key);
    if (kind == FileKind::Directory)
        return 0;
    return kind == FileKind::None ? ENOENT : ENOTDIR;
}

int MemoryDisk::parent_error(const std::string& key) const {
    return directory_error(parent_of(key));
}

// Call it after the entry is erased, or the entry itself would still count as content. One level
// is enough: "db/tech" in `dirs` makes "db" exist too.
void MemoryDisk::keep_parent(const std::string& key) {
    std::string parent = parent_of(key);
    if (!parent.empty() && parent != "/" && !holds_anything(parent))
        dirs.insert(parent);
}

void MemoryDisk::erase_entry(const std::string& key) {
    // Comes first, while the bytes that open files take over are still stored.
    name_gone(key);
    files.erase(key);
    links.erase(key);
    others.erase(key);
    dirs.erase(key);
    times.erase(key);
    modes.erase(key);
}

int MemoryDisk::stat(const std::string& path, FileInfo& info, Links follow_links) {
    std::string key = key_of(path);
    // Checked before links are followed, so a path below a regular file gives ENOTDIR and one
    // below a missing directory ENOENT.
    if (int error = parent_error(key); error != 0 && !key.empty() && key != "/")
        return error;
    if (follow_links == Links::Follow) {
        int error = 0;
        key = follow(key, error);
        if (error != 0)
            return error;
    }
    FileKind kind = kind_at(key);
    if (kind == FileKind::None)
        return ENOENT;
    info.kind = kind;
    info.special = kind == FileKind::Other ? Special::Fifo : Special::None;
    auto file = files.find(key);
    info.size = file == files.end() ? 0 : file->second.size();
    auto time = times.find(key);
    info.modified = time == times.end() ? 0 : time->second;
    auto mode = modes.find(key);
    info.mode = mode != modes.end() ? mode->second
                                    : (kind == FileKind::Directory
                                           ? 0755u
                                           : (kind == FileKind::Link ? 0777u : 0644u));
    return 0;
}

int MemoryDisk::list(
    const std::string& dir,
    const std::function<void(const std::string& name, FileKind kind)>& visit) {
    const std::string key = key_of(dir);
    if (int error = directory_error(key))
        return error;
    // Collects each name once and in sorted order, however many keys lie below it. As `visit` runs
    // on this copy, it may change the disk.
    std::map<std::string, FileKind> entries;
    auto add = [&](const std::string& entry_key, FileKind entry_kind) {
        std::string child = child_of(key, entry_key);
        if (child.empty())
            return;
        // Listing "db", the key "db/tech/TECH.001" has 16 characters against 3 + 4 for "db/" and
        // "tech". It lies deeper, so "tech" is reported as a directory.
        const bool direct = entry_key.size() == inside(key).size() + child.size();
        entries.emplace(child, direct ? entry_kind : FileKind::Directory);
    };
    for (const auto& [entry, bytes] : files)
        add(entry, FileKind::Regular);
    for (const auto& entry : dirs)
        add(entry, FileKind::Directory);
    for (const auto& [entry, target] : links)
        add(entry, FileKind::Link);
    for (const auto& entry : others)
        add(entry, FileKind::Other);
    for (const auto& [name, entry_kind] : entries)
        visit(name, entry_kind);
    return 0;
}

int MemoryDisk::open(const std::string& path, OpenFor how,
                     std::unique_ptr<DiskFile>& file, Links follow_links, unsigned mode) {
    std::string key = key_of(path);
    // O_EXCL: any entry, a link too, takes the name.
    if (how == OpenFor::CreateNew &&
        (links.count(key) != 0 || kind_at(key) != FileKind::None))
        return EEXIST;
    if (links.count(key) != 0 && follow_links == Links::NoFollow)
        return ELOOP;
    int error = 0;
    // The target of a link need not exist: a file is then made at the target, and it is the
    // target's directory that must be there.
    key = follow(key, error);
    if (error != 0)
        return error;
    if (int parent = parent_error(key))
        return parent;
    switch (kind_at(key)) {
        case FileKind::Directory:
            return EISDIR;
        case FileKind::Other:
            return ENXIO;
        case FileKind::None:
            if (how == OpenFor::Read)
                return ENOENT;
            files[key];
            times[key] = now;
            // Only a mode other than the default is recorded: 0666 under umask 022 gives 0644 and
            // leaves no entry, while 0600 is stored.
            if ((mode & ~umask & 07777) != 0644)
                modes[key] = mode & ~umask & 07777;
            break;
        default:
            break;
    }
    if (how == OpenFor::Truncate) {
        // Emptied in place, so other files open on this key see it empty too.
        files[key].clear();
        times[key] = now;
    }
    file = std::make_unique<MemoryFile>(*this, key, how == OpenFor::Append);
    return 0;
}

int MemoryDisk::make_temporary(std::string& path_template, const std::string& like,
                               std::unique_ptr<DiskFile>& file) {
    const std::string kRandom = "XXXXXX";
    if (path_template.size() < kRandom.size() ||
        path_template.compare(path_template.size() - kRandom.size(), kRandom.size(),
                              kRandom) != 0)
        return EINVAL;
    const std::string stem =
        path_template.substr(0, path_template.size() - kRandom.size());
    std::string key;
    std::string made;
    do {
        char random[8];
        // The remainder keeps the number to five digits, so the name replaces the six X's one for
        // one: "db/outXXXXXX" becomes "db/outT00001". Names already taken are passed over.
        std::snprintf(random, sizeof random, "T%05ld", ++temporaries_ % 100000);
        made = stem + random;
        key = key_of(made);
    } while (kind_at(key) != FileKind::None);
    if (int parent = parent_error(key))
        return parent;
    FileInfo old;
    const bool like_regular =
        stat(like, old, Links::Follow) == 0 && old.kind == FileKind::Regular;
    files[key];
    times[key] = now;
    // The new file takes the mode of `like` when that is a regular file, as it is and without the
    // umask.
    unsigned mode = like_regular ? old.mode : (0666 & ~umask);
    if (mode != 0644)
        modes[key] = mode;
    // Set only once nothing can fail with an error any more, so after an error the caller still
    // has its template.
    path_template = made;
    file = std::make_unique<MemoryFile>(*this, key, false);
    return 0;
}

int MemoryDisk::rename(const std::string& from, const std::string& to) {
    const std::string source = key_of(from), target = key_of(to);
    FileKind kind = kind_at(source);
    if (kind == FileKind::None)
        return parent_error(source) != 0 ? parent_error(source) : ENOENT;
    if (int parent = parent_error(target))
        return parent;
    // Has to come before the target is erased, which here would be the source itself.
    if (source == target)
        return 0;
    FileKind there = kind_at(target);
    if (kind == FileKind::Directory) {
        // Directories are not moved: nothing the programs do needs it.
        return EXDEV;
    }
    if (there == FileKind::Directory)
        return EISDIR;
    // Files open on the old target take their bytes now, before the new ones are stored under that
    // key.
    erase_entry(target);
    if (kind == FileKind::Regular) {
        files[target] = std::move(files[source]);
        // Must precede erase_entry(source), whose name_gone() would otherwise leave the open files
        // with the moved-from string.
        name_moved(source, target);
    } else if (kind == FileKind::Link)
        links[target] = links[source];
    else
        others.insert(target);
    if (auto time = times.find(source); time != times.end())
        times[target] = time->second;
    if (auto mode = modes.find(source); mode != modes.end())
        modes[target] = mode->second;
    erase_entry(source);
    keep_parent(source);
    return 0;
}

int MemoryDisk::exchange(const std::string& a, const std::string& b) {
    const std::string first = key_of(a), second = key_of(b);
    if (kind_at(first) == FileKind::None || kind_at(second) == FileKind::None)
        return ENOENT;
    // Only regular files are swapped; anything else is a file system that
    // cannot, as the caller must expect of a real one.
    if (kind_at(first) != FileKind::Regular || kind_at(second) != FileKind::Regular)
        return EINVAL;
    std::swap(files[first], files[second]);
    // Open files follow their bytes to the other name. The detour through a third key keeps the
    // two groups apart: without it, the second move would carry both.
    name_moved(first, "\x01swapped");
    name_moved(second, first);
    name_moved("\x01swapped", second);
    auto swap_in = [&](auto& map) {
        auto x = map.find(first), y = map.find(second);
        // The values are copied out before the erasing, which ends the iterators. A side without
        // an entry leaves the other without one, so defaults are swapped as well.
        auto x_value = x == map.end() ? std::nullopt : std::optional(x->second);
        auto y_value = y == map.end() ? std::nullopt : std::optional(y->second);
        map.erase(first);
        map.erase(second);
        if (y_value)
            map[first] = *y_value;
        if (x_value)
            map[second] = *x_value;
    };
    swap_in(times);
    swap_in(modes);
    return 0;
}

int MemoryDisk::unlink(const std::string& path) {
    const std::string key = key_of(path);
    switch (kind_at(key)) {
        case FileKind::None:
            return parent_error(key) != 0 ? parent_error(key) : ENOENT;
        case FileKind::Directory:
            return EISDIR;
        default:
            // A link is not followed: the link goes and its target stays.
            erase_entry(key);
            keep_parent(key);
            return 0;
    }
}

int MemoryDisk::mkdir(const std::string& path, unsigned mode) {
    const std::string key = key_of(path);
    if (kind_at(key) != FileKind::None)
        return EEXIST;
    if (int parent = parent_error(key))
        return parent;
    dirs.insert(key);
    times[key] = now;
    if ((mode & ~umask & 07777) != 0755)
        modes[key] = mode & ~umask & 07777;
    return 0;
}

int MemoryDisk::rmdir(const std::string& path) {
    const std::string key = key_of(path);
    if (int error = directory_error(key))
        return error;
    if (key.empty() || key == "/" || key == cwd_)
        return EBUSY;
    if (holds_anything(key))
        return ENOTEMPTY;
    // Drops the time and mode too, so a directory made later under this name does not inherit
    // them.
    erase_entry(key);
    keep_parent(key);
    return 0;
}

TakenLock MemoryDisk::lock(const std::string& path, const LockWait& wait,
                           Links follow_links, unsigned mode) {
    TakenLock taken;
    std::unique_ptr<DiskFile> file;
    taken.error = open(path, OpenFor::ReadWriteCreate, file, follow_links, mode);
    if (taken.error != 0)
        return taken;
    // Tells the caller that the file was opened, or made, even when the lock itself is then
    // refused.
    taken.opened = true;
    int error = 0;
    // The lock goes by the key the links lead to, so different spellings and links to one file
    // compete for the same lock.
    const std::string key = follow(key_of(path), error);
    if (locked.count(key) != 0) {
        // Nothing in a test can let it go while this waits: a wait until
        // it is released asks the waiter once, then would wait for good.
        if (wait.kind != LockWait::Kind::UntilReleased)
            taken.error = EWOULDBLOCK;
        else if (wait.keep_waiting && !wait.keep_waiting())
            taken.error = EINTR;
        else
            taken.error = EDEADLK;
        return taken;
    }
    taken.lock = std::make_unique<MemoryLock>(*this, key);
    return taken;
}

int MemoryDisk::access(const std::string& path, Access what) {
    FileInfo info;
    if (int error = stat(path, info, Links::Follow))
        return error;
    if (what == Access::WriteInto) {
        if (info.kind != FileKind::Directory)
            return ENOTDIR;
        // Making or removing entries takes both write and search permission: 0755 has the two bits
        // of 0300, while 0555 lacks write and gives EACCES.
        return (info.mode & 0300) == 0300 ? 0 : EACCES;
    }
    return (info.mode & 0100) != 0 ? 0 : EACCES;
}

int MemoryDisk::chdir(const std::string& path) {
    FileInfo info;
    if (int error = stat(path, info, Links::Follow))
        return error;
    if (info.kind != FileKind::Directory)
        return ENOTDIR;
    // key_of() still reads the old cwd_ here, so a relative path counts from there: "../x" from
    // "db" gives "x".
    cwd_ = key_of(path);
    return 0;
}

}  // namespace quelvan::fakes
