// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "listingbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSortFilterProxyModel>

#include <memory>
#include <utility>

namespace
{
// Measures how long a folder of generated files takes to list through our QML DirModel, against a
// bare KDirModel and Qt's FolderListModel, and then what reading the rows' roles costs. Timed
// listings get a folder of their own, so that none profits from what an earlier one left cached.
// The times are taken in one process, where some contest entries only hand on what the entry
// before them stored. Peak memory is taken in child processes, one per run, whose work runChild()
// does.
constexpr int fileCount = 10000;
// One minute, in milliseconds, as the limit for a single listing.
constexpr int timeoutMs = 60000;

// Created without a url, so nothing is listed until the timed code writes one.
constexpr const char dirModelQml[] = "import QtQml 2.15\nimport org.corvanta 1.0\nDirModel {}";

// Common kinds of files, each with content, so that KIO finds their types as on a desktop.
constexpr const char *extensions[] = {"txt", "md", "cpp", "h", "json", "html", "xml", "csv", "py", "svg", "log", "sh"};

// Every row's six roles, looked up by name as a QML view does.
qint64 readAllRoles(const QAbstractItemModel &model, qint64 *checksum)
{
    // A role the model does not name becomes -1 instead of 0, which is Qt::DisplayRole and would
    // pass as a valid value.
    const QHash<int, QByteArray> names = model.roleNames();
    QVector<int> roles;
    // Six names, matching the factor 6 in the checksum test of runTimes(). They are resolved
    // before the clock starts, so the lookup is not timed.
    for (const char *name : {"display", "decoration", "url", "mimeType", "isDir", "actionList"}) {
        roles.append(names.key(name, -1));
    }
    QElapsedTimer timer;
    timer.start();
    qint64 valid = 0;
    for (int row = 0, rows = model.rowCount(); row < rows; ++row) {
        const QModelIndex index = model.index(row, 0);
        for (int role : std::as_const(roles)) {
            valid += model.data(index, role).isValid() ? 1 : 0;
        }
    }
    *checksum = valid;
    return timer.nsecsElapsed();
}

// The floor: what the roles need from the entries themselves.
qint64 readItems(const KDirModel &model, qint64 *checksum)
{
    // The sum mixes text lengths with flags and has no expected value; it just gives the results
    // of the calls a use.
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (int row = 0, rows = model.rowCount(); row < rows; ++row) {
        const QModelIndex index = model.index(row, 0);
        sum += model.data(index, Qt::DisplayRole).isValid() ? 1 : 0;
        const KFileItem item = model.itemForIndex(index);
        sum += item.iconName().size();
        sum += item.url().isValid() ? 1 : 0;
        sum += item.mimetype().size();
        sum += item.isDir() ? 1 : 0;
    }
    *checksum = sum;
    return timer.nsecsElapsed();
}

}

ListingBenchmark::ListingBenchmark(BenchReport &report)
    : m_report(report)
    , m_root(BenchSupport::folderTemplate(QStringLiteral("corvanta-listing")))
{
}

// Returns the path of a new folder with fileCount small files, or an empty string when a file
// cannot be created; callers take that as a failed run. The counter gives every call another name,
// and the folders stay under the root.
QString ListingBenchmark::freshFolder()
{
    const QString path = m_root.filePath(QStringLiteral("folder-%1").arg(++m_folders));
    QDir().mkpath(path);
    for (int index = 0; index < fileCount; ++index) {
        // The extensions repeat every 12 files: index 13 leaves 1, which is "md", and gives
        // file-00013.md.
        const char *extension = extensions[index % (sizeof(extensions) / sizeof(*extensions))];
        QFile file(QStringLiteral("%1/file-%2.%3").arg(path).arg(index, 5, 10, QLatin1Char('0')).arg(QLatin1String(extension)));
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        file.write("entry " + QByteArray::number(index) + "\n");
    }
    return path;
}

void ListingBenchmark::run()
{
    // Both parts create their folders under this root, so neither can run without it.
    if (!m_root.isValid()) {
        m_report.addNote(QStringLiteral("listing: no folder for the fixtures"));
        return;
    }
    m_report.addNote(QStringLiteral("listing: folders on %1 (%2)").arg(BenchSupport::fileSystemName(m_root.path()), m_root.path()));
    runTimes();
    runMemory();
}

