#!/bin/sh
# Runs every fuzz target for a bounded time from its seed corpus.
#   sh fuzz/smoke.sh BUILD_FUZZ_DIR [SECONDS]
# SECONDS (default 60, or $FUZZ_SECONDS) is the time of each target; the
# targets run side by side. A crash, a failed property or a sanitizer
# report fails the run; the input that caused it is kept in
# BUILD_FUZZ_DIR/artifacts/ and its log in BUILD_FUZZ_DIR/logs/.
set -u
dir=${1:?usage: smoke.sh BUILD_FUZZ_DIR [SECONDS]}
seconds=${2:-${FUZZ_SECONDS:-60}}
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$dir/artifacts" "$dir/logs" "$dir/work"
targets=$(ls "$dir" | grep '_fuzz$' || true)
if [ -z "$targets" ]; then
    echo "fuzz smoke: no targets in $dir" >&2
    exit 1
fi

for target in $targets; do
    # The committed seeds stay as they are; new inputs go to a work copy.
    work="$dir/work/$target"
    mkdir -p "$work"
    [ -d "$here/corpus/$target" ] && cp "$here/corpus/$target"/* "$work"/ 2>/dev/null
    (
        "$dir/$target" "$work" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="$dir/artifacts/$target-" \
            >"$dir/logs/$target.log" 2>&1
        echo $? >"$dir/logs/$target.status"
    ) &
done
wait

failed=0
for target in $targets; do
    status=$(cat "$dir/logs/$target.status" 2>/dev/null || echo 99)
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$target.log" |
        grep -o '[0-9]*$')
    if [ "$status" -eq 0 ]; then
        echo "fuzz smoke: $target passed, ${runs:-?} runs in ${seconds}s"
    else
        echo "fuzz smoke: $target FAILED (status $status), log:" >&2
        tail -n 40 "$dir/logs/$target.log" >&2
        failed=1
    fi
done
exit $failed
