#!/usr/bin/env bash
# Screenshot of the program under Xvfb with a window manager: screenshot.sh OUT.png [LANG 0|1] [SCALE]
# Starts in a scratch directory with a saved state, so no port dialog comes up.
set -euo pipefail
out=$(realpath -m "$1"); lang=${2:-0}; scale=${3:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
[ -n "${NOINIT:-}" ] || printf '4824-1\r\nV6.0\r\nCOM1\r\n2\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n   12\r\ndevice on\r\nsignal on\r\n  800\r\n  700\r\ngwnorm\r\n+ / -\r\n%s\r\n\r\n\r\n\r\n' "$lang" > "$dir/initdig.txt"
cd "$dir"
export ZOR_COM1=/nonexistent/com1 ZOR_COM2=/nonexistent/com2 ZOR_COM3=/nonexistent/com3 ZOR_COM4=/nonexistent/com4
export QT_SCALE_FACTOR=$scale XDG_RUNTIME_DIR=$dir
xvfb-run -a -s "-screen 0 1600x1200x24" sh -c "openbox >/dev/null 2>&1 & sleep 1; ${BUILD:-$top/build}/app/zor48x24 ${EXTRA_ARGS:-} & sleep 2; ${ACTIONS:-true}; sleep 0.5; import -window root '$out'; kill \$! 2>/dev/null || true" 2>/dev/null
rm -rf "$dir"
convert "$out" -trim "$out" 2>/dev/null || true
echo "$out"
