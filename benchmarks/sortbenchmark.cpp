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
#include <QMetaEnum>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QSortFilterProxyModel>

#include <memory>

namespace
{
// Times how long a freshly made folder takes to appear sorted in several models, then how long the
// sorted entries take to be put in another order. run() fixes the locale and calls runSize() for
// two folder sizes; runSize() registers each model as a contestant, lets the contest run them in
// rounds and reports the medians. Contestants that list a folder also leave the re-sorting times
// in local variables, and further contestants only hand those on. A contestant signals failure
// with -1, so a listing in the wrong order counts as a failed run, not as a fast one.
constexpr int timeoutMs = 300000;

// The two texts differ in sortField alone, so the gap between their times is the cost of sorting
// in the same model.
constexpr const char sortedDirModelQml[] = "import QtQml 2.15\nimport org.corvanta 1.0\nDirModel { sortField: DirModel.Name }";
constexpr const char unsortedDirModelQml[] = "import QtQml 2.15\nimport org.corvanta 1.0\nDirModel {}";

constexpr const char *extensions[] = {"txt", "md", "cpp", "h", "json", "html", "xml", "csv", "py", "svg", "log", "sh"};

// 10000 becomes "10k" and 100000 "100k"; a count that isn't a whole number of thousands, such as
// 1500, is written out.
QString countLabel(int count)
{
    return count % 1000 == 0 ? QStringLiteral("%1k").arg(count / 1000) : QString::number(count);
}

// Whether the first row is a folder and the last a file: the sort took place.
bool foldersFirst(const QAbstractItemModel &model)
{
    // key() gives -1 when the model has no role of that name; the KFileItem is then asked instead.
    // An empty model has no valid first row, reads as "not a folder" and so gives false.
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
    , m_root(BenchSupport::folderTemplate(QStringLiteral("corvanta-sort")))
{
}

// The counter makes a new path on each call, so no contestant lists a folder that another has
// listed before. The folders stay under m_root until that is destroyed. An empty string means that
// a file could not be made, and the callers turn it into a failed run.
QString SortBenchmark::freshFolder(int entryCount)
{
    const QString path = m_root.filePath(QStringLiteral("sorted-%1").arg(++m_folders));
    QDir().mkpath(path);
    // One entry in twenty: 10000 entries are 500 folders and 9500 files, 100000 are 5000 and
    // 95000. The total has to be exactly entryCount, since the listings are told to expect that
    // number.
    const int folderCount = entryCount / 20;
    // Unpadded numbers, so that the order is a natural one; mixed case, so that it ignores case.
    for (int index = 0; index < folderCount; ++index) {
        QDir().mkpath(QStringLiteral("%1/%2-%3").arg(path, index % 2 ? QStringLiteral("Folder") : QStringLiteral("folder")).arg(index));
    }
    for (int index = 0; index < entryCount - folderCount; ++index) {
        // The twelve extensions take turns and every third file has a capital: index 0 is
        // "File-0.txt", index 1 "file-1.md", index 3 "File-3.h".
        const char *extension = extensions[index % (sizeof(extensions) / sizeof(*extensions))];
        const QString prefix = index % 3 ? QStringLiteral("file") : QStringLiteral("File");
        QFile file(QStringLiteral("%1/%2-%3.%4").arg(path, prefix).arg(index).arg(QLatin1String(extension)));
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        // Content gives the 10k files their types; the 100k ones stay empty (and need no data
        // blocks): sorting by name, time or size reads no content.
        if (entryCount <= 10000) {
            file.write("entry " + QByteArray::number(index) + "\n");
        }
    }
    return path;
}

void SortBenchmark::run()
{
    if (!m_root.isValid()) {
        m_report.addNote(QStringLiteral("sorting: no folder for the fixtures"));
        return;
    }
    m_report.addNote(QStringLiteral("sorting: folders on %1 (%2)").arg(BenchSupport::fileSystemName(m_root.path()), m_root.path()));
    // Both sort as a file manager does, naturally by the locale's collation. Under the C locale
    // (as in CI) the peer's collator compares code points and ignores its numeric mode, so it
    // would do less than the workload asks ("file10" before "file2"); ours then uses the root
    // collation. English, read before any model exists, gives both the same rules.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Puts the default locale back however run() is left, so benchmarks that follow in this
    // process don't inherit the English one.
    const auto restoreLocale = qScopeGuard([&previousLocale] {
        QLocale::setDefault(previousLocale);
    });
    runSize(10000, 5, true);
    // Ten times the entries: how the costs grow. Three rounds, each of them long.
    runSize(100000, 3, false);
}

// The contestants capture this method's locals by reference, so those must outlive contest.run().
// The numbers that add() returns are the handles used later by compare() and median().
void SortBenchmark::runSize(int entryCount, int repetitions, bool withTargets)
{
    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    // FolderListModel is given a folder without entries in its QML, so creating the model doesn't
    // bring in rows from some other place.
    const QString emptyFolder = m_root.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyFolder);
    const QByteArray folderListQml =
        "import QtQml 2.15\nimport Qt.labs.folderlistmodel 2.12\nFolderListModel { sortField: FolderListModel.Name; showDirsFirst: true; folder: \""
        + QUrl::fromLocalFile(emptyFolder).toEncoded() + "\" }";

    // -1 stands for "not measured yet". The listing contestants write these values and the reverse
    // and re-sort contestants return them, so a listing must be registered before the contestants
    // that read its figures.
    qint64 oursReverse = -1;
    qint64 peerReverse = -1;
    // Sorting the listed entries again by time, size and type.
    qint64 oursResort[3] = {-1, -1, -1};
    qint64 peerResort[3] = {-1, -1, -1};
    bool folderListMissing = false;
    QString error;

    // Lists a new folder with a DirModel made from @p qml; reverses the order after when asked.
    const auto listDirModel = [&](const char *qml, qint64 *reverse) -> qint64 {
        // Filling the folder comes before listDirectory(), so the time for making up to 100000
        // files is not in the result.
        const QString folder = freshFolder(entryCount);
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, qml, nullptr, &error));
        // The QML object must itself be a proxy model with a KDirModel somewhere among its
        // children. If creation failed, both pointers are null and the run ends as failed below.
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        auto *dirModel = object ? object->findChild<KDirModel *>() : nullptr;
        if (folder.isEmpty() || !proxy || !dirModel) {
            return -1;
        }
        const qint64 elapsed = BenchSupport::listDirectory(dirModel, *proxy, entryCount, timeoutMs, [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        });
        // The unsorted contestant passes a null pointer and leaves here: it has no order to check
        // or to reverse.
        if (elapsed < 0 || !reverse) {
            return elapsed;
        }
        if (!foldersFirst(*proxy)) {
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        // Only the property write is timed, so the figure holds what the model does before the
        // setter returns.
        QQmlProperty::write(object.get(), QStringLiteral("sortReversed"), true);
        *reverse = timer.nsecsElapsed();
        // Reversing turns the names around but must keep the folders on top; a plain reversal of
        // all rows would put a file first and fail here.
        if (!foldersFirst(*proxy)) {
            return -1;
        }
        // Back to ascending before the fields are timed, as the peer does, so that both sides
        // re-sort from the same order.
        QQmlProperty::write(object.get(), QStringLiteral("sortReversed"), false);
        const char *fields[] = {"Time", "Size", "Type"};
        // The enumerator is looked up through the property's meta data, which lets the fields be
        // named by text without the model's header.
        const QMetaEnum sortFields = object->metaObject()->property(object->metaObject()->indexOfProperty("sortField")).enumerator();
        for (int field = 0; field < 3; ++field) {
            timer.restart();
            // Each field starts from the order that the one before it left: Time from Name, Size
            // from Time, Type from Size. The peer goes through its columns in the same sequence.
            QQmlProperty::write(object.get(), QStringLiteral("sortField"), sortFields.keyToValue(fields[field]));
            oursResort[field] = timer.nsecsElapsed();
        }
        return foldersFirst(*proxy) ? elapsed : -1;
    };

