#!/bin/sh
# make web-demo: lighttpd with the web view of a copy of the demo site on
# a loopback port, until Ctrl-C.
#
#   sh examples/web-demo.sh BIN_DIR [PORT]
#
# BIN_DIR holds the built quelvan-web. PORT (default 8437, or WEB_DEMO_PORT)
# is taken on 127.0.0.1 only. The demo site is copied into a new temporary
# directory, which the web view reads and never writes, and which goes when
# lighttpd stops; the configuration is examples/lighttpd-web.conf.in with
# the paths filled in.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BIN_DIR [PORT]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
port=${2:-${WEB_DEMO_PORT:-8437}}
if [ ! -x "$bin/quelvan-web" ]; then
    echo "$0: $bin/quelvan-web is missing; build first (make)" >&2
    exit 1
fi
lighttpd=$(command -v lighttpd || true)
[ -n "$lighttpd" ] || [ ! -x /usr/sbin/lighttpd ] || lighttpd=/usr/sbin/lighttpd
if [ -z "$lighttpd" ]; then
    echo "$0: lighttpd is not installed (apt-get install lighttpd)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-web-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 0' INT TERM
mkdir -p "$work/site" "$work/htdocs" "$work/logs"
cp -R "$here/demo-site/." "$work/site/"
sed -e "s|@PORT@|$port|g" -e "s|@DOCROOT@|$work/htdocs|g" -e "s|@LOGDIR@|$work/logs|g" \
    -e "s|@PROGRAM@|$bin/quelvan-web|g" -e "s|@SITE@|$work/site|g" \
    "$here/lighttpd-web.conf.in" >"$work/lighttpd.conf"
"$lighttpd" -tt -f "$work/lighttpd.conf" >/dev/null

echo "The web view of the demo site: http://127.0.0.1:$port/bbs/"
echo "(site copy, configuration and logs in $work; Ctrl-C stops lighttpd)"
"$lighttpd" -D -f "$work/lighttpd.conf"
