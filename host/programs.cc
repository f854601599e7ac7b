/*
 * Joins the Programs interface to the real system, with a disk search and a child process.
 */
#include "host/programs.h"

#include "host/program_lookup.h"

namespace quelvan::host {

std::optional<std::string> SystemPrograms::find(std::string_view name) {
    // Kept in a local so that it outlives the search.
    auto files = files_();
    return find_program(files->disk(), name, dirs_);
}

ChildResult SystemPrograms::run(const std::string& path,
                                const std::vector<std::string>& args,
                                const ChildOutput& output, double time_limit) {
    return run_child(path, args, output, time_limit);
}

}  // namespace quelvan::host
