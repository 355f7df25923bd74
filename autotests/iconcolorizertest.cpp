// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "appsandbox.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An icon whose name and pixmap the test chooses, whatever size is asked for.
class FixedIconEngine : public QIconEngine
{
public:
    FixedIconEngine(const QString &name, const QPixmap &pixmap)
        : m_name(name)
        , m_pixmap(pixmap)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, m_pixmap);
    }

    QPixmap pixmap(const QSize &, QIcon::Mode, QIcon::State) override
    {
        return m_pixmap;
    }

    QIconEngine *clone() const override
    {
        return new FixedIconEngine(m_name, m_pixmap);
    }

    // Qt 6 dropped the const.
#if QT_VERSION_MAJOR >= 6
    QString iconName() override
#else
    QString iconName() const override
#endif
    {
        return m_name;
    }

private:
    QString m_name;
    QPixmap m_pixmap;
};

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage filledImage(const QColor &color, int width = 64, int height = 64)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The pixels of @p colors in a row from column 3 of line 3 on, inside the sampled window of a
// 64 x 64 image, the rest transparent.
QImage pixelsImage(const QVector<QColor> &colors)
{
    QImage image = transparentImage(64, 64);
    for (int i = 0; i < colors.size(); ++i) {
        image.setPixelColor(3 + i % 56, 3 + i / 56, colors.at(i));
    }
    return image;
}

QVector<QColor> repeated(const QColor &color, int count)
{
    return QVector<QColor>(count, color);
}

QIcon pixmapIcon(const QImage &image)
{
    return QIcon(QPixmap::fromImage(image));
}

QIcon namedIcon(const QString &name, const QImage &image)
{
    return QIcon(new FixedIconEngine(name, QPixmap::fromImage(image)));
}

QColor colorOf(QObject *colorizer, const QVariant &argument)
{
    QColor color;
    QMetaObject::invokeMethod(colorizer, "dominantColor", Q_RETURN_ARG(QColor, color), Q_ARG(QVariant, argument));
    return color;
}

// A colorizer from a new engine, so with an empty cache; null, with the reason in @p errors,
// when the module does not load.
QObject *singletonOf(QQmlEngine *engine, QString *errors)
{
    const std::unique_ptr<QObject> root =
        createFromQml(engine, "import QtQml 2.15\nimport org.fenndorival 1.0\nQtObject { property QtObject colorizer: IconColorizer }\n", errors);
    return root ? root->property("colorizer").value<QObject *>() : nullptr;
}

// Opens the FIFO at the path for writing, over and over, while it lives. A reader blocked in
// open() on it is thereby released (and then reads an empty file), so a call that opens the
// FIFO returns instead of hanging the test, and the test learns that it was opened.
class FifoReleaser
{
public:
    explicit FifoReleaser(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] {
            run();
        })
    {
    }
    ~FifoReleaser()
    {
        m_done = true;
        m_thread.join();
    }
    FifoReleaser(const FifoReleaser &) = delete;
    FifoReleaser &operator=(const FifoReleaser &) = delete;

    bool released() const
    {
        return m_released;
    }

private:
    void run()
    {
        while (!m_done) {
            // Without a reader this fails at once (ENXIO): it never blocks.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendBigEndian(QByteArray &data, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        data.append(char((value >> shift) & 0xFF));
    }
}

QByteArray pngChunk(const char *type, const QByteArray &content)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(content.size()));
    const QByteArray typed = QByteArray(type) + content;
    chunk.append(typed);
    appendBigEndian(chunk, crc32Of(typed));
    return chunk;
}

// A real PNG of a black 1-bit image: small on disk whatever size its header declares.
QByteArray blackPng(quint32 width, quint32 height)
{
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append("\x01\x00\x00\x00\x00", 5); // bit depth 1, greyscale, deflate, no filter, no interlace
    const QByteArray rows(qsizetype(height) * qsizetype(1 + (width + 7) / 8), '\0');
    // qCompress puts the length in front of the zlib stream.
    const QByteArray compressed = qCompress(rows).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) + pngChunk("IEND", QByteArray());
}

QString colorText(const QColor &color)
{
    return color.name(QColor::HexArgb);
}
}

class IconColorizerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pixels_data();
    void pixels();
    void tieGoesToLowerBucket();
    void nullPixmap();
    void notAnIcon_data();
    void notAnIcon();
    void iconWithoutName();
    void themeIcon();
    void themeIconAddedLater();
    void cachedAfterThemeChange();
    void namesAndIconsShareKeys();
    void realTheme_data();
    void realTheme();
    void mixedCaseNames();
    void relativePaths_data();
    void relativePaths();
    void unsafeFiles_data();
    void unsafeFiles();
    void declaredSize_data();
    void declaredSize();
    void realIconByPath_data();
    void realIconByPath();

private:
    void useTestTheme(const QString &theme = QStringLiteral("fenndorivaltest"));
    bool writeThemeIcon(const QString &name, const QColor &color);

    std::unique_ptr<QQmlEngine> m_engine;
    QObject *m_colorizer = nullptr;
    std::unique_ptr<QTemporaryDir> m_themes;
};

void IconColorizerTest::init()
{
    m_engine = createBuildTreeEngine();
    QString errors;
    m_colorizer = singletonOf(m_engine.get(), &errors);
    QVERIFY2(m_colorizer, qPrintable(errors));
}

void IconColorizerTest::cleanup()
{
    m_colorizer = nullptr;
    m_engine.reset();
    m_themes.reset();
}

