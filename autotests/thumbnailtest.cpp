// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel's "thumbnail" role and the previews behind it: real images, a PDF, a folder and
// files that cannot be previewed, made here and previewed by KIO's thumbnail worker through
// the image provider the model adds to its QML engine, as QML's Image asks for them.

#include "../directory-plugin/previewsettings.h"
#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "testsandbox.h"

#include <KConfigGroup>
#include <KFileItem>
#include <KIO/PreviewJob>
#include <KIO/UDSEntry>
#include <KPluginMetaData>
#include <KProtocolInfo>
#include <KSharedConfig>

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs the thumbnail tests in one process: main() prepares sandbox, settings and scale factor,
// then QTest calls the slots. initTestCase() builds a folder of good, damaged and special files
// and a model over it in a shared engine. A test reads a row's URL with thumbnailOf(), gets a
// Preview for it through request(), waits for its finished signal and checks size, colour, error
// or KIO's cache files. Tests that need fresh files make folders, and where needed engines, of
// their own. After each test cleanup() checks that no dialog came up.
constexpr int ThumbnailRole = Qt::UserRole + 10;
// In milliseconds; the largest listing here is the 20000 files of scrolledEndToEnd().
constexpr int ListingTimeout = 20000;
constexpr int ChangeTimeout = 20000;
// A preview takes milliseconds; this bounds a broken run only. A stuck thumbnailer is given
// up after 20 s, and each request gets one more try.
constexpr int PreviewTimeout = 60000;
// The GUI thread must never stop for this long (it runs KIO's jobs and QML's bindings).
constexpr qint64 HangLimit = 5000;

// Every test runs under this scale factor: QML then asks for twice the sourceSize in pixels.
constexpr int ScaleFactor = 2;

// Dolphin's usual choice: PDFs besides images and folders; no text previews.
constexpr char previewSettings[] = "[PreviewSettings]\nPlugins=directorythumbnail,imagethumbnail,jpegthumbnail,gsthumbnail\n";

// The same name is the host part of the thumbnail URLs and the key under which the engine keeps
// the provider, so thumbnailRole() and provider() both depend on it.
const char *providerId()
{
    return "corvanta-thumbnail";
}

// Writes fixtures, so a failure to open aborts the run instead of letting a test fail later for a
// misleading reason.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
}

// Opened for reading and writing because write-only would truncate the file, and setFileTime()
// needs an open file.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime)) {
        qFatal("cannot set the time of %s", qPrintable(path));
    }
}

// One colour throughout, so the pixel that centre() reads is known in advance whatever size the
// preview has. It also compresses to very little, which settingsHonoured() relies on for
// small.png.
QImage solidImage(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Noise compresses badly: a file of real size whose decoding takes real work.
QImage noiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step with a fixed seed, so each run gets the same image.
            // Unsigned arithmetic wraps modulo 2^32: from 12345 the first state is 87628868, or
            // 0x05391c44.
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly, so the colour takes the upper 24,
            // below an opaque alpha byte: 0x05391c44 gives the pixel 0xff05391c.
            line[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

// The CRC that PNG prescribes for its chunks, computed bit by bit. Start value and result are both
// inverted, so empty data gives 0, and the nine characters 123456789 give 0xcbf43926.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is mixed in just when a one is shifted out.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Lays out length, type, data and CRC; type must have four letters. The length counts the data
// alone while the CRC covers type and data, both big-endian. An empty IEND is thus four zero
// bytes, the four letters and ae426082, 12 bytes in all.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// A valid PNG of side x side one-bit pixels, written without ever holding it decoded.
QByteArray hugePng(int side)
{
    // Width and height take four bytes each and five single bytes follow. The last three
    // (compression, filter and interlace method) keep the zero they are filled with, which means
    // the standard methods and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    // Each row is one filter byte and its pixels packed eight to a byte. For side 20000 that is 1
    // + 2500 = 2501 bytes, 50020000 bytes in all, and as they are all zero they compress to a
    // small file.
    const QByteArray rows(qsizetype(side) * (1 + (side + 7) / 8), '\0');
    const QByteArray compressed = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) + pngChunk("IEND", QByteArray());
}

// Without margins the colour reaches the edges of the page, so the centre of the preview shows it.
// The painter is declared after the writer and is destroyed first, which completes the page before
// the writer closes the file.
void writePdf(const QString &path, const QColor &colour)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colour);
}

