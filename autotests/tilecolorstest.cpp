// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The TileColors singleton of org.fenndorival, driven through a QML engine: WCAG 2 contrast,
// "no hue to show", readable washes of the icon's hue, pale on light and deep on dark palettes
// at rest, hover and press moving towards the text colour, and the application palette as the
// default.

#include "appsandbox.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace
{
// WCAG 2's definitions, written out again here from the standard's text.
qreal luminance(const QColor &colour)
{
    // Scales an 8-bit channel to 0..1 and undoes the sRGB curve. The straight segment near black
    // covers channels up to 10 (10 / 255 is about 0.0392); from 11 on the power curve applies.
    const auto linear = [](int channel) {
        const qreal c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    // The weights add up to 1, so white gives 1 and black 0. Alpha plays no part.
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

// The larger luminance goes on top, so argument order is irrelevant and the result is at least 1.
// Black and white give 1.05 / 0.05 = 21.
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Hues are degrees on a circle, so the shorter way round counts: 359 and 2 differ by 357 directly,
// but by 3 across zero. Reds need this, as rounding can push them to either side of 0.
qreal hueDistance(qreal a, qreal b)
{
    const qreal d = std::abs(a - b);
    return std::min(d, 360 - d);
}

// Filled by position in palette() and applicationPalette(), so reordering the members would
// silently swap colours there.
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
    // Any other name ends up here, "fusion" included, so a new palette needs its own branch above.
    return {QColor(0xef, 0xef, 0xef), QColor(0x00, 0x00, 0x00), QColor(0x30, 0x8c, 0xc6)};
}

// Plain ints, because backgroundFor is invoked with an int emphasis. qmlSurface() ties hovered and
// pressed to the QML enum: the first by value, the second by comparing the resulting colours.
constexpr int rest = 0;
constexpr int hovered = 1;
constexpr int pressed = 2;
}

// One engine and one singleton serve all the test functions, which reach the singleton by method
// name through the meta-object and never include its header. Q_OBJECT in a .cpp file is why the
// generated .moc is included at the end.
class TileColorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so they can use
    // m_colors without checking it.
    void initTestCase();
    void qmlSurface();
    // Qt Test pairs a function with its rows by the _data suffix, so the two names must be changed
    // together.
    void contrastRatio_data();
    void contrastRatio();
    void nothingToShow_data();
    void nothingToShow();
    void readableWash_data();
    void readableWash();
    void restAndEmphasis_data();
    void restAndEmphasis();
    void applicationPalette();
    void unreadablePaletteKeepsNeutral();

private:
    QColor background(const QColor &dominant, int emphasis, const Palette &p) const;

    // Members are destroyed in reverse order, so the holder, an object created in the engine, goes
    // before the engine does. Keep this order.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_holder;
    // Borrowed from the holder's property; the fixture never deletes it.
    QObject *m_colors = nullptr;
};

void TileColorsTest::initTestCase()
{
    m_engine = createBuildTreeEngine();
    QString errors;
    // A QML singleton has no instance to fetch from C++ by itself here, so a small object exposes
    // it through a property. The holder stays alive as a member.
    m_holder = createFromQml(m_engine.get(), "import QtQml 2.15\nimport org.fenndorival 1.0\nQtObject { property QtObject colors: TileColors }", &errors);
    QVERIFY2(m_holder, qPrintable(errors));
    m_colors = qvariant_cast<QObject *>(m_holder->property("colors"));
    QVERIFY(m_colors);
    // Shows that the import resolved to the C++ class itself: a type written in QML would report a
    // generated class name.
    QCOMPARE(m_colors->metaObject()->className(), "TileColors");
}

QColor TileColorsTest::background(const QColor &dominant, int emphasis, const Palette &p) const
{
    QColor result;
    // Qt looks the method up at run time by name and argument types, so a changed signature still
    // compiles here. A call that finds no match leaves result invalid, which equals none of the
    // palettes' neutrals.
    QMetaObject::invokeMethod(m_colors,
                              "backgroundFor",
                              Q_RETURN_ARG(QColor, result),
                              Q_ARG(QColor, dominant),
                              Q_ARG(int, emphasis),
                              Q_ARG(QColor, p.neutral),
                              Q_ARG(QColor, p.text),
                              Q_ARG(QColor, p.highlight));
    return result;
}

