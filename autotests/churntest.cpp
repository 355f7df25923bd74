// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The models under churn: folders that change while they are listed, models destroyed while
// their lister or their jobs still run, a filter whose source goes away, and many listings at
// once. Every model is watched by QAbstractItemModelTester; a violation fails the test.

#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"

#include <KDirLister>
#include <KDirModel>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <memory>
#include <vector>

namespace
{
// Changes that this process makes show in a listing after about a second.
constexpr int quietTimeout = 30000;

// QVERIFY2 returns only from this helper when the file can't be opened: the test is marked as
// failed, but the calling function runs on. Existing content is truncated, and the file is closed,
// hence flushed, before the helper returns.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

// Leaves an empty folder whatever was there before: remains under the same name are removed first,
// so the row counts that the tests expect start from zero.
QString makeFolder(const QString &name)
{
    const QString path = TestSandbox::current()->filesDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Reads the disk afresh on each call, which lets the QTRY macros compare a model with the folder
// as it is now. The sort gives the fixed order that the comparisons with rowNames() need. Hidden
// files are left out, and a folder that doesn't exist gives an empty list.
QStringList folderEntries(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
}

// Reaches through the proxy that the QML type is to the KDirModel below it. Null when either cast
// fails, so callers verify the result before they use it.
KDirLister *listerOf(QObject *dirModel)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(dirModel);
    auto *source = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
    return source ? source->dirLister() : nullptr;
}

// Owns the engine that its models are created in. The engine has to outlive the models, so tests
// declare this object before them, or delete the models first by hand.
class QmlModels
{
public:
    QmlModels()
    {
        m_engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    }

    // The caller owns the returned model, as the root object of a component has no parent here.
    // QML that does not load gives null and leaves the engine's messages in the test log as a
    // warning.
    QAbstractItemModel *create(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl());
        QObject *object = component.create();
        if (!object) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        return qobject_cast<QAbstractItemModel *>(object);
    }

    QAbstractItemModel *dirModel()
    {
        return create("import org.corvanta 1.0\nDirModel {}\n");
    }

private:
    QQmlEngine m_engine;
};
}

// Qt Test runs the slots in the order of their declaration, after initTestCase(). A slot ending in
// _data fills the table for the test of the same name, which then runs once per row.
class ChurnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filesChurnWhileListed();
    void destroyedWhileListing_data();
    void destroyedWhileListing();
    void destroyedWhileTrashJobsRun();
    void sourceDeletedUnderFilter_data();
    void sourceDeletedUnderFilter();
    void hundredModelsAtOnce();

private:
    // Written once in initTestCase() and only listed afterwards. destroyedWhileListing() counts on
    // its 3000 entries, so no test may change the folder.
    QString m_bigFolder;
};

void ChurnTest::initTestCase()
{
    // Big enough that a listing takes several turns of the event loop.
    m_bigFolder = makeFolder(QStringLiteral("big"));
    // The names run from entry-0000.txt to entry-2999.txt. A different count here also needs a
    // change of the row count that destroyedWhileListing() waits for.
    for (int i = 0; i < 3000; ++i) {
        writeFile(m_bigFolder + QStringLiteral("/entry-%1.txt").arg(i, 4, 10, QLatin1Char('0')), "big folder entry\n");
    }
}

