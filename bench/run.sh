#!/bin/sh
# The benchmark. A full-size database filed with dbfile (1000 texts of
# about 32 KB over ten index files) and one user with an open door, a read
# list of 100 entries and a listing state (bench/site.sh). Every figure is
# a ratio of the medians of paired runs (command and yardstick taken in
# turn, A B A B ..., in one bench_runner call) and is printed beside its
# goal and the yardstick it was measured against:
#
#   FIND of an absent string  grep -l -F -i, and rg -l -F -i, over the texts
#   WHAT of an absent string  grep -F -i, and rg -F -i, over the index files
#   READ of five texts        cat of them
#   HELP, INFO, LIST 100,     an empty static program
#   GOTO
#   MORE                      the empty program plus cat of what it reads
#   100 commands through      the same 100 commands run directly
#   bbshost session, over
#   loopback TCP and over a
#   socketpair
#   the web view's full-text  grep -l -F -i over the same texts (1000 of 4,
#   search                    32 and 256 KB, 100 of 4 KB), rg -l -F -i (32 KB)
#
# then the program and session rows again with the door and state files of
# 10,000 other users on the site (a ratio should not grow, and a session
# with them against one without them stays flat), and the peak memory of
# the commands over a large text, a large sparse text and a large sparse
# index file (made here, in a temporary directory) and of dbfile add and
# bbshost command on a large text. The rows of rg are left out where rg is
# not installed.
#
#   sh bench/run.sh BIN_DIR        (make bench: sh bench/run.sh build/bin)
#
# BENCH_RUNS (default 41): runs of each command and yardstick.
# BENCH_SESSION_RUNS (default 11): the same for the session rows, whose
# every run is 100 commands.
# BENCH_USERS (default 10000): other users of the second pass.
# BENCH_BIG_MB (default 1024): size of the large text; the sparse files are
# twice that. BENCH_BIG_MB=0 leaves the memory rows out.
# BENCH_WEB=0 leaves out the web databases of 4 KB, 256 KB and 100 texts,
# BENCH_SESSION=0 the session rows, BENCH_USERS=0 the pass with other users.
#
# A new row is a function that calls `ratio` (a timed figure) or `peak`
# (a memory figure), listed in `timed_rows`, `web_rows` or `memory_rows`.
set -eu

bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$bin/../bench" && pwd)
runner=$tools/bench_runner
empty=$tools/empty_program
client=$tools/session_client
runs=${BENCH_RUNS:-41}
session_runs=${BENCH_SESSION_RUNS:-11}
users=${BENCH_USERS:-10000}
big_mb=${BENCH_BIG_MB:-1024}
web_sizes=${BENCH_WEB:-1}
sessions=${BENCH_SESSION:-1}
grep=$(command -v grep)
cat=$(command -v cat)
rg=$(command -v rg || true)
q=$bin/quelvan
web=$bin/quelvan-web
for tool in "$runner" "$empty" "$client" "$q" "$bin/vorlen" "$bin/dbfile" "$bin/bbshost" \
    "$web"; do
    [ -x "$tool" ] || { echo "bench: missing $tool (build first)" >&2; exit 1; }
done
# The yardsticks at their fastest: grep without multibyte case rules.
LC_ALL=C
export LC_ALL

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
. "$here/site.sh"
make_bench_site
more_reads="QUELVAN.CFG doors/BU.BAT BU.MOR db/TECH8.IDX"
restore_all="$restore_door; $restore_list; $restore_more"

# The session's 100 commands: ten of every kind a user gives, in turn.
printf '%s\n' HELP 'LIST 10' 'READ 1' 'WHAT QQQQ' 'DOOR INFO' MORE 'READ 2 3' INFO \
    'LIST 5' 'FIND QQQQ' >"$work/ten"
for i in 1 2 3 4 5 6 7 8 9 10; do cat "$work/ten"; done >"$work/commands"

results=$work/results
: >"$results"
missed=""