// Makes a theme of that name in the test's own folder the current icon theme.
void IconColorizerTest::useTestTheme(const QString &theme)
{
    if (!m_themes) {
        m_themes = std::make_unique<QTemporaryDir>();
    }
    QVERIFY(m_themes->isValid());
    const QString themeDir = m_themes->filePath(theme);
    QVERIFY(QDir().mkpath(themeDir + QLatin1String("/apps/64")));
    QFile index(themeDir + QLatin1String("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Test\nComment=Icons of the colorizer test\nDirectories=apps/64\n\n"
        "[apps/64]\nSize=64\nContext=Applications\nType=Fixed\n");
    index.close();
    QIcon::setThemeSearchPaths({m_themes->path()});
    QIcon::setThemeName(theme);
}

// Writes a 64 x 64 icon of one colour into the current test theme and has Qt read the theme
// anew, as it does when the desktop announces a change.
bool IconColorizerTest::writeThemeIcon(const QString &name, const QColor &color)
{
    const QString path = m_themes->filePath(QIcon::themeName() + QLatin1String("/apps/64/") + name + QLatin1String(".png"));
    if (!filledImage(color).save(path, "PNG")) {
        return false;
    }
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
    return true;
}

void IconColorizerTest::pixels_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QColor>("color");

    const QColor red(250, 10, 10);
    const QColor green(10, 250, 10);
    const QColor blue(10, 10, 250);

    QTest::newRow("one colour") << filledImage(QColor(200, 100, 30)) << QColor(200, 100, 30);

    // The window of a 64 x 64 image is rows and columns 3 to 59: its four corners counted,
    // the frame around it, painted in another colour, left out.
    QImage framed = filledImage(blue);
    for (int y = 3; y < 60; ++y) {
        for (int x = 3; x < 60; ++x) {
            framed.setPixelColor(x, y, Qt::transparent);
        }
    }
    for (const QPoint &corner : {QPoint(3, 3), QPoint(59, 3), QPoint(3, 59), QPoint(59, 59)}) {
        framed.setPixelColor(corner, red);
    }
    QTest::newRow("frame left out") << framed << red;

    QTest::newRow("alpha 128 not counted, 129 counted")
        << pixelsImage(repeated(QColor(255, 0, 0, 128), 10) + repeated(QColor(0, 0, 255, 129), 1)) << QColor(0, 0, 255);
    // 0x80FFFFFF itself, the largest skipped value.
    QTest::newRow("white of alpha 128 not counted") << pixelsImage(repeated(QColor(255, 255, 255, 128), 10) + repeated(QColor(0, 0, 255), 1))
                                                    << QColor(0, 0, 255);
    QTest::newRow("only alpha 128") << filledImage(QColor(255, 0, 0, 128)) << QColor(Qt::transparent);
    QTest::newRow("transparent") << transparentImage(64, 64) << QColor(Qt::transparent);
    // Channels as stored, not premultiplied, and the result opaque.
    QTest::newRow("half transparent") << filledImage(QColor(255, 0, 255, 200)) << QColor(255, 0, 255);
    QTest::newRow("average truncates") << pixelsImage({QColor(10, 20, 30), QColor(11, 21, 31)}) << QColor(10, 20, 30);

    // 20 pixels: 3 of them are significant.
    QTest::newRow("two significant buckets") << pixelsImage(repeated(red, 15) + repeated(green, 3) + repeated(blue, 2)) << red;
    QTest::newRow("three significant buckets") << pixelsImage(repeated(red, 14) + repeated(green, 3) + repeated(blue, 3)) << QColor(Qt::white);
    // 17 pixels: int(2.55) = 2 of them are significant, not 3 (rounded) nor 1.
    QTest::newRow("threshold 2 at 17 pixels") << pixelsImage(repeated(red, 13) + repeated(green, 2) + repeated(blue, 2)) << QColor(Qt::white);
    QTest::newRow("1 pixel below threshold at 17") << pixelsImage(repeated(red, 14) + repeated(green, 2) + repeated(blue, 1)) << red;
    QTest::newRow("three pixels, three buckets") << pixelsImage({red, green, blue}) << QColor(Qt::white);
    // The average is over the dominant bucket only.
    QTest::newRow("dominant bucket averaged") << pixelsImage(repeated(QColor(224, 0, 0), 6) + repeated(QColor(255, 31, 31), 6) + repeated(blue, 8))
                                              << QColor(239, 15, 15);

    // 102 pixels over ten buckets, none reaching 15 (15 % of them).
    QVector<QColor> spread;
    for (int level = 0; level < 8; ++level) {
        spread += repeated(QColor(level * 32, 0, 0), 10);
    }
    spread += repeated(QColor(0, 64, 0), 10);
    spread += repeated(QColor(0, 255, 255), 12);
    QTest::newRow("many small buckets") << pixelsImage(spread) << QColor(0, 255, 255);

    // Rows follow the height, columns the width. 64 x 60: rows 3 to 56, columns 3 to 59; the
    // blue line in row 58 lies outside, the red column 58 inside.
    QImage wide = transparentImage(64, 60);
    for (int x = 3; x < 51; ++x) {
        wide.setPixelColor(x, 58, blue);
    }
    for (int y = 10; y < 21; ++y) {
        wide.setPixelColor(58, y, red);
    }
    QTest::newRow("64 x 60 window") << wide << red;
    QTest::newRow("60 x 64 window") << wide.transformed(QTransform(0, 1, 1, 0, 0, 0)) << red;
    // 64 x 40: the window starts at row 2 (of the height), at column 3 (of the width).
    QImage low = transparentImage(64, 40);
    for (int x = 3; x < 21; ++x) {
        low.setPixelColor(x, 2, red);
    }
    for (int y = 3; y < 32; ++y) {
        low.setPixelColor(2, y, blue);
    }
    QTest::newRow("64 x 40 first row") << low << red;
    QTest::newRow("40 x 64 first column") << low.transformed(QTransform(0, 1, 1, 0, 0, 0)) << red;

    QTest::newRow("1 pixel high") << filledImage(red, 64, 1) << QColor(Qt::transparent);
    QTest::newRow("1 pixel wide") << filledImage(red, 1, 64) << QColor(Qt::transparent);
    // Of two rows only the first is sampled.
    QImage twoRows = filledImage(blue, 64, 2);
    for (int x = 0; x < 64; ++x) {
        twoRows.setPixelColor(x, 0, x >= 3 && x < 8 ? red : Qt::transparent);
    }
    QTest::newRow("2 pixels high") << twoRows << red;
}

void IconColorizerTest::pixels()
{
    QFETCH(QImage, image);
    QFETCH(QColor, color);

    const QIcon icon = pixmapIcon(image);
    // A pixmap icon is scaled down to the requested size, never up: the colorizer sees the
    // image as it is.
    QCOMPARE(icon.pixmap(QSize(64, 64)).size(), image.size());

    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(icon)), color);
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(icon)), color);
}

