// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

// The CorvantaDemo module that the demo registers for its QML, as qmllint learns it on Qt 6:
// qmltyperegistrar reads these declarations through moc (see add_qml_type_info in
// cmake/QmlPlugin.cmake). Nothing here is compiled; the names must match demowindow.cpp's.

#include <QtQml/qqml.h>

class IconTone;
class LinkTarget;

struct IconToneDeclaration {
    Q_GADGET
    QML_FOREIGN(IconTone)
    QML_NAMED_ELEMENT(IconTone)
    QML_SINGLETON
};

struct LinkTargetDeclaration {
    Q_GADGET
    QML_FOREIGN(LinkTarget)
    QML_NAMED_ELEMENT(LinkTarget)
    QML_SINGLETON
};
