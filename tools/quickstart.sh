#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Sets up a Debian 12 machine, builds into build/ and then runs the demo or the tests.
#   bash tools/quickstart.sh demo [demo arguments...]
#   bash tools/quickstart.sh test
set -euo pipefail

cd "$(dirname "$0")/.."

source tools/packages.sh

build() {
    cmake -S . -B build
    cmake --build build --parallel "$(nproc)"
}

command=${1:-}
shift || true
case "$command" in
demo)
    install_packages "${build_packages[@]}" "${run_packages[@]}"
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "No display found. To take a screenshot of the demo instead, run:"
        echo "  QT_QPA_PLATFORM=offscreen build/bin/corvanta-demo --screenshot demo.png"
        exit 0
    fi
    exec build/bin/corvanta-demo "$@"
    ;;
test)
    install_packages "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    build
    cd build
    ctest --output-on-failure --no-tests=error --parallel 4
    ;;
*)
    echo "usage: $0 demo [demo arguments...] | test" >&2
    exit 2
    ;;
esac