void IconColorizerTest::tieGoesToLowerBucket()
{
    // Buckets of equal count: the first in the order of bucket keys wins, whichever was met
    // first in the image.
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    for (const QVector<QColor> &pixels : {repeated(red, 10) + repeated(blue, 10), repeated(blue, 10) + repeated(red, 10)}) {
        QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(pixmapIcon(pixelsImage(pixels)))), blue);
    }
}

void IconColorizerTest::nullPixmap()
{
    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-nopixmap"), QColor(0, 128, 0)));

    const QIcon broken = namedIcon(QStringLiteral("fenndorival-nopixmap"), QImage());
    QVERIFY(!broken.isNull());
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(broken)), QColor(Qt::transparent));
    // Nothing was kept under its name.
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-nopixmap")), QColor(0, 128, 0));
}

void IconColorizerTest::notAnIcon_data()
{
    QTest::addColumn<QVariant>("argument");

    QTest::newRow("empty") << QVariant();
    QTest::newRow("number") << QVariant(7);
    QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("7")});
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("7")});
    QTest::newRow("byte array") << QVariant(QByteArray("7"));
    QTest::newRow("url") << QVariant(QUrl(QStringLiteral("7")));
}

void IconColorizerTest::notAnIcon()
{
    QFETCH(QVariant, argument);

    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("7"), QColor(128, 0, 128)));

    QCOMPARE(colorOf(m_colorizer, argument), QColor(Qt::transparent));
    // Not taken for the theme name "7", and nothing kept under it.
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("7")), QColor(128, 0, 128));
}

void IconColorizerTest::iconWithoutName()
{
    const QIcon icon = pixmapIcon(filledImage(QColor(0, 0, 200)));
    QVERIFY(icon.name().isEmpty());
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(icon)), QColor(0, 0, 200));
    // Kept under the decimal text of its cache key, which no theme has.
    QCOMPARE(colorOf(m_colorizer, QString::number(icon.cacheKey())), QColor(0, 0, 200));
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(icon)), QColor(0, 0, 200));
}

void IconColorizerTest::themeIcon()
{
    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-red"), QColor(255, 0, 0)));

    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-red")), QColor(255, 0, 0));
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(QIcon::fromTheme(QStringLiteral("fenndorival-red")))), QColor(255, 0, 0));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-unknown")), QColor(Qt::transparent));
    QCOMPARE(colorOf(m_colorizer, QString()), QColor(Qt::transparent));
}

void IconColorizerTest::themeIconAddedLater()
{
    useTestTheme();
    const QString name = QStringLiteral("fenndorival-later");
    QCOMPARE(colorOf(m_colorizer, name), QColor(Qt::transparent));

    QVERIFY(writeThemeIcon(name, QColor(0, 0, 255)));
    QCOMPARE(colorOf(m_colorizer, name), QColor(0, 0, 255));
}

void IconColorizerTest::cachedAfterThemeChange()
{
    useTestTheme();
    const QString name = QStringLiteral("fenndorival-change");
    QVERIFY(writeThemeIcon(name, QColor(0, 255, 0)));
    QCOMPARE(colorOf(m_colorizer, name), QColor(0, 255, 0));

    useTestTheme(QStringLiteral("fenndorivaltest-other"));
    QVERIFY(writeThemeIcon(name, QColor(255, 255, 0)));
    QCOMPARE(QIcon::fromTheme(name).pixmap(QSize(64, 64)).toImage().pixelColor(32, 32), QColor(255, 255, 0));
    QCOMPARE(colorOf(m_colorizer, name), QColor(0, 255, 0));
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(QIcon::fromTheme(name))), QColor(0, 255, 0));

    // Another engine's colorizer has a cache of its own.
    const auto engine = createBuildTreeEngine();
    QString errors;
    QObject *fresh = singletonOf(engine.get(), &errors);
    QVERIFY2(fresh, qPrintable(errors));
    QVERIFY(fresh != m_colorizer);
    QCOMPARE(colorOf(fresh, name), QColor(255, 255, 0));
}

