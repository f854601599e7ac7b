#!/bin/sh
# make demo: a scripted session of the user N0CALL on a copy of the demo
# site, through bbshost as a BBS would run it.
#
#   sh examples/run-demo.sh BIN_DIR [SITE_DIR]
#
# BIN_DIR holds the built bbshost, vorlen, quelvan and dbfile. The demo
# site is copied into SITE_DIR (an empty or new directory), or into a new
# temporary directory; examples/demo-site itself is never changed. The copy
# is kept, so that the command printed at the end starts a session of your
# own on it. Exits non-zero when the session fails: bbshost ends badly or
# logs a problem (a command that left no reply, a program's console line),
# a program logs an execution error, or a command is not understood.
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
else
    site=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-demo.XXXXXX")
fi
site=$(cd "$site" && pwd)
cp -R "$here/demo-site/." "$site/"

echo "The demo site's databases, as dbfile check sees them:"
for db in TECH NETS WX; do
    (cd "$site" && "$bin/dbfile" check "$db" | sed 's/^/  /') || {
        echo "$0: the demo database $db has faults" >&2
        exit 1
    }
done
echo
echo "A session of N0CALL through bbshost:"
echo

# What N0CALL types, one command a line.
commands=$site/.demo-commands
cat >"$commands" <<'EOF'
DOOR I
DOOR GOTO TECH
WHAT DIPOLE FOR 40
NEXT
READ 12
FIND LEGS
FROM G0FED
LIST 5
MORE 5
MINE N0CALL
HELP
DOOR GOTO WX
LIST 3
DOOR EXIT
LIST
BYE
EOF

transcript=$site/.demo-transcript
log=$site/.demo-log
status=0
"$bin/bbshost" session --site "$site" --call N0CALL --eol lf <"$commands" >"$transcript" \
    2>"$log" || status=$?

# The session with each command written after the prompt it answered.
awk -v commands="$commands" '
    /^[A-Z0-9 ]*>$/ {
        if ((getline typed < commands) > 0) {
            print $0 " " typed
            next
        }
    }
    { print }
' "$transcript"

failed=""
if [ "$status" -ne 0 ]; then
    failed="bbshost ended with status $status"
elif grep -v -e ' bbshost: session started$' -e ' bbshost: session ended: BYE$' \
        "$log" >/dev/null; then
    # A good session leaves nothing in the sysop's log but its start and end.
    failed="bbshost logged a problem:"
    cat "$log" >&2
elif [ -f "$site/ERROR.LOG" ]; then
    failed="a program logged an execution error:"
    cat "$site/ERROR.LOG" >&2
elif grep -q '^\*\*\* What?' "$transcript"; then
    failed="a command was not understood"
fi
rm -f "$commands" "$transcript" "$log"
if [ -n "$failed" ]; then
    echo >&2
    echo "$0: the demo session failed: $failed" >&2
    exit 1
fi

echo
echo "The demo site is in $site; to use it yourself:"
echo "  $bin/bbshost session --site $site --call N0CALL"
