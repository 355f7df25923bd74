// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "testsandbox.h"

#include <QApplication>
#include <QTest>

/**
 * Like QTEST_MAIN, but the sandbox is set up before the QApplication exists. A QApplication
 * (not a QGuiApplication) is needed: KIO's dialogs abort the process without one.
 */
#define SANDBOXED_TEST_MAIN(TestObject)                                                                                                                        \
    int main(int argc, char **argv)                                                                                                                            \
    {                                                                                                                                                          \
        TestSandbox sandbox;                                                                                                                                   \
        QApplication app(argc, argv);                                                                                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                                                               \
        TestObject test;                                                                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                                                             \
        return QTest::qExec(&test, argc, argv);                                                                                                                \
    }
