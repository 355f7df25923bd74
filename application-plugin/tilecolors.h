// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QColor>
#include <QObject>

class QJSEngine;
class QQmlEngine;

/**
 * The colours of an application tile tinted with its icon's dominant colour (as
 * IconColorizer.dominantColor finds it), readable by construction.
 *
 * The tint is a pale wash of the colour's hue (a deep one under a dark palette), never a grey.
 * A colour with no hue to show (nothing measured, transparent, or black, grey and white, which
 * is what many-coloured icons give) gets the palette's neutral background instead. The wash's
 * lightness is the nearest to a pale one (a deep one) at which the WCAG 2 contrast ratio with
 * the text is at least 4.5:1 and the tile stands clearly apart from the selection colour (at
 * least 1.5:1); where no such lightness exists, the tile keeps the neutral background. Hovered
 * and pressed tiles are a step and two steps further towards the text colour.
 *
 * The palette is the application's (QGuiApplication::palette(): Button, ButtonText and
 * Highlight), or the caller's own colours with backgroundFor(). The methods have no optional
 * arguments: QML picks among overloads by a score that would take the shortest one.
 */
class TileColors : public QObject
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

    explicit TileColors(QObject *parent = nullptr);
    ~TileColors() override;

    /// Whether @p dominant has a hue to show; false for invalid, transparent, black, grey and white.
    Q_INVOKABLE bool hasHue(const QColor &dominant) const;

    /// The tile's background for the icon colour @p dominant at @p emphasis on the application palette.
    Q_INVOKABLE QColor background(const QColor &dominant, int emphasis) const;

    /**
     * The tile's background for the icon colour @p dominant at @p emphasis, on a palette whose
     * neutral tile background is @p neutral, whose tile text is @p text and whose selection is
     * @p highlight (a control's palette, a desktop theme's colours); each that is invalid is
     * the application palette's.
     */
    Q_INVOKABLE QColor backgroundFor(const QColor &dominant, int emphasis, const QColor &neutral, const QColor &text, const QColor &highlight) const;

    /// The colour of the tile's text over background() on the application palette: its ButtonText.
    Q_INVOKABLE QColor text(const QColor &dominant, int emphasis) const;

    /// WCAG 2 contrast ratio of @p a and @p b, 1 to 21.
    Q_INVOKABLE qreal contrast(const QColor &a, const QColor &b) const;

    /// The colours of the palette a tile is drawn on.
    struct TilePalette {
        QColor neutral;
        QColor text;
        QColor highlight;
    };

    /// WCAG 2 relative luminance: the sRGB channels linearised, weighted 0.2126, 0.7152, 0.0722.
    static qreal relativeLuminance(const QColor &colour);
    /// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), lighter over darker: 1 to 21.
    static qreal contrastRatio(const QColor &a, const QColor &b);

private:
    QColor tint(const QColor &dominant, int emphasis, const TilePalette &palette) const;
};

/**
 * The QML singleton factory: a new TileColors without parent, owned by the engine that asks.
 */
QObject *createTileColors(QQmlEngine *engine, QJSEngine *scriptEngine);
