#include "filer/site_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace quelvan::filer {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir == ".")
        return std::string(name);
    if (!dir.empty() && dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

}  // namespace

std::string plain_prefix(std::string_view prefix) {
    std::string plain(prefix);
    std::replace(plain.begin(), plain.end(), '\\', '/');
    if (plain.size() >= 2 && plain[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(plain[0])))
        plain.erase(0, 2);
    return plain;
}

std::optional<std::string> real_entry(const std::string& dir, std::string_view bare) {
    std::string exact = join(dir, bare);
    struct stat info {};
    if (::lstat(exact.c_str(), &info) == 0)
        return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle)
        return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(handle.get())) {
        std::string_view name = entry->d_name;
        // The first in byte order wins, so that the answer never depends on
        // the order in which the directory lists its entries.
        if (same_ignoring_case(name, bare) && (!found || join(dir, name) < *found))
            found = join(dir, name);
    }
    return found;
}

std::optional<std::string> real_directory(std::string_view prefix) {
    std::string plain = plain_prefix(prefix);
    std::string path = !plain.empty() && plain[0] == '/' ? "/" : ".";
    std::size_t start = 0;
    while (start < plain.size()) {
        std::size_t end = plain.find('/', start);
        if (end == std::string::npos)
            end = plain.size();
        std::string_view part = std::string_view(plain).substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        std::optional<std::string> next =
            part == ".." ? std::optional<std::string>(join(path, ".."))
                         : real_entry(path, part);
        if (!next || !is_directory(*next))
            return std::nullopt;
        path = *next;
    }
    return is_directory(path) ? std::optional<std::string>(path) : std::nullopt;
}

}  // namespace quelvan::filer
