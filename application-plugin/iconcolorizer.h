// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "iconfile.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QVariant>

class QJSEngine;
class QQmlEngine;

/**
 * Finds the dominant colour of an icon, given by its theme name, as an icon value, or as an
 * image file by its absolute path or file: URL (text or QUrl).
 *
 * The answer is the average colour of the icon's most common colour group, opaque white when
 * three or more groups each hold a significant share of its pixels, and transparent when there
 * is nothing to measure. Colours of theme names and icon values are kept for the life of the
 * object; colours of files, and the files that gave none, in a cache of bounded size.
 */
class IconColorizer : public QObject
{
    Q_OBJECT

public:
    explicit IconColorizer(QObject *parent = nullptr);
    ~IconColorizer() override;

    Q_INVOKABLE QColor dominantColor(const QVariant &iconVariant);

private:
    // A file's colour, or, when it gave none, the stamp of the file that gave none.
    struct PathEntry {
        QColor color;
        FileStamp failedStamp;
    };

    QColor colorOfUrl(const QUrl &url);
    QColor colorOfPath(const QString &path);

    QHash<QString, QColor> m_colors;
    // By the path in its one spelling; the least recently used go when it is full.
    QCache<QString, PathEntry> m_paths;
};

/**
 * The QML singleton factory: a new IconColorizer without parent, owned by the engine that asks.
 */
QObject *createIconColorizer(QQmlEngine *engine, QJSEngine *scriptEngine);
