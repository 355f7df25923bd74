#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Lints QML with Qt's qmllint, as the ctest tests of autotests/CMakeLists.txt run it:
#   bash tools/qmllint.sh [--work DIR] [--expect WORD]... QMLLINT [ARG]... -- SOURCE...
# Each SOURCE is a .qml file, a folder (its .qml files, all levels down) or a Markdown file,
# whose ```qml blocks are linted as files of their own (<name>-line<N>.qml in DIR, N being the
# block's first line), so that every example in it is. Passes when qmllint finds nothing;
# with --expect, when qmllint fails with one finding per WORD, each on a line that shows it.
set -euo pipefail

work=
expect=()
while [ $# -gt 0 ]; do
    case "$1" in
    --work) work=$2; shift 2 ;;
    --expect) expect+=("$2"); shift 2 ;;
    *) break ;;
    esac
done
tool=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    tool+=("$1")
    shift
done
[ $# -gt 0 ] && shift
if [ ${#tool[@]} -eq 0 ] || [ $# -eq 0 ]; then
    echo "usage: $0 [--work DIR] [--expect WORD]... QMLLINT [ARG]... -- SOURCE..." >&2
    exit 2
fi
if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/qmllint.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
rm -rf "$work"
mkdir -p "$work"

files=()
for source in "$@"; do
    if [ -d "$source" ]; then
        while IFS= read -r file; do
            files+=("$file")
        done < <(find "$source" -name '*.qml' | sort)
    elif [ "${source%.md}" != "$source" ]; then
        name=$(basename "$source" .md)
        awk -v dir="$work" -v name="$name" '
            inside && /^```/ { inside = 0; close(out); next }
            inside { print > out; next }
            /^```qml[ \t]*$/ { inside = 1; out = dir "/" name "-line" (NR + 1) ".qml" }
        ' "$source"
        while IFS= read -r file; do
            files+=("$file")
        done < <(find "$work" -maxdepth 1 -name "$name-line*.qml" | sort -V)
    elif [ -f "$source" ]; then
        files+=("$source")
    else
        echo "qmllint: no such file or folder: $source" >&2
        exit 2
    fi
done
if [ ${#files[@]} -eq 0 ]; then
    echo "qmllint: nothing to lint in $*" >&2
    exit 2
fi

# One file at a time: Qt 5's qmllint does not name the file in its findings.
echo "${tool[*]}"
status=0
output=
for file in "${files[@]}"; do
    result=0
    text=$("${tool[@]}" "$file" 2>&1) || result=$?
    printf '== %s (exit code %d)\n%s\n' "$file" "$result" "$text"
    output+="$text"$'\n'
    if [ "$result" -ne 0 ]; then
        status=$result
    fi
done

# Qt 6 writes "Warning:" (and "Info:" for its hints), Qt 5 "Warning:", "warning:" for a
# module it cannot find, and a syntax error as "<file>:<line> : <message>".
findings=$(printf '%s\n' "$output" | grep -E '^([Ww]arning|[Ee]rror|Critical)|\.qml:[0-9]+ : ' || true)
count=0
if [ -n "$findings" ]; then
    count=$(printf '%s\n' "$findings" | wc -l)
fi

if [ ${#expect[@]} -eq 0 ]; then
    if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
        echo "qmllint: $count findings (exit code $status)" >&2
        exit 1
    fi
    echo "qmllint: no findings in ${#files[@]} files"
    exit 0
fi

if [ "$status" -eq 0 ]; then
    echo "qmllint: exit code 0 for a file with errors" >&2
    exit 1
fi
if [ "$count" -ne ${#expect[@]} ]; then
    echo "qmllint: $count findings, expected ${#expect[@]} (${expect[*]})" >&2
    exit 1
fi
for word in "${expect[@]}"; do
    if ! printf '%s\n' "$findings" | grep -qF "\"$word\""; then
        echo "qmllint: no finding names \"$word\"" >&2
        exit 1
    fi
done
echo "qmllint: found ${expect[*]}, as expected"