# ratio NAME GOAL YARDSTICK_NAME COMMAND [-- YARDSTICK]...: runs the
# command and its yardsticks in turn, BENCH_RUNS times each; the figure is
# the command's median over the sum of the yardsticks' medians.
# GOAL is the largest ratio that meets the goal, or "-" for none;
# YARDSTICK_NAME says in the row what the command was measured against.
# Each COMMAND and YARDSTICK is SETUP PROGRAM [ARG...] as bench_runner
# takes it.
ratio() {
    name=$1
    goal=$2
    yard=$3
    shift 3
    "$runner" "${row_runs:-$runs}" "$site" "$@" >"$work/row"
    awk -v name="$name" -v goal="$goal" -v yard="$yard" '
        NR == 1 { a = $1; rss = $3; status = $4; next }
        { b += $1; if ($4 > 1) yard_status = $4 }  # grep: 1 is "no match"
        END {
            r = a / b
            verdict = "-"
            if (goal != "-") verdict = (r <= goal + 0) ? "met" : "MISSED"
            if (status != 0 || yard_status != 0) verdict = "FAILED(status-" status ")"
            g = goal == "-" ? "none" : "<= " goal "x"
            printf "%-15s %8.2f ms %8.2f ms %6.2fx %-22s goal %-8s %-6s %6d KB\n",
                name, a / 1000, b / 1000, r, yard, g, verdict, rss
            print name, r, verdict >> results
        }' results="$results" "$work/row"
}

# peak KEY LABEL COMMAND: the peak resident memory of one run of the
# command (SETUP [<INPUT] PROGRAM [ARG...]), against the goal of below
# 4096 KB.
peak() {
    key=$1
    label=$2
    shift 2
    set -- $("$runner" 1 "$site" "$@")
    verdict=met
    [ "$3" -lt 4096 ] || verdict=MISSED
    [ "$4" -eq 0 ] || verdict="FAILED(status-$4)"
    printf "%-34s %9d KB   goal < 4096 KB  %s\n" "$label" "$3" "$verdict"
    echo "$key $3 $verdict" >>"$results"
}

# The timed rows of the programs; $1 is the pass's suffix ("" or "+users").
row_find() {
    ratio "FIND$1" 1.0 "grep -l -F -i" "$restore_list" "$q" '!TECH @BU <BU> *FIND QQQQ' \
        -- - "$grep" -l -F -i QQQQ $list_files
    [ -z "$rg" ] ||
        ratio "FIND-rg$1" 1.0 "rg -l -F -i" "$restore_list" "$q" '!TECH @BU <BU> *FIND QQQQ' \
            -- - "$rg" -l -F -i QQQQ $list_files
}
row_what() {
    ratio "WHAT$1" 1.0 "grep -F -i" - "$q" '!TECH @BU <BU> *WHAT QQQQ' \
        -- - "$grep" -F -i QQQQ $index_files
    [ -z "$rg" ] ||
        ratio "WHAT-rg$1" 1.0 "rg -F -i" - "$q" '!TECH @BU <BU> *WHAT QQQQ' \
            -- - "$rg" -F -i QQQQ $index_files
}
row_read() {
    ratio "READ5$1" 1.0 "cat" - "$q" '!TECH @BU <BU> *READ 1 2 3 4 5' -- - "$cat" $read5_files
}
row_help() {
    ratio "HELP$1" 1.25 "the empty program" - "$q" '!TECH @BU <BU> *HELP' -- - "$empty"
}
row_info() {
    ratio "INFO$1" 1.25 "the empty program" - "$q" '!TECH @BU <BU> *INFO' -- - "$empty"
}
# LIST 100 as a user repeats it: the door file already holds the mark.
# No setup: a file written just before the run (a copy put back) would
# make the run pay for writing it out when it replaces it.
row_list() {
    ratio "LIST100$1" 1.6 "the empty program" - "$q" '!TECH @BU <BU> *LIST 100' \
        -- - "$empty"
}
# GOTO of the open database, again and again: the use count goes up, so
# the door file is written (and flushed) every time.
row_goto() {
    ratio "GOTO$1" 1.6 "the empty program" - "$bin/vorlen" '@BU <BU> *GOTO TECH' \
        -- - "$empty"
}
row_more() {
    ratio "MORE$1" - "empty program + cat" "$restore_more" "$q" '!TECH @BU <BU> *MORE' \
        -- - "$empty" -- - "$cat" $more_reads
}
# 100 commands of one user through bbshost session, against the same
# commands run directly; the state of the user is put back before each run.
row_session() {
    [ "$sessions" != 0 ] || return 0
    row_runs=$session_runs
    ratio "session-tcp$1" 1.3 "direct runs" "$restore_all" \
        "$client" tcp "$bin" "$site" BU TECH "$work/commands" \
        -- "$restore_all" "$client" direct "$bin" "$site" BU TECH "$work/commands"
    ratio "session-pair$1" 1.3 "direct runs" "$restore_all" \
        "$client" pair "$bin" "$site" BU TECH "$work/commands" \
        -- "$restore_all" "$client" direct "$bin" "$site" BU TECH "$work/commands"
    row_runs=
}
timed_rows="row_find row_what row_read row_help row_info row_list row_goto row_more row_session"

