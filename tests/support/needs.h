// What a test needs of the machine it runs on: a program, a tool, a
// kernel facility. When it is missing, a developer's run skips the test
// and says what is missing; a run under CI (CI=true in the environment,
// as .ci/run sets it) fails the test instead, naming the same thing, so
// that a missing install step cannot hide behind a green run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quelvan::test {

// True when the tests run under CI: CI is set to "true" (or "1").
bool under_ci();

// True when `available`. Otherwise reports `what` as missing: a failure
// under CI, a printed note elsewhere. For a test that goes on without the
// part that needs it (a row of a table, say); a test that cannot go on
// uses SKIP_UNLESS_AVAILABLE.
bool available_or_reported(bool available, std::string_view what);

// True when `path` is a program that can be run.
bool runnable(const std::string& path);

}  // namespace quelvan::test

// Ends the test unless `available`: skipped on a developer's machine,
// failed under CI, either way with `what` named. For use in a test body
// or SetUp.
#define SKIP_UNLESS_AVAILABLE(available, what)                            \
    do {                                                                  \
        if (!::quelvan::test::available_or_reported((available), (what))) \
            GTEST_SKIP() << (what)                                        \
                         << " is missing (CI fails here, it does not "    \
                            "skip)";                                      \
    } while (false)
