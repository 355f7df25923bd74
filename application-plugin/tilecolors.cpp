// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "tilecolors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace
{
// Below this spread between the strongest and weakest channel a colour reads as grey.
constexpr qreal achromaticChroma = 0.12;
// Enough saturation for the hue to show in a pale wash, not so much that it shouts.
constexpr qreal minimumSaturation = 0.45;
constexpr qreal maximumSaturation = 0.8;
// Lightness of the wash at rest, and how much darker (lighter on a dark palette) each step of
// emphasis makes it.
constexpr qreal lightSchemeLightness = 0.87;
constexpr qreal darkSchemeLightness = 0.25;
constexpr qreal emphasisStep = 0.05;
constexpr qreal searchStep = 0.01;
// Outside these a wash is all but white or black and its hue no longer shows.
constexpr qreal minimumLightness = 0.15;
constexpr qreal maximumLightness = 0.92;

qreal linearised(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal chroma(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const qreal r = rgb.redF();
    const qreal g = rgb.greenF();
    const qreal b = rgb.blueF();
    return std::max({r, g, b}) - std::min({r, g, b});
}

// The palette a tile is drawn on: the caller's colours, the application's where none is given.
TileColors::TilePalette tilePalette(const QColor &neutral, const QColor &text, const QColor &highlight)
{
    const QPalette palette = QGuiApplication::palette();
    return TileColors::TilePalette{
        neutral.isValid() ? neutral : palette.color(QPalette::Button),
        text.isValid() ? text : palette.color(QPalette::ButtonText),
        highlight.isValid() ? highlight : palette.color(QPalette::Highlight),
    };
}
}

TileColors::TileColors(QObject *parent)
    : QObject(parent)
{
}

TileColors::~TileColors() = default;

qreal TileColors::relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearised(rgb.redF()) + 0.7152 * linearised(rgb.greenF()) + 0.0722 * linearised(rgb.blueF());
}

qreal TileColors::contrastRatio(const QColor &a, const QColor &b)
{
    const qreal first = relativeLuminance(a);
    const qreal second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

qreal TileColors::contrast(const QColor &a, const QColor &b) const
{
    return contrastRatio(a, b);
}

bool TileColors::hasHue(const QColor &dominant) const
{
    // IconColorizer answers transparent when it had nothing to measure, white for many colours.
    return dominant.isValid() && dominant.alpha() > 0 && chroma(dominant) >= achromaticChroma;
}

QColor TileColors::background(const QColor &dominant, int emphasis) const
{
    return backgroundFor(dominant, emphasis, QColor(), QColor(), QColor());
}

QColor TileColors::backgroundFor(const QColor &dominant, int emphasis, const QColor &neutral, const QColor &text, const QColor &highlight) const
{
    // In RGB, as IconColorizer answers.
    return tint(dominant, emphasis, tilePalette(neutral, text, highlight)).toRgb();
}

QColor TileColors::tint(const QColor &dominant, int emphasis, const TilePalette &palette) const
{
    if (!hasHue(dominant)) {
        return palette.neutral;
    }
    const int steps = std::clamp(emphasis, int(Rest), int(Pressed));
    // Dark text on a light palette: the wash is pale and grows darker with emphasis; the other
    // way round on a dark palette.
    const bool lightScheme = relativeLuminance(palette.text) < relativeLuminance(palette.neutral);
    const qreal direction = lightScheme ? 1.0 : -1.0;
    const qreal hue = std::max<qreal>(0.0, dominant.toHsl().hslHueF());
    const qreal saturation = std::clamp<qreal>(dominant.toHsl().hslSaturationF(), minimumSaturation, maximumSaturation);
    const qreal preferred = lightScheme ? lightSchemeLightness : darkSchemeLightness;

    const auto acceptable = [&](qreal lightness, QColor *tint) {
        if (lightness < minimumLightness || lightness > maximumLightness) {
            return false;
        }
        *tint = QColor::fromHslF(hue, saturation, lightness);
        return contrastRatio(*tint, palette.text) >= minimumTextContrast && contrastRatio(*tint, palette.highlight) >= minimumHighlightContrast;
    };
    // At rest: the nearest lightness to the preferred one that keeps the text readable and the
    // tile apart from the selection, looking first away from the text.
    QColor tint;
    qreal rest = -1;
    for (qreal offset = 0.0; offset <= maximumLightness - minimumLightness; offset += searchStep) {
        if (acceptable(preferred + direction * offset, &tint)) {
            rest = preferred + direction * offset;
            break;
        }
        if (acceptable(preferred - direction * offset, &tint)) {
            rest = preferred - direction * offset;
            break;
        }
    }
    if (rest < 0) {
        // A palette whose text no tint can carry: keep the style's own look.
        return palette.neutral;
    }
    if (steps == Rest) {
        return tint;
    }
    // Hovered and pressed: a step and two steps towards the text, as far as the text stays
    // readable, pressed always the further. Where the palette leaves too little room on that
    // side to tell them apart, both go the other way instead.
    qreal room = 0.0;
    while (room < 2 * emphasisStep && acceptable(rest - direction * (room + searchStep), &tint)) {
        room += searchStep;
    }
    if (room >= emphasisStep) {
        const qreal shift = steps == Hovered ? std::min(emphasisStep, room / 2) : room;
        return QColor::fromHslF(hue, saturation, rest - direction * shift);
    }
    for (int increments = qRound(steps * emphasisStep / searchStep); increments > 0; --increments) {
        if (acceptable(rest + direction * increments * searchStep, &tint)) {
            return tint;
        }
    }
    return QColor::fromHslF(hue, saturation, rest);
}

QColor TileColors::text(const QColor &dominant, int emphasis) const
{
    // Every background is chosen so that the palette's text stays readable on it.
    Q_UNUSED(dominant)
    Q_UNUSED(emphasis)
    return tilePalette(QColor(), QColor(), QColor()).text;
}

QObject *createTileColors(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new TileColors;
}
