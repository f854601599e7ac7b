/*
 * Builds the environment, runs the program's function in it and turns the outcome into an exit
 * status. Standard output is flushed on success and failure alike.
 */
#include "common/program_main.h"

#include <cstdio>
#include <exception>

#include "common/clock.h"
#include "common/console.h"
#include "common/error.h"
#include "common/posix_files.h"

namespace quelvan {

int program_main(int argc, char** argv, RunFunction run, std::string_view prefix,
                 int other_status) {
    // Stands outside the try block because the handlers still write to it after the file system
    // and clock are destroyed.
    StandardConsole console;
    // What went to standard output before a failure goes out before the
    // failure's line on the console.
    auto fail = [&](const char* what, int status) {
        std::fflush(stdout);
        console.line(std::string(prefix) + what);
        return status;
    };
    try {
        auto files = make_posix_file_system();
        SystemClock clock;
        Env env{*files, clock, console};
        // args begins after the program name, argv[0].
        const int status = run({argv + 1, argv + argc}, env);
        std::fflush(stdout);
        return status;
    } catch (const Error& failure) {
        return fail(failure.what(), failure.status());
    } catch (const std::exception& failure) {
        return fail(failure.what(), other_status);
    }
}

}  // namespace quelvan
