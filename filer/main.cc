// dbfile: files texts into the databases of a site, or checks them.
#include "common/exit_status.h"
#include "common/program_main.h"
#include "filer/filer.h"

int main(int argc, char** argv) {
    return quelvan::program_main(argc, argv, quelvan::filer::run_filer,
                                 "dbfile: ", quelvan::exit_status::refused);
}
