#!/bin/sh
# The long runs of the robustness tests, beyond what `make test` keeps:
# fifty users of 300 commands each at the same time (the commands per
# second held are printed), and the crash test over 5000 rounds.
#
#   sh bench/load.sh BUILD_DIR     (the build directory, e.g. build)
set -eu
build=${1:-build}
tests=$build/tests/robust_tests
[ -x "$tests" ] || { echo "load: missing $tests (make test builds it)" >&2; exit 1; }
QUELVAN_CONCURRENCY_USERS=${USERS:-50} QUELVAN_CONCURRENCY_COMMANDS=${COMMANDS:-300} \
    "$tests" --gtest_filter='Concurrency.*'
QUELVAN_CRASH_ROUNDS=${ROUNDS:-5000} "$tests" --gtest_filter='CrashTest.*'