void TileColorsTest::qmlSurface()
{
    // What a theme writes: the enum by name, the colours as strings.
    QString errors;
    // The QtQuick import supplies the color type used by the properties. The three palette strings
    // repeat the "fusion" entry of palette() and must change with it, since the pressed tint is
    // compared against that entry.
    const std::unique_ptr<QObject> object =
        createFromQml(m_engine.get(),
                      "import QtQuick 2.15\nimport org.fenndorival 1.0\nQtObject {\n"
                      "    property int hoveredValue: TileColors.Hovered\n"
                      "    property color pressedTint: TileColors.backgroundFor(\"#dc2828\", TileColors.Pressed, \"#efefef\", "
                      "\"#000000\", \"#308cc6\")\n"
                      "    property color text: TileColors.text(\"#dc2828\", TileColors.Rest)\n"
                      "    property bool grey: TileColors.hasHue(\"#808080\")\n"
                      "    property bool red: TileColors.hasHue(\"#dc2828\")\n"
                      "    property real ratio: TileColors.contrast(\"black\", \"white\")\n"
                      "    property color plain: TileColors.background(\"#dc2828\", TileColors.Hovered)\n"
                      "}",
                      &errors);
    QVERIFY2(object, qPrintable(errors));
    QCOMPARE(object->property("hoveredValue").toInt(), hovered);
    // name() compares plain #rrggbb text. QColor's own equality also looks at the colour model and
    // the finer 16-bit channels, which could differ for the same visible colour.
    QCOMPARE(object->property("pressedTint").value<QColor>().name(), background(QColor(0xdc, 0x28, 0x28), pressed, palette(QStringLiteral("fusion"))).name());
    QCOMPARE(object->property("text").value<QColor>(), QGuiApplication::palette().color(QPalette::ButtonText));
    QCOMPARE(object->property("grey").toBool(), false);
    QCOMPARE(object->property("red").toBool(), true);
    QVERIFY(std::abs(object->property("ratio").toReal() - 21.0) < 0.01);
    const QPalette application = QGuiApplication::palette();
    // The two-argument background() must agree with backgroundFor() given the same three
    // application colours. Reading them at run time makes this hold for whatever palette the
    // platform starts with.
    QCOMPARE(object->property("plain").value<QColor>().name(),
             background(QColor(0xdc, 0x28, 0x28),
                        hovered,
                        {application.color(QPalette::Button), application.color(QPalette::ButtonText), application.color(QPalette::Highlight)})
                 .name());
}

void TileColorsTest::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // Identical colours give the lowest possible ratio, 1.
    QTest::newRow("same colour") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    // The grey that just passes and the one that just fails 4.5:1 on white.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    // Checks the red weight alone: (0.2126 + 0.05) / 0.05 is about 5.25.
    QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25;
}

void TileColorsTest::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(qreal, ratio);
    // No real ratio is below 1, so an answer left at 0 matches no row.
    qreal answer = 0;
    QVERIFY(QMetaObject::invokeMethod(m_colors, "contrast", Q_RETURN_ARG(qreal, answer), Q_ARG(QColor, a), Q_ARG(QColor, b)));
    // The expected values are rounded to two decimals, hence the tolerance. It is still far
    // smaller than the gap between 4.54 and 4.48, the rows either side of the limit.
    QVERIFY2(std::abs(answer - ratio) < 0.01, qPrintable(QString::number(answer)));
}

void TileColorsTest::nothingToShow_data()
{
    QTest::addColumn<QColor>("dominant");
    QTest::newRow("invalid") << QColor();
    QTest::newRow("transparent") << QColor(Qt::transparent);
    // The channels are pure red, but alpha is 0, so a check of hue and saturation alone would
    // wrongly accept it.
    QTest::newRow("transparent red") << QColor(255, 0, 0, 0);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("dark grey") << QColor(0x30, 0x30, 0x30);
    QTest::newRow("grey") << QColor(0x80, 0x80, 0x80);
    // This does have a hue, green at 120 degrees, but its HSL saturation is only 10 / 254, about
    // 4%, which must still count as none.
    QTest::newRow("near grey") << QColor(0x7a, 0x84, 0x7a);
    QTest::newRow("white (many colours)") << QColor(Qt::white);
}

