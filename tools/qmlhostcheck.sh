#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# After `cmake --install <build> --prefix /usr`: runs autotests/qmlhost/hostcheck.qml with Qt's
# own qml tool, which must find both modules with no import path set, in a private HOME/XDG
# sandbox under its own session bus, on an Xvfb display: a host on the offscreen platform has no
# icon theme and no icon search path at all. Qt Quick's software renderer draws. Fails unless
# the QML passes and the file it trashed is in the sandbox's trash.
#   bash tools/qmlhostcheck.sh 5|6
set -euo pipefail

cd "$(dirname "$0")/.."
qt=${1:?usage: $0 5|6}
qml=/usr/lib/qt$qt/bin/qml
if [ ! -x "$qml" ]; then
    echo "qmlhostcheck: no qml tool at $qml" >&2
    exit 1
fi

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-hostcheck.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,data,config,cache,files} "$sandbox/home/.icons/hicolor/48x48/apps"
mkdir -m 0700 "$sandbox/runtime"
for name in apple banana cherry; do
    printf 'fruit\n' > "$sandbox/files/$name.txt"
done
# An icon of one known colour in the sandbox's ~/.icons, found through the fallback theme.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect width="48" height="48" fill="#1e78c8"/></svg>\n' \
    > "$sandbox/home/.icons/hicolor/48x48/apps/corvanta-host-check.svg"

unset QML_IMPORT_PATH QML2_IMPORT_PATH QT_PLUGIN_PATH
export HOME=$sandbox/home XDG_DATA_HOME=$sandbox/data XDG_CONFIG_HOME=$sandbox/config \
    XDG_CACHE_HOME=$sandbox/cache XDG_RUNTIME_DIR=$sandbox/runtime QT_QPA_PLATFORM=xcb \
    QT_QUICK_BACKEND=software

echo "qmlhostcheck: $(QT_QPA_PLATFORM=offscreen "$qml" --version 2>&1 | head -n 1)"
timeout 120 xvfb-run -a dbus-run-session -- "$qml" autotests/qmlhost/hostcheck.qml -- "$sandbox/files"
if [ ! -f "$sandbox/data/Trash/files/cherry.txt" ] || [ -e "$sandbox/files/cherry.txt" ]; then
    echo "qmlhostcheck: cherry.txt did not move to the trash" >&2
    exit 1
fi
echo "qmlhostcheck: Qt $qt host passed"
