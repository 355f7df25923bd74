#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Installs the peer components (Debian 12 packages), builds into build/ and runs the benchmarks:
# prints the table, and records the run in BENCHMARKS.md with the chart docs/benchmarks.png.
#   bash benchmarks/run.sh [--only filter,search,colour,listing,sorting] [--verbose]
set -euo pipefail

cd "$(dirname "$0")/.."

source tools/packages.sh
# What a theme author would otherwise use; loaded at run time only.
peer_packages=(qml-module-org-kde-kitemmodels qml-module-org-kde-kirigami2 qml-module-qt-labs-folderlistmodel)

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
