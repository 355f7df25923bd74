// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

// The module's QML names as QML tooling learns them on Qt 6: qmltyperegistrar reads these
// declarations through moc and writes plugins.qmltypes from them and the classes' own
// meta-objects (see cmake/QmlPlugin.cmake). Nothing here is compiled: the plugin registers
// its types itself, in FenndorivalPlugin::registerTypes(), whose names these must match.

#include <QtQml/qqml.h>

class IconColorizer;
class SmartFilterModel;
class TileColors;

struct IconColorizerDeclaration {
    Q_GADGET
    QML_FOREIGN(IconColorizer)
    QML_NAMED_ELEMENT(IconColorizer)
    QML_SINGLETON
};

struct SmartFilterModelDeclaration {
    Q_GADGET
    QML_FOREIGN(SmartFilterModel)
    QML_NAMED_ELEMENT(SmartFilterModel)
};

struct TileColorsDeclaration {
    Q_GADGET
    QML_FOREIGN(TileColors)
    QML_NAMED_ELEMENT(TileColors)
    QML_SINGLETON
};
