// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import org.kde.kirigami 2.20 as Kirigami

// The widget's full view: the files of a folder beside a launcher, as both Plasma versions
// show it. Tab moves between the search field, the tiles, Up and the file list.
RowLayout {
    id: fileLauncher

    // Starts in the home folder.
    property alias folder: filesView.folder

    // Emitted after an application was started, e.g. to close the popup that shows the widget.
    signal launched()

    // Where a launcher has the keys when it opens: typing searches at once.
    function focusSearch() {
        launcherView.focusSearch();
    }

    spacing: Kirigami.Units.largeSpacing

    LauncherView {
        id: launcherView

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: Kirigami.Units.gridUnit * 12
        onLaunched: fileLauncher.launched()
    }

    FilesView {
        id: filesView

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: Kirigami.Units.gridUnit * 12
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
    }
}