// Compares the channels one by one and ignores alpha. The colours the tests must tell apart differ
// by far more than 40 somewhere: red and magenta, for example, by 255 in blue.
bool isClose(const QColor &seen, const QColor &expected)
{
    // JPEG and scaling move colours a little.
    return qAbs(seen.red() - expected.red()) < 40 && qAbs(seen.green() - expected.green()) < 40 && qAbs(seen.blue() - expected.blue()) < 40;
}

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Where KIO keeps the preview of @p path (the freedesktop thumbnail cache: the MD5 of its URI under the size folder).
QString cachedPreviewPath(const QString &path, const QString &sizeFolder)
{
    // The hash covers the encoded form, in which a space is %20. It has to be the same bytes that
    // KIO hashes, or the tests would look in the wrong place and take a written preview for a
    // missing one.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/") + sizeFolder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

// Tests that need real previews skip when this is false. thumbnailRole() and the refused ids of
// badInput() run all the same, because an empty role and a clean refusal are wanted on such
// systems too.
bool workerInstalled()
{
    return KProtocolInfo::isKnownProtocol(QStringLiteral("thumbnail"));
}

// Qt's major version stands in for the framework's: KF 5 goes with Qt 5 and KF 6 with Qt 6.
QString noWorkerReason()
{
    return QStringLiteral("KIO's thumbnail worker for KF %1 is not installed (Debian 13 ships kio-extras for KF 6 only): no previews can be made here")
        .arg(QT_VERSION_MAJOR);
}

// The settings may enable a plugin that is not installed, so previewSettings says nothing about
// what can run; this asks KIO for what it found.
bool hasPlugin(const QString &id)
{
    const QVector<KPluginMetaData> plugins = KIO::PreviewJob::availableThumbnailerPlugins();
    return std::any_of(plugins.cbegin(), plugins.cend(), [&id](const KPluginMetaData &plugin) {
        return plugin.pluginId() == id;
    });
}

// The id QML hands to the provider for an image:// URL.
QString imageId(const QUrl &url)
{
    return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

/// The longest stop of the event loop while it runs.
class HangMeter : public QObject
{
public:
    // A timer ticks every 20 ms and each tick notes the time since the one before. When something
    // holds the thread for 700 ms, the next tick comes late and m_longest rises to 700 or more.
    // The ticks need the event loop, so a stop is counted once the loop runs again.
    HangMeter()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // restart() returns the elapsed time and begins the next interval in one step, so no
            // time is lost between two ticks.
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }

    qint64 longest() const
    {
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

/// One request to the provider, as QML's image thread makes it.
struct Preview {
    // Owned here, as the caller of an image provider must delete the response. Declared before the
    // spy, so the spy that watches it is destroyed first.
    std::unique_ptr<QQuickImageResponse> response;
    std::unique_ptr<QSignalSpy> finished;

    // Succeeds also when the signal came before the call, since the spy remembers it. Needs a
    // Preview for which request() found a provider; otherwise both pointers are null.
    bool wait(int timeout = PreviewTimeout)
    {
        return waitFor(
            [this] {
                return !finished->isEmpty();
            },
            timeout);
    }

    QImage image() const
    {
        // textureFactory() hands over ownership, so the factory is deleted here. A failed request
        // may have none, and the image is then null, which badInput() checks for refused ids.
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        return factory ? factory->image() : QImage();
    }
};
}

// QTest runs the private slots in this order, with initTestCase() once before them and cleanup()
// after each test and data row. Previews made by one test stay in the sandbox's cache for the
// later ones, so tests that expect a cache file to be absent use folders of their own.
class ThumbnailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void roles();
    void thumbnailRole_data();
    void thumbnailRole();
    void settingsHonoured_data();
    void settingsHonoured();
    void remoteRules_data();
    void remoteRules();
    void noImageNoPreview();

    void previews_data();
    void previews();
    void imageElement();
    void cacheWrittenAndReused();
    void changedFileGetsNewPreview();
    void cancelledBeforeStart();
    void cancelledInJob();

    void failedPreviewEmptiesThumbnail();
    void badInput_data();
    void badInput();
    void replacedWhilePreviewed();
    void scrolledEndToEnd();

private:
    QObject *createModel(QQmlEngine &engine, const QString &folder);
    QUrl thumbnailOf(QAbstractItemModel *model, const QString &name);
    QQuickAsyncImageProvider *provider(QQmlEngine &engine);
    Preview request(QQmlEngine &engine, const QString &id, const QSize &size);
    Preview request(QQmlEngine &engine, const QUrl &thumbnail, const QSize &size);
    void writeSettings(const QByteArray &settings);
    QString makeFolder(const QString &name);

    // Folder of the shared fixtures. badInput_data() builds ids from it, which works because
    // initTestCase() runs before the data functions.
    QString m_files;
    ModalWatchdog *m_watchdog = nullptr;
    // Shared by the tests that can live with the settings it was started under; settingsHonoured()
    // and others make their own.
    std::unique_ptr<QQmlEngine> m_engine;
    // The model over m_files. The engine is its parent and deletes it.
    QObject *m_model = nullptr;
};

// Returns an empty folder below the sandbox's files folder, whatever was there before. A name must
// not be used again while a model still lists that folder, because its files are deleted here.
QString ThumbnailTest::makeFolder(const QString &name)
{
    const QString path = TestSandbox::current()->filesDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void ThumbnailTest::initTestCase()
{
    m_watchdog = new ModalWatchdog(this);
    m_files = makeFolder(QStringLiteral("previews"));
    const QDir files(m_files);
    // The shapes serve previews_data(): 4:1, 1:4, and one image smaller than the box it is asked
    // for in.
    QVERIFY(solidImage(1600, 400, Qt::red).save(files.filePath(QStringLiteral("wide.png"))));
    // The space and the accent exercise the escaping in the id, where the already encoded file URL
    // is percent-encoded once more.
    QVERIFY(solidImage(300, 1200, Qt::blue).save(files.filePath(QStringLiteral("tall photo é.jpg")), "JPEG", 90));
    QVERIFY(solidImage(40, 30, Qt::green).save(files.filePath(QStringLiteral("small.png"))));
    writePdf(files.filePath(QStringLiteral("document.pdf")), QColor(0, 0, 128));
    writeFile(files.filePath(QStringLiteral("notes.txt")), "Some notes\nin a text file.\n");
    QVERIFY(files.mkdir(QStringLiteral("folder")));
    QVERIFY(solidImage(200, 200, Qt::yellow).save(files.filePath(QStringLiteral("folder/inside.png"))));
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so whatever
    // opened this file would hang. The link to /dev/zero is the counterpart: reading it never
    // reaches an end.
    QCOMPARE(::mkfifo(QFile::encodeName(files.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), files.filePath(QStringLiteral("device.png"))));
    // The target is not created anywhere; badInput_data() uses the same name as its missing file.
    QVERIFY(QFile::link(files.filePath(QStringLiteral("gone.png")), files.filePath(QStringLiteral("dangling.png"))));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noiseImage(400, 400).save(&buffer, "PNG");
    }
    // Keeps the first two fifths: signature and header survive, so the file passes for a PNG until
    // its pixels are decoded. Noise makes sure that the part cut off is image data.
    writeFile(files.filePath(QStringLiteral("truncated.png")), png.left(png.size() * 2 / 5));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        noiseImage(800, 600).save(&buffer, "JPEG");
    }
    writeFile(files.filePath(QStringLiteral("truncated.jpg")), jpeg.left(jpeg.size() / 3));
    // A small file that declares 400 million pixels, which would take 1.6 GB at four bytes each.
    writeFile(files.filePath(QStringLiteral("huge.png")), hugePng(20000));
    // Named as an image, but text: a thumbnailer is started and fails.
    writeFile(files.filePath(QStringLiteral("garbage.png")), "This is not a PNG image at all.\n");

    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    // Made once the files exist, because createModel() counts them and waits for exactly that
    // number of rows.
    m_model = createModel(*m_engine, m_files);
    QVERIFY(m_model);
    // The first read of a thumbnail adds the provider to the engine.
    thumbnailOf(qobject_cast<QAbstractItemModel *>(m_model), QStringLiteral("wide.png"));
    // Wanted without the thumbnail worker as well, since badInput() sends the ids that must be
    // refused to the provider on such systems too.
    QVERIFY(provider(*m_engine));
}

