#!/bin/sh
# make web-demo: lighttpd with the web view of a copy of the demo site on
# a loopback port, until Ctrl-C.
#
#   sh examples/web-demo.sh BIN_DIR [PORT]
#
# BIN_DIR holds the built quelvan-web. PORT (default 8437, or WEB_DEMO_PORT)
# is taken on 127.0.0.1 only; when another program holds it, the script
# says so and how to choose another. The demo site is copied into a new temporary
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

# lighttpd binds its port at once or ends: give it a moment, then say
# plainly when the port is taken and how to choose another.
"$lighttpd" -D -f "$work/lighttpd.conf" 2>"$work/logs/start.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; exit 0' INT TERM
tries=0
while [ $tries -lt 10 ] && kill -0 "$server" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
done
if ! kill -0 "$server" 2>/dev/null; then
    wait "$server" 2>/dev/null || true
    if grep -q "Address already in use" "$work/logs/start.log"; then
        echo "$0: port $port on 127.0.0.1 is taken by another program;" \
            "choose another: make web-demo PORT=8438" >&2
    else
        echo "$0: lighttpd did not start:" >&2
        cat "$work/logs/start.log" >&2
    fi
    exit 1
fi
echo "The web view of the demo site: http://127.0.0.1:$port/bbs/"
echo "(feeds at /bbs/TECH/feed; site copy, configuration and logs in $work;"
echo " another port: make web-demo PORT=8438; Ctrl-C stops lighttpd)"
wait "$server"
