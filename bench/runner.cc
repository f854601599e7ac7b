// Times whole-process runs for the benchmark, paired: the commands given
// are run in turn, A B A B ..., so that whatever else the machine is doing
// at a moment weighs on all of them alike; each run is started directly
// (no shell), waited for, and its wall time and peak resident memory taken
// from the kernel (the peak covers the program and every program it
// starts). An optional setup command runs through /bin/sh before each
// timed run and is not timed, so that a run that consumes its state file
// starts from the same state every time.
//
//   bench_runner RUNS DIR COMMAND [-- COMMAND]...
//   COMMAND:  SETUP [<INPUT] PROGRAM [ARG...]
//
// DIR is the working directory of every run ("-" for the current one),
// SETUP a shell command or "-" for none, INPUT a file given to the program
// as standard input (otherwise /dev/null). Prints one line per command:
//   median_us min_us max_rss_kb status
// where status is the exit status of the command's last run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string setup;
    std::string input = "/dev/null";
    std::vector<char*> argv;
    std::vector<double> times;
    long max_rss = 0;
    int last_status = 0;
};

double now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

int run_setup(const char* dir, const std::string& setup) {
    pid_t pid = fork();
    if (pid == 0) {
        if (std::string(dir) != "-" && chdir(dir) != 0)
            _exit(126);
        execl("/bin/sh", "sh", "-c", setup.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// One timed run of `command`.
void run_once(const char* dir, Command& command) {
    double start = now_us();
    pid_t pid = fork();
    if (pid == 0) {
        if (std::string(dir) != "-" && chdir(dir) != 0)
            _exit(126);
        int in = open(command.input.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0)
            _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(command.argv[0], command.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    command.times.push_back(now_us() - start);
    command.max_rss = std::max(command.max_rss, usage.ru_maxrss);
    command.last_status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: bench_runner RUNS DIR SETUP [<INPUT] PROGRAM [ARG...] "
                     "[-- SETUP ...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const char* dir = argv[2];

    std::vector<Command> commands;
    for (int i = 3; i < argc;) {
        Command command;
        command.setup = argv[i++];
        if (i < argc && argv[i][0] == '<')
            command.input = argv[i++] + 1;
        while (i < argc && std::string(argv[i]) != "--")
            command.argv.push_back(argv[i++]);
        ++i;  // the separator
        if (command.argv.empty()) {
            std::fprintf(stderr, "bench_runner: a command without a program\n");
            return 2;
        }
        command.argv.push_back(nullptr);
        commands.push_back(std::move(command));
    }

    for (int run = 0; run < runs; ++run) {
        for (Command& command : commands) {
            if (command.setup != "-" && run_setup(dir, command.setup) != 0) {
                std::fprintf(stderr, "bench_runner: setup failed: %s\n",
                             command.setup.c_str());
                return 1;
            }
            run_once(dir, command);
        }
    }
    for (const Command& command : commands) {
        std::printf("%.0f %.0f %ld %d\n", median(command.times),
                    *std::min_element(command.times.begin(), command.times.end()),
                    command.max_rss, command.last_status);
    }
    return 0;
}
