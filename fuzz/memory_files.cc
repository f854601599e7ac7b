/*
 * Keeps each file as one map entry from full path to bytes. Reads hand out a copy of the entry,
 * while writes gather in a MemoryOutput and reach the entry when that is closed or destroyed
 * without having been abandoned, so a reader sees the old bytes until then. The calls that open a
 * path also note it in last_opened_.
 */
#include "fuzz/memory_files.h"

#include "common/execution_error.h"
#include "common/text.h"

namespace quelvan::fuzz {

namespace {

// Collects the bytes and stores them on close; a Replace or Truncate file
// starts empty, an Append file after what is there.
class MemoryOutput : public OutputFile {
  public:
    MemoryOutput(std::string& target, bool keep) : target_(target) {
        if (keep)
            bytes_ = target;
    }
    ~MemoryOutput() override { close(); }
    void write(std::string_view bytes) override {
        if (open_)
            bytes_.append(bytes);
    }
    void close() override {
        if (!open_)
            return;
        open_ = false;
        target_ = bytes_;
    }
    void abandon() override { open_ = false; }

  private:
    // Refers into the map itself. std::map entries stay put when others come and go, but this one
    // must not be erased while the output is open.
    std::string& target_;
    std::string bytes_;
    bool open_ = true;
};

// DOS wildcards: "*" any run of characters, "?" any one.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == '*') {
        // skip runs up to name.size(), so "*" may take nothing or everything: "*.IDX" on "A.IDX"
        // fails at skip 0 and matches at skip 1.
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (matches(pattern.substr(1), name.substr(skip)))
                return true;
        }
        return false;
    }
    if (name.empty() || (pattern[0] != '?' && pattern[0] != name[0]))
        return false;
    return matches(pattern.substr(1), name.substr(1));
}

}  // namespace

bool MemoryFiles::exists(std::string_view prefix, std::string_view bare) {
    if (!is_plain_name(bare))
        return false;
    return files.count(std::string(prefix) + std::string(bare)) != 0;
}

std::vector<std::string> MemoryFiles::find(std::string_view prefix,
                                           std::string_view pattern) {
    std::vector<std::string> names;
    std::string dir(prefix);
    for (const auto& entry : files) {
        const std::string& path = entry.first;
        if (path.compare(0, dir.size(), dir) != 0)
            continue;
        // With prefix "DB/", "DB/TECH0.IDX" gives "TECH0.IDX"; a rest that still holds "/" lies
        // deeper and is left out.
        std::string bare = path.substr(dir.size());
        if (bare.find('/') == std::string::npos && matches(pattern, bare))
            names.push_back(bare);
    }
    return names;
}

std::string MemoryFiles::read_bytes(const std::string& path) {
    // Noted before the lookup, so that last_opened() names the file even when it is missing.
    last_opened_ = path;
    auto found = files.find(path);
    if (found == files.end())
        throw ExecutionError(error::file_not_found);
    return found->second;
}

std::string MemoryFiles::read_or_create(const std::string& path) {
    last_opened_ = path;
    return files[path];
}

std::unique_ptr<OutputFile> MemoryFiles::open_output(const std::string& path,
                                                     WriteMode mode) {
    last_opened_ = path;
    // A new path gets its empty entry here at once, and abandoning the output leaves that entry in
    // place.
    return std::make_unique<MemoryOutput>(files[path], mode == WriteMode::Append);
}

void MemoryFiles::remove(const std::string& path) {
    files.erase(path);
}

}  // namespace quelvan::fuzz
