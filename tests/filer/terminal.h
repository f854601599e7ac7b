// The built dbfile started with standard input or standard error on a
// pseudo-terminal (the other streams on /dev/null), for what dbfile does
// only at a terminal: the progress line, the end of a typed text.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {

struct TerminalRun {
    pid_t pid = -1;   // the running dbfile; -1 when it could not be started
    int master = -1;  // the terminal's other end, for the test to read and write
};

// Starts dbfile with `args` in `cwd`; which of its streams is the terminal.
enum class OnTerminal { Input, Errors };

inline TerminalRun start_on_terminal(const std::string& cwd,
                                     const std::vector<std::string>& args,
                                     OnTerminal which) {
    TerminalRun run;
    run.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (run.master < 0 || grantpt(run.master) != 0 || unlockpt(run.master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    std::string slave_name = ptsname(run.master);
    // Everything the child needs is made before the fork.
    std::string program = program_path("dbfile");
    std::vector<std::string> words = args;
    std::vector<char*> argv{program.data()};
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const char* dir = cwd.c_str();
    run.pid = fork();
    if (run.pid == 0) {
        int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        int null = open("/dev/null", O_RDWR);
        if (slave < 0 || null < 0 || chdir(dir) != 0)
            _exit(126);
        dup2(which == OnTerminal::Input ? slave : null, 0);
        dup2(null, 1);
        dup2(which == OnTerminal::Errors ? slave : null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    EXPECT_GT(run.pid, 0);
    return run;
}

}  // namespace quelvan::test
