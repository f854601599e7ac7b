// The site a bbshost run serves: found without options, entered, taken
// over from root, checked, and its shared settings read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/files.h"
#include "formats/shared_settings.h"
#include "host/host_error.h"

namespace quelvan::host {

// How the run finds its site.
struct SiteRequest {
    std::optional<std::string> flag;      // --site DIR
    std::optional<std::string> variable;  // QUELVAN_SITE, when set
    // Called in the site directory before anything in it is touched: the
    // real run becomes the directory's owner there when it runs as root
    // (see become_site_owner); tests leave it empty.
    std::function<void()> become_owner;
};

// The line a user gets when bbshost cannot serve the site at all; the
// reason goes to the sysop's log.
inline constexpr const char* kSiteUnreachable =
    "*** The databases cannot be reached here; the sysop has been told.";

// A folder that is no site (a configuration file is missing), or a site
// that cannot be entered: the user gets kSiteUnreachable, the log the
// message. Nothing has been written in the folder.
class SiteRefused : public HostError {
  public:
    using HostError::HostError;
};

// Finds the site by the rule of common/site_location (--site, else
// QUELVAN_SITE, else the working directory when it holds QUELVAN.CFG, else
// the default site), makes it the working directory of `files`' disk and
// hands it to become_owner. Returns the directory, and where it came from,
// for messages. Throws SiteRefused.
std::string enter_located_site(FileSystem& files, const SiteRequest& request);

// Enters the site as enter_located_site does and checks that it holds QUELVAN.CFG and
// VORLEN.CFG. Returns the site's shared settings (QUELVAN.SET); each of
// its problems is a line on the sysop's log. Throws SiteRefused.
formats::SharedSettings open_site(FileSystem& files, const SiteRequest& request);

// When bbshost runs as root: becomes the owner of the working directory
// (its user and group, and the user's groups when the system knows the
// user) for the rest of the run, so that everything the run writes in the
// site belongs to the site's owner, as the programs it starts do. Nothing
// to do for an ordinary user or a directory that root owns. Throws
// SiteRefused, with the reason, when the change cannot be made.
void become_site_owner();

}  // namespace quelvan::host
