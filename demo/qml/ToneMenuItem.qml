// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvantaDemo 1.0

// A menu entry whose icon, when monochrome, takes the entry's text colour: a light icon
// theme's dark icons would vanish on a dark palette. Coloured icons keep their own colours.
MenuItem {
    id: entry

    // The theme icon, at the size menus draw their icons.
    property string iconName
    readonly property int iconSize: 16

    icon.name: entry.iconName
    icon.width: entry.iconSize
    icon.height: entry.iconSize
    icon.color: entry.iconName !== "" && IconTone.isMonochrome(entry.iconName, entry.iconSize)
                ? (entry.highlighted || entry.down ? entry.palette.highlightedText : entry.palette.text)
                : "transparent"
}
