// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "iconcolorizer.h"

#include "iconfile.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QUrl>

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

// Paths name one file each, but any number of them can come from a listed folder's files: their
// entries, and the failures kept, take at most 4 MiB, an entry counted as the UTF-16 text of
// its path and 160 bytes (the entry, the node and the hash's share), about 15,000 paths of 60
// characters.
constexpr int pathCacheBytes = 4 * 1024 * 1024;
constexpr int pathEntryBytes = 160;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Whether @p text starts with a URL scheme ("file:", "https:", "qrc:"); icon names have no colon.
bool hasUrlScheme(const QString &text)
{
    if (text.isEmpty() || !isAsciiLetter(text.at(0))) {
        return false;
    }
    for (int i = 1, size = text.size(); i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(':')) {
            return true;
        }
        if (!isAsciiLetter(c) && !c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.')) {
            return false;
        }
    }
    return false;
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
    , m_paths(pathCacheBytes)
{
}

IconColorizer::~IconColorizer() = default;

QColor IconColorizer::dominantColor(const QVariant &iconVariant)
{
    if (iconVariant.userType() == QMetaType::QUrl) {
        return colorOfUrl(iconVariant.toUrl());
    }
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
        // A name comes from QML, and often from a file in a listed folder (a .desktop file's
        // Icon=). QIcon::fromTheme opens an absolute name itself, by name: a FIFO there blocks
        // the thread for good. A URL or a name with a slash never reaches it: a file: URL or an
        // absolute path is read safely, any other URL names nothing here, and a relative path,
        // which would climb out of the theme's folders, names no icon.
        if (hasUrlScheme(key)) {
            return colorOfUrl(QUrl(key));
        }
        if (key.contains(QLatin1Char('/'))) {
            return colorOfPath(key);
        }
        icon = QIcon::fromTheme(key);
    }

    // Failures are not kept: the theme may provide the icon later.
    const QColor color = measure(icon);
    if (!color.isValid()) {
        return QColor(Qt::transparent);
    }
    m_colors.insert(key, color);
    return color;
}

QColor IconColorizer::colorOfUrl(const QUrl &url)
{
    // Any other URL names no file here, and nothing is looked up for it.
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        return QColor(Qt::transparent);
    }
    // A file on another host would be taken for a local path by the kernel ("//host/path").
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return QColor(Qt::transparent);
    }
    return colorOfPath(url.path(QUrl::FullyDecoded));
}

QColor IconColorizer::colorOfPath(const QString &path)
{
    const QString key = normalizedIconPath(path);
    if (key.isEmpty()) {
        return QColor(Qt::transparent);
    }
    if (const PathEntry *entry = m_paths.object(key)) {
        if (entry->color.isValid()) {
            return entry->color;
        }
        // The same file, unchanged since it gave no colour, gives none again without being read.
        FileStamp stamp;
        if (stampIconFile(key, &stamp) && stamp == entry->failedStamp) {
            return QColor(Qt::transparent);
        }
    }
    const IconFile file = readIconFile(key);
    const QColor color = measure(file.icon);
    const int cost = int(key.size() * sizeof(QChar)) + pathEntryBytes;
    if (color.isValid()) {
        m_paths.insert(key, new PathEntry{color, {}}, cost);
        return color;
    }
    // A failure costs the reading and decoding of a file only when there is a file to read.
    if (file.wasRead) {
        m_paths.insert(key, new PathEntry{{}, file.stamp}, cost);
    } else {
        m_paths.remove(key);
    }
    return QColor(Qt::transparent);
}

QObject *createIconColorizer(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new IconColorizer;
}
