// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "appsandbox.h"

#include <QBuffer>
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
#include <sys/inotify.h>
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

void appendLittleEndian(QByteArray &data, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        data.append(char((value >> shift) & 0xFF));
    }
}

QByteArray gzipHeader()
{
    // Deflate, no flags, no time, Unix.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
}

// A gzip file of @p data, as gzip(1) writes it: qCompress gives the deflate data inside zlib's frame.
QByteArray gzipped(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9);
    QByteArray file = gzipHeader() + zlib.mid(6, zlib.size() - 10);
    appendLittleEndian(file, crc32Of(data));
    appendLittleEndian(file, quint32(data.size()));
    return file;
}

// A gzip file that inflates to @p prefix and then @p fill up to @p size bytes: the prefix's
// bytes one by one, then copies of 258 bytes, each 13 bits of the fixed Huffman code. Its
// checksum is left zero: it comes after the data.
QByteArray gzipBomb(qint64 size, const QByteArray &prefix = QByteArray(), char fill = '\0')
{
    QByteArray data = gzipHeader();
    quint32 buffer = 0;
    int count = 0;
    const auto put = [&](quint32 bits, int length) {
        buffer |= bits << count;
        count += length;
        while (count >= 8) {
            data.append(char(buffer & 0xFF));
            buffer >>= 8;
            count -= 8;
        }
    };
    // Huffman codes go most significant bit first.
    const auto code = [&](quint32 bits, int length) {
        quint32 reversed = 0;
        for (int i = 0; i < length; ++i) {
            reversed |= ((bits >> i) & 1) << (length - 1 - i);
        }
        put(reversed, length);
    };
    const auto literal = [&](uchar byte) {
        if (byte < 144) {
            code(0x30 + byte, 8);
        } else {
            code(0x190 + byte - 144, 9);
        }
    };
    put(1, 1); // the last block
    put(1, 2); // fixed codes
    for (const char byte : prefix) {
        literal(uchar(byte));
    }
    literal(uchar(fill));
    for (qint64 written = prefix.size() + 1; written + 258 <= size; written += 258) {
        code(0xC5, 8); // length 258
        code(0, 5); // distance 1
    }
    code(0, 7); // end of block
    put(0, 7);
    data.append(QByteArray(8, '\0'));
    return data;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// An ICO file whose directory lists @p entries: each a size and the PNG data it points to.
// Entries with the same data share it, so the file stays small.
QByteArray icoFile(const QVector<QPair<int, QByteArray>> &entries)
{
    QByteArray header("\0\0\1\0", 4);
    header.append(char(entries.size() & 0xFF));
    header.append(char(entries.size() >> 8));
    QByteArray images;
    QHash<QByteArray, quint32> offsets;
    const quint32 start = 6 + 16 * quint32(entries.size());
    for (const auto &entry : entries) {
        if (!offsets.contains(entry.second)) {
            offsets.insert(entry.second, start + quint32(images.size()));
            images.append(entry.second);
        }
        const char side = char(entry.first >= 256 ? 0 : entry.first);
        header.append(side);
        header.append(side);
        header.append(QByteArray("\0\0\1\0\x20\0", 6)); // no palette, 1 plane, 32 bits
        appendLittleEndian(header, quint32(entry.second.size()));
        appendLittleEndian(header, offsets.value(entry.second));
    }
    return header + images;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Bytes this process has read through read() and its kin so far; -1 when /proc cannot tell.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

// Counts the times anyone opens the file at the path while it lives.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenCounter()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool isValid() const
    {
        return m_fd >= 0;
    }

    // The opens seen since the last call.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                return count;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

QByteArray redSvg(const QByteArray &inside = QByteArray())
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='64' height='64'>"
           "<rect width='64' height='64' fill='#ff0000'/>"
        + inside + "</svg>\n";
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
    void gzipFiles_data();
    void gzipFiles();
    void failuresRemembered();
    void fileSize_data();
    void fileSize();
    void shortReadFile();
    void manyImagesInIco();
    void svgReferences_data();
    void svgReferences();
    void symlinkFlipped();
    void pathSpellings();
    void pathCacheBounded();
    void fileUrls_data();
    void fileUrls();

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

void IconColorizerTest::gzipFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QColor>("color");

    const QColor red(255, 0, 0);
    const QByteArray svgz = gzipped(redSvg());
    QTest::newRow("SVGZ") << QStringLiteral("icon.svgz") << svgz << red;
    // Qt takes gzip data for SVGZ whatever the name says.
    QTest::newRow("SVGZ named .png") << QStringLiteral("cover.png") << svgz << red;
    QTest::newRow("SVGZ named .svg") << QStringLiteral("icon.svg") << svgz << red;
    QTest::newRow("SVGZ of two members") << QStringLiteral("icon.svgz") << QByteArray(gzipped(redSvg().left(40)) + gzipped(redSvg().mid(40))) << red;
    // Inflated to at most 16 MiB: the picture, then white space after it.
    QTest::newRow("8 MiB inflated") << QStringLiteral("cover.png") << gzipped(redSvg() + QByteArray(8 << 20, ' ')) << red;
    QTest::newRow("64 MiB inflated") << QStringLiteral("cover.png") << gzipped(redSvg() + QByteArray(64 << 20, ' ')) << QColor(Qt::transparent);
    QTest::newRow("64 MiB inflated, SVGZ") << QStringLiteral("icon.svgz") << gzipped(redSvg() + QByteArray(64 << 20, ' ')) << QColor(Qt::transparent);
    // 6.6 MB that inflate to 1 GiB: of zeros, and of white space after the picture.
    QTest::newRow("1 GiB of zeros") << QStringLiteral("cover.png") << gzipBomb(qint64(1) << 30) << QColor(Qt::transparent);
    QTest::newRow("1 GiB after the picture") << QStringLiteral("cover.png") << gzipBomb(qint64(1) << 30, redSvg(), ' ') << QColor(Qt::transparent);
    QTest::newRow("gzip in gzip") << QStringLiteral("cover.png") << gzipped(svgz) << QColor(Qt::transparent);
    QByteArray corrupt = svgz;
    corrupt[corrupt.size() - 6] = char(corrupt.at(corrupt.size() - 6) ^ 0x10);
    QTest::newRow("wrong checksum") << QStringLiteral("icon.svgz") << corrupt << QColor(Qt::transparent);
    QTest::newRow("cut short") << QStringLiteral("icon.svgz") << svgz.left(svgz.size() / 2) << QColor(Qt::transparent);
    // Of gzip data Qt reads SVG only, not the PNG in it.
    QTest::newRow("gzipped PNG") << QStringLiteral("cover.png") << gzipped(pngOf(filledImage(red))) << QColor(Qt::transparent);
}

void IconColorizerTest::gzipFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QColor, color);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, content));
    QCOMPARE(colorOf(m_colorizer, path), color);
}

