// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QHash>
#include <QObject>

/**
 * Tells monochrome icons, drawn in one shade of grey (as the symbolic and small action icons
 * of an icon theme are), from icons with colours of their own.
 *
 * A monochrome icon is drawn for one kind of background: a light icon theme's dark icons
 * vanish on a dark palette. A view colours such an icon with its text colour instead, and
 * keeps every other icon's own colours.
 */
class IconTone : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /**
     * Whether the theme icon @p name, at @p size pixels (the size it is drawn at: themes draw
     * small sizes differently), is monochrome. False when there is no such icon.
     */
    Q_INVOKABLE bool isMonochrome(const QString &name, int size);

private:
    QHash<QString, bool> m_answers;
};
