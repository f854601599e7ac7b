#!/bin/sh
# Checks a built package: its contents as dpkg-deb lists them, lintian
# without errors, its programs run from a temporary root made with dpkg -x
# (a site made with dbfile, a database created, a text filed and a user's
# commands served by bbshost), and then, as root, its whole life on this
# machine: installed with apt-get as a sysop would, a session run through
# the installed unit's command line as the package's user, the unit's
# sandbox rated by systemd-analyze, a session through the socket under a
# systemd of the test's own with the whole sandbox in force
# (try-units.sh, where the machine allows it), an upgrade that keeps the
# site, a removal that keeps it and a purge that takes it.
#
#   sh packaging/test-deb.sh PACKAGE.deb
#
# The install test needs root and a machine without the package or a
# /var/lib/quelvan of its own; it leaves the machine as it found it (the
# package purged, and the user and group quelvan deleted when the test
# made them). Without root it is skipped, except under CI, where it fails.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
case $(basename "$deb") in
    quelvan_*-1_*.deb) ;;
    *) echo "$0: $deb is not named quelvan_VERSION-1_ARCH.deb" >&2; exit 1 ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-deb.XXXXXX")
installed=no
made_user=no
made_site=no
site=/var/lib/quelvan
unit=/lib/systemd/system/quelvan@.service

# Whatever happens, the package goes, and the site and the user that the
# test made with it.
cleanup() {
    if [ "$installed" = yes ]; then
        dpkg --purge quelvan >/dev/null 2>&1 || true
    fi
    if [ "$made_site" = yes ]; then rm -rf "$site"; fi
    if [ "$made_user" = yes ]; then
        if getent passwd quelvan >/dev/null; then userdel quelvan >/dev/null 2>&1 || true; fi
        if getent group quelvan >/dev/null; then groupdel quelvan >/dev/null 2>&1 || true; fi
    fi
    cd /
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
fail() { echo "$0: $*" >&2; exit 1; }

echo "-- dpkg-deb -c: the files the package holds"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for wanted in ./usr/bin/quelvan ./usr/bin/vorlen ./usr/bin/bbshost ./usr/bin/dbfile \
    ./usr/share/man/man1/quelvan.1.gz ./usr/share/man/man1/vorlen.1.gz \
    ./usr/share/man/man1/bbshost.1.gz ./usr/share/man/man1/dbfile.1.gz \
    ./usr/share/man/man5/quelvan-site.5.gz ./usr/share/doc/quelvan/copyright \
    ./usr/share/doc/quelvan/changelog.Debian.gz ./usr/share/doc/quelvan/README.md \
    ./usr/share/doc/quelvan/node-setup.md ./usr/share/doc/quelvan/web-view.md \
    ./usr/share/doc/quelvan/examples/demo-site/QUELVAN.CFG \
    ./lib/systemd/system/quelvan.socket ./lib/systemd/system/quelvan@.service; do
    grep -qx "$wanted" "$work/contents" || fail "the package lacks $wanted"
done
if grep -q '^\./etc/systemd\|\.wants/\|^\./var/lib/quelvan' "$work/contents"; then
    fail "the package enables a systemd unit or ships the site folder"
fi
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section is not hamradio"
dpkg-deb -f "$deb" Maintainer | grep -q '@' || fail "no Maintainer address"
dpkg-deb -f "$deb" Depends | grep -q '^adduser' || fail "Depends lacks adduser"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'inst|rm' | LC_ALL=C sort | tr '\n' ' ')" = \
    "./postinst ./postrm ./prerm " ] || fail "the maintainer scripts are not postinst, prerm and postrm"

echo "-- lintian: no errors"
lintian --fail-on error "$deb" ||
    fail "lintian found errors"

echo "-- dpkg -x: the programs run from a temporary root"
dpkg -x "$deb" "$work/root"
bin=$work/root/usr/bin
for program in quelvan vorlen bbshost dbfile quelvan-web; do
    file "$bin/$program" | grep -q 'ELF' || fail "$program is not an ELF program"
    file "$bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
