// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "testsandbox.h"

#include <QApplication>
#include <QHash>
#include <QStringList>
#include <QTest>

#include <memory>

/// One run of the launch marker: its arguments and its environment.
struct MarkerRun {
    QStringList arguments;
    QHash<QString, QString> environment;
};

/**
 * The application world of a launcher test, on top of a TestSandbox: XDG_DATA_DIRS and
 * XDG_CONFIG_DIRS point into the sandbox too, so that KService sees the test's own .desktop
 * files and none of the machine's (its MIME data stays reachable), with a menu of three
 * categories, a desktop named "KDE", and the launch marker as the configured terminal.
 *
 * Construct it in main() after the TestSandbox, before the application object.
 */
class LauncherSandbox
{
public:
    LauncherSandbox();

    static LauncherSandbox *current();

    /// $XDG_DATA_HOME/applications, the user's own applications.
    QString userApplications() const;
    /// The applications folder of the sandbox's XDG_DATA_DIRS, as /usr/share/applications.
    QString systemApplications() const;
    QString root() const;

    /**
     * Writes a .desktop file @p name below @p folder (the user's applications by default):
     * a [Desktop Entry] group of Type=Application with @p lines, written to a new file that is
     * then renamed into place, as installers do.
     */
    static bool writeApplication(const QString &name, const QByteArray &lines, const QString &folder = QString());
    static bool writeFile(const QString &path, const QByteArray &content);

    /// The program that records its runs (see launchmarker.cpp).
    static QString marker();
    QList<MarkerRun> markerRuns() const;
    void clearMarkerRuns();

private:
    QString markerRecord() const;
};

/// Waits until the ApplicationsModel @p model has read KService (status Ready); false after @p timeoutMs.
inline bool waitUntilReady(QObject *model, int timeoutMs = 30000)
{
    // Reading any property starts the model's first reading.
    return model
        && QTest::qWaitFor(
               [model] {
                   return model->property("status").toInt() == 1;
               },
               timeoutMs);
}

/**
 * Like SANDBOXED_TEST_MAIN, with a LauncherSandbox. With LAUNCHER_TEST_GUI_HOST=1 in the
 * environment the host is a QGuiApplication, as a plain QML host is: no widget may appear.
 */
#define LAUNCHER_TEST_MAIN(TestObject)                                                                                                                         \
    int main(int argc, char **argv)                                                                                                                            \
    {                                                                                                                                                          \
        TestSandbox sandbox;                                                                                                                                   \
        LauncherSandbox launcherSandbox;                                                                                                                       \
        std::unique_ptr<QGuiApplication> app;                                                                                                                  \
        if (qEnvironmentVariableIntValue("LAUNCHER_TEST_GUI_HOST") == 1) {                                                                                     \
            app = std::make_unique<QGuiApplication>(argc, argv);                                                                                               \
        } else {                                                                                                                                               \
            app = std::make_unique<QApplication>(argc, argv);                                                                                                  \
        }                                                                                                                                                      \
        TestObject test;                                                                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                                                             \
        return QTest::qExec(&test, argc, argv);                                                                                                                \
    }
