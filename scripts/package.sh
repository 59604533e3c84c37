#!/usr/bin/env bash
# Installs what is missing, builds into build/ and makes the Debian package
# build/zor48x24_<version>_<arch>.deb from it (install it with `apt install ./build/zor48x24_…deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
bash scripts/build.sh
deb=$(bash packaging/make-deb.sh build build)
echo "$deb"
# Every error, warning and pedantic tag fails; packaging/debian/zor48x24.lintian-overrides says
# why for each tag that is overridden.
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" ||
  { echo "lintian found problems in $deb" >&2; exit 1; }
