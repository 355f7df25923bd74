// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QVariant>

/**
 * A bare QHash<QString, QColor> behind an invokable method of the same signature as the
 * colorizer's: the least a cached answer through the meta-object call can cost.
 */
class ColorLookup : public QObject
{
    Q_OBJECT

public:
    explicit ColorLookup(const QHash<QString, QColor> &colors, QObject *parent = nullptr);
    ~ColorLookup() override;

    Q_INVOKABLE QColor dominantColor(const QVariant &iconVariant);

private:
    QHash<QString, QColor> m_colors;
};