void ListingBenchmark::runTimes()
{
    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    // FolderListModel is created on an empty folder, so loading it has no files to list and the
    // timed work starts with the real folder.
    const QString emptyFolder = m_root.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyFolder);
    // The encoded form turns spaces and quotes in the path into percent codes, so they cannot end
    // the QML string early.
    const QByteArray folderListQml =
        "import QtQml 2.15\nimport Qt.labs.folderlistmodel 2.12\nFolderListModel { folder: \"" + QUrl::fromLocalFile(emptyFolder).toEncoded() + "\" }";

    qint64 checksum = 0;
    // The two passes and the floor are stored here by one contest entry and returned by a later
    // one. Until then they hold -1, the value of a failed run.
    qint64 oursFirstPass = -1;
    qint64 oursLaterPass = -1;
    qint64 floorPass = -1;
    bool folderListMissing = false;
    QString error;

    Contest contest;
    const int ours = contest.add(QStringLiteral("ours"), [&]() -> qint64 {
        // The files are written before the clock starts, so creating them is not part of the
        // listing time.
        const QString folder = freshFolder();
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, dirModelQml, nullptr, &error));
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        // Our model has to be a sort and filter proxy over a KDirModel. Anything else, or an
        // object that did not load, ends the run as failed.
        auto *dirModel = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
        if (folder.isEmpty() || !dirModel) {
            return -1;
        }
        // The listing is started from within the helper, by writing the url, so that the time
        // covers it from the first moment.
        const qint64 elapsed = BenchSupport::listDirectory(dirModel, *proxy, fileCount, timeoutMs, [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        });
        if (elapsed >= 0) {
            // The order matters: the first pass meets entries whose types have not been asked for
            // yet, the later one finds them known. Both overwrite the checksum, so the later one's
            // is tested.
            oursFirstPass = readAllRoles(*proxy, &checksum);
            oursLaterPass = readAllRoles(*proxy, &checksum);
        }
        // All 10000 rows have to give 6 valid values, 60000 in total. One invalid value turns the
        // run into a failure, since a pass that skips work would look fast.
        return checksum == qint64(fileCount) * 6 ? elapsed : -1;
    });
    // These read what the run before has measured.
    const int firstPass = contest.add(QStringLiteral("ours, first pass"), [&] {
        return oursFirstPass;
    });
    const int laterPass = contest.add(QStringLiteral("ours, later pass"), [&] {
        return oursLaterPass;
    });
    const int bare = contest.add(QStringLiteral("bare"), [&]() -> qint64 {
        const QString folder = freshFolder();
        if (folder.isEmpty()) {
            return -1;
        }
        // A new model for each run, which starts with no entries from the last one.
        KDirModel dirModel;
        const qint64 elapsed = BenchSupport::listDirectory(&dirModel, dirModel, fileCount, timeoutMs, [&] {
            dirModel.dirLister()->openUrl(QUrl::fromLocalFile(folder), KDirLister::NoFlags);
        });
        qint64 sum = 0;
        if (elapsed >= 0) {
            floorPass = readItems(dirModel, &sum);
        }
        return elapsed;
    });
    // Hands on the time that the bare entry has just stored, so it has to stay behind that entry.
    const int floor = contest.add(QStringLiteral("floor pass"), [&] {
        return floorPass;
    });
    const int folderList = contest.add(QStringLiteral("FolderListModel"), [&]() -> qint64 {
        const QString folder = freshFolder();
        return BenchSupport::timeFolderListModel(engine, folderListQml, folder, fileCount, timeoutMs, &error, &folderListMissing);
    });
    contest.compare(ours, bare, 1.1);
    contest.compare(ours, folderList, 0.6);
    contest.compare(firstPass, floor, 1.25);
    // Not two ways of doing one job: the later pass is held against the time our own listing took.
    contest.compare(laterPass, ours, 1.0);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("listing: a run failed or timed out %1").arg(error.trimmed()));
        return;
    }

    const QString workload = QStringLiteral("listing %1 files to completion").arg(fileCount);
    const int repetitions = contest.repetitions();
    m_report.add(workload, contest.median(ours), QStringLiteral("bare KDirModel"), contest.median(bare), BenchReport::Nanoseconds, 1.1, repetitions);
    // A FolderListModel that is not installed gets a note in place of its row; the other results
    // are still reported.
    if (folderListMissing) {
        m_report.addNote(QStringLiteral("listing: FolderListModel did not load (is qml-module-qt-labs-folderlistmodel installed?): %1").arg(error.trimmed()));
    } else {
        m_report
            .add(workload, contest.median(ours), QStringLiteral("Qt FolderListModel"), contest.median(folderList), BenchReport::Nanoseconds, 0.6, repetitions);
    }
    m_report.add(QStringLiteral("listing, first pass over 6 roles"),
                 contest.median(firstPass),
                 QStringLiteral("floor: same KFileItem calls, bare KDirModel"),
                 contest.median(floor),
                 BenchReport::Nanoseconds,
                 1.25,
                 repetitions);
    m_report.add(QStringLiteral("listing, later pass over 6 roles"),
                 contest.median(laterPass),
                 QStringLiteral("our own listing time"),
                 contest.median(ours),
                 BenchReport::Nanoseconds,
                 1.0,
                 repetitions);
}

