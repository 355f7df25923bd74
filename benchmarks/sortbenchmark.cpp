// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "sortbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"

#include <KDirLister>
#include <KDirModel>
#include <KDirSortFilterProxyModel>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QSortFilterProxyModel>

#include <memory>

namespace
{
constexpr int entryCount = 10000;
constexpr int folderCount = 500;
constexpr int timeoutMs = 60000;

constexpr const char sortedDirModelQml[] = "import QtQml 2.15\nimport org.corvanta 1.0\nDirModel { sortField: DirModel.Name }";

constexpr const char *extensions[] = {"txt", "md", "cpp", "h", "json", "html", "xml", "csv", "py", "svg", "log", "sh"};

// Whether the first row is a folder and the last a file: the sort took place.
bool foldersFirst(const QAbstractItemModel &model)
{
    const int isDir = model.roleNames().key("isDir", -1);
    if (isDir >= 0) {
        return model.index(0, 0).data(isDir).toBool() && !model.index(model.rowCount() - 1, 0).data(isDir).toBool();
    }
    const auto itemAt = [&model](int row) {
        return model.index(row, 0).data(KDirModel::FileItemRole).value<KFileItem>();
    };
    return itemAt(0).isDir() && !itemAt(model.rowCount() - 1).isDir();
}
}

SortBenchmark::SortBenchmark(BenchReport &report)
    : m_report(report)
{
}

QString SortBenchmark::freshFolder()
{
    const QString path = m_root.filePath(QStringLiteral("sorted-%1").arg(++m_folders));
    QDir().mkpath(path);
    // Unpadded numbers, so that the order is a natural one; mixed case, so that it ignores case.
    for (int index = 0; index < folderCount; ++index) {
        QDir().mkpath(QStringLiteral("%1/%2-%3").arg(path, index % 2 ? QStringLiteral("Folder") : QStringLiteral("folder")).arg(index));
    }
    for (int index = 0; index < entryCount - folderCount; ++index) {
        const char *extension = extensions[index % (sizeof(extensions) / sizeof(*extensions))];
        const QString prefix = index % 3 ? QStringLiteral("file") : QStringLiteral("File");
        QFile file(QStringLiteral("%1/%2-%3.%4").arg(path, prefix).arg(index).arg(QLatin1String(extension)));
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        file.write("entry " + QByteArray::number(index) + "\n");
    }
    return path;
}

