// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "namefilterbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"

#include <KDirModel>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSortFilterProxyModel>

#include <memory>

namespace
{
// Writes three folders of made-up names, lists each of them once in a DirModel created from QML,
// and times how long setting nameFilters on those listed models takes. run() goes from fixtures to
// listings to the contest to the report, and a failure on the way adds a note and ends it before
// any row is added. The listed models are shared by all rounds, so a timed run must clear the
// filters it set. The baseline, a listing from scratch, needs a new folder and a new model each
// time. The timeout allows each listing 60 seconds.
constexpr int timeoutMs = 60000;
constexpr const char dirModelQml[] = "import QtQml 2.15\nimport org.corvanta 1.0\nDirModel {}";

// Plain names, suffixes, prefixes, parts and general patterns, in turn.
QStringList manyPatterns(int count)
{
    QStringList patterns;
    for (int i = 0; i < count; ++i) {
        // The index goes into the pattern, so no two are alike: 0 gives "File0.txt", 1 "*.e1", 2
        // "pre2*", 3 "*mid3*", 4 "g?n4*.[ch]" and 5 is a plain name again. A count of 10,000 makes
        // 2,000 of each kind.
        switch (i % 5) {
        case 0:
            // The capital F differs from the fixture's names: "File5.txt" can match "file5.txt"
            // only when case is ignored.
            patterns.append(QStringLiteral("File%1.txt").arg(i));
            break;
        case 1:
            patterns.append(QStringLiteral("*.e%1").arg(i));
            break;
        case 2:
            patterns.append(QStringLiteral("pre%1*").arg(i));
            break;
        case 3:
            patterns.append(QStringLiteral("*mid%1*").arg(i));
            break;
        default:
            // These do find files: "g?n4*.[ch]" matches "gen4-x.c" and also "gen40-x.c".
            patterns.append(QStringLiteral("g?n%1*.[ch]").arg(i));
            break;
        }
    }
    return patterns;
}
}

// The temporary folder belongs to this object and is removed with it, along with the extra copies
// that the listing contestant writes.
NameFilterBenchmark::NameFilterBenchmark(BenchReport &report)
    : m_report(report)
    , m_root(BenchSupport::folderTemplate(QStringLiteral("corvanta-names")))
{
}

// Answers the path of the new folder, or an empty string as soon as one file cannot be opened. A
// folder that could not be created ends the same way, because its first file fails to open. Files
// already written stay until m_root is removed.
QString NameFilterBenchmark::makeFolder(const QString &name, const QStringList &files)
{
    const QString path = m_root.filePath(name);
    QDir().mkpath(path);
    for (const QString &file : files) {
        // Closed at the end of each pass, so thousands of files never hold more than one
        // descriptor at a time.
        QFile entry(path + QLatin1Char('/') + file);
        if (!entry.open(QIODevice::WriteOnly)) {
            return QString();
        }
        entry.write("entry\n");
    }
    return path;
}

