// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "fenndorivalapplicationsplugin.h"

#include "applicationsmodel.h"

#include <QQmlEngine>

// Registers ApplicationsModel as a type QML can create, version 1.0, under the module URI the
// engine passes in; the plugin object keeps no state.
FenndorivalApplicationsPlugin::FenndorivalApplicationsPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

FenndorivalApplicationsPlugin::~FenndorivalApplicationsPlugin() = default;

void FenndorivalApplicationsPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<ApplicationsModel>(uri, 1, 0, "ApplicationsModel");
}
