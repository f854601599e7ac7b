# The benchmark's site, for bench/run.sh and bench/syscalls.sh to source:
# a database TECH (with its help text) of 1000 texts of about 32 KB filed
# with dbfile over ten
# index files (and the web rows' databases W4, W256 and W100 configured,
# filed by bench/run.sh), and one user BU with an open door, a read list of 100
# entries and a listing state (from LIST 100). Copies of the user's files
# restore each run's start.
#
# Needs $bin (the programs), $here (this folder) and $work (an empty
# temporary directory); sets $site and the lists of files the commands read.
make_bench_site() {
    site=$work/site
    mkdir -p "$site/db" "$site/big" "$site/add" "$site/doors" "$site/text" "$work/texts"
    echo "bench: writing 1000 texts of about 32 KB and filing them with dbfile"
    awk -v count=1000 -v size=32000 -v dir="$work/texts" -f "$here/make_texts.awk"
    printf '%s\r\n' 'Bench BBS' text/ doors/ 20 Enjoy 'TECH db/' 1000 'BIG big/' 1000 \
        'ADD add/' 1000 'W4   w4/' 1000 'W256 w256/' 1000 'W100 w100/' 1000 EOF \
        >"$site/QUELVAN.CFG"
    printf '%s\r\n' 'Bench BBS' doors/ 'TECH  Technical notes' QUELVAN 'BIG   Large files' QUELVAN \
        'W4    Short notes' QUELVAN 'W256  Long notes' QUELVAN 'W100  A few notes' QUELVAN EOF \
        >"$site/VORLEN.CFG"
    (cd "$site" && "$bin/dbfile" import TECH "$work/texts" --from N0CALL >/dev/null)
    rm -rf "$work/texts"
    # The database's help text, as a sysop writes one: about 1 KB.
    for word in HELP LIST MORE MINE READ NEXT ALL WHAT FROM TEXT FIND INFO; do
        printf '%-6s  does what its name says, with the words given after it\r\n' "$word"
    done >"$site/text/KESOTECH.REP"

    (cd "$site" && "$bin/vorlen" '@BU <BU> *GOTO TECH' &&
        "$bin/quelvan" '!TECH @BU <BU> *LIST 100') >/dev/null
    cp "$site/BU.NXT" "$work/list.sav"
    cp "$site/BU.MOR" "$work/more.sav"
    cp "$site/doors/BU.BAT" "$work/door.sav"
    # The files the commands read, as paths from the site directory, where
    # every run (the yardsticks' too) is started.
    list_files=$(awk 'NR > 2 { sub(/\r$/, ""); printf "db/TECH%s ", $0 }' "$site/BU.NXT")
    index_files=$(cd "$site" && ls db/TECH?.IDX | tr '\n' ' ')
    read5_files="db/TECH.001 db/TECH.002 db/TECH.003 db/TECH.004 db/TECH.005"
    restore_list="cp '$work/list.sav' BU.NXT"
    restore_more="cp '$work/more.sav' BU.MOR"
    restore_door="cp '$work/door.sav' doors/BU.BAT"
}
