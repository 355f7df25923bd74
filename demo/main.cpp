// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "demowindow.h"
#include "screenshottaker.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

namespace
{
// Runs the demo from the command line: checks the arguments and folder, loads the window, then
// either stays open for the user or takes one screenshot and quits. Both ways end in the same
// event loop, but only the screenshot run turns its outcome and the QML warning count into an exit
// code. ExitUsage also covers a window that fails to load.
enum ExitCode {
    ExitOk = 0,
    ExitUsage = 1,
    ExitNoScreenshot = 2,
    ExitQmlWarnings = 3,
};

// Relative paths resolve against the working directory. AssumeLocalFile keeps a missing
// "notes.org" a local path instead of a web address, so main() can reject it as no folder.
QUrl folderUrl(const QString &argument)
{
    if (argument.isEmpty()) {
        return QUrl::fromLocalFile(QDir::homePath());
    }
    return QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile);
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvanta-demo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvanta demo"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANTA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvanta-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a folder with its file actions and the installed applications."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save a PNG picture of the window to <file> once everything is listed, then quit."),
                                              QStringLiteral("file"));
    const QCommandLineOption filterOption(QStringLiteral("filter"), QStringLiteral("Start with <text> in the application search."), QStringLiteral("text"));
    parser.addOption(screenshotOption);
    parser.addOption(filterOption);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to show (default: your home folder)."), QStringLiteral("[folder]"));
    // Prints and exits by itself for help, version or an unknown option.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "corvanta-demo: give at most one folder\n");
        return ExitUsage;
    }
    // value(0) is an empty string without an argument, which selects the home folder.
    const QUrl folder = folderUrl(positional.value(0));
    // Only local folders can be checked on disk; other valid URLs pass through to the window.
    if (!folder.isValid() || (folder.isLocalFile() && !QFileInfo(folder.toLocalFile()).isDir())) {
        std::fprintf(stderr, "corvanta-demo: %s is not a folder\n", qPrintable(positional.value(0)));
        return ExitUsage;
    }

    // Must precede the load below, whose QML needs the resource, style and types set up here.
    DemoWindow::prepareApplication();
    DemoWindow demo;
    QQuickWindow *window = demo.load(folder, parser.value(filterOption)) ? demo.window() : nullptr;
    if (!window) {
        std::fprintf(stderr, "corvanta-demo: the window could not be loaded\n");
        return ExitUsage;
    }

    if (!parser.isSet(screenshotOption)) {
        return app.exec();
    }

    // Null when the root object has no such property or it holds another type.
    auto *files = window->property("filesModel").value<QAbstractItemModel *>();
    if (!files) {
        std::fprintf(stderr, "corvanta-demo: the window has no files model\n");
        return ExitNoScreenshot;
    }
    // The folder's listing and the application list are awaited.
    ScreenshotTaker screenshot(window, files, parser.value(screenshotOption));
    // The warnings are counted when the picture is done, so late ones are included; a failed
    // picture takes precedence over them.
    QObject::connect(&screenshot, &ScreenshotTaker::finished, &app, [&demo](bool written) {
        if (!written) {
            QCoreApplication::exit(ExitNoScreenshot);
            return;
        }
        QCoreApplication::exit(demo.warningCount() > 0 ? ExitQmlWarnings : ExitOk);
    });
    // Only starts timers, so finished() cannot come before exec() runs, when exit() would have no
    // effect.
    screenshot.start();
    return app.exec();
}
