#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Qt 6: the plugins.qmltypes that the type registrar wrote from a module's qmltypes.h must
# name exactly the types that its plugin registers. qmlplugindump loads the plugin and lists
# what registerTypes() registered; both lists are compared by export and singleton flag.
#   qmltypesexports.sh QMLPLUGINDUMP URI IMPORT_DIR QMLTYPES
set -euo pipefail

dump_tool=$1 uri=$2 import_dir=$3 types=$4

# One line per exported component: its exports, and whether it is a singleton.
exports() {
    awk '
        /^    Component \{/ { exports = ""; singleton = "false"; next }
        /^        exports:/ { sub(/^ *exports: */, ""); exports = $0; next }
        /^        isSingleton: true/ { singleton = "true"; next }
        /^    \}/ { if (exports != "") print exports " singleton=" singleton }
    ' | sort
}

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-qmltypes.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 0700 "$sandbox/runtime"
registered=$(cd "$(dirname "$import_dir")" &&
    HOME=$sandbox XDG_RUNTIME_DIR=$sandbox/runtime QT_QPA_PLATFORM=offscreen QML_IMPORT_PATH=$import_dir \
        "$dump_tool" -nonrelocatable "$uri" 1.0 "$(basename "$import_dir")" 2> "$sandbox/log" | exports) || true
described=$(exports < "$types")

echo "registered by the plugin:"
printf '  %s\n' "$registered"
echo "described in $types:"
printf '  %s\n' "$described"
if [ -z "$registered" ]; then
    echo "qmlplugindump listed nothing:" >&2
    cat "$sandbox/log" >&2
    exit 1
fi
if [ "$registered" != "$described" ]; then
    echo "the module's qmltypes.h does not name what its plugin registers" >&2
    exit 1
fi
