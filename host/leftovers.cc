/*
 * Removes temporary files that an interrupted rewrite left for one user. remove_leftovers lists
 * candidates with a wide pattern and lets is_leftover_of decide on each. That decision rests on
 * the name alone, so it cannot tell a leftover from a rewrite still in progress; the caller must
 * hold the user's lock.
 */
#include "host/leftovers.h"

#include "common/execution_error.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "host/fd_io.h"

namespace quelvan::host {

bool is_leftover_of(std::string_view name, const std::string& call,
                    formats::SiteFolder folder) {
    // A temporary file for CALL + a name ending that the table of site
    // files gives to a file of one user's sessions in `folder`.
    auto target = replaced_by_temporary(name);
    // With an empty callsign a bare suffix would match, and the file would belong to no user.
    if (call.empty() || !target)
        return false;
    const std::string upper_target = upper(*target);
    const std::string upper_call = upper(call);
    for (const auto& suffix : formats::user_session_suffixes(folder)) {
        // The whole name must be equal, so a callsign that only begins another one does not claim
        // the other user's files.
        if (upper_target == upper_call + suffix)
            return true;
    }
    return false;
}

bool is_leftover_of(std::string_view name, const std::string& call) {
    return is_leftover_of(name, call, formats::SiteFolder::Site) ||
           is_leftover_of(name, call, formats::SiteFolder::Door);
}

void remove_leftovers(FileSystem& files, const std::string& prefix,
                      const std::string& call, formats::SiteFolder folder) {
    std::vector<std::string> found;
    try {
        found = files.find(prefix, "." + call + ".*");
    } catch (const ExecutionError&) {
        // A directory that cannot be listed ends the clean-up without a log line.
        return;
    }
    for (const auto& name : found) {
        if (!is_leftover_of(name, call, folder))
            continue;
        // Caught for each file, so one that cannot be removed does not keep the rest from being
        // tried.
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
