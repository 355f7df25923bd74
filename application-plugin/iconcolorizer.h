// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QVariant>

class QJSEngine;
class QQmlEngine;

/**
 * Finds the dominant colour of an icon, given by its theme name or as an icon value.
 *
 * The answer is the average colour of the icon's most common colour group, opaque white when
 * three or more groups each hold a significant share of its pixels, and transparent when there
 * is nothing to measure. Computed colours are kept for the life of the object.
 */
class IconColorizer : public QObject
{
    Q_OBJECT

public:
    explicit IconColorizer(QObject *parent = nullptr);
    ~IconColorizer() override;

    Q_INVOKABLE QColor dominantColor(const QVariant &iconVariant);

private:
    QHash<QString, QColor> m_colors;
};

/**
 * The QML singleton factory: a new IconColorizer without parent, owned by the engine that asks.
 */
QObject *createIconColorizer(QQmlEngine *engine, QJSEngine *scriptEngine);
