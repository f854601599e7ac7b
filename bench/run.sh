#!/bin/sh
# The benchmark: a full-size database filed with dbfile (1000 texts of
# about 32 KB over ten index files), whole-process runs of quelvan and
# vorlen timed many times each and reported as medians, beside the same
# work done by grep -F -i, by cat (the time to read the command's bytes)
# and by an empty C++ program (the cost of starting a process), with the
# peak memory of every command; then once more with the door and state
# files of 10,000 users on the site.
#
#   sh bench/run.sh BIN_DIR        (make bench: sh bench/run.sh build/bin)
#
# BENCH_RUNS (default 41) sets the runs per command, BENCH_USERS (default
# 10000) the users of the second pass.
set -eu

bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$bin/../bench" && pwd)
runner=$tools/bench_runner
empty=$tools/empty_program
runs=${BENCH_RUNS:-41}
users=${BENCH_USERS:-10000}
grep=$(command -v grep)
cat=$(command -v cat)
rewrite=$tools/safe_rewrite
web=$bin/quelvan-web
for tool in "$runner" "$empty" "$rewrite" "$bin/quelvan" "$bin/vorlen" "$bin/dbfile" "$web"; do
    [ -x "$tool" ] || { echo "bench: missing $tool (build first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
site=$work/site
mkdir -p "$site/db" "$site/doors" "$site/text" "$work/texts" "$work/rewrites"

echo "bench: writing 1000 texts of about 32 KB and filing them with dbfile"
awk -v count=1000 -v size=32000 -v dir="$work/texts" -f "$here/make_texts.awk"
printf 'Bench BBS\r\ntext/\r\ndoors/\r\n20\r\nEnjoy\r\nTECH db/\r\n1000\r\nEOF\r\n' \
    >"$site/QUELVAN.CFG"
printf 'Bench BBS\r\ndoors/\r\nTECH  Technical notes\r\nQUELVAN\r\nEOF\r\n' \
    >"$site/VORLEN.CFG"
(cd "$site" && "$bin/dbfile" import TECH "$work/texts" --from N0CALL >/dev/null)
rm -rf "$work/texts"

# The benchmark's user: door open on TECH, a read list of 100 entries and a
# listing state from LIST 100. Copies of them restore each run's start.
(cd "$site" && "$bin/vorlen" '@BU <BU> *GOTO TECH' &&
    "$bin/quelvan" '!TECH @BU <BU> *LIST 100') >/dev/null
cp "$site/BU.NXT" "$work/list.sav"
cp "$site/BU.MOR" "$work/more.sav"
cp "$site/doors/BU.BAT" "$work/door.sav"
list_files=$(awk 'NR > 2 { sub(/\r$/, ""); printf "%s/db/TECH%s ", site, $0 }' \
    site="$site" "$site/BU.NXT")
index_files=$(ls "$site"/db/TECH?.IDX | tr '\n' ' ')
read5_files="$site/db/TECH.001 $site/db/TECH.002 $site/db/TECH.003 $site/db/TECH.004 $site/db/TECH.005"
door="$site/doors/BU.BAT"

results=$work/results
: >"$results"

# measure NAME SETUP PROGRAM [ARG...]: one row of results.
measure() {
    name=$1
    setup=$2
    shift 2
    set -- $("$runner" "$runs" "$site" "$setup" "$@")
    echo "$name $1 $3 $4" >>"$results"
}

# value NAME FIELD: the median (2) or the peak memory (3) of a row.
value() {
    awk -v n="$1" -v f="$2" '$1 == n { v = $f } END { print v }' "$results"
}

restore_list="cp '$work/list.sav' BU.NXT"
restore_more="cp '$work/more.sav' BU.MOR"
restore_door="cp '$work/door.sav' doors/BU.BAT"

# measure_commands SUFFIX: the commands of the system.
measure_commands() {
    s=$1
    measure "WHAT$s" - "$bin/quelvan" '!TECH @BU <BU> *WHAT QQQQ'
    measure "FROM$s" - "$bin/quelvan" '!TECH @BU <BU> *FROM NOBODY'
    measure "FIND$s" "$restore_list" "$bin/quelvan" '!TECH @BU <BU> *FIND ENDMARK'
    measure "READ5$s" - "$bin/quelvan" '!TECH @BU <BU> *READ 1 2 3 4 5'
    measure "ALL$s" "$restore_list" "$bin/quelvan" '!TECH @BU <BU> *READ ALL'
    measure "LIST$s" "$restore_door" "$bin/quelvan" '!TECH @BU <BU> *LIST 100'
    measure "MORE$s" "$restore_more" "$bin/quelvan" '!TECH @BU <BU> *MORE'
    measure "GOTO$s" "$restore_door" "$bin/vorlen" '@BU <BU> *GOTO TECH'
    measure "INFO$s" - "$bin/vorlen" '@BU <BU> *INFO'
}

echo "bench: $runs runs of each command"
measure empty - "$empty"
# shellcheck disable=SC2086
{
    measure grep_find - "$grep" -F -i -l ENDMARK $list_files
    measure grep_what - "$grep" -F -i QQQQ $index_files
    measure read_find - "$cat" $list_files
    measure read_what - "$cat" $index_files
    measure read_read5 - "$cat" $read5_files
    measure read_list - "$cat" "$site/db/TECH9.IDX" "$site/db/TECH8.IDX" "$door" \
        "$site/QUELVAN.CFG"
    measure read_goto - "$cat" "$site/VORLEN.CFG" "$door"
    # One, two and three durable rewrites (temporary file, fsync, rename),
    # as the commands make them.
    measure rewrite1 - "$rewrite" "$work/rewrites" 1
    measure rewrite2 - "$rewrite" "$work/rewrites" 2
    measure rewrite3 - "$rewrite" "$work/rewrites" 3
}
measure_commands ""

# The web view, as a web server runs it: a list page of 20 entries and a
# text page of 32 KB, timed like the commands; then the full-text search
# over all 1000 texts for a word that none holds (so both read every text
# to its end) in pairs with grep -l -F -i over the same files, each pair
# run back to back, reported as the median of the pairs' ratios.
web_env() {
    export QUELVAN_SITE="$site" REQUEST_METHOD=GET SCRIPT_NAME=/bbs PATH_INFO="$1" \
        QUERY_STRING="$2"
}
web_env_end() {
    unset QUELVAN_SITE REQUEST_METHOD SCRIPT_NAME PATH_INFO QUERY_STRING
}
echo "bench: the web view's pages, and $runs pairs of full-text search and grep"
web_env /TECH ""
measure web_list - "$web"
web_env /TECH/500 ""
measure web_text - "$web"
data_files=$(ls "$site"/db/TECH.[0-9][0-9][0-9] | tr '\n' ' ')
pairs=$work/pairs
: >"$pairs"
i=0
while [ "$i" -lt "$runs" ]; do
    web_env /TECH/search "q=qqqq&in=text"
    w=$("$runner" 1 "$site" - "$web")
    web_env_end
    # shellcheck disable=SC2086
    g=$("$runner" 1 "$site" - "$grep" -l -F -i QQQQ $data_files)
    echo "${w%% *} ${g%% *}" >>"$pairs"
    i=$((i + 1))
done
web_env_end
web_search_ratio=$(awk '{ print $1 / $2 }' "$pairs" | sort -n |
    awk '{ r[NR] = $1 } END { printf "%.2f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
web_search_ms=$(awk '{ print $1 }' "$pairs" | sort -n |
    awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] / 1000 }')
grep_search_ms=$(awk '{ print $2 }' "$pairs" | sort -n |
    awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] / 1000 }')

