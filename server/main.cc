// quelvan: the database query server. One request per run, taken from the
// command tail; the answer is left in the reply file.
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
#include "server/server.h"

int main(int argc, char** argv) {
    quelvan::StandardConsole console;
    try {
        auto files = quelvan::make_posix_file_system();
        quelvan::SystemClock clock;
        quelvan::Env env{*files, clock, console};
        const int status = quelvan::server::quelvan_main({argv + 1, argv + argc}, env);
        std::fflush(stdout);
        return status;
    } catch (const quelvan::Error& failure) {
        console.line(std::string("*** Quelvan *** ") + failure.what());
        return failure.status();
    } catch (const std::exception& failure) {
        console.line(std::string("*** Quelvan *** ") + failure.what());
        return quelvan::exit_status::execution_error;
    }
}
