#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
# The decimal-comma cases run once under a German locale.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# ctest stops the history's test server after its tests; this stops it should ctest be cut short.
trap 'bash scripts/pg-test-server.sh teardown build/test-runtime/pg-server.state' EXIT
ctest --test-dir build --output-on-failure --timeout 300
