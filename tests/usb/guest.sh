#!/bin/bash
# Inside the guest (started by tests/usb/init): the checks against QEMU's FTDI adapter and the
# real ftdi_sio driver. WORK ($1) is shared with tests/usb/run.sh on the host: "config" comes
# from there, each check's result goes to "results", and requests for the host (pull the
# adapter out, plug it back, read the meter's words past the adapter) go through files.
set -u
work=$1
# shellcheck source=/dev/null
. "$work/config" # src, build, meter_words
results=$work/results
# zorcfg, ended after 90 s: a hang is a failure of its check, not of the whole run (exit 124).
zorcfg() { timeout 90 "$build/app/zorcfg" "$@"; }
sysfs=/sys/bus/usb-serial/devices/ttyUSB0

export PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TMPDIR=/run/tmp HOME=/run/home
export XDG_RUNTIME_DIR=/run/xdg-runtime XDG_CONFIG_HOME=/run/home/config XDG_DATA_HOME=/run/home/data
t=$work/files # what the programs printed, kept for a look afterwards
# Polls sleep and look without starting a process: under TCG every process start costs the
# programs under test time they need for the transfer's 30 ms and 500 ms. nap reads from a pipe
# that never has data (opened once /dev/fd is there).
nap() { read -r -t "$1" -u "$never" _ || :; }

checks=(
    adapter-bound ports-list-adapter assign-by-id read-through-adapter low-latency-while-open
    latency-restored-after write-through-adapter verify-through-adapter
    permission-cause-names-group no-lock-folder-not-blamed-on-other-program
    pull-hits-write-pass pull-write-ends-within-seconds pull-write-failure-clear
    pull-recorded-with-words-as-found replug-same-by-id-name replug-same-assignment-works
    pull-meter-words-whole
    desktop-pull-hits-write-pass desktop-write-fails-receive-error desktop-window-usable-after
    desktop-read-after-replug
)
printf 'PLAN %s\n' "${checks[@]}" > "$results"

pass() { echo "PASS $1" >> "$results"; echo "PASS $1"; }
# One line each, so that the host finds it.
fail() {
    local detail=${2//$'\n'/ | }
    echo "FAIL $1: $detail" >> "$results"
    echo "FAIL $1: $detail"
}
# check NAME DETAIL COMMAND…: passes when COMMAND succeeds, else fails with DETAIL.
check() {
    local name=$1 detail=$2
    shift 2
    if "$@"; then pass "$name"; else fail "$name" "$detail"; fi
}
finish() {
    echo END >> "$results"
    exit 0
}

# Requests to the host: post leaves one (its number in n_request), await prints its reply and
# succeeds when the host did it.
n_request=0
post() {
    n_request=$((n_request + 1))
    echo "$*" > "$work/.req.$n_request" && mv "$work/.req.$n_request" "$work/req.$n_request"
}
await() {
    local reply=$work/rep.$1 text _
    for _ in $(seq 900); do
        if [ -f "$reply" ]; then
            text=$(cat "$reply")
            rm -f "$reply"
            echo "$text"
            [ "${text%% *}" = ok ]
            return
        fi
        nap 0.1
    done
    echo "error: no reply from the host to request $1"
    return 1
}
ask_host() {
    post "$@"
    await "$n_request"
}

# The host pulls the adapter out once the guest has sent $1 more bytes to the meter (the read
# pass sends 33, the write pass 65); wait_pulled notes when the guest saw it go (gone_at [ms]).
arm_pull() {
    post pull-after "$1"
    pull_n=$n_request
}
wait_pulled() {
    wait_until 60 test ! -e /dev/ttyUSB0 || ask_host pull-cancel > /dev/null
    gone_at=$(ms_now)
    pull_reply=$(await "$pull_n")
}

# Waits up to $2 s for command $1… to succeed.
wait_until() {
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 10; i++)); do "$@" && return 0; nap 0.1; done
    "$@"
}