// A file that gave no colour is not read again while it stays as it was.
void IconColorizerTest::failuresRemembered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    const QByteArray bomb = gzipBomb(qint64(1) << 30, redSvg(), ' ');
    QVERIFY(writeFile(path, bomb));
    if (bytesRead() < 0) {
        QSKIP("/proc/self/io is not readable here");
    }

    qint64 before = bytesRead();
    QCOMPARE(colorOf(m_colorizer, path), QColor(Qt::transparent));
    QVERIFY(bytesRead() - before >= bomb.size());
    for (const QString &spelling : {path, QString(dir.path() + QStringLiteral("/./cover.png"))}) {
        before = bytesRead();
        QCOMPARE(colorOf(m_colorizer, spelling), QColor(Qt::transparent));
        QVERIFY2(bytesRead() - before < 64 * 1024, qPrintable(QStringLiteral("%1 bytes read again").arg(bytesRead() - before)));
    }

    // Once written again, the file is read again.
    QVERIFY(writeFile(path, pngOf(filledImage(QColor(0, 0, 255)))));
    QCOMPARE(colorOf(m_colorizer, path), QColor(0, 0, 255));
}

void IconColorizerTest::fileSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QColor>("color");

    // A real PNG padded with zeros (a sparse file): readers stop at its end.
    QTest::newRow("16 MiB") << qint64(16 << 20) << QColor(0, 128, 0);
    QTest::newRow("16 MiB and one byte") << qint64(16 << 20) + 1 << QColor(Qt::transparent);
    QTest::newRow("2 GiB") << (qint64(2) << 30) << QColor(Qt::transparent);
}

