// dbfile: files texts into the databases of a site, or checks them.
#include <unistd.h>

#include <iostream>

#include "common/posix_files.h"
#include "filer/filer.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    auto files = quelvan::make_posix_file_system();
    quelvan::filer::Env env{*files,    std::cin,       std::cout,
                            std::cerr, isatty(0) == 1, isatty(2) == 1};
    int status = quelvan::filer::run_filer({argv + 1, argv + argc}, env);
    std::cout.flush();
    return status;
}
