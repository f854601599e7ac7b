/*
 * Turns a missing tool into a printed note or, under CI, a non-fatal test failure; both ways the
 * caller gets false and must itself end or shorten the test.
 */
#include "support/needs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quelvan::test {

bool under_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr &&
           (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

bool available_or_reported(bool available, std::string_view what) {
    if (available)
        return true;
    if (under_ci())
        ADD_FAILURE() << what << " is missing, and under CI a test does not skip: "
                      << "install it (.ci/run installs what the tests need)";
    else
        std::printf("skipped: %.*s is missing\n", static_cast<int>(what.size()),
                    what.data());
    return false;
}

bool runnable(const std::string& path) {
    // access() checks with the real user and group, not the effective ones.
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace quelvan::test