echo "bench: the door and state files of $users users on the site"
awk -v count="$users" -v dir="$site" -f "$here/make_users.awk"
measure_commands "_users"

# The report.
awk -v users="$users" -v runs="$runs" -v web_ratio="$web_search_ratio" \
    -v web_ms="$web_search_ms" -v grep_ms="$grep_search_ms" '
    { median[$1] = $2; rss[$1] = $3; status[$1] = $4 }
    function ms(us) { return sprintf("%.2f", us / 1000) }
    END {
        e = median["empty"]
        split("WHAT FROM FIND READ5 ALL LIST MORE GOTO INFO", order, " ")
        base["WHAT"] = "read_what"; base["FROM"] = "read_what"; base["FIND"] = "read_find"
        base["READ5"] = "read_read5"; base["ALL"] = "read_find"; base["LIST"] = "read_list"
        base["MORE"] = "read_list"; base["GOTO"] = "read_goto"; base["INFO"] = "read_goto"
        # The files each command rewrites durably: the read list, the
        # listing state, the door file.
        writes["WHAT"] = 1; writes["FROM"] = 1; writes["FIND"] = 1; writes["LIST"] = 3
        writes["MORE"] = 2; writes["GOTO"] = 1
        printf "\nempty program  %s ms, %d KB\n", ms(e), rss["empty"]
        printf "grep FIND work %s ms, %d KB (grep -F -i over the 100 listed texts)\n",
            ms(median["grep_find"]), rss["grep_find"]
        printf "grep WHAT work %s ms, %d KB (grep -F -i over the ten index files)\n\n",
            ms(median["grep_what"]), rss["grep_what"]
        printf "%-6s %9s %8s %7s %7s %8s %8s %9s %7s %8s\n", "cmd", "median", "x empty",
            "x grep", "x goal", "x +sync", "peak KB", users " users", "growth", "peak KB"
        bad = 0
        for (i = 1; i <= 9; i++) {
            c = order[i]; m = median[c]
            read = median[base[c]] - e; if (read < 0) read = 0
            allowed = e + read
            sync = 0
            if (writes[c] > 0) sync = median["rewrite" writes[c]] - e
            if (sync < 0) sync = 0
            vs_grep = "-"
            if (c == "FIND") vs_grep = sprintf("%.2f", m / median["grep_find"])
            if (c == "WHAT" || c == "FROM") vs_grep = sprintf("%.2f", m / median["grep_what"])
            growth = median[c "_users"] / m
            printf "%-6s %6s ms %8.2f %7s %7.2f %8.2f %8d %6s ms %7.2f %8d\n", c, ms(m),
                m / e, vs_grep, m / allowed, m / (allowed + sync), rss[c],
                ms(median[c "_users"]), growth, rss[c "_users"]
            if (status[c] != 0 || status[c "_users"] != 0) {
                printf "bench: %s ended with status %d\n", c, status[c]; bad = 1
            }
            if (m > 2 * allowed) miss = miss " " c "(time)"
            if (rss[c] >= 4096) miss = miss " " c "(memory)"
            if (rss[c "_users"] >= 4096) miss = miss " " c "(memory with users)"
            if (growth > 1.2) miss = miss " " c "(growth)"
            if (vs_grep != "-" && vs_grep + 0 > 1) miss = miss " " c "(grep)"
        }
        # The web view: own time is the run less the start of a process.
        printf "\nweb view (quelvan-web as a CGI program)\n"
        for (k = 1; k <= 2; k++) {
            c = k == 1 ? "web_list" : "web_text"
            what = k == 1 ? "list page, 20 entries" : "text page, 32 KB"
            own = median[c] - e
            printf "%-22s %6s ms, own time %s ms (goal: under 5 ms), %d KB\n", what,
                ms(median[c]), ms(own), rss[c]
            if (status[c] != 0) { printf "bench: %s ended with status %d\n", c, status[c]; bad = 1 }
            if (own >= 5000) miss = miss " " c "(time)"
        }
        printf "%-22s %6s ms, grep -l -F -i %s ms: %sx grep (goal: at most 1.0x)\n",
            "full-text search", web_ms, grep_ms, web_ratio
        printf "  (1000 texts of 32 KB, a word none holds; median ratio of %d paired runs)\n", runs
        if (web_ratio + 0 > 1.0) miss = miss " web_search(grep)"
        printf "\none safe rewrite (temporary file, fsync, rename)\n"
        printf "costs %s ms beyond a process start\n", ms(median["rewrite1"] - e)
        printf "\nmedians of %d runs. x goal: the time against the empty program plus the\n", runs
        printf "time cat takes to read the same bytes (goal: at most 2); x +sync: the same\n"
        printf "with the cost of the command'"'"'s durable rewrites added. Peak memory is the\n"
        printf "resident high-water mark of the run, the runner'"'"'s own 1.1 MB before the\n"
        printf "program starts included (goal: below 4096 KB). growth: the time with the\n"
        printf "files of %d users on the site against the time without.\n", users
        if (miss != "") printf "goals missed:%s\n", miss
        else printf "every goal met\n"
        exit bad
    }' "$results"
