// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "icontone.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// Pixels less opaque than this are smoothing at the edges, not the icon's colour.
constexpr int opaqueEnough = 96;
// How far apart the channels of a grey may be, out of 255.
constexpr int greyChroma = 40;
// The share of the opaque pixels that must be grey (a small coloured mark, an arrow or a dot,
// may remain), and of those that must be one shade: all but strays, since a second shade (a
// terminal's white prompt on its dark screen) belongs to the icon's own drawing.
constexpr qreal greyShare = 0.75;
constexpr qreal oneShadeShare = 0.99;
// How far a shade may lie from the median one, as HSL lightness from 0 to 1.
constexpr qreal shadeSpread = 0.1;

bool monochrome(const QImage &image)
{
    QVector<qreal> greys;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < opaqueEnough) {
                continue;
            }
            ++opaque;
            const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            const auto [low, high] = std::minmax_element(std::begin(channels), std::end(channels));
            if (*high - *low <= greyChroma) {
                greys.append(QColor(pixel).lightnessF());
            }
        }
    }
    if (opaque < 8 || greys.size() < greyShare * opaque) {
        return false;
    }
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    const qreal median = greys.at(greys.size() / 2);
    const auto near = std::count_if(greys.cbegin(), greys.cend(), [median](qreal lightness) {
        return std::abs(lightness - median) <= shadeSpread;
    });
    return near >= oneShadeShare * greys.size();
}

// The size of the theme's own drawing that a view asking for size shows: the nearest one, as
// Qt Quick's icons choose it. KDE's icon engine would scale a larger, often coloured, drawing
// down instead, which is not what the view draws.
QSize drawnSize(const QIcon &icon, int size)
{
    QSize drawn(size, size);
    int distance = std::numeric_limits<int>::max();
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize &available : sizes) {
        const int from = std::abs(available.height() - size);
        if (from < distance) {
            distance = from;
            drawn = available;
        }
    }
    return drawn;
}
}

bool IconTone::isMonochrome(const QString &name, int size)
{
    if (name.isEmpty() || size <= 0) {
        return false;
    }
    const QString key = name + QLatin1Char('@') + QString::number(size);
    const auto known = m_answers.constFind(key);
    if (known != m_answers.constEnd()) {
        return *known;
    }
    // Only theme names: a path would be a file to read, not the theme's own icon.
    const QIcon icon = name.contains(QLatin1Char('/')) ? QIcon() : QIcon::fromTheme(name);
    const bool answer = !icon.isNull() && monochrome(icon.pixmap(drawnSize(icon, size)).toImage().convertToFormat(QImage::Format_ARGB32));
    m_answers.insert(key, answer);
    return answer;
}
