// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsmodel.h"
#include "screenshottaker.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <utility>

namespace
{
enum ExitCode {
    ExitOk = 0,
    ExitUsage = 1,
    ExitNoScreenshot = 2,
    ExitQmlWarnings = 3,
};

// Platforms without a desktop (offscreen, a bare X server) give no icon theme and search no
// icon folders, which would leave every icon blank.
void ensureIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor")) {
        return;
    }
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dataDir : dataDirs) {
        const QString icons = dataDir + QLatin1String("/icons");
        if (QFileInfo(icons).isDir() && !searchPaths.contains(icons)) {
            searchPaths.append(icons);
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);

    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita")}) {
        for (const QString &path : std::as_const(searchPaths)) {
            if (QFileInfo::exists(path + QLatin1Char('/') + theme + QLatin1String("/index.theme"))) {
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

// Run from the build tree, the demo uses the modules built next to it rather than installed ones.
void addBuildTreeImportPath(QQmlEngine &engine)
{
    const QString buildDir = QStringLiteral(CORVANTA_BUILD_DIR);
    const QString qmlDir = QStringLiteral(CORVANTA_BUILD_QML_DIR);
    const QString appDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const QString canonicalBuildDir = QDir(buildDir).canonicalPath();
    if (canonicalBuildDir.isEmpty() || !appDir.startsWith(canonicalBuildDir + QLatin1Char('/')) || !QFileInfo(qmlDir).isDir()) {
        return;
    }
    engine.addImportPath(qmlDir);
}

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
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "corvanta-demo: give at most one folder\n");
        return ExitUsage;
    }
    const QUrl folder = folderUrl(positional.value(0));
    if (!folder.isValid() || (folder.isLocalFile() && !QFileInfo(folder.toLocalFile()).isDir())) {
        std::fprintf(stderr, "corvanta-demo: %s is not a folder\n", qPrintable(positional.value(0)));
        return ExitUsage;
    }

    // The offscreen platform has no OpenGL; Qt Quick's software renderer draws there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    }
    ensureIconTheme();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }

    ApplicationsModel applications;

    QQmlApplicationEngine engine;
    addBuildTreeImportPath(engine);
    int qmlWarnings = 0;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &app, [&qmlWarnings](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            ++qmlWarnings;
            std::fprintf(stderr, "QML warning: %s\n", qPrintable(warning.toString()));
        }
    });

    engine.setInitialProperties({
        {QStringLiteral("folder"), folder},
        {QStringLiteral("filterText"), parser.value(filterOption)},
        {QStringLiteral("applications"), QVariant::fromValue<QObject *>(&applications)},
    });
    engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "corvanta-demo: the window could not be loaded\n");
        return ExitUsage;
    }

    if (!parser.isSet(screenshotOption)) {
        return app.exec();
    }

    auto *files = window->property("filesModel").value<QAbstractItemModel *>();
    if (!files) {
        std::fprintf(stderr, "corvanta-demo: the window has no files model\n");
        return ExitNoScreenshot;
    }
    // The application list is complete from its construction on; only the listing is awaited.
    ScreenshotTaker screenshot(window, files, parser.value(screenshotOption));
    QObject::connect(&screenshot, &ScreenshotTaker::finished, &app, [&qmlWarnings](bool written) {
        if (!written) {
            QCoreApplication::exit(ExitNoScreenshot);
            return;
        }
        QCoreApplication::exit(qmlWarnings > 0 ? ExitQmlWarnings : ExitOk);
    });
    screenshot.start();
    return app.exec();
}
