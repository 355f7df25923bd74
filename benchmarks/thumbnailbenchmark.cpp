// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "thumbnailbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStorageInfo>
#include <QtEndian>

#include <memory>

namespace
{
// Measures how quickly a grid shows its first screenful of photo previews, and how much memory it
// takes to page through the whole folder, for our directory model against Qt's Image over
// FolderListModel. The parent writes the photos, then starts a child process for each measurement;
// childArguments() passes the task on the command line and the cache and settings folders in the
// environment. In the child, runChild() builds the grid, waits until the delegates show their
// images and returns its figures as text. The parent collects these in two contests, one for time
// and one for memory, and reports the medians.
constexpr int photoCount = 2000;
// Distinct pictures; the folder holds copies of them under 2,000 names.
constexpr int pictureCount = 50;
constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
constexpr int columns = 8;
constexpr int rows = 5;
// 8 columns by 5 rows make 40 previews, so the 2000 photos fill exactly 50 pages.
constexpr int screenful = columns * rows;
// Used for the wording of the report; gridQml() has 128 written out in its text, so the two must
// be changed together.
constexpr int previewSize = 128;
constexpr int cellSize = 136;
// Limits each wait on its own, the first screenful and then every page, not the child's whole run.
constexpr int timeoutMs = 120000;

// A camera's JPEG carries a 160x120 preview of itself in its Exif data; ours do too.
void appendLittle16(QByteArray &data, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data.append(bytes, 2);
}

void appendLittle32(QByteArray &data, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

// Adds one directory entry of 2 + 2 + 4 + 4 = 12 bytes, the size that the offsets in
// withExifPreview() count on. A 16-bit value must stand at the front of the four-byte value field;
// little-endian order sees to that, as 1 is stored as 01 00 00 00.
void appendEntry(QByteArray &data, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    appendLittle16(data, tag);
    appendLittle16(data, type);
    appendLittle32(data, count);
    appendLittle32(data, value);
}

QByteArray withExifPreview(const QByteArray &jpeg, const QByteArray &preview)
{
    // TIFF header, IFD0 with the orientation, IFD1 pointing at the preview, then the preview.
    QByteArray tiff("II*\0", 4);
    // Offsets count from the start of the TIFF header, not of the file. IFD0 follows the 8 header
    // bytes directly.
    appendLittle32(tiff, 8);
    appendLittle16(tiff, 1);
    appendEntry(tiff, 0x0112, 3, 1, 1);
    // Header 8, entry count 2, one entry of 12 and the 4-byte link to the next directory: IFD1
    // starts at 26.
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    appendLittle32(tiff, ifd1);
    // 26 + 2 + 3 * 12 + 4 = 68, where the preview's bytes begin. Adding an entry to either
    // directory means changing these sums too.
    const quint32 previewOffset = ifd1 + 2 + 3 * 12 + 4;
    appendLittle16(tiff, 3);
    // The three entries say that the preview is JPEG data, where it starts and how many bytes it
    // has.
    appendEntry(tiff, 0x0103, 3, 1, 6);
    appendEntry(tiff, 0x0201, 4, 1, previewOffset);
    appendEntry(tiff, 0x0202, 4, 1, quint32(preview.size()));
    // A link of zero ends the chain of directories.
    appendLittle32(tiff, 0);
    tiff += preview;
    // The segment's length counts its own 2 bytes, the 6 of the Exif mark and the TIFF data, but
    // not the marker before it. It has to fit in 16 bits, so with 68 bytes of directories the
    // preview may take at most 65535 - 8 - 68 = 65459 bytes.
    const int length = 2 + 6 + tiff.size();
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    segment.append("Exif\0\0", 6);
    segment += tiff;
    // The segment goes right after the two bytes that open every JPEG and before the rest of the
    // file, which stays as it was.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray encode(const QImage &image, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return data;
}

// A 12-megapixel photo, a phone camera's size: a gradient with shapes, enough detail for real decoding work.
QByteArray photo(int index)
{
    // The new image's pixels are uninitialised until the gradient covers them all. Colours and
    // shapes follow from the index alone, so every run of the benchmark decodes the same pictures.
    QImage image(photoWidth, photoHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    // The factors spread the hues: picture 1 runs from hue 37 to 61, picture 10 from 370 % 360 =
    // 10 to 610 % 360 = 250.
    gradient.setColorAt(0, QColor::fromHsv(index * 37 % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv(index * 61 % 360, 120, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int shape = 0; shape < 300; ++shape) {
        painter.setPen(QPen(QColor::fromHsv((shape * 23 + index * 7) % 360, 220, 240), 3));
        painter.setBrush(QColor::fromHsv((shape * 41 + index * 11) % 360, 160, 200, 120));
        painter.drawEllipse((shape * 97 + index * 31) % photoWidth, (shape * 53 + index * 17) % photoHeight, 40 + shape % 160, 30 + shape % 120);
    }
    // The painter must be done with the image before it is scaled and encoded.
    painter.end();
    // 4000x3000 and 160x120 have the same 4:3 shape, so the preview fills the full 160x120.
    const QImage preview = image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return withExifPreview(encode(image, 88), encode(preview, 80));
}

// Both grids share the layout and the delegate and differ only in import, model and image source.
// The alias "files" lets runChild() reach either model by the same name.
QByteArray gridQml(bool ours)
{
    const QByteArray model =
        ours ? "DirModel { id: files; sortField: DirModel.Name }" : "FolderListModel { id: files; sortField: FolderListModel.Name; showDirs: false }";
    const QByteArray source = ours ? "model.thumbnail" : "model.fileUrl";
    const QByteArray import = ours ? "import org.corvanta 1.0\n" : "import Qt.labs.folderlistmodel 2.12\n";
    // One pixel short of six rows: the sixth would start at the bottom edge and be made too.
    return "import QtQuick 2.15\n" + import + "GridView {\n    width: " + QByteArray::number(columns * cellSize) + "; height: " + QByteArray::number(rows * cellSize - 1)
        + "\n    cellWidth: " + QByteArray::number(cellSize) + "; cellHeight: " + QByteArray::number(cellSize)
        + "\n    cacheBuffer: 0\n    property alias files: files\n    model: " + model
        + "\n    delegate: Image {\n        width: 128; height: 128; fillMode: Image.PreserveAspectFit; asynchronous: true\n        sourceSize: Qt.size(128, 128)\n        source: "
        + source + "\n    }\n}\n";
}

// Whether the delegates of rows [first, first + screenful) all show their image; -1 for an error.
int screenStatus(QObject *grid, int first, int count)
{
    const int last = std::min(first + screenful, count);
    for (int row = first; row < last; ++row) {
        QQuickItem *item = nullptr;
        // Called by name, since GridView's C++ class is not public. A row without a delegate yet
        // gives a null item, which counts as still loading.
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        const int status = item ? item->property("status").toInt() : 0;
        // In QML's Image, status 1 is Ready and 3 is Error. The loop stops at the first row that
        // isn't ready, so an error further down is seen only when the rows before it are done.
        if (status == 3) {
            return -1;
        }
        if (status != 1) {
            return 0;
        }
    }
    return 1;
}
}

ThumbnailBenchmark::ThumbnailBenchmark(BenchReport &report)
    : m_report(report)
    // On the program's disk: a tmpfs would list and read differently from a real one.
    , m_root(QCoreApplication::applicationDirPath() + QStringLiteral("/thumbnail-bench-XXXXXX"))
{
}

QString ThumbnailBenchmark::freshCache()
{
    const QString path = m_root.filePath(QStringLiteral("cache-%1").arg(++m_caches));
    QDir().mkpath(path);
    return path;
}

bool ThumbnailBenchmark::makePhotos()
{
    m_photos = m_root.filePath(QStringLiteral("photos"));
    QDir().mkpath(m_photos);
    for (int picture = 0; picture < pictureCount; ++picture) {
        const QByteArray data = photo(picture);
        // Each picture is encoded once and written 40 times: picture 0 goes to 0, 50, 100 and so
        // on to 1950. Neighbours differ, and as a screenful of 40 is smaller than the 50 pictures,
        // no page shows one twice.
        for (int copy = picture; copy < photoCount; copy += pictureCount) {
            // Four digits with leading zeros make the order by name the order by number.
            QFile file(QStringLiteral("%1/photo-%2.jpg").arg(m_photos).arg(copy, 4, 10, QLatin1Char('0')));
            // A short write, as on a full disk, counts as a failure too, so no cut-off photo is
            // measured.
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
                return false;
            }
        }
    }
    return true;
}

// Besides building the list, this changes the environment of the calling process, which the child
// inherits. It therefore has to be called anew for each child, and run() puts the old values back.
QStringList ThumbnailBenchmark::childArguments(const QString &kind, const QString &contestant, const QString &cache)
{
    // The child's thumbnail cache and (empty, so KIO's defaults) preview settings.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
    return {QStringLiteral("--child"), QStringLiteral("thumbnails"), kind, contestant, m_photos};
}

qint64 ThumbnailBenchmark::child(const QString &kind, const QString &contestant, const QString &cache)
{
    return BenchSupport::runChild(childArguments(kind, contestant, cache));
}

qint64 ThumbnailBenchmark::scroll(const QString &contestant, qint64 *growth)
{
    const QList<qint64> figures = BenchSupport::runChildFigures(childArguments(QStringLiteral("scroll"), contestant, freshCache()));
    // The growth, then the peak.
    if (figures.size() != 2) {
        *growth = -1;
        return -1;
    }
    *growth = figures.constFirst();
    return figures.constLast();
}

void ThumbnailBenchmark::run()
{
    if (!m_root.isValid()) {
        m_report.addNote(QStringLiteral("thumbnails: no folder next to the program"));
        return;
    }
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(m_root.filePath(QStringLiteral("config")));
    if (!makePhotos()) {
        m_report.addNote(QStringLiteral("thumbnails: the photos could not be written"));
        return;
    }
    const QStorageInfo disk(m_photos);
    m_report.addNote(
        QStringLiteral("thumbnails: %1 photos of %2x%3 (JPEG with an Exif preview, %4 KiB each) on %5 (%6)")
            .arg(photoCount)
            .arg(photoWidth)
            .arg(photoHeight)
            .arg(QFileInfo(m_photos + QStringLiteral("/photo-0000.jpg")).size() / 1024)
            .arg(disk.fileSystemType().isEmpty() ? QStringLiteral("a file system not named in the mount table") : QString::fromLatin1(disk.fileSystemType()),
                 m_photos));

    // The warm cache is filled by a run of its own; each cold run gets an empty one.
    const QString warm = freshCache();
    Contest screen;
    const int cold = screen.add(QStringLiteral("ours, cold cache"), [this] {
        return child(QStringLiteral("first"), QStringLiteral("ours"), freshCache());
    });
    const int warmed = screen.add(QStringLiteral("ours, warm cache"), [this, &warm] {
        return child(QStringLiteral("first"), QStringLiteral("ours"), warm);
    });
    const int peer = screen.add(QStringLiteral("Qt Image"), [this] {
        return child(QStringLiteral("first"), QStringLiteral("peer"), freshCache());
    });
    // The targets 1.0 and 0.2, and 0.5 for the memory contest, are given again in the report rows
    // below; both places must agree.
    screen.compare(cold, peer, 1.0);
    screen.compare(warmed, peer, 0.2);
    const bool screenOk = screen.run();
    Contest memory;
    memory.setWarmUp(false);
    qint64 oursGrowth = -1;
    qint64 peerGrowth = -1;
    const int oursMemory = memory.add(QStringLiteral("ours"), [this, &oursGrowth] {
        return scroll(QStringLiteral("ours"), &oursGrowth);
    });
    const int peerMemory = memory.add(QStringLiteral("Qt Image"), [this, &peerGrowth] {
        return scroll(QStringLiteral("peer"), &peerGrowth);
    });
    // These read what the run before has measured.
    const int oursPaging = memory.add(QStringLiteral("ours, paging"), [&oursGrowth] {
        return oursGrowth;
    });
    const int peerPaging = memory.add(QStringLiteral("Qt Image, paging"), [&peerGrowth] {
        return peerGrowth;
    });
    memory.compare(oursMemory, peerMemory, 0.5);
    const bool memoryOk = memory.run(3, 5);
    // Restored before any result is looked at, so a failed contest can't skip it. A variable that
    // was unset comes back empty, which the XDG base directory rules treat the same.
    qputenv("XDG_CACHE_HOME", savedCache);
    qputenv("XDG_CONFIG_HOME", savedConfig);

    const QString against = QStringLiteral("Qt Image, sourceSize 128 (FolderListModel)");
    if (!screenOk) {
        m_report.addNote(QStringLiteral("thumbnails, first screenful: a child failed (are kio-extras and qml-module-qt-labs-folderlistmodel installed?)"));
    } else {
        const QString workload = QStringLiteral("first screenful: %1 previews at %2 px of %3 photos").arg(screenful).arg(previewSize).arg(photoCount);
        m_report.add(workload + QStringLiteral(", cold cache"),
                     screen.median(cold),
                     against,
                     screen.median(peer),
                     BenchReport::Nanoseconds,
                     1.0,
                     screen.repetitions());
        m_report.add(workload + QStringLiteral(", warm cache"),
                     screen.median(warmed),
                     against,
                     screen.median(peer),
                     BenchReport::Nanoseconds,
                     0.2,
                     screen.repetitions());
    }
    // The two contests are judged apart: a failure in the first still lets the memory rows be
    // reported.
    if (!memoryOk) {
        m_report.addNote(QStringLiteral("thumbnails, memory: a child failed"));
        return;
    }
    m_report.add(QStringLiteral("paging a grid of 128 px previews through %1 photos, peak RSS").arg(photoCount),
                 memory.median(oursMemory),
                 against,
                 memory.median(peerMemory),
                 BenchReport::KiB,
                 0.5,
                 memory.repetitions());
    m_report.add(QStringLiteral("paging through %1 photos, peak RSS over RSS at the first screenful").arg(photoCount),
                 memory.median(oursPaging),
                 against,
                 memory.median(peerPaging),
                 BenchReport::KiB,
                 BenchReport::noTarget,
                 memory.repetitions());
}

// Runs in the child process. The text returned is elapsed nanoseconds for "first", otherwise
// growth and peak in KiB, in the order that scroll() reads them; an empty string means failure.
QString ThumbnailBenchmark::runChild(const QStringList &arguments)
{
    const QString kind = arguments.value(0);
    const bool ours = arguments.value(1) == QLatin1String("ours");
    const QString folder = arguments.value(2);
    // Offscreen has no OpenGL: both grids are drawn by Qt Quick's software renderer.
    qputenv("QT_QUICK_BACKEND", "software");
    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    QQmlComponent component(&engine);
    component.setData(gridQml(ours), QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *grid = qobject_cast<QQuickItem *>(object.get());
    if (!grid) {
        return QString();
    }
    // Shown in a window, as a theme shows it.
    QQuickWindow window;
    window.resize(columns * cellSize, rows * cellSize);
    // This gives the grid a visual parent only; the unique_ptr still owns it. The window is
    // declared later and so goes first, and the engine outlives both.
    grid->setParentItem(window.contentItem());
    window.show();
    QObject *files = qvariant_cast<QObject *>(grid->property("files"));

    QElapsedTimer timer;
    // Started after the grid and window exist, so loading the QML is not part of the time.
    timer.start();
    files->setProperty(ours ? "url" : "folder", QUrl::fromLocalFile(folder));
    int status = 0;
    const bool shown = BenchSupport::waitUntil(
        [&] {
            status = screenStatus(grid, 0, photoCount);
            // Waits for the whole listing as well as the images, so the time covers all 2000 rows.
            // An error also ends the wait once the rows are there, and is sorted out below.
            return status != 0 && grid->property("count").toInt() == photoCount;
        },
        timeoutMs);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!shown || status < 0) {
        return QString();
    }
    if (kind == QLatin1String("first")) {
        return QString::number(elapsed);
    }
    // What paging adds: both grids have loaded their libraries and shown a screenful by now.
    const qint64 shownKiB = BenchSupport::residentKiB();
    // Page by page, as a user looks through the folder, each page shown before the next.
    // Moved from the event loop, as a theme's key handler moves it: the delegates it lets go
    // are deleted later, and processEvents() never runs a deletion posted outside any event.
    for (int first = screenful; first < photoCount; first += screenful) {
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Qt::QueuedConnection, Q_ARG(int, first), Q_ARG(int, 0));
        if (!BenchSupport::waitUntil(
                [&] {
                    // Until the queued move has run, the new rows have no delegates and the status
                    // is 0, so the page before can't end this wait.
                    status = screenStatus(grid, first, photoCount);
                    return status != 0;
                },
                timeoutMs)
            || status < 0) {
            return QString();
        }
    }
    const qint64 peakKiB = BenchSupport::peakResidentKiB();
    if (shownKiB < 0 || peakKiB < 0) {
        return QString();
    }
    // With 150000 KiB at the first screenful and a peak of 210000 this gives "60000 210000". The
    // peak is the process's highest value since it started, so it can't be below what the first
    // screenful needed.
    return QStringLiteral("%1 %2").arg(peakKiB - shownKiB).arg(peakKiB);
}
