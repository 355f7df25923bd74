#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Runs a QML test file with Qt's own qmltestrunner, as a pure QML host: offscreen, with
# QT_FATAL_WARNINGS=1, in a private HOME and XDG folders, with the build tree's modules.
#   runqmltest.sh QMLTESTRUNNER IMPORT_DIR TEST_FILE [LIBRARY_TO_PRELOAD]
set -euo pipefail

runner=$1 imports=$2 test_file=$3 preload=${4:-}
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-qmltest.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,data,config,cache}
mkdir -m 0700 "$sandbox/runtime"
export HOME=$sandbox/home XDG_DATA_HOME=$sandbox/data XDG_CONFIG_HOME=$sandbox/config \
    XDG_CACHE_HOME=$sandbox/cache XDG_RUNTIME_DIR=$sandbox/runtime \
    QT_QPA_PLATFORM=offscreen QT_FATAL_WARNINGS=1
unset QML_IMPORT_PATH QML2_IMPORT_PATH
# After what the caller preloads already (a sanitizer's runtime, which must come first).
if [ -n "$preload" ]; then
    export LD_PRELOAD=${LD_PRELOAD:+$LD_PRELOAD:}$preload
fi
"$runner" -import "$imports" -input "$test_file"
