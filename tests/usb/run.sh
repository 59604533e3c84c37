#!/usr/bin/env bash
# The programs against a real USB serial driver: a small QEMU guest running Debian's kernel with
# QEMU's FTDI adapter (ftdi_sio), whose far end is zor-virtual-meter on this machine. The guest
# uses this machine's root read-only, so it runs the programs of BUILD; tests/usb/guest.sh does
# the checks there. This side starts the meter and the guest, pulls the adapter out and plugs
# it back when the guest asks (pulled once the guest has sent a given number of bytes), reads
# the meter directly, and prints every check's result.
#   run.sh [BUILD]   (default: build/ of this checkout); ZOR_USB_LIMIT_S: the guest's time [s]
# Exits 0 only when every check passed; a part that cannot be set up is a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$src/build}" 2>/dev/null && pwd) || { echo "FAIL usb-setup: no build folder ${1:-$src/build}"; exit 1; }
out=$build/usb
run=$out/run
work=$run/work # shared with the guest, writable there
guest_limit_s=${ZOR_USB_LIMIT_S:-600}
# QEMU's FTDI adapter, with a serial number of its own as a real one has (QEMU's default is the
# socket's path).
adapter=usb-serial,id=ad,chardev=m,always-plugged=on,serial=ZOR4824A
# The meter's words at the start: 4 … 20 mA → 0 … 1000, contact 800/750.
meter_words=0,0,8192,2048,128,4,8192,7372,0,10400,12000,10000,11000,10800,10750,1

pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    stop_bridge
    wait 2>/dev/null
}
trap cleanup EXIT

# Ends the run as a failure of the set-up, before any check ran.
setup_fail() {
    echo "FAIL usb-setup: $*"
    echo "0 passed, 1 failed"
    exit 1
}

command -v qemu-system-x86_64 > /dev/null ||
    setup_fail "qemu-system-x86_64 is missing (bash scripts/deps.sh usb installs qemu-system-x86)"
for tool in socat jq setpriv; do
    command -v "$tool" > /dev/null || setup_fail "$tool is missing (bash scripts/deps.sh usb installs it)"
done
[ -x /lib/systemd/systemd-udevd ] || setup_fail "systemd-udevd is missing (package udev)"
for program in app/zorcfg app/zor-virtual-meter tests/usb/zor-usb-desktop-task; do
    [ -x "$build/$program" ] || setup_fail "$build/$program is not built"