    Contest contest;
    const int ours = contest.add(QStringLiteral("ours"), [&] {
        return listDirModel(sortedDirModelQml, &oursReverse);
    });
    const int oursReversed = contest.add(QStringLiteral("ours, reverse"), [&] {
        return oursReverse;
    });
    const int unsorted = contest.add(QStringLiteral("ours, unsorted"), [&] {
        return listDirModel(unsortedDirModelQml, nullptr);
    });
    const int peer = contest.add(QStringLiteral("KDirSortFilterProxyModel"), [&]() -> qint64 {
        const QString folder = freshFolder(entryCount);
        if (folder.isEmpty()) {
            return -1;
        }
        KDirModel dirModel;
        KDirSortFilterProxyModel proxy;
        proxy.setSourceModel(&dirModel);
        proxy.setSortFoldersFirst(true);
        // The order is set while the model is still empty, so the rows are sorted as they arrive
        // and the listing time includes that work.
        proxy.sort(KDirModel::Name, Qt::AscendingOrder);
        const qint64 elapsed = BenchSupport::listDirectory(&dirModel, proxy, entryCount, timeoutMs, [&] {
            dirModel.dirLister()->openUrl(QUrl::fromLocalFile(folder), KDirLister::NoFlags);
        });
        if (elapsed < 0 || !foldersFirst(proxy)) {
            return qint64(-1);
        }
        QElapsedTimer timer;
        timer.start();
        proxy.sort(KDirModel::Name, Qt::DescendingOrder);
        peerReverse = timer.nsecsElapsed();
        proxy.sort(KDirModel::Name, Qt::AscendingOrder);
        // Same sequence as the field names in listDirModel(): index 0 is the time, 1 the size and
        // 2 the type. The report pairs the two arrays by index.
        const int columns[] = {KDirModel::ModifiedTime, KDirModel::Size, KDirModel::Type};
        for (int field = 0; field < 3; ++field) {
            timer.restart();
            proxy.sort(columns[field], Qt::AscendingOrder);
            peerResort[field] = timer.nsecsElapsed();
        }
        return foldersFirst(proxy) ? elapsed : -1;
    });
    const int peerReversed = contest.add(QStringLiteral("KDirSortFilterProxyModel, reverse"), [&] {
        return peerReverse;
    });
    int oursResorted[3];
    int peerResorted[3];
    for (int field = 0; field < 3; ++field) {
        // The field is captured by value because the loop variable is gone when the contest calls
        // the lambda; the array is captured by reference because it is filled only then.
        oursResorted[field] = contest.add(QStringLiteral("ours, sortField %1").arg(field), [&oursResort, field] {
            return oursResort[field];
        });
        peerResorted[field] = contest.add(QStringLiteral("KDirSortFilterProxyModel, column %1").arg(field), [&peerResort, field] {
            return peerResort[field];
        });
    }
    // What any sorting proxy pays for keeping the rows sorted as batches arrive: Qt's proxy
    // with its own cheapest comparison (code points of the display text).
    const int floor = contest.add(QStringLiteral("floor"), [&]() -> qint64 {
        const QString folder = freshFolder(entryCount);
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
        const QString folder = freshFolder(entryCount);
        return BenchSupport::timeFolderListModel(engine, folderListQml, folder, entryCount, timeoutMs, &error, &folderListMissing);
    });
    // Only the 10k size has targets; at 100k the same comparisons are made and reported with
    // noTarget.
    const auto target = [withTargets](double value) {
        return withTargets ? value : BenchReport::noTarget;
    };
    contest.compare(ours, peer, target(1.0));
    contest.compare(ours, folderList, target(1.0));
    contest.compare(ours, unsorted, target(1.5));
    contest.compare(oursReversed, peerReversed, target(1.0));
    if (!contest.run(repetitions, withTargets ? 9 : repetitions)) {
        // After a failed run the medians can't be relied on, so this size gets a note and no rows
        // at all; the other size is not affected.
        m_report.addNote(QStringLiteral("sorting %1: a run failed or timed out %2").arg(countLabel(entryCount), error.trimmed()));
        return;
    }

