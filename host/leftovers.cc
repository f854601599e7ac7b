#include "host/leftovers.h"

#include <algorithm>

#include "common/execution_error.h"
#include "common/text.h"
#include "host/fd_io.h"

namespace quelvan::host {

namespace {

bool is_letter_or_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool all_letters_or_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_letter_or_digit);
}

// The length of the random part that the safe rewrite's mkstemp fills in.
constexpr std::size_t random_part = 6;

}  // namespace

bool is_leftover_of(std::string_view name, const std::string& call) {
    std::string head = "." + upper(call) + ".";
    if (call.empty() || name.size() <= head.size() ||
        upper(name.substr(0, head.size())) != head)
        return false;
    std::string_view rest = name.substr(head.size());
    std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 3)
        return false;
    std::string_view extension = rest.substr(0, dot);
    std::string_view random = rest.substr(dot + 1);
    return all_letters_or_digits(extension) && random.size() == random_part &&
           all_letters_or_digits(random);
}

void remove_leftovers(FileSystem& files, const std::string& prefix,
                      const std::string& call) {
    std::vector<std::string> found;
    try {
        found = files.find(prefix, "." + call + ".*");
    } catch (const ExecutionError&) {
        return;
    }
    for (const auto& name : found) {
        if (!is_leftover_of(name, call))
            continue;
        try {
            files.remove(prefix + name);
            log_line("removed the leftover temporary file " + prefix + name);
        } catch (const ExecutionError& error) {
            log_line("cannot remove the leftover temporary file " + prefix + name + ": " +
                     std::string(error_message(error.number())));
        }
    }
}

}  // namespace quelvan::host
