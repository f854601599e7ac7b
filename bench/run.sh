#!/bin/sh
# The benchmark. A full-size database filed with dbfile (1000 texts of
# about 32 KB over ten index files) and one user with an open door, a read
# list of 100 entries and a listing state. Every figure is a ratio of the
# medians of paired runs (command and yardstick taken in turn, A B A B ...,
# in one bench_runner call) and is printed beside its goal:
#
#   FIND of an absent string  against grep -l -F -i over the same texts
#   WHAT of an absent string  against grep -F -i over the same index files
#   READ of five texts        against cat of them
#   HELP, INFO                against an empty static program
#   LIST 100, MORE            against the empty program plus cat of the
#                             files they read
#
# then each again with the door and state files of 10,000 other users on
# the site (a ratio should not grow), and the peak memory of the commands
# over a large text, a large sparse text and a large sparse index file
# (made here, in a temporary directory) and of dbfile add and bbshost
# command on a large text.
#
#   sh bench/run.sh BIN_DIR        (make bench: sh bench/run.sh build/bin)
#
# BENCH_RUNS (default 41): runs of each command and yardstick.
# BENCH_USERS (default 10000): other users of the second pass.
# BENCH_BIG_MB (default 1024): size of the large text; the sparse files are
# twice that. BENCH_BIG_MB=0 leaves the memory rows out.
#
# A new row is a function that calls `ratio` (a timed figure) or `peak`
# (a memory figure), listed in `timed_rows` or `memory_rows` below.
set -eu

bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$bin/../bench" && pwd)
runner=$tools/bench_runner
empty=$tools/empty_program
runs=${BENCH_RUNS:-41}
users=${BENCH_USERS:-10000}
big_mb=${BENCH_BIG_MB:-1024}
grep=$(command -v grep)
cat=$(command -v cat)
q=$bin/quelvan
web=$bin/quelvan-web
for tool in "$runner" "$empty" "$q" "$bin/vorlen" "$bin/dbfile" "$bin/bbshost" "$web"; do
    [ -x "$tool" ] || { echo "bench: missing $tool (build first)" >&2; exit 1; }
done
# The yardsticks at their fastest: grep without multibyte case rules.
LC_ALL=C
export LC_ALL

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
site=$work/site
mkdir -p "$site/db" "$site/big" "$site/add" "$site/doors" "$site/text" "$work/texts"

echo "bench: writing 1000 texts of about 32 KB and filing them with dbfile"
awk -v count=1000 -v size=32000 -v dir="$work/texts" -f "$here/make_texts.awk"
printf 'Bench BBS\r\ntext/\r\ndoors/\r\n20\r\nEnjoy\r\nTECH db/\r\n1000\r\nBIG big/\r\n1000\r\nADD add/\r\n1000\r\nEOF\r\n' \
    >"$site/QUELVAN.CFG"
printf 'Bench BBS\r\ndoors/\r\nTECH  Technical notes\r\nQUELVAN\r\nBIG   Large files\r\nQUELVAN\r\nEOF\r\n' \
    >"$site/VORLEN.CFG"
(cd "$site" && "$bin/dbfile" import TECH "$work/texts" --from N0CALL >/dev/null)
rm -rf "$work/texts"

# The benchmark's user: door open on TECH, a read list of 100 entries and a
# listing state from LIST 100. Copies of them restore each run's start.
(cd "$site" && "$bin/vorlen" '@BU <BU> *GOTO TECH' &&
    "$q" '!TECH @BU <BU> *LIST 100') >/dev/null
cp "$site/BU.NXT" "$work/list.sav"
cp "$site/BU.MOR" "$work/more.sav"
cp "$site/doors/BU.BAT" "$work/door.sav"
# The files the commands read, as paths from the site directory, where
# every run (the yardsticks' too) is started.
list_files=$(awk 'NR > 2 { sub(/\r$/, ""); printf "db/TECH%s ", $0 }' "$site/BU.NXT")
index_files=$(cd "$site" && ls db/TECH?.IDX | tr '\n' ' ')
read5_files="db/TECH.001 db/TECH.002 db/TECH.003 db/TECH.004 db/TECH.005"
list_reads="QUELVAN.CFG doors/BU.BAT LASTTECH db/TECH9.IDX"
more_reads="QUELVAN.CFG doors/BU.BAT BU.MOR db/TECH8.IDX"
restore_list="cp '$work/list.sav' BU.NXT"
restore_more="cp '$work/more.sav' BU.MOR"
restore_door="cp '$work/door.sav' doors/BU.BAT"

