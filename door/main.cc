// vorlen: the door manager. Runs one DOOR command and ends.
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
#include "door/door_manager.h"

int main(int argc, char** argv) {
    quelvan::StandardConsole console;
    try {
        auto files = quelvan::make_posix_file_system();
        quelvan::SystemClock clock;
        quelvan::Env env{*files, clock, console};
        const int status = quelvan::door::vorlen_main({argv + 1, argv + argc}, env);
        std::fflush(stdout);
        return status;
    } catch (const quelvan::Error& failure) {
        console.line(std::string("*** Vorlen *** ") + failure.what());
        return failure.status();
    } catch (const std::exception& failure) {
        console.line(std::string("*** Vorlen *** ") + failure.what());
        return quelvan::exit_status::execution_error;
    }
}
