// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import org.fenndorival.applications 1.0

ApplicationWindow {
    id: window

    required property url folder
    required property string filterText
    // Read by the screenshot code to know when the listing is complete.
    readonly property QtObject filesModel: filesPane.model
    // And when the applications have been read.
    readonly property bool applicationsReady: applicationsPane.applications.status === ApplicationsModel.Ready
    // The file pane's share of the window's width: it grows with the window (maximised, it
    // is not left at the width it had), and dragging the handle sets a new share.
    property real filesShare: 0.4

    width: 1000
    height: 640
    // Both panes keep their minimum widths, a column of tiles and a few rows of files.
    minimumWidth: filesPane.SplitView.minimumWidth + applicationsPane.SplitView.minimumWidth + 8
    minimumHeight: 360
    visible: true
    title: qsTr("Corvanta demo")

    // Tab and Shift+Tab then cycle through Up, the file list, the search field and the tiles.
    Component.onCompleted: filesPane.focusList()

    SplitView {
        id: splitView

        anchors.fill: parent
        onResizingChanged: {
            if (!splitView.resizing) {
                window.filesShare = filesPane.width / Math.max(1, splitView.width);
                filesPane.SplitView.preferredWidth = Qt.binding(() => Math.round(splitView.width * window.filesShare));
            }
        }

        FilesPane {
            id: filesPane

            objectName: "filesPane"
            SplitView.preferredWidth: Math.round(splitView.width * window.filesShare)
            SplitView.minimumWidth: 260
            // Gives way when the window narrows, so the applications keep their minimum.
            SplitView.maximumWidth: Math.max(SplitView.minimumWidth, window.width - applicationsPane.SplitView.minimumWidth - 8)
            folder: window.folder
        }

        ApplicationsPane {
            id: applicationsPane

            objectName: "applicationsPane"
            SplitView.fillWidth: true
            // One tile and its scroll bar.
            SplitView.minimumWidth: 200
            filterText: window.filterText
        }
    }
}
