#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Builds the libFuzzer targets of autotests/fuzz with clang and runs each for a bounded time,
# all at once. A crash, a sanitizer finding or a difference from the rule fails the run; the
# input that caused it is kept in <build folder>/crashes/.
#   bash tools/fuzz.sh [seconds per target, default 60] [build folder, default build-fuzz]
# The corpus stays in <build folder>/corpus/, so later runs go on from where earlier ones ended.
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$PWD
seconds=${1:-60}
build_dir=${2:-build-fuzz}

# clang-14 with its sanitizer runtimes and libFuzzer (libclang-rt-14-dev), Qt to build against,
# and zlib, which the inflate fuzzer compares with.
source tools/packages.sh
install_packages clang-14 libclang-rt-14-dev cmake qtbase5-dev zlib1g-dev

cmake -S "$source_dir/autotests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build_dir" --parallel "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# fuzz <target> <max input length>
fuzz() {
    local target=$1
    local corpus="$build_dir/corpus/$target"
    mkdir -p "$corpus" "$build_dir/crashes"
    "$build_dir/$target" -max_total_time="$seconds" -max_len="$2" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build_dir/crashes/$target-" "$corpus" > "$build_dir/$target.log" 2>&1
}

targets=(colorizerfuzzer filterfuzzer inflatefuzzer)
fuzz colorizerfuzzer 16384 &
colorizer=$!
fuzz filterfuzzer 1024 &
filter=$!
fuzz inflatefuzzer 65536 &
inflate=$!
status=0
wait "$colorizer" || status=1
wait "$filter" || status=1
wait "$inflate" || status=1

passed=0
failed=0
for target in "${targets[@]}"; do
    log="$build_dir/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|runtime error' "$log" || [ -z "$runs" ]; then
        echo "$target: FAILED after ${runs:-?} executions; the log follows, the input is in $build_dir/crashes/"
        tail -n 60 "$log"
        failed=$((failed + 1))
        status=1
    else
        echo "$target: $runs executions in $seconds s, no crash, no finding, no difference from the rule"
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit "$status"