done
"$bin/dbfile" init "$work/site" --name N0BBS >/dev/null
cd "$work/site"
"$bin/dbfile" create WX --description "Weather reports" >/dev/null
echo "Rain from noon" | "$bin/dbfile" add WX --from N0ABC --subject "Rain today" >/dev/null
"$bin/bbshost" command --site . --call N0CALL --eol lf DOOR GOTO WX >"$work/goto"
"$bin/bbshost" command --site . --call N0CALL --eol lf LIST >"$work/list"
grep -q 'The WX   database door has been opened by N0CALL' "$work/goto" ||
    fail "DOOR GOTO WX failed: $(cat "$work/goto")"
grep -q '1      N0ABC,         Rain today' "$work/list" || fail "LIST failed: $(cat "$work/list")"
"$bin/dbfile" doctor >/dev/null || fail "dbfile doctor found faults on the new site"
cd /

# --- The installed package, as root ------------------------------------

if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && fail "the install test needs root"
    echo "$0: not root: the install test is skipped"
    echo "$0: $deb is sound (without the install test)"
    exit 0
fi
# One install test at a time on this machine.
exec 9>/run/lock/quelvan-test-deb.lock
flock -w 600 9 || fail "another install test holds /run/lock/quelvan-test-deb.lock"
if dpkg-query -W -f '${db:Status-Status}' quelvan 2>/dev/null | grep -qv '^not-installed$'; then
    fail "quelvan is installed on this machine; the install test would remove it"
fi
[ ! -e "$site" ] || fail "$site exists on this machine; the install test would remove it"
made_site=yes
getent passwd quelvan >/dev/null || getent group quelvan >/dev/null || made_user=yes

# apt-get reads the package as its own unprivileged user: a copy in a
# folder that user may enter.
chmod 0755 "$work"
cp "$deb" "$work/"
apt() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@" \
        >>"$work/apt.log" 2>&1 || fail "apt-get $* failed: $(tail -n 20 "$work/apt.log")"
}
as_quelvan() { (cd "$site" && runuser -u quelvan -- "$@"); }

echo "-- apt-get install: the user, the group and the site"
installed=yes
apt install "$work/$(basename "$deb")"
entry=$(getent passwd quelvan) || fail "no user quelvan after the install"
uid=$(echo "$entry" | cut -d: -f3)
[ "$uid" -lt 1000 ] || fail "quelvan is not a system user (uid $uid)"
[ "$(echo "$entry" | cut -d: -f6)" = "$site" ] || fail "quelvan's home is not $site: $entry"
[ "$(echo "$entry" | cut -d: -f7)" = /usr/sbin/nologin ] || fail "quelvan has a login shell: $entry"
[ "$(id -gn quelvan)" = quelvan ] || fail "quelvan's group is not quelvan"
[ "$(stat -c '%U:%G %a' "$site")" = "quelvan:quelvan 755" ] ||
    fail "$site is $(stat -c '%U:%G %a' "$site"), not quelvan:quelvan 755"
[ -z "$(find "$site" ! -user quelvan)" ] || fail "files of $site do not belong to quelvan"
name=$(uname -n | cut -d. -f1 | tr '[:lower:]' '[:upper:]')
[ "$(head -n 1 "$site/QUELVAN.CFG" | tr -d '\r')" = "$name" ] ||
    fail "the site is not named $name: $(head -n 1 "$site/QUELVAN.CFG")"
as_quelvan dbfile doctor >/dev/null || fail "dbfile doctor found faults on the installed site"

echo "-- systemd-analyze: the units and the service's sandbox"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify --man=no /lib/systemd/system/quelvan.socket "$unit" ||
        fail "systemd-analyze verify rejects the units"
    systemd-analyze security --offline=true --no-pager "$unit" >"$work/security" ||
        fail "systemd-analyze security failed: $(cat "$work/security")"
    score=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$work/security")
    echo "quelvan@.service: exposure $score"
    [ -n "$score" ] && awk -v s="$score" 'BEGIN { exit !(s <= 4.0) }' ||
        fail "quelvan@.service rates above 4.0: $(tail -n 1 "$work/security")"
else
    [ "${CI:-}" = true ] && fail "systemd-analyze is missing"
    echo "$0: no systemd-analyze: the units are not rated"
fi

echo "-- a session through the installed unit's command line, as its user"
user=$(sed -n 's/^User=//p' "$unit")
command=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$user" = quelvan ] || fail "the unit runs as '$user', not quelvan"
case $command in
    /usr/bin/bbshost\ session\ *) ;;
    *) fail "the unit's command line is not /usr/bin/bbshost session: $command" ;;