    const QString workload = QStringLiteral("listing %1 entries by name, folders first").arg(countLabel(entryCount));
    const int rounds = contest.repetitions();
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("KDirSortFilterProxyModel over KDirModel"),
                 contest.median(peer),
                 BenchReport::Nanoseconds,
                 target(1.0),
                 rounds);
    // A FolderListModel that can't be loaded costs only its own row: a note takes its place and
    // the other comparisons are still reported.
    if (folderListMissing) {
        m_report.addNote(QStringLiteral("sorting: FolderListModel did not load (is qml-module-qt-labs-folderlistmodel installed?): %1").arg(error.trimmed()));
    } else {
        m_report.add(workload,
                     contest.median(ours),
                     QStringLiteral("Qt FolderListModel, by name, dirs first"),
                     contest.median(folderList),
                     BenchReport::Nanoseconds,
                     target(1.0),
                     rounds);
    }
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("our unsorted listing (what sorting adds)"),
                 contest.median(unsorted),
                 BenchReport::Nanoseconds,
                 target(1.5),
                 rounds);
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("floor: QSortFilterProxyModel, code points"),
                 contest.median(floor),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 rounds);
    m_report.add(QStringLiteral("sortReversed on the %1 sorted entries").arg(countLabel(entryCount)),
                 contest.median(oursReversed),
                 QStringLiteral("KDirSortFilterProxyModel, sort(Descending)"),
                 contest.median(peerReversed),
                 BenchReport::Nanoseconds,
                 target(1.0),
                 rounds);
    // The 100k fixture's files are empty, and all of one type: the type row is the 10k one.
    const char *fieldNames[] = {"Time", "Size", "Type"};
    for (int field = 0; field < (withTargets ? 3 : 2); ++field) {
        m_report.add(QStringLiteral("sortField %1 on the %2 listed entries").arg(QLatin1String(fieldNames[field]), countLabel(entryCount)),
                     contest.median(oursResorted[field]),
                     QStringLiteral("KDirSortFilterProxyModel, sort(%1)").arg(QLatin1String(field == 0 ? "ModifiedTime" : fieldNames[field])),
                     contest.median(peerResorted[field]),
                     BenchReport::Nanoseconds,
                     BenchReport::noTarget,
                     rounds);
    }
}
