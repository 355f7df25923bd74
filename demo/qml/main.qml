// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15

ApplicationWindow {
    id: window

    required property url folder
    required property string filterText
    required property QtObject applications
    // Read by the screenshot code to know when the listing is complete.
    readonly property QtObject filesModel: filesPane.model

    width: 1000
    height: 640
    visible: true
    title: qsTr("Corvanta demo")

    SplitView {
        anchors.fill: parent

        FilesPane {
            id: filesPane
            SplitView.preferredWidth: 400
            SplitView.minimumWidth: 240
            folder: window.folder
        }

        ApplicationsPane {
            SplitView.fillWidth: true
            SplitView.minimumWidth: 240
            applications: window.applications
            filterText: window.filterText
        }
    }
}
