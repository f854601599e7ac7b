/*
 * Moves the process into the site directory and checks that it is a site before its settings are
 * used. open_site goes through enter_located_site first, since the configuration files are then
 * looked for in the working directory. A step that fails here throws SiteRefused, while a bad line
 * in the settings is only logged. The working directory and the user ids belong to the whole
 * process, and nothing here puts them back when a later step throws.
 */
#include "host/site.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/site_location.h"
#include "formats/quelvan_config.h"
#include "formats/vorlen_config.h"
#include "host/fd_io.h"

namespace quelvan::host {

namespace {

// The configuration files missing from the working directory, as a text
// ("" when both are there).
std::string missing_configuration(FileSystem& files) {
    std::string missing;
    for (const char* name : {formats::kQuelvanConfigFile, formats::kVorlenConfigFile}) {
        if (!files.exists("", name))
            missing += std::string(missing.empty() ? "" : " and ") + name;
    }
    return missing;
}

}  // namespace

std::string enter_located_site(FileSystem& files, const SiteRequest& request) {
    SiteLocation site = locate_site(files.disk(), request.flag, request.variable,
                                    formats::kQuelvanConfigFile);
    std::string named = site.dir + " (from " + site_source_words(site.source) + ")";
    if (int error = files.disk().chdir(site.dir))
        throw SiteRefused("cannot enter site directory " + named + ": " +
                          std::strerror(error));
    // Comes after chdir, because become_site_owner takes the owner from ".", and before open_site
    // looks at the site's files.
    if (request.become_owner)
        request.become_owner();
    return named;
}

formats::SharedSettings open_site(FileSystem& files, const SiteRequest& request) {
    std::string named = enter_located_site(files, request);
    std::string missing = missing_configuration(files);
    if (!missing.empty()) {
        throw SiteRefused(named + " is not a site: " + missing +
                          (missing.find(" and ") == std::string::npos ? " is" : " are") +
                          " missing (dbfile init makes a new site)");
    }
    formats::SharedSettingsRead read = formats::read_shared_settings(files);
    for (const auto& problem : read.problems)
        log_line(problem + "; the line is passed over");
    return read.settings;
}

void become_site_owner() {
    if (::geteuid() != 0)
        return;
    struct stat site {};
    if (::stat(".", &site) != 0)
        throw SiteRefused("cannot look at the site directory: " +
                          std::string(std::strerror(errno)));
    // For a site that belongs to root there is nobody to change to, and the process stays root.
    if (site.st_uid == 0)
        return;
    const std::string who = "the site directory's owner (uid " +
                            std::to_string(site.st_uid) + ", gid " +
                            std::to_string(site.st_gid) + ")";
    errno = 0;
    const passwd* user = ::getpwuid(site.st_uid);
    // A uid without an account has no group list to load, so the site's gid becomes the only
    // supplementary group.
    int groups = user != nullptr ? ::initgroups(user->pw_name, site.st_gid)
                                 : ::setgroups(1, &site.st_gid);
    // The uid goes last: once root is given up, the process may no longer change its groups. The
    // chain stops at the first failure, so errno tells of that step.
    if (groups != 0 || ::setgid(site.st_gid) != 0 || ::setuid(site.st_uid) != 0) {
        throw SiteRefused(
            "running as root, bbshost cannot become " + who + ": " +
            std::strerror(errno) +
            "; run it as that user, or give the site to the user it runs as");
    }
    // Root could come back after a partial change; make sure it cannot.
    if (::setuid(0) == 0)
        throw SiteRefused("running as root, bbshost could not give up root for " + who);
}

}  // namespace quelvan::host