void IconColorizerTest::fileSize()
{
    QFETCH(qint64, size);
    QFETCH(QColor, color);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(pngOf(filledImage(QColor(0, 128, 0)))) > 0);
    QVERIFY(file.resize(size));
    file.close();

    QCOMPARE(colorOf(m_colorizer, path), color);
}

// Files under /sys say they are a page long and read shorter: reading stops at their end.
void IconColorizerTest::shortReadFile()
{
    QString path;
    for (const char *candidate :
         {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state", "/sys/kernel/uevent_seqnum"}) {
        const QString name = QString::fromLatin1(candidate);
        QFile file(name);
        if (QFileInfo(name).isFile() && file.open(QIODevice::ReadOnly) && file.readAll().size() < QFileInfo(name).size()) {
            path = name;
            break;
        }
    }
    if (path.isEmpty()) {
        QSKIP("no file here reads shorter than its size");
    }
    QCOMPARE(colorOf(m_colorizer, path), QColor(Qt::transparent));
    QCOMPARE(colorOf(m_colorizer, path), QColor(Qt::transparent));
}

// The images of an ICO file get the pixels of one image of 4096 x 4096 together: 256 of
// 256 x 256 here, and the 64 x 64 image at the end of 4,000, which the icon would prefer,
// is never decoded.
void IconColorizerTest::manyImagesInIco()
{
    const QByteArray red = pngOf(filledImage(QColor(255, 0, 0), 256, 256));
    QVector<QPair<int, QByteArray>> entries(3999, {256, red});
    entries.append({64, pngOf(filledImage(QColor(0, 0, 255)))});
    const QByteArray ico = icoFile(entries);
    QVERIFY(ico.size() < 100 * 1024);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.ico"));
    QVERIFY(writeFile(path, ico));
    // Qt reads the file as such: the last image is the blue one.
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 4000);
    QVERIFY(reader.jumpToImage(3999));
    QCOMPARE(reader.read().pixelColor(32, 32), QColor(0, 0, 255));

    QCOMPARE(colorOf(m_colorizer, path), QColor(255, 0, 0));
}

void IconColorizerTest::svgReferences_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<QColor>("color");

    const QColor red(255, 0, 0);
    const QByteArray fifo = "@FIFO@";
    for (const char *name : {"icon.svg", "cover.png"}) {
        const QString file = QString::fromLatin1(name);
        const QString suffix = QStringLiteral(", ") + file;
        QTest::newRow(qPrintable(QStringLiteral("no image") + suffix)) << file << QByteArray() << red;
        QTest::newRow(qPrintable(QStringLiteral("image of a FIFO") + suffix))
            << file << QByteArray("<image width='64' height='64' xlink:href='" + fifo + "'/>") << QColor(Qt::transparent);
        QTest::newRow(qPrintable(QStringLiteral("file: URL of a FIFO") + suffix))
            << file << QByteArray("<image width='64' height='64' xlink:href='file://" + fifo + "'/>") << QColor(Qt::transparent);
        QTest::newRow(qPrintable(QStringLiteral("SVG 2 href") + suffix))
            << file << QByteArray("<image width='64' height='64' href='" + fifo + "'/>") << QColor(Qt::transparent);
        QTest::newRow(qPrintable(QStringLiteral("by an entity") + suffix))
            << file << QByteArray("<image width='64' height='64' xlink:href='&fifo;'/>") << QColor(Qt::transparent);
        QTest::newRow(qPrintable(QStringLiteral("relative name") + suffix))
            << file << QByteArray("<image width='64' height='64' xlink:href='other.png'/>") << QColor(Qt::transparent);
        // An image held in the document itself is fine: a blue square over half the red one.
        const QByteArray blue = pngOf(filledImage(QColor(0, 0, 255), 8, 8)).toBase64();
        QTest::newRow(qPrintable(QStringLiteral("data URL") + suffix))
            << file << QByteArray("<image x='0' y='0' width='64' height='16' xlink:href='data:image/png;base64," + blue + "'/>") << red;
    }
}

// Qt's SVG reader loads the files that <image> elements name: a FIFO blocks it for good.
void IconColorizerTest::svgReferences()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, inside);
    QFETCH(QColor, color);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray svg = redSvg(inside.replace("@FIFO@", QFile::encodeName(fifo)));
    if (inside.contains("&fifo;")) {
        svg.prepend("<!DOCTYPE svg [<!ENTITY fifo '" + QFile::encodeName(fifo) + "'>]>\n");
    }
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, svg));

    const FifoReleaser releaser(fifo);
    QCOMPARE(colorOf(m_colorizer, path), color);
    QVERIFY2(!releaser.released(), "the FIFO was opened");
}

