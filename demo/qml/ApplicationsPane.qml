// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import org.fenndorival 1.0

Pane {
    id: pane

    // The installed applications: roles display, description, keywords, decoration, and launch(row).
    property QtObject applications
    property alias filterText: searchField.text

    ColumnLayout {
        anchors.fill: parent

        TextField {
            id: searchField

            Layout.fillWidth: true
            placeholderText: qsTr("Search applications by name, description or keyword")
            selectByMouse: true
        }

        GridView {
            id: grid

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: 160
            cellHeight: 116
            ScrollBar.vertical: ScrollBar {}

            model: SmartFilterModel {
                id: filterModel
                sourceModel: pane.applications
                filterText: searchField.text
            }

            delegate: ItemDelegate {
                id: tile

                readonly property color tint: IconColorizer.dominantColor(model.decoration)

                width: grid.cellWidth - 8
                height: grid.cellHeight - 8
                display: AbstractButton.TextUnderIcon
                text: model.display
                icon.name: model.decoration
                icon.width: 48
                icon.height: 48
                icon.color: "transparent"

                ToolTip.visible: hovered && model.description !== ""
                ToolTip.text: model.description
                ToolTip.delay: 600

                // A light wash of the icon's own colour keeps the name readable.
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, tile.down ? 0.5 : tile.hovered ? 0.38 : 0.25)
                    border.width: 1
                    border.color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.6)
                }

                onClicked: pane.applications.launch(filterModel.mapRowToSource(index))
            }

            Label {
                parent: grid
                anchors.centerIn: parent
                visible: grid.count === 0
                text: qsTr("No application matches")
                opacity: 0.6
            }
        }
    }
}