ended() { ! kill -0 "$1" 2>/dev/null; }
ms_now() { local us=${EPOCHREALTIME/[.,]/}; echo $((us / 1000)); }
# File $1 has a line that matches the regular expression $2.
has_match() {
    local line
    [ -f "$1" ] || return 1
    while IFS= read -r line; do [[ $line =~ $2 ]] && return 0; done < "$1"
    return 1
}
words_of() { jq -r "$1 | map(tostring) | join(\",\")" "$2" 2>/dev/null; }
first_by_id() { ls /dev/serial/by-id/*-if00-port0 2>/dev/null | head -1; }

# ---- the guest's system: pseudo-terminals, lock folder, udev ----------------------------------
mkdir -p /dev/pts "$t" "$TMPDIR" "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" /run/lock /run/udev
chmod 1777 "$TMPDIR" /run/lock
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mount -t devpts devpts /dev/pts
ln -s /proc/self/fd /dev/fd
exec {never}<> <(:)
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add
udevadm settle --timeout=30

wait_until 20 test -c /dev/ttyUSB0
by_id=$(first_by_id)
if [ -c /dev/ttyUSB0 ] && [ -n "$by_id" ] && [ "$(readlink -f "$by_id")" = /dev/ttyUSB0 ]; then
    pass adapter-bound
else
    fail adapter-bound "no /dev/ttyUSB0 with a by-id name (modules: $(cut -d' ' -f1 /proc/modules | tr '\n' ' '); by-id: $(ls /dev/serial/by-id 2>&1))"
    finish
fi

# ---- the port list and the assignment by the by-id name ---------------------------------------
zorcfg ports --json > "$t/ports.json" 2> "$t/ports.err"
check ports-list-adapter "ttyUSB0 not listed as 0403:6001 with $by_id: $(cat "$t/ports.json" "$t/ports.err")" \
    jq -e --arg id "$by_id" \
    'any(.ports[]; .name == "ttyUSB0" and .vendorId == 1027 and .productId == 24577 and .stablePath == $id)' \
    "$t/ports.json" > /dev/null

zorcfg ports --assign "COM1=$by_id" --json > "$t/assign.json" 2> "$t/assign.err"
check assign-by-id "COM1 does not open $by_id by assignment: $(cat "$t/assign.json" "$t/assign.err")" \
    jq -e --arg id "$by_id" \
    'any(.assignments[]; .port == "COM1" and .device == $id and .source == "assignment")' \
    "$t/assign.json" > /dev/null

# ---- read, write, verify through the adapter ---------------------------------------------------
# FTDI's default latency [ms] (QEMU's adapter starts at 0), so that its return shows; sampled
# while zorcfg reads.
echo 16 > "$sysfs/latency_timer"
(
    while read -r value < "$sysfs/latency_timer"; do echo "$value"; nap 0.05; done
) > "$t/latency.samples" 2>/dev/null &
sampler=$!
zorcfg read --port COM1 --json --lang en > "$t/read.json" 2> "$t/read.err"
kill "$sampler"
wait "$sampler" 2>/dev/null
check read-through-adapter "read did not give the meter's words $meter_words: $(cat "$t/read.json" "$t/read.err")" \
    test "$(jq -r .exitCode "$t/read.json" 2>/dev/null):$(words_of .words "$t/read.json")" = "0:$meter_words"
seen=$(sort -u "$t/latency.samples" | tr '\n' ' ')
check low-latency-while-open "latency_timer never 1 while the port was open (seen: $seen)" \
    grep -qx 1 "$t/latency.samples"
after=$(cat "$sysfs/latency_timer")
check latency-restored-after "latency_timer is $after after the port closed, was 16" test "$after" = 16

first_dig=$src/tests/fixtures/settings-default.dig
second_dig=$src/tests/usb/second.dig
zorcfg write "$first_dig" --port COM1 --json --lang en > "$t/write1.json" 2> "$t/write1.err"
written_first=$(words_of .written "$t/write1.json")
meter=$(ask_host meter-words)
check write-through-adapter "write: $(cat "$t/write1.err"); written '$written_first', the meter holds '$meter'" \
    test "$(jq -r .exitCode "$t/write1.json" 2>/dev/null):ok $written_first" = "0:$meter"

zorcfg verify "$first_dig" --port COM1 --json --lang en > "$t/verify.json" 2> "$t/verify.err"
check verify-through-adapter "verify: $(cat "$t/verify.json" "$t/verify.err")" \
    jq -e '.exitCode == 0 and .equal == true' "$t/verify.json" > /dev/null

# ---- open failures: no permission, no lock folder ----------------------------------------------
# nobody is not in the device's group (dialout).
group=$(stat -c %G /dev/ttyUSB0)
nobody_home=$TMPDIR/nobody
mkdir -p "$nobody_home" && chown nobody "$nobody_home"
HOME=$nobody_home XDG_CONFIG_HOME=$nobody_home XDG_DATA_HOME=$nobody_home XDG_RUNTIME_DIR=$nobody_home \
    timeout 90 setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$build/app/zorcfg" read --device "$by_id" --lang en > "$t/nobody.out" 2> "$t/nobody.err"
rc=$?
refused_for_group() {
    [ "$rc" = 3 ] &&
        grep -qF "no permission for $by_id (group $group). Remedy: sudo usermod -aG $group \$USER" "$t/nobody.err"
}
check permission-cause-names-group "exit $rc, wanted 3 and the cause with group $group: $(cat "$t/nobody.err")" \
    refused_for_group

# Every folder a lock file could go into read-only (the root is, /run/lock is made so, and the
# temporary folder is the root's /tmp): the open fails, but not because of another program.
mount -t tmpfs -o ro tmpfs /run/lock
TMPDIR=/tmp zorcfg read --port COM1 --lang en > /dev/null 2> "$t/nolock.err"
rc=$?
umount /run/lock
not_blamed() { [ "$rc" != 0 ] && ! grep -q 'in use by another program' "$t/nolock.err"; }
check no-lock-folder-not-blamed-on-other-program "exit $rc: $(cat "$t/nolock.err")" not_blamed

# ---- the adapter pulled out during zorcfg's write pass, and plugged back -----------------------
# 20 bytes into the write pass's 65.
arm_pull 53
zorcfg write "$second_dig" --port COM1 --json --lang en > "$t/pull.json" 2> "$t/pull.err" &
writer=$!
wait_pulled
wait_until 60 ended "$writer"
ended_ms=$(( $(ms_now) - gone_at ))
if ! ended "$writer"; then
    kill "$writer"
    ended_ms=hang
fi
wait "$writer"
rc=$?
percent=$(sed -n 's/^transfer: \([0-9]*\) %$/\1/p' "$t/pull.err" | sed -n 2p)
# $1 % of a pass's exchange: begun, not complete.
mid_exchange() { [ -n "$1" ] && [ "$1" -gt 0 ] && [ "$1" -lt 100 ]; }
# $1 ms from the pull to the end: seconds, no hang.
within_seconds() { [ "$1" != hang ] && [ "$1" -lt 15000 ]; }
# The failed pass as zorcfg's error, and why the port does not open again.
failed_clearly() {
    [ "$rc" = 3 ] && grep -qxF 'zorcfg: COM1: receive error' "$t/pull.err" &&
        grep -qF "COM1: no adapter at $by_id." "$t/pull.err"
}
check pull-hits-write-pass "the pull ($pull_reply) did not land in the write pass's exchange (it reached ${percent:-?} %)" \
    mid_exchange "$percent"
check pull-write-ends-within-seconds "zorcfg ended $ended_ms ms after the pull" within_seconds "$ended_ms"
check pull-write-failure-clear "exit $rc, wanted 3, the failed pass and its cause: $(cat "$t/pull.err")" \
    failed_clearly

zorcfg history -n 1 --json > "$t/history.json" 2> "$t/history.err"
check pull-recorded-with-words-as-found "the last record is not the failed write with the words as found $written_first: $(cat "$t/history.json" "$t/history.err")" \
    jq -e --arg found "$written_first" \
    '.records[0] | .task == "write" and .result == "failed" and .failure != null and (.asFound | map(tostring) | join(",")) == $found' \
    "$t/history.json" > /dev/null

meter_after_pull=$(ask_host meter-words)
plug_reply=$(ask_host plug)
wait_until 30 test -c /dev/ttyUSB0
udevadm settle --timeout=30
wait_until 10 test -e "$by_id"
check replug-same-by-id-name "plugged back into the other socket ($plug_reply): $(ls /dev/serial/by-id/ 2>&1), was $by_id" \
    test -e "$by_id"
zorcfg write "$second_dig" --port COM1 --json --lang en > "$t/write2.json" 2> "$t/write2.err"
written_second=$(words_of .written "$t/write2.json")
meter=$(ask_host meter-words)
check replug-same-assignment-works "write through COM1 again: $(cat "$t/write2.err"); written '$written_second', the meter holds '$meter'" \
    test "$(jq -r .exitCode "$t/write2.json" 2>/dev/null):ok $written_second" = "0:$meter"
whole() { [ "$meter_after_pull" = "ok $written_first" ] || [ "$meter_after_pull" = "ok $written_second" ]; }
check pull-meter-words-whole "after the pull the meter held '$meter_after_pull': neither the words before ($written_first) nor the new ones ($written_second)" \
    whole

# ---- the desktop program's write task with the adapter pulled ----------------------------------
desk=/run/desktop
mkdir -p "$desk"
sed '17s/^0/1/' "$first_dig" > "$desk/initdig.txt" # in English
arm_pull 53
(cd "$desk" && QT_QPA_PLATFORM=offscreen timeout 300 "$build/tests/usb/zor-usb-desktop-task" --device "$by_id" \
    > "$t/desktop.out" 2> "$t/desktop.err") &
desktop=$!
wait_pulled
wait_until 60 has_match "$t/desktop.out" '^ENDED write'
ended_ms=$(( $(ms_now) - gone_at ))
has_match "$t/desktop.out" '^ENDED write' || ended_ms=hang
wait_until 30 has_match "$t/desktop.out" '^AWAIT'
plug_reply=$(ask_host plug)
wait "$desktop"
rc=$?
last=$(sed -n 's/^PROGRESS write 2 //p' "$t/desktop.out" | tail -1)
out=$(grep -v '^PROGRESS' "$t/desktop.out" | tr '\n' '|')
shows() { grep -qxF "$1" "$t/desktop.out"; }
# The write pass failed: the interface and the line answered, the data broke off (red Info).
write_failure_shown() {
    within_seconds "$ended_ms" && shows 'ENDED write failed' && shows 'INFO receive error' &&
        shows 'STATE write info=red nochmalbutton=1 Fertigbutton=1'
}
check desktop-pull-hits-write-pass "the pull ($pull_reply) did not land in the write pass's exchange (gauge at ${last:-?} %)" \
    mid_exchange "$last"
check desktop-write-fails-receive-error "task ended $ended_ms ms after the pull; $out" write_failure_shown
check desktop-window-usable-after "$out (exit $rc; $(tail -3 "$t/desktop.err" | tr '\n' '|'))" \
    shows 'USABLE write modal=none enabled=1 visible=1'
read_again() { shows 'ENDED read ok' && [ "$rc" = 0 ]; }
check desktop-read-after-replug "plugged back ($plug_reply): $out" read_again
finish