void ChurnTest::filesChurnWhileListed()
{
    const QString folder = makeFolder(QStringLiteral("churn"));
    ModalWatchdog watchdog;
    QmlModels models;
    std::unique_ptr<QAbstractItemModel> model(models.dirModel());
    QVERIFY(model);
    // Declared after the model, so it is destroyed before it and watches the model for the whole
    // test.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    model->setProperty("url", QUrl::fromLocalFile(folder));
    KDirLister *lister = listerOf(model.get());
    QVERIFY(lister);
    // The empty listing must be complete before the first file is written. Otherwise files could
    // arrive as part of the first listing instead of as updates to a finished one.
    QTRY_VERIFY(lister->isFinished());
    QCOMPARE(model->rowCount(), 0);

    // The event loop runs between the steps, so the lister's updates interleave with them.
    QStringList names;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("churn-%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        writeFile(folder + QLatin1Char('/') + name, "churn " + QByteArray::number(i) + '\n');
        names.append(name);
        // Pauses after the files 49, 99, 149 and so on: 20 short turns of the event loop in 1000
        // files, so updates arrive in the middle of the writing.
        if (i % 50 == 49) {
            QTest::qWait(5);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model.get()), folderEntries(folder), quietTimeout);
    QCOMPARE(model->rowCount(), 1000);

    // Renames, deletions and new files, some of them right after each other on one name.
    for (int i = 0; i < 1000; ++i) {
        const QString path = folder + QLatin1Char('/') + names.at(i);
        // The remainder by 3 picks the fate of a file: 0 renames it for good (334 files), 1
        // removes it (333 files), and 2 leaves it alone or renames it to and fro.
        if (i % 3 == 0) {
            const QString renamed = QStringLiteral("renamed-%1.txt").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(QFile::rename(path, folder + QLatin1Char('/') + renamed));
            names[i] = renamed;
        } else if (i % 3 == 1) {
            QVERIFY(QFile::remove(path));
            // Holds for 1, 10, 19 and so on, 111 of the 333 removed files. No event loop turn lies
            // between removal and rewriting, so the lister learns of both only when the name
            // exists again.
            if (i % 9 == 1) {
                writeFile(path, "written again\n");
            }
        } else if (i % 7 == 0) {
            // Reached for 14, 35, 56 and so on, where the remainder by 3 is 2 and the number
            // divides by 7. The folder ends as it began, so the model must keep the row under its
            // old name.
            QVERIFY(QFile::rename(path, path + QStringLiteral(".tmp")));
            QVERIFY(QFile::rename(path + QStringLiteral(".tmp"), path));
        }
        if (i % 40 == 39) {
            QTest::qWait(5);
        }
    }
    // 222 files are gone for good, so both sides settle at 778 names. The folder is read again on
    // every attempt.
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model.get()), folderEntries(folder), quietTimeout);

    // Everything goes.
    QDir(folder).removeRecursively();
    // The removal took the folder itself along. It is put back so that the model's url names an
    // existing, empty folder.
    QDir().mkpath(folder);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 0, quietTimeout);
    QVERIFY(watchdog.closed().isEmpty());
}

void ChurnTest::destroyedWhileListing_data()
{
    // A negative delay means that the model is deleted without any turn of the event loop, while 0
    // still runs the loop once.
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("changeUrlFirst");

    QTest::newRow("before the listing starts") << -1 << false;
    QTest::newRow("after the first turn") << 0 << false;
    QTest::newRow("after 5 ms") << 5 << false;
    QTest::newRow("after 20 ms") << 20 << false;
    QTest::newRow("after a second url, at once") << -1 << true;
    QTest::newRow("after a second url, 10 ms") << 10 << true;
}

