// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15
import QtQuick.Layouts 1.15
import org.fenndorival 1.0
import CorvantaDemo 1.0

Pane {
    id: pane

    // The installed applications: roles display, description, keywords, decoration, and launch(row).
    property var applications
    property alias filterText: searchField.text
    readonly property alias filterModel: filterModel

    // Starts the application in row of the filtered list.
    function launch(row) {
        if (row < 0 || row >= grid.count) {
            return false;
        }
        return pane.applications.launch(filterModel.mapRowToSource(row));
    }

    function handleSearchKey(event) {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            launch(0);
            break;
        case Qt.Key_Down:
            if (grid.count === 0) {
                return;
            }
            grid.currentIndex = Math.max(0, grid.currentIndex);
            grid.forceActiveFocus(Qt.TabFocusReason);
            break;
        default:
            event.accepted = false;
            return;
        }
        event.accepted = true;
    }

    function handleGridKey(event) {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            launch(grid.currentIndex);
            break;
        case Qt.Key_Home:
            if (grid.count > 0) {
                grid.currentIndex = 0;
            }
            break;
        case Qt.Key_End:
            if (grid.count > 0) {
                grid.currentIndex = grid.count - 1;
            }
            break;
        case Qt.Key_Up:
            // Up from the first row goes back to the search field.
            if (grid.currentIndex >= grid.columns) {
                event.accepted = false;
                return;
            }
            searchField.forceActiveFocus(Qt.BacktabFocusReason);
            break;
        default:
            event.accepted = false;
            return;
        }
        event.accepted = true;
    }

    ColumnLayout {
        anchors.fill: parent

        TextField {
            id: searchField

            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: qsTr("Search applications")
            selectByMouse: true
            Keys.onPressed: (event) => pane.handleSearchKey(event)
        }

        GridView {
            id: grid

            // Whole tiles per row, as GridView lays them out.
            readonly property int columns: Math.max(1, Math.floor(width / cellWidth))

            objectName: "tileGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: 160
            cellHeight: 116
            activeFocusOnTab: true
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar {}

            Keys.onPressed: (event) => pane.handleGridKey(event)

            model: SmartFilterModel {
                id: filterModel
                sourceModel: pane.applications
                filterText: searchField.text
                // "touche" finds "Touché", "edit text" finds "Text Editor", the best match first.
                ignoreAccents: true
                matchAllWords: true
                sortByRelevance: true
            }

            delegate: ItemDelegate {
                id: tile

                required property int index
                // AbstractButton has a display property of its own: the role comes through the model.
                required property var model
                required property string description
                required property var decoration

                readonly property color tint: IconColorizer.dominantColor(decoration)
                readonly property bool current: GridView.isCurrentItem && GridView.view.activeFocus
                readonly property alias nameLabel: nameLabel
                readonly property alias backgroundColor: tileBackground.color

                width: GridView.view.cellWidth - 8
                height: GridView.view.cellHeight - 8
                // Kept for accessibility; the label below draws the name as written.
                text: model.display
                focusPolicy: Qt.NoFocus

                contentItem: ColumnLayout {
                    spacing: 4

                    IconImage {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        name: tile.decoration
                        sourceSize: Qt.size(48, 48)
                        color: "transparent"
                    }
                    Label {
                        id: nameLabel

                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: tile.model.display
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: tile.palette.buttonText
                    }
                }

                // A wash of the icon's own colour that keeps the name readable; the current
                // tile is marked by its frame, which no tint can imitate.
                background: Rectangle {
                    id: tileBackground

                    radius: 8
                    color: TileTint.background(tile.tint, tile.palette.button, tile.palette.buttonText, tile.palette.highlight,
                                               tile.down ? TileTint.Pressed : tile.hovered ? TileTint.Hovered : TileTint.Rest)
                    border.width: tile.current ? 3 : 1
                    border.color: tile.current ? tile.palette.highlight : tile.palette.mid
                }

                NameToolTip {
                    visible: tile.hovered || (tile.current && nameLabel.truncated)
                    text: tile.description !== "" ? tile.model.display + "\n" + tile.description : tile.model.display
                }

                onClicked: {
                    GridView.view.currentIndex = index;
                    // The pane around the delegate: Qt 6 would want "pragma ComponentBehavior:
                    // Bound" for it, which Qt 5 cannot read.
                    pane.launch(index); // qmllint disable unqualified
                }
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
