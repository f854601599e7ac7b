#include "host/user_site.h"

#include "host/fd_io.h"

namespace quelvan::host {

UserSite open_user_site(FileSystem& files, const UserSiteRequest& request,
                        const UserMode& mode,
                        const std::function<void(const std::string&)>& say) {
    UserSite site;
    try {
        site.shared = open_site(files, request.site);
    } catch (const SiteRefused& refused) {
        // Before any file of the site is touched: the reason for the
        // sysop, a line or two for the user.
        log_line(mode.name + " refused: " + std::string(refused.what()));
        say(kSiteUnreachable);
        for (const auto& hint : mode.refusal_hints)
            say(hint);
        site.refused = refused.status();
        return site;
    }
    if (request.log_file.empty() && site.shared.log)
        log_to_file(*site.shared.log);
    site.time_limit = request.time_limit.value_or(
        (site.shared.*mode.time_limit_setting).value_or(mode.default_time_limit));
    return site;
}

}  // namespace quelvan::host
