// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import org.kde.kirigami as Kirigami
// Plasma registers this module in its shell at run time and installs no type information for
// it: qmllint cannot know PlasmoidItem, so the lines that use it say which of its findings to
// leave out. Everything else here, FileLauncher included, is checked.
import org.kde.plasma.plasmoid // qmllint disable import

// Plasma 6: the root item is the applet's PlasmoidItem. In a panel the widget is its icon and
// opens as a popup; on the desktop, given the room, it shows in full.
PlasmoidItem { // qmllint disable import unresolved-type
    id: root

    switchWidth: Kirigami.Units.gridUnit * 24 // qmllint disable missing-property
    switchHeight: Kirigami.Units.gridUnit * 16 // qmllint disable missing-property

    fullRepresentation: FileLauncher {
        Layout.minimumWidth: Kirigami.Units.gridUnit * 24
        Layout.minimumHeight: Kirigami.Units.gridUnit * 16
        Layout.preferredWidth: Kirigami.Units.gridUnit * 40
        Layout.preferredHeight: Kirigami.Units.gridUnit * 28

        // A started application takes the place of the popup.
        onLaunched: root.expanded = false
        Component.onCompleted: focusSearch()
    }

    onExpandedChanged: {
        if (root.expanded && root.fullRepresentationItem) {
            root.fullRepresentationItem.focusSearch();
        }
    }
}
