// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "sandboxedtestmain.h"
#include "testsandbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace
{
// One row yields a desktop file and a solid PNG in initTestCase(). The colour fills the icon and
// is later searched for in the screenshot, so two rows sharing a colour could not be told apart.
struct FixtureApp {
    const char *file;
    const char *name;
    const char *keywords;
    const char *icon;
    QRgb colour;
    bool noDisplay;
};

// Solid icons, so the screenshot shows whether each one was drawn and tinted.
constexpr QRgb red = 0xffdc2828;
constexpr QRgb blue = 0xff2846dc;
constexpr QRgb green = 0xff28b428;
// Red (220) and green (200) lie too close here for isTintOf(), which needs one channel well ahead.
// Yellow is therefore matched as an exact colour and not as a tint.
constexpr QRgb yellow = 0xffdcc828;

// screenshot() filters on "corvantafixture", which the red, blue and green rows carry. Green then
// drops out through NoDisplay alone and yellow through the filter alone, so the two reasons for
// leaving an application out are tested separately.
constexpr FixtureApp fixtureApps[] = {
    {"fixture-red.desktop", "Fixture Red Editor", "corvantafixture;editor;", "corvanta-fixture-red", red, false},
    {"fixture-blue.desktop", "Fixture Blue Viewer", "viewer;corvantafixture;", "corvanta-fixture-blue", blue, false},
    // Hidden from menus: never listed, whatever the filter.
    {"fixture-green.desktop", "Fixture Green Helper", "corvantafixture;", "corvanta-fixture-green", green, true},
    // Listed, but the filter text is not among its name, description or keywords.
    {"fixture-yellow.desktop", "Fixture Yellow Tool", "other;", "corvanta-fixture-yellow", yellow, false},
};

bool writeFile(const QString &path, const QByteArray &content)
{
    // The result of mkpath() is not checked here: if the folder cannot be made, the open() below
    // fails and the caller gets false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Reads the scan lines as QRgb, so the image must be in a 32-bit format; screenshot() converts to
// Format_RGB32 before calling this.
int countPixels(const QImage &image, const std::function<bool(QRgb)> &matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (matches(line[x])) {
                ++count;
            }
        }
    }
    return count;
}

// A pale wash of the colour over a light background: the colour's dominant channel stays
// ahead of the others, but far less than in the colour itself.
bool isTintOf(QRgb pixel, QRgb colour)
{
    // Example with red (220, 40, 40): a pixel (240, 200, 200) leads by 40 in both other channels
    // and counts as a tint. The icon's own colour leads by 180 and a grey by 0, so neither does.
    const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int reference[] = {qRed(colour), qGreen(colour), qBlue(colour)};
    const int top = int(std::max_element(std::begin(reference), std::end(reference)) - std::begin(reference));
    for (int i = 0; i < 3; ++i) {
        if (i == top) {
            continue;
        }
        const int lead = channels[top] - channels[i];
        if (lead < 20 || lead > 100) {
            return false;
        }
    }
    // Leads of 20 to 100 also occur in dark shades; a bright top channel limits the match to a
    // wash over a light background.
    return channels[top] > 180;
}
}

// Runs the demo as a separate process, so what can be checked is its exit code, its output and the
// PNG it writes. initTestCase() must have filled the data folder before the other slots start the
// program.
class DemoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenshot();
    void rejectsMissingFolder();

private:
    QProcessEnvironment demoEnvironment() const;

    QString m_dataDir;
};

void DemoTest::initTestCase()
{
    const TestSandbox *sandbox = TestSandbox::current();
    QVERIFY(sandbox);
    // DEMO_EXECUTABLE has to expand to a string literal, since QStringLiteral takes nothing else.
    // Checking the program here reports a missing build once, before any test tries to start it.
    QVERIFY(QFileInfo(QStringLiteral(DEMO_EXECUTABLE)).isExecutable());

    const QDir files(sandbox->filesDir());
    QVERIFY(writeFile(files.filePath(QStringLiteral("notes.txt")), "Notes\n"));
    QVERIFY(writeFile(files.filePath(QStringLiteral("page.html")), "<html><body>Page</body></html>\n"));
    QVERIFY(writeFile(files.filePath(QStringLiteral("Folder/inside.txt")), "Inside\n"));

    // An extra data folder, as a distribution would install applications and icons.
    m_dataDir = sandbox->root() + QStringLiteral("/xdg-data");
    for (const FixtureApp &app : fixtureApps) {
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor::fromRgba(app.colour));
        // hicolor is the theme that icon lookup falls back to under the freedesktop icon theme
        // specification, so the icons are found whatever theme is current.
        const QString iconPath = m_dataDir + QStringLiteral("/icons/hicolor/48x48/apps/") + QLatin1String(app.icon) + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        QVERIFY(icon.save(iconPath));
        QVERIFY(writeFile(m_dataDir + QStringLiteral("/applications/") + QLatin1String(app.file),
                          QByteArray("[Desktop Entry]\nType=Application\nName=") + app.name + "\nKeywords=" + app.keywords + "\nIcon=" + app.icon
                              + "\nExec=/bin/true\n" + (app.noDisplay ? "NoDisplay=true\n" : "")));
    }
}

