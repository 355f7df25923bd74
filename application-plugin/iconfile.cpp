// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "iconfile.h"

#include "gzipinflate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The largest icons that themes and applications ship are 512 or 1024 pixels wide and a few
// hundred kilobytes big. Four times that side leaves room for any real icon, and an image of
// 4096 x 4096 decodes in a fraction of a second into 64 MiB; a header declaring 23000 x 23000
// asks for 2 GiB and many seconds on the GUI thread.
constexpr int maxSide = 4096;
// The most read from a file, and the most that its gzip data may inflate to.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;
// The request the colorizer renders at: an SVG is drawn at this size, as its icon engine would.
constexpr int renderSize = 64;

bool isSaneSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= maxSide && size.height() <= maxSide;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        reset(-1);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const
    {
        return m_fd;
    }

    void reset(int fd)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

FileStamp stampOf(const struct stat &info)
{
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.mode = info.st_mode;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    stamp.changed = info.st_ctim.tv_sec;
    stamp.changedNanoseconds = info.st_ctim.tv_nsec;
    return stamp;
}

// Resolves the path's symlinks once, then enters each folder of the resolved path without
// following a symlink: @p folder holds the file's folder, @p name its name in it. A folder
// swapped for a symlink in the meantime fails the walk.
bool locate(const QString &path, Descriptor &folder, QByteArray &name)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!encoded.startsWith('/') || encoded.contains('\0')) {
        return false;
    }
    char *resolved = ::realpath(encoded.constData(), nullptr);
    if (!resolved) {
        return false;
    }
    const QList<QByteArray> parts = QByteArray(resolved).split('/');
    ::free(resolved);
    // The resolved path has no empty, "." or ".." segments; "/" itself names no file.
    if (parts.size() < 2 || parts.constLast().isEmpty()) {
        return false;
    }
    folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int i = 1; i < parts.size() - 1 && folder.fd() >= 0; ++i) {
        folder.reset(::openat(folder.fd(), parts.at(i).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    name = parts.constLast();
    return folder.fd() >= 0;
}

// Up to @p size bytes: a file may read shorter than it says (those under /sys do).
QByteArray readUpTo(int fd, qint64 size)
{
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += got;
    }
    data.truncate(done);
    return data;
}

// Qt's SVG reader loads the file that an <image> names (a FIFO there blocks it for good, a
// device is opened); only images held in the document itself, as data: URLs, are let through.
bool referencesOtherFiles(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("image")) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() == QLatin1String("href") && !attribute.value().trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
                return true;
            }
        }
    }
    // What cannot be read through cannot be checked.
    return xml.hasError();
}

bool isSvgFormat(const QByteArray &format)
{
    return format == "svg" || format == "svgz";
}

// As Qt's SVG icon engine draws it: the whole picture fitted into the requested square.
QIcon svgIcon(QBuffer *buffer)
{
    if (referencesOtherFiles(buffer->data())) {
        return {};
    }
    QImageReader reader(buffer, "svg");
    const QSize size = reader.size();
    if (!isSaneSize(size)) {
        return {};
    }
    reader.setScaledSize(size.scaled(renderSize, renderSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// As Qt's pixmap icon engine reads a file: every image in it, the best size picked later.
// All of them together get the pixels of one image of the largest size: a small file can
// hold thousands of large images.
QIcon rasterIcon(QBuffer *buffer, bool wasGzip)
{
    QImageReader reader(buffer);
    // Qt finds the format from the content, whatever the name says; of gzip data it reads SVG only.
    const bool isSvg = isSvgFormat(reader.format());
    if ((wasGzip && !isSvg) || (isSvg && referencesOtherFiles(buffer->data()))) {
        return {};
    }
    QIcon icon;
    qint64 pixelsLeft = qint64(maxSide) * maxSide;
    for (;;) {
        const QSize size = reader.size();
        if (!isSaneSize(size) || qint64(size.width()) * size.height() > pixelsLeft) {
            break;
        }
        QImage image;
        if (!reader.read(&image)) {
            break;
        }
        pixelsLeft -= qint64(size.width()) * size.height();
        icon.addPixmap(QPixmap::fromImage(image));
        // Qt's engine goes on only while the reader says that another image follows.
        if (!reader.jumpToNextImage()) {
            break;
        }
    }
    return icon;
}

QIcon decodeIcon(QByteArray data, const QString &suffix)
{
    const bool wasGzip = isGzip(data);
    if (wasGzip) {
        QByteArray inflated;
        // Inflated data that is gzip again would be inflated by Qt once more, without a bound.
        if (!inflateGzip(data, maxFileSize, &inflated) || isGzip(inflated)) {
            return {};
        }
        data = inflated;
    }
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    // QIcon picks its engine by the suffix in the same way.
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        return svgIcon(&buffer);
    }
    return rasterIcon(&buffer, wasGzip);
}
}

bool FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && mode == other.mode && size == other.size && modified == other.modified
        && modifiedNanoseconds == other.modifiedNanoseconds && changed == other.changed && changedNanoseconds == other.changedNanoseconds;
}

QString normalizedIconPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1String("/."))) {
        return {};
    }
    QString normalized;
    normalized.reserve(path.size());
    for (int start = 1; start < path.size();) {
        int end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0) {
            end = path.size();
        }
        const int length = end - start;
        if (length > 0 && !(length == 1 && path.at(start) == QLatin1Char('.'))) {
            normalized.append(QLatin1Char('/'));
            normalized.append(path.constData() + start, length);
        }
        start = end + 1;
    }
    return normalized;
}

bool stampIconFile(const QString &path, FileStamp *stamp)
{
    Descriptor folder;
    QByteArray name;
    struct stat info;
    if (!locate(path, folder, name) || ::fstatat(folder.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    *stamp = stampOf(info);
    return true;
}

IconFile readIconFile(const QString &path)
{
    IconFile file;
    Descriptor folder;
    QByteArray name;
    struct stat looked;
    // Not even opened unless it is a regular file: opening some devices acts, a FIFO blocks.
    if (!locate(path, folder, name) || ::fstatat(folder.fd(), name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(looked.st_mode)
        || looked.st_size > maxFileSize) {
        return file;
    }
    // O_NONBLOCK and the check of what was opened: should the name have become something else
    // since, open() does not wait for a FIFO's writer and nothing of it is read.
    const Descriptor opened(::openat(folder.fd(), name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (opened.fd() < 0 || ::fstat(opened.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != looked.st_dev || info.st_ino != looked.st_ino
        || info.st_size > maxFileSize) {
        return file;
    }
    const QByteArray data = readUpTo(opened.fd(), info.st_size);
    file.wasRead = true;
    file.stamp = stampOf(info);
    file.icon = decodeIcon(data, QFileInfo(path).suffix().toLower());
    return file;
}
