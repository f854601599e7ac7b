// Runs of the built programs as a user without privileges, for what root
// never meets: a folder the programs may not write or a file they may not
// read ("Permission denied", error 70), and dbfile doctor's check that the
// programs' user may write.
//
// As root (CI runs as root) the program's process becomes the user
// "nobody" (uid, gid and no supplementary groups) between fork and exec,
// and hand_over() gives that user the site first, as a sysop gives the
// site to the user the programs run as; the program run is then a copy in
// a directory open to all, since the build tree may lie below a folder
// that is not. As anyone else nothing changes: the developer's own user
// has no privileges to drop, and owns the site already. Either way the
// test then takes a permission away with chmod, and the program meets it
// as an ordinary user does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {

// The user the programs run as in these tests: "nobody" when the test
// runs as root (a failure of the test when there is no such user), the
// test's own user otherwise.
Identity unprivileged();

// Gives the tree at `path` (the directory and everything in it) to the
// unprivileged user; nothing to do when that is the test's own user.
void hand_over(const std::string& path);

// run_program, the program running as the unprivileged user.
RunResult run_unprivileged(const std::string& program,
                           const std::vector<std::string>& args, const std::string& cwd,
                           std::string_view input = "");

}  // namespace quelvan::test