QProcessEnvironment DemoTest::demoEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The fallback is the default that the XDG base directory specification gives for an unset
    // variable. Without it, setting the variable below would hide the system's own data folders.
    const QString system = environment.value(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    // Earlier folders take precedence, so the fixtures come before anything installed on the
    // system.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_dataDir + QLatin1Char(':') + system);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QML2_IMPORT_PATH"));
    return environment;
}

void DemoTest::screenshot()
{
    const QString shot = TestSandbox::current()->root() + QStringLiteral("/shot.png");
    QProcess demo;
    demo.setProcessEnvironment(demoEnvironment());
    demo.start(QStringLiteral(DEMO_EXECUTABLE),
               {QStringLiteral("--screenshot"), shot, QStringLiteral("--filter"), QStringLiteral("corvantafixture"), TestSandbox::current()->filesDir()});
    QVERIFY(demo.waitForStarted());
    // A demo that hangs is killed after a minute and then waited for, so that the QProcess is not
    // destroyed with its child still running.
    if (!demo.waitForFinished(60000)) {
        demo.kill();
        demo.waitForFinished();
        QFAIL("the demo did not finish");
    }
    const QString out = QString::fromLocal8Bit(demo.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(demo.readAllStandardError());
    qDebug().noquote() << "demo output:" << out << err;
    // The exit code means something only after a normal exit, so the exit status is compared
    // first.
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(demo.exitCode(), 0);

    // Any message from the QML engine or Qt Quick counts, whatever path it took to stderr.
    const QRegularExpression qmlMessage(QStringLiteral("qml|qrc:|quick|binding|typeerror|referenceerror"), QRegularExpression::CaseInsensitiveOption);
    const QStringList errLines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : errLines) {
        QVERIFY2(!qmlMessage.match(line).hasMatch(), qPrintable(line));
    }

    // The demo prints its window size as, for example, "window 1000x640"; the picture must have
    // those dimensions, so a cropped or scaled shot fails.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("window (\\d+)x(\\d+)")).match(out);
    QVERIFY2(size.hasMatch(), qPrintable(out));
    const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!image.isNull(), "no PNG written");
    QCOMPARE(image.size(), QSize(size.captured(1).toInt(), size.captured(2).toInt()));
    QVERIFY(image.width() >= 640 && image.height() >= 400);

    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(line[x]);
        }
    }
    // An empty window has a handful of colours. Smoothed text, icons and tints together give far
    // more than 100.
    QVERIFY2(colours.size() > 100, qPrintable(QStringLiteral("only %1 colours").arg(colours.size())));

    // The filter keeps the two listed applications with the keyword: their icons are drawn
    // from the theme, on tiles tinted with each icon's own colour.
    for (const QRgb colour : {red, blue}) {
        // The top byte is masked off because the fixture colours carry alpha 0xff, which says
        // nothing about the drawn colour.
        const int drawn = countPixels(image, [colour](QRgb pixel) {
            return (pixel & 0xffffff) == (colour & 0xffffff);
        });
        QVERIFY2(drawn >= 40 * 40, qPrintable(QStringLiteral("icon %1 drawn %2 times").arg(colour, 0, 16).arg(drawn)));
        const int tinted = countPixels(image, [colour](QRgb pixel) {
            return isTintOf(pixel, colour);
        });
        QVERIFY2(tinted >= 2000, qPrintable(QStringLiteral("tint of %1 on %2 pixels").arg(colour, 0, 16).arg(tinted)));
    }
    // Hidden and filtered-out applications are not shown.
    for (const QRgb colour : {green, yellow}) {
        const int drawn = countPixels(image, [colour](QRgb pixel) {
            return (pixel & 0xffffff) == (colour & 0xffffff);
        });
        // A few stray pixels may happen to have the same colour; a drawn icon would give far more
        // than 100.
        QVERIFY2(drawn < 100, qPrintable(QStringLiteral("icon %1 drawn %2 times").arg(colour, 0, 16).arg(drawn)));
    }
}

void DemoTest::rejectsMissingFolder()
{
    const QString shot = TestSandbox::current()->root() + QStringLiteral("/missing.png");
    QProcess demo;
    demo.setProcessEnvironment(demoEnvironment());
    demo.start(QStringLiteral(DEMO_EXECUTABLE), {QStringLiteral("--screenshot"), shot, TestSandbox::current()->root() + QStringLiteral("/no-such-folder")});
    // waitForFinished() also returns false when the process could not be started, so no separate
    // check of the start is needed.
    QVERIFY(demo.waitForFinished(30000));
    // A crash would leave no picture either; asking for a normal exit makes sure that the demo
    // itself refused the folder.
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QVERIFY(demo.exitCode() != 0);
    QVERIFY(!QFile::exists(shot));
}

SANDBOXED_TEST_MAIN(DemoTest)

#include "demotest.moc"
