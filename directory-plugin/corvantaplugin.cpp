// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "corvantaplugin.h"

#include "dirmodelwrapper.h"

#include <QQmlEngine>

CorvantaPlugin::CorvantaPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

CorvantaPlugin::~CorvantaPlugin() = default;

void CorvantaPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<DirModelWrapper>(uri, 1, 0, "DirModel");
}
