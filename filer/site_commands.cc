#include "filer/site_commands.h"

namespace quelvan::filer {

int refuse_change(Env& env, const std::vector<std::string>& problems) {
    for (const auto& problem : problems)
        env.console.line("dbfile: " + problem);
    env.console.line("dbfile: nothing was changed");
    return exit_status::refused;
}

}  // namespace quelvan::filer
