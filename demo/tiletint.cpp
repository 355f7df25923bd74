// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "tiletint.h"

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
    const qreal r = colour.redF();
    const qreal g = colour.greenF();
    const qreal b = colour.blueF();
    return std::max({r, g, b}) - std::min({r, g, b});
}
}

qreal TileTint::relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearised(rgb.redF()) + 0.7152 * linearised(rgb.greenF()) + 0.0722 * linearised(rgb.blueF());
}

qreal TileTint::contrastRatio(const QColor &a, const QColor &b)
{
    const qreal first = relativeLuminance(a);
    const qreal second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor TileTint::background(const QColor &dominant, const QColor &neutral, const QColor &text, const QColor &highlight, int emphasis) const
{
    // IconColorizer answers transparent when it had nothing to measure.
    if (!dominant.isValid() || dominant.alpha() == 0 || chroma(dominant) < achromaticChroma) {
        return neutral;
    }
    const int steps = std::clamp(emphasis, int(Rest), int(Pressed));
    // Dark text on a light palette: the wash is pale and grows darker with emphasis; the other
    // way round on a dark palette.
    const bool lightScheme = relativeLuminance(text) < relativeLuminance(neutral);
    const qreal direction = lightScheme ? 1.0 : -1.0;
    const qreal hue = std::max<qreal>(0.0, dominant.hslHueF());
    const qreal saturation = std::clamp<qreal>(dominant.hslSaturationF(), minimumSaturation, maximumSaturation);
    const qreal preferred = lightScheme ? lightSchemeLightness : darkSchemeLightness;

    const auto acceptable = [&](qreal lightness, QColor *tint) {
        if (lightness < minimumLightness || lightness > maximumLightness) {
            return false;
        }
        *tint = QColor::fromHslF(hue, saturation, lightness);
        return contrastRatio(*tint, text) >= minimumTextContrast && contrastRatio(*tint, highlight) >= minimumHighlightContrast;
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
        return neutral;
    }
    // Hovered and pressed: a step further towards the text each, or away from it where the
    // palette leaves no room on that side.
    const qreal shift = emphasisStep * steps;
    if (shift == 0.0 || acceptable(rest - direction * shift, &tint) || acceptable(rest + direction * shift, &tint)) {
        return tint;
    }
    return QColor::fromHslF(hue, saturation, rest);
}