void TileColorsTest::nothingToShow()
{
    QFETCH(QColor, dominant);
    // Starts as the wrong answer, so only a call that really writes false can pass.
    bool hue = true;
    QVERIFY(QMetaObject::invokeMethod(m_colors, "hasHue", Q_RETURN_ARG(bool, hue), Q_ARG(QColor, dominant)));
    QVERIFY(!hue);
    for (const QString &name : {QStringLiteral("fusion"), QStringLiteral("dark")}) {
        const Palette p = palette(name);
        for (int emphasis : {rest, hovered, pressed}) {
            // Exact equality: the neutral comes back untouched at all three emphases, so hover and
            // press do not alter the colour of such a tile.
            QCOMPARE(background(dominant, emphasis, p), p.neutral);
        }
    }
}

void TileColorsTest::readableWash_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<QColor>("dominant");
    // The last two are also the highlights of "fusion" and "pale selection". On those palettes the
    // wash must keep the selection's hue and yet stand apart from the selection in contrast.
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

void TileColorsTest::readableWash()
{
    QFETCH(QString, paletteName);
    QFETCH(QColor, dominant);
    const Palette p = palette(paletteName);
    // Invalid at first, so the "differs from the previous" check passes trivially at rest and only
    // bites for hover and press.
    QColor previous;
    for (int emphasis : {rest, hovered, pressed}) {
        const QColor tint = background(dominant, emphasis, p);
        const QString what = QStringLiteral("%1 at emphasis %2 gave %3").arg(dominant.name()).arg(emphasis).arg(tint.name());
        // The neutral is the answer when no wash is given, so this proves that one was found.
        QVERIFY2(tint != p.neutral, qPrintable(what));
        // On Fusion, black text needs a tint luminance of at least 0.175. The highlight's is about
        // 0.235, so the 1.5 ratio below allows only up to about 0.14 or from about 0.377. Together
        // they leave just the lighter range, even when pressed.
        QVERIFY2(contrast(tint, p.text) >= 4.5, qPrintable(what));
        // Not a grey, which reads as disabled, and the icon's own hue.
        QVERIFY2(tint.toHsl().hslSaturationF() >= 0.4, qPrintable(what));
        // Three degrees leave room for 8-bit rounding. The saturation check comes first because a
        // grey has hue -1, which would pass as close to red's 0.
        QVERIFY2(hueDistance(tint.toHsl().hslHue(), dominant.toHsl().hslHue()) <= 3, qPrintable(what));
        // Never to be taken for the selection.
        QVERIFY2(contrast(tint, p.highlight) >= 1.5, qPrintable(what));
        // Hover and press show.
        QVERIFY2(tint != previous, qPrintable(what));
        previous = tint;
    }
}

void TileColorsTest::restAndEmphasis_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<QColor>("dominant");
    const QColor colours[] = {
        QColor(0xdc, 0x28, 0x28),
        QColor(0x28, 0x46, 0xdc),
        QColor(0x28, 0xb4, 0x28),
        QColor(0x10, 0x20, 0x60),
        QColor(0xff, 0xc0, 0xcb),
    };
    for (const QString &name : {QStringLiteral("fusion"), QStringLiteral("dark")}) {
        for (const QColor &colour : colours) {
            QTest::addRow("%s on %s", qPrintable(colour.name()), qPrintable(name)) << name << colour;
        }
    }
}

void TileColorsTest::restAndEmphasis()
{
    QFETCH(QString, paletteName);
    QFETCH(QColor, dominant);
    const Palette p = palette(paletteName);
    // Every palette name but "dark" is taken as light, so another dark palette in the rows would
    // need adding here.
    const bool light = paletteName != QLatin1String("dark");

    // At rest: a pale wash on a light palette, a deep one on a dark palette, whatever the icon.
    const QColor atRest = background(dominant, rest, p);
    // The icon's own lightness must not carry over. Navy #102060 has about 0.22 but must come out
    // at 0.75 or more on Fusion; pale pink has about 0.88 but must drop to 0.35 or less on dark.
    const qreal lightness = atRest.toHsl().lightnessF();
    QVERIFY2(light ? lightness >= 0.75 : lightness <= 0.35, qPrintable(QStringLiteral("%1 at rest: lightness %2").arg(atRest.name()).arg(lightness)));

    // Hovered, then pressed: each a step nearer the text colour, the text still readable.
    const QColor hover = background(dominant, hovered, p);
    const QColor press = background(dominant, pressed, p);
    const qreal restContrast = contrast(atRest, p.text);
    const qreal hoverContrast = contrast(hover, p.text);
    const qreal pressContrast = contrast(press, p.text);
    const QString what = QStringLiteral("%1, %2, %3 against %4").arg(atRest.name(), hover.name(), press.name(), p.text.name());
    // Strictly falling, so a step that is clamped to the one before it fails.
    QVERIFY2(restContrast > hoverContrast && hoverContrast > pressContrast, qPrintable(what));
    // Pressed has the lowest contrast of the three, so checking it covers rest and hover as well.
    QVERIFY2(pressContrast >= 4.5, qPrintable(what));
    // Contrast alone does not say on which side of the text colour a tint lies. Luminance pins the
    // direction: darker with each step on a light palette, lighter on a dark one.
    if (light) {
        QVERIFY2(luminance(atRest) > luminance(hover) && luminance(hover) > luminance(press), qPrintable(what));
    } else {
        QVERIFY2(luminance(atRest) < luminance(hover) && luminance(hover) < luminance(press), qPrintable(what));
    }
}