# The web view, run as a web server runs a CGI program: the request in the
# environment, which the yardsticks inherit too (it changes nothing for
# them). A list page of 20 entries and a text page of 32 KB are reported
# as their own time, the median less the empty program's (goal: under
# 5 ms); the full-text search for a word that none of the texts holds (so
# that every tool reads every text to its end) against grep -l -F -i, and
# rg -l -F -i, over the same files.
web_request() {
    export QUELVAN_SITE="$site" REQUEST_METHOD=GET SCRIPT_NAME=/bbs PATH_INFO="$1" \
        QUERY_STRING="$2"
}
web_request_end() {
    unset QUELVAN_SITE REQUEST_METHOD SCRIPT_NAME PATH_INFO QUERY_STRING
}
# own_time NAME: the page's median less the empty program's, against 5 ms.
own_time() {
    name=$1
    "$runner" "$runs" "$site" - "$web" -- - "$empty" >"$work/row"
    awk -v name="$name" '
        NR == 1 { a = $1; rss = $3; status = $4; next }
        { e = $1 }
        END {
            own = (a - e) / 1000
            verdict = own < 5 ? "met" : "MISSED"
            if (status != 0) verdict = "FAILED(status-" status ")"
            printf "%-15s %8.2f ms own time %6.2f ms (less the empty program) goal < 5 ms  %-6s %6d KB\n",
                name, a / 1000, own, verdict, rss
            print name, own, verdict >> results
        }' results="$results" "$work/row"
}
row_web_list() {
    web_request /TECH ""
    own_time "web-list$1"
    web_request_end
}
row_web_text() {
    web_request /TECH/500 ""
    own_time "web-text$1"
    web_request_end
}
# web_search NAME DATABASE DIR: the full-text search of DATABASE, whose
# texts are in DIR.
web_search() {
    files=$(ls "$site/$3/$2".[0-9][0-9][0-9] | tr '\n' ' ')
    web_request "/$2/search" "q=qqqq&in=text"
    # shellcheck disable=SC2086
    ratio "$1" 1.0 "grep -l -F -i" - "$web" -- - "$grep" -l -F -i QQQQ $files
    if [ "$2" = TECH ] && [ -n "$rg" ]; then
        # shellcheck disable=SC2086
        ratio "$1-rg" 1.0 "rg -l -F -i" - "$web" -- - "$rg" -l -F -i QQQQ $files
    fi
    web_request_end
}
row_web_search() {
    web_search "web-search-32K" TECH db
    if [ "$web_sizes" != 0 ]; then
        web_search "web-search-4K" W4 w4
        web_search "web-search-256K" W256 w256
        web_search "web-search-100" W100 w100
    fi
}
web_rows="row_web_list row_web_text row_web_search"

# The databases of the web rows beside TECH: 1000 texts of 4 KB (W4) and
# of 256 KB (W256), and 100 texts of 4 KB in a ring of 1000 (W100).
make_web_databases() {
    for database in W4:w4:1000:4000 W256:w256:1000:256000 W100:w100:100:4000; do
        IFS=: read -r name dir count size <<EOF_DATABASE
$database
EOF_DATABASE
        mkdir -p "$site/$dir" "$work/texts"
        awk -v count="$count" -v size="$size" -v dir="$work/texts" -f "$here/make_texts.awk"
        (cd "$site" && "$bin/dbfile" import "$name" "$work/texts" --from N0CALL >/dev/null)
        rm -rf "$work/texts"
    done
}

