#!/usr/bin/env bash
# Installs what is missing, builds into build/ and makes the Debian package
# build/zor48x24_<version>_<arch>.deb from it (install it with `apt install ./build/zor48x24_…deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
bash scripts/build.sh
deb=$(bash packaging/make-deb.sh build build)
echo "$deb"
lintian --fail-on error "$deb" || { echo "lintian found errors in $deb" >&2; exit 1; }
