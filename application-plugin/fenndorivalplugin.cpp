// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "fenndorivalplugin.h"

#include "iconcolorizer.h"
#include "smartfiltermodel.h"
#include "tilecolors.h"

#include <QQmlEngine>

// Registers the QML types under the URI that the engine passes in, all as version 1.0: two
// singletons, each made by a factory function, and one type that QML code instantiates itself.
FenndorivalPlugin::FenndorivalPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

FenndorivalPlugin::~FenndorivalPlugin() = default;

void FenndorivalPlugin::registerTypes(const char *uri)
{
    qmlRegisterSingletonType<IconColorizer>(uri, 1, 0, "IconColorizer", createIconColorizer);
    qmlRegisterType<SmartFilterModel>(uri, 1, 0, "SmartFilterModel");
    qmlRegisterSingletonType<TileColors>(uri, 1, 0, "TileColors", createTileColors);
}