# The memory rows, over the large files of database BIG and user BG.
row_peak_empty() { peak mem_empty "empty program (the floor)" - "$empty"; }
row_peak_read() { peak mem_read "READ of a ${big_mb} MB text" - "$q" '!BIG @BG <BG> *READ 1'; }
row_peak_read_sparse() {
    peak mem_read_sparse "READ of a $((2 * big_mb)) MB sparse text" - "$q" '!BIG @BG <BG> *READ 2'
}
row_peak_find() {
    peak mem_find "FIND over a ${big_mb} MB text" "cp '$work/big.nxt' BG.NXT" \
        "$q" '!BIG @BG <BG> *FIND QQQQ'
}
row_peak_list() {
    peak mem_list "LIST, $((2 * big_mb)) MB sparse index" "cp '$work/big.bat' doors/BG.BAT" \
        "$q" '!BIG @BG <BG> *LIST 20'
}
row_peak_what() {
    peak mem_what "WHAT, $((2 * big_mb)) MB sparse index" - "$q" '!BIG @BG <BG> *WHAT QQQQ'
}
row_peak_dbfile() {
    peak mem_dbfile "dbfile add of a ${big_mb} MB text" - "<$work/big.txt" "$bin/dbfile" add ADD \
        --from N0CALL --subject "A large text"
    rm -f "$site/add/"*
}
row_peak_host() {
    peak mem_host "bbshost command, ${big_mb} MB reply" "cp '$work/big.bat' doors/BG.BAT" \
        "$bin/bbshost" command --site "$site" --call BG READ 1
}
# A site of its own whose QUELVAN.CFG holds 300 MB of short lines (other
# databases' sections) before the benchmark's database, so that the server
# reads all of them, and whose VORLEN.CFG holds 300 MB of table entries
# after it, of which the door manager reads one past the 25th; and a door
# file of 300 MB of short stale records for GOTO.
config_site=$work/config-site
make_config_site() {
    [ -d "$config_site" ] && return
    mkdir -p "$config_site/db" "$config_site/doors" "$config_site/text"
    cp "$site/db/TECH0.IDX" "$config_site/db/"
    {
        printf 'Bench BBS\r\ntext/\r\ndoors/\r\n20\r\nEnjoy\r\n'
        yes "$(printf 'XX x/\r\n500\r')" | head -n $((300 * 1024 * 1024 / 12))
        printf 'TECH db/\r\n1000\r\nEOF\r\n'
    } >"$config_site/QUELVAN.CFG"
    {
        printf 'Bench BBS\r\ndoors/\r\nTECH  Technical notes\r\nQUELVAN\r\n'
        yes "$(printf 'XX    Another database\r\nQUELVAN\r')" | head -n $((300 * 1024 * 1024 / 33))
        printf 'EOF\r\n'
    } >"$config_site/VORLEN.CFG"
    {
        printf '@GOTO NONE\r\n'
        yes "$(printf 'S    1\r')" | head -n $((300 * 1024 * 1024 / 8))
        printf ':NONE\r\n@COPY VORLEN.TXT %%1.OUT > Text.txt\r\n@EXIT'
    } >"$work/config-door.bat"
}
row_peak_config() {
    make_config_site
    site_was=$site
    site=$config_site
    peak mem_config "QUELVAN.CFG of 300 MB short lines" - "$q" '!TECH @CU <CU> *WHAT QQQQ'
    peak mem_door_config "VORLEN.CFG of 300 MB short lines" - "$bin/vorlen" '@CU <CU> *INFO'
    peak mem_door_file "GOTO, 300 MB door file" \
        "cp '$work/config-door.bat' doors/CU.BAT" "$bin/vorlen" '@CU <CU> *GOTO TECH'
    site=$site_was
    rm -rf "$config_site" "$work/config-door.bat"
}
memory_rows="row_peak_empty row_peak_read row_peak_read_sparse row_peak_find row_peak_list
    row_peak_what row_peak_dbfile row_peak_host row_peak_config"

