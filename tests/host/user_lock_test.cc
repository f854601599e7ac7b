// The user's lock between real processes: a bbshost that waits for a lock
// another process holds, and a stop signal during that wait.
#include <fcntl.h>
#include <sys/file.h>

#include <fstream>

#include "common/exit_status.h"
#include "host_site.h"
#include "live_bbshost.h"

namespace quelvan::test {
namespace {

using namespace host_site;

// True when process `pid` waits for an flock (a "->" line of /proc/locks),
// looking for at most `bound` seconds.
bool waits_for_a_lock(pid_t pid, double bound) {
    auto start = SteadyClock::now();
    const std::string waiter = "-> FLOCK";
    const std::string owner = " " + std::to_string(pid) + " ";
    while (seconds_since(start) < bound) {
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
            if (line.find(waiter) != std::string::npos &&
                line.find(owner) != std::string::npos)
                return true;
        }
        ::usleep(10000);
    }
    return false;
}

// The test's own hold of a lock file, as another bbshost would hold it.
struct HeldLock {
    explicit HeldLock(const std::string& path)
        : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            ADD_FAILURE() << "cannot hold " << path;
    }
    ~HeldLock() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

// True when a lock on `path` is free to take right now.
bool lock_is_free(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(UserLock, StopSignalEndsTheWaitAndTheCommandIsNotRun) {
    TempDir site;
    build(site);
    const std::string lock = site.file("N0CALL.LCK");
    site.write("N0CALL.LCK", "");
    HeldLock holder(lock);
    LiveBbshost host(
        {"command", "--site", site.path(), "--call", "N0CALL", "DOOR", "GOTO", "TECH"},
        site.path());
    ASSERT_TRUE(waits_for_a_lock(host.pid(), 10)) << "bbshost never waited for the lock";
    ::kill(host.pid(), SIGTERM);
    // The wait ends at the signal, not when the lock is let go.
    std::optional<int> status = host.wait(1);
    ASSERT_TRUE(status) << "bbshost went on waiting for the lock after SIGTERM";
    EXPECT_EQ(*status, exit_status::timed_out);
    EXPECT_FALSE(host.read_until("\x01never\x01", 5));  // to the end of its output
    EXPECT_EQ(host.out(), "");
    auto events = log_events(host.log());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "N0CALL bbshost: \"DOOR GOTO TECH\" was not run: bbshost was "
                          "asked to end"}));
    // The command never ran: no door file, no reply; the holder still
    // holds its lock, and the lock file is as it was.
    EXPECT_EQ(site.list("doors"), std::vector<std::string>{});
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    EXPECT_FALSE(lock_is_free(lock));
    EXPECT_EQ(site.read("N0CALL.LCK"), "");
}

// Each of the three stop signals, within a second of its coming.
TEST(UserLock, EachStopSignalEndsTheWaitWithinASecond) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal_number);
        TempDir site;
        build(site);
        site.write("N0CALL.LCK", "");
        HeldLock holder(site.file("N0CALL.LCK"));
        LiveBbshost host({"command", "--site", site.path(), "--call", "N0CALL", "HELP"},
                         site.path());
        ASSERT_TRUE(waits_for_a_lock(host.pid(), 10));
        ::kill(host.pid(), signal_number);
        auto start = SteadyClock::now();
        std::optional<int> status = host.wait(5);
        ASSERT_TRUE(status) << "bbshost went on waiting for the lock";
        EXPECT_LT(seconds_since(start), 1.0);
        EXPECT_EQ(*status, exit_status::timed_out);
        EXPECT_FALSE(lock_is_free(site.file("N0CALL.LCK")));
    }
}

TEST(UserLock, ACommandWaitsForTheHolderAndRunsOnceItLetsGo) {
    TempDir site;
    build(site);
    site.write("N0CALL.LCK", "");
    auto holder = std::make_unique<HeldLock>(site.file("N0CALL.LCK"));
    LiveBbshost host(
        {"command", "--site", site.path(), "--call", "N0CALL", "DOOR", "GOTO", "TECH"},
        site.path());
    ASSERT_TRUE(waits_for_a_lock(host.pid(), 10));
    EXPECT_EQ(site.list("doors"), std::vector<std::string>{});
    holder.reset();
    std::optional<int> status = host.wait(20);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(host.read_until("opened", 10)) << host.out();
    EXPECT_EQ(host.out(), transcript({opened_reply("N0CALL", 1)}));
    EXPECT_TRUE(lock_is_free(site.file("N0CALL.LCK")));
}

}  // namespace
}  // namespace quelvan::test
