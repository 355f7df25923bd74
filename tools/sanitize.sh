#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Builds everything (plugins, tests, demo, benchmarks) with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into a build folder of its own and runs the whole test suite there.
# Any finding fails the test that met it.
#   bash tools/sanitize.sh [build folder, default build-asan]
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${1:-build-asan}

# The same packages as the normal test run; gcc's sanitizer runtimes come with build-essential.
source tools/packages.sh
install_packages "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"

# The test executables are instrumented too: the QML engine in them dlopens the plugins, and
# the sanitizer runtime has to be in the process from its start. gcc links the shared runtime
# into every instrumented shared library, so -Wl,--no-undefined keeps working.
sanitize="-fsanitize=address,undefined"

# The build runs Qt's qmlplugindump on each plugin; that tool is not instrumented, so it gets
# the runtime preloaded (and no leak report: the tool is not ours).
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
dump_wrapper="$build_dir/qmlplugindump-asan"
printf '#!/bin/sh\nASAN_OPTIONS=detect_leaks=0 LD_PRELOAD=%s exec %s "$@"\n' \
    "$(gcc -print-file-name=libasan.so)" "$(QT_SELECT=qt5 qmake -query QT_INSTALL_BINS)/qmlplugindump" > "$dump_wrapper"
chmod +x "$dump_wrapper"

cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQMLPLUGINDUMP_EXECUTABLE="$dump_wrapper" \
    -DCMAKE_CXX_FLAGS="$sanitize -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"
cmake --build "$build_dir" --parallel "$(nproc)"

supp="$source_dir/autotests/sanitizers"
# halt_on_error: the first finding ends the test with a failure and a report.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

cd "$build_dir"
# The demo's Qt Quick window leaves cycles of Qt Quick's own objects behind at exit (its split
# view's handles among them), which no entry could tell from ours: the tests that run the demo
# window (the program, or its window in the X test) check everything but leaks.
demo_tests='^(demotest|demoxtest|demoxtest-kde-dark)$'
# Qt's qmltestrunner and Plasma's plasmoidviewer are not instrumented: like the dump tool,
# they get the runtime preloaded (ahead of the library that one of these tests preloads) and
# no leak report.
host_tests='^(qmltestrunner_.*|plasmoidviewertest)$'
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --exclude-regex "$demo_tests|$host_tests"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure --no-tests=ignore --tests-regex "$demo_tests"
LD_PRELOAD=$(gcc -print-file-name=libasan.so) ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
    ctest --output-on-failure --no-tests=ignore --tests-regex "$host_tests"
