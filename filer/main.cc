// dbfile: files texts into the databases of a site, or checks them.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/program_main.h"
#include "common/site_location.h"
#include "filer/filer.h"

namespace {

std::string program_name;

// dbfile finds its site by QUELVAN_SITE too, when no --site names one,
// and FBB's configuration by FBBCONF.
int run(const std::vector<std::string>& args, quelvan::Env& env) {
    quelvan::filer::FilerHost host;
    host.site_variable = quelvan::site_variable();
    if (const char* fbb = std::getenv("FBBCONF"))
        host.fbb_config = std::string(fbb);
    host.split_as_root = true;
    return quelvan::filer::run_filer(quelvan::filer::arguments_for(program_name, args),
                                     env, host);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0)
        program_name = argv[0];
    return quelvan::program_main(argc, argv, run,
                                 "dbfile: ", quelvan::exit_status::refused);
}