esac
case $command in *[\"\'\$\\%]*) fail "the unit's command line needs quoting: $command" ;; esac
# The folder the service may write is the site it serves.
[ "$(sed -n 's/^ReadWritePaths=//p' "$unit")" = "$site" ] && [ "${command##*--site }" = "$site" ] ||
    fail "the unit does not serve and write $site: $command"
as_quelvan dbfile create WX --description "Weather reports" >/dev/null
echo "Rain from noon" | as_quelvan dbfile add WX --from N0ABC --subject "Rain today" >/dev/null
# As the socket hands it over: the callsign first, CR line ends.
# shellcheck disable=SC2086 # the unit's words, split as systemd splits them
printf 'N0CALL-7\rDOOR I\rDOOR GOTO WX\rLIST\rBYE\r' |
    (cd / && runuser -u "$user" -- $command) >"$work/session" 2>"$work/session.log" ||
    fail "the session failed: $(cat "$work/session.log")"
for line in 'Welcome N0CALL.' 'Databases available through Vorlen are:' \
    '^WX +Weather reports$' 'The WX   database door has been opened by N0CALL' \
    '^1      N0ABC,         Rain today$' '^WX>$' '73 N0CALL, goodbye\.'; do
    tr -d '\r' <"$work/session" | grep -qE "$line" ||
        fail "the session lacks '$line': $(cat "$work/session")"
done
grep -q 'session ended: BYE' "$work/session.log" || fail "no end in the log: $(cat "$work/session.log")"
[ -f "$site/doors/N0CALL.BAT" ] || fail "the session left no door file for N0CALL"
[ -z "$(find "$site" ! -user quelvan)" ] || fail "the session made files that are not quelvan's"

echo "-- a session through quelvan.socket, under a systemd of the test's own"
status=0
sh "$here/try-units.sh" N0CALL WX >"$work/units" 2>&1 || status=$?
case $status in
    0) tail -n 1 "$work/units" ;;
    77) echo "$0: skipped: $(cat "$work/units")" ;;
    *) fail "the session through the socket failed: $(cat "$work/units")" ;;
esac

echo "-- an upgrade keeps the site"
next=$work/next
dpkg-deb -R "$deb" "$next"
version=$(dpkg-deb -f "$deb" Version)
sed -i "s/^Version: .*/Version: $version+retest1/" "$next/DEBIAN/control"
dpkg-deb --root-owner-group -b "$next" "$work/quelvan_${version}+retest1_test.deb" >/dev/null
echo "kept across upgrades" >"$site/KEEP.TXT"
chown quelvan:quelvan "$site/KEEP.TXT"
(cd "$site" && find . -type f ! -name '*.LCK' -exec md5sum {} + | LC_ALL=C sort) >"$work/before"
apt install "$work/quelvan_${version}+retest1_test.deb"
[ "$(dpkg-query -W -f '${Version}' quelvan)" = "$version+retest1" ] || fail "the upgrade did not install"
(cd "$site" && find . -type f ! -name '*.LCK' -exec md5sum {} + | LC_ALL=C sort) >"$work/after"
cmp -s "$work/before" "$work/after" ||
    fail "the upgrade changed the site: $(diff "$work/before" "$work/after")"
[ "$(getent passwd quelvan | cut -d: -f3)" = "$uid" ] || fail "the upgrade changed quelvan's uid"
as_quelvan dbfile doctor >/dev/null || fail "dbfile doctor found faults after the upgrade"

echo "-- removal keeps the site, purge takes it"
apt remove quelvan
[ ! -e /usr/bin/bbshost ] || fail "bbshost is still there after the removal"
[ -f "$site/KEEP.TXT" ] && [ -f "$site/QUELVAN.CFG" ] || fail "the removal took the site"
apt purge quelvan
installed=no
[ ! -e "$site" ] || fail "the purge left $site"
dpkg-query -W -f '${db:Status-Status}' quelvan 2>/dev/null | grep -qv '^not-installed$' &&
    fail "quelvan is still known to dpkg after the purge"
# Debian leaves a package's system user behind on purge; the test deletes
# it itself (cleanup) when it made it.
getent passwd quelvan >/dev/null || fail "the purge removed the user quelvan"
echo "$0: $deb is sound"