void IconColorizerTest::namesAndIconsShareKeys()
{
    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-first-name"), QColor(255, 0, 0)));
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-first-icon"), QColor(255, 0, 0)));

    // A name asked for first: an icon value of that name, whatever it shows, gets its colour.
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-first-name")), QColor(255, 0, 0));
    const QIcon sameName = namedIcon(QStringLiteral("fenndorival-first-name"), filledImage(QColor(0, 0, 255)));
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(sameName)), QColor(255, 0, 0));

    // An icon value asked for first: the theme is not consulted for its name.
    const QIcon iconFirst = namedIcon(QStringLiteral("fenndorival-first-icon"), filledImage(QColor(0, 0, 255)));
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(iconFirst)), QColor(0, 0, 255));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-first-icon")), QColor(0, 0, 255));
}

void IconColorizerTest::realTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("name");

    // SVG icons (breeze-icon-theme, drawn by Qt's SVG plugin) and icons of adwaita-icon-theme:
    // PNG files in Debian 12's, SVG in Debian 13's, which also dropped the full-colour
    // application icons, so its rows use names that both keep.
    QTest::newRow("breeze editor") << QStringLiteral("breeze") << QStringLiteral("accessories-text-editor");
    QTest::newRow("breeze terminal") << QStringLiteral("breeze") << QStringLiteral("utilities-terminal");
    QTest::newRow("Adwaita folder") << QStringLiteral("Adwaita") << QStringLiteral("folder");
    QTest::newRow("Adwaita image") << QStringLiteral("Adwaita") << QStringLiteral("image-x-generic");
}

void IconColorizerTest::realTheme()
{
    QFETCH(QString, theme);
    QFETCH(QString, name);

    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(theme);
    const QIcon icon = QIcon::fromTheme(name);
    QVERIFY2(!icon.isNull() && !icon.pixmap(QSize(64, 64)).isNull(), qPrintable(QStringLiteral("%1 has no icon %2").arg(theme, name)));

    const QColor color = colorOf(m_colorizer, name);
    QVERIFY(color.isValid());
    QCOMPARE(color.alpha(), 255);
    QCOMPARE(colorOf(m_colorizer, name), color);

    // Another process, with its own hash seed, gives the same colour.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--color-of"), theme, name});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput().trimmed()), colorText(color));
}

void IconColorizerTest::mixedCaseNames()
{
    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-case"), QColor(255, 0, 0)));
    QVERIFY(writeThemeIcon(QStringLiteral("Fenndorival-Case"), QColor(0, 0, 255)));

    // Names are looked up and kept exactly as given.
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-case")), QColor(255, 0, 0));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("Fenndorival-Case")), QColor(0, 0, 255));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("FENNDORIVAL-CASE")), QColor(Qt::transparent));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-case")), QColor(255, 0, 0));
}

void IconColorizerTest::relativePaths_data()
{
    QTest::addColumn<QString>("name");

    // From <theme>/apps/64 up to an icon beside the theme.
    QTest::newRow("climbing out of the theme") << QStringLiteral("../../../outside/fenndorival-outside");
    QTest::newRow("dot slash") << QStringLiteral("./fenndorival-inside");
}

void IconColorizerTest::relativePaths()
{
    QFETCH(QString, name);

    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-inside"), QColor(255, 0, 0)));
    QVERIFY(QDir().mkpath(m_themes->filePath(QStringLiteral("outside"))));
    QVERIFY(filledImage(QColor(255, 0, 0)).save(m_themes->filePath(QStringLiteral("outside/fenndorival-outside.png")), "PNG"));
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
    // The theme lookup itself would follow the path to an image.
    QVERIFY(!QIcon::fromTheme(name).isNull());

    QCOMPARE(colorOf(m_colorizer, name), QColor(Qt::transparent));
}

