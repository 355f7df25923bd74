#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Builds and runs the whole test suite on each platform:
#   debian12       this Debian 12 machine, Qt 5.15.8 / KF 5.103 (bash tools/quickstart.sh test)
#   debian13-qt5   a Debian 13 root, Qt 5.15.15 / KF 5.116
#   debian13-qt6   the same root, Qt 6.8 / KF 6.13 (-DBUILD_WITH_QT6=ON)
# and, named only on request, debian13-qt6-bench: `bash benchmarks/run.sh --qt6` in the root,
# with the source tree writable there, so that the run's record lands in it.
# In the root each flavour is also installed to /usr, checked with Qt's qml tool
# (tools/qmlhostcheck.sh) and uninstalled. Prints ctest's summary per platform and a table at the end; fails
# when any platform fails.
#
#   tools/matrix.sh [platform...]        (default: all three; run as root)
#
# One Debian 13 root serves both Debian 13 platforms (made with mmdebstrap in the temporary
# folder, about 2.5 GB with both flavours' packages), removed at the end. Runs happen in a
# private mount namespace and PID namespace (unshare), so nothing stays mounted or running.
# The archive is the one this machine's apt sources name for its own release.
# Environment:
#   CORVANTA_MATRIX_ROOT=DIR  keep the root in DIR and reuse it on the next run (made when
#                             DIR has none; builds stay in DIR/build too, so a rerun rebuilds
#                             only what changed)
#   CORVANTA_MATRIX_JOBS=N    build jobs (default: the number of cores)
#   CORVANTA_MATRIX_MIRROR=URI  the Debian archive to build the root from
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$PWD
jobs=${CORVANTA_MATRIX_JOBS:-$(nproc)}
all_platforms=(debian12 debian13-qt5 debian13-qt6)

usage() {
    echo "usage: $0 [${all_platforms[*]}]..." >&2
    exit 2
}

platforms=("$@")
if [ ${#platforms[@]} -eq 0 ]; then
    platforms=("${all_platforms[@]}")
fi
for platform in "${platforms[@]}"; do
    case "$platform" in
    debian12 | debian13-qt5 | debian13-qt6 | debian13-qt6-bench) ;;
    *) usage ;;
    esac
done

if [ "$(id -u)" -ne 0 ]; then
    echo "matrix: run as root (the Debian 13 root is built and entered with mmdebstrap, unshare and chroot)" >&2
    exit 2
fi

source tools/packages.sh
source tools/packages-debian13.sh

needs_root=false
root_packages=("${common_packages[@]}")
for platform in "${platforms[@]}"; do
    case "$platform" in
    debian13-qt5)
        needs_root=true
        root_packages+=("${qt5_packages[@]}")
        ;;
    debian13-qt6 | debian13-qt6-bench)
        needs_root=true
        root_packages+=("${qt6_packages[@]}")
        ;;
    esac
done

# The URI of the Debian archive that apt on this machine uses for its own release.
archive_uri() {
    if [ -n "${CORVANTA_MATRIX_MIRROR:-}" ]; then
        echo "$CORVANTA_MATRIX_MIRROR"
        return
    fi
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt-get indextargets --no-release-info --format '$(RELEASE) $(COMPONENT) $(REPO_URI)' 'Identifier: Packages' \
        | awk -v release="$codename" '$1 == release && $2 == "main" { print $3; exit }'
}

# run_in_root <root> ro|rw <command>...: runs a command in the root with /proc, /sys, /dev, a
# fresh /tmp and the source tree (at /src, read-only unless rw) mounted in a private namespace:
# the mounts end with the command, and so does every process it left behind.
run_in_root() {
    local root=$1 mode=$2
    shift 2
    unshare --mount --pid --fork --kill-child sh -c '
        root=$0 src=$1 mode=$2
        shift 2
        mount --make-rprivate / &&
        mount -t proc proc "$root/proc" &&
        mount -t sysfs sys "$root/sys" &&
        mount --rbind /dev "$root/dev" &&
        mount -t tmpfs tmp "$root/tmp" &&
        mkdir -p "$root/src" &&
        mount --bind "$src" "$root/src" &&
        mount -o "remount,bind,$mode" "$root/src" &&
        exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
    ' "$root" "$source_dir" "$mode" "$@"
}

