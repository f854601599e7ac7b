// bbshost: stands in for the host BBS, so that the system can be used on
// Linux and plugged into a node. main only builds the real environment.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/posix_files.h"
#include "common/site_location.h"
#include "host/app.h"
#include "host/program_lookup.h"
#include "host/site.h"

int main(int argc, char** argv) {
    using namespace quelvan;
    host::HostEnv env;
    env.files = [] { return make_posix_file_system(); };
    env.own_directory = host::own_directory();
    const char* path = std::getenv("PATH");
    env.path = path == nullptr ? "" : path;
    if (argc > 0)
        env.program_name = argv[0];
    env.site_variable = site_variable();
    env.become_owner = host::become_site_owner;
    return host::run_bbshost(std::vector<std::string>(argv + 1, argv + argc), env);
}
