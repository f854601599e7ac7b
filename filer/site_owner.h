// dbfile run as root on a site that belongs to another user (FBB runs its
// servers as root): what it writes in the site must belong to the site's
// owner, as bbshost's files do, while FBB's import file belongs to root.
// So the site's part of the run goes to a child process that becomes the
// site's owner for good before it reads the message, and only what it
// hands back (the answers to deliver) comes back to the root process.
#pragma once

#include <functional>
#include <string>

namespace quelvan::filer {

// Runs `work` in the current directory (the site) and gives what it
// returns. When this process is root and the directory belongs to another
// user, `work` runs in a child that has become that user (with the directory's group);
// its standard output and error are this process's. Throws
// std::runtime_error when the child cannot be made or cannot become the
// owner.
std::string run_as_site_owner(const std::function<std::string()>& work);

// Whether run_as_site_owner hands its work to a child: this process is root
// and the current directory (the site) belongs to another user.
bool site_of_another_user();

}  // namespace quelvan::filer