void SortBenchmark::run()
{
    if (!m_root.isValid()) {
        m_report.addNote(QStringLiteral("sorting: no temporary folder"));
        return;
    }
    // Both sort as a file manager does, naturally by the locale's collation. Under the C locale
    // (as in CI) the peer's collator compares code points and ignores its numeric mode, so it
    // would do less than the workload asks ("file10" before "file2"); ours then uses the root
    // collation. English, read before any model exists, gives both the same rules.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restoreLocale = qScopeGuard([&previousLocale] {
        QLocale::setDefault(previousLocale);
    });

    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    const QString emptyFolder = m_root.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyFolder);
    const QByteArray folderListQml =
        "import QtQml 2.15\nimport Qt.labs.folderlistmodel 2.12\nFolderListModel { sortField: FolderListModel.Name; showDirsFirst: true; folder: \""
        + QUrl::fromLocalFile(emptyFolder).toEncoded() + "\" }";

    qint64 oursReverse = -1;
    qint64 peerReverse = -1;
    bool folderListMissing = false;
    QString error;

    Contest contest;
    const int ours = contest.add(QStringLiteral("ours"), [&]() -> qint64 {
        const QString folder = freshFolder();
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, sortedDirModelQml, nullptr, &error));
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        auto *dirModel = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
        if (folder.isEmpty() || !dirModel) {
            return -1;
        }
        const qint64 elapsed = BenchSupport::listDirectory(dirModel, *proxy, entryCount, timeoutMs, [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        });
        if (elapsed < 0 || !foldersFirst(*proxy)) {
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        QQmlProperty::write(object.get(), QStringLiteral("sortReversed"), true);
        oursReverse = timer.nsecsElapsed();
        return foldersFirst(*proxy) ? elapsed : -1;
    });
    const int oursReversed = contest.add(QStringLiteral("ours, reverse"), [&] {
        return oursReverse;
    });
    const int peer = contest.add(QStringLiteral("KDirSortFilterProxyModel"), [&]() -> qint64 {
        const QString folder = freshFolder();
        if (folder.isEmpty()) {
            return -1;
        }
        KDirModel dirModel;
        KDirSortFilterProxyModel proxy;
        proxy.setSourceModel(&dirModel);
        proxy.setSortFoldersFirst(true);
        proxy.sort(KDirModel::Name, Qt::AscendingOrder);
        const qint64 elapsed = BenchSupport::listDirectory(&dirModel, proxy, entryCount, timeoutMs, [&] {
            dirModel.dirLister()->openUrl(QUrl::fromLocalFile(folder), KDirLister::NoFlags);
        });
        if (elapsed < 0 || !foldersFirst(proxy)) {
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        proxy.sort(KDirModel::Name, Qt::DescendingOrder);
        peerReverse = timer.nsecsElapsed();
        return foldersFirst(proxy) ? elapsed : -1;
    });
    const int peerReversed = contest.add(QStringLiteral("KDirSortFilterProxyModel, reverse"), [&] {
        return peerReverse;
    });
    // What any sorting proxy pays for keeping the rows sorted as batches arrive: Qt's proxy
    // with its own cheapest comparison (code points of the display text).
    const int floor = contest.add(QStringLiteral("floor"), [&]() -> qint64 {
        const QString folder = freshFolder();
        if (folder.isEmpty()) {
            return -1;
        }
        KDirModel dirModel;
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&dirModel);
        proxy.sort(KDirModel::Name, Qt::AscendingOrder);
        return BenchSupport::listDirectory(&dirModel, proxy, entryCount, timeoutMs, [&] {
            dirModel.dirLister()->openUrl(QUrl::fromLocalFile(folder), KDirLister::NoFlags);
        });
    });
    const int folderList = contest.add(QStringLiteral("FolderListModel"), [&]() -> qint64 {
        const QString folder = freshFolder();
        return BenchSupport::timeFolderListModel(engine, folderListQml, folder, entryCount, timeoutMs, &error, &folderListMissing);
    });
    contest.compare(ours, peer, 1.1);
    contest.compare(ours, folderList, 0.6);
    contest.compare(oursReversed, peerReversed, 1.1);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("sorting: a run failed or timed out %1").arg(error.trimmed()));
        return;
    }

    const QString workload = QStringLiteral("listing %1 entries by name, folders first").arg(entryCount);
    const int repetitions = contest.repetitions();
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("KDirSortFilterProxyModel over KDirModel"),
                 contest.median(peer),
                 BenchReport::Nanoseconds,
                 1.1,
                 repetitions);
    if (folderListMissing) {
        m_report.addNote(QStringLiteral("sorting: FolderListModel did not load (is qml-module-qt-labs-folderlistmodel installed?): %1").arg(error.trimmed()));
    } else {
        m_report.add(workload,
                     contest.median(ours),
                     QStringLiteral("Qt FolderListModel, by name, dirs first"),
                     contest.median(folderList),
                     BenchReport::Nanoseconds,
                     0.6,
                     repetitions);
    }
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("floor: QSortFilterProxyModel, code points"),
                 contest.median(floor),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 repetitions);
    m_report.add(QStringLiteral("reversing the %1 sorted entries").arg(entryCount),
                 contest.median(oursReversed),
                 QStringLiteral("KDirSortFilterProxyModel, sort(Descending)"),
                 contest.median(peerReversed),
                 BenchReport::Nanoseconds,
                 1.1,
                 repetitions);
}
