#!/bin/sh
# Fills the databases of a copy of the demo site with the generated texts,
# filed by dbfile exactly as a sysop would file them:
#
#   sh examples/build-databases.sh BIN_DIR SITE_DIR
#
# BIN_DIR holds the built dbfile; SITE_DIR is a copy of examples/demo-site
# (its configuration, help and trailer files). The database directories
# and newest-number files in SITE_DIR are made anew. Run it on
# examples/demo-site itself to rebuild the checked-in databases.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 BIN_DIR SITE_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
dbfile=$(cd "$1" && pwd)/dbfile
site=$2
[ -x "$dbfile" ] || { echo "$0: no dbfile in $1" >&2; exit 1; }
[ -f "$site/QUELVAN.CFG" ] || { echo "$0: no QUELVAN.CFG in $site" >&2; exit 1; }

texts=$(mktemp -d "${TMPDIR:-/tmp}/demo-texts.XXXXXX")
trap 'rm -rf "$texts"' EXIT INT TERM
sh "$here/make-texts.sh" "$texts"

# Batches are filed in the order of their names, whatever the locale.
LC_ALL=C
export LC_ALL
cd "$site"
for db in TECH NETS WX; do
    dir=db/$(echo "$db" | tr 'A-Z' 'a-z')
    rm -rf "$dir" "LAST$db"
    mkdir -p "$dir"
    for batch in "$texts/$db"/*; do
        name=${batch##*/}
        "$dbfile" import "$db" "$batch" --from "${name#*-}" >/dev/null
    done
    "$dbfile" check "$db"
    # No run holds the lock now; the demo site is shipped without it.
    rm -f "$dir/$db.LCK"
done