// A symlink flipped between an image and a FIFO while it is looked up: the FIFO, which stands
// for any file that is not a regular one (a device), is never opened.
void IconColorizerTest::symlinkFlipped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("icon.png")), pngOf(filledImage(QColor(255, 0, 0)))));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Every lookup by another spelling, so that none is answered from the cache.
    constexpr int folders = 45;
    for (int i = 0; i < folders; ++i) {
        QVERIFY(QDir(dir.path()).mkdir(QString::number(i)));
    }
    OpenCounter counter(fifo);
    QVERIFY(counter.isValid());

    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("flip.png")));
    const QByteArray spare = QFile::encodeName(dir.filePath(QStringLiteral("spare")));
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        for (bool toImage = true; !done; toImage = !toImage) {
            ::unlink(spare.constData());
            if (::symlink(toImage ? "icon.png" : "fifo", spare.constData()) != 0 || ::rename(spare.constData(), link.constData()) != 0) {
                return;
            }
        }
    });
    int colors = 0;
    int others = 0;
    for (int i = 0; i < folders; ++i) {
        for (int j = 0; j < folders; ++j) {
            const QColor color = colorOf(m_colorizer, dir.filePath(QStringLiteral("%1/../%2/../flip.png").arg(i).arg(j)));
            colors += color == QColor(255, 0, 0) ? 1 : 0;
            others += color == QColor(255, 0, 0) || color == QColor(Qt::transparent) ? 0 : 1;
        }
    }
    done = true;
    flipper.join();

    QCOMPARE(counter.opens(), 0);
    QCOMPARE(others, 0);
    QVERIFY(colors > 0);
    // The watch sees an open.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(counter.opens(), 1);
}

// One entry per file: spellings with "//" or "/./" are the same entry, a spelling with ".."
// is another.
void IconColorizerTest::pathSpellings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString path = dir.filePath(QStringLiteral("sub/icon.png"));
    QVERIFY(writeFile(path, pngOf(filledImage(QColor(255, 0, 0)))));
    QCOMPARE(colorOf(m_colorizer, path), QColor(255, 0, 0));

    QVERIFY(writeFile(path, pngOf(filledImage(QColor(0, 0, 255)))));
    for (const QString &spelling : {path,
                                    QString(dir.path() + QStringLiteral("//sub//icon.png")),
                                    QString(dir.path() + QStringLiteral("/./sub/./icon.png")),
                                    QString(QStringLiteral("/.") + dir.path() + QStringLiteral("/sub/icon.png"))}) {
        QCOMPARE(colorOf(m_colorizer, spelling), QColor(255, 0, 0));
    }
    QCOMPARE(colorOf(m_colorizer, QString(dir.path() + QStringLiteral("/sub/../sub/icon.png"))), QColor(0, 0, 255));
    // A spelling that names a folder names no icon file.
    for (const QString &folder : {QString(path + QStringLiteral("/")), QString(path + QStringLiteral("/."))}) {
        QCOMPARE(colorOf(m_colorizer, folder), QColor(Qt::transparent));
    }
}

// Paths take bounded room, names all they need: after many long paths the first is gone
// (and measured anew), a theme name is kept.
void IconColorizerTest::pathCacheBounded()
{
    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-kept"), QColor(0, 255, 0)));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-kept")), QColor(0, 255, 0));

    // 3.9 KB paths: about 7.9 KB each in the cache's count, 530 of them in 4 MiB.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    while (folder.size() < 3600) {
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    }
    QVERIFY(QDir().mkpath(folder));
    const QString icon = folder + QStringLiteral("/icon.png");
    QVERIFY(writeFile(icon, pngOf(filledImage(QColor(255, 0, 0)))));
    // A name has at most 255 bytes.
    const QString filler(std::min(240, 3880 - int(folder.size())), QLatin1Char('l'));
    const auto link = [&](int i) -> QString {
        return folder + QStringLiteral("/%1-").arg(i, 4, 10, QLatin1Char('0')) + filler + QStringLiteral(".png");
    };
    constexpr int links = 800;
    for (int i = 0; i < links; ++i) {
        QVERIFY(QFile::link(QStringLiteral("icon.png"), link(i)));
        QCOMPARE(colorOf(m_colorizer, link(i)), QColor(255, 0, 0));
    }

    QVERIFY(writeFile(icon, pngOf(filledImage(QColor(0, 0, 255)))));
    useTestTheme(QStringLiteral("fenndorivaltest-other"));
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-kept"), QColor(255, 255, 0)));
    QCOMPARE(colorOf(m_colorizer, link(links - 1)), QColor(255, 0, 0));
    QCOMPARE(colorOf(m_colorizer, link(0)), QColor(0, 0, 255));
    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-kept")), QColor(0, 255, 0));
}

