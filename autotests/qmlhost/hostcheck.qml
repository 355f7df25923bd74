// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Run by Qt's own qml tool against the installed modules (tools/qmlhostcheck.sh): lists the
// folder given as the last argument (apple.txt, banana.txt, cherry.txt), filters the listing,
// moves cherry.txt to the trash and colours the icon "corvanta-host-check". Prints what it saw
// and exits with 0 when everything matched, 1 otherwise. The root is an Item, which the qml
// tool shows in a window: a host without a window quits when the last KIO job ends (KJob
// holds an event loop locker while it runs), and Qt 5's tool runs no windowless root at all.

import QtQuick 2.15
import org.corvanta 1.0
import org.fenndorival 1.0

Item {
    id: check

    property string folder: Qt.application.arguments[Qt.application.arguments.length - 1]
    property string step: "listing"

    property DirModel files: DirModel {
        url: "file://" + check.folder
    }
    property SmartFilterModel filtered: SmartFilterModel {
        sourceModel: check.files
        filterText: "AN"
    }

    function names(model) {
        var list = [];
        for (var row = 0; row < model.rowCount(); ++row) {
            list.push(model.data(model.index(row, 0)));
        }
        return list.sort().join(",");
    }

    function finish(ok, text) {
        console.log((ok ? "PASS: " : "FAIL: ") + text);
        Qt.exit(ok ? 0 : 1);
    }

    function poll() {
        if (step === "listing") {
            if (names(files) !== "apple.txt,banana.txt,cherry.txt") {
                return;
            }
            console.log("listed: " + names(files));
            if (names(filtered) !== "banana.txt") {
                finish(false, "filter \"AN\" shows " + names(filtered));
                return;
            }
            console.log("filtered: " + names(filtered));
            var colour = IconColorizer.dominantColor("corvanta-host-check");
            if (!Qt.colorEqual(colour, "#1e78c8")) {
                finish(false, "icon colour " + colour);
                return;
            }
            console.log("colour: " + colour);
            for (var row = 0; row < files.rowCount(); ++row) {
                if (files.data(files.index(row, 0)) === "cherry.txt") {
                    if (!files.trigger(row, "_corvanta_trash", undefined)) {
                        finish(false, "trigger returned false");
                        return;
                    }
                }
            }
            step = "trashing";
            return;
        }
        if (names(files) === "apple.txt,banana.txt") {
            console.log("after trash: " + names(files));
            finish(true, "listed, filtered, coloured and trashed");
        }
    }

    property Timer poller: Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: check.poll()
    }
    property Timer deadline: Timer {
        interval: 60000
        running: true
        onTriggered: check.finish(false, "timed out while " + check.step + ": " + check.names(check.files))
    }
}