// Fails the test or data row that just ran if the watchdog reports a closed dialog, with the
// dialog's texts as the message. constFirst() needs a non-empty list, hence the second isEmpty()
// inside the message.
void ThumbnailTest::cleanup()
{
    const QList<ClosedDialog> unexpected = m_watchdog->takeClosed();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.isEmpty() ? QString() : unexpected.constFirst().texts.join(QLatin1Char(' '))));
}

// Creates a DirModel through QML, points it at folder and returns when all entries are rows. The
// result is null on a QML error or when the listing does not finish in time, so callers check it.
// The engine becomes the parent: the model lives as long as the engine unless a test deletes it.
QObject *ThumbnailTest::createModel(QQmlEngine &engine, const QString &folder)
{
    QQmlComponent component(&engine);
    component.setData("import org.corvanta 1.0\nDirModel { }\n", QUrl());
    QObject *model = component.create();
    if (!model) {
        qWarning() << component.errorString();
        return nullptr;
    }
    model->setParent(&engine);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    // QDir::System is needed to count FIFOs, device files and dangling links. Without it the
    // shared folder's 13 entries would come out as fewer, and the wait below would time out on a
    // correct listing.
    const int expected = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
    model->setProperty("url", QUrl::fromLocalFile(folder));
    // Both conditions must hold: the status alone would accept a listing with entries left out.
    if (!waitFor(
            [&] {
                return model->property("status").toInt() == 2 && items->rowCount() == expected;
            },
            ListingTimeout)) {
        qWarning() << "listing" << folder << "ended with" << items->rowCount() << "of" << expected << "rows";
        return nullptr;
    }
    return model;
}

// Searches by display name and reads the role anew on each call, so tests can call it again to see
// whether the URL has changed.
QUrl ThumbnailTest::thumbnailOf(QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name) {
            return index.data(ThumbnailRole).toUrl();
        }
    }
    qWarning() << "no row" << name;
    // Not an empty URL, because tests take that as a row without a preview and a missing row must
    // not pass for one.
    return QUrl(QStringLiteral("missing:row"));
}

// Null when the engine has no provider under this id yet, or has one of another kind. The engine
// keeps ownership.
QQuickAsyncImageProvider *ThumbnailTest::provider(QQmlEngine &engine)
{
    return dynamic_cast<QQuickAsyncImageProvider *>(engine.imageProvider(QString::fromLatin1(providerId())));
}

// Asks the provider directly, with an id and a size in pixels. It takes the bare id so that
// badInput() can send ids that no model produces. Without a provider the returned Preview is
// empty, with no response to wait for.
Preview ThumbnailTest::request(QQmlEngine &engine, const QString &id, const QSize &size)
{
    Preview preview;
    QQuickAsyncImageProvider *images = provider(engine);
    if (!images) {
        qWarning() << "the engine has no thumbnail provider";
        return preview;
    }
    preview.response.reset(images->requestImageResponse(id, size));
    // Attached after the provider has returned, so this sees a finished signal emitted later but
    // not one emitted during the call itself.
    preview.finished = std::make_unique<QSignalSpy>(preview.response.get(), &QQuickImageResponse::finished);
    return preview;
}

Preview ThumbnailTest::request(QQmlEngine &engine, const QUrl &thumbnail, const QSize &size)
{
    return request(engine, imageId(thumbnail), size);
}

// Replaces kdeglobals and dates it into the future: one second ahead on the first call, two on the
// second, and so on. A version is therefore newer than the last even when both are written within
// the same second.
void ThumbnailTest::writeSettings(const QByteArray &settings)
{
    // KConfig reads a file again only when its time changed: each version gets a newer one.
    static int version = 0;
    const QString path = TestSandbox::current()->root() + QStringLiteral("/config/kdeglobals");
    writeFile(path, settings);
    setModified(path, QDateTime::currentDateTime().addSecs(++version));
}

// C++ code such as this test addresses roles by number, so the names are checked at fixed places:
// 10, 1 and 8 above Qt::UserRole.
void ThumbnailTest::roles()
{
    auto *model = qobject_cast<QAbstractItemModel *>(m_model);
    const QHash<int, QByteArray> names = model->roleNames();
    QCOMPARE(names.value(ThumbnailRole), QByteArray("thumbnail"));
    // The numbers before it stay as they were.
    QCOMPARE(names.value(Qt::UserRole + 1), QByteArray("url"));
    QCOMPARE(names.value(Qt::UserRole + 8), QByteArray("isLink"));
}

// previewable tells whether the role should hold a URL at all, not whether a preview will succeed.
// The special files bear image names, so a decision by name alone would let them through.
void ThumbnailTest::thumbnailRole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("previewable");

    QTest::newRow("PNG image") << "wide.png" << true;
    QTest::newRow("JPEG image, name with space and accent") << "tall photo é.jpg" << true;
    QTest::newRow("PDF (plugin enabled)") << "document.pdf" << true;
    QTest::newRow("folder (plugin enabled)") << "folder" << true;
    QTest::newRow("text file (plugin not enabled)") << "notes.txt" << false;
    QTest::newRow("FIFO named .png") << "pipe.png" << false;
    QTest::newRow("link to a device named .png") << "device.png" << false;
    QTest::newRow("dangling link named .png") << "dangling.png" << false;
    // A damaged file looks like any other until a thumbnailer reads it.
    QTest::newRow("truncated PNG") << "truncated.png" << true;
}

// Checks the role alone and requests no preview. The PDF row therefore needs the plugin but not
// the Ghostscript program that previews() asks for as well.
void ThumbnailTest::thumbnailRole()
{
    QFETCH(QString, name);
    QFETCH(bool, previewable);
    if (name == QLatin1String("document.pdf") && workerInstalled() && !hasPlugin(QStringLiteral("gsthumbnail"))) {
        QSKIP("KIO's PDF thumbnailer (kdegraphics-thumbnailers) is not installed");
    }
    const QUrl thumbnail = thumbnailOf(qobject_cast<QAbstractItemModel *>(m_model), name);
    if (!workerInstalled()) {
        // What a theme sees on such a system: every row falls back to its icon.
        QVERIFY2(thumbnail.isEmpty(), qPrintable(noWorkerReason() + QStringLiteral(", yet the role reads ") + thumbnail.toString()));
        return;
    }
    if (!previewable) {
        QVERIFY2(thumbnail.isEmpty(), qPrintable(thumbnail.toString()));
        return;
    }
    QCOMPARE(thumbnail.scheme(), QStringLiteral("image"));
    QCOMPARE(thumbnail.host(), QString::fromLatin1(providerId()));
    // The id carries the modification time, then the entry's URL.
    const QString id = imageId(thumbnail);
    const QString path = m_files + QLatin1Char('/') + name;
    // The part before the first slash is in seconds. With the time in the id a changed file gets
    // another URL, so QML's pixmap cache, which goes by URL, cannot answer with the old picture.
    QCOMPARE(id.section(QLatin1Char('/'), 0, 0).toLongLong(), QFileInfo(path).lastModified().toSecsSinceEpoch());
    // Undone from the outside in: removing the id's percent-encoding leaves the encoded file URL,
    // which is then parsed. An é is %C3%A9 in the file URL and %25C3%25A9 in the id.
    QCOMPARE(QUrl::fromEncoded(QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 1).toUtf8()).toUtf8()), QUrl::fromLocalFile(path));
}

