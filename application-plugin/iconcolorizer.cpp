// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "iconcolorizer.h"

#include "iconfile.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace
{
struct ColorBucket {
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint32 count = 0;
};

// The top three bits of each channel: 8 levels each, 512 buckets. Indexing an array by
// (r, g, b) level walks the buckets in ascending order of their key r << 16 | g << 8 | b, the
// same in every process.
constexpr int bucketIndex(QRgb pixel)
{
    return ((pixel >> 21) & 0x7) << 6 | ((pixel >> 13) & 0x7) << 3 | ((pixel >> 5) & 0x7);
}

// Alpha above 128: as an unsigned number the pixel is then above 0x80FFFFFF.
constexpr QRgb maxSkippedPixel = 0x80FFFFFF;

// A name comes from QML, and often from a file in a listed folder (a .desktop file's Icon=).
// QIcon::fromTheme opens an absolute name itself, by name: a FIFO there blocks the thread for
// good. A name with a slash never reaches it; iconFromFile reads absolute paths safely, and a
// relative path, which would climb out of the theme's folders, names no icon.
QIcon iconForName(const QString &name)
{
    if (!name.contains(QLatin1Char('/'))) {
        return QIcon::fromTheme(name);
    }
    if (!QDir::isAbsolutePath(name)) {
        return {};
    }
    return iconFromFile(name);
}

// An invalid colour when there is nothing to measure.
QColor measure(const QIcon &icon)
{
    if (icon.isNull()) {
        return {};
    }
    const QPixmap pixmap = icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off);
    if (pixmap.isNull()) {
        return {};
    }
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);

    // A frame of 5 % on each side is left out: icons often have a border or a shadow there.
    const int firstRow = int(image.height() * 0.05);
    const int endRow = int(image.height() * 0.95);
    const int firstColumn = int(image.width() * 0.05);
    const int endColumn = int(image.width() * 0.95);

    std::array<ColorBucket, 512> buckets{};
    qint32 total = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = firstColumn; x < endColumn; ++x) {
            const QRgb pixel = line[x];
            if (pixel <= maxSkippedPixel) {
                continue;
            }
            ColorBucket &bucket = buckets[bucketIndex(pixel)];
            bucket.red += qRed(pixel);
            bucket.green += qGreen(pixel);
            bucket.blue += qBlue(pixel);
            ++bucket.count;
            ++total;
        }
    }
    if (total == 0) {
        return {};
    }

    const qint32 threshold = std::max(1, int(total * 0.15));
    int significant = 0;
    qint32 largest = 0;
    int dominant = 0;
    for (int i = 0; i < int(buckets.size()); ++i) {
        const qint32 count = buckets[i].count;
        if (count == 0) {
            continue;
        }
        if (count >= threshold) {
            ++significant;
        }
        if (count > largest) {
            largest = count;
            dominant = i;
        }
    }
    if (significant > 2) {
        return QColor(Qt::white);
    }
    const ColorBucket &bucket = buckets[dominant];
    return QColor(int(bucket.red / bucket.count), int(bucket.green / bucket.count), int(bucket.blue / bucket.count));
}
}

IconColorizer::IconColorizer(QObject *parent)
    : QObject(parent)
{
}

IconColorizer::~IconColorizer() = default;

QColor IconColorizer::dominantColor(const QVariant &iconVariant)
{
    // Theme names and icon values share one key space: an icon is keyed by its theme name.
    const bool isThemeName = iconVariant.userType() == QMetaType::QString;
    QString key;
    QIcon icon;
    if (isThemeName) {
        key = iconVariant.toString();
    } else {
        if (!iconVariant.canConvert<QIcon>()) {
            return QColor(Qt::transparent);
        }
        icon = iconVariant.value<QIcon>();
        key = icon.name();
        if (key.isEmpty()) {
            key = QString::number(icon.cacheKey());
        }
    }

    const auto cached = m_colors.constFind(key);
    if (cached != m_colors.constEnd()) {
        return *cached;
    }
    if (isThemeName) {
        icon = iconForName(key);
    }

    // Failures are not kept: the theme may provide the icon later.
    const QColor color = measure(icon);
    if (!color.isValid()) {
        return QColor(Qt::transparent);
    }
    m_colors.insert(key, color);
    return color;
}

QObject *createIconColorizer(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new IconColorizer;
}
