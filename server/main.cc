// quelvan: the database query server. One request per run, taken from the
// command tail; the answer is left in the reply file.
#include <cstdio>
#include <cstring>

#include "common/clock.h"
#include "common/console.h"
#include "common/posix_files.h"
#include "common/request_line.h"
#include "server/help.h"
#include "server/server.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", quelvan::server::kBanner);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: quelvan '!DATABASE @REPLY <DOOR> *COMMAND [WORD...]'\n"
            "Answers one database command; the reply is written to REPLY.OUT in the\n"
            "current directory, the site directory holding QUELVAN.CFG.\n");
        return 0;
    }
    auto files = quelvan::make_posix_file_system();
    quelvan::SystemClock clock;
    quelvan::StderrConsole console;
    quelvan::server::Env env{*files, clock, console};
    return quelvan::server::run_server(quelvan::join_arguments(argc, argv), env);
}
