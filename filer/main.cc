// dbfile: files texts into the databases of a site, or checks them.
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/program_main.h"
#include "common/site_location.h"
#include "filer/filer.h"

namespace {

// dbfile finds its site by QUELVAN_SITE too, when no --site names one.
int run(const std::vector<std::string>& args, quelvan::Env& env) {
    return quelvan::filer::run_filer(args, env, quelvan::site_variable());
}

}  // namespace

int main(int argc, char** argv) {
    return quelvan::program_main(argc, argv, run, "dbfile: ", quelvan::exit_status::refused);
}