void ChurnTest::destroyedWhileListing()
{
    QFETCH(int, delay);
    QFETCH(bool, changeUrlFirst);

    ModalWatchdog watchdog;
    QmlModels models;
    // The test deletes the model itself; the QPointer turns null with it, which is what the check
    // after the block relies on.
    QPointer<QAbstractItemModel> model = models.dirModel();
    QVERIFY(model);
    {
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (changeUrlFirst) {
            // This folder contains the big one. No event loop turn follows before the second url,
            // so its listing is replaced right after it was asked for.
            model->setProperty("url", QUrl::fromLocalFile(TestSandbox::current()->filesDir()));
        }
        model->setProperty("url", QUrl::fromLocalFile(m_bigFolder));
        if (delay >= 0) {
            QTest::qWait(delay);
        }
        KDirLister *lister = listerOf(model);
        QVERIFY(lister);
        // Only without a wait is it certain that the listing is still under way. After a wait it
        // may have finished on a fast machine, so nothing is claimed for those rows.
        if (delay < 0) {
            QVERIFY(!lister->isFinished());
        }
        delete model;
    }
    // What the listing job still delivers must not reach the dead model.
    QTest::qWait(200);
    QVERIFY(!model);

    // The listing given up must not leave a partial folder in the lister's cache.
    std::unique_ptr<QAbstractItemModel> next(models.dirModel());
    QAbstractItemModelTester tester(next.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    next->setProperty("url", QUrl::fromLocalFile(m_bigFolder));
    // A partial folder in the cache would leave the count below 3000. Once the count is right, the
    // names are compared without further waiting.
    QTRY_COMPARE_WITH_TIMEOUT(next->rowCount(), 3000, quietTimeout);
    QCOMPARE(rowNames(next.get()), folderEntries(m_bigFolder));
    QVERIFY(watchdog.closed().isEmpty());
}

void ChurnTest::destroyedWhileTrashJobsRun()
{
    const QString folder = makeFolder(QStringLiteral("trashed-under-a-dead-model"));
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        names.append(QStringLiteral("doomed-%1.txt").arg(i));
        writeFile(folder + QLatin1Char('/') + names.last(), "to the trash\n");
    }

    ModalWatchdog watchdog;
    // Held by pointer so that the engine can be destroyed in the middle of the test, while the
    // jobs still run.
    auto models = std::make_unique<QmlModels>();
    QPointer<QAbstractItemModel> model = models->dirModel();
    QVERIFY(model);
    auto tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setProperty("url", QUrl::fromLocalFile(folder));
    QTRY_COMPARE(model->rowCount(), 20);

    // True only if the model has a matching trigger method and that method itself returned true; a
    // failed call leaves started at false.
    const auto trash = [&](int row) {
        bool started = false;
        return QMetaObject::invokeMethod(model,
                                         "trigger",
                                         Q_RETURN_ARG(bool, started),
                                         Q_ARG(int, row),
                                         Q_ARG(QString, QStringLiteral("_corvanta_trash")),
                                         Q_ARG(QVariant, QVariant()))
            && started;
    };
    // KIO's trash workers race to create a trash that does not exist yet, and all but one
    // of the jobs fail; a desktop has had its trash for long. Let one job create it first.
    QVERIFY(trash(0));
    QTRY_COMPARE(model->rowCount(), 19);

    // The 19 rows left are numbered 0 to 18. There is no wait between the calls, so no removal
    // gets a turn here to shift the rows, and each call names a different file.
    for (int row = 0; row < 19; ++row) {
        QVERIFY(trash(row));
    }
    // The model and its engine go while the twenty jobs are under way.
    tester.reset();
    // The model goes before its engine, and the tester has gone before both.
    delete model;
    models.reset();

    const QString trashFiles = TestSandbox::current()->trashFilesDir();
    // No model is left to ask, so the disk shows whether the jobs finish without the object that
    // started them.
    QTRY_COMPARE_WITH_TIMEOUT(folderEntries(folder), QStringList(), quietTimeout);
    for (const QString &name : std::as_const(names)) {
        // An empty folder alone would also result from plain deletion; each file has to turn up in
        // the trash under its own name.
        QVERIFY2(QFile::exists(trashFiles + QLatin1Char('/') + name), qPrintable(name));
    }
    QTest::qWait(200);
    QVERIFY(watchdog.closed().isEmpty());
}

void ChurnTest::sourceDeletedUnderFilter_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<int>("filteredRows");

    QTest::newRow("no filter") << QString() << 5;
    // Matches "berry" and "cherry", so letter case must not count. The second source below has
    // "ferry" and "merry", so the same expected number, 2, serves both; without a filter both give
    // 5.
    QTest::newRow("filtered") << QStringLiteral("RR") << 2;
}

