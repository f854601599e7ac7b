// A huge index line costs no more memory than the longest line kept: under
// address-space limits far below the line's size (set for the program
// alone, by prlimit), LIST reads past it and ends as usual, where it once
// ran out of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "robust_site.h"
#include "support/needs.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUELVAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVAN_ASAN 1
#endif
#endif

namespace quelvan::test {
namespace {

constexpr off_t kHole = 600L * 1024 * 1024;  // one line of NUL bytes

// TECH1.IDX with its line 19 (file 118) turned into 600 MB of NUL bytes,
// without using the disk space: the walk of LIST 2 takes line 20 first,
// updates the door file, and then meets the huge line.
void make_huge_index(const RobustSite& site) {
    std::string head;
    for (int n = 100; n < 118; ++n)
        head += robust_index_line(n) + "\r\n";
    const std::string tail = "\r\n" + robust_index_line(119) + "\r\n";
    int fd = ::open(site.path("db/TECH1.IDX").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_GE(::lseek(fd, kHole, SEEK_CUR), 0);
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

TEST(OutOfMemory, AHugeIndexLineIsReadWithinASmallLimit) {
#ifdef QUELVAN_ASAN
    // A property of this build, not of the machine: the sanitizer's shadow
    // memory alone is larger than any limit that shows the point. The
    // ordinary build runs the test.
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit gives";
#endif
    SKIP_UNLESS_AVAILABLE(runnable("/usr/bin/prlimit"),
                          "/usr/bin/prlimit (Debian's util-linux)");
    // Address space for the run: far too little to hold the huge line.
    for (const char* limit : {"--as=100000000", "--as=1500000000"}) {
        SCOPED_TRACE(limit);
        RobustSite site;
        ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
        make_huge_index(site);
        RunResult run = run_program(
            "/usr/bin/prlimit",
            {limit, program_path("quelvan"), "!TECH @N0CALL <N0CALL> *LIST 2"},
            site.dir());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(site.exists("ERROR.LOG"));
    }
}

}  // namespace
}  // namespace quelvan::test
