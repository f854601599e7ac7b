#!/bin/sh
# make demo: a scripted session of the user N0CALL on a copy of the demo
# site, through bbshost as a BBS would run it.
#
#   sh examples/run-demo.sh BIN_DIR [SITE_DIR]
#
# BIN_DIR holds the built bbshost, vorlen, quelvan and dbfile. The demo
# site is copied into SITE_DIR (an empty or new directory), which is kept,
# or into a new temporary directory, which is removed at the end unless
# KEEP=1 is set; examples/demo-site itself is never changed. A kept copy
# ends with the command that starts a session of your own on it. Exits
# non-zero when the session fails: bbshost ends badly or logs a problem (a
# command that left no reply, a program's console line), a program logs an
# execution error, or a command is not understood.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BIN_DIR [SITE_DIR]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
for program in bbshost vorlen quelvan dbfile; do
    if [ ! -x "$bin/$program" ]; then
        echo "$0: $bin/$program is missing; build first (make)" >&2
        exit 1
    fi
done
if [ $# -eq 2 ]; then
    site=$2
    mkdir -p "$site"
    if [ -n "$(ls -A "$site")" ]; then
        echo "$0: $site is not empty; the demo copies its site into an empty directory" >&2
        exit 1
    fi
    keep=1
else
    site=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-demo.XXXXXX")
    keep=${KEEP:-0}
    if [ "$keep" != 1 ]; then
        trap 'rm -rf "$site"' EXIT INT TERM
    fi
fi
site=$(cd "$site" && pwd)
cp -R "$here/demo-site/." "$site/"

echo "-- dbfile check: each database of the demo site is sound, and how many texts it holds"
for db in TECH NETS WX; do
    (cd "$site" && "$bin/dbfile" check "$db" | sed 's/^/  /') || {
        echo "$0: the demo database $db has faults" >&2
        exit 1
    }
done
echo "-- dbfile list TECH: the newest texts of TECH (number, from, subject)"
(cd "$site" && "$bin/dbfile" list TECH | head -n 3 | sed 's/^/  /')
echo "-- dbfile doctor: the whole site checked (configuration files, folders, users)"
(cd "$site" && "$bin/dbfile" doctor | sed 's/^/  /')
echo
echo "-- A session of the user N0CALL through bbshost, as a node would run it:"
echo

# What N0CALL types, one command a line, each with what it shows.
script=$site/.demo-script
commands=$site/.demo-commands
shows=$site/.demo-shows
cat >"$script" <<'EOF'
DOOR I|the databases of the site and the user's own settings
DOOR GOTO TECH|open the TECH database
WHAT DIPOLE FOR 40|search the subjects for words
NEXT|read the first text found
READ 12|read a text by its number
FIND LEGS|narrow the last result to texts that hold a word
FROM G0FED|the texts sent in by a call sign
LIST 5|the five newest texts
MORE 5|the five before them
MINE N0CALL|the new texts that hold the user's words
HELP|the help text of the database
DOOR GOTO WX|open another database: the first one closes
LIST 3|the newest weather reports
DOOR EXIT|close the door
LIST|a command with no door open
BYE|end the session
EOF
sed 's/|.*//' "$script" >"$commands"
sed 's/^[^|]*|//' "$script" >"$shows"

transcript=$site/.demo-transcript
log=$site/.demo-log
status=0
"$bin/bbshost" session --site "$site" --call N0CALL --eol lf <"$commands" >"$transcript" \
    2>"$log" || status=$?

# The session with each command written after the prompt it answered,
# and a line before it that says what it shows.
awk -v commands="$commands" -v shows="$shows" '
    /^[A-Z0-9 ]*>$/ {
        if ((getline typed < commands) > 0) {
            if ((getline said < shows) > 0)
                print "-- " typed ": " said
            print $0 " " typed
            next
        }
    }
    { print }
' "$transcript"

failed=""
if [ "$status" -ne 0 ]; then
    failed="bbshost ended with status $status"
elif [ -f "$site/ERROR.LOG" ]; then
    # (Looked at before the log, which copies each new ERROR.LOG record.)
    failed="a program logged an execution error:"
    cat "$site/ERROR.LOG" >&2
elif grep -v -e ' bbshost: session started$' -e ' bbshost: session ended: BYE$' \
        "$log" >/dev/null; then
    # A good session leaves nothing in the sysop's log but its start and end.
    failed="bbshost logged a problem:"
    cat "$log" >&2
elif grep -q '^\*\*\* What?' "$transcript"; then
    failed="a command was not understood"
fi
rm -f "$script" "$commands" "$shows" "$transcript" "$log"
if [ -n "$failed" ]; then
    echo >&2
    echo "$0: the demo session failed: $failed" >&2
    exit 1
fi

echo
if [ "$keep" = 1 ]; then
    echo "The demo site is in $site; to use it yourself:"
    echo "  $bin/bbshost session --site $site --call N0CALL"
else
    echo "The demo site has been removed; make demo KEEP=1 keeps it."
fi