results=$work/results
: >"$results"
missed=""

# ratio NAME GOAL COMMAND [-- YARDSTICK]...: runs the command and its
# yardsticks in turn, BENCH_RUNS times each; the figure is the command's
# median over the sum of the yardsticks' medians. GOAL is the largest
# ratio that meets the goal, or "-" for none. Each COMMAND and YARDSTICK
# is SETUP PROGRAM [ARG...] as bench_runner takes it.
ratio() {
    name=$1
    goal=$2
    shift 2
    "$runner" "$runs" "$site" "$@" >"$work/row"
    awk -v name="$name" -v goal="$goal" '
        NR == 1 { a = $1; rss = $3; status = $4; next }
        { b += $1; if ($4 > 1) yard_status = $4 }  # grep: 1 is "no match"
        END {
            r = a / b
            verdict = "-"
            if (goal != "-") verdict = (r <= goal + 0) ? "met" : "MISSED"
            if (status != 0 || yard_status != 0) verdict = "FAILED(status-" status ")"
            g = goal == "-" ? "none" : "<= " goal "x"
            printf "%-14s %7.2f ms %7.2f ms %6.2fx   goal %-8s %-6s %6d KB\n",
                name, a / 1000, b / 1000, r, g, verdict, rss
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

# The timed rows; $1 is the pass's suffix ("" or "+users").
row_find() {
    ratio "FIND$1" 1.0 "$restore_list" "$q" '!TECH @BU <BU> *FIND QQQQ' \
        -- - "$grep" -l -F -i QQQQ $list_files
}
row_what() {
    ratio "WHAT$1" 1.0 - "$q" '!TECH @BU <BU> *WHAT QQQQ' \
        -- - "$grep" -F -i QQQQ $index_files
}
row_read() {
    ratio "READ5$1" 1.0 - "$q" '!TECH @BU <BU> *READ 1 2 3 4 5' -- - "$cat" $read5_files
}
row_help() {
    ratio "HELP$1" 1.5 - "$q" '!TECH @BU <BU> *HELP' -- - "$empty"
}
row_info() {
    ratio "INFO$1" 1.5 - "$q" '!TECH @BU <BU> *INFO' -- - "$empty"
}
row_list() {
    ratio "LIST100$1" - "$restore_door" "$q" '!TECH @BU <BU> *LIST 100' \
        -- - "$empty" -- - "$cat" $list_reads
}
row_more() {
    ratio "MORE$1" - "$restore_more" "$q" '!TECH @BU <BU> *MORE' \
        -- - "$empty" -- - "$cat" $more_reads
}
timed_rows="row_find row_what row_read row_help row_info row_list row_more"

# The web view, run as a web server runs a CGI program: the request in the
# environment, which the yardsticks inherit too (it changes nothing for
# them). A list page of 20 entries and a text page of 32 KB are reported
# as their own time, the median less the empty program's (goal: under
# 5 ms); the full-text search over all 1000 texts for a word that none
# holds (so both read every text to its end) against grep -l -F -i over
# the same files.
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
            printf "%-14s %7.2f ms own time %6.2f ms   goal < 5 ms     %-6s %6d KB\n",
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
row_web_search() {
    web_request /TECH/search "q=qqqq&in=text"
    # shellcheck disable=SC2086
    ratio "web-search$1" 1.0 - "$web" -- - "$grep" -l -F -i QQQQ $data_files
    web_request_end
}
web_rows="row_web_list row_web_text row_web_search"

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
printf '\n%-14s %10s %10s %7s\n' "command" "median" "yardstick" "ratio"
for row in $timed_rows; do $row ""; done
data_files=$(ls "$site"/db/TECH.[0-9][0-9][0-9] | tr '\n' ' ')
echo
echo "bench: the web view (quelvan-web as a CGI program)"
for row in $web_rows; do $row ""; done

if [ "$big_mb" -gt 0 ]; then
    make_big_files
    printf '\n%-30s %12s\n' "peak memory of one run" "peak"
    PATH=$bin:$PATH
    for row in $memory_rows; do $row; done
    rm -f "$work/big.txt" "$site/big/"* "$site/BG.OUT"
fi

echo
echo "bench: the door and state files of $users other users on the site"
awk -v count="$users" -v dir="$site" -f "$here/make_users.awk"
for row in $timed_rows; do $row "+users"; done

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
            printf "%-14s growth with users %5.2f   goal: flat (<= 1.10)  %s\n", c, g,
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