// Each row lists names that must and names that must not have a thumbnail under its settings. A
// name in neither list is not checked, such as the folder in the maximum size row.
void ThumbnailTest::settingsHonoured_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("previewed");
    QTest::addColumn<QStringList>("notPreviewed");

    const QStringList all{QStringLiteral("wide.png"),
                          QStringLiteral("small.png"),
                          QStringLiteral("photo.jpg"),
                          QStringLiteral("notes.txt"),
                          QStringLiteral("folder")};
    // Empty settings have no Plugins key, so KIO's defaults apply. The last row has the key with
    // an empty value, which turns all plugins off.
    QTest::newRow("KIO's defaults") << QByteArray() << QStringList{QStringLiteral("wide.png"), QStringLiteral("photo.jpg"), QStringLiteral("folder")}
                                    << QStringList{QStringLiteral("notes.txt")};
    QTest::newRow("JPEG only") << QByteArray("[PreviewSettings]\nPlugins=jpegthumbnail\n") << QStringList{QStringLiteral("photo.jpg")}
                               << QStringList{QStringLiteral("wide.png"), QStringLiteral("notes.txt"), QStringLiteral("folder")};
    QTest::newRow("text and images, no folders") << QByteArray("[PreviewSettings]\nPlugins=imagethumbnail,jpegthumbnail,textthumbnail\n")
                                                 << QStringList{QStringLiteral("wide.png"), QStringLiteral("photo.jpg"), QStringLiteral("notes.txt")}
                                                 << QStringList{QStringLiteral("folder")};
    // small.png has a few hundred bytes, wide.png some thousands.
    QTest::newRow("maximum size") << QByteArray("[PreviewSettings]\nMaximumSize=1000\n") << QStringList{QStringLiteral("small.png")}
                                  << QStringList{QStringLiteral("wide.png")};
    QTest::newRow("nothing enabled") << QByteArray("[PreviewSettings]\nPlugins=\n") << QStringList() << all;
}

void ThumbnailTest::settingsHonoured()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, previewed);
    QFETCH(QStringList, notPreviewed);
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // One folder per data row, named after its tag with the spaces replaced, as in
    // settings-JPEG-only.
    const QString folder = makeFolder(QStringLiteral("settings-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const QDir dir(folder);
    QVERIFY(noiseImage(300, 100).save(dir.filePath(QStringLiteral("wide.png"))));
    QVERIFY(solidImage(40, 30, Qt::green).save(dir.filePath(QStringLiteral("small.png"))));
    // The maximum size row sets its limit at 1000 bytes. These two checks make sure that the
    // images lie on either side of it, however the PNG writer compressed them.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("small.png"))).size() < 1000);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("wide.png"))).size() > 1000);
    QVERIFY(solidImage(60, 40, Qt::blue).save(dir.filePath(QStringLiteral("photo.jpg"))));
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "notes\n");
    QVERIFY(dir.mkdir(QStringLiteral("folder")));

    writeSettings(settings);
    // A guard, because a failing QVERIFY returns from the middle of the function and would leave
    // these settings to the next test. The engine is declared later, so it is gone before they are
    // restored.
    const auto restore = qScopeGuard([this] {
        writeSettings(previewSettings);
    });
    // Settings are read again when a folder is opened; an engine of its own keeps the other
    // tests' models on theirs.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QObject *model = createModel(engine, folder);
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    for (const QString &name : std::as_const(previewed)) {
        QVERIFY2(!thumbnailOf(items, name).isEmpty(), qPrintable(name));
    }
    for (const QString &name : std::as_const(notPreviewed)) {
        QVERIFY2(thumbnailOf(items, name).isEmpty(), qPrintable(name));
    }
}

// The entry always has 5000 bytes, so the limits of 10000 and 4000 lie on either side of it.
void ThumbnailTest::remoteRules_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<bool>("previewable");

    QTest::newRow("remote file, default: never") << QByteArray() << false << false;
    QTest::newRow("remote file under the limit") << QByteArray("MaximumRemoteSize=10000\n") << false << true;
    QTest::newRow("remote file over the limit") << QByteArray("MaximumRemoteSize=4000\n") << false << false;
    // The size limit alone would admit this entry, so the row shows that remote folders need a
    // permission of their own.
    QTest::newRow("remote folder, default: never") << QByteArray("MaximumRemoteSize=10000\n") << true << false;
    QTest::newRow("remote folder allowed") << QByteArray("MaximumRemoteSize=10000\nEnableRemoteFolderThumbnail=true\n") << true << true;
}

// Asks PreviewSettings directly about an entry made up in memory. The row's keys are appended to
// previewSettings, which ends with a line break inside its [PreviewSettings] group, so they land
// in that group.
void ThumbnailTest::remoteRules()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, isDir);
    QFETCH(bool, previewable);
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // No remote worker runs in a test; the rule is the settings' answer for a remote entry.
    writeSettings(QByteArray(previewSettings) + settings);
    const auto restore = qScopeGuard([this] {
        writeSettings(previewSettings);
    });
    KIO::UDSEntry entry;
    entry.fastInsert(KIO::UDSEntry::UDS_NAME, isDir ? QStringLiteral("photos") : QStringLiteral("photo.jpg"));
    entry.fastInsert(KIO::UDSEntry::UDS_FILE_TYPE, isDir ? S_IFDIR : S_IFREG);
    entry.fastInsert(KIO::UDSEntry::UDS_SIZE, 5000);
    entry.fastInsert(KIO::UDSEntry::UDS_MIME_TYPE, isDir ? QStringLiteral("inode/directory") : QStringLiteral("image/jpeg"));
    // The URL is that of the parent folder, as the last argument says, and KFileItem appends the
    // entry's name to it.
    const KFileItem item(entry, QUrl(QStringLiteral("sftp://example.invalid/pictures/")), false, true);
    // Guards the test itself: an entry with a local path would not exercise the rules for remote
    // ones.
    QVERIFY(!item.mostLocalUrl().isLocalFile());
    // Made after writeSettings(), so that it starts from the new settings.
    PreviewSettings rules;
    QCOMPARE(rules.canPreview(item), previewable);
}

