#include "fakes/memory_files.h"

#include <algorithm>
#include <functional>

#include "common/dos_names.h"
#include "common/execution_error.h"
#include "common/text.h"

namespace quelvan::fakes {

namespace {

std::string normalize(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        path.erase(0, 2);
    }
    return path;
}

// Splits "a/b/c" into "a/b" and "c"; "c" into "" and "c".
std::pair<std::string, std::string> split_path(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// "DB/" and "DB" name the same directory.
std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// Writes go straight to the stored file, as appends to a real one reach
// the disk; a safe rewrite keeps the old bytes until it is closed.
class MemoryOutput : public OutputFile {
  public:
    MemoryOutput(std::map<std::string, std::string>& files, std::string path,
                 WriteMode mode, std::function<void()> replaced)
        : files_(files),
          path_(std::move(path)),
          replace_(mode == WriteMode::Replace || mode == WriteMode::ReplaceNoSync),
          replaced_(std::move(replaced)) {
        if (mode == WriteMode::Truncate)
            files_[path_].clear();
        else if (mode == WriteMode::Append)
            files_[path_];
    }
    ~MemoryOutput() override { close(); }
    void write(std::string_view bytes) override {
        if (!open_)
            throw ExecutionError(error::bad_file_name_or_number);
        if (replace_)
            pending_.append(bytes);
        else
            files_[path_].append(bytes);
    }
    void close() override {
        if (!open_)
            return;
        open_ = false;
        if (replace_) {
            files_[path_] = std::move(pending_);
            replaced_();
        }
    }
    void abandon() override { open_ = false; }

  private:
    std::map<std::string, std::string>& files_;
    std::string path_;
    bool replace_;
    std::string pending_;
    bool open_ = true;
    std::function<void()> replaced_;
};

}  // namespace

bool MemoryFiles::dir_exists(const std::string& dir) const {
    if (dir.empty() || dir == "." || dir == "/")
        return true;
    if (dirs.count(dir) != 0)
        return true;
    const std::string inside = dir + "/";
    auto in_dir = [&](const std::string& path) {
        return path.compare(0, inside.size(), inside) == 0;
    };
    auto file = files.lower_bound(inside);
    if (file != files.end() && in_dir(file->first))
        return true;
    auto sub = dirs.lower_bound(inside);
    return sub != dirs.end() && in_dir(*sub);
}

std::vector<std::string> MemoryFiles::entries(const std::string& dir,
                                              bool want_dirs) const {
    const std::string inside = dir.empty() ? "" : (dir == "/" ? "/" : dir + "/");
    std::vector<std::string> found;
    auto take = [&](const std::string& path, bool is_file) {
        if (path.compare(0, inside.size(), inside) != 0)
            return;
        std::string rest = path.substr(inside.size());
        std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            if (is_file && !want_dirs && !rest.empty())
                found.push_back(rest);
        } else if (want_dirs && slash > 0) {
            found.push_back(rest.substr(0, slash));
        }
    };
    for (const auto& [path, bytes] : files)
        take(path, true);
    for (const auto& path : dirs)
        take(path + "/", false);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<std::string> MemoryFiles::resolve_dir(const std::string& dir_in) const {
    std::string dir = without_trailing_slash(dir_in);
    if (dir.empty() || dir == "." || dir == "/")
        return dir == "." ? "" : dir;
    if (dir_exists(dir))
        return dir;
    auto [parent, name] = split_path(dir);
    if (dir.front() == '/' && parent.empty())
        parent = "/";
    auto real_parent = resolve_dir(parent);
    if (!real_parent)
        return std::nullopt;
    auto found = dos_names::pick_entry(entries(*real_parent, true), name);
    if (!found)
        return std::nullopt;
    return *real_parent == "/" ? "/" + *found : join(*real_parent, *found);
}

std::optional<std::string> MemoryFiles::resolve_file(const std::string& path_in) const {
    const std::string path = normalize(path_in);
    if (files.count(path) != 0)
        return path;
    if (std::find(owned_.begin(), owned_.end(), path) != owned_.end())
        return std::nullopt;
    auto [dir, name] = split_path(path);
    auto real_dir = resolve_dir(dir);
    if (!real_dir)
        return std::nullopt;
    auto found = dos_names::pick_entry(entries(*real_dir, false), name);
    if (!found)
        return std::nullopt;
    return join(*real_dir, *found);
}

std::string MemoryFiles::path_for_writing(const std::string& path_in) const {
    if (auto found = resolve_file(path_in))
        return *found;
    const std::string path = normalize(path_in);
    auto [dir, name] = split_path(path);
    auto real_dir = resolve_dir(dir);
    if (!real_dir)
        throw ExecutionError(error::path_not_found);
    if (name.empty())
        throw ExecutionError(error::path_file_access_error);
    return join(*real_dir, name);
}

bool MemoryFiles::exists(std::string_view prefix, std::string_view bare) {
    if (!is_plain_name(bare) || upper(bare) != bare)
        return false;
    return resolve_file(std::string(prefix) + std::string(bare)).has_value();
}

std::vector<std::string> MemoryFiles::find(std::string_view prefix,
                                           std::string_view pattern) {
    auto [dir, name_pattern] =
        split_path(normalize(std::string(prefix) + std::string(pattern)));
    std::vector<std::string> names;
    auto real_dir = resolve_dir(dir);
    if (!real_dir)
        return names;
    for (const auto& entry : entries(*real_dir, false)) {
        if (dos_names::matches_pattern(name_pattern, entry))
            names.push_back(dos_names::bare_name(entry));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string MemoryFiles::read_bytes(const std::string& path) {
    opened_.opened(path);
    auto found = resolve_file(path);
    if (!found) {
        auto dir = split_path(normalize(path)).first;
        throw ExecutionError(resolve_dir(dir) ? error::file_not_found
                                              : error::path_not_found);
    }
    return files.at(*found);
}

std::string MemoryFiles::read_or_create(const std::string& path) {
    opened_.opened(path);
    return files[path_for_writing(path)];
}

std::unique_ptr<OutputFile> MemoryFiles::open_output(const std::string& path,
                                                     WriteMode mode) {
    opened_.opened(path);
    return std::make_unique<MemoryOutput>(files, path_for_writing(path), mode,
                                          [this, path] { opened_.rewritten(path); });
}

void MemoryFiles::remove(const std::string& path) {
    if (auto found = resolve_file(path))
        files.erase(*found);
}

}  // namespace quelvan::fakes
