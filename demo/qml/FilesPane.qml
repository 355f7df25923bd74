// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15
import QtQuick.Layouts 1.15
import org.corvanta 1.0

Pane {
    id: pane

    property alias folder: dirModel.url
    readonly property alias model: dirModel
    // The folder just left by Up, highlighted once the listing brings its row.
    property string pendingUrl: ""

    // Splits a URL into scheme and authority, path, and the rest (query and fragment).
    function splitUrl(url) {
        const match = /^([a-zA-Z][a-zA-Z0-9+.-]*:(?:\/\/[^\/?#]*)?)([^?#]*)(.*)$/.exec(url.toString());
        return match ? { top: match[1], path: match[2] } : null;
    }

    // The folder above url, without a trailing slash ("file:///" and "sftp://host/" are the
    // tops of theirs), or "" when url is a top itself.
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

    // Percent-decoded; names that are not UTF-8 stay encoded rather than fail.
    function decoded(text) {
        try {
            return decodeURIComponent(text);
        } catch (error) {
            return text;
        }
    }

    // url without a trailing slash on its path, as the listing names its entries.
    function withoutTrailingSlash(url) {
        const parts = splitUrl(url);
        return parts ? parts.top + parts.path.replace(/\/+$/, "") : url.toString();
    }

    // A local folder as its path, any other as its URL.
    function displayPath(url) {
        const text = url.toString();
        return text.startsWith("file://") ? decoded(text.substring(7)) : text;
    }

    function goUp() {
        const left = dirModel.url;
        const parent = parentUrl(left);
        if (parent === "") {
            return;
        }
        pendingUrl = withoutTrailingSlash(left);
        dirModel.url = parent;
    }

    function selectPending() {
        if (pendingUrl === "") {
            return;
        }
        const row = dirModel.indexOf(pendingUrl);
        if (row < 0) {
            return;
        }
        pendingUrl = "";
        view.currentIndex = row;
        view.positionViewAtIndex(row, ListView.Contain);
    }

    // What the list says instead of rows: the listing's error, or why there are none yet.
    function statusText() {
        switch (dirModel.status) {
        case DirModel.Error:
            return dirModel.errorString;
        case DirModel.Loading:
            return dirModel.count === 0 ? qsTr("Loading…") : "";
        case DirModel.Ready:
            return dirModel.count === 0 ? qsTr("This folder is empty") : "";
        default:
            return "";
        }
    }

    function countText() {
        if (dirModel.status === DirModel.Null || dirModel.status === DirModel.Error) {
            return "";
        }
        return dirModel.count === 1 ? qsTr("1 item") : qsTr("%1 items").arg(dirModel.count);
    }

    function focusList() {
        view.forceActiveFocus(Qt.OtherFocusReason);
    }

    // Pops up at the mouse, or below anchorItem when one is given (from the keyboard).
    function showMenu(row, actions, anchorItem) {
        while (contextMenu.count > 0) {
            contextMenu.takeItem(0).destroy();
        }
        contextMenu.row = row;
        let widest = 0;
        for (const entry of actions) {
            const component = entry.type === "separator" ? separatorComponent : actionComponent;
            contextMenu.addItem(component.createObject(pane, { entry: entry }));
            widest = Math.max(widest, contextMenu.itemAt(contextMenu.count - 1).implicitWidth);
        }
        // A Menu does not grow with its items on its own.
        contextMenu.width = Math.max(contextMenu.implicitWidth, widest + contextMenu.leftPadding + contextMenu.rightPadding);
        if (anchorItem) {
            contextMenu.popup(anchorItem, 0, anchorItem.height);
        } else {
            contextMenu.popup();
        }
    }

    function handleListKey(event) {
        // Any key the user presses in the list wins over a highlight still waiting for its row.
        pendingUrl = "";
        const item = view.currentItem;
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (item) {
                item.activate();
            }
            break;
        case Qt.Key_Backspace:
            goUp();
            break;
        case Qt.Key_Menu:
            if (item) {
                showMenu(view.currentIndex, item.actionList, item);
            }
            break;
        case Qt.Key_F10:
            if (!(event.modifiers & Qt.ShiftModifier) || !item) {
                event.accepted = false;
                return;
            }
            showMenu(view.currentIndex, item.actionList, item);
            break;
        case Qt.Key_Home:
            if (view.count > 0) {
                view.currentIndex = 0;
            }
            break;
        case Qt.Key_End:
            if (view.count > 0) {
                view.currentIndex = view.count - 1;
            }
            break;
        default:
            event.accepted = false;
            return;
        }
        event.accepted = true;
    }

    padding: 0

    DirModel {
        id: dirModel

        sortField: DirModel.Name
        showHidden: hiddenToggle.checked
        // The error shows in the list's message line instead.
        showErrorDialogs: false
    }

    Connections {
        target: dirModel
        function onRowsInserted() {
            pane.selectPending();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent

                ToolButton {
                    id: upButton

                    objectName: "upButton"
                    icon.name: "go-up"
                    text: qsTr("Up")
                    enabled: pane.parentUrl(dirModel.url) !== ""
                    onClicked: pane.goUp()
                }
                Label {
                    id: pathLabel

                    objectName: "pathLabel"
                    Layout.fillWidth: true
                    text: pane.displayPath(dirModel.url)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.bold: true

                    HoverHandler {
                        id: pathHover
                    }
                    NameToolTip {
                        visible: pathHover.hovered && pathLabel.truncated
                        text: pathLabel.text
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: pane.palette.base

            ListView {
                id: view

                objectName: "fileList"
                anchors.fill: parent
                clip: true
                model: dirModel
                activeFocusOnTab: true
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar {}

                Keys.onPressed: (event) => pane.handleListKey(event)

                delegate: ItemDelegate {
                    id: fileDelegate

                    required property int index
                    // AbstractButton has a display property of its own: the role comes through the model.
                    required property var model
                    required property string decoration
                    required property url url
                    required property bool isDir
                    required property var actionList
                    readonly property bool current: ListView.isCurrentItem
                    readonly property alias nameLabel: nameLabel

                    // The ids around the delegate: Qt 6 would want "pragma ComponentBehavior: Bound"
                    // for them, which Qt 5 cannot read.
                    function activate() {
                        if (isDir) {
                            dirModel.url = url; // qmllint disable unqualified
                            return;
                        }
                        const open = actionList.find(entry => entry.actionId === "_corvanta_open");
                        if (open) {
                            dirModel.trigger(index, open.actionId, open.actionArgument); // qmllint disable unqualified
                        }
                    }

                    width: ListView.view.width
                    // Kept for accessibility; the label below draws the name as written,
                    // where the button's own label would take "&" for a mnemonic.
                    text: model.display
                    focusPolicy: Qt.NoFocus
                    highlighted: current && ListView.view.activeFocus

                    contentItem: RowLayout {
                        spacing: fileDelegate.spacing

                        IconImage {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            name: fileDelegate.decoration
                            sourceSize: Qt.size(24, 24)
                            // Keep the icon's own colours instead of the style's text colour.
                            color: "transparent"
                        }
                        Label {
                            id: nameLabel

                            Layout.fillWidth: true
                            text: fileDelegate.model.display
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: fileDelegate.highlighted ? fileDelegate.palette.highlightedText : fileDelegate.palette.text
                        }
                    }

                    // The current row stays marked, more quietly, while the focus is elsewhere.
                    background: Rectangle {
                        readonly property color highlight: fileDelegate.palette.highlight

                        color: fileDelegate.down ? fileDelegate.palette.midlight
                             : fileDelegate.highlighted ? highlight
                             : fileDelegate.current ? Qt.tint(fileDelegate.palette.base, Qt.rgba(highlight.r, highlight.g, highlight.b, 0.25))
                             : fileDelegate.palette.base
                    }

                    NameToolTip {
                        visible: nameLabel.truncated && (fileDelegate.hovered || fileDelegate.highlighted)
                        text: fileDelegate.model.display
                    }

                    onClicked: {
                        pane.pendingUrl = ""; // qmllint disable unqualified
                        ListView.view.currentIndex = index;
                        ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                        activate();
                    }
                    // Takes the right button away from the delegate, which would otherwise
                    // also count it as a click.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: {
                            pane.pendingUrl = ""; // qmllint disable unqualified
                            fileDelegate.ListView.view.currentIndex = fileDelegate.index;
                            fileDelegate.ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                            pane.showMenu(fileDelegate.index, fileDelegate.actionList); // qmllint disable unqualified
                        }
                    }
                }

                Label {
                    objectName: "statusLabel"
                    parent: view
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, view.width - 24)
                    visible: text !== ""
                    text: pane.statusText()
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    opacity: dirModel.status === DirModel.Error ? 1 : 0.6
                }
            }
        }

        ToolBar {
            Layout.fillWidth: true
            position: ToolBar.Footer

            RowLayout {
                anchors.fill: parent

                CheckBox {
                    id: hiddenToggle

                    objectName: "hiddenToggle"
                    text: qsTr("Hidden files")
                }
                Label {
                    objectName: "countLabel"
                    Layout.fillWidth: true
                    Layout.rightMargin: 8
                    text: pane.countText()
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideLeft
                }
            }
        }
    }

    Menu {
        id: contextMenu

        property int row: -1
        property var chosen: null

        objectName: "contextMenu"

        // Run the action once the menu is gone: the properties dialog blocks until closed.
        onClosed: {
            const entry = chosen;
            chosen = null;
            if (entry) {
                dirModel.trigger(row, entry.actionId, entry.actionArgument);
            }
        }
    }

    Component {
        id: actionComponent

        MenuItem {
            required property var entry

            text: entry.text
            icon.name: entry.icon || ""
            onTriggered: contextMenu.chosen = entry // qmllint disable unqualified
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            required property var entry
        }
    }
}
