// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15
import "contrast.js" as Contrast

// A menu that stands apart from the list or window it covers on any palette: the window's
// colour inside, and an edge of at least 3:1 against both that and the view's base colour.
Menu {
    id: menu

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 20
        color: menu.palette.window
        border.width: 1
        border.color: Contrast.edge(menu.palette.base, menu.palette.window, menu.palette.text)
    }
}
