// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "demowindow.h"
#include "icontone.h"
#include "linktarget.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

// Outside any namespace, as the resource's own initialiser is.
static void initDemoResources()
{
    Q_INIT_RESOURCE(demo);
}

namespace
{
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

// Icons that are in no theme, only among the unthemed pixmaps of the data folders (where
// /usr/share/pixmaps is one). Qt's own platform integration searches /usr/share/pixmaps;
// others, KDE's among them, search none, which leaves such an application's tile blank.
void ensurePixmapsFallback()
{
    QStringList paths = QIcon::fallbackSearchPaths();
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dataDir : dataDirs) {
        const QString pixmaps = QDir::cleanPath(dataDir + QLatin1String("/pixmaps"));
        if (QFileInfo(pixmaps).isDir() && !paths.contains(pixmaps)) {
            paths.append(pixmaps);
        }
    }
    QIcon::setFallbackSearchPaths(paths);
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
}

void DemoWindow::prepareApplication()
{
    // The offscreen platform has no OpenGL; Qt Quick's software renderer draws there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    }
    ensureIconTheme();
    ensurePixmapsFallback();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }
    initDemoResources();
    qmlRegisterSingletonType<IconTone>("CorvantaDemo", 1, 0, "IconTone", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new IconTone;
    });
    qmlRegisterSingletonType<LinkTarget>("CorvantaDemo", 1, 0, "LinkTarget", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new LinkTarget;
    });
}

DemoWindow::DemoWindow(QObject *parent)
    : QObject(parent)
{
    addBuildTreeImportPath(m_engine);
    m_engine.setOutputWarningsToStandardError(false);
    connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            ++m_warnings;
            std::fprintf(stderr, "QML warning: %s\n", qPrintable(warning.toString()));
        }
    });
}

DemoWindow::~DemoWindow() = default;

bool DemoWindow::load(const QUrl &folder, const QString &filterText)
{
    m_engine.setInitialProperties({
        {QStringLiteral("folder"), folder},
        {QStringLiteral("filterText"), filterText},
    });
    m_engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    return window() != nullptr;
}

QQuickWindow *DemoWindow::window() const
{
    const QList<QObject *> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

QQmlEngine *DemoWindow::engine()
{
    return &m_engine;
}

int DemoWindow::warningCount() const
{
    return m_warnings;
}
