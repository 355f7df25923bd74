// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Layouts 1.15
import org.kde.kirigami 2.20 as Kirigami
import org.kde.plasma.plasmoid 2.0

// Plasma 5: the applet's properties are attached to its root item. In a panel the widget is
// its icon and opens as a popup; on the desktop, given the room, it shows in full.
Item {
    id: root

    Plasmoid.switchWidth: Kirigami.Units.gridUnit * 24
    Plasmoid.switchHeight: Kirigami.Units.gridUnit * 16

    Plasmoid.fullRepresentation: FileLauncher {
        id: fileLauncher

        Layout.minimumWidth: Kirigami.Units.gridUnit * 24
        Layout.minimumHeight: Kirigami.Units.gridUnit * 16
        Layout.preferredWidth: Kirigami.Units.gridUnit * 40
        Layout.preferredHeight: Kirigami.Units.gridUnit * 28

        // A started application takes the place of the popup.
        onLaunched: Plasmoid.expanded = false
        Component.onCompleted: focusSearch()

        Connections {
            target: plasmoid
            function onExpandedChanged() {
                if (Plasmoid.expanded) {
                    fileLauncher.focusSearch();
                }
            }
        }
    }
}
