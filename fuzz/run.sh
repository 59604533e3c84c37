#!/bin/sh
# Builds the settings fuzzer into build-fuzz/ and runs it for a bounded time.
# Usage: fuzz/run.sh [seconds]   (default 60). Crashes land in build-fuzz/crash-*.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

bash "$root/scripts/deps.sh" clang libclang-rt-14-dev
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" settings_fuzz

# New inputs go to corpus/; the golden settings files are the seeds.
mkdir -p "$build/corpus" "$build/seeds"
cp "$root"/tests/fixtures/settings-* "$build/seeds/"

# Qt keeps some allocations until exit: leaks are not what this fuzzer looks for.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  "$build/settings_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -dict="$root/fuzz/settings.dict" \
  -artifact_prefix="$build/" "$build/corpus" "$build/seeds"
