#!/bin/sh
# Checks a built package: its contents as dpkg-deb lists them, lintian
# without errors, and its programs run from a temporary root made with
# dpkg -x: a site made with dbfile, a database created, a text filed and
# a user's commands served by bbshost.
#
#   sh packaging/test-deb.sh PACKAGE.deb
set -eu

[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$1
case $(basename "$deb") in
    quelvan_*-1_*.deb) ;;
    *) echo "$0: $deb is not named quelvan_VERSION-1_ARCH.deb" >&2; exit 1 ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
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
if grep -q '^\./etc/systemd\|\.wants/' "$work/contents"; then
    fail "the package enables a systemd unit"
fi
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section is not hamradio"
dpkg-deb -f "$deb" Maintainer | grep -q '@' || fail "no Maintainer address"
[ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'postinst|prerm|postrm|preinst')" ] ||
    fail "the package has maintainer scripts"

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
echo "$0: $deb is sound"
