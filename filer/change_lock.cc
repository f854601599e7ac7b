/*
 * Reads QUELVAN.CFG afresh on each call to find the target's section, so that messages can show
 * the directory as written there. The check and the lock path rest on the target's own directory
 * instead, resolved to the one on disk; the section only supplies the wording and line number of a
 * refusal.
 */
#include "filer/change_lock.h"

#include "common/files.h"
#include "filer/site_paths.h"
#include "formats/lock_files.h"
#include "formats/quelvan_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

// The section of the target in QUELVAN.CFG as written, or null.
std::optional<ServerSection> written_section(FileSystem& files, const Target& target) {
    if (!files.exists("", kQuelvanConfigFile))
        return std::nullopt;
    ServerSettings settings = read_server_settings(files.read_lines(kQuelvanConfigFile));
    const ServerSection* section = find_section(settings, target.db.name);
    if (!section)
        return std::nullopt;
    // Returned as a copy, because the pointer leads into `settings`, which ends with this
    // function.
    return *section;
}

}  // namespace

std::string written_dir(FileSystem& files, const Target& target) {
    auto section = written_section(files, target);
    return section ? section->dir : target.db.dir;
}

std::string lock_for_change(FileSystem& files, const Target& target, double wait_seconds,
                            FileLock& lock) {
    auto section = written_section(files, target);
    std::string shown_dir = section ? section->dir : target.db.dir;
    std::optional<std::string> dir = real_directory(files, target.db.dir);
    if (!dir) {
        // The line number is added only when a section was found; otherwise the message names just
        // the file.
        std::string where = std::string(kQuelvanConfigFile) +
                            (section ? " line " + std::to_string(section->line_no) : "");
        return "the directory " + shown_dir + " of " + target.db.name + " (" + where +
               ") does not exist; create it (mkdir -p " + plain_prefix(shown_dir) +
               ") or correct " + kQuelvanConfigFile;
    }
    std::string bare = database_lock_file_name(target.db.name);
    std::string path = in_directory(*dir, bare);
    // Named as it stands on disk.
    return lock.acquire(files, path, files.real_path(path), wait_seconds);
}

}  // namespace quelvan::filer
