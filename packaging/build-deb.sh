#!/bin/sh
# Builds the Debian package quelvan_VERSION-1_ARCH.deb by Debian's rules:
# a Release build with stripped programs, gzipped manual pages, the
# copyright file and changelog.Debian.gz, the README, the guides and the
# demo site under /usr/share/doc/quelvan, the systemd units installed but
# not enabled, and maintainer scripts that make the system user "quelvan"
# and its site /var/lib/quelvan (postinst), stop the socket on removal
# (prerm) and remove the site on purge (postrm).
#
#   sh packaging/build-deb.sh BUILD_DIR [JOBS]
#
# Needs cmake, a C++ compiler, dpkg-dev (dpkg-buildflags, dpkg-shlibdeps)
# and binutils.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [JOBS]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
jobs=${2:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)

version=$(sed -n 's/^project(quelvan VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "$0: no version in CMakeLists.txt" >&2; exit 1; }
revision=1
arch=$(dpkg --print-architecture)

# Debian's hardening flags (fortified functions, stack protector, full
# RELRO and immediate binding), as dpkg-buildflags gives them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Debian wants programs linked against the shared C library (security
# updates of libc reach them), so the package leaves out the fully static
# link of a source build; the C++ runtime stays linked in.
echo "-- building the programs (Release, no tests) in $build/cmake"
cmake -S "$top" -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release -DQUELVAN_BUILD_TESTS=OFF \
    -DQUELVAN_FULLY_STATIC=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build/cmake" -j "$jobs" >/dev/null

root=$build/root
rm -rf "$root"
DESTDIR=$root cmake --install "$build/cmake" >/dev/null
# Each program stripped of its symbols and of the build's notes.
for program in "$root"/usr/bin/*; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
# Manual pages and the changelog compressed the way Debian wants them:
# the best compression, no name or time stamp inside.
find "$root/usr/share/man" -type f -exec gzip -9n {} +

doc=$root/usr/share/doc/quelvan
mkdir -p "$doc/examples"
cp "$top/packaging/copyright" "$doc/copyright"
gzip -9n <"$top/packaging/changelog.Debian" >"$doc/changelog.Debian.gz"
cp "$top/README.md" "$doc/README.md"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$top/packaging/lintian-overrides" "$root/usr/share/lintian/overrides/quelvan"
cp "$top/docs/dbfile.md" "$top/docs/node-setup.md" "$top/docs/web-view.md" "$doc/"
cp -R "$top/examples/demo-site" "$doc/examples/"
cp "$top/examples/README.md" "$top/examples/run-demo.sh" "$top/examples/build-databases.sh" \
    "$top/examples/make-texts.sh" "$doc/examples/"

units=$root/lib/systemd/system
mkdir -p "$units"
cp "$top/packaging/quelvan.socket" "$top/packaging/quelvan@.service" "$units/"

# Owner root, directories 755, files 644, programs 755.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*

# The libraries the programs need, as dpkg-shlibdeps finds them.
shlibs=$build/shlibs
rm -rf "$shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: quelvan\n\nPackage: quelvan\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$root"/usr/bin/* 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "$0: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version-$revision/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$top/packaging/control.in" >"$root/DEBIAN/control"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
for script in postinst prerm postrm; do
    install -m 0755 "$top/packaging/$script" "$root/DEBIAN/$script"
done

deb=$build/quelvan_${version}-${revision}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
