/*
 * Pure string work behind finding files by DOS names: it rewrites paths, compares and matches
 * names, and orders a directory's entries by how well they fit a name. pick_entry takes the front
 * of matching_entries, which filters with same_name and sorts by rank. No function keeps state, so
 * the calls may come in any order.
 */
#include "common/dos_names.h"

#include <algorithm>

#include "common/text.h"

namespace quelvan::dos_names {

namespace {

// Only a to z change; bytes outside ASCII stay as they are, so accented letters match only their
// own exact bytes.
char upper_char(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// How good an entry is for `name`: lower ranks first.
int rank(const std::string& entry, std::string_view name) {
    // The exact spelling is tested first, so a name already given in upper case ranks 0, not 1.
    if (entry == name)
        return 0;
    if (entry == upper(name))
        return 1;
    if (entry == lower(name))
        return 2;
    return 3;
}

}  // namespace

std::string with_slashes(std::string_view path) {
    std::string plain(path);
    std::replace(plain.begin(), plain.end(), '\\', '/');
    return plain;
}

std::string plain_path(std::string_view path) {
    std::string plain = with_slashes(path);
    // The size test guards plain[1]. "C:\X" becomes "/X" and "C:X" becomes "X", while "1:X" keeps
    // its prefix.
    if (plain.size() >= 2 && plain[1] == ':' &&
        ((plain[0] >= 'A' && plain[0] <= 'Z') || (plain[0] >= 'a' && plain[0] <= 'z')))
        plain.erase(0, 2);
    return plain;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_char(a[i]) != upper_char(b[i]))
            return false;
    }
    return true;
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
    // Backtracking to the last "*" only: every byte of the name is tried
    // against each star at most once, so long names stay cheap.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || upper_char(pattern[p]) == upper_char(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // The last star takes one more byte and the rest of the pattern starts again behind
            // it. With "*.TXT" and "a.b.txt", the first "." matches, "T" fails on "b", and the
            // star grows until it covers "a.b".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain, each standing for nothing: "A*" fits "A", but
    // "A?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string bare_name(std::string_view entry) {
    return upper(entry);
}

bool has_both_cases(std::string_view name) {
    bool has_upper = false, has_lower = false;
    for (char c : name) {
        has_upper |= c >= 'A' && c <= 'Z';
        has_lower |= c >= 'a' && c <= 'z';
    }
    return has_upper && has_lower;
}

std::vector<std::string> matching_entries(const std::vector<std::string>& entries,
                                          std::string_view name) {
    std::vector<std::string> found;
    for (const auto& entry : entries) {
        if (same_name(entry, name))
            found.push_back(entry);
    }
    // Byte order breaks ties, so the result does not depend on the order of the entries. For "Ab"
    // the order is "Ab", "AB", "ab", "aB".
    std::sort(found.begin(), found.end(),
              [&](const std::string& a, const std::string& b) {
                  int ra = rank(a, name), rb = rank(b, name);
                  return ra != rb ? ra < rb : a < b;
              });
    // unique drops only equal neighbours, so it has to follow the sort.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<std::string> pick_entry(const std::vector<std::string>& entries,
                                      std::string_view name) {
    auto found = matching_entries(entries, name);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

}  // namespace quelvan::dos_names
