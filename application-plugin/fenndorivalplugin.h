// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QQmlExtensionPlugin>

// Declares the QML extension plugin, which the engine finds through the interface named in its
// metadata and asks to register its types.
class FenndorivalPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface")

public:
    explicit FenndorivalPlugin(QObject *parent = nullptr);
    ~FenndorivalPlugin() override;

    void registerTypes(const char *uri) override;
};
