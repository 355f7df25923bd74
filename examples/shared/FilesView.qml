// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Layouts 1.15
import org.kde.kirigami 2.20 as Kirigami
import org.kde.plasma.components 3.0 as PlasmaComponents3
import org.corvanta 1.0

// i18n() comes from Plasma's engine, which translates with the widget's own catalogue; no type
// information declares it, so the bindings that call it tell qmllint so.

// One folder at a time, sorted by name with folders first. Click or Return opens a row (a
// folder is listed here, a file goes to its application), Up or Backspace goes to the folder
// above, right click, the Menu key or Shift+F10 shows the row's own actions.
FocusScope {
    id: files

    property alias folder: dirModel.url
    readonly property alias model: dirModel
    readonly property alias view: view
    // The folder just left by Up, made current once the listing brings its row.
    property string pendingUrl: ""

    // Splits a URL into scheme and authority, and path (query and fragment are dropped).
    function splitUrl(url) {
        const match = /^([a-zA-Z][a-zA-Z0-9+.-]*:(?:\/\/[^\/?#]*)?)([^?#]*)(.*)$/.exec(url.toString());
        return match ? { top: match[1], path: match[2] } : null;
    }

    // The folder above url, or "" when url is the top of its scheme ("file:///", "sftp://host/").
    function parentUrl(url) {
        const parts = splitUrl(url);
        if (!parts) {
            return "";
        }
        const path = parts.path.replace(/\/+$/, "");
        if (path === "") {
            return "";
        }
        const slash = path.lastIndexOf("/");
        return parts.top + (slash <= 0 ? "/" : path.substring(0, slash));
    }

    // As the listing names its entries: without a trailing slash.
    function withoutTrailingSlash(url) {
        const parts = splitUrl(url);
        return parts ? parts.top + parts.path.replace(/\/+$/, "") : url.toString();
    }

    // A local folder as its path, any other as its URL; names that are not UTF-8 stay encoded.
    function displayPath(url) {
        const text = url.toString();
        if (!text.startsWith("file://")) {
            return text;
        }
        try {
            return decodeURIComponent(text.substring(7));
        } catch (error) {
            return text.substring(7);
        }
    }

    function goUp() {
        const parent = parentUrl(dirModel.url);
        if (parent === "") {
            return;
        }
        pendingUrl = withoutTrailingSlash(dirModel.url);
        dirModel.url = parent;
    }

    function selectPending() {
        const row = pendingUrl === "" ? -1 : dirModel.indexOf(pendingUrl);
        if (row < 0) {
            return;
        }
        pendingUrl = "";
        view.currentIndex = row;
        view.positionViewAtIndex(row, ListView.Contain);
    }

    // A folder is listed here; anything else is opened through the row's own "Open" action.
    function activate(row) {
        const entry = dirModel.get(row);
        if (entry.url === undefined) {
            return;
        }
        if (entry.isDir) {
            dirModel.url = entry.url;
            return;
        }
        const actions = Array.from(entry.actionList);
        const open = actions.find(action => action.actionId === "_corvanta_open");
        if (open) {
            dirModel.trigger(row, open.actionId, open.actionArgument);
        }
    }

    // The menu belongs to the view, not to the row's delegate: a delegate goes away with its row
    // (a file deleted or renamed meanwhile), and would take an open menu with it.
    function showMenu(row, anchorItem) {
        const entry = dirModel.get(row);
        if (entry.url === undefined) {
            return;
        }
        while (contextMenu.count > 0) {
            contextMenu.takeItem(0).destroy();
        }
        contextMenu.url = entry.url;
        for (const action of Array.from(entry.actionList)) {
            const component = action.type === "separator" ? separatorComponent : actionComponent;
            contextMenu.addItem(component.createObject(contextMenu, { entry: action }));
        }
        if (anchorItem) {
            const below = anchorItem.mapToItem(view, 0, anchorItem.height);
            contextMenu.popup(below.x, below.y);
        } else {
            contextMenu.popup();
        }
    }

    // What the list says instead of rows: the listing's error, or why there are none.
    function statusText() {
        switch (dirModel.status) {
        case DirModel.Error:
            return dirModel.errorString;
        case DirModel.Loading:
            return dirModel.count === 0 ? i18n("Loading…") : "";
        case DirModel.Ready:
            return dirModel.count === 0 ? i18n("This folder is empty") : "";
        default:
            return "";
        }
    }

    function handleListKey(event) {
        // A key pressed in the list wins over a row still awaited after Up.
        pendingUrl = "";
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            activate(view.currentIndex);
            break;
        case Qt.Key_Backspace:
            goUp();
            break;
        case Qt.Key_Menu:
            showMenu(view.currentIndex, view.currentItem);
            break;
        case Qt.Key_F10:
            if (!(event.modifiers & Qt.ShiftModifier)) {
                event.accepted = false;
                return;
            }
            showMenu(view.currentIndex, view.currentItem);
            break;
        case Qt.Key_Home:
            view.currentIndex = view.count > 0 ? 0 : -1;
            break;
        case Qt.Key_End:
            view.currentIndex = view.count - 1;
            break;
        default:
            event.accepted = false;
            return;
        }
        event.accepted = true;
    }

    DirModel {
        id: dirModel

        sortField: DirModel.Name
        // A folder that cannot be listed says so in the list instead of in a dialog box.
        showErrorDialogs: false
        onRowsInserted: files.selectPending()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kirigami.Units.smallSpacing

        RowLayout {
            Layout.fillWidth: true

            PlasmaComponents3.ToolButton {
                objectName: "upButton"
                icon.name: "go-up"
                text: i18n("Up") // qmllint disable unqualified
                enabled: files.parentUrl(dirModel.url) !== ""
                onClicked: files.goUp()
            }
            PlasmaComponents3.Label {
                Layout.fillWidth: true
                text: files.displayPath(dirModel.url)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
            }
        }

        PlasmaComponents3.ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: view

                objectName: "fileList"
                clip: true
                focus: true
                model: dirModel
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                currentIndex: -1

                Keys.onPressed: (event) => files.handleListKey(event)

                delegate: PlasmaComponents3.ItemDelegate {
                    id: row

                    required property int index
                    // Buttons have a display property of their own: the role comes through the model.
                    required property var model
                    required property string decoration

                    width: ListView.view.width
                    // Kept for accessibility; the label below draws the name as written, where
                    // the button's own label would take "&" for a mnemonic.
                    text: model.display
                    focusPolicy: Qt.NoFocus
                    highlighted: ListView.isCurrentItem

                    contentItem: RowLayout {
                        spacing: Kirigami.Units.smallSpacing

                        Kirigami.Icon {
                            Layout.preferredWidth: Kirigami.Units.iconSizes.small
                            Layout.preferredHeight: Kirigami.Units.iconSizes.small
                            source: row.decoration
                        }
                        PlasmaComponents3.Label {
                            Layout.fillWidth: true
                            text: row.model.display
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                    }

                    onClicked: {
                        ListView.view.currentIndex = index;
                        ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                        files.pendingUrl = ""; // qmllint disable unqualified
                        files.activate(index); // qmllint disable unqualified
                    }

                    // The right button goes to the menu only, not to the delegate as a click.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: {
                            row.ListView.view.currentIndex = row.index;
                            row.ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                            files.pendingUrl = ""; // qmllint disable unqualified
                            files.showMenu(row.index, null); // qmllint disable unqualified
                        }
                    }
                }

                PlasmaComponents3.Label {
                    objectName: "statusLabel"
                    // Over the view, not among its rows.
                    parent: view
                    anchors.centerIn: parent
                    width: view.width - Kirigami.Units.gridUnit * 2
                    visible: text !== ""
                    text: files.statusText()
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    opacity: dirModel.status === DirModel.Error ? 1 : 0.6
                }
            }
        }
    }

    PlasmaComponents3.Menu {
        id: contextMenu

        // The row's URL: rows move while the menu is open, and a row that went has no action.
        property url url
        property var chosen: null

        parent: view

        // Runs the action once the menu is gone: the properties dialog blocks until it closes.
        onClosed: {
            const action = chosen;
            chosen = null;
            const row = action ? dirModel.indexOf(url) : -1;
            if (row >= 0) {
                dirModel.trigger(row, action.actionId, action.actionArgument);
            }
        }
    }

    Component {
        id: actionComponent

        PlasmaComponents3.MenuItem {
            required property var entry

            text: entry.text
            icon.name: entry.icon || ""
            onTriggered: contextMenu.chosen = entry // qmllint disable unqualified
        }
    }

    Component {
        id: separatorComponent

        PlasmaComponents3.MenuSeparator {
            required property var entry
        }
    }
}
