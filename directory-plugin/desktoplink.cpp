// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "desktoplink.h"

#include <KConfigGroup>
#include <KDesktopFile>

#include <QFile>
#include <QMimeDatabase>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Desktop entries are a few KiB; KIO reads a larger one whole, on the GUI thread.
constexpr qint64 maxDesktopFileSize = 1024 * 1024;

// Closes the descriptor when it goes out of scope.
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
}

DesktopLink::Target DesktopLink::follow(const QString &path)
{
    // KIO opens these as text whatever they hold.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String(".directory")) {
        return {};
    }
    // Opened without blocking (a FIFO waits for a writer otherwise), following a link as KIO does.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // The type as KIO's file worker finds it: by name, then by content.
    QFile content;
    if (!content.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, &content);
    if (!type.inherits(QStringLiteral("application/x-desktop")) || type.name() == QLatin1String("application/x-theme")) {
        return {};
    }
    if (info.st_size > maxDesktopFileSize) {
        return {QUrl(), QObject::tr("%1 is too large to be a desktop entry.").arg(path)};
    }

    // Read as KIO's open job reads it.
    const KDesktopFile desktopFile(path);
    if (!desktopFile.desktopGroup().hasKey("Type") || !desktopFile.hasLinkType()) {
        return {};
    }
    const QString url = desktopFile.readUrl();
    if (url.isEmpty()) {
        return {};
    }
    return {QUrl::fromUserInput(url), QString()};
}
