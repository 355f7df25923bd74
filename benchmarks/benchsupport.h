// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class KDirModel;
class QAbstractItemModel;
class QObject;
class QQmlContext;
class QQmlEngine;

/**
 * Small helpers shared by the benchmarks.
 */
namespace BenchSupport
{
/** The median of @p values; 0 for none. */
qint64 median(QVector<qint64> values);

/** Makes @p engine find our modules in the build tree before any installed copy. */
void addBuildImportPath(QQmlEngine &engine);

/**
 * Creates the object described by the QML text @p qml in @p context (the engine's root
 * context when null). Answers null and fills @p error when the text does not load.
 */
QObject *createQml(QQmlEngine &engine, const QByteArray &qml, QQmlContext *context = nullptr, QString *error = nullptr);

/** Runs the event loop until @p done answers true or @p timeoutMs passed; answers @p done(). */
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

/**
 * Runs @p start, which makes @p dirModel's lister list a folder, until the lister completed and
 * @p model (@p dirModel itself or a proxy over it) holds @p count rows: nanoseconds, or -1
 * after @p timeoutMs.
 */
qint64 listDirectory(KDirModel *dirModel, const QAbstractItemModel &model, int count, int timeoutMs, const std::function<void()> &start);

/**
 * Writes each of @p texts in turn to the string property @p property of @p object, a proxy
 * model, as typing does, reading its row count after each into @p counts. Answers the
 * nanoseconds it took.
 */
qint64 typeInto(QObject *object, const char *property, const QStringList &texts, QVector<int> &counts);

/**
 * Times the FolderListModel that @p qml makes, from setting its folder to @p folder until it is
 * Ready with @p count rows: nanoseconds, -1 on a timeout, 0 when @p qml does not load (then
 * @p missing is set and @p error filled).
 */
qint64 timeFolderListModel(QQmlEngine &engine, const QByteArray &qml, const QString &folder, int count, int timeoutMs, QString *error, bool *missing);

/**
 * Points Qt at the system's icon folders and a real installed theme. Offscreen Qt searches no
 * icon folder by default; answers the theme's name, empty when none is installed.
 */
QString setUpIconTheme();

/** The peak resident memory of this process so far, in KiB (VmHWM). */
qint64 peakResidentKiB();

/** The resident memory of this process now, in KiB (VmRSS). */
qint64 residentKiB();

/**
 * Runs this program again with @p arguments and answers the number it prints on its last line,
 * or -1 when it fails. A fresh process is the only truly cold cache.
 */
qint64 runChild(const QStringList &arguments);

/** The figures on one line of a child's output, separated by spaces; empty unless all are numbers. */
QList<qint64> figures(const QByteArray &line);

/** As runChild(), for a child that prints several figures on its last line; empty when it fails. */
QList<qint64> runChildFigures(const QStringList &arguments);

/** Prints one line on standard output at once (children report through it). */
void printLine(const QString &line);

/**
 * Where the listing benchmarks make their folders: @p folder, or by default the build tree
 * (beside this program), which is on a disk. A tmpfs, like the Debian 13 root's /tmp, lists
 * a folder newest first, which changes the sorted listings' figures by half.
 */
void setFolderRoot(const QString &folder);

/** A QTemporaryDir template in the folder root. */
QString folderTemplate(const QString &name);

/** The file system that holds @p path ("ext4", "tmpfs", ...), for the record. */
QString fileSystemName(const QString &path);
}
