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

    // The installed applications: roles display, description, keywords, decoration, launch(row)
    // and the signal launchFailed(name, errorString). Used here, in launch() and in the
    // Connections below, and nowhere else.
    property var applications
    property alias filterText: searchField.text
    readonly property alias filterModel: filterModel
    // Why the last application could not be started; "" when it could.
    property string launchError: ""

    // Starts the application in row of the filtered list.
    function launch(row) {
        if (row < 0 || row >= grid.count) {
            return false;
        }
        launchError = "";
        return pane.applications.launch(filterModel.mapRowToSource(row));
    }

    Connections {
        target: pane.applications
        function onLaunchFailed(name, errorString) {
            pane.launchError = qsTr("%1 could not be started: %2").arg(name).arg(errorString);
        }
    }

    function handleSearchKey(event) {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            // With nothing searched for, there is no match to start: every application is shown.
            if (searchField.text.trim() !== "") {
                launch(0);
            }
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

        Label {
            objectName: "launchError"
            Layout.fillWidth: true
            visible: text !== ""
            text: pane.launchError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        // The tiles centred in the pane: the grid is as wide as its whole columns, with the
        // room left over shared on both sides; the scroll bar stays at the pane's edge.
        Item {
            id: tileArea

            objectName: "tileArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid

                // Whole tiles per row, as GridView lays them out.
                readonly property int columns: Math.max(1, Math.floor(tileArea.width / cellWidth))

                objectName: "tileGrid"
                x: Math.floor((tileArea.width - width) / 2)
                width: Math.min(tileArea.width, columns * cellWidth)
                height: tileArea.height
                clip: true
                cellWidth: 160
                cellHeight: 116
                // The current tile moves at once.
                highlightMoveDuration: 0
                activeFocusOnTab: true
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar {
                    parent: tileArea
                    x: tileArea.width - width
                    height: tileArea.height
                }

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

                    // The roles (display, decoration, description) through model: a button's
                    // own display property takes that name.
                    required property var model
                    required property int index

                    readonly property color tint: IconColorizer.dominantColor(tile.model.decoration)
                    readonly property bool current: GridView.isCurrentItem && tile.GridView.view.activeFocus
                    readonly property alias nameLabel: nameLabel
                    readonly property alias backgroundColor: tileBackground.color

                    width: tile.GridView.view.cellWidth - 8
                    height: tile.GridView.view.cellHeight - 8
                    // Kept for accessibility; the label below draws the name as written.
                    text: tile.model.display
                    focusPolicy: Qt.NoFocus

                    contentItem: ColumnLayout {
                        spacing: 4

                        IconImage {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                            name: tile.model.decoration
                            sourceSize: Qt.size(48, 48)
                            // A monochrome icon takes the text colour; others keep theirs.
                            color: IconTone.isMonochrome(tile.model.decoration, 48) ? tile.palette.buttonText : "transparent"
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
                        text: tile.model.description !== "" ? tile.model.display + "\n" + tile.model.description : tile.model.display
                    }

                    onClicked: {
                        tile.GridView.view.currentIndex = tile.index;
                        // The pane around the delegate: Qt 6 would want "pragma ComponentBehavior:
                        // Bound" for it, which Qt 5 cannot read.
                        pane.launch(tile.index); // qmllint disable unqualified
                    }
                }

                Label {
                    parent: tileArea
                    anchors.centerIn: parent
                    visible: grid.count === 0
                    text: qsTr("No application matches")
                    opacity: 0.6
                }
            }
        }
    }
}
