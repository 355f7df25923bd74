// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/**
 * A private home for one test process of the application plugin: HOME and the XDG folders
 * point into one temporary folder, and the offscreen platform is used unless the caller chose
 * one. Construct it in main(), before the QGuiApplication.
 */
class AppSandbox
{
public:
    AppSandbox()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (!m_dir.isValid()) {
            return;
        }
        const QString root = m_dir.path();
        const char *const variables[][2] = {
            {"HOME", "/home"},
            {"XDG_CONFIG_HOME", "/config"},
            {"XDG_DATA_HOME", "/data"},
            {"XDG_CACHE_HOME", "/cache"},
            {"XDG_STATE_HOME", "/state"},
            {"XDG_RUNTIME_DIR", "/runtime"},
        };
        for (const auto &variable : variables) {
            const QString path = root + QLatin1String(variable[1]);
            QDir().mkpath(path);
            qputenv(variable[0], QFile::encodeName(path));
        }
        QFile::setPermissions(root + QLatin1String("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    AppSandbox(const AppSandbox &) = delete;
    AppSandbox &operator=(const AppSandbox &) = delete;

    bool isValid() const
    {
        return m_dir.isValid();
    }

private:
    QTemporaryDir m_dir;
};

/**
 * Like QTEST_MAIN with a QGuiApplication, but the sandbox is set up before the application.
 */
#define APP_SANDBOX_TEST_MAIN(TestObject)                                                                                                                      \
    int main(int argc, char **argv)                                                                                                                            \
    {                                                                                                                                                          \
        AppSandbox sandbox;                                                                                                                                    \
        if (!sandbox.isValid()) {                                                                                                                              \
            return 1;                                                                                                                                          \
        }                                                                                                                                                      \
        QGuiApplication app(argc, argv);                                                                                                                       \
        TestObject test;                                                                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                                                             \
        return QTest::qExec(&test, argc, argv);                                                                                                                \
    }

/**
 * An engine that finds the QML modules of the build tree.
 */
inline std::unique_ptr<QQmlEngine> createBuildTreeEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    return engine;
}

/**
 * Builds the object that the QML text @p qml declares; null, with the engine's messages in
 * @p errors, when it does not load.
 */
inline std::unique_ptr<QObject> createFromQml(QQmlEngine *engine, const QByteArray &qml, QString *errors)
{
    QQmlComponent component(engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        *errors = component.errorString();
    }
    return object;
}