void ChurnTest::sourceDeletedUnderFilter()
{
    QFETCH(QString, filterText);
    QFETCH(int, filteredRows);

    QmlModels models;
    std::unique_ptr<QAbstractItemModel> filter(models.create("import org.fenndorival 1.0\nSmartFilterModel {}\n"));
    QVERIFY(filter);
    auto tester = std::make_unique<QAbstractItemModelTester>(filter.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    auto *source = new QStandardItemModel;
    for (const char *name : {"apple", "berry", "cherry", "date", "fig"}) {
        source->appendRow(new QStandardItem(QString::fromLatin1(name)));
    }
    QVERIFY(filter->setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(source)));
    QVERIFY(filter->setProperty("filterText", filterText));
    QCOMPARE(filter->rowCount(), filteredRows);

    delete source;
    // Compared without waiting: the filter has to be empty as soon as the delete returns.
    QCOMPARE(filter->rowCount(), 0);
    QCOMPARE(filter->property("sourceModel").value<QAbstractItemModel *>(), nullptr);
    // Starts at 0, a valid row, so that the -1 below can only come from the call.
    int sourceRow = 0;
    QVERIFY(QMetaObject::invokeMethod(filter.get(), "mapRowToSource", Q_RETURN_ARG(int, sourceRow), Q_ARG(int, 0)));
    QCOMPARE(sourceRow, -1);
    QVERIFY(!filter->data(filter->index(0, 0)).isValid());
    // Setting a text without a source must be accepted and must not bring rows back. The text of
    // the test row is then restored for the next source.
    QVERIFY(filter->setProperty("filterText", QStringLiteral("e")));
    QCOMPARE(filter->rowCount(), 0);
    QVERIFY(filter->setProperty("filterText", filterText));

    // A new source, numbering its roles its own way, is filtered by its own role numbers.
    QStandardItemModel next;
    // The names are stored under this role number alone. A filter that kept the number it had
    // looked up in the first source would find no text here, and "RR" would match nothing.
    next.setItemRoleNames({{Qt::UserRole + 7, QByteArrayLiteral("display")}});
    for (const char *name : {"ferry", "apple", "merry", "kiwi", "lime"}) {
        auto *item = new QStandardItem;
        item->setData(QString::fromLatin1(name), Qt::UserRole + 7);
        next.appendRow(item);
    }
    QVERIFY(filter->setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(&next)));
    QCOMPARE(filter->rowCount(), filteredRows);
    // Locals are destroyed in reverse order, so next would go before the filter that still reads
    // it. Tester and filter are therefore released by hand.
    tester.reset();
    filter.reset();
}

void ChurnTest::hundredModelsAtOnce()
{
    constexpr int folderCount = 50;
    QStringList folders;
    for (int i = 0; i < folderCount; ++i) {
        folders.append(makeFolder(QStringLiteral("many-%1").arg(i, 2, 10, QLatin1Char('0'))));
        // Writes 1 to 7 files, in a cycle of seven folders. A move by three always lands on
        // another count: model 49 goes from folder 49 with one file to folder 2 with three, so a
        // stale listing can't pass for the new one.
        for (int file = 0; file <= i % 7; ++file) {
            writeFile(folders.last() + QStringLiteral("/file-%1.txt").arg(file), "one of many\n");
        }
        QDir().mkpath(folders.last() + QStringLiteral("/subfolder"));
    }

    ModalWatchdog watchdog;
    QmlModels models;
    std::vector<std::unique_ptr<QAbstractItemModel>> dirModels;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (int i = 0; i < 2 * folderCount; ++i) {
        dirModels.emplace_back(models.dirModel());
        QVERIFY(dirModels.back());
        testers.emplace_back(new QAbstractItemModelTester(dirModels.back().get(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // Two models per folder, all set before the event loop runs once.
    const auto setAll = [&](int shift) {
        // The modulo maps two models to each folder: with shift 0, models 3 and 53 both list
        // folder 3; with shift 3, models 47 and 97 wrap round to folder 0.
        for (int i = 0; i < 2 * folderCount; ++i) {
            dirModels[i]->setProperty("url", QUrl::fromLocalFile(folders.at((i + shift) % folderCount)));
        }
    };
    // Gives up at the first model that differs, since it is called again and again until all match
    // or the time is over.
    const auto allListed = [&](int shift) {
        for (int i = 0; i < 2 * folderCount; ++i) {
            if (rowNames(dirModels[i].get()) != folderEntries(folders.at((i + shift) % folderCount))) {
                return false;
            }
        }
        return true;
    };
    setAll(0);
    QTRY_VERIFY_WITH_TIMEOUT(allListed(0), quietTimeout);

    // All move on at once, some while their neighbours' listings still arrive.
    setAll(1);
    // Gives the listings of shift 1 a moment to start. Nobody waits for their end; shift 3
    // replaces them, and only its result counts.
    QTest::qWait(1);
    setAll(3);
    QTRY_VERIFY_WITH_TIMEOUT(allListed(3), quietTimeout);

    // Testers go before the models they watch.
    testers.clear();
    dirModels.clear();
    QVERIFY(watchdog.closed().isEmpty());
}

SANDBOXED_TEST_MAIN(ChurnTest)

#include "churntest.moc"
