// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QUrl>

class QQuickWindow;

/**
 * The demo's window: its QML and the engine that runs it, set up as the program runs it. Counts what the QML engine warns about.
 */
class DemoWindow : public QObject
{
    Q_OBJECT

public:
    /// Icon theme, style and renderer; call once the application exists, before any DemoWindow.
    static void prepareApplication();

    explicit DemoWindow(QObject *parent = nullptr);
    ~DemoWindow() override;

    /// Loads the window showing @p folder, with @p filterText in the search; false when it failed.
    bool load(const QUrl &folder, const QString &filterText);

    QQuickWindow *window() const;
    QQmlEngine *engine();
    int warningCount() const;

private:
    QQmlApplicationEngine m_engine;
    int m_warnings = 0;
};
