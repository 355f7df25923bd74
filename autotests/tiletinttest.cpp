// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "tiletint.h"

#include <QTest>

#include <cmath>

namespace
{
// WCAG 2's definitions, written out again here from the standard's text.
qreal luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const qreal c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

qreal hueDistance(qreal a, qreal b)
{
    const qreal d = std::abs(a - b);
    return std::min(d, 360 - d);
}

struct Palette {
    QColor neutral;
    QColor text;
    QColor highlight;
};

// Qt's Fusion palette, a dark one, and a light one whose selection colour is pale.
Palette palette(const QString &name)
{
    if (name == QLatin1String("dark")) {
        return {QColor(0x31, 0x36, 0x3b), QColor(0xef, 0xf0, 0xf1), QColor(0x3d, 0xae, 0xe9)};
    }
    if (name == QLatin1String("pale selection")) {
        return {QColor(0xf5, 0xf5, 0xf5), QColor(0x20, 0x20, 0x20), QColor(0xc8, 0xdc, 0xf8)};
    }
    return {QColor(0xef, 0xef, 0xef), QColor(0x00, 0x00, 0x00), QColor(0x30, 0x8c, 0xc6)};
}
}

class TileTintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data();
    void contrastRatio();
    void nothingToShowGivesNeutral_data();
    void nothingToShowGivesNeutral();
    void colourGivesReadableWash_data();
    void colourGivesReadableWash();
    void unreadablePaletteKeepsNeutral();
};

void TileTintTest::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    // The grey that just passes and the one that just fails 4.5:1 on white.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25;
}

void TileTintTest::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(qreal, ratio);
    QVERIFY2(std::abs(TileTint::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(TileTint::contrastRatio(a, b))));
}

void TileTintTest::nothingToShowGivesNeutral_data()
{
    QTest::addColumn<QColor>("dominant");
    QTest::newRow("invalid") << QColor();
    QTest::newRow("transparent") << QColor(Qt::transparent);
    QTest::newRow("transparent red") << QColor(255, 0, 0, 0);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("dark grey") << QColor(0x30, 0x30, 0x30);
    QTest::newRow("grey") << QColor(0x80, 0x80, 0x80);
    QTest::newRow("near grey") << QColor(0x7a, 0x84, 0x7a);
    QTest::newRow("white (many colours)") << QColor(Qt::white);
}

void TileTintTest::nothingToShowGivesNeutral()
{
    QFETCH(QColor, dominant);
    TileTint tint;
    for (const QString &name : {QStringLiteral("fusion"), QStringLiteral("dark")}) {
        const Palette p = palette(name);
        for (int emphasis : {TileTint::Rest, TileTint::Hovered, TileTint::Pressed}) {
            QCOMPARE(tint.background(dominant, p.neutral, p.text, p.highlight, emphasis), p.neutral);
        }
    }
}

void TileTintTest::colourGivesReadableWash_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<QColor>("dominant");
    const QColor colours[] = {
        QColor(0xdc, 0x28, 0x28), // red
        QColor(0x28, 0x46, 0xdc), // blue
        QColor(0x28, 0xb4, 0x28), // green
        QColor(0xff, 0xff, 0x00), // yellow, the lightest hue
        QColor(0x40, 0x00, 0x00), // dark red, once a mid-grey tile
        QColor(0x10, 0x20, 0x60), // navy
        QColor(0xff, 0xc0, 0xcb), // pale pink
        QColor(0x30, 0x8c, 0xc6), // Fusion's own selection colour
        QColor(0xc8, 0xdc, 0xf8), // a pale selection colour
    };
    for (const QString &name : {QStringLiteral("fusion"), QStringLiteral("dark"), QStringLiteral("pale selection")}) {
        for (const QColor &colour : colours) {
            QTest::addRow("%s on %s", qPrintable(colour.name()), qPrintable(name)) << name << colour;
        }
    }
}

void TileTintTest::colourGivesReadableWash()
{
    QFETCH(QString, paletteName);
    QFETCH(QColor, dominant);
    const Palette p = palette(paletteName);
    TileTint tint;
    QColor previous;
    for (int emphasis : {TileTint::Rest, TileTint::Hovered, TileTint::Pressed}) {
        const QColor background = tint.background(dominant, p.neutral, p.text, p.highlight, emphasis);
        const QString what = QStringLiteral("%1 at emphasis %2 gave %3").arg(dominant.name()).arg(emphasis).arg(background.name());
        QVERIFY2(background != p.neutral, qPrintable(what));
        QVERIFY2(contrast(background, p.text) >= 4.5, qPrintable(what));
        // Not a grey, which reads as disabled, and the icon's own hue.
        QVERIFY2(background.hslSaturationF() >= 0.4, qPrintable(what));
        QVERIFY2(hueDistance(background.hslHue(), dominant.hslHue()) <= 3, qPrintable(what));
        // Never to be taken for the selection.
        QVERIFY2(contrast(background, p.highlight) >= 1.5, qPrintable(what));
        // Hover and press show.
        QVERIFY2(background != previous, qPrintable(what));
        previous = background;
    }
}

void TileTintTest::unreadablePaletteKeepsNeutral()
{
    // Mid-grey text: no wash of these hues that still shows its hue reaches 4.5:1 with it
    // (a deep blue would); the style's own look stays.
    const QColor neutral(0x70, 0x70, 0x70);
    TileTint tint;
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)}) {
        QCOMPARE(tint.background(colour, neutral, QColor(0x7f, 0x7f, 0x7f), QColor(Qt::blue)), neutral);
    }
}

QTEST_GUILESS_MAIN(TileTintTest)

#include "tiletinttest.moc"
