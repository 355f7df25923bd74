// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// IconColorizer::dominantColor on icons made from images that the input shapes (any size up to
// 128 x 128, any pixel values and alpha, several pixel formats), against the rule written out
// plainly below; and on files whose bytes the input is, under several names, which must give
// an opaque colour or transparent, the same again from the cache. A difference or a crash
// ends the run.

#include "iconcolorizer.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace
{
struct Bucket {
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint32 count = 0;
};

// The rule: the icon rendered at 64 x 64 as non-premultiplied ARGB; a frame of 5 % left out on
// each side (products truncated); pixels with alpha above 128 counted in buckets keyed by the
// top three bits of red, green and blue; a bucket holding at least 15 % of the counted pixels
// (at least one pixel) is significant; three significant buckets give white, otherwise the
// truncated average of the fullest bucket, the lowest key winning a tie; nothing counted
// gives transparent.
QColor expectedColor(const QIcon &icon)
{
    if (icon.isNull()) {
        return QColor(Qt::transparent);
    }
    const QPixmap pixmap = icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off);
    if (pixmap.isNull()) {
        return QColor(Qt::transparent);
    }
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);

    const int top = int(image.height() * 0.05);
    const int bottom = int(image.height() * 0.95);
    const int left = int(image.width() * 0.05);
    const int right = int(image.width() * 0.95);

    std::map<int, Bucket> buckets; // walked in ascending key order
    qint32 total = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) <= 128) {
                continue;
            }
            const int key = (qRed(pixel) >> 5) << 16 | (qGreen(pixel) >> 5) << 8 | (qBlue(pixel) >> 5);
            Bucket &bucket = buckets[key];
            bucket.red += qRed(pixel);
            bucket.green += qGreen(pixel);
            bucket.blue += qBlue(pixel);
            ++bucket.count;
            ++total;
        }
    }
    if (total == 0) {
        return QColor(Qt::transparent);
    }

    const qint32 threshold = std::max(1, int(total * 0.15));
    int significant = 0;
    qint32 largest = 0;
    int dominant = 0;
    for (const auto &[key, bucket] : buckets) {
        if (bucket.count >= threshold) {
            ++significant;
        }
        if (bucket.count > largest) {
            largest = bucket.count;
            dominant = key;
        }
    }
    if (significant >= 3) {
        return QColor(Qt::white);
    }
    const Bucket &bucket = buckets.at(dominant);
    return QColor(int(bucket.red / bucket.count), int(bucket.green / bucket.count), int(bucket.blue / bucket.count));
}

QImage imageFromInput(FuzzedDataProvider &input)
{
    constexpr QImage::Format formats[] = {
        QImage::Format_ARGB32,
        QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB32,
        QImage::Format_RGBA8888,
    };
    const int width = input.ConsumeIntegralInRange(1, 128);
    const int height = input.ConsumeIntegralInRange(1, 128);
    const QImage::Format format = formats[input.ConsumeIntegralInRange<size_t>(0, std::size(formats) - 1)];

    // Either a palette of up to 16 values indexed by the remaining bytes, or the remaining
    // bytes as the raw pixels; both repeat when the input runs out. Raw values are stored as
    // they come, so premultiplied images get impossible pixels too.
    std::vector<quint32> palette;
    if (input.ConsumeBool()) {
        const int colours = input.ConsumeIntegralInRange(1, 16);
        for (int i = 0; i < colours; ++i) {
            palette.push_back(input.ConsumeIntegral<quint32>());
        }
    }
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();

    QImage image(width, height, format);
    if (image.isNull()) {
        return image;
    }
    size_t next = 0;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            quint32 value = 0;
            if (!palette.empty()) {
                value = palette[bytes.empty() ? 0 : bytes[next++ % bytes.size()] % palette.size()];
            } else if (!bytes.empty()) {
                for (int byte = 0; byte < 4; ++byte) {
                    value = value << 8 | bytes[next++ % bytes.size()];
                }
            }
            line[x] = value;
        }
    }
    return image;
}

[[noreturn]] void fail(const char *what, const QImage &image, const QColor &got, const QColor &expected)
{
    std::fprintf(stderr,
                 "%s: image %dx%d format %d: dominantColor gave #%08x (valid %d), the rule gives #%08x (valid %d)\n",
                 what,
                 image.width(),
                 image.height(),
                 int(image.format()),
                 got.rgba(),
                 int(got.isValid()),
                 expected.rgba(),
                 int(expected.isValid()));
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Icons and pixmaps need a GUI application; the minimal platform keeps one without a display.
    qputenv("QT_QPA_PLATFORM", "minimal");
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    Q_UNUSED(application)
    return 0;
}

namespace
{
// The input's bytes as an icon file: answered with an opaque colour or transparent.
void checkFile(FuzzedDataProvider &input)
{
    static const char *const names[] = {"icon.png", "icon.svg", "icon.svgz", "icon.ico", "icon.xpm", "icon"};
    static QTemporaryDir *dir = new QTemporaryDir;
    const QString path = dir->filePath(QString::fromLatin1(names[input.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)]));
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();

    IconColorizer colorizer;
    const QColor color = colorizer.dominantColor(path);
    if (!color.isValid() || (color.alpha() != 255 && color != QColor(Qt::transparent))) {
        fail("not a colour", QImage(), color, QColor(Qt::transparent));
    }
    if (colorizer.dominantColor(path).rgba() != color.rgba()) {
        fail("cached colour differs", QImage(), colorizer.dominantColor(path), color);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeIntegralInRange(0, 3) == 0) {
        checkFile(input);
        return 0;
    }
    const bool twoSizes = input.ConsumeBool();
    const QImage image = imageFromInput(input);

    QIcon icon(QPixmap::fromImage(image));
    if (twoSizes && !image.isNull()) {
        // An icon with a second, smaller pixmap: the icon picks which one to render.
        icon.addPixmap(QPixmap::fromImage(image.scaled(std::max(1, image.width() / 3), std::max(1, image.height() / 2))));
    }

    IconColorizer colorizer;
    const QColor expected = expectedColor(icon);
    const QColor got = colorizer.dominantColor(QVariant::fromValue(icon));
    if (got.rgba() != expected.rgba() || !got.isValid()) {
        fail("different colour", image, got, expected);
    }
    // The second answer comes from the cache and must not differ.
    const QColor again = colorizer.dominantColor(QVariant::fromValue(icon));
    if (again.rgba() != got.rgba()) {
        fail("cached colour differs", image, again, got);
    }
    return 0;
}
