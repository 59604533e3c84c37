#!/usr/bin/env bash
# Makes the Debian package from a built build folder, as debhelper would: `cmake --install` staged
# under /usr, the programs stripped, the manual pages and the changelog compressed, the lintian
# overrides installed, the libraries' packages found by dpkg-shlibdeps and the control file
# written by dpkg-gencontrol. Reproducible: every file time is the changelog's date
# (SOURCE_DATE_EPOCH), owners are root, dpkg-deb sorts the files and compresses on one thread,
# so that two runs on the same build give the same bytes.
#   make-deb.sh BUILD_DIR OUT_DIR    prints the path of OUT_DIR/zor48x24_<version>_<arch>.deb
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022
# The Debian tools work in the folder that holds debian/, the package's tree in debian/<package>.
cd "$work"
cp -r "$build/packaging/debian" debian
root=debian/zor48x24
install -d "$root/DEBIAN"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -STimestamp)
export SOURCE_DATE_EPOCH

DESTDIR=$PWD/$root cmake --install "$build" --prefix /usr >/dev/null
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root"/usr/bin/*
doc=$root/usr/share/doc/zor48x24
install -d "$doc"
install -m 644 debian/copyright "$doc/copyright"
gzip -9n <debian/changelog >"$doc/changelog.gz"
if [ -d "$root/usr/share/man" ]; then
  find "$root/usr/share/man" -type f -name '*.[1-9]' -exec gzip -9nf {} +
fi
install -d "$root/usr/share/lintian/overrides"
install -m 644 debian/zor48x24.lintian-overrides "$root/usr/share/lintian/overrides/zor48x24"

dpkg-shlibdeps -Tdebian/substvars "$root"/usr/bin/*
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-gencontrol -pzor48x24 -P"$root"
chmod 644 "$root"/DEBIAN/*

deb=$out/zor48x24_$(dpkg-parsechangelog -SVersion)_$(dpkg --print-architecture).deb
# No file newer than the changelog's date, as dh_builddeb leaves them.
find "$root" -newermt "@$SOURCE_DATE_EPOCH" -print0 |
  xargs -0r touch --no-dereference --date="@$SOURCE_DATE_EPOCH"
dpkg-deb --build --root-owner-group -Zxz --threads-max=1 "$root" "$deb" >/dev/null
echo "$deb"