# The large files: a text of BENCH_BIG_MB of ordinary lines (BIG.001), a
# sparse text (BIG.002) and a sparse index file (BIG1.IDX) twice that.
make_big_files() {
    echo "bench: writing a ${big_mb} MB text and $((2 * big_mb)) MB sparse files"
    yes "$(printf 'antenna tuner coax balun dipole yagi beam rotator amplifier preamp\r')" |
        head -c "$((big_mb * 1024 * 1024))" >"$work/big.txt"
    ln "$work/big.txt" "$site/big/BIG.001"
    truncate -s "$((2 * big_mb))M" "$site/big/BIG.002" "$site/big/BIG1.IDX"
    printf '\r\n.001   N0CALL,        A large text\r\n.002   N0CALL,        A sparse text\r\n' \
        >"$site/big/BIG0.IDX"
    printf '150\r\n' >"$site/LASTBIG"
    printf 'BG\r\nBIG\r\n.001\r\n' >"$work/big.nxt"
    (cd "$site" && "$bin/vorlen" '@BG <BG> *GOTO BIG') >/dev/null
    cp "$site/doors/BG.BAT" "$work/big.bat"
}

echo "bench: $runs paired runs of each command and its yardstick"
printf '\n%-15s %11s %11s %7s %-22s\n' "command" "median" "yardstick" "ratio" "against"
for row in $timed_rows; do $row ""; done
echo
if [ "$web_sizes" != 0 ]; then
    echo "bench: writing the web databases (1000 texts of 4 KB and of 256 KB, 100 of 4 KB)"
    make_web_databases
fi
echo "bench: the web view (quelvan-web as a CGI program)"
for row in $web_rows; do $row ""; done
rm -rf "$site/w4" "$site/w256" "$site/w100"

if [ "$big_mb" -gt 0 ]; then
    make_big_files
    printf '\n%-30s %12s\n' "peak memory of one run" "peak"
    PATH=$bin:$PATH
    for row in $memory_rows; do $row; done
    rm -f "$work/big.txt" "$site/big/"* "$site/BG.OUT"
fi

if [ "$users" -gt 0 ]; then
    # A copy of the site as it is, without the other users (its files
    # linked, the user's own copied), for the session with them against one
    # without.
    bare=$work/bare
    cp -al "$site" "$bare"
    rm -f "$bare"/BU.* "$bare/doors/BU.BAT"
    (cd "$bare" && sh -c "$restore_all")

    echo
    echo "bench: the door and state files of $users other users on the site"
    awk -v count="$users" -v dir="$site" -f "$here/make_users.awk"
    for row in $timed_rows; do $row "+users"; done
    if [ "$sessions" != 0 ]; then
        row_runs=$session_runs
        ratio "session-users" 1.10 "the site without them" "$restore_all" \
            "$client" pair "$bin" "$site" BU TECH "$work/commands" \
            -- "cd '$bare' && $restore_all" "$client" pair "$bin" "$bare" BU TECH \
            "$work/commands"
        row_runs=
    fi
fi

# Growth: each ratio with the users against the ratio without.
echo
awk '
    $1 ~ /\+users$/ { base = $1; sub(/\+users$/, "", base); with[base] = $2; next }
    { without[$1] = $2; order[++n] = $1 }
    END {
        for (i = 1; i <= n; i++) {
            c = order[i]
            if (!(c in with)) continue
            g = with[c] / without[c]
            printf "%-15s growth with users %5.2f   goal: flat (<= 1.10)  %s\n", c, g,
                g <= 1.10 ? "met" : "MISSED"
            if (g > 1.10) print c "(growth)" > "/dev/stderr"
        }
    }' "$results" 2>"$work/growth"

echo
echo "Medians of $runs paired runs; ratio = command / yardstick (the sum of the"
echo "yardsticks' medians where there are two). Peak memory is the resident"
echo "high-water mark of the run and every program it starts."
missed=$(awk '$3 == "MISSED" || $3 ~ /^FAILED/ { printf " %s", $1 }' \
    "$results")
missed="$missed$(tr '\n' ' ' <"$work/growth" | sed 's/^/ /; s/ $//')"
if [ -n "$(echo "$missed" | tr -d ' ')" ]; then
    echo "goals missed or failed:$missed"
else
    echo "every goal met"
fi
