// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "benchsupport.h"

#include <KDirLister>
#include <KDirModel>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace BenchSupport
{
// Supplies the benchmarks with clocks, child processes and their surroundings. The timing
// functions start a clock, set off the work and mostly let waitUntil() turn the event loop until a
// condition holds; a timeout becomes -1 instead of a time. Measurements that need a fresh process
// go through runChildFigures(), which starts this same executable again and reads numbers from the
// last line it printed. The folder root is state of the whole process, so setFolderRoot() has to
// come before the folderTemplate() calls it is to affect.
qint64 median(QVector<qint64> values)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values.at(middle);
    }
    // An even count has no middle value, so the two around the middle are averaged in whole
    // numbers: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.
    return (values.at(middle - 1) + values.at(middle)) / 2;
}

void addBuildImportPath(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
}

// Errors are checked twice, since text that loads can still fail to make its object in create().
// The error string is written only on failure, and the caller owns the object returned.
QObject *createQml(QQmlEngine &engine, const QByteArray &qml, QQmlContext *context, QString *error)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    if (component.isError()) {
        if (error) {
            *error = component.errorString();
        }
        return nullptr;
    }
    QObject *object = component.create(context ? context : engine.rootContext());
    if (!object && error) {
        *error = component.errorString();
    }
    return object;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done()) {
        return true;
    }
    // The tick only makes sure the deadline is seen when nothing else happens.
    QTimer tick;
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

qint64 listDirectory(KDirModel *dirModel, const QAbstractItemModel &model, int count, int timeoutMs, const std::function<void()> &start)
{
    bool completed = false;
    // Connected before start(), so that a listing which completes inside that call is noticed too.
    const QMetaObject::Connection connection = QObject::connect(dirModel->dirLister(), qOverload<>(&KCoreDirLister::completed), [&completed] {
        completed = true;
    });
    QElapsedTimer timer;
    timer.start();
    start();
    const bool done = waitUntil(
        [&] {
            // Both are needed: the rows can reach the count before the lister reports its end, and
            // a proxy may fill only after it.
            return completed && model.rowCount() == count;
        },
        timeoutMs);
    const qint64 elapsed = timer.nsecsElapsed();
    // The lambda refers to a local variable, so the connection must not outlive this function.
    QObject::disconnect(connection);
    return done ? elapsed : -1;
}

qint64 typeInto(QObject *object, const char *property, const QStringList &texts, QVector<int> &counts)
{
    auto *proxy = qobject_cast<QAbstractItemModel *>(object);
    QQmlProperty text(object, QString::fromLatin1(property));
    counts.clear();
    QElapsedTimer timer;
    timer.start();
    for (const QString &keystroke : texts) {
        text.write(keystroke);
        counts.append(proxy->rowCount());
    }
    return timer.nsecsElapsed();
}

qint64 timeFolderListModel(QQmlEngine &engine, const QByteArray &qml, const QString &folder, int count, int timeoutMs, QString *error, bool *missing)
{
    std::unique_ptr<QObject> object(createQml(engine, qml, nullptr, error));
    if (!object) {
        *missing = true;
        // 0 tells a model that cannot be made from a timeout, which is -1. The missing flag is
        // written only here, so the caller has to set it to false beforehand.
        return 0;
    }
    const QMetaProperty statusProperty = object->metaObject()->property(object->metaObject()->indexOfProperty("status"));
    const int ready = statusProperty.enumerator().keyToValue("Ready");
    // Let it finish with the empty folder it starts in.
    waitUntil(
        [&] {
            return statusProperty.read(object.get()).toInt() == ready;
        },
        timeoutMs);
    QElapsedTimer timer;
    timer.start();
    QQmlProperty::write(object.get(), QStringLiteral("folder"), QUrl::fromLocalFile(folder));
    const bool done = waitUntil(
        [&] {
            // Just after the write the status may still read Ready from the empty folder; the
            // count tells the new listing apart.
            return statusProperty.read(object.get()).toInt() == ready && object->property("count").toInt() == count;
        },
        timeoutMs);
    return done ? timer.nsecsElapsed() : -1;
}

QString setUpIconTheme()
{
    QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    paths.append(QStringLiteral(":/icons"));
    QIcon::setThemeSearchPaths(paths);
    // The order of the themes outranks that of the paths: breeze in the last path wins over
    // Adwaita in the first.
    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        for (const QString &path : std::as_const(paths)) {
            if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(theme);
                return theme;
            }
        }
    }
    return QString();
}

namespace
{
// A figure in KiB from /proc/self/status, such as "VmHWM:" or "VmRSS:".
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field)) {
            // A line "VmRSS:     5120 kB" loses its field name, then the padding, and the part
            // before the next space gives 5120.
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}
}

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

QList<qint64> figures(const QByteArray &line)
{
    QList<qint64> values;
    for (const QByteArray &field : line.trimmed().split(' ')) {
        bool ok = false;
        values.append(field.toLongLong(&ok));
        if (!ok) {
            // One bad field voids the whole line: "12 7" gives 12 and 7, while "12 x", an empty
            // line or two spaces in a row give an empty list.
            return {};
        }
    }
    return values;
}

QList<qint64> runChildFigures(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        // Reached after a timeout, a crash or an exit code other than 0. The kill matters only for
        // a child that still runs, and the second wait lets it end before the QProcess is
        // destroyed.
        child.kill();
        child.waitForFinished();
        return {};
    }
    return figures(child.readAllStandardOutput().trimmed().split('\n').constLast());
}

qint64 runChild(const QStringList &arguments)
{
    const QList<qint64> values = runChildFigures(arguments);
    return values.size() == 1 ? values.constFirst() : -1;
}

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe is buffered in blocks, so without the flush a line could stay in this
    // process until it exits.
    std::fflush(stdout);
}

namespace
{
QString &folderRoot()
{
    static QString root;
    return root;
}
}

void setFolderRoot(const QString &folder)
{
    folderRoot() = folder;
}

QString folderTemplate(const QString &name)
{
    QString root = folderRoot();
    if (root.isEmpty()) {
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-folders");
    }
    // QTemporaryDir creates only the last folder of its path, so the root has to exist first.
    QDir().mkpath(root);
    return QDir(root).absoluteFilePath(name + QStringLiteral("-XXXXXX"));
}

QString fileSystemName(const QString &path)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("unknown");
    }
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
        return QStringLiteral("ext4");
    case TMPFS_MAGIC:
        return QStringLiteral("tmpfs");
    case BTRFS_SUPER_MAGIC:
        return QStringLiteral("btrfs");
    case XFS_SUPER_MAGIC:
        return QStringLiteral("xfs");
    case OVERLAYFS_SUPER_MAGIC:
        return QStringLiteral("overlayfs");
    }
    return QStringLiteral("file system 0x%1").arg(static_cast<unsigned long>(info.f_type), 0, 16);
}
}