// Reading the role must stay cheap: it yields a URL, and the work begins when an image asks the
// provider for it. To show this, the test reads the role of all 20 rows, waits a second and then
// expects no cache file in either size folder.
void ThumbnailTest::noImageNoPreview()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    const QString folder = makeFolder(QStringLiteral("unshown"));
    for (int index = 0; index < 20; ++index) {
        QVERIFY(solidImage(64, 64, QColor::fromHsv(index * 17, 200, 200)).save(QStringLiteral("%1/image%2.png").arg(folder).arg(index)));
    }
    // A view that shows names only, over a model whose every role is read, thumbnail included.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.15\nimport org.corvanta 1.0\n"
        "ListView { width: 200; height: 800; model: DirModel { url: \""
            + QUrl::fromLocalFile(folder).toEncoded() + "\" }\n delegate: Text { text: model.display } }\n",
        QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    auto *model = qvariant_cast<QAbstractItemModel *>(view->property("model"));
    QVERIFY(model);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 20, ListingTimeout);
    for (int row = 0; row < model->rowCount(); ++row) {
        QVERIFY(!model->index(row, 0).data(ThumbnailRole).toUrl().isEmpty());
    }
    QTest::qWait(1000);
    for (int index = 0; index < 20; ++index) {
        const QString path = QStringLiteral("%1/image%2.png").arg(folder).arg(index);
        QVERIFY2(!QFileInfo::exists(cachedPreviewPath(path, QStringLiteral("normal"))), qPrintable(path));
        QVERIFY2(!QFileInfo::exists(cachedPreviewPath(path, QStringLiteral("large"))), qPrintable(path));
    }
}

// expected is the exact fit into box: the scale is the smaller of the two side ratios and at most
// 1. For 300x1200 in 100x200 that is the smaller of 1/3 and 1/6, which gives 50x200.
void ThumbnailTest::previews_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("1600x400 in 128x128: 4:1 kept") << "wide.png" << QSize(128, 128) << QSize(128, 32) << QColor(Qt::red);
    QTest::newRow("1600x400 in 256x256 (large cache)") << "wide.png" << QSize(256, 256) << QSize(256, 64) << QColor(Qt::red);
    QTest::newRow("300x1200 JPEG in 100x200") << "tall photo é.jpg" << QSize(100, 200) << QSize(50, 200) << QColor(Qt::blue);
    // A height of 0 sets no limit. 64 of 1600 is 1/25, so the height of 400 becomes 16.
    QTest::newRow("width only (sourceSize.width)") << "wide.png" << QSize(64, 0) << QSize(64, 16) << QColor(Qt::red);
    QTest::newRow("40x30 is not enlarged") << "small.png" << QSize(128, 128) << QSize(40, 30) << QColor(Qt::green);
    // A4 is 210 x 297: 90.5 x 128.
    QTest::newRow("PDF page in 128x128") << "document.pdf" << QSize(128, 128) << QSize(91, 128) << QColor(0, 0, 128);
}

