// Runs of vorlen and quelvan killed with SIGKILL at random moments, many
// rounds, while they rewrite the door file and the state files. After each
// kill every file is whole and readable: the door file has its GOTO line,
// every configuration record of the user and a complete door section; the
// read and listing state files have their owner lines and whole lines; and
// the next command runs normally on what was left. The kills' moments come
// from a seed the test prints; QUELVAN_CRASH_SEED gives it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "robust_site.h"

namespace quelvan::test {
namespace {

namespace fs = std::filesystem;

struct Step {
    const char* program;
    const char* request;
};

// A user's evening: doors opened and closed, searches, listings, reading.
const Step kSteps[] = {
    {"vorlen", "@U <U> *GOTO TECH ANTENNA"},
    {"quelvan", "!TECH @U <U> *LIST 8"},
    {"quelvan", "!TECH @U <U> *MORE 5"},
    {"quelvan", "!TECH @U <U> *MINE TUNER"},
    {"quelvan", "!TECH @U <U> *WHAT ANTENNA"},
    {"quelvan", "!TECH @U <U> *NEXT"},
    {"quelvan", "!TECH @U <U> *FIND NUMBER"},
    {"vorlen", "@U <U> *GOTO GEN"},
    {"vorlen", "@U <U> *EXIT"},
    {"vorlen", "@U <U> *GOTO NEWS SPORT"},
    {"vorlen", "@U <U> *GOTO TECH"},
    {"quelvan", "!TECH @U <U> *LAST 30"},
};

const std::string kCrashVorlenCfg =
    crlf({"Robust BBS", "doors/", "TECH  Technical notes", "QUELVAN", "WX  Weather",
          "QUELVAN", "GEN  General", "QUELVAN", "NEWS  News", "QUELVAN", "EOF"});

// Starts a program in `dir` with the request as its one argument; its
// output goes nowhere.
pid_t start(const std::string& dir, const Step& step) {
    std::string program = program_path(step.program);
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::execl(program.c_str(), program.c_str(), step.request,
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The door file is whole: GOTO line, the user's records, a complete section.
void expect_whole_door_file(const std::string& text) {
    auto lines = FileSystem::split_lines(text);
    ASSERT_GE(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].rfind("@GOTO ", 0), 0u) << text;
    bool open_section = ends_with(text, "\r\nEXIT\r\n");
    bool closed_section =
        ends_with(text, "\r\n@EXIT") || ends_with(text, "\r\n@EXIT\r\n");
    EXPECT_TRUE(open_section || closed_section) << text;
    for (const char* key : {"TECH ", "GEN  ", "NEWS "}) {
        bool found = false;
        for (std::size_t i = 1; i < lines.size() && lines[i][0] != ':'; ++i)
            found = found || lines[i].rfind(key, 0) == 0;
        EXPECT_TRUE(found) << "record " << key << " lost:\n" << text;
    }
}

void expect_whole_state_files(const RobustSite& site) {
    if (site.exists("U.NXT")) {
        std::string text = site.read("U.NXT");
        EXPECT_EQ(text.rfind("U\r\nTECH\r\n", 0), 0u) << text;
        EXPECT_TRUE(ends_with(text, "\r\n")) << text;
        auto lines = FileSystem::split_lines(text);
        for (std::size_t i = 2; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].size() == 4 && lines[i][0] == '.') << text;
    }
    if (site.exists("U.MOR")) {
        std::string text = site.read("U.MOR");
        auto lines = FileSystem::split_lines(text);
        EXPECT_EQ(lines.size(), 5u) << text;
        EXPECT_EQ(text.rfind("U\r\nTECH\r\n", 0), 0u) << text;
        EXPECT_TRUE(ends_with(text, " \r\n")) << text;
    }
}

// The seed of the random kills: QUELVAN_CRASH_SEED when it is set, so that
// a failed run can be replayed with the seed it printed; a fresh one
// otherwise.
unsigned seed_wanted() {
    const char* asked = std::getenv("QUELVAN_CRASH_SEED");
    return asked != nullptr ? static_cast<unsigned>(std::strtoul(asked, nullptr, 10))
                            : std::random_device{}();
}

// QUELVAN_CRASH_ROUNDS rounds when it is set (bench/load.sh's long run),
// else 400, or as many as fit in kRoundsTime where a round is slow (a
// sanitizer's build on a loaded machine), so that the test ends well within
// its time limit.
long rounds_wanted() {
    const char* asked = std::getenv("QUELVAN_CRASH_ROUNDS");
    return asked != nullptr ? std::atol(asked) : 400;
}
bool rounds_timed() {
    return std::getenv("QUELVAN_CRASH_ROUNDS") == nullptr;
}
constexpr auto kRoundsTime = std::chrono::seconds(25);

TEST(CrashTest, KilledRunsLeaveEveryFileWholeAndEveryRecordKept) {
    RobustSite site;
    site.write("VORLEN.CFG", kCrashVorlenCfg);
    for (const Step& step :
         {Step{"vorlen", "@U <U> *GOTO GEN"}, Step{"vorlen", "@U <U> *GOTO NEWS"},
          Step{"vorlen", "@U <U> *GOTO TECH"}}) {
        ASSERT_EQ(wait_for(start(site.dir(), step)), 0);
    }

    // How long a whole run takes here, so that kills land inside runs.
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(wait_for(start(site.dir(), kSteps[i % 12])), 0) << kSteps[i].request;
    long run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - begin)
                      .count() /
                  12;

    const unsigned seed = seed_wanted();
    std::printf("crash test: seed %u (QUELVAN_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, run_us + run_us / 2);

    long killed = 0, completed = 0;
    long rounds = rounds_wanted();
    const auto rounds_begin = std::chrono::steady_clock::now();
    for (long round = 0; round < rounds; ++round) {
        if (rounds_timed() && round >= 20 &&
            std::chrono::steady_clock::now() - rounds_begin > kRoundsTime) {
            rounds = round;
            break;
        }
        const Step& victim = kSteps[random() % (sizeof kSteps / sizeof kSteps[0])];
        pid_t pid = start(site.dir(), victim);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(pid, SIGKILL);
        int status = wait_for(pid);
        (status == 128 + SIGKILL ? killed : completed) += 1;
        EXPECT_TRUE(status == 0 || status == 128 + SIGKILL)
            << victim.request << " ended with " << status;

        expect_whole_door_file(site.read("doors/U.BAT"));
        expect_whole_state_files(site);
        EXPECT_FALSE(site.exists("ERROR.LOG")) << site.read("ERROR.LOG");

        // The next command works on what the killed run left.
        const Step& next = kSteps[(round * 7) % (sizeof kSteps / sizeof kSteps[0])];
        EXPECT_EQ(wait_for(start(site.dir(), next)), 0) << next.request;
        expect_whole_door_file(site.read("doors/U.BAT"));
        if (::testing::Test::HasFailure())
            break;
    }

    // A run killed inside a rewrite leaves its temporary file behind; the
    // old file stays in place beside it.
    long temporaries = 0;
    for (const char* sub : {"", "doors"}) {
        for (const auto& name : site.outer.list(std::string("site/") + sub)) {
            if (name[0] == '.')
                ++temporaries;
        }
    }
    std::printf(
        "crash test: %ld rounds, %ld runs killed, %ld completed, %ld temporary "
        "files left by killed rewrites (run time %ld us)\n",
        rounds, killed, completed, temporaries, run_us);
    EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace quelvan::test
