// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QQmlExtensionPlugin>

// Lets the QML engine load the module as an extension plugin: it accepts the interface id in the
// metadata, then calls registerTypes().
class FenndorivalApplicationsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface")

public:
    explicit FenndorivalApplicationsPlugin(QObject *parent = nullptr);
    ~FenndorivalApplicationsPlugin() override;

    void registerTypes(const char *uri) override;
};
