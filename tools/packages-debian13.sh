# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Sourced by tools/matrix.sh: the Debian 13 packages of each flavour, installed inside the
# Debian 13 root (one root holds both flavours).

common_packages=(
    build-essential cmake extra-cmake-modules dbus-daemon xvfb xauth openbox xdotool x11-utils
    hicolor-icon-theme breeze-icon-theme adwaita-icon-theme
)
# Debian 13 has no thumbnail worker for KF 5: its kio-extras and kdegraphics-thumbnailers are
# built for KF 6 only, so Qt 5 previews cannot be made there (the tests say so when they skip).
qt5_packages=(
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtdeclarative5-dev-tools qml
    libkf5kio-dev libkf5service-dev
    kio libkf5service-bin libqt5svg5
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
    qml-module-qtquick-controls2 qml-module-qttest
    qml-module-org-kde-kitemmodels qml-module-org-kde-kirigami2 qml-module-qt-labs-folderlistmodel
    plasma5-integration
)
# qml (Qt 5) and qml-qt6 are the qml tools that tools/qmlhostcheck.sh runs; KDE's platform
# theme of each flavour is for the demo's X test in a dark Plasma session; plasma-sdk's
# plasmoidviewer, kpackagetool6 and the labs platform module are for the Plasma 6 widget example
# (Debian 13 has no Plasma 5 plasmoidviewer).
qt6_packages=(
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qml-qt6
    libkf6kio-dev libkf6service-dev
    kio6 libkf6service-bin qt6-svg-plugins
    kio-extras kdegraphics-thumbnailers ghostscript
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qttest
    qml6-module-org-kde-kitemmodels qml6-module-org-kde-kirigami qml6-module-qt-labs-folderlistmodel
    plasma-integration
    plasma-sdk kpackagetool6 qml6-module-qt-labs-platform
)
