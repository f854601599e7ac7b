// Reading a page of the web view in tests: the numbers of its table rows
// and whether it holds a text.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace quelvan::web {

// The file numbers of a page's table rows, in order.
inline std::vector<int> numbers(const std::string& body) {
    std::vector<int> found;
    const std::regex row("<tr><td class=\"n\">([0-9]+)</td>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), row);
         it != std::sregex_iterator(); ++it)
        found.push_back(std::stoi((*it)[1]));
    return found;
}

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace quelvan::web
