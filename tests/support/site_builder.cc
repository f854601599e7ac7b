/*
 * Collects the files of a test site in a map from relative path to bytes, then writes them to a
 * real directory or into an in-memory file system. The setters for particular files go through
 * file(), so a later entry for the same path replaces the earlier one; a key ending in "/" stands
 * for an empty directory. DatabaseFiles keeps its entries to itself until write_into hands them to
 * a SiteBuilder, which has to happen before the site is laid out. snapshot_of reads a directory
 * back into the same form, so the two maps can be compared.
 */
#include "support/site_builder.h"

#include <algorithm>
#include <filesystem>

namespace quelvan::test {

namespace fs = std::filesystem;

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string index_line(std::string_view tag, std::string_view call,
                       std::string_view subject) {
    std::string line = std::string(tag) + "   " + std::string(call) + ",";
    // Pads only, never cuts: a tag of 4 and a call of 6 make 4 + 3 + 6 + 1 = 14 characters, so 8
    // blanks follow. At 22 or more the subject comes straight after the comma.
    if (line.size() < 22)
        line.resize(22, ' ');
    return line + std::string(subject);
}

std::string read_state_text(std::string_view owner, std::string_view db,
                            const std::vector<std::string>& entries) {
    return crlf(join({{std::string(owner), std::string(db)}, entries}));
}

std::string listing_state_text(std::string_view owner, std::string_view db,
                               const std::vector<std::string>& lines) {
    return crlf(join({{std::string(owner), std::string(db)}, lines}));
}

SiteBuilder& SiteBuilder::file(std::string path, std::string bytes) {
    files_[std::move(path)] = std::move(bytes);
    return *this;
}

SiteBuilder& SiteBuilder::dir(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    files_[std::move(path)] = "";
    return *this;
}

// Erases both spellings, as the caller need not say whether the path was a file or a directory.
// Entries below a directory stay, and an unknown path changes nothing.
SiteBuilder& SiteBuilder::without(const std::string& path) {
    files_.erase(path);
    files_.erase(path + "/");
    return *this;
}

SiteBuilder& SiteBuilder::quelvan_cfg(const std::vector<std::string>& lines) {
    return file("QUELVAN.CFG", crlf(lines));
}

SiteBuilder& SiteBuilder::vorlen_cfg(const std::vector<std::string>& lines) {
    return file("VORLEN.CFG", crlf(lines));
}

SiteBuilder& SiteBuilder::door_file(std::string_view door_dir, std::string_view user,
                                    const std::vector<std::string>& lines) {
    return file(std::string(door_dir) + std::string(user) + ".BAT", crlf(lines));
}

SiteBuilder& SiteBuilder::index(std::string_view base, int digit,
                                const std::vector<std::string>& lines) {
    return file(std::string(base) + std::to_string(digit) + ".IDX", crlf(lines));
}

void SiteBuilder::put_into(fakes::MemoryFiles& memory) const {
    for (const auto& [path, bytes] : files_) {
        // The memory file system keeps directory names without the closing slash, so it is cut off
        // here.
        if (!path.empty() && path.back() == '/')
            memory.dirs.insert(path.substr(0, path.size() - 1));
        else
            memory.files[path] = bytes;
    }
}

DatabaseFiles& DatabaseFiles::add(int number, std::string line, std::string text) {
    this->line(number, std::move(line));
    return data(number, std::move(text));
}

DatabaseFiles& DatabaseFiles::line(int number, std::string line) {
    // Number 305 goes to index file 3, place 5, so that list grows to at least 6 lines. Numbers
    // must not be negative: the remainder would become a huge position.
    auto& lines = index_[number / 100];
    const auto at = static_cast<std::size_t>(number % 100);
    if (lines.size() <= at)
        lines.resize(at + 1);
    lines[at] = std::move(line);
    return *this;
}

DatabaseFiles& DatabaseFiles::data(int number, std::string text) {
    data_[number] = std::move(text);
    return *this;
}

void DatabaseFiles::write_into(SiteBuilder& site) const {
    for (const auto& [digit, lines] : index_)
        site.index(dir_ + name_, digit, lines);
    for (const auto& [number, text] : data_) {
        std::string tag = std::to_string(number);
        // Pads the tag to three digits: 7 gives "007", while 1234 stays as it is. The min keeps
        // the unsigned subtraction from wrapping round for tags longer than three.
        tag.insert(0, 3 - std::min<std::size_t>(3, tag.size()), '0');
        site.file(dir_ + name_ + "." + tag, text);
    }
}

SiteBuilder& SiteBuilder::newest(std::string_view db, std::string_view first_line) {
    return file("LAST" + std::string(db), std::string(first_line) + "\r\n");
}

SiteBuilder& SiteBuilder::read_state(std::string_view user, std::string_view owner,
                                     std::string_view db,
                                     const std::vector<std::string>& entries) {
    return file(std::string(user) + ".NXT", read_state_text(owner, db, entries));
}

SiteBuilder& SiteBuilder::listing_state(std::string_view user, std::string_view owner,
                                        std::string_view db,
                                        const std::vector<std::string>& lines) {
    return file(std::string(user) + ".MOR", listing_state_text(owner, db, lines));
}

void SiteBuilder::lay_out(const TempDir& root, std::string_view under) const {
    std::string prefix(under);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    for (const auto& [path, bytes] : files_) {
        if (!path.empty() && path.back() == '/')
            root.mkdir(prefix + path);
        else
            root.write(prefix + path, bytes);
    }
}

FileMap DiskSite::files() const {
    return snapshot_of(dir.path());
}

FileMap snapshot_of(const std::string& root) {
    FileMap files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        // A directory gets an entry only when it is wholly empty. One that holds just an empty
        // subdirectory is not listed itself; the subdirectory's entry, such as "a/b/", implies it.
        if (entry.is_regular_file())
            files[name] = slurp(entry.path().string());
        else if (entry.is_directory() && fs::is_empty(entry.path()))
            files[name + "/"] = "";
    }
    return files;
}

}  // namespace quelvan::test