void ThumbnailTest::previews()
{
    QFETCH(QString, name);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QFETCH(QColor, colour);
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // A PDF needs the worker, the plugin and the gs program that the plugin starts. Where one of
    // them is absent the row is skipped, as that says nothing about the provider.
    if (name == QLatin1String("document.pdf")) {
        if (!hasPlugin(QStringLiteral("gsthumbnail"))) {
            QSKIP("KIO's PDF thumbnailer (kdegraphics-thumbnailers) is not installed");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) {
            QSKIP("Ghostscript, which the PDF thumbnailer runs, is not installed");
        }
    }
    const QUrl thumbnail = thumbnailOf(qobject_cast<QAbstractItemModel *>(m_model), name);
    QVERIFY(!thumbnail.isEmpty());
    Preview preview = request(*m_engine, thumbnail, box);
    QVERIFY(preview.response);
    QVERIFY(preview.wait());
    QCOMPARE(preview.response->errorString(), QString());
    const QImage image = preview.image();
    // Within a pixel of the exact fit (the PDF page's size is rounded by the renderer).
    QVERIFY2(qAbs(image.width() - expected.width()) <= 1 && qAbs(image.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    // The tolerance above must not let an image outgrow what was asked for. The longer side bounds
    // both dimensions, because a side of 0 would refuse every image.
    QVERIFY(image.width() <= std::max(box.width(), box.height()) && image.height() <= std::max(box.width(), box.height()));
    QVERIFY2(isClose(centre(image), colour), qPrintable(centre(image).name()));
}

// Goes through QML's Image instead of request(), so that the scale factor and asynchronous loading
// take part.
void ThumbnailTest::imageElement()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // As a theme writes it: the preview over the icon, which stays until the preview is ready.
    QQmlComponent component(m_engine.get());
    // At 40 units a row the height of 4000 holds 100 delegates, more than the folder has entries,
    // so itemAtIndex() can find each row without scrolling. The aliases make the state of the
    // inner Image readable from C++.
    component.setData(
        "import QtQuick 2.15\n"
        "ListView {\n"
        "    width: 200; height: 4000\n"
        "    delegate: Item {\n"
        "        width: 200; height: 40\n"
        "        property alias status: preview.status\n"
        "        property alias previewWidth: preview.implicitWidth\n"
        "        property alias previewHeight: preview.implicitHeight\n"
        "        property string name: model.display\n"
        "        Image { id: preview; source: model.thumbnail; sourceSize: Qt.size(64, 64); asynchronous: true }\n"
        "    }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    view->setProperty("model", QVariant::fromValue(m_model));
    auto *items = qobject_cast<QAbstractItemModel *>(m_model);
    QTRY_COMPARE(view->property("count").toInt(), items->rowCount());

    // itemAtIndex() gives null for a row that has no delegate, so such rows are passed over.
    auto delegateNamed = [&](const QString &name) -> QQuickItem * {
        for (int index = 0; index < items->rowCount(); ++index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(view.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            if (item && item->property("name").toString() == name) {
                return item;
            }
        }
        return nullptr;
    };
    QQuickItem *wide = delegateNamed(QStringLiteral("wide.png"));
    QQuickItem *notes = delegateNamed(QStringLiteral("notes.txt"));
    QVERIFY(wide && notes);
    // Ready, Null, Loading, Error in QML's numbering.
    QTRY_COMPARE_WITH_TIMEOUT(wide->property("status").toInt(), 1, PreviewTimeout);
    // 0 is Image.Null: an empty source loads nothing, and this is the state in which a theme goes
    // on showing its icon.
    QCOMPARE(notes->property("status").toInt(), 0);
    // 64x16 in the item's own units, made of twice as many pixels under the scale factor.
    QCOMPARE(wide->property("previewWidth").toReal(), 64.0);
    QCOMPARE(wide->property("previewHeight").toReal(), 16.0);
    // 64 units at scale factor 2 are 128 pixels, which still fits the cache's normal size; a
    // larger request would be found under large.
    const QString cached = cachedPreviewPath(m_files + QStringLiteral("/wide.png"), QStringLiteral("normal"));
    QVERIFY(QFileInfo::exists(cached));
}

// Two rounds on one red image. The first, in an engine that is then destroyed, must write the
// cache file. That file is then replaced by a magenta one, and the second round must show magenta,
// which can come from nowhere but the cache.
void ThumbnailTest::cacheWrittenAndReused()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    const QString folder = makeFolder(QStringLiteral("cache"));
    const QString path = folder + QStringLiteral("/photo.png");
    QVERIFY(solidImage(800, 200, Qt::red).save(path));
    const QString cached = cachedPreviewPath(path, QStringLiteral("normal"));
    QVERIFY(!QFileInfo::exists(cached));
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
        QObject *model = createModel(engine, folder);
        QVERIFY(model);
        // The arguments are evaluated before request() runs, and reading the role is what adds the
        // provider to this new engine.
        Preview preview = request(engine, thumbnailOf(qobject_cast<QAbstractItemModel *>(model), QStringLiteral("photo.png")), QSize(128, 128));
        QVERIFY(preview.wait());
        QVERIFY(isClose(centre(preview.image()), Qt::red));
    }
    // The cache file names the source by its URI and modification time (Thumb::URI, Thumb::MTime).
    QImage entry(cached);
    QVERIFY(!entry.isNull());
    // 800x200 fitted into 128x128: the width sets the scale, and 200 x 128 / 800 is 32.
    QCOMPARE(entry.size(), QSize(128, 32));
    QCOMPARE(entry.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
    QCOMPARE(entry.text(QStringLiteral("Thumb::MTime")).toLongLong(), QFileInfo(path).lastModified().toSecsSinceEpoch());

    // Mark the cached preview: what a second model shows is then either the cache's or new.
    QImage marked = solidImage(128, 32, Qt::magenta).convertToFormat(QImage::Format_ARGB32);
    // The texts tie a cached preview to its source. Without the right URI and time the marked file
    // would count as stale and be made anew, and the test would see red.
    for (const QString &key : entry.textKeys()) {
        marked.setText(key, entry.text(key));
    }
    QVERIFY(marked.save(cached, "PNG"));
    // Compared at the end: an unchanged time shows that the second round only read the file.
    const QDateTime written = QFileInfo(cached).lastModified();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QObject *model = createModel(engine, folder);
    QVERIFY(model);
    Preview preview = request(engine, thumbnailOf(qobject_cast<QAbstractItemModel *>(model), QStringLiteral("photo.png")), QSize(128, 128));
    QVERIFY(preview.wait());
    QVERIFY2(isClose(centre(preview.image()), Qt::magenta), qPrintable(centre(preview.image()).name()));
    QCOMPARE(QFileInfo(cached).lastModified(), written);
}

// Follows a file through a change of content: the model has to give the row a new URL by itself,
// and the preview behind that URL must show the new colour and not the cached red.
void ThumbnailTest::changedFileGetsNewPreview()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    const QString folder = makeFolder(QStringLiteral("changing"));
    const QString path = folder + QStringLiteral("/changing.png");
    QVERIFY(solidImage(300, 300, Qt::red).save(path));
    // The id holds whole seconds. Without this shift the rewrite below could fall into the same
    // second and leave the URL as it was.
    setModified(path, QDateTime::currentDateTime().addSecs(-100));
    QObject *model = createModel(*m_engine, folder);
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    const QUrl before = thumbnailOf(items, QStringLiteral("changing.png"));
    Preview first = request(*m_engine, before, QSize(128, 128));
    QVERIFY(first.wait());
    QVERIFY(isClose(centre(first.image()), Qt::red));

    QVERIFY(solidImage(300, 300, Qt::green).save(path));
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailOf(items, QStringLiteral("changing.png")) != before, ChangeTimeout);
    Preview second = request(*m_engine, thumbnailOf(items, QStringLiteral("changing.png")), QSize(128, 128));
    QVERIFY(second.wait());
    QVERIFY2(isClose(centre(second.image()), Qt::green), qPrintable(centre(second.image()).name()));
    // The model's parent is the shared engine, which would otherwise keep it for the rest of the
    // run.
    delete model;
}

// Cancels one of two requests with no wait in between, so that its job has hardly had a chance to
// start, and checks that the neighbour is not affected.
void ThumbnailTest::cancelledBeforeStart()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    const QString folder = makeFolder(QStringLiteral("cancelled"));
    QVERIFY(solidImage(500, 500, Qt::red).save(folder + QStringLiteral("/dropped.png")));
    QVERIFY(solidImage(500, 500, Qt::blue).save(folder + QStringLiteral("/kept.png")));
    QObject *model = createModel(*m_engine, folder);
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    Preview dropped = request(*m_engine, thumbnailOf(items, QStringLiteral("dropped.png")), QSize(128, 128));
    Preview kept = request(*m_engine, thumbnailOf(items, QStringLiteral("kept.png")), QSize(128, 128));
    // As QML does when a delegate goes before its image arrived: the answer still comes.
    dropped.response->cancel();
    QVERIFY(dropped.wait());
    // A cancelled request ends like a failed one: finished is emitted and there is an error text.
    QVERIFY(!dropped.response->errorString().isEmpty());
    QVERIFY(kept.wait());
    QCOMPARE(kept.response->errorString(), QString());
    QVERIFY(QFileInfo::exists(cachedPreviewPath(folder + QStringLiteral("/kept.png"), QStringLiteral("normal"))));
    // Checked after kept.png is done, so that the absence is not just a matter of looking too
    // early.
    QVERIFY(!QFileInfo::exists(cachedPreviewPath(folder + QStringLiteral("/dropped.png"), QStringLiteral("normal"))));
    delete model;
}

