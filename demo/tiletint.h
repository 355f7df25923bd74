// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QColor>
#include <QObject>

/**
 * The background of an application tile, tinted with its icon's dominant colour.
 *
 * The tint is a pale wash of the colour's hue (a deep one under a dark palette), never a grey:
 * a colour with no hue to show (nothing measured, transparent, or black, grey and white, which
 * is what many-coloured icons give) gets the style's neutral background instead. Its lightness
 * is the nearest to a pale one (a deep one) at which the WCAG 2 contrast ratio with the text is
 * at least 4.5:1 and the tile stands clearly apart from the selection colour; where no such
 * lightness exists, the tile keeps the neutral background.
 */
class TileTint : public QObject
{
    Q_OBJECT

public:
    enum Emphasis {
        Rest,
        Hovered,
        Pressed,
    };
    Q_ENUM(Emphasis)

    /// The contrast the tile's text keeps, WCAG 2's level AA for normal text.
    static constexpr qreal minimumTextContrast = 4.5;
    /// How far apart from the selection colour a tint stays, as a contrast ratio.
    static constexpr qreal minimumHighlightContrast = 1.5;

    using QObject::QObject;

    /**
     * The tile's background for the icon colour @p dominant, on a style whose neutral tile
     * background is @p neutral, whose tile text is @p text and whose selection is @p highlight.
     */
    Q_INVOKABLE QColor background(const QColor &dominant, const QColor &neutral, const QColor &text, const QColor &highlight, int emphasis = Rest) const;

    /// WCAG 2 relative luminance: the sRGB channels linearised, weighted 0.2126, 0.7152, 0.0722.
    static qreal relativeLuminance(const QColor &colour);
    /// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), lighter over darker: 1 to 21.
    static qreal contrastRatio(const QColor &a, const QColor &b);
};
