// dbfile: files texts into the databases of a site, or checks them.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/env.h"
#include "common/error.h"
#include "common/exit_status.h"
#include "common/posix_files.h"
#include "common/site_location.h"
#include "filer/filer.h"

int main(int argc, char** argv) {
    quelvan::StandardConsole console;
    try {
        auto files = quelvan::make_posix_file_system();
        quelvan::SystemClock clock;
        quelvan::Env env{*files, clock, console};
        const int status = quelvan::filer::run_filer({argv + 1, argv + argc}, env,
                                                     quelvan::site_variable());
        std::fflush(stdout);
        return status;
    } catch (const quelvan::Error& failure) {
        std::fflush(stdout);
        console.line(std::string("dbfile: ") + failure.what());
        return failure.status();
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        console.line(std::string("dbfile: ") + failure.what());
        return quelvan::exit_status::refused;
    }
}
