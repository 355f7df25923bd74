// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15
import QtQuick.Layouts 1.15
import org.fenndorival 1.0
import org.fenndorival.applications 1.0
import CorvantaDemo 1.0

Pane {
    id: pane

    property alias filterText: searchField.text
    readonly property alias filterModel: filterModel
    readonly property alias applications: applications
    // Why the last start failed; "" when there is nothing to tell.
    property string launchError: ""
    // The storage ids of the applications being started, once per start that has not ended:
    // their tiles show that they are busy.
    property var starting: []
    // How long an error line stays when nobody dismisses it, in milliseconds.
    property int errorTimeout: 15000

    // Starts the application in row of the filtered list.
    function launch(row) {
        if (row < 0 || row >= grid.count) {
            return false;
        }
        const sourceRow = filterModel.mapRowToSource(row);
        const storageId = applications.get(sourceRow).storageId;
        dismissError();
        // Marked before the call: launchFinished may come while trigger() still runs.
        // A new array, so that the tiles' bindings see the change.
        starting = starting.concat([storageId]);
        if (!applications.trigger(sourceRow, "", undefined)) {
            // Nothing began, so no launchFinished will come.
            stopStarting(storageId);
            return false;
        }
        return true;
    }

    // One start of storageId has ended.
    function stopStarting(storageId) {
        const at = starting.indexOf(storageId);
        if (at >= 0) {
            const rest = starting.slice();
            rest.splice(at, 1);
            starting = rest;
        }
    }

    function dismissError() {
        launchError = "";
        errorLineTimer.stop();
    }

    function isStarting(storageId) {
        return starting.indexOf(storageId) >= 0;
    }

    ApplicationsModel {
        id: applications

        // The failure shows in the pane's error line instead of a box.
        showErrorDialogs: false

        onLaunchFinished: (storageId, desktopAction, success, errorString) => {
            pane.stopStarting(storageId);
            if (success) {
                return;
            }
            // The name as listed now; the id if the application went meanwhile.
            const row = applications.indexOf(storageId);
            const name = row >= 0 ? applications.get(row).display : storageId;
            pane.launchError = qsTr("%1 could not be started: %2").arg(name).arg(errorString);
            errorLineTimer.restart();
        }
    }

    // An error line that nobody dismisses goes by itself.
    Timer {
        id: errorLineTimer

        interval: pane.errorTimeout
        onTriggered: pane.launchError = ""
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

        // Why a start failed, until the person dismisses it or it times out.
        Frame {
            objectName: "launchErrorLine"
            Layout.fillWidth: true
            visible: pane.launchError !== ""
            padding: 4

            RowLayout {
                anchors.fill: parent

                Label {
                    objectName: "launchError"
                    Layout.fillWidth: true
                    text: pane.launchError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                ToolButton {
                    id: dismissButton

                    objectName: "dismissLaunchError"
                    icon.name: "window-close"
                    icon.color: IconTone.isMonochrome("window-close", 16) ? dismissButton.palette.buttonText : "transparent"
                    text: qsTr("Dismiss")
                    display: AbstractButton.IconOnly
                    focusPolicy: Qt.TabFocus
                    onClicked: pane.dismissError()

                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: text
                }
            }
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
                    sourceModel: applications
                    filterText: searchField.text
                    // "touche" finds "Touché", "edit text" finds "Text Editor", the best match first.
                    ignoreAccents: true
                    matchAllWords: true
                    sortByRelevance: true
                }

                delegate: ItemDelegate {
                    id: tile

                    // The roles (display, decoration, description, storageId) through model: a button's
                    // own display property takes that name.
                    required property var model
                    required property int index

                    readonly property color tint: IconColorizer.dominantColor(tile.model.decoration)
                    readonly property bool current: GridView.isCurrentItem && tile.GridView.view.activeFocus
                    readonly property alias nameLabel: nameLabel
                    readonly property alias backgroundColor: tileBackground.color
                    // From its start until launchFinished: the pane around the delegate, see onClicked.
                    readonly property bool starting: pane.isStarting(tile.model.storageId) // qmllint disable unqualified

                    width: tile.GridView.view.cellWidth - 8
                    height: tile.GridView.view.cellHeight - 8
                    // Kept for accessibility; the label below draws the name as written.
                    text: tile.model.display
                    focusPolicy: Qt.NoFocus

                    contentItem: ColumnLayout {
                        spacing: 4

                        Item {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48

                            IconImage {
                                anchors.fill: parent
                                name: tile.model.decoration
                                sourceSize: Qt.size(48, 48)
                                // A monochrome icon takes the text colour; others keep theirs.
                                color: IconTone.isMonochrome(tile.model.decoration, 48) ? tile.palette.buttonText : "transparent"
                                // Faded while the application starts, under the busy indicator.
                                opacity: tile.starting ? 0.4 : 1
                            }
                            BusyIndicator {
                                objectName: "launchBusy"
                                anchors.fill: parent
                                visible: running
                                running: tile.starting
                            }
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
                        color: TileColors.backgroundFor(tile.tint, tile.down ? TileColors.Pressed : tile.hovered ? TileColors.Hovered : TileColors.Rest,
                                                        tile.palette.button, tile.palette.buttonText, tile.palette.highlight)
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
                    // Nothing matches only once the applications have been read.
                    text: applications.status === ApplicationsModel.Loading ? qsTr("Loading applications…") : qsTr("No application matches")
                    opacity: 0.6
                }
            }
        }
    }
}
