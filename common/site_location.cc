/*
 * Chooses the directory a site lives in and words that choice for messages. locate_site tries its
 * sources in turn and returns at the first that answers; the flag and the variable reach it as
 * arguments, and site_variable is what reads the process environment. The disk is consulted only
 * when neither argument settles the matter.
 */
#include "common/site_location.h"

#include <cstdlib>

#include "common/disk.h"
#include "common/dos_names.h"

namespace quelvan {

namespace {

// A regular file named `name` in the current directory, in any case.
bool holds_file(Disk& disk, std::string_view name) {
    FileInfo info;
    // A name that exists exactly as given settles the question, even when it is a directory: other
    // spellings are then not looked for.
    if (disk.stat(std::string(name), info) == 0)
        return info.kind == FileKind::Regular;
    bool found = false;
    disk.list("", [&](const std::string& entry, FileKind) {
        // Keeps a hit from being undone by a later entry, the same name in another case, that is
        // no regular file.
        if (found || !dos_names::same_name(entry, name))
            return;
        FileInfo seen;
        found = disk.stat(entry, seen) == 0 && seen.kind == FileKind::Regular;
    });
    return found;
}

bool is_directory(Disk& disk, const std::string& path) {
    FileInfo info;
    return disk.stat(path, info) == 0 && info.kind == FileKind::Directory;
}

}  // namespace

SiteLocation locate_site(Disk& disk, const std::optional<std::string>& flag,
                         const std::optional<std::string>& variable,
                         std::string_view config_file) {
    // An empty flag still wins, unlike an empty variable; neither value is checked against the
    // disk.
    if (flag)
        return {*flag, SiteSource::Flag};
    if (variable && !variable->empty())
        return {*variable, SiteSource::Environment};
    if (holds_file(disk, config_file))
        return {".", SiteSource::CurrentDirectory};
    if (is_directory(disk, kDefaultSiteDirectory))
        return {kDefaultSiteDirectory, SiteSource::Default};
    return {".", SiteSource::CurrentDirectory};
}

std::optional<std::string> site_variable() {
    const char* value = std::getenv(kSiteVariable);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string site_source_words(SiteSource source) {
    switch (source) {
        case SiteSource::Flag:
            return "--site";
        case SiteSource::Environment:
            return kSiteVariable;
        case SiteSource::CurrentDirectory:
            break;
        case SiteSource::Default:
            return "the default";
    }
    return "the current directory";
}

}  // namespace quelvan
