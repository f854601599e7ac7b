/*
 * Gives dbfile commands one wording for refusals, printed with their exit status returned, and for
 * failures, returned as text for the caller to use.
 */
#include "filer/site_commands.h"

#include "common/execution_error.h"
#include "common/files.h"

namespace quelvan::filer {

int refuse_change(Env& env, const std::vector<std::string>& problems) {
    // An empty list still prints the closing line and returns the refused status.
    for (const auto& problem : problems)
        env.console.line("dbfile: " + problem);
    env.console.line("dbfile: nothing was changed");
    return exit_status::refused;
}

std::string failure_text(const ExecutionError& failure) {
    return cat(error_message(failure.number()), " (error ", failure.number(), ")");
}

std::string failure_text_at(const ExecutionError& failure, FileSystem& files) {
    std::string text = failure_text(failure);
    if (!files.last_opened().empty())
        text += " at " + files.real_path(files.last_opened());
    return text;
}

}  // namespace quelvan::filer