root_dir=
fresh_root=false
cleanup() {
    if $fresh_root && [ -n "$root_dir" ] && [ -d "$root_dir" ]; then
        rm -rf --one-file-system "$root_dir"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

prepare_root() {
    if [ -n "${CORVANTA_MATRIX_ROOT:-}" ]; then
        root_dir=$(realpath -m "$CORVANTA_MATRIX_ROOT")
    else
        root_dir=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-matrix.XXXXXX")
        fresh_root=true
    fi
    if [ ! -f "$root_dir/etc/debian_version" ]; then
        install_packages "${matrix_packages[@]}"
        local uri
        uri=$(archive_uri)
        if [ -z "$uri" ]; then
            echo "matrix: no Debian archive found in this machine's apt sources" >&2
            return 1
        fi
        echo "== Debian 13 root in $root_dir from $uri"
        mkdir -p "$root_dir"
        # mmdebstrap wants an empty folder; mktemp made one.
        mmdebstrap --variant=apt --quiet trixie "$root_dir" "deb $uri trixie main"
    fi
    cp -L /etc/resolv.conf "$root_dir/etc/resolv.conf"
    # A desktop comes with an XDG applications menu, without which KService 6 lists no
    # application (the benchmarks' installed list); a bare root has none. The tests write
    # their own.
    local menu=$root_dir/etc/xdg/menus/applications.menu
    if [ ! -f "$menu" ]; then
        mkdir -p "$(dirname "$menu")"
        printf '%s\n' '<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN" "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">' \
            '<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>' > "$menu"
    fi
    run_in_root "$root_dir" ro bash -c 'source /src/tools/packages.sh && install_packages "$@"' install "${root_packages[@]}"
}

# run_flavour <platform> <qt major> <cmake options>...
# The install to /usr is removed again after the host check: an installed module on Qt's own
# import path would be found by the tests of the next run in a kept root.
run_flavour() {
    local platform=$1 qt=$2
    shift 2
    run_in_root "$root_dir" ro bash -c '
        set -euo pipefail
        platform=$1 qt=$2 jobs=$3
        shift 3
        build=/build/$platform
        uninstall() {
            if [ -f "$build/install_manifest.txt" ]; then
                xargs -d "\n" rm -f < "$build/install_manifest.txt"
                # A run that failed early leaves the manifest of the staged install that the tests
                # made, whose folders went with their temporary folder.
                xargs -d "\n" -n 1 dirname < "$build/install_manifest.txt" | sort -u \
                    | xargs -d "\n" rmdir --ignore-fail-on-non-empty 2> /dev/null || true
                rm -f "$build/install_manifest.txt"
            fi
        }
        uninstall
        cmake -S /src -B "$build" "$@" > /dev/null
        cmake --build "$build" --parallel "$jobs"
        (cd "$build" && ctest --output-on-failure --no-tests=error --parallel 4)
        cmake --install "$build" --prefix /usr > /dev/null
        status=0
        (cd /src && bash tools/qmlhostcheck.sh "$qt") || status=$?
        uninstall
        exit $status
    ' flavour "$platform" "$qt" "$jobs" "$@"
}

run_platform() {
    case "$1" in
    debian12) bash tools/quickstart.sh test ;;
    debian13-qt5) run_flavour debian13-qt5 5 ;;
    debian13-qt6) run_flavour debian13-qt6 6 -DBUILD_WITH_QT6=ON ;;
    debian13-qt6-bench) run_in_root "$root_dir" rw bash /src/benchmarks/run.sh --qt6 --jobs "$jobs" ;;
    esac
}

if $needs_root; then
    start=$SECONDS
    prepare_root
    echo "== Debian 13 root ready in $((SECONDS - start)) s"
fi

results=()
failed=0
for platform in "${platforms[@]}"; do
    echo "== $platform"
    start=$SECONDS
    if run_platform "$platform"; then
        results+=("$platform passed in $((SECONDS - start)) s")
    else
        results+=("$platform FAILED after $((SECONDS - start)) s")
        failed=1
    fi
done

echo "== matrix"
printf '  %s\n' "${results[@]}"
exit $failed