// Cancels while KIO is at work. Of the 40 files fewer than 40 / 4 = 10 may end up in the cache,
// which leaves room for the first ones done and for those the worker had already begun.
void ThumbnailTest::cancelledInJob()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    constexpr int count = 40;
    const QString folder = makeFolder(QStringLiteral("cancelled-in-job"));
    for (int index = 0; index < count; ++index) {
        QVERIFY(noiseImage(600, 400).save(QStringLiteral("%1/image%2.png").arg(folder).arg(index, 2, 10, QLatin1Char('0'))));
    }
    QObject *model = createModel(*m_engine, folder);
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    std::vector<Preview> previews;
    for (int index = 0; index < count; ++index) {
        previews.push_back(request(*m_engine, thumbnailOf(items, QStringLiteral("image%1.png").arg(index, 2, 10, QLatin1Char('0'))), QSize(128, 128)));
    }
    // Once the first preview is there the jobs are running: the rest is scrolled away.
    QVERIFY(waitFor(
        [&] {
            return std::any_of(previews.cbegin(), previews.cend(), [](const Preview &preview) {
                return !preview.finished->isEmpty();
            });
        },
        PreviewTimeout));
    for (Preview &preview : previews) {
        // Requests already answered are left alone. The others must still emit finished after the
        // cancel, which the next loop waits for.
        if (preview.finished->isEmpty()) {
            preview.response->cancel();
        }
    }
    for (Preview &preview : previews) {
        QVERIFY(preview.wait());
    }
    // Long enough for KIO to finish every file still in a job: it takes milliseconds each.
    QTest::qWait(3000);
    int made = 0;
    for (int index = 0; index < count; ++index) {
        made +=
            QFileInfo::exists(cachedPreviewPath(QStringLiteral("%1/image%2.png").arg(folder).arg(index, 2, 10, QLatin1Char('0')), QStringLiteral("normal")));
    }
    // The files the worker was on when the rest was cancelled may still be made; no more.
    QVERIFY2(made < count / 4, qPrintable(QString::number(made)));
    delete model;
}

// The model offers a URL for any file that looks like an image, so a failure shows only when a
// thumbnailer has run. The row must then drop its URL and announce the change, or views would keep
// an Image that cannot load.
void ThumbnailTest::failedPreviewEmptiesThumbnail()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // A folder of its own: a file whose preview failed before (the other tests' views show
    // the shared folder's garbage.png) has an empty thumbnail from the start.
    const QString folder = makeFolder(QStringLiteral("failing"));
    writeFile(QDir(folder).filePath(QStringLiteral("garbage.png")), "This is not a PNG image at all.\n");
    // Deleting the model takes it out of its parent's children, so the engine does not delete it a
    // second time.
    std::unique_ptr<QObject> model(createModel(*m_engine, folder));
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model.get());
    const QUrl thumbnail = thumbnailOf(items, QStringLiteral("garbage.png"));
    QVERIFY(!thumbnail.isEmpty());
    // Set up before the request, so that the change notice cannot be missed.
    QSignalSpy changed(items, &QAbstractItemModel::dataChanged);
    Preview preview = request(*m_engine, thumbnail, QSize(128, 128));
    QVERIFY(preview.wait());
    QVERIFY(!preview.response->errorString().isEmpty());
    // The row says so, and its view shows the icon from now on.
    QTRY_VERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &arguments) {
        // Arguments 0 and 2 of dataChanged are the top left index and the list of roles. The row
        // has to be the first one of the change, and the list must name the role explicitly.
        return arguments.at(0).toModelIndex().data(Qt::DisplayRole).toString() == QLatin1String("garbage.png")
            && qvariant_cast<QVector<int>>(arguments.at(2)).contains(ThumbnailRole);
    }));
    QVERIFY(thumbnailOf(items, QStringLiteral("garbage.png")).isEmpty());
}

// Ids as a QML author could write them by hand. With mayPreview false the provider must refuse;
// with true it may either fail or deliver, because decoders differ in what they make of damaged
// files.
void ThumbnailTest::badInput_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("mayPreview");

    // Builds a well-formed id of the same shape as the model's, with a made-up time of 1, so that
    // the row is about the file it names.
    const auto id = [this](const QString &name) -> QString {
        return QStringLiteral("1/")
            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(QUrl::fromLocalFile(m_files + QLatin1Char('/') + name).toEncoded())));
    };
    QTest::newRow("empty id") << QString() << false;
    QTest::newRow("no time") << QStringLiteral("nonsense") << false;
    QTest::newRow("no URL") << QStringLiteral("12/") << false;
    // The URL part is well formed, which leaves the x before the slash as the thing to refuse.
    QTest::newRow("time not a number") << QStringLiteral("x/file%3A%2F%2F%2Fetc%2Fhostname") << false;
    QTest::newRow("relative URL") << QStringLiteral("12/picture.png") << false;
    // wide.png has a preview under its plain path; here the detour through folder/.. makes the
    // difference.
    QTest::newRow("path not in normal form") << id(QStringLiteral("folder/../wide.png")) << false;
    QTest::newRow("missing file") << id(QStringLiteral("gone.png")) << false;
    QTest::newRow("FIFO") << id(QStringLiteral("pipe.png")) << false;
    QTest::newRow("device") << id(QStringLiteral("device.png")) << false;
    QTest::newRow("dangling link") << id(QStringLiteral("dangling.png")) << false;
    QTest::newRow("text file, plugin not enabled") << id(QStringLiteral("notes.txt")) << false;
    QTest::newRow("truncated PNG") << id(QStringLiteral("truncated.png")) << true;
    QTest::newRow("truncated JPEG") << id(QStringLiteral("truncated.jpg")) << true;
    QTest::newRow("20000x20000 PNG") << id(QStringLiteral("huge.png")) << true;
}

// Whatever the id, the request has to end in time and without holding up the GUI thread. The
// refused ids are tested even without the worker, since they should not get as far as needing it.
void ThumbnailTest::badInput()
{
    QFETCH(QString, id);
    QFETCH(bool, mayPreview);
    if (!workerInstalled() && mayPreview) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    // Started before the request, so that time spent inside requestImageResponse() counts too.
    HangMeter meter;
    Preview preview = request(*m_engine, id, QSize(128, 128));
    QVERIFY(preview.response);
    QVERIFY(preview.wait());
    if (!mayPreview) {
        QVERIFY(!preview.response->errorString().isEmpty());
        QVERIFY(preview.image().isNull());
    } else if (preview.response->errorString().isEmpty()) {
        const QImage image = preview.image();
        // A decoder may deliver the readable part of a damaged file, which then still has to fit
        // the box.
        QVERIFY(image.width() <= 128 && image.height() <= 128);
    }
    QVERIFY2(meter.longest() < HangLimit, qPrintable(QString::number(meter.longest())));
}

