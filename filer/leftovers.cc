/*
 * Lists a directory, picks the temporary names whose final name is among the targets, and unlinks
 * those that are regular files, passing over whatever it cannot list, examine or remove.
 */
#include "filer/leftovers.h"

#include <vector>

#include "common/files.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "filer/site_paths.h"

namespace quelvan::filer {

void remove_own_leftovers(Env& env, const std::string& dir,
                          const std::set<std::string>& targets) {
    std::optional<std::string> real = real_directory(env.files, dir);
    std::vector<DirEntry> entries;
    if (!real || env.files.list_directory(*real, entries) != 0)
        return;
    for (const auto& entry : entries) {
        auto target = replaced_by_temporary(entry.name);
        // The final name is raised to upper case to meet the targets, so a target given in lower
        // case would match nothing.
        if (!target || !targets.count(upper(*target)))
            continue;
        std::string path = in_directory(*real, entry.name);
        FileInfo info;
        if (env.files.disk().stat(path, info, Links::NoFollow) != 0 ||
            info.kind != FileKind::Regular)
            continue;
        if (env.files.disk().unlink(path) == 0)
            env.console.line("dbfile: removed the leftover temporary file " + path);
    }
}

}  // namespace quelvan::filer