void TileColorsTest::applicationPalette()
{
    // Without palette colours, the application's: Button, ButtonText and Highlight.
    for (const QString &name : {QStringLiteral("fusion"), QStringLiteral("dark")}) {
        const Palette p = palette(name);
        QPalette application;
        // Setting a role without a colour group sets it for active, inactive and disabled alike,
        // so the group that gets read makes no difference.
        application.setColor(QPalette::Button, p.neutral);
        application.setColor(QPalette::ButtonText, p.text);
        application.setColor(QPalette::Highlight, p.highlight);
        // Must come before the calls below. The second pass switches to "dark" on the same
        // singleton, so colours cached from the first pass would be caught.
        QGuiApplication::setPalette(application);
        const QColor red(0xdc, 0x28, 0x28);
        for (int emphasis : {rest, hovered, pressed}) {
            QColor answer;
            QVERIFY(QMetaObject::invokeMethod(m_colors, "background", Q_RETURN_ARG(QColor, answer), Q_ARG(QColor, red), Q_ARG(int, emphasis)));
            // Invalid colours stand for the application palette's too.
            QColor invalidGiven;
            QVERIFY(QMetaObject::invokeMethod(m_colors,
                                              "backgroundFor",
                                              Q_RETURN_ARG(QColor, invalidGiven),
                                              Q_ARG(QColor, red),
                                              Q_ARG(int, emphasis),
                                              Q_ARG(QColor, QColor()),
                                              Q_ARG(QColor, QColor()),
                                              Q_ARG(QColor, QColor())));
            QCOMPARE(invalidGiven, answer);
            QCOMPARE(answer, background(red, emphasis, p));
        }
        QColor neutral;
        // Qt::gray is #a0a0a4, slightly blue at about 2% saturation, so this also goes through the
        // near-grey case.
        QVERIFY(QMetaObject::invokeMethod(m_colors, "background", Q_RETURN_ARG(QColor, neutral), Q_ARG(QColor, QColor(Qt::gray)), Q_ARG(int, rest)));
        QCOMPARE(neutral, p.neutral);
        QColor text;
        // The text colour stays ButtonText even when pressed; qmlSurface() checks the same at
        // rest.
        QVERIFY(QMetaObject::invokeMethod(m_colors, "text", Q_RETURN_ARG(QColor, text), Q_ARG(QColor, red), Q_ARG(int, pressed)));
        QCOMPARE(text, p.text);
    }
    // The palette is shared by the whole process and test functions run in declared order, so the
    // loop's last palette is replaced before the next one starts.
    QGuiApplication::setPalette(QPalette());
}

void TileColorsTest::unreadablePaletteKeepsNeutral()
{
    // Mid-grey text: no wash of these hues that still shows its hue reaches 4.5:1 with it
    // (a deep blue would); the style's own look stays.
    const Palette p{QColor(0x70, 0x70, 0x70), QColor(0x7f, 0x7f, 0x7f), QColor(Qt::blue)};
    // Fully saturated colours, so the neutral comes back for want of a readable wash and not for
    // want of a hue, unlike in nothingToShow().
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)}) {
        QCOMPARE(background(colour, rest, p), p.neutral);
    }
}

APP_SANDBOX_TEST_MAIN(TileColorsTest)

#include "tilecolorstest.moc"