void IconColorizerTest::fileUrls_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QColor>("color");

    const QColor red(255, 0, 0);
    // In QML beside the files red.png, "a b.png" (red too) and fifo.png, a FIFO; @DIR@ is their folder.
    QTest::newRow("Qt.resolvedUrl") << QStringLiteral("Qt.resolvedUrl(\"red.png\")") << red;
    QTest::newRow("URL text") << QStringLiteral("\"file://@DIR@/red.png\"") << red;
    QTest::newRow("url property") << QStringLiteral("root.iconUrl") << red;
    QTest::newRow("String of a url") << QStringLiteral("String(root.iconUrl)") << red;
    QTest::newRow("localhost") << QStringLiteral("\"file://localhost@DIR@/red.png\"") << red;
    QTest::newRow("upper-case scheme") << QStringLiteral("\"FILE://@DIR@/red.png\"") << red;
    QTest::newRow("percent-encoded") << QStringLiteral("\"file://@DIR@/a%20b.png\"") << red;
    QTest::newRow("Qt.resolvedUrl with a space") << QStringLiteral("Qt.resolvedUrl(\"a b.png\")") << red;
    QTest::newRow("doubled slashes") << QStringLiteral("\"file://@DIR@//./red.png\"") << red;
    // Not a local file: transparent, and nothing looked up or opened.
    QTest::newRow("another host") << QStringLiteral("\"file://otherhost@DIR@/red.png\"") << QColor(Qt::transparent);
    QTest::newRow("relative file URL") << QStringLiteral("\"file:red.png\"") << QColor(Qt::transparent);
    QTest::newRow("https") << QStringLiteral("\"https://example.org@DIR@/fifo.png\"") << QColor(Qt::transparent);
    QTest::newRow("https url value") << QStringLiteral("root.remoteUrl") << QColor(Qt::transparent);
    QTest::newRow("qrc") << QStringLiteral("\"qrc:@DIR@/red.png\"") << QColor(Qt::transparent);
    QTest::newRow("theme image provider") << QStringLiteral("\"image://theme/fenndorival-red\"") << QColor(Qt::transparent);
    QTest::newRow("scheme and a theme name") << QStringLiteral("\"theme:fenndorival-red\"") << QColor(Qt::transparent);
    QTest::newRow("file URL of a FIFO") << QStringLiteral("Qt.resolvedUrl(\"fifo.png\")") << QColor(Qt::transparent);
}

// QML hands out URLs everywhere: a file: URL, as a url value or as text, names that file.
void IconColorizerTest::fileUrls()
{
    QFETCH(QString, expression);
    QFETCH(QColor, color);

    useTestTheme();
    QVERIFY(writeThemeIcon(QStringLiteral("fenndorival-red"), QColor(255, 0, 0)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("red.png")), pngOf(filledImage(QColor(255, 0, 0)))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a b.png")), pngOf(filledImage(QColor(255, 0, 0)))));
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QByteArray qml = "import QtQml 2.15\n"
                           "import org.fenndorival 1.0\n"
                           "QtObject {\n"
                           "    id: root\n"
                           "    property url iconUrl: Qt.resolvedUrl(\"red.png\")\n"
                           "    property url remoteUrl: \"https://example.org/red.png\"\n"
                           "    function color() { return IconColorizer.dominantColor("
        + expression.replace(QStringLiteral("@DIR@"), dir.path()).toUtf8()
        + "); }\n"
          "}\n";
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl::fromLocalFile(dir.filePath(QStringLiteral("test.qml"))));
    const std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    const FifoReleaser releaser(fifo);
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(root.get(), "color", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.value<QColor>(), color);
    QVERIFY2(!releaser.released(), "the FIFO was opened");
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
