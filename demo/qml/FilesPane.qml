// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.impl 2.15
import QtQuick.Layouts 1.15
import org.corvanta 1.0
import CorvantaDemo 1.0

Pane {
    id: pane

    property alias folder: dirModel.url
    readonly property alias model: dirModel
    // While a folder lists, the current row is placed anew after each batch of rows: on the
    // folder just left by Up (pendingUrl) once its row has come, else on the first row. The
    // person's first key, click or scroll in the list ends it; their choice then stays.
    property bool placing: false
    property string pendingUrl: ""
    // After the person moved the current row by key or click, later batches keep that entry
    // current (the view does) and in sight (this does), until they scroll elsewhere.
    property bool followCurrent: false
    // Rows came while the folder listed. Noted when they come: a sorted folder's last rows
    // come just before its status turns Ready, and placeCurrent runs after that.
    property bool rowsWhileListing: false
    // What was typed to find a name, while the typing goes on.
    property string typedPrefix: ""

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

    // Lists url; once its rows come, selectUrl's row is made current, or the first row.
    function openFolder(url, selectUrl) {
        pendingUrl = selectUrl;
        dirModel.url = url;
    }

    function goUp() {
        const left = dirModel.url;
        const parent = parentUrl(left);
        if (parent === "") {
            return;
        }
        openFolder(parent, withoutTrailingSlash(left));
    }

    // After a batch of rows, once the view has taken them in.
    function placeCurrent() {
        if (!placing && followCurrent && rowsWhileListing && view.currentIndex >= 0) {
            view.positionViewAtIndex(view.currentIndex, ListView.Contain);
        }
        rowsWhileListing = false;
        if (!placing || view.count === 0) {
            return;
        }
        const row = pendingUrl === "" ? -1 : dirModel.indexOf(pendingUrl);
        if (row >= 0) {
            moveCurrent(row);
        } else {
            view.currentIndex = 0;
            view.positionViewAtBeginning();
        }
        if (dirModel.status !== DirModel.Loading) {
            placing = false;
            pendingUrl = "";
        }
    }

    // The person's own choice from now on: by key or click (follow), or by scrolling.
    function stopPlacing(follow) {
        placing = false;
        pendingUrl = "";
        followCurrent = follow;
    }

    // Every move of the current row goes here: it is shown at once, never by an animation
    // that has to pass every row in between.
    function moveCurrent(row) {
        if (view.count === 0) {
            return;
        }
        const target = Math.max(0, Math.min(view.count - 1, row));
        view.currentIndex = target;
        view.positionViewAtIndex(target, ListView.Contain);
    }

    // Whole rows that fit in the list, at least one.
    function rowsPerPage() {
        const row = view.currentItem;
        return row && row.height > 0 ? Math.max(1, Math.floor(view.height / row.height)) : 1;
    }

    // The next row at or after from whose name starts with prefix, ignoring case; the search
    // goes round to the top. -1 when none does.
    function findName(prefix, from) {
        const wanted = prefix.toLocaleLowerCase();
        const count = dirModel.count;
        for (let i = 0; i < count; ++i) {
            const row = (from + i) % count;
            const name = String(dirModel.data(dirModel.index(row, 0)));
            if (name.toLocaleLowerCase().startsWith(wanted)) {
                return row;
            }
        }
        return -1;
    }

    // Type-to-find, as file managers do: typing moves to the next name that starts with the
    // letters typed so far; the same letter again moves on to the next name with it.
    function findTyped(text) {
        const fresh = !typingPause.running;
        typedPrefix = fresh ? text : typedPrefix + text;
        typingPause.restart();
        const first = typedPrefix.charAt(0);
        const repeated = typedPrefix.split("").every(letter => letter === first);
        const row = findName(repeated ? first : typedPrefix, repeated ? view.currentIndex + 1 : view.currentIndex);
        if (row >= 0) {
            moveCurrent(row);
        }
    }

    // A new order keeps the current entry current, wherever it sorts to.
    function sortBy(field, reversed) {
        const current = view.currentIndex >= 0 ? dirModel.get(view.currentIndex).url : undefined;
        dirModel.sortField = field;
        dirModel.sortReversed = reversed;
        if (current !== undefined) {
            // Once the view has taken in the new order.
            Qt.callLater(() => pane.moveCurrent(dirModel.indexOf(current)));
        }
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

    // Pops up at point (in the list's coordinates). The menu stays the list's own, whatever
    // row it is for: a row's delegate goes away when the folder changes, and a menu parented
    // to it would have no window to open in.
    function showMenu(row, point) {
        while (contextMenu.count > 0) {
            contextMenu.takeItem(0).destroy();
        }
        const entry = dirModel.get(row);
        contextMenu.url = entry.url;
        let widest = 0;
        for (const action of entry.actionList) {
            const component = action.type === "separator" ? separatorComponent : actionComponent;
            const item = component.createObject(pane, { entry: action });
            if (action.type !== "separator") {
                item.triggered.connect(() => contextMenu.chosen = action);
            }
            widest = Math.max(widest, item.implicitWidth);
            contextMenu.addItem(item);
        }
        // A Menu does not grow with its items on its own.
        contextMenu.width = Math.max(contextMenu.implicitWidth, widest + contextMenu.leftPadding + contextMenu.rightPadding);
        contextMenu.popup(view, point.x, point.y);
    }

    // From the keyboard: below the current row's name.
    function showMenuForCurrent() {
        const item = view.currentItem;
        if (!item) {
            return;
        }
        // Past the icon, so that the row's name stays in sight.
        showMenu(view.currentIndex, item.mapToItem(view, 40, item.height));
    }

    // Whether a key's text goes to type-to-find: printable, and a space only within a name.
    function findsName(text) {
        const code = text.charCodeAt(0);
        return text !== "" && code >= 32 && code !== 127 && (text !== " " || typingPause.running);
    }

    function handleListKey(event) {
        // Any key the user presses in the list wins over the placing of the current row.
        stopPlacing(true);
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) {
            event.accepted = false;
            return;
        }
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
            showMenuForCurrent();
            break;
        case Qt.Key_F10:
            if (!(event.modifiers & Qt.ShiftModifier)) {
                event.accepted = false;
                return;
            }
            showMenuForCurrent();
            break;
        case Qt.Key_Up:
            moveCurrent(view.currentIndex - 1);
            break;
        case Qt.Key_Down:
            moveCurrent(view.currentIndex + 1);
            break;
        case Qt.Key_Home:
            moveCurrent(0);
            break;
        case Qt.Key_End:
            moveCurrent(view.count - 1);
            break;
        case Qt.Key_PageUp:
            moveCurrent(view.currentIndex - rowsPerPage());
            break;
        case Qt.Key_PageDown:
            moveCurrent(view.currentIndex + rowsPerPage());
            break;
        default:
            // Letters find names; a space only within a name being typed.
            if (!pane.findsName(event.text)) {
                event.accepted = false;
                return;
            }
            findTyped(event.text);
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

    // Called later, so that the view has taken the rows in before the current row moves.
    Connections {
        target: dirModel
        // However the folder was set (folder, or openFolder()), its rows are placed anew.
        function onUrlChanged() {
            pane.placing = true;
            pane.followCurrent = false;
            pane.typedPrefix = "";
        }
        function onRowsInserted() {
            pane.rowsWhileListing = pane.rowsWhileListing || dirModel.status === DirModel.Loading;
            Qt.callLater(pane.placeCurrent);
        }
        function onStatusChanged() {
            Qt.callLater(pane.placeCurrent);
        }
    }

    Timer {
        id: typingPause

        interval: 1000
        onTriggered: pane.typedPrefix = ""
    }

    // The orders of the sort menu: one of them is checked.
    ButtonGroup {
        id: sortGroup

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
                    // A monochrome icon takes the text colour, so that it shows on any palette.
                    icon.color: IconTone.isMonochrome("go-up", 16) ? upButton.palette.buttonText : "transparent"
                    text: qsTr("Up")
                    // A click leaves the keyboard in the list, on the folder just left.
                    focusPolicy: Qt.TabFocus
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
                ToolButton {
                    id: sortButton

                    objectName: "sortButton"
                    icon.name: "view-sort"
                    icon.color: IconTone.isMonochrome("view-sort", 16) ? sortButton.palette.buttonText : "transparent"
                    text: qsTr("Sort")
                    display: AbstractButton.IconOnly
                    focusPolicy: Qt.TabFocus
                    onClicked: sortMenu.open()

                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: text

                    PopupMenu {
                        id: sortMenu

                        objectName: "sortMenu"
                        y: sortButton.height

                        MenuItem {
                            objectName: "sortByName"
                            text: qsTr("Name")
                            checkable: true
                            checked: true
                            ButtonGroup.group: sortGroup
                            onTriggered: pane.sortBy(DirModel.Name, dirModel.sortReversed)
                        }
                        MenuItem {
                            objectName: "sortByDate"
                            text: qsTr("Date")
                            checkable: true
                            ButtonGroup.group: sortGroup
                            onTriggered: pane.sortBy(DirModel.Time, dirModel.sortReversed)
                        }
                        MenuItem {
                            objectName: "sortBySize"
                            text: qsTr("Size")
                            checkable: true
                            ButtonGroup.group: sortGroup
                            onTriggered: pane.sortBy(DirModel.Size, dirModel.sortReversed)
                        }
                        MenuItem {
                            objectName: "sortByType"
                            text: qsTr("Type")
                            checkable: true
                            ButtonGroup.group: sortGroup
                            onTriggered: pane.sortBy(DirModel.Type, dirModel.sortReversed)
                        }
                        MenuSeparator {}
                        MenuItem {
                            id: reversedItem

                            objectName: "sortReversed"
                            text: qsTr("Reversed")
                            checkable: true
                            onToggled: pane.sortBy(dirModel.sortField, reversedItem.checked)
                        }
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
                boundsBehavior: Flickable.StopAtBounds
                // The current row moves at once; moveCurrent() shows it.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                ScrollBar.vertical: ScrollBar {
                    onPressedChanged: {
                        if (pressed) {
                            pane.stopPlacing(false);
                        }
                    }
                }

                Keys.onPressed: (event) => pane.handleListKey(event)
                onMovementStarted: pane.stopPlacing(false)

                delegate: ItemDelegate {
                    id: fileDelegate

                    // The row's roles (display, decoration, thumbnail, url, isDir, isLink, actionList),
                    // through model: a button's own display property takes that name.
                    required property var model
                    required property int index

                    readonly property bool current: ListView.isCurrentItem
                    readonly property bool brokenLink: fileDelegate.model.isLink && LinkTarget.isBroken(fileDelegate.model.url)
                    readonly property alias nameLabel: nameLabel
                    readonly property alias preview: preview
                    readonly property color textColor: fileDelegate.highlighted ? fileDelegate.palette.highlightedText : fileDelegate.palette.text

                    // A name on one line: each line break in it shows as a return sign.
                    function oneLine(name) {
                        return name.replace(/\r\n|[\n\r\v\f\u0085\u2028\u2029]/g, "\u21b5");
                    }

                    function activate() {
                        if (fileDelegate.model.isDir) {
                            pane.openFolder(fileDelegate.model.url, "");
                            return;
                        }
                        const open = Array.from(fileDelegate.model.actionList).find(entry => entry.actionId === "_corvanta_open");
                        if (open) {
                            dirModel.trigger(fileDelegate.index, open.actionId, open.actionArgument);
                        }
                    }

                    width: fileDelegate.ListView.view.width
                    // Kept for accessibility; the label below draws the name as written,
                    // where the button's own label would take "&" for a mnemonic.
                    text: fileDelegate.model.display
                    focusPolicy: Qt.NoFocus
                    highlighted: fileDelegate.current && fileDelegate.ListView.view.activeFocus
                    Accessible.description: fileDelegate.brokenLink ? qsTr("Broken link") : fileDelegate.model.isLink ? qsTr("Link") : ""

                    contentItem: RowLayout {
                        spacing: fileDelegate.spacing

                        Item {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24

                            // The type's icon stays until the preview is there, and where
                            // there is none (an empty thumbnail) or it failed.
                            IconImage {
                                anchors.fill: parent
                                visible: preview.status !== Image.Ready
                                name: fileDelegate.model.decoration
                                sourceSize: Qt.size(24, 24)
                                // A monochrome icon takes the text colour; others keep theirs.
                                color: IconTone.isMonochrome(fileDelegate.model.decoration, 24) ? fileDelegate.textColor : "transparent"
                            }
                            // KIO's preview of the file, made for the row's icon box. Folders
                            // keep their icon: at this size their preview (what they hold,
                            // drawn small on the folder) shows nothing more, and one that
                            // fails (a folder with nothing to show) would be a load error.
                            Image {
                                id: preview

                                objectName: "preview"
                                anchors.fill: parent
                                visible: status === Image.Ready
                                asynchronous: true
                                fillMode: Image.PreserveAspectFit
                                sourceSize: Qt.size(24, 24)
                                source: fileDelegate.model.isDir ? "" : fileDelegate.model.thumbnail
                            }
                            // A link's mark at the icon's corner; a broken link's says so.
                            Rectangle {
                                readonly property alias glyph: linkGlyph.text

                                objectName: "linkMark"
                                visible: fileDelegate.model.isLink
                                anchors.left: parent.left
                                anchors.bottom: parent.bottom
                                width: 13
                                height: 13
                                radius: 3
                                color: fileDelegate.brokenLink ? fileDelegate.textColor : fileDelegate.palette.base
                                border.color: fileDelegate.textColor

                                Label {
                                    id: linkGlyph

                                    anchors.centerIn: parent
                                    text: fileDelegate.brokenLink ? "\u2715" : "\u2197"
                                    font.pixelSize: 10
                                    color: fileDelegate.brokenLink ? fileDelegate.palette.base : fileDelegate.textColor
                                }
                            }
                        }
                        Label {
                            id: nameLabel

                            Layout.fillWidth: true
                            text: fileDelegate.oneLine(fileDelegate.model.display)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            // Beside the icon whatever the name's own direction (a right-to-left
                            // name would otherwise go to the far edge).
                            horizontalAlignment: Text.AlignLeft
                            color: fileDelegate.textColor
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
                        text: nameLabel.text
                    }

                    onClicked: {
                        // The pane around the delegate: Qt 6 would want "pragma ComponentBehavior:
                        // Bound" for it, which Qt 5 cannot read.
                        pane.stopPlacing(true); // qmllint disable unqualified
                        fileDelegate.ListView.view.currentIndex = fileDelegate.index;
                        fileDelegate.ListView.view.forceActiveFocus(Qt.MouseFocusReason);
                        fileDelegate.activate();
                    }
                    // Takes the right button away from the delegate, which would otherwise
                    // also count it as a click.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: (mouse) => {
                            pane.stopPlacing(true); // qmllint disable unqualified
                            const list = fileDelegate.ListView.view;
                            list.currentIndex = fileDelegate.index;
                            list.forceActiveFocus(Qt.MouseFocusReason);
                            pane.showMenu(fileDelegate.index, mapToItem(list, mouse.x, mouse.y));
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

    PopupMenu {
        id: contextMenu

        // The entry the menu is for, by URL: rows may move while it is open.
        property url url
        property var chosen: null

        objectName: "contextMenu"

        // Run the action once the menu is gone: the properties dialog blocks until closed.
        onClosed: {
            const entry = chosen;
            chosen = null;
            const row = dirModel.indexOf(url);
            if (entry && row >= 0) {
                dirModel.trigger(row, entry.actionId, entry.actionArgument);
            }
        }
    }

    Component {
        id: actionComponent

        ToneMenuItem {
            required property var entry

            text: entry.text
            iconName: entry.icon || ""
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            required property var entry
        }
    }
}
