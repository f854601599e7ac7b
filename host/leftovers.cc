#include "host/leftovers.h"

#include <algorithm>

#include "common/execution_error.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "host/fd_io.h"

namespace quelvan::host {

namespace {

bool all_letters_or_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_letter_or_digit);
}

}  // namespace

bool is_leftover_of(std::string_view name, const std::string& call) {
    // A temporary file for CALL.EXT, the extension one to three letters or
    // digits: the reply or a state file of this user.
    auto target = replaced_by_temporary(name);
    const std::string head = upper(call) + ".";
    if (call.empty() || !target || target->size() <= head.size() ||
        upper(target->substr(0, head.size())) != head)
        return false;
    std::string_view extension = target->substr(head.size());
    return extension.size() <= 3 && all_letters_or_digits(extension);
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
