#!/usr/bin/env bash
# Longer fuzzing runs: builds the harnesses as the test command does (clang,
# ASan+UBSan, build-asan/) and runs each named one (default: all) for SECONDS
# (default 600), in parallel. Each corpus grows in build-asan/fuzz/corpus/<name>;
# an input that fails is written to build-asan/fuzz/artifacts/.
#   fuzz/run.sh [SECONDS] [NAME...]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${1:-600}"
[ $# -gt 0 ] && shift

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DMUSEUM_SANITIZE=address -DMUSEUM_FUZZ=ON >/dev/null
list=build-asan/fuzz/harnesses.txt
names=("$@")
((${#names[@]})) || mapfile -t names < <(cut -d' ' -f1 "$list")
cmake --build build-asan -j "$(nproc)" --target "${names[@]/#/fuzz_}"

mkdir -p build-asan/fuzz/artifacts
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for name in "${names[@]}"; do
    read -r -a seeds < <(grep "^$name " "$list" | cut -d' ' -f2-)
    build-asan/fuzz/fuzz_"$name" -max_total_time="$seconds" -max_len=65536 -timeout=30 \
        -artifact_prefix=build-asan/fuzz/artifacts/"$name"- -print_final_stats=1 \
        build-asan/fuzz/corpus/"$name" "${seeds[@]}" >build-asan/fuzz/"$name".log 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${names[$i]}: ok ($(grep -m1 stat::number_of_executed_units build-asan/fuzz/"${names[$i]}".log | awk '{print $2}') runs)"
    else
        echo "${names[$i]}: FAILED, see build-asan/fuzz/${names[$i]}.log" >&2
        failed=1
    fi
done
exit "$failed"
