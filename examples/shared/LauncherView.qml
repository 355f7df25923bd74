// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Layouts 1.15
import org.kde.kirigami 2.20 as Kirigami
import org.kde.plasma.components 3.0 as PlasmaComponents3
import org.fenndorival 1.0
import org.fenndorival.applications 1.0

// i18n() comes from Plasma's engine, which translates with the widget's own catalogue; no type
// information declares it, so the bindings that call it tell qmllint so.

// A search field over the installed applications and their tiles, best match first. Return
// in the field starts the first tile; Down moves into the tiles, where the arrows move and
// Return starts the current one.
FocusScope {
    id: launcher

    property alias searchText: searchField.text
    readonly property alias applications: applications
    readonly property alias results: results
    // The last failed start, shown until the next start or search.
    property string launchError: ""

    // Emitted once an application has started, e.g. to close the popup that shows the launcher.
    signal launched()

    function focusSearch() {
        searchField.forceActiveFocus(Qt.OtherFocusReason);
    }

    // Starts the application shown in row of the results.
    function launch(row) {
        if (row < 0 || row >= results.count) {
            return;
        }
        launchError = "";
        applications.trigger(results.mapRowToSource(row), "", undefined);
    }

    function launchFinished(storageId, success, errorString) {
        if (success) {
            launched();
            return;
        }
        const name = applications.get(applications.indexOf(storageId)).display || storageId;
        launchError = i18n("%1 did not start: %2", name, errorString); // qmllint disable unqualified
    }

    function handleSearchKey(event) {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            // Nothing was asked for: every application is listed, and none is meant.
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
            grid.currentIndex = grid.count > 0 ? 0 : -1;
            break;
        case Qt.Key_End:
            grid.currentIndex = grid.count - 1;
            break;
        case Qt.Key_Up:
            // Up from the first row of tiles goes back to the search field.
            if (grid.currentIndex >= grid.columns) {
                event.accepted = false;
                return;
            }
            focusSearch();
            break;
        default:
            event.accepted = false;
            return;
        }
        event.accepted = true;
    }

    ApplicationsModel {
        id: applications

        // A failed start is told in the launcher, not in a box.
        showErrorDialogs: false
        onLaunchFinished: (storageId, desktopAction, success, errorString) => launcher.launchFinished(storageId, success, errorString)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kirigami.Units.smallSpacing

        PlasmaComponents3.TextField {
            id: searchField

            objectName: "searchField"
            Layout.fillWidth: true
            focus: true
            placeholderText: i18n("Search applications") // qmllint disable unqualified
            onTextChanged: launcher.launchError = ""
            Keys.onPressed: (event) => launcher.handleSearchKey(event)
        }

        PlasmaComponents3.Label {
            Layout.fillWidth: true
            visible: launcher.launchError !== ""
            text: launcher.launchError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        PlasmaComponents3.ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid

                // Whole tiles per row, as GridView lays them out.
                readonly property int columns: Math.max(1, Math.floor(width / cellWidth))

                objectName: "tileGrid"
                clip: true
                cellWidth: Kirigami.Units.gridUnit * 6
                cellHeight: Kirigami.Units.gridUnit * 6
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                currentIndex: -1

                Keys.onPressed: (event) => launcher.handleGridKey(event)

                model: SmartFilterModel {
                    id: results

                    sourceModel: applications
                    filterText: searchField.text
                    // "touche" finds "Touché", "edit text" finds "Text Editor", the best match first.
                    ignoreAccents: true
                    matchAllWords: true
                    sortByRelevance: true
                }

                // A plain button: Plasma's ItemDelegate sizes its padding from its own
                // background, which the tile replaces.
                delegate: PlasmaComponents3.AbstractButton {
                    id: tile

                    required property int index
                    // Buttons have a display property of their own: the role comes through the model.
                    required property var model
                    required property string description
                    required property string decoration

                    // The icon's dominant colour, of which the tile shows a wash that keeps the
                    // name readable (none when the icon has no hue to show).
                    readonly property color tint: IconColorizer.dominantColor(decoration)
                    readonly property bool current: GridView.isCurrentItem && GridView.view.activeFocus

                    width: GridView.view.cellWidth - Kirigami.Units.smallSpacing
                    height: GridView.view.cellHeight - Kirigami.Units.smallSpacing
                    // Kept for accessibility; the label below draws the name as written.
                    text: model.display
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    padding: Kirigami.Units.smallSpacing

                    contentItem: ColumnLayout {
                        spacing: Kirigami.Units.smallSpacing

                        Kirigami.Icon {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: Kirigami.Units.iconSizes.large
                            Layout.preferredHeight: Kirigami.Units.iconSizes.large
                            source: tile.decoration || "application-x-executable"
                        }
                        PlasmaComponents3.Label {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            text: tile.model.display
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignTop
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }

                    // On the Plasma theme's colours; the current tile is marked by its frame,
                    // which no wash can imitate.
                    background: Rectangle {
                        radius: Kirigami.Units.smallSpacing
                        color: TileColors.backgroundFor(tile.tint, tile.down ? TileColors.Pressed : tile.hovered ? TileColors.Hovered : TileColors.Rest,
                                                        Kirigami.Theme.backgroundColor, Kirigami.Theme.textColor, Kirigami.Theme.highlightColor)
                        border.width: tile.current ? 2 : 1
                        border.color: tile.current ? Kirigami.Theme.highlightColor
                                                   : Qt.rgba(Kirigami.Theme.textColor.r, Kirigami.Theme.textColor.g, Kirigami.Theme.textColor.b, 0.2)
                    }

                    PlasmaComponents3.ToolTip {
                        id: tip

                        visible: tile.hovered
                        delay: Kirigami.Units.toolTipDelay
                        text: tile.description !== "" ? tile.model.display + "\n" + tile.description : tile.model.display
                        contentItem: PlasmaComponents3.Label {
                            text: tip.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                    }

                    onClicked: {
                        GridView.view.currentIndex = index;
                        launcher.launch(index); // qmllint disable unqualified
                    }
                }

                PlasmaComponents3.Label {
                    // Over the view, not among its tiles.
                    parent: grid
                    anchors.centerIn: parent
                    visible: grid.count === 0
                    text: applications.status === ApplicationsModel.Loading ? i18n("Loading…") : i18n("No application matches") // qmllint disable unqualified
                    opacity: 0.6
                }
            }
        }
    }
}
