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
    // Dark text on a light palette: the wash is pale and grows darker with emphasis, and the
    // search for contrast goes lighter; the other way round on a dark palette.
    const bool lightScheme = relativeLuminance(text) < relativeLuminance(neutral);
    const qreal direction = lightScheme ? 1.0 : -1.0;
    const qreal hue = std::max<qreal>(0.0, dominant.hslHueF());
    const qreal saturation = std::clamp<qreal>(dominant.hslSaturationF(), minimumSaturation, maximumSaturation);
    qreal lightness = (lightScheme ? lightSchemeLightness : darkSchemeLightness) - direction * emphasisStep * steps;

    for (; lightness >= 0.0 && lightness <= 1.0; lightness += direction * searchStep) {
        const QColor tint = QColor::fromHslF(hue, saturation, lightness);
        if (contrastRatio(tint, text) >= minimumTextContrast && contrastRatio(tint, highlight) >= minimumHighlightContrast) {
            return tint;
        }
    }
    // A palette whose text no tint can carry: keep the style's own look.
    return neutral;
}
