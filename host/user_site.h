// The steps that each user mode (session, command, pg) takes to open its
// site: the site entered and checked, the sysop's log sent where
// QUELVAN.SET says, and the time limit of each command's run worked out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "formats/shared_settings.h"
#include "host/site.h"

namespace quelvan::host {

// What differs from one user mode to the next.
struct UserMode {
    std::string name;  // in the log's line of a refusal: "session", "command" ...
    // The lines the user gets after kSiteUnreachable when the site is refused.
    std::vector<std::string> refusal_hints;
    // QUELVAN.SET's time limit for this mode, and the limit without one.
    std::optional<double> formats::SharedSettings::*time_limit_setting;
    double default_time_limit;
};

// How the run was asked to open its site.
struct UserSiteRequest {
    const SiteRequest& site;
    const std::string& log_file;              // --log, "" when not given
    const std::optional<double>& time_limit;  // --time-limit
};

struct UserSite {
    // The run's status when the site was refused: the log and the user
    // have been told, and nothing more is to be done.
    std::optional<int> refused;
    formats::SharedSettings shared;  // QUELVAN.SET
    double time_limit =
        0;  // for each command's run: the option, else QUELVAN.SET's, else the mode's
};

// Opens the site (open_site). A refused site is logged as "NAME refused:
// REASON" and the user gets kSiteUnreachable and the mode's hints, each
// line through `say`. Otherwise the sysop's log goes to QUELVAN.SET's log
// file when no --log was given.
UserSite open_user_site(FileSystem& files, const UserSiteRequest& request,
                        const UserMode& mode,
                        const std::function<void(const std::string&)>& say);

}  // namespace quelvan::host
