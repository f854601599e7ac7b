// One run of dbfile: parse the command line, open the database, add,
// import or check, and end with an exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/env.h"

namespace quelvan::filer {

// What only a run of the built program has; a test leaves it as it is.
struct FilerHost {
    std::optional<std::string> site_variable;  // QUELVAN_SITE, when set
    std::optional<std::string> fbb_config;     // FBBCONF, when set
    // Whether a run as root hands the site's part of mail, accept and
    // reject to a child that becomes the site's owner (site_owner.h).
    bool split_as_root = false;
};

// Runs the command given by `args` (the arguments after the program name)
// in the site directory, found by the rule of common/site_location.h from
// --site, `site_variable` (the value of QUELVAN_SITE, when set) and the
// current directory; the run enters it before it looks at any file (init
// works where it is started). The text of add comes from the console's
// input; numbers given and check results go to its output; refusals,
// failures and progress to the console. Nothing is changed when the input
// is refused. Returns exit_status::ok, refused or usage.
int run_filer(const std::vector<std::string>& args, Env& env, const FilerHost& host);
int run_filer(const std::vector<std::string>& args, Env& env,
              const std::optional<std::string>& site_variable = std::nullopt);

// The arguments of a dbfile started under another name than dbfile...
// with one argument that is no option: FBB runs its servers so (cd to the
// server folder; ./NAME DATADIR/l_servNN.in), and a link to dbfile there
// takes the message as dbfile mail --fbb FILE does.
std::vector<std::string> arguments_for(const std::string& program_name,
                                       const std::vector<std::string>& args);

}  // namespace quelvan::filer
