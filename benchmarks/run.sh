#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Installs the peer components, builds and runs the benchmarks: prints the table and records
# the run with its chart.
#   bash benchmarks/run.sh [--qt6] [--jobs N] [--only filter,search,colour,listing,sorting] [--verbose]
# Qt 5 (Debian 12 or 13): builds into build/, writes BENCHMARKS.md and docs/benchmarks.png,
# taking in the Qt 6 run's record when there is one.
# --qt6 (Debian 13, e.g. `tools/matrix.sh debian13-qt6-bench`): builds into build-qt6/ and
# writes that record, BENCHMARKS-qt6.md with docs/benchmarks-qt6.png.
set -euo pipefail

cd "$(dirname "$0")/.."

qt=5
if [ "${1:-}" = "--qt6" ]; then
    qt=6
    shift
fi
# Build jobs (default: every core); a shared machine names fewer.
jobs=$(nproc)
if [ "${1:-}" = "--jobs" ]; then
    jobs=$2
    shift 2
fi

source tools/packages.sh
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ "$codename" = trixie ]; then
    source tools/packages-debian13.sh
    if [ $qt = 6 ]; then
        packages=("${common_packages[@]}" "${qt6_packages[@]}")
    else
        packages=("${common_packages[@]}" "${qt5_packages[@]}")
    fi
elif [ $qt = 6 ]; then
    echo "run.sh: the Qt 6 benchmarks need Debian 13 (KF 6): run tools/matrix.sh debian13-qt6-bench" >&2
    exit 2
else
    # What a theme author would otherwise use; loaded at run time only.
    peer_packages=(qml-module-org-kde-kitemmodels qml-module-org-kde-kirigami2 qml-module-qt-labs-folderlistmodel)
    packages=("${build_packages[@]}" "${run_packages[@]}" "${peer_packages[@]}")
fi
install_packages "${packages[@]}"

if [ $qt = 6 ]; then
    build=build-qt6
    cmake -S . -B "$build" -DBUILD_WITH_QT6=ON -DBUILD_BENCHMARKS=ON
    record=(--chart docs/benchmarks-qt6.png --markdown BENCHMARKS-qt6.md --section "Qt 6 run" --command "bash tools/matrix.sh debian13-qt6-bench")
else
    build=build
    cmake -S . -B "$build" -DBUILD_BENCHMARKS=ON
    record=(--chart docs/benchmarks.png --markdown BENCHMARKS.md --command "bash benchmarks/run.sh")
    if [ -f BENCHMARKS-qt6.md ]; then
        record+=(--notes BENCHMARKS-qt6.md)
    fi
    record+=(--notes benchmarks/findings.md)
fi
cmake --build "$build" --parallel "$jobs" --target corvanta-bench

exec "$build/bin/corvanta-bench" "${record[@]}" --cores "$(nproc)" "$@"
