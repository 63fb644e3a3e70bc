#!/usr/bin/env bash
# Builds the dBase fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   fuzz/run.sh [seconds]        default 300; the corpus is kept in build-fuzz/corpus
# Crashing inputs are written to build-fuzz/crashes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${FUZZ_BUILD_DIR:-$here/../build-fuzz}"
seconds="${1:-300}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C "$build" -j2
mkdir -p "$build/corpus" "$build/crashes"
/usr/bin/python3 "$here/make_seeds.py" "$build/seeds"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$build/dbf_fuzzer" "$build/corpus" "$build/seeds" \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/" -print_final_stats=1
