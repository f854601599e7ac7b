// vorlen: the door manager. Runs one DOOR command and ends.
#include <iostream>
#include <string_view>

#include "common/console.h"
#include "common/execution_error.h"
#include "common/posix_files.h"
#include "common/request_line.h"
#include "door/banner.h"
#include "door/door_manager.h"

int main(int argc, char** argv) {
    const std::string_view only = argc == 2 ? argv[1] : "";
    if (only == "--help" || only == "--version") {
        std::cout << (only == "--help" ? quelvan::door::usage() : quelvan::door::banner)
                  << (only == "--help" ? "" : "\n");
        return quelvan::exit_status::ok;
    }
    auto files = quelvan::make_posix_file_system();
    quelvan::StderrConsole console;
    return quelvan::door::run_door_manager(quelvan::join_arguments(argc, argv), *files,
                                           console);
}