void ListingBenchmark::runMemory()
{
    Contest contest;
    // Every run is a new process, which inherits nothing from a warm-up round.
    contest.setWarmUp(false);
    // Returns the closure for one contestant. The name is captured as a pointer, which is fine for
    // the string literals passed below.
    const auto child = [this](const char *contestant) {
        return [this, contestant] {
            // The parent writes the files and passes the path on, so the child's peak does not
            // include creating them.
            const QString folder = freshFolder();
            if (folder.isEmpty()) {
                return qint64(-1);
            }
            // A process's peak never falls again, so two models measured in one process would
            // share the higher value.
            return BenchSupport::runChild({QStringLiteral("--child"), QStringLiteral("listing-memory"), QString::fromLatin1(contestant), folder});
        };
    };
    const int ours = contest.add(QStringLiteral("ours"), child("ours"));
    const int bare = contest.add(QStringLiteral("bare"), child("bare"));
    contest.compare(ours, bare, 1.05);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("listing, memory: a child process failed"));
        return;
    }
    m_report.add(QStringLiteral("listing %1 files + 1 pass, peak RSS").arg(fileCount),
                 contest.median(ours),
                 QStringLiteral("bare KDirModel"),
                 contest.median(bare),
                 BenchReport::KiB,
                 1.05,
                 contest.repetitions());
}

// Returns the peak in KiB, or -1 for an unknown contestant, a model that did not load or a listing
// that failed.
qint64 ListingBenchmark::runChild(const QString &contestant, const QString &folder)
{
    // Both processes carry a QML engine, so that only the models differ.
    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    qint64 checksum = 0;
    if (contestant == QLatin1String("ours")) {
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, dirModelQml));
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        auto *dirModel = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
        if (!dirModel) {
            return -1;
        }
        const auto start = [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        };
        if (BenchSupport::listDirectory(dirModel, *proxy, fileCount, timeoutMs, start) < 0) {
            return -1;
        }
        // The pass comes before the peak is read, as the reported figure covers the listing and
        // one pass over the rows.
        readAllRoles(*proxy, &checksum);
        return BenchSupport::peakResidentKiB();
    }
    if (contestant == QLatin1String("bare")) {
        // Not used any further: it makes the engine load a QML object here too, as it does for our
        // model.
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, "import QtQml 2.15\nQtObject {}"));
        KDirModel dirModel;
        const auto start = [&] {
            dirModel.dirLister()->openUrl(QUrl::fromLocalFile(folder), KDirLister::NoFlags);
        };
        if (BenchSupport::listDirectory(&dirModel, dirModel, fileCount, timeoutMs, start) < 0) {
            return -1;
        }
        readItems(dirModel, &checksum);
        return BenchSupport::peakResidentKiB();
    }
    return -1;
}