void IconColorizerTest::unsafeFiles_data()
{
    QTest::addColumn<QString>("kind");

    for (const char *kind : {"fifo", "symlink to a fifo", "folder", "/dev/zero", "symlink to /dev/zero", "/dev/null", "empty file", "not an image"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

// Names that must give transparent without blocking: a FIFO blocks open() until a writer comes.
void IconColorizerTest::unsafeFiles()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("icon.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QString name;
    if (kind == QLatin1String("fifo")) {
        name = fifo;
    } else if (kind == QLatin1String("symlink to a fifo")) {
        name = dir.filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::link(fifo, name));
    } else if (kind == QLatin1String("folder")) {
        name = dir.filePath(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(name));
    } else if (kind == QLatin1String("symlink to /dev/zero")) {
        name = dir.filePath(QStringLiteral("zero.png"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind.startsWith(QLatin1Char('/'))) {
        name = kind;
    } else {
        name = dir.filePath(QStringLiteral("file.png"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == QLatin1String("empty file") ? QByteArray() : QByteArray("no image in here\n"));
    }

    {
        const FifoReleaser releaser(fifo);
        QCOMPARE(colorOf(m_colorizer, name), QColor(Qt::transparent));
        QCOMPARE(colorOf(m_colorizer, name), QColor(Qt::transparent));
        QVERIFY2(!releaser.released(), "the FIFO was opened");
    }

    // Nothing was kept for the name: once it is an image, it has a colour.
    if (name.startsWith(dir.path())) {
        QVERIFY(QFileInfo(name).isDir() && !QFileInfo(name).isSymLink() ? QDir(name).removeRecursively() : QFile::remove(name));
        QVERIFY(filledImage(QColor(0, 160, 0)).save(name, "PNG"));
        QCOMPARE(colorOf(m_colorizer, name), QColor(0, 160, 0));
    }
}

void IconColorizerTest::declaredSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("color");

    // A 2 MB file that asks for 23000 x 23000 pixels (2 GiB decoded) is not decoded.
    QTest::newRow("23000 x 23000") << 23000 << 23000 << QColor(Qt::transparent);
    QTest::newRow("4097 wide") << 4097 << 2048 << QColor(Qt::transparent);
    QTest::newRow("4097 high") << 2048 << 4097 << QColor(Qt::transparent);
    QTest::newRow("4096 x 2048") << 4096 << 2048 << QColor(Qt::black);
    QTest::newRow("64 x 64") << 64 << 64 << QColor(Qt::black);
}

void IconColorizerTest::declaredSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QColor, color);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("black.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(blackPng(quint32(width), quint32(height)));
    file.close();
    // The file is a real image of that size.
    QCOMPARE(QImageReader(path).size(), QSize(width, height));

    QCOMPARE(colorOf(m_colorizer, path), color);
}

void IconColorizerTest::realIconByPath_data()
{
    QTest::addColumn<QString>("path");

    // Applications name such files in their .desktop files.
    for (const char *path : {"/usr/share/icons/breeze/apps/48/utilities-terminal.svg",
                             "/usr/share/icons/breeze/places/64/folder.svg",
                             "/usr/share/icons/Adwaita/48x48/places/folder.png",
                             "/usr/share/icons/Adwaita/512x512/places/folder.png",
                             "/usr/share/pixmaps/debian-logo.png",
                             "/usr/share/pixmaps/python3.xpm"}) {
        QTest::newRow(path) << QString::fromLatin1(path);
    }
}

void IconColorizerTest::realIconByPath()
{
    QFETCH(QString, path);

    if (!QFileInfo(path).isFile()) {
        QSKIP("not installed here");
    }
    // The colour of the icon that Qt makes of the file itself, as an icon value.
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    const QColor expected = colorOf(m_colorizer, QVariant::fromValue(icon));
    QVERIFY(expected.isValid());
    QCOMPARE(expected.alpha(), 255);

    QCOMPARE(colorOf(m_colorizer, path), expected);
}

// `--color-of THEME NAME` prints the colour of a theme icon and exits: realTheme compares it
// with its own answer.
int printColorOf(const QString &theme, const QString &name)
{
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(theme);
    const auto engine = createBuildTreeEngine();
    QString errors;
    QObject *colorizer = singletonOf(engine.get(), &errors);
    if (!colorizer) {
        qWarning("%s", qPrintable(errors));
        return 1;
    }
    const QByteArray text = colorText(colorOf(colorizer, name)).toLatin1();
    fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

int main(int argc, char **argv)
{
    AppSandbox sandbox;
    if (!sandbox.isValid()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--color-of") == 0) {
        return printColorOf(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    IconColorizerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "iconcolorizertest.moc"
