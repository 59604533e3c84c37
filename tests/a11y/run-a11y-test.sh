#!/usr/bin/env bash
# run-a11y-test.sh DRIVER: check_names.py against the driver under Xvfb with openbox, in a
# private D-Bus session where the accessibility bus starts on demand. Packages: scripts/deps.sh.
set -euo pipefail
driver=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' ||
  { echo "missing python3-pyatspi: run scripts/deps.sh" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A free display number from Xvfb itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
# The session bus's and the registry's notices on starting are no news.
quiet='Failed to set fd limit|Activating service|Successfully activated|SpiRegistry daemon'
dbus-run-session -- /usr/bin/python3 "$here/check_names.py" "$driver" 2> >(grep -Ev "$quiet" >&2)