// Changes three of eight files while their requests are open. Whether a file is read before or
// after its swap is a matter of timing, so no particular picture or error is expected: the
// requests must end, the GUI thread must keep running and the model must catch up.
void ThumbnailTest::replacedWhilePreviewed()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    constexpr int count = 8;
    const QString folder = makeFolder(QStringLiteral("replaced"));
    const auto pathOf = [&folder](int index) {
        return QStringLiteral("%1/image%2.png").arg(folder).arg(index);
    };
    for (int index = 0; index < count; ++index) {
        QVERIFY(noiseImage(1200, 900).save(pathOf(index)));
    }
    QObject *model = createModel(*m_engine, folder);
    QVERIFY(model);
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    HangMeter meter;
    std::vector<Preview> previews;
    for (int index = 0; index < count; ++index) {
        previews.push_back(request(*m_engine, thumbnailOf(items, QStringLiteral("image%1.png").arg(index)), QSize(128, 128)));
    }
    QVERIFY(previews.front().wait());
    // Swapped under the running job: another image, a FIFO, and a file that is gone.
    const QString fifo = folder + QStringLiteral("/fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // rename() replaces its target in one step, so image7.png is at any moment either the old
    // image or the FIFO, with no gap between. In the same way image6.png becomes the blue image,
    // and image5.png is then removed.
    QVERIFY(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(pathOf(count - 1)).constData()) == 0);
    QVERIFY(solidImage(100, 100, Qt::blue).save(folder + QStringLiteral("/other.png")));
    QVERIFY(::rename(QFile::encodeName(folder + QStringLiteral("/other.png")).constData(), QFile::encodeName(pathOf(count - 2)).constData()) == 0);
    QVERIFY(QFile::remove(pathOf(count - 3)));
    for (Preview &preview : previews) {
        QVERIFY(preview.wait());
    }
    QVERIFY2(meter.longest() < HangLimit, qPrintable(QString::number(meter.longest())));
    // The FIFO's row is listed again as what it is now: no thumbnail.
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailOf(items, QStringLiteral("image%1.png").arg(count - 1)).isEmpty(), ChangeTimeout);
    delete model;
}

// Flicks through 20000 rows as a user would and checks three things: the rows in view at the end
// are served without waiting for those scrolled past, the event loop never stops for long, and
// most files are not previewed at all.
void ThumbnailTest::scrolledEndToEnd()
{
    if (!workerInstalled()) {
        QSKIP(qPrintable(noWorkerReason()));
    }
    constexpr int count = 20000;
    const QString folder = makeFolder(QStringLiteral("many"));
    QByteArray tiny;
    {
        QBuffer buffer(&tiny);
        buffer.open(QIODevice::WriteOnly);
        solidImage(48, 32, Qt::red).save(&buffer, "PNG");
    }
    for (int index = 0; index < count; ++index) {
        // Five digits, image00000 to image19999, so that sorting by name gives the order of the
        // index.
        writeFile(QStringLiteral("%1/image%2.png").arg(folder).arg(index, 5, 10, QLatin1Char('0')), tiny);
    }
    QQmlComponent component(m_engine.get());
    // A height of 400 with rows of 20 shows 20 rows at a time, the figure that lastRowsReady
    // relies on.
    component.setData("import QtQuick 2.15\nimport org.corvanta 1.0\n"
                      "ListView {\n"
                      "    width: 300; height: 400\n"
                      "    model: DirModel { url: \""
                          + QUrl::fromLocalFile(folder).toEncoded()
                          + "\"; sortField: DirModel.Name }\n"
                            "    delegate: Image {\n"
                            "        width: 300; height: 20\n"
                            "        source: model.thumbnail; sourceSize: Qt.size(20, 20); asynchronous: true\n"
                            "    }\n"
                            "}\n",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    auto *model = qvariant_cast<QAbstractItemModel *>(view->property("model"));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), count, ListingTimeout);

    HangMeter meter;
    // A flick through the whole folder: each step shows new rows and drops the ones before.
    for (int row = 0; row < count; row += 200) {
        // Mode 0 is ListView.Beginning. Steps of 200 rows, ten screens each, make 100 stops, and
        // the 5 ms at each let requests go out before their delegates are dropped again.
        QMetaObject::invokeMethod(view.get(), "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        QTest::qWait(5);
    }
    QMetaObject::invokeMethod(view.get(), "positionViewAtEnd");
    // The last rows, the ones in view, arrive in spite of the thousands asked for before.
    const auto lastRowsReady = [&] {
        QQuickItem *last = nullptr;
        QMetaObject::invokeMethod(view.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, count - 1));
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(view.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, count - 20));
        // Status 1 is Image.Ready. With 20 rows in view the first is 20000 - 20 = 19980 and the
        // last 19999. Either pointer is null while its row has no delegate, so both are tested
        // before use.
        return last && first && last->property("status").toInt() == 1 && first->property("status").toInt() == 1;
    };
    QVERIFY(waitFor(lastRowsReady, PreviewTimeout));
    QVERIFY2(meter.longest() < HangLimit, qPrintable(QString::number(meter.longest())));
    // Rows scrolled past were cancelled: only a small part of the folder was ever previewed.
    const int made = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/normal")).count();
    // The limit is 20000 / 5 = 4000. The folder also holds normal-size previews from earlier
    // tests, and count() includes the entries . and .., but these are few beside the limit.
    QVERIFY2(made < count / 5, qPrintable(QString::number(made)));
    qDebug() << made << "of" << count << "rows were previewed";
}

// The order matters: the sandbox sets the environment, then settings and scale factor follow, and
// the application comes after them because Qt reads these while it starts. Locals are destroyed in
// reverse, so the temporary folder outlives the application and the test with its engine.
int main(int argc, char **argv)
{
    TestSandbox sandbox;
    // Written before anything reads the configuration.
    writeFile(sandbox.root() + QStringLiteral("/config/kdeglobals"), previewSettings);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(ScaleFactor));
    QApplication app(argc, argv);
    ThumbnailTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "thumbnailtest.moc"
