// Names for the rows of a parameterised test, built from the row's own
// text so that ctest lists each row by what it checks.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace quelvan::test {

// A command line as a test name: every character that is no letter or
// digit becomes '_' ("READ 1 5" gives READ_1_5; "" gives "empty").
inline std::string name_of_command(std::string_view command) {
    std::string name(command);
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    }
    return name.empty() ? "empty" : name;
}

// A phrase as a test name: its words run together, each with a capital
// first letter, a comma inside a number dropped ("door file of 10,000
// lines" gives DoorFileOf10000Lines).
inline std::string name_of_words(std::string_view words) {
    std::string name;
    bool start = true;
    for (char c : words) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) == 0) {
            start = start || c != ',';
            continue;
        }
        name += start ? static_cast<char>(std::toupper(u)) : c;
        start = false;
    }
    return name;
}

}  // namespace quelvan::test
