// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

import QtQuick 2.15
import QtTest 1.2
import org.corvanta 1.0

// Run by qmltestrunner with QT_FATAL_WARNINGS=1 (runqmltest.sh): importing the module and
// listing a folder must not print a single warning.
TestCase {
    name: "FatalWarnings"

    DirModel {
        id: files
        url: Qt.resolvedUrl("listed")
    }

    function test_listing() {
        tryCompare(files, "status", DirModel.Ready, 10000);
        compare(files.count, 1);
        compare(files.get(0).display, "entry.txt");
    }
}
