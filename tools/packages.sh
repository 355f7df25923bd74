# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Sourced by the set-up scripts: the Debian 12 packages the project needs, and
# install_packages, which installs those of its arguments that are missing.

build_packages=(
    build-essential cmake extra-cmake-modules
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtdeclarative5-dev-tools
    libkf5kio-dev libkf5service-dev
)
# KIO's file and trash workers, KService's database builder, SVG icons, real icon themes and
# the QML modules the demo uses.
# Previews: KIO's thumbnail worker with its image, JPEG, text and folder plugins (kio-extras),
# the PDF and PostScript plugin (kdegraphics-thumbnailers), and Ghostscript, which that plugin runs.
run_packages=(
    kio libkf5service-bin libqt5svg5 hicolor-icon-theme breeze-icon-theme adwaita-icon-theme
    kio-extras kdegraphics-thumbnailers ghostscript
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
    qml-module-qtquick-controls2 qml-module-qttest
)
# A private session bus for every test run; for the demo's X test an X server, a small window
# manager, xdotool for key events and xprop (x11-utils) to see the window manager start, and
# KDE's platform theme (with the Breeze colour schemes) for its dark Plasma session.
test_packages=(dbus-daemon xvfb openbox xdotool x11-utils plasma-integration)
# The Plasma 5 widget example's test: plasmoidviewer (plasma-sdk), which shows nothing without
# the shell package structure that plasma-workspace ships, kpackagetool5 to install the widget,
# and the Qt module the widget takes the home folder from.
test_packages+=(plasma-sdk plasma-workspace kpackagetool5 qml-module-qt-labs-platform)
# tools/matrix.sh builds its Debian 13 root with mmdebstrap.
matrix_packages=(mmdebstrap)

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
