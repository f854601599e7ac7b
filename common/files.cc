/*
 * Builds the line calls on a file system's virtual reads and opens. Beside them stands a short
 * stack of paths: an open pushes, a completed rewrite pops, and the top is the last file opened.
 */
#include "common/files.h"

namespace quelvan {

std::vector<std::string> FileSystem::read_lines(const std::string& path) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    splitter.feed(read_bytes(path), keep);
    splitter.finish(keep);
    return lines;
}

std::unique_ptr<InputFile> FileSystem::open_existing(std::string_view prefix,
                                                     std::string_view bare) {
    if (!exists(prefix, bare))
        return nullptr;
    return open_input(std::string(prefix) + std::string(bare));
}

std::optional<std::vector<std::string>> FileSystem::read_lines_if_exists(
    std::string_view prefix, std::string_view bare) {
    auto in = open_existing(prefix, bare);
    if (!in)
        return std::nullopt;
    return lines_of(*in);
}

void OpenedFiles::opened(const std::string& path) {
    // Only the newest few can ever come back, and only those of one
    // read-and-rewrite each.
    constexpr std::size_t kKept = 16;
    // At 16 paths the oldest goes, which leaves last() unaffected.
    if (paths_.size() == kKept)
        paths_.erase(paths_.begin());
    paths_.push_back(path);
}

void OpenedFiles::rewritten(const std::string& path) {
    // Pops the read's entry and the rewrite's alike: A, B, B becomes A. The oldest entry stays
    // even when it matches, so last() still names a file.
    while (paths_.size() > 1 && paths_.back() == path)
        paths_.pop_back();
}

const std::string& OpenedFiles::last() const {
    static const std::string none;
    return paths_.empty() ? none : paths_.back();
}

void FileSystem::replace_lines(const std::string& path,
                               const std::vector<std::string>& lines) {
    auto out = open_output(path, WriteMode::Replace);
    for (const auto& line : lines)
        out->line(line);
    // Closed explicitly, since destruction alone would complete the file quietly and hide a
    // failure.
    out->close();
}

}  // namespace quelvan
