#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Installs the peer components (Debian 12 packages), builds into build/ and runs the benchmarks:
# prints the table, and records the run in BENCHMARKS.md with the chart docs/benchmarks.png.
#   bash benchmarks/run.sh [--only filter,colour,listing] [--verbose]
set -euo pipefail

cd "$(dirname "$0")/.."

build_packages=(
    build-essential cmake extra-cmake-modules
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtdeclarative5-dev-tools
    libkf5kio-dev libkf5service-dev
)
# KIO's file worker, SVG icons and real icon themes.
run_packages=(kio libqt5svg5 hicolor-icon-theme breeze-icon-theme adwaita-icon-theme qml-module-qtquick2)
# What a theme author would otherwise use; loaded at run time only.
peer_packages=(qml-module-org-kde-kitemmodels qml-module-org-kde-kirigami2 qml-module-qt-labs-folderlistmodel)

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

install_packages "${build_packages[@]}" "${run_packages[@]}" "${peer_packages[@]}"
cmake -S . -B build -DBUILD_BENCHMARKS=ON
cmake --build build --parallel "$(nproc)" --target corvanta-bench

exec build/bin/corvanta-bench \
    --chart docs/benchmarks.png \
    --markdown BENCHMARKS.md \
    --notes benchmarks/findings.md \
    --command "bash benchmarks/run.sh" \
    --cores "$(nproc)" \
    "$@"
