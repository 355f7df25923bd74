// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

// The module's QML names as QML tooling learns them on Qt 6: qmltyperegistrar reads these
// declarations through moc and writes plugins.qmltypes from them and the classes' own
// meta-objects (see cmake/QmlPlugin.cmake). Nothing here is compiled: the plugin registers
// its types itself, in FenndorivalApplicationsPlugin::registerTypes(), whose names these must
// match.

#include <QtQml/qqml.h>

class ApplicationsModel;

struct ApplicationsModelDeclaration {
    Q_GADGET
    QML_FOREIGN(ApplicationsModel)
    QML_NAMED_ELEMENT(ApplicationsModel)
};
