// Times whole-process runs of one command for the benchmark: each run is
// started directly (no shell), waited for, and its wall time and peak
// resident memory taken from the kernel. An optional setup command runs
// through /bin/sh before each timed run and is not timed, so that a run
// that consumes its state file starts from the same state every time.
//
//   bench_runner RUNS DIR SETUP PROGRAM [ARG...]
//
// DIR is the working directory of every run ("-" for the current one),
// SETUP a shell command or "-" for none. Prints one line:
//   median_us min_us max_rss_kb status
// where status is the exit status of the last run.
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

double now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

int run_setup(const char* dir, const char* setup) {
    pid_t pid = fork();
    if (pid == 0) {
        if (std::string(dir) != "-" && chdir(dir) != 0)
            _exit(126);
        execl("/bin/sh", "sh", "-c", setup, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_runner RUNS DIR SETUP PROGRAM [ARG...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* dir = argv[2];
    const char* setup = argv[3];
    char** command = argv + 4;

    std::vector<double> times;
    long max_rss = 0;
    int last_status = 0;
    for (int i = 0; i < runs; ++i) {
        if (std::string(setup) != "-" && run_setup(dir, setup) != 0) {
            std::fprintf(stderr, "bench_runner: setup failed: %s\n", setup);
            return 1;
        }
        double start = now_us();
        pid_t pid = fork();
        if (pid == 0) {
            if (std::string(dir) != "-" && chdir(dir) != 0)
                _exit(126);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execv(command[0], command);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        times.push_back(now_us() - start);
        max_rss = std::max(max_rss, usage.ru_maxrss);
        last_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::sort(times.begin(), times.end());
    double median = times.size() % 2 == 1
                        ? times[times.size() / 2]
                        : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("%.0f %.0f %ld %d\n", median, times.front(), max_rss, last_status);
    return 0;
}