void NameFilterBenchmark::run()
{
    if (!m_root.isValid()) {
        m_report.addNote(QStringLiteral("name filters: no folder for the fixtures"));
        return;
    }
    QStringList files;
    for (int i = 0; i < 4000; ++i) {
        // Odd numbers give names like "file1.txt" and even ones names like "gen0-x.c", 2,000 of
        // each.
        files.append(i % 2 ? QStringLiteral("file%1.txt").arg(i) : QStringLiteral("gen%1-x.c").arg(i));
    }
    // Long runs of one character, with what the patterns end in inside, not at the end: a
    // backtracking matcher tries every way to split the run before it fails.
    QStringList crafted;
    // Two names a pass make 400. The number keeps them distinct, and all of them end in ".txt", so
    // the plain suffix pattern keeps every one while the two backtracking patterns, ending in "b"
    // and ".jpg", keep none.
    for (int i = 0; i < 200; ++i) {
        crafted.append(QString(200, QLatin1Char('a')) + QStringLiteral("b-%1.txt").arg(i));
        crafted.append(QString(200, QLatin1Char('-')) + QStringLiteral(".jpg-%1.txt").arg(i));
    }
    // Names as long as a name may be, and parts of every length that almost occur in them.
    QStringList longNames;
    QStringList parts;
    for (int i = 0; i < 1000; ++i) {
        // 240 letters and at most four more characters, as in "-999", make 244, which stays under
        // the 255 bytes that common file systems allow for a name.
        longNames.append(QString(240, QLatin1Char('a')) + QStringLiteral("-%1").arg(i));
    }
    // The long names hold only the letter a, a dash and digits, so a part such as "aaab" is never
    // found. No early match spares the matcher the remaining patterns.
    for (int length = 1; length <= 240; ++length) {
        parts.append(QLatin1Char('*') + QString(length, QLatin1Char('a')) + QStringLiteral("b*"));
    }
    const QString manyFolder = makeFolder(QStringLiteral("many"), files);
    const QString craftedFolder = makeFolder(QStringLiteral("crafted"), crafted);
    const QString longFolder = makeFolder(QStringLiteral("long"), longNames);
    if (manyFolder.isEmpty() || craftedFolder.isEmpty() || longFolder.isEmpty()) {
        m_report.addNote(QStringLiteral("name filters: the fixture could not be written"));
        return;
    }

    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    QString error;
    // One listed model per folder; each run sets its filters and takes them back.
    const auto listed = [&](const QString &folder, int count) -> std::unique_ptr<QObject> {
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, dirModelQml, nullptr, &error));
        // The DirModel object is itself the proxy, and the KDirModel is looked up among its
        // children. qobject_cast passes a null object through, while findChild() needs a real one,
        // hence the test on the next line.
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        auto *dirModel = object ? object->findChild<KDirModel *>() : nullptr;
        if (!proxy || !dirModel) {
            return nullptr;
        }
        const qint64 elapsed = BenchSupport::listDirectory(dirModel, *proxy, count, timeoutMs, [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        });
        // This listing is only preparation, so its time is dropped and just the sign is used: a
        // negative value means it failed.
        return elapsed < 0 ? nullptr : std::move(object);
    };
    // Declared after the engine, so the models are destroyed before it.
    const std::unique_ptr<QObject> many = listed(manyFolder, files.size());
    const std::unique_ptr<QObject> hard = listed(craftedFolder, crafted.size());
    const std::unique_ptr<QObject> longOnes = listed(longFolder, longNames.size());
    if (!many || !hard || !longOnes) {
        m_report.addNote(QStringLiteral("name filters: a listing failed %1").arg(error.trimmed()));
        return;
    }
    const auto filterTime = [](QObject *model, const QStringList &patterns) -> qint64 {
        QElapsedTimer timer;
        timer.start();
        QQmlProperty::write(model, QStringLiteral("nameFilters"), patterns);
        // Read straight after the write, so the figure covers what the model does inside the
        // property setter. The row count and the clearing of the filters stay outside it.
        const qint64 elapsed = timer.nsecsElapsed();
        const bool filtered = qobject_cast<QAbstractItemModel *>(model)->rowCount() >= 0;
        // Brings the model back to its unfiltered state; otherwise the next run would start from
        // the rows this one kept.
        QQmlProperty::write(model, QStringLiteral("nameFilters"), QStringList());
        return filtered ? elapsed : -1;
    };

    const QStringList patterns = manyPatterns(10000);
    Contest contest;
    const int oursMany = contest.add(QStringLiteral("10,000 patterns"), [&] {
        return filterTime(many.get(), patterns);
    });
    const int listing = contest.add(QStringLiteral("listing"), [&]() -> qint64 {
        // A folder of its own each time: the lister serves a folder listed before from its cache.
        static int copies = 0;
        // The counter gives "listing-1", "listing-2" and so on. Writing the files and creating the
        // model happen before listDirectory() is called, so neither is part of the figure.
        const QString folder = makeFolder(QStringLiteral("listing-%1").arg(++copies), files);
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, dirModelQml, nullptr, &error));
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
        auto *dirModel = object ? object->findChild<KDirModel *>() : nullptr;
        if (folder.isEmpty() || !proxy || !dirModel) {
            return -1;
        }
        return BenchSupport::listDirectory(dirModel, *proxy, files.size(), timeoutMs, [&] {
            QQmlProperty::write(object.get(), QStringLiteral("url"), QUrl::fromLocalFile(folder));
        });
    });
    const int stars = contest.add(QStringLiteral("*a*a*a*a*a*b"), [&] {
        return filterTime(hard.get(), {QStringLiteral("*a*a*a*a*a*b")});
    });
    const int dashes = contest.add(QStringLiteral("*-*-*-*.jpg"), [&] {
        return filterTime(hard.get(), {QStringLiteral("*-*-*-*.jpg")});
    });
    const int suffix = contest.add(QStringLiteral("*.txt"), [&] {
        return filterTime(hard.get(), {QStringLiteral("*.txt")});
    });
    const int partsOfAllLengths = contest.add(QStringLiteral("240 parts"), [&] {
        return filterTime(longOnes.get(), parts);
    });
    // No long name ends in ".txt", so this keeps no rows, just like the 240 parts. The two runs
    // differ in matching work, not in the rows left over.
    const int longSuffix = contest.add(QStringLiteral("*.txt, long names"), [&] {
        return filterTime(longOnes.get(), {QStringLiteral("*.txt")});
    });
    // The only pair with a target. A ratio of 1.0 means that setting 10,000 patterns takes as long
    // as listing the 4,000 files.
    contest.compare(oursMany, listing, 1.0);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("name filters: a run failed %1").arg(error.trimmed()));
        return;
    }
    // The baseline is a listing from disk, so its figure is comparable only between runs on the
    // same kind of file system.
    m_report.addNote(QStringLiteral("name filters: folders on %1 (%2)").arg(BenchSupport::fileSystemName(m_root.path()), m_root.path()));
    const int rounds = contest.repetitions();
    m_report.add(QStringLiteral("name filters: 10,000 patterns, 4,000 files"),
                 contest.median(oursMany),
                 QStringLiteral("listing the 4,000 files unfiltered"),
                 contest.median(listing),
                 BenchReport::Nanoseconds,
                 1.0,
                 rounds);
    m_report.add(QStringLiteral("name filters: *a*a*a*a*a*b, 400 crafted names"),
                 contest.median(stars),
                 QStringLiteral("*.txt over the same names"),
                 contest.median(suffix),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 rounds);
    m_report.add(QStringLiteral("name filters: 240 parts of every length, 1,000 long names"),
                 contest.median(partsOfAllLengths),
                 QStringLiteral("*.txt over the same names"),
                 contest.median(longSuffix),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 rounds);
    m_report.add(QStringLiteral("name filters: *-*-*-*.jpg, 400 crafted names"),
                 contest.median(dashes),
                 QStringLiteral("*.txt over the same names"),
                 contest.median(suffix),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 rounds);
}
