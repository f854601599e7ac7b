// One run of dbfile: parse the command line, open the database, add,
// import or check, and end with an exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/env.h"

namespace quelvan::filer {

// Runs the command given by `args` (the arguments after the program name)
// in the site directory, found by the rule of common/site_location.h from
// --site, `site_variable` (the value of QUELVAN_SITE, when set) and the
// current directory; the run enters it before it looks at any file (init
// works where it is started). The text of add comes from the console's
// input; numbers given and check results go to its output; refusals,
// failures and progress to the console. Nothing is changed when the input
// is refused. Returns exit_status::ok, refused or usage.
int run_filer(const std::vector<std::string>& args, Env& env,
              const std::optional<std::string>& site_variable = std::nullopt);

}  // namespace quelvan::filer
