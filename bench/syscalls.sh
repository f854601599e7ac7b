#!/bin/sh
# The system calls of one run of each command on the benchmark's site
# (bench/site.sh), counted by `strace -f -c`, beside those of the empty
# static program. For the notes of bench/README.md: a change to the file
# layer or to a command shows here what it added or took away.
#
#   sh bench/syscalls.sh BIN_DIR          (e.g. build/bin)
#
# VERBOSE=1 prints each command's calls by name as well.
set -eu

bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$bin/../bench" && pwd)
command -v strace >/dev/null || { echo "syscalls: strace is not installed" >&2; exit 1; }
LC_ALL=C
export LC_ALL

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-syscalls-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
. "$here/site.sh"
make_bench_site

q=$bin/quelvan
# count LABEL SETUP PROGRAM [ARG...]: one run under strace, after SETUP.
count() {
    label=$1
    setup=$2
    shift 2
    (cd "$site" && sh -c "$setup" && strace -f -c -o "$work/trace" "$@" >/dev/null 2>&1) ||
        true
    # The columns: % time, seconds, usecs/call, calls, [errors,] name.
    total=$(awk '$NF == "total" { print $4 + 0 }' "$work/trace")
    printf '%-22s %5d\n' "$label" "$total"
    if [ "${VERBOSE:-0}" = 1 ]; then
        awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" {
                 printf "    %5d %s%s\n", $4, $NF, NF == 6 ? " (" $5 " failed)" : "" }' \
            "$work/trace" | sort -rn
    fi
}

printf '\n%-22s %5s\n' "command" "calls"
count "empty program" : "$tools/empty_program"
count "HELP" : "$q" '!TECH @BU <BU> *HELP'
count "INFO" : "$q" '!TECH @BU <BU> *INFO'
count "DOOR INFO (vorlen)" : "$bin/vorlen" '@BU <BU> *INFO'
count "LIST 100" "$restore_door" "$q" '!TECH @BU <BU> *LIST 100'
count "LIST 100, door changed" "$restore_door; sed -i 's/^TECH.*/TECH 1/' doors/BU.BAT" \
    "$q" '!TECH @BU <BU> *LIST 100'
count "DOOR GOTO (vorlen)" "$restore_door" "$bin/vorlen" '@BU <BU> *GOTO TECH'
count "DOOR EXIT, twice" "$bin/vorlen '@BU <BU> *EXIT' >/dev/null" "$bin/vorlen" '@BU <BU> *EXIT'
count "DOOR GOTO after EXIT" : "$bin/vorlen" '@BU <BU> *GOTO TECH'
count "READ of five" : "$q" '!TECH @BU <BU> *READ 1 2 3 4 5'
count "FIND" "$restore_list" "$q" '!TECH @BU <BU> *FIND QQQQ'
count "WHAT" : "$q" '!TECH @BU <BU> *WHAT QQQQ'
count "MORE" "$restore_more" "$q" '!TECH @BU <BU> *MORE'
