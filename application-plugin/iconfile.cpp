// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "iconfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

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
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const
    {
        return m_fd;
    }

private:
    int m_fd;
};

// The file's bytes, or a null array when it is no regular file of sane size.
QByteArray readRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // Not even opened when the name already points elsewhere: opening some devices acts.
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // O_NONBLOCK: should the name have become a FIFO since, open() does not wait for a writer;
    // fstat then tells what was really opened.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxFileSize) {
        return {};
    }
    QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(file.fd(), data.data() + done, size_t(data.size() - done));
        if (got <= 0) {
            break;
        }
        done += got;
    }
    data.truncate(done);
    return data;
}

// As Qt's SVG icon engine draws it: the whole picture fitted into the requested square.
QIcon svgIcon(QBuffer *buffer)
{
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
QIcon rasterIcon(QBuffer *buffer)
{
    QImageReader reader(buffer);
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
}

QIcon iconFromFile(const QString &path)
{
    QByteArray data = readRegularFile(path);
    if (data.isEmpty()) {
        return {};
    }
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    // QIcon picks its engine by the suffix in the same way.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        return svgIcon(&buffer);
    }
    return rasterIcon(&buffer);
}
