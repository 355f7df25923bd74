// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import org.corvanta 1.0

Pane {
    id: pane

    property alias folder: dirModel.url
    readonly property alias model: dirModel

    // The folder above url, or "" at the top.
    function parentUrl(url) {
        const text = url.toString().replace(/\/+$/, "");
        const slash = text.lastIndexOf("/");
        if (slash < 0 || text.substring(0, slash + 1).endsWith("//")) {
            return "";
        }
        return text.substring(0, slash + 1);
    }

    function goUp() {
        const parent = parentUrl(dirModel.url);
        if (parent !== "") {
            dirModel.url = parent;
        }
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
            const item = component.createObject(pane, { entry: entry });
            widest = Math.max(widest, item.implicitWidth);
            contextMenu.addItem(item);
        }
        // A Menu does not grow with its items on its own.
        contextMenu.width = Math.max(contextMenu.implicitWidth, widest + contextMenu.leftPadding + contextMenu.rightPadding);
        if (anchorItem) {
            contextMenu.popup(anchorItem, 0, anchorItem.height);
        } else {
            contextMenu.popup();
        }
    }

    padding: 0

    DirModel {
        id: dirModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent

                ToolButton {
                    icon.name: "go-up"
                    text: qsTr("Up")
                    enabled: pane.parentUrl(dirModel.url) !== ""
                    onClicked: pane.goUp()
                }
                Label {
                    Layout.fillWidth: true
                    text: dirModel.url.toString().startsWith("file://")
                          ? decodeURIComponent(dirModel.url.toString().substring(7))
                          : dirModel.url.toString()
                    elide: Text.ElideMiddle
                    font.bold: true
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: pane.palette.base

            ListView {
                id: view

                anchors.fill: parent
                clip: true
                model: dirModel
                focus: true
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar {}

                Keys.onReturnPressed: currentItem && currentItem.activate()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace) {
                    pane.goUp();
                    event.accepted = true;
                }
            }
                Keys.onMenuPressed: currentItem && pane.showMenu(currentIndex, currentItem.actionList, currentItem)

                delegate: ItemDelegate {
                    id: fileDelegate

                    readonly property var actionList: model.actionList

                    width: ListView.view.width
                    text: model.display
                    icon.name: model.decoration
                    icon.width: 24
                    icon.height: 24
                    // Keep the icon's own colours instead of the style's text colour.
                    icon.color: "transparent"
                    highlighted: ListView.isCurrentItem

                    function activate() {
                        if (model.isDir) {
                            dirModel.url = model.url;
                            return;
                        }
                        const open = actionList.find(entry => entry.actionId === "_corvanta_open");
                        if (open) {
                            dirModel.trigger(index, open.actionId, open.actionArgument);
                        }
                    }

                    onClicked: {
                        view.currentIndex = index;
                        view.forceActiveFocus();
                        activate();
                    }
                    // Takes the right button away from the delegate, which would otherwise
                    // also count it as a click.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: {
                            view.currentIndex = index;
                            view.forceActiveFocus();
                            pane.showMenu(index, fileDelegate.actionList);
                        }
                    }
                }

                Label {
                    parent: view
                    anchors.centerIn: parent
                    visible: view.count === 0
                    text: qsTr("This folder is empty")
                    opacity: 0.6
                }
            }
        }
    }

    Menu {
        id: contextMenu

        property int row: -1
        property var chosen: null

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
            onTriggered: contextMenu.chosen = entry
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            required property var entry
        }
    }
}
