#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs every test, headless. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every test runs, the package test too.
bash scripts/deps.sh --tests
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOR_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# The USB serial test (label usb) runs the programs in a virtual machine; it has its own run.
ctest --test-dir build-asan --output-on-failure --timeout 600 -LE 'usb|a11y'
# The screen reader's view runs on a real X server, where libxkbcommon-x11 copies the server's
# keymap names with strndup from buffers that are not NUL-terminated (a library's doing): the
# strict string check stays off for it alone.
ASAN_OPTIONS=${ASAN_OPTIONS/strict_string_checks=1/strict_string_checks=0} \
  ctest --test-dir build-asan --output-on-failure --timeout 600 -L a11y
