#!/usr/bin/env bash
# Starts the virtual meter on a pseudo-terminal and the program with COM1 on it; stops the meter
# when the program ends. Run from a directory of your choice: initdig.txt is kept there.
set -euo pipefail
build=${BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build}
coproc METER { exec "$build/app/zor-virtual-meter" "$@"; }
trap 'kill "$METER_PID" 2>/dev/null || true' EXIT
read -r device <&"${METER[0]}"
echo "virtual meter on $device (COM1)"
ZOR_COM1=$device "$build/app/zor48x24"