done
case $build in
    /run/* | /dev/* | /proc/* | /sys/*) setup_fail "the guest cannot see $build (it has its own /run)" ;;
esac
bash "$here/prepare.sh" "$out/guest" || setup_fail "the guest's kernel and initramfs could not be made (above)"

rm -rf "$run" && mkdir -p "$work" "$run/host" || setup_fail "cannot make $run"
printf 'src=%q\nbuild=%q\nmeter_words=%q\n' "$src" "$build" "$meter_words" > "$work/config"

# The meter, on a pseudo-terminal of this machine.
"$build/app/zor-virtual-meter" --words "$meter_words" > "$run/meter.out" 2> "$run/meter.err" &
pids+=($!)
for _ in $(seq 50); do [ -s "$run/meter.out" ] && break; sleep 0.1; done
meter_pty=$(head -1 "$run/meter.out")
[ -c "$meter_pty" ] || setup_fail "zor-virtual-meter named no pseudo-terminal: $(cat "$run/meter.err")"

# The adapter's far end: QEMU's chardev socket bridged to the meter's pseudo-terminal.
bridge_pid=
start_bridge() {
    local _
    for _ in $(seq 100); do [ -S "$run/adapter.sock" ] && break; sleep 0.1; done
    # -x: every byte in the log, so that a pull can wait for the guest's bytes.
    socat -x "UNIX-CONNECT:$run/adapter.sock" "FILE:$meter_pty,raw,echo=0" > /dev/null 2>> "$run/bridge.log" &
    bridge_pid=$!
}
stop_bridge() {
    [ -n "$bridge_pid" ] || return 0
    kill "$bridge_pid" 2>/dev/null
    wait "$bridge_pid" 2>/dev/null
    bridge_pid=
}

# Bytes the guest has sent to the meter so far, over every bridge (">" lines: left to right).
sent_to_meter() {
    awk '/^> / { for (i = 3; i <= NF; i++) if ($i ~ /^length=/) n += substr($i, 8) }
         END { print n + 0 }' "$run/bridge.log" 2>/dev/null || echo 0
}

# One command on QEMU's monitor; prints what it said besides its banner and prompts (an error).
monitor() {
    printf '%s\n' "$*" | socat -t 1 - "UNIX-CONNECT:$run/monitor.sock" 2>&1 |
        tr -d '\r' | grep -v -e '^QEMU .* monitor' -e '^(qemu)'
}

# Prints the meter's words read on this machine, past the adapter: "ok w0,…,w15" or "error: …".
# The bridge is down meanwhile; the caller starts it again (not in a subshell: it is ours).
meter_words_now() {
    local json
    json=$(cd "$run/host" && XDG_CONFIG_HOME=$run/host XDG_DATA_HOME=$run/host \
        XDG_RUNTIME_DIR=$run/host ZOR_LOCK_DIR=$run/host \
        "$build/app/zorcfg" read --device "$meter_pty" --json --lang en 2> "$run/host/read.err")
    jq -r 'if .exitCode == 0 then "ok " + (.words | map(tostring) | join(","))
           else "error: " + (.errors | join("; ")) end' <<< "$json" 2>/dev/null ||
        echo "error: no answer from zorcfg: $(tail -3 "$run/host/read.err")"
}

# Request n of the guest done: its reply, whose first word says whether it was done.
answer() {
    printf '%s\n' "$2" > "$work/.rep.$1"
    mv "$work/.rep.$1" "$work/rep.$1"
}
monitor_answer() {
    local r
    r=$(monitor "${@:2}")
    answer "$1" "$([ -z "$r" ] && echo ok || echo "error: $r")"
}

# Request $1 of the guest: $2…. A pull after bytes is answered when it is done.
pull_request=
pull_at=0
serve() {
    local n=$1
    shift
    case $1 in
        pull-after)
            pull_request=$n
            pull_at=$(( $(sent_to_meter) + $2 )) ;;
        pull-cancel)
            [ -n "$pull_request" ] &&
                answer "$pull_request" "error: not pulled, the guest sent $(sent_to_meter) of $pull_at bytes"
            pull_request=
            answer "$n" ok ;;
        # Into the other socket: the by-id name is made of the adapter's serial number.
        plug) monitor_answer "$n" device_add "$adapter,port=2" ;;
        meter-words)
            stop_bridge
            answer "$n" "$(meter_words_now)"
            start_bridge ;;
        *) answer "$n" "error: unknown request $*" ;;
    esac
}

qemu-system-x86_64 -accel tcg -m 1024 -smp 2 -nodefaults -no-user-config -display none -no-reboot \
    -kernel "$out/guest/kernel/vmlinuz" -initrd "$out/guest/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet zorwork=$work zorguest=$here/guest.sh" \
    -serial "file:$run/console.log" \
    -fsdev local,id=r,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=r,mount_tag=hostroot \
    -fsdev "local,id=w,path=$work,security_model=none" -device virtio-9p-pci,fsdev=w,mount_tag=work \
    -usb -chardev "socket,id=m,path=$run/adapter.sock,server=on,wait=off" \
    -device "$adapter,port=1" \
    -monitor "unix:$run/monitor.sock,server=on,wait=off" > "$run/qemu.log" 2>&1 &
qemu_pid=$!
pids+=($qemu_pid)
start_bridge

started=$SECONDS
finished=
timed_out=
while kill -0 "$qemu_pid" 2>/dev/null; do
    if (( SECONDS - started > guest_limit_s )); then
        timed_out=1
        kill "$qemu_pid"
        break
    fi
    for req in "$work"/req.*; do
        [ -f "$req" ] || continue
        n=${req##*.}
        what=$(cat "$req")
        rm -f "$req"
        echo "$(( SECONDS - started )) s: guest asks: $what" >> "$run/requests.log"
        serve "$n" $what
    done
    if [ -n "$pull_request" ] && (( $(sent_to_meter) >= pull_at )); then
        echo "$(( SECONDS - started )) s: adapter pulled after byte $pull_at" >> "$run/requests.log"
        monitor_answer "$pull_request" device_del ad
        pull_request=
    fi
    [ -n "$bridge_pid" ] && ! kill -0 "$bridge_pid" 2>/dev/null && start_bridge
    sleep 0.1
done
wait "$qemu_pid" 2>/dev/null
grep -q '^END$' "$work/results" 2>/dev/null && finished=1

# Every planned check with its result; a check the guest did not reach is a failure.
passed=0
failed=0
if [ ! -s "$work/results" ]; then
    echo "FAIL usb-guest: the guest reported nothing; its console: $run/console.log"
    tail -20 "$run/qemu.log" "$run/console.log" "$work/guest.log" 2>/dev/null
    failed=1
else
    while read -r name; do
        line=$(grep -m1 -E "^(PASS|FAIL) $name(:|$)" "$work/results")
        [ -n "$line" ] || line="FAIL $name: not reached"
        echo "$line"
        case $line in PASS*) passed=$((passed + 1)) ;; *) failed=$((failed + 1)) ;; esac
    done < <(sed -n 's/^PLAN //p' "$work/results")
    if [ -n "$timed_out" ]; then
        echo "FAIL usb-guest: the guest did not finish within ${guest_limit_s} s; its log: $work/guest.log"
        failed=$((failed + 1))
    elif [ -z "$finished" ]; then
        echo "FAIL usb-guest: the guest's checks stopped before their end; its log: $work/guest.log"
        failed=$((failed + 1))
    fi
fi
echo "(guest log: $work/guest.log, console: $run/console.log, $(( SECONDS - started )) s)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
