// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15

// A tooltip that shows its text as written: a name like "a&b <c>.txt" is neither markup nor
// a mnemonic.
ToolTip {
    id: tip

    delay: 600
    contentItem: Label {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
