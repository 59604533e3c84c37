#!/usr/bin/env bash
# The desktop-task benchmark in each mode, without real-time priority: on a real X server (Xvfb
# with openbox, the windows visible) and offscreen, each with the window idle and kept busy.
# Every run is followed by the fastest sender on the same meter; one SUMMARY line per mode.
#
#   bench/transfer/run-desktop-bench.sh [--modes "x x-stress offscreen offscreen-stress"]
#                                       [benchmark options, e.g. --runs 5]
#
# BUILD names the build folder (default: build beside this checkout's sources).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$top/build}
modes="x x-stress offscreen offscreen-stress"
if [ "${1:-}" = --modes ]; then
    modes=$2
    shift 2
fi

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v openbox >/dev/null || missing+=(openbox)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=$([ "$(id -u)" = 0 ] || echo sudo)
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

[ -f "$build/build.ninja" ] ||
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zor-bench-desktop-task >/dev/null
bench=$build/bench/transfer/zor-bench-desktop-task

work=$(mktemp -d)
xpids=()
cleanup() {
    for pid in "${xpids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=
startX() {
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xpids+=($!)
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    display=:$(head -n1 "$work/display")
    DISPLAY=$display openbox >/dev/null 2>&1 &
    xpids+=($!)
    sleep 1 # openbox manages the screen before the first window comes
}

summaries=()
for mode in $modes; do
    args=()
    case $mode in
    x | x-stress)
        [ -n "$display" ] || startX
        platform=(env DISPLAY="$display" QT_QPA_PLATFORM=xcb)
        args+=(--label "Xvfb+openbox")
        ;;
    offscreen | offscreen-stress)
        platform=(env -u DISPLAY QT_QPA_PLATFORM=offscreen)
        args+=(--label offscreen)
        ;;
    *)
        echo "unknown mode $mode (x, x-stress, offscreen, offscreen-stress)" >&2
        exit 2
        ;;
    esac
    [[ $mode == *-stress ]] && args+=(--stress)
    echo "== $mode: $(uptime)"
    # chrt -o 0: the ordinary scheduling policy even when this shell runs with a real-time one.
    # Offscreen Qt says it cannot raise a window or pass size hints: nothing wrong.
    "${platform[@]}" chrt -o 0 "$bench" "${args[@]}" "$@" \
        2> >(grep -v "This plugin does not support" >&2) | tee "$work/out" || true
    summaries+=("$(grep '^SUMMARY' "$work/out" || echo "SUMMARY $mode: no result")")
    echo
done
printf '%s\n' "${summaries[@]}"
