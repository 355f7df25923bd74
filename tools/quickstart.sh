#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Sets up a Debian 12 machine, builds into build/ and then runs the demo or the tests.
#   bash tools/quickstart.sh demo [demo arguments...]
#   bash tools/quickstart.sh test
set -euo pipefail

cd "$(dirname "$0")/.."

build_packages=(
    build-essential cmake extra-cmake-modules
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtdeclarative5-dev-tools
    libkf5kio-dev libkf5service-dev
)
# KIO's file and trash workers, SVG icons, a real icon theme and the QML modules the demo uses.
run_packages=(
    kio libqt5svg5 hicolor-icon-theme breeze-icon-theme adwaita-icon-theme
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
    qml-module-qtquick-controls2 qml-module-qttest
)
# A private session bus for every test run.
test_packages=(dbus-daemon)

install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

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
