// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel as a file view: count, status and errors, sorting, hidden files, name filters,
// the details roles, get() and indexOf(), each through a QML engine over real folders.

#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"

#include <KDirLister>
#include <KDirModel>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QLocale>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include <memory>

#include <sys/time.h>

namespace
{
// The role numbers are written out by hand and must agree with the numbering of the model under
// test. Qt::UserRole is 256, so UrlRole is 257 and IsLinkRole 264. A wrong number yields an
// invalid QVariant instead of an error, so the tests that read these roles check the value or its
// exact type. getAndIndexOf() goes the other way for its role values and looks the numbers up by
// name in roleNames().
constexpr int UrlRole = Qt::UserRole + 1;
constexpr int SizeRole = Qt::UserRole + 5;
constexpr int ModifiedRole = Qt::UserRole + 6;
constexpr int IsHiddenRole = Qt::UserRole + 7;
constexpr int IsLinkRole = Qt::UserRole + 8;

// The values of the model's enums as QML sees them.
enum Status { Null, Loading, Ready, Error };
// Both enums are unscoped, so their names compare directly with the int a property returns. The
// numbers come from the order of the names: Ready is 2, Size is 3. defaults() reads the same names
// from QML and expects 0 to 3 and 0 to 4, so a reordering on one side only shows there.
enum SortField { Unsorted, Name, Time, Size, Type };

// Bounds a broken run only: a listing of a few thousand local files takes well under a second.
constexpr int ListingTimeout = 20000;
// Changes on disk reach a listed folder about a second later.
constexpr int ChangeTimeout = 20000;

// Replaces the file when it exists, so a test can call it again on a listed file to change its
// size or time, as sortKeysFollowChanges() does. A file that cannot be opened ends the whole run
// through qFatal(), since QVERIFY in a helper would only return from the helper and let the test
// go on without its file.
void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
    // Written out first: data still buffered would set the time anew on close.
    file.flush();
    // An invalid date, the default argument, leaves the time the write itself gave the file.
    if (modified.isValid()) {
        // setFileTime() works on an open file only, so it comes before the destructor closes this
        // one.
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

// Gives back an empty folder under the sandbox's files directory, whatever an earlier call left
// there. The same name twice therefore wipes the first folder: listedFolderDeleted() relies on
// that to start each data row afresh, while tests that need a folder not listed before put the
// data tag into the name.
QString makeFolder(const QString &name)
{
    const QString path = TestSandbox::current()->filesDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The display names in row order, as a view shows them.
QStringList shownOrder(const QAbstractItemModel *model)
{
    // Unlike rowNames(), this does not sort: the order of the rows is what its callers compare. It
    // reads the display role, not the file name from the URL.
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names.append(model->index(row, 0).data(Qt::DisplayRole).toString());
    }
    return names;
}

// Callers inside DirModelViewTest have to write ::status(), because the test slot named status()
// hides this function within the class.
int status(const QObject *model)
{
    return model->property("status").toInt();
}
}

/// Every status a model takes, in order, read when it announces the change.
class StatusRecorder : public QObject
{
    Q_OBJECT

public:
    // The model is known here only as a QObject, so the signal is connected by name with the
    // SIGNAL and SLOT macros. A status the model has before the recorder is made is not recorded:
    // made on a new model the recorder sees {Loading, Ready} for a good listing, made after the
    // listing it sees only what follows.
    explicit StatusRecorder(QObject *model)
    {
        connect(model, SIGNAL(statusChanged()), this, SLOT(record()));
    }

    QList<int> seen() const
    {
        return m_seen;
    }

private Q_SLOTS:
    void record()
    {
        // sender() is valid only while a signal is calling this slot. The model and the recorder
        // live in the same thread, so the call is direct and the status is read at the moment of
        // the announcement, before a later one can replace it.
        m_seen.append(::status(sender()));
    }

private:
    // Repeats are kept: a status announced twice stands here twice, so an unneeded signal makes
    // the comparison of the sequence fail.
    QList<int> m_seen;
};

// Qt Test runs the private slots in the order declared, each once for every row of its _data()
// slot, with initTestCase() first and cleanup() after every row. A typical test makes a model with
// create(), sets its url, waits with waitForListing() and compares the rows. The folders written
// in initTestCase() and the QML engine are shared by the tests; the models are not, as cleanup()
// destroys them.
class DirModelViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void defaults();
    void status_data();
    void status();
    void switchWhileLoading();
    void listedFolderDeleted_data();
    void listedFolderDeleted();
    void errorDialogs_data();
    void errorDialogs();
    void count();

    void sorting_data();
    void sorting();
    void sortingOffRestoresListerOrder();
    void resortOnOneChange_data();
    void resortOnOneChange();
    void sortFieldOutOfRange();
    void sortKeysFollowChanges_data();
    void sortKeysFollowChanges();
    void sortingByLocale_data();
    void sortingByLocale();
    void sortedWhileBatchesArrive_data();
    void sortedWhileBatchesArrive();
    void sortedWhileFolderChurns();
    void heldRowsAppear_data();
    void heldRowsAppear();
    void viewKeepsCurrentWhileListing();

    void filters_data();
    void filters();
    void detailRoles_data();
    void detailRoles();
    void getAndIndexOf();

private:
    // The returned model belongs to m_models and is valid until cleanup(); callers must not delete
    // it. Null means that the QML did not load, so callers check the pointer with QVERIFY before
    // they use it.
    QAbstractItemModel *create(const QByteArray &properties, bool tested = true);
    // True for Ready and for Error alike: it says that the listing ended, not that it succeeded.
    // Tests that care compare the status afterwards.
    bool waitForListing(QAbstractItemModel *model);

    // The entries of this folder stay as initTestCase() wrote them; sorting() only sets the times
    // of its subfolders. Several tests have fixed orders for it, so a new entry here must be added
    // to those lists as well.
    QString m_sortFolder;
    QString m_filterFolder;
    // A child of the test object. Tests that expect a dialog must take it out before they end, as
    // cleanup() fails on what is left.
    ModalWatchdog *m_watchdog = nullptr;
    // Declared before m_models, so that it is destroyed after them: the QML objects go before the
    // engine that made them.
    std::unique_ptr<QQmlEngine> m_engine;
    std::vector<std::unique_ptr<QObject>> m_models;
};

// Runs once, before the other slots. The scene graph backend has to be chosen before the first
// QQuickWindow exists, and the default locale before the first model is made, since the model
// takes its sorting rules from it at that point.
void DirModelViewTest::initTestCase()
{
    // A window that draws without a GPU, for the view test.
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    // The expected orders are English ones, whatever locale ctest runs under.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_watchdog = new ModalWatchdog(this);
    m_engine = std::make_unique<QQmlEngine>();
    // The import path must be known before create() loads its first component, or "import
    // org.corvanta 1.0" finds no module.
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));

    // Names that order differently by code point, by case and by number; sizes and times
    // that order differently again.
    m_sortFolder = makeFolder(QStringLiteral("sorting"));
    const QDir sort(m_sortFolder);
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    // The sizes are 10 for file2.txt, 19 for banana.json, 30 for file10.txt, 50 for File1.txt and
    // 108 for Apple.png (8 bytes and 100 zeros). By time the order is file10, File1, banana,
    // file2, Apple, from one to five days after the base. No two files share a size or a time, so
    // neither order depends on a tie.
    writeFile(sort.filePath(QStringLiteral("file10.txt")), QByteArray(30, 'x'), base.addDays(1));
    writeFile(sort.filePath(QStringLiteral("file2.txt")), QByteArray(10, 'x'), base.addDays(4));
    writeFile(sort.filePath(QStringLiteral("File1.txt")), QByteArray(50, 'x'), base.addDays(2));
    writeFile(sort.filePath(QStringLiteral("banana.json")), "{\"size\": 20000000}\n", base.addDays(3));
    writeFile(sort.filePath(QStringLiteral("Apple.png")), QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(100, '\0'), base.addDays(5));
    // The folders get the current time here. sorting() gives them fixed times before it lists
    // them, because adding entries to a folder or making it anew would change its time.
    QVERIFY(sort.mkdir(QStringLiteral("dir10")));
    QVERIFY(sort.mkdir(QStringLiteral("Dir9")));
    QVERIFY(sort.mkdir(QStringLiteral("adir")));

    m_filterFolder = makeFolder(QStringLiteral("filters"));
    const QDir filter(m_filterFolder);
    // Without the two hidden entries, six are visible: four files and two folders. LOUD.TXT checks
    // that patterns ignore case, and the name with spaces that a pattern is taken whole.
    writeFile(filter.filePath(QStringLiteral("notes.txt")), "notes\n");
    writeFile(filter.filePath(QStringLiteral("LOUD.TXT")), "loud\n");
    writeFile(filter.filePath(QStringLiteral("picture.png")), QByteArray::fromHex("89504e470d0a1a0a"));
    writeFile(filter.filePath(QStringLiteral("name with spaces.md")), "spaces\n");
    writeFile(filter.filePath(QStringLiteral(".hidden.txt")), "hidden\n");
    // A folder whose name matches "*.txt", to tell a pattern applied to files from one applied to
    // every entry: it must stay under "*.png" and go under "showDirs: false".
    QVERIFY(filter.mkdir(QStringLiteral("folder.txt")));
    QVERIFY(filter.mkdir(QStringLiteral("images")));
    QVERIFY(filter.mkdir(QStringLiteral(".hiddenfolder")));
}

// Runs after every data row, also after one that failed, so that nothing a test set up reaches the
// next.
void DirModelViewTest::cleanup()
{
    // Destroys the models with the testers that are their children. A model left alive would keep
    // following its folder while later tests change or remove it.
    m_models.clear();
    // sortingByLocale() changes the default locale, and may return early from a failed check, so
    // it is put back here and not at the end of that test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<ClosedDialog> unexpected = m_watchdog->takeClosed();
    // The message may be evaluated even when the check passes, so constFirst() is called only for
    // a list that has an entry.
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.isEmpty() ? QString() : unexpected.constFirst().texts.join(QLatin1Char(' '))));
}

// Wraps the given properties in a one-object QML document, so that they are set the way a QML file
// sets them, before any url. For "sortField: DirModel.Name" the engine reads "DirModel {
// sortField: DirModel.Name }" below the import line.
QAbstractItemModel *DirModelViewTest::create(const QByteArray &properties, bool tested)
{
    QQmlComponent component(m_engine.get());
    component.setData("import org.corvanta 1.0\nDirModel { " + properties + " }\n", QUrl());
    QObject *object = component.create();
    // A misspelt property or a value of the wrong type ends up here. The component's own message
    // is printed, as the caller's QVERIFY can only say that the pointer was null.
    if (!object) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    // Ownership is taken before the cast, so the object is freed in cleanup() whatever the cast
    // gives.
    m_models.emplace_back(object);
    auto *model = qobject_cast<QAbstractItemModel *>(object);
    if (tested) {
        // The tester checks the model's signals and indexes at each change and reports a violation
        // as a failure of the running test. It is a child of the model and goes with it. Tests
        // with thousands of rows pass false, as these checks grow with the number of rows.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
    return model;
}

// waitFor() tests the condition before it waits, so this counts on the model leaving Ready or
// Error as soon as a url is set. If the old status stayed on until the event loop ran, a second
// listing would seem finished at once, with the rows of the first.
bool DirModelViewTest::waitForListing(QAbstractItemModel *model)
{
    return waitFor(
        [model] {
            return ::status(model) == Ready || ::status(model) == Error;
        },
        ListingTimeout);
}

// Checks the values of a model on which nothing was set. Other tests build on them: filters()
// starts its second model from them, and errorDialogs() counts on the dialogs being on.
void DirModelViewTest::defaults()
{
    QAbstractItemModel *model = create(QByteArray());
    QVERIFY(model);
    QCOMPARE(model->property("count").toInt(), 0);
    QCOMPARE(::status(model), int(Null));
    QCOMPARE(model->property("errorString").toString(), QString());
    QCOMPARE(model->property("showErrorDialogs").toBool(), true);
    QCOMPARE(model->property("sortField").toInt(), int(Unsorted));
    QCOMPARE(model->property("sortReversed").toBool(), false);
    QCOMPARE(model->property("showDirsFirst").toBool(), true);
    QCOMPARE(model->property("showHidden").toBool(), false);
    QCOMPARE(model->property("nameFilters").toStringList(), QStringList());
    QCOMPARE(model->property("showDirs").toBool(), true);
    QCOMPARE(model->property("showFiles").toBool(), true);

    // QML reads the enums by name.
    QQmlComponent component(m_engine.get());
    // A name missing from the model's enums gives undefined in the list, so the comparison below
    // catches a name that was lost as well as a number that moved. The first four values are the
    // statuses, the last five the sort fields.
    component.setData(
        "import QtQml 2.15\nimport org.corvanta 1.0\nQtObject {\n"
        "    property var values: [DirModel.Null, DirModel.Loading, DirModel.Ready, DirModel.Error,\n"
        "                          DirModel.Unsorted, DirModel.Name, DirModel.Time, DirModel.Size, DirModel.Type]\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("values").toList(), (QVariantList{0, 1, 2, 3, 0, 1, 2, 3, 4}));
}

// An empty errorNames stands for a listing that succeeds; otherwise it is a piece of text the
// error has to contain. The last two rows have no local path, so for them it is the scheme or the
// relative path that the user has to find in the message.
void DirModelViewTest::status_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<QString>("errorNames");

    const QString missing = TestSandbox::current()->filesDir() + QStringLiteral("/no/such/folder");
    const QString file = QDir(m_filterFolder).filePath(QStringLiteral("notes.txt"));
    const QList<int> failed{Loading, Error};
    QTest::newRow("folder") << QUrl::fromLocalFile(m_filterFolder) << QList<int>{Loading, Ready} << QString();
    QTest::newRow("missing folder") << QUrl::fromLocalFile(missing) << failed << missing;
    QTest::newRow("a file") << QUrl::fromLocalFile(file) << failed << file;
    QTest::newRow("unknown scheme") << QUrl(QStringLiteral("nosuchscheme:///folder")) << failed << QStringLiteral("nosuchscheme");
    QTest::newRow("relative url") << QUrl(QStringLiteral("relative/folder")) << failed << QStringLiteral("relative/folder");
}

void DirModelViewTest::status()
{
    QFETCH(QUrl, url);
    QFETCH(QList<int>, sequence);
    QFETCH(QString, errorNames);

    QAbstractItemModel *model = create("showErrorDialogs: false");
    QVERIFY(model);
    // Made before the url is set, because the change to Loading may be announced within
    // setProperty() itself.
    StatusRecorder recorder(model);
    QSignalSpy errorChanged(model, SIGNAL(errorStringChanged()));

    model->setProperty("url", url);
    QVERIFY(waitForListing(model));
    QCOMPARE(recorder.seen(), sequence);

    const QString error = model->property("errorString").toString();
    if (errorNames.isEmpty()) {
        QCOMPARE(error, QString());
        QCOMPARE(errorChanged.count(), 0);
        // entryList() leaves hidden entries out unless QDir::Hidden is given, which matches the
        // model's default of showHidden off: both give six.
        QCOMPARE(model->property("count").toInt(), QDir(m_filterFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    } else {
        QVERIFY2(error.contains(errorNames), qPrintable(error));
        // One change only: the text is set once for one failure, and not first cleared or set in
        // steps that a QML binding would show.
        QCOMPARE(errorChanged.count(), 1);
        QCOMPARE(model->rowCount(), 0);
    }

    // Back to the empty URL: Null, and the error is gone.
    model->setProperty("url", QUrl());
    // Checked straight after the assignment, with no event loop in between: the empty URL has to
    // take effect at once.
    QCOMPARE(::status(model), int(Null));
    QCOMPARE(model->property("errorString").toString(), QString());
    // A condition that never holds makes waitFor() run the event loop for the full 300 ms. Late
    // signals of the ended listing get their chance to arrive, and the check after it shows that
    // they do not change the status. The result is false by design and is ignored.
    waitFor(
        [] {
            return false;
        },
        300);
    QCOMPARE(::status(model), int(Null));
}

// Walks one model through four ways to leave a listing that is still running: another folder, a
// missing folder, a stop from outside and the empty URL. Each part starts from the state the one
// before it left, so their order matters.
void DirModelViewTest::switchWhileLoading()
{
    // A folder big enough to still be listing when the next URL comes.
    const QString big = makeFolder(QStringLiteral("big"));
    for (int i = 0; i < 3000; ++i) {
        writeFile(big + QStringLiteral("/file%1.txt").arg(i), "x\n");
    }
    const QString missing = TestSandbox::current()->filesDir() + QStringLiteral("/missing");

    QAbstractItemModel *model = create("showErrorDialogs: false");
    QVERIFY(model);
    StatusRecorder recorder(model);

    // To another folder: the dropped listing reports nothing, the new one ends Ready.
    model->setProperty("url", QUrl::fromLocalFile(big));
    // No event loop runs between the two assignments, so the first listing cannot have finished
    // and the switch happens in the middle of it.
    model->setProperty("url", QUrl::fromLocalFile(m_filterFolder));
    QVERIFY(waitForListing(model));
    // A single Loading for two URLs: the status did not change with the second one, so it is not
    // announced again. A Ready from the dropped listing would show as a third entry.
    QCOMPARE(recorder.seen(), (QList<int>{Loading, Ready}));
    // QDir::Name without IgnoreCase compares case-sensitively, as the sort in rowNames() does:
    // both put LOUD.TXT before folder.txt.
    QCOMPARE(rowNames(model), QDir(m_filterFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name));

    // To a missing folder: Error, nothing of the dropped listing remains.
    model->setProperty("url", QUrl::fromLocalFile(big));
    model->setProperty("url", QUrl::fromLocalFile(missing));
    QVERIFY(waitForListing(model));
    QCOMPARE(::status(model), int(Error));
    QVERIFY(model->property("errorString").toString().contains(missing));
    QCOMPARE(model->rowCount(), 0);

    // Stopped by someone else: not complete, so not Ready.
    model->setProperty("url", QUrl::fromLocalFile(big));
    // Stops the lister behind the model's back. The status is read on the next line without an
    // event loop, so the model has to react to the lister's signal directly.
    model->findChild<KDirModel *>()->dirLister()->stop();
    QCOMPARE(::status(model), int(Error));
    QVERIFY(model->property("errorString").toString().contains(QLatin1String("canceled")));

    // To the empty URL: Null, and it stays so.
    model->setProperty("url", QUrl::fromLocalFile(big));
    model->setProperty("url", QUrl());
    QCOMPARE(::status(model), int(Null));
    // Keeps the event loop running for half a second, so that anything the dropped listing still
    // had queued would arrive before the status and the rows are read again.
    waitFor(
        [] {
            return false;
        },
        500);
    QCOMPARE(::status(model), int(Null));
    QCOMPARE(model->rowCount(), 0);
    // Removed at once because no other test uses it; the model is on the empty URL by now and no
    // longer shows this folder.
    QDir(big).removeRecursively();
}

void DirModelViewTest::listedFolderDeleted_data()
{
    QTest::addColumn<QString>("change");
    // Whether the listed folder itself disappears. When it is false only an entry of it does, and
    // the test expects one row less and no change of status.
    QTest::addColumn<bool>("gone");

    QTest::newRow("folder removed") << QStringLiteral("remove") << true;
    QTest::newRow("folder moved away") << QStringLiteral("move") << true;
    QTest::newRow("parent removed") << QStringLiteral("remove parent") << true;
    QTest::newRow("subfolder removed") << QStringLiteral("remove subfolder") << false;
}

void DirModelViewTest::listedFolderDeleted()
{
    QFETCH(QString, change);
    QFETCH(bool, gone);

    // Made anew for every row, since the rows remove or move it. The listed folder lies one level
    // down, so that its parent can be removed as well.
    const QString parent = makeFolder(QStringLiteral("deleted"));
    const QString folder = parent + QStringLiteral("/shown");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    writeFile(folder + QStringLiteral("/kept.txt"), "kept\n");

    // Dialogs left on: the folder's deletion is no listing error, and opens no box.
    QAbstractItemModel *model = create("sortField: DirModel.Name");
    QVERIFY(model);
    // A trailing slash names the same folder.
    model->setProperty("url", QUrl::fromLocalFile(folder + QLatin1Char('/')));
    QVERIFY(waitForListing(model));
    QCOMPARE(::status(model), int(Ready));
    // The two rows are the folder "sub" and kept.txt.
    QCOMPARE(model->rowCount(), 2);
    // Made only now, after the listing, so the sequence holds what the deletion causes and nothing
    // else: {Error} without a Loading before it shows that the model did not try a new listing
    // first.
    StatusRecorder recorder(model);

    if (change == QLatin1String("remove")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (change == QLatin1String("move")) {
        QVERIFY(QDir().rename(folder, parent + QStringLiteral("/elsewhere")));
    } else if (change == QLatin1String("remove parent")) {
        QVERIFY(QDir(parent).removeRecursively());
    } else {
        QVERIFY(QDir(folder + QStringLiteral("/sub")).removeRecursively());
    }

    // The counterpart to the other rows: an entry that disappears from a listed folder is an
    // ordinary change. The wait is for the row, and the empty sequence then shows that the status
    // never moved meanwhile.
    if (!gone) {
        QVERIFY(waitFor(
            [model] {
                return model->rowCount() == 1;
            },
            ChangeTimeout));
        QCOMPARE(::status(model), int(Ready));
        QCOMPARE(model->property("errorString").toString(), QString());
        QCOMPARE(recorder.seen(), QList<int>());
        return;
    }
    // The status and the rows are awaited separately, as one may change before the other. The text
    // compared between the two waits has no trailing slash although the url had one.
    QVERIFY(waitFor(
        [model] {
            return ::status(model) == Error;
        },
        ChangeTimeout));
    QCOMPARE(recorder.seen(), QList<int>{Error});
    // KIO's own text for a folder that is not there.
    QCOMPARE(model->property("errorString").toString(), QStringLiteral("The file or folder %1 does not exist.").arg(folder));
    QVERIFY(waitFor(
        [model] {
            return model->rowCount() == 0;
        },
        ChangeTimeout));
    QCOMPARE(model->property("count").toInt(), 0);

    // A new URL starts afresh.
    model->setProperty("url", QUrl::fromLocalFile(m_filterFolder));
    // Setting a url has to clear the error and leave no trace of the deleted folder, even though
    // the model came to Error without a failed listing.
    QVERIFY(waitForListing(model));
    QCOMPARE(::status(model), int(Ready));
    QCOMPARE(model->property("errorString").toString(), QString());
}

// The number of boxes is the number of dialogs the watchdog must have closed. The first two rows
// expect the same, once from the default and once from the property being set.
void DirModelViewTest::errorDialogs_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("boxes");

    QTest::newRow("default: the lister's box") << QByteArray() << 1;
    QTest::newRow("dialogs on") << QByteArrayLiteral("showErrorDialogs: true") << 1;
    QTest::newRow("dialogs off") << QByteArrayLiteral("showErrorDialogs: false") << 0;
}

void DirModelViewTest::errorDialogs()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, boxes);

    QAbstractItemModel *model = create(properties);
    QVERIFY(model);
    const QString missing = TestSandbox::current()->filesDir() + QStringLiteral("/no/box/here");
    model->setProperty("url", QUrl::fromLocalFile(missing));
    QVERIFY(waitForListing(model));
    QCOMPARE(::status(model), int(Error));
    // The box is queued after the job's end; give it time to show.
    waitFor(
        [this, boxes] {
            return m_watchdog->closed().size() > boxes;
        },
        1500);
    // Takes the expected boxes out of the watchdog, or cleanup() would report them as unexpected.
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), boxes);
    for (const ClosedDialog &dialog : closed) {
        QCOMPARE(dialog.title, QStringLiteral("Error"));
        QVERIFY(dialog.texts.join(QLatin1Char(' ')).contains(missing));
    }
    // The text the box showed is the errorString QML can show instead.
    QVERIFY(model->property("errorString").toString().contains(missing));
}

// Follows the count property through a listing, a filter, a removal and the empty URL, and
// compares it with rowCount() at each row signal on the way, not just at the end.
void DirModelViewTest::count()
{
    const QString folder = makeFolder(QStringLiteral("counted"));
    for (const char *name : {"one.txt", "two.txt", "three.md", "four.md"}) {
        writeFile(folder + QLatin1Char('/') + QLatin1String(name), "counted\n");
    }
    QAbstractItemModel *model = create(QByteArray());
    QVERIFY(model);
    // count equals rowCount whenever it is announced and whenever rows change.
    int mismatches = 0;
    // Adds one for each disagreement. A QCOMPARE here would only return from the lambda and let
    // the test run on, so the sum is checked once at the end of the test.
    const auto check = [&] {
        mismatches += model->property("count").toInt() != model->rowCount();
    };
    QSignalSpy countChanged(model, SIGNAL(countChanged()));
    connect(model, &QAbstractItemModel::rowsInserted, this, check);
    connect(model, &QAbstractItemModel::rowsRemoved, this, check);
    connect(model, &QAbstractItemModel::modelReset, this, check);
    connect(model, &QAbstractItemModel::layoutChanged, this, check);

    model->setProperty("url", QUrl::fromLocalFile(folder));
    QVERIFY(waitForListing(model));
    QCOMPARE(model->property("count").toInt(), 4);
    // A minimum and not an exact number, as the number of changes depends on how many batches the
    // four files come in.
    QVERIFY(countChanged.count() >= 1);

    model->setProperty("nameFilters", QStringList{QStringLiteral("*.md")});
    // Read without waiting: the filter has to act on the rows already listed within setProperty().
    // Of the four files three.md and four.md stay.
    QCOMPARE(model->property("count").toInt(), 2);
    model->setProperty("nameFilters", QStringList());
    QCOMPARE(model->property("count").toInt(), 4);

    bool started = false;
    // Which file lies in row 0 does not matter, as any one of them leaves three. The call has two
    // results: the return value says that trigger() could be called, started is what trigger()
    // answered.
    QVERIFY(invokeTrigger(model, 0, QStringLiteral("_corvanta_trash"), QVariant(), started));
    QVERIFY(started);
    // The action has only begun when trigger() returns. The row goes when the lister learns of the
    // change in the folder, so the count is awaited.
    QVERIFY(waitFor(
        [model] {
            return model->property("count").toInt() == 3;
        },
        ChangeTimeout));
    QCOMPARE(model->rowCount(), 3);

    model->setProperty("url", QUrl());
    QCOMPARE(model->property("count").toInt(), 0);
    QCOMPARE(mismatches, 0);
}

// Each row names the field as the QML enum does, and the full order expected for the entries of
// m_sortFolder. The lists are put together from groups of folders and files, because a reversal
// turns each group by itself when folders come first and the whole list when they do not.
void DirModelViewTest::sorting_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("dirsFirst");
    QTest::addColumn<QStringList>("order");

    // Natural order that ignores case: "adir" before the two "dir" names, and 9 before 10 although
    // "1" sorts before "9" as a character.
    const QStringList dirs{QStringLiteral("adir"), QStringLiteral("Dir9"), QStringLiteral("dir10")};
    const auto reversedList = [](QStringList list) {
        std::reverse(list.begin(), list.end());
        return list;
    };
    const QStringList byName{QStringLiteral("Apple.png"),
                             QStringLiteral("banana.json"),
                             QStringLiteral("File1.txt"),
                             QStringLiteral("file2.txt"),
                             QStringLiteral("file10.txt")};
    QTest::newRow("name: natural, case-insensitive, folders first") << QByteArrayLiteral("Name") << false << true << dirs + byName;
    // Gives dir10, Dir9, adir and then file10.txt back to Apple.png. A plain reversal of the whole
    // list would put the files on top.
    QTest::newRow("name reversed: folders still first") << QByteArrayLiteral("Name") << true << true << reversedList(dirs) + reversedList(byName);
    const QStringList mixed{QStringLiteral("adir"),
                            QStringLiteral("Apple.png"),
                            QStringLiteral("banana.json"),
                            QStringLiteral("Dir9"),
                            QStringLiteral("dir10"),
                            QStringLiteral("File1.txt"),
                            QStringLiteral("file2.txt"),
                            QStringLiteral("file10.txt")};
    QTest::newRow("name, folders among files") << QByteArrayLiteral("Name") << false << false << mixed;
    // With folders among files there is just one group, so reversed is the exact mirror image:
    // file10.txt first, adir last.
    QTest::newRow("name reversed, folders among files") << QByteArrayLiteral("Name") << true << false << reversedList(mixed);

    const QStringList bySize{QStringLiteral("file2.txt"),
                             QStringLiteral("banana.json"),
                             QStringLiteral("file10.txt"),
                             QStringLiteral("File1.txt"),
                             QStringLiteral("Apple.png")};
    // Follows the sizes of 10, 19, 30, 50 and 108 bytes. Folders are ordered by name in this mode.
    QTest::newRow("size") << QByteArrayLiteral("Size") << false << true << dirs + bySize;
    QTest::newRow("size reversed") << QByteArrayLiteral("Size") << true << true << reversedList(dirs) + reversedList(bySize);
    // Folders have no size to compare: by name, before the files.
    QTest::newRow("size, folders among files") << QByteArrayLiteral("Size") << false << false << dirs + bySize;
    // Reversing the single list puts the folders last here, in contrast to the row where folders
    // come first.
    QTest::newRow("size reversed, folders among files") << QByteArrayLiteral("Size") << true << false << reversedList(dirs + bySize);

    // These are the times sorting() sets: dir10 on the base day, adir six and Dir9 seven days
    // later. The files lie on days one to five.
    const QStringList dirsByTime{QStringLiteral("dir10"), QStringLiteral("adir"), QStringLiteral("Dir9")};
    const QStringList filesByTime{QStringLiteral("file10.txt"),
                                  QStringLiteral("File1.txt"),
                                  QStringLiteral("banana.json"),
                                  QStringLiteral("file2.txt"),
                                  QStringLiteral("Apple.png")};
    QTest::newRow("time") << QByteArrayLiteral("Time") << false << true << dirsByTime + filesByTime;
    QTest::newRow("time reversed") << QByteArrayLiteral("Time") << true << true << reversedList(dirsByTime) + reversedList(filesByTime);
    // Days 0 to 7 in turn. One folder comes before all the files and two after them, so the order
    // cannot be mistaken for one that keeps folders together.
    const QStringList allByTime{QStringLiteral("dir10"),
                                QStringLiteral("file10.txt"),
                                QStringLiteral("File1.txt"),
                                QStringLiteral("banana.json"),
                                QStringLiteral("file2.txt"),
                                QStringLiteral("Apple.png"),
                                QStringLiteral("adir"),
                                QStringLiteral("Dir9")};
    QTest::newRow("time, folders among files") << QByteArrayLiteral("Time") << false << false << allByTime;
    QTest::newRow("time reversed, folders among files") << QByteArrayLiteral("Time") << true << false << reversedList(allByTime);

    // By the type's description ("JSON document", "plain text document", "PNG image"), then by name.
    const QStringList byType{QStringLiteral("banana.json"),
                             QStringLiteral("File1.txt"),
                             QStringLiteral("file2.txt"),
                             QStringLiteral("file10.txt"),
                             QStringLiteral("Apple.png")};
    // The three text files share one type, so this row also checks the order within a tie: File1,
    // file2, file10 by name.
    QTest::newRow("type") << QByteArrayLiteral("Type") << false << true << dirs + byType;
    QTest::newRow("type reversed") << QByteArrayLiteral("Type") << true << true << reversedList(dirs) + reversedList(byType);
}

void DirModelViewTest::sorting()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, reversed);
    QFETCH(bool, dirsFirst);
    QFETCH(QStringList, order);

    // Folder times are set here: the files' were set when they were written.
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    const QList<QPair<QString, int>> dirDays{{QStringLiteral("dir10"), 0}, {QStringLiteral("adir"), 6}, {QStringLiteral("Dir9"), 7}};
    // The times are set through utimes() because setFileTime(), which writeFile() uses, needs an
    // open file, and QFile does not open folders. Doing it in every row keeps each row runnable
    // alone.
    for (const auto &dir : dirDays) {
        const QByteArray folder = QFile::encodeName(QDir(m_sortFolder).filePath(dir.first));
        const qint64 seconds = base.addDays(dir.second).toSecsSinceEpoch();
        // The first entry is the access time, the second the modification time. Both are whole
        // seconds, so no fraction can affect the order.
        const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
        QVERIFY(::utimes(folder.constData(), times) == 0);
    }

    // Set before the listing, as a QML file does.
    QAbstractItemModel *model =
        create("sortField: DirModel." + field + "; sortReversed: " + (reversed ? "true" : "false") + "; showDirsFirst: " + (dirsFirst ? "true" : "false"));
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_sortFolder));
    QVERIFY(waitForListing(model));
    QCOMPARE(shownOrder(model), order);

    // Set after the listing: the same order, from another starting order.
    QAbstractItemModel *later = create("showDirsFirst: " + QByteArray(dirsFirst ? "true" : "false"));
    QVERIFY(later);
    later->setProperty("url", QUrl::fromLocalFile(m_sortFolder));
    QVERIFY(waitForListing(later));
    // The enum is taken from the property's meta-object, so the name in the data row gives the
    // number the model itself uses, such as 3 for "Size".
    const QMetaEnum fields = later->metaObject()->property(later->metaObject()->indexOfProperty("sortField")).enumerator();
    const int value = fields.keyToValue(field.constData());
    // Starts from a field that is not the wanted one, and then from the wrong direction, so both
    // properties have to change on a listed folder. For "Size" not reversed the steps are Name,
    // reversed, Size, not reversed. Without the detour a setter that does nothing could pass when
    // the value is already right.
    later->setProperty("sortField", value == Name ? int(Size) : int(Name));
    later->setProperty("sortReversed", !reversed);
    later->setProperty("sortField", value);
    later->setProperty("sortReversed", reversed);
    QCOMPARE(shownOrder(later), order);
}

// The order of the source model is the reference: with sorting off the model must show the rows
// just as the lister gave them, before sorting was on and after it is off again.
void DirModelViewTest::sortingOffRestoresListerOrder()
{
    QAbstractItemModel *model = create(QByteArray());
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_sortFolder));
    QVERIFY(waitForListing(model));
    auto *source = model->property("sourceModel").value<QAbstractItemModel *>();
    QVERIFY(source);
    const QStringList listerOrder = shownOrder(source);
    QCOMPARE(shownOrder(model), listerOrder);

    model->setProperty("sortField", int(Name));
    // Shows that the sort did move rows; if it had not, the last comparison would prove nothing.
    QVERIFY(shownOrder(model) != listerOrder);
    model->setProperty("sortField", int(Unsorted));
    QCOMPARE(shownOrder(model), listerOrder);
}

void DirModelViewTest::resortOnOneChange_data()
{
    QTest::addColumn<QByteArray>("property");
    // An int carries both kinds of value: a sort field, or 0 for a bool that is turned off. The
    // test turns it back into a bool for showDirsFirst.
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("order");

    const QStringList dirs{QStringLiteral("adir"), QStringLiteral("Dir9"), QStringLiteral("dir10")};
    QTest::newRow("sortField alone, to Size") << QByteArrayLiteral("sortField") << int(Size)
                                              << dirs
            + QStringList{QStringLiteral("file2.txt"),
                          QStringLiteral("banana.json"),
                          QStringLiteral("file10.txt"),
                          QStringLiteral("File1.txt"),
                          QStringLiteral("Apple.png")};
    QTest::newRow("sortField alone, to Type") << QByteArrayLiteral("sortField") << int(Type)
                                              << dirs
            + QStringList{QStringLiteral("banana.json"),
                          QStringLiteral("File1.txt"),
                          QStringLiteral("file2.txt"),
                          QStringLiteral("file10.txt"),
                          QStringLiteral("Apple.png")};
    QTest::newRow("showDirsFirst alone, off") << QByteArrayLiteral("showDirsFirst") << 0
                                              << QStringList{QStringLiteral("adir"),
                                                             QStringLiteral("Apple.png"),
                                                             QStringLiteral("banana.json"),
                                                             QStringLiteral("Dir9"),
                                                             QStringLiteral("dir10"),
                                                             QStringLiteral("File1.txt"),
                                                             QStringLiteral("file2.txt"),
                                                             QStringLiteral("file10.txt")};
}

void DirModelViewTest::resortOnOneChange()
{
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(QStringList, order);

    // A listed, sorted model: one property changes, and nothing after it.
    QAbstractItemModel *model = create("sortField: DirModel.Name");
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_sortFolder));
    QVERIFY(waitForListing(model));
    const QStringList byName = shownOrder(model);
    // The expected order has to differ from the one by name, or a change that was ignored would
    // pass.
    QVERIFY(byName != order);
    // Reversed and back: the rows have their places by name, which the change must drop.
    model->setProperty("sortReversed", true);
    model->setProperty("sortReversed", false);
    QCOMPARE(shownOrder(model), byName);
    // Made after the two reversals, so it counts only the layout change of the one property set
    // below.
    QSignalSpy layoutChanged(model, &QAbstractItemModel::layoutChanged);
    // The single change under test. Nothing may follow it, as a second change could sort the rows
    // and hide that this one did not.
    model->setProperty(property.constData(), property == "showDirsFirst" ? QVariant(bool(value)) : QVariant(value));
    QCOMPARE(shownOrder(model), order);
    QVERIFY(layoutChanged.count() >= 1);
}

// Starts from Size and not from the default, so that a bad value falling back to Unsorted or to
// Name would be seen.
void DirModelViewTest::sortFieldOutOfRange()
{
    QAbstractItemModel *model = create("sortField: DirModel.Size");
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_sortFolder));
    QVERIFY(waitForListing(model));
    const QStringList bySize = shownOrder(model);
    QSignalSpy changed(model, SIGNAL(sortFieldChanged()));

    // Numbers that name no field, from C++ and from QML, keep the field and the order.
    for (const int value : {5, -1, 1000}) {
        model->setProperty("sortField", value);
        QCOMPARE(model->property("sortField").toInt(), int(Size));
    }
    // The model is the scope object of the expression, so the bare name sortField means its
    // property. This takes the path of a QML assignment, which converts the number to the enum
    // differently from setProperty().
    QQmlExpression expression(m_engine->rootContext(), model, QStringLiteral("sortField = 7"));
    expression.evaluate();
    QCOMPARE(model->property("sortField").toInt(), int(Size));
    // Covers all four attempts: a refused value must not be announced either.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(shownOrder(model), bySize);
}

void DirModelViewTest::sortKeysFollowChanges_data()
{
    QTest::addColumn<QByteArray>("field");
    // Reversed and back first: the rows then have their places from that sort, which a
    // changed entry must lose.
    QTest::addColumn<bool>("resorted");

    QTest::newRow("time") << QByteArrayLiteral("Time") << false;
    QTest::newRow("size") << QByteArrayLiteral("Size") << false;
    QTest::newRow("time-resorted") << QByteArrayLiteral("Time") << true;
    QTest::newRow("size-resorted") << QByteArrayLiteral("Size") << true;
}

void DirModelViewTest::sortKeysFollowChanges()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, resorted);

    // Each entry's key is read once: a changed entry must be read again, and move.
    const QString folder = makeFolder(QStringLiteral("keys-") + QLatin1String(QTest::currentDataTag()));
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    const QStringList names{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    for (int i = 0; i < names.size(); ++i) {
        // a.txt, b.txt and c.txt get 10, 20 and 30 bytes and days 0, 1 and 2, so the order by time
        // and the order by size are both a, b, c at the start.
        writeFile(folder + QLatin1Char('/') + names.at(i), QByteArray(10 * (i + 1), 'x'), base.addDays(i));
    }
    QAbstractItemModel *model = create("sortField: DirModel." + field);
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(folder));
    QVERIFY(waitForListing(model));
    QCOMPARE(shownOrder(model), names);
    if (resorted) {
        // The order is checked after both changes, so that the rows really went through another
        // sort before the file is changed.
        model->setProperty("sortReversed", true);
        QCOMPARE(shownOrder(model), QStringList({names.at(2), names.at(1), names.at(0)}));
        model->setProperty("sortReversed", false);
        QCOMPARE(shownOrder(model), names);
    }

    // The first entry becomes the newest, or the largest.
    writeFile(folder + QStringLiteral("/a.txt"), QByteArray(field == "Size" ? 100 : 10, 'x'), base.addDays(field == "Time" ? 9 : 0));
    // For "Time" a.txt keeps its 10 bytes and moves to day 9, past day 2 of c.txt. For "Size" it
    // grows to 100 bytes, past 30, and stays on day 0. Only the key in use changes, and in both
    // cases the first row becomes the last.
    const QStringList moved{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("a.txt")};
    // The write reaches the model through the lister's watch on the folder, so the order is
    // awaited. On a timeout the message gives the order that was there.
    QVERIFY2(waitFor(
                 [&] {
                     return shownOrder(model) == moved;
                 },
                 ChangeTimeout),
             qPrintable(shownOrder(model).join(QLatin1Char(' '))));
}

// The list in each row serves two ends: its names are the files to create, and their sequence is
// the order expected.
void DirModelViewTest::sortingByLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("order");

    const QString apple = QStringLiteral("apple.txt");
    const QString umlaut = QStringLiteral("\u00e4pple.txt");
    const QString banana = QStringLiteral("Banana.txt");
    const QString two = QStringLiteral("file2.txt");
    const QString ten = QStringLiteral("file10.txt");
    const QString zebra = QStringLiteral("Zebra.txt");
    // The C locale has no rules: the root rules stand in, natural and ignoring case.
    QTest::newRow("C") << QLocale::c() << QStringList{apple, umlaut, banana, two, ten, zebra};
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringList{apple, umlaut, banana, two, ten, zebra};
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringList{apple, umlaut, banana, two, ten, zebra};
    // Swedish puts "\u00e4" after "z".
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden) << QStringList{apple, banana, two, ten, zebra, umlaut};
}

void DirModelViewTest::sortingByLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, order);

    // A folder of its own for each row: the lister serves a folder listed before from its cache.
    const QString folder = makeFolder(QStringLiteral("locale-") + QLatin1String(QTest::currentDataTag()));
    // The files are written in the expected order. A model that did not sort at all could pass if
    // the lister kept that order, but not in all the other sorting tests as well.
    for (const QString &name : std::as_const(order)) {
        writeFile(folder + QLatin1Char('/') + name, "text\n");
    }
    // The model takes the locale's rules when it is made.
    QLocale::setDefault(locale);
    // Made after the default locale was changed, which is the only way the locale gets into the
    // model here. cleanup() puts the English one back.
    QAbstractItemModel *model = create("sortField: DirModel.Name");
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(folder));
    QVERIFY(waitForListing(model));
    QCOMPARE(shownOrder(model), order);
}

namespace
{
// Names whose order is known without a collator: "folder<n>" before "entry<n>.txt", each by
// its number; every other entry is spelt with a capital.
QString batchName(bool folder, int number)
{
    if (folder) {
        return QStringLiteral("folder%1").arg(number);
    }
    // Odd numbers get the capital: Entry1.txt, entry2.txt, Entry3.txt. A sort that heeds case
    // would put all the odd ones in a block of their own, and the check of neighbours would count
    // it.
    return (number % 2 ? QStringLiteral("Entry%1.txt") : QStringLiteral("entry%1.txt")).arg(number);
}

// The rank of a name made by batchName() or churnName() in ascending order, folders first.
qint64 rankOf(const QString &name)
{
    // Reads the digits of the name as one number and adds a million for a file: folder12 has rank
    // 12, Entry7.txt has 1000007. Folder numbers must stay below a million to rank before the
    // files, and the rest of the name must hold no digits.
    const bool folder = name.startsWith(QLatin1String("folder"));
    qint64 number = 0;
    for (const QChar c : name) {
        if (c.isDigit()) {
            number = number * 10 + c.digitValue();
        }
    }
    return (folder ? 0 : 1000000) + number;
}

// Adjacent rows out of order, as the issue counts them.
int pairsOutOfOrder(const QAbstractItemModel *model, bool reversed)
{
    // Compares neighbours only, which is enough: when each adjacent pair is in order, the whole
    // list is. An empty list or a single row gives 0.
    const QStringList names = shownOrder(model);
    int wrong = 0;
    for (int i = 1; i < names.size(); ++i) {
        // True where the pair straddles the border between folders and files. There the rank must
        // rise in either direction: folder1 followed by Entry99.txt is right in a reversed list
        // too.
        const bool folders = names.at(i - 1).startsWith(QLatin1String("folder")) != names.at(i).startsWith(QLatin1String("folder"));
        const qint64 previous = rankOf(names.at(i - 1));
        const qint64 current = rankOf(names.at(i));
        // Reversed, each group runs backwards and the folders stay first.
        const bool ordered = (!reversed || folders) ? previous < current : previous > current;
        // The comparison is strict, so two rows with the same name count as wrong in both
        // directions and a duplicated row is found as well.
        wrong += !ordered;
    }
    return wrong;
}

// A new folder of batchName() entries; a folder of its own for each listing, as the lister
// serves a folder it listed before from its cache, in one batch. Made out of name order, so
// that every batch interleaves with the rows before it, whatever order the file system lists
// in (a tmpfs lists newest first).
QString batchFolder(const QString &name, int folders, int files)
{
    const QString path = makeFolder(name);
    const auto scrambled = [](int i, int count) {
        // Steps through the numbers 1 to count in jumps: with a count of 200 the first three are
        // 1, 120 and 39. 7919 is a prime, so each number comes up exactly once as long as count is
        // not a multiple of it; otherwise names would repeat and the folder would have too few
        // entries. The product is taken in 64 bits so that a large count cannot overflow an int.
        return int((qint64(i) * 7919) % count) + 1;
    };
    for (int i = 0; i < folders; ++i) {
        QDir(path).mkdir(batchName(true, scrambled(i, folders)));
    }
    for (int i = 0; i < files; ++i) {
        writeFile(path + QLatin1Char('/') + batchName(false, scrambled(i, files)), "batch\n");
    }
    return path;
}

/// Counts the row changes of a model and the adjacent pairs out of order after each.
struct OrderWatch {
    // Renames reach the proxy as changed data; a listing only adds rows.
    OrderWatch(QAbstractItemModel *model, bool reversed, bool watchData)
    {
        // The lambda holds the address of this object, so an OrderWatch must stay where it was
        // made and not be copied. It reads the rows inside the signal, which catches an order that
        // is wrong for a moment and mended by a later change.
        const auto check = [this, model, reversed] {
            ++changes;
            worst = std::max(worst, pairsOutOfOrder(model, reversed));
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this, check] {
            // Counted apart from the other changes, so that a test can tell whether the rows came
            // in several steps or all at once.
            ++insertions;
            check();
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, check);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, check);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, check);
        // Off for plain listings. A rename can change a row's name in place, and the row then has
        // to stand in its new position by the time the change is announced.
        if (watchData) {
            QObject::connect(model, &QAbstractItemModel::dataChanged, model, check);
        }
    }

    int changes = 0;
    int insertions = 0;
    // The highest number of wrong pairs found after any one change, not the sum. Zero means that
    // the order held at every change watched.
    int worst = 0;
};
}

// The large rows run without the model tester and the small ones with it. The folder and file
// counts add up to the rows the test expects: 1,510 or 430.
void DirModelViewTest::sortedWhileBatchesArrive_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("tested");

    // 1,510 entries, as in the folder where two stacked sorting proxies went wrong.
    QTest::newRow("ascending") << false << 110 << 1400 << false;
    QTest::newRow("reversed") << true << 110 << 1400 << false;
    // The model tester checks every row after each change, and a sorted batch arrives as
    // hundreds of insertions: over 1,510 entries it would take minutes. KIO sends a listing
    // in batches of 200 entries, so 430 entries still come in three.
    QTest::newRow("ascending, model tester") << false << 30 << 400 << true;
    QTest::newRow("reversed, model tester") << true << 30 << 400 << true;
}

void DirModelViewTest::sortedWhileBatchesArrive()
{
    QFETCH(bool, reversed);
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(bool, tested);

    // A folder of its own for each row: the lister would serve a folder listed before in one batch.
    const QString path = makeFolder(QStringLiteral("batches-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    {
        // Numbered from 1 without gaps, as rankOf() needs no more than distinct numbers within
        // each group.
        for (int i = 1; i <= folders; ++i) {
            QVERIFY(QDir(path).mkdir(batchName(true, i)));
        }
        for (int i = 1; i <= files; ++i) {
            writeFile(path + QLatin1Char('/') + batchName(false, i), "batch\n");
        }
    }

    QAbstractItemModel *model = create(QByteArrayLiteral("sortField: DirModel.Name; sortReversed: ") + (reversed ? "true" : "false"), tested);
    QVERIFY(model);
    // Connected before the url is set, so that the first batch is checked too. Renames do not
    // occur here, so changed data is not watched.
    OrderWatch watch(model, reversed, false);
    model->setProperty("url", QUrl::fromLocalFile(path));
    QVERIFY2(waitForListing(model), qPrintable(QStringLiteral("status %1, %2 rows").arg(::status(model)).arg(model->rowCount())));
    QCOMPARE(model->rowCount(), folders + files);
    // The listing came in several batches, each sorted in among the rows before it.
    QVERIFY2(watch.insertions > 1, qPrintable(QString::number(watch.insertions)));
    // Looks back over every change of the listing, while the line after it checks the rows as they
    // stand at the end.
    QCOMPARE(watch.worst, 0);
    QCOMPARE(pairsOutOfOrder(model, reversed), 0);
}

// Keeps changing a folder that is already listed and checks the order at every signal. The set of
// expected names is updated together with the disk, and each round waits until the model shows
// exactly those names before the next begins.
void DirModelViewTest::sortedWhileFolderChurns()
{
    const QString path = makeFolder(QStringLiteral("churn"));
    const QDir dir(path);
    // The folder is still empty at this point: the listing ends with no rows, and all that follow
    // arrive as changes to a listed folder.
    QAbstractItemModel *model = create("sortField: DirModel.Name");
    QVERIFY(model);
    OrderWatch watch(model, false, true);
    model->setProperty("url", QUrl::fromLocalFile(path));
    QVERIFY(waitForListing(model));

    QSet<QString> expected;
    // Sorts the expected names by rank and waits until the rows equal them in number, name and
    // order. A stale row, a missing one or a misplaced one each keep it from returning true.
    const auto settled = [&] {
        QStringList names = expected.values();
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return rankOf(a) < rankOf(b);
        });
        return waitFor(
            [&] {
                return shownOrder(model) == names;
            },
            ChangeTimeout);
    };
    const auto nextSecond = [] {
        // The start of the next full second and 50 ms more: at 12.7 s the target is 13.05 s. The
        // changes of a round thus fall into a later second than those before it, and a time kept
        // in whole seconds differs between them.
        const qint64 next = (QDateTime::currentSecsSinceEpoch() + 1) * 1000 + 50;
        waitFor(
            [next] {
                return QDateTime::currentMSecsSinceEpoch() >= next;
            },
            3000);
    };

    for (int i = 1; i <= 40; ++i) {
        writeFile(dir.filePath(batchName(false, i)), "churn\n");
        expected.insert(batchName(false, i));
    }
    for (int i = 1; i <= 8; ++i) {
        QVERIFY(dir.mkdir(batchName(true, i)));
        expected.insert(batchName(true, i));
    }
    QVERIFY2(settled(), qPrintable(shownOrder(model).join(QLatin1Char(' '))));

    // Renames move rows across the list in both directions, removals and additions meanwhile.
    for (int round = 0; round < 3; ++round) {
        nextSecond();
        // Takes every seventh entry, starting one later in each round: 1, 8, 15 up to 36 first,
        // then 2, 9, 16 up to 37.
        for (int i = 1 + round; i <= 40; i += 7) {
            const QString from = batchName(false, i);
            // An earlier round may have removed the entry. Entry 2 goes in the first round, so the
            // second, which starts at 2, skips it.
            if (!expected.contains(from)) {
                continue;
            }
            // Multiplying by 50 sends the row far from its place: 1 becomes 50 and 36 becomes 1800
            // in the first round. Adding the round keeps the new names apart from those of other
            // rounds.
            const QString to = batchName(false, i * 50 + round);
            QVERIFY(QFile::rename(dir.filePath(from), dir.filePath(to)));
            expected.remove(from);
            expected.insert(to);
        }
        // Entries 2, 5 and 8 in turn. Entry 8 was renamed in the first round, so the last round
        // finds nothing to remove; QSet::remove() returns false then and the file is left alone.
        const QString removed = batchName(false, 2 + round * 3);
        if (expected.remove(removed)) {
            QVERIFY(QFile::remove(dir.filePath(removed)));
        }
        writeFile(dir.filePath(batchName(false, 1000 - round)), "added\n");
        expected.insert(batchName(false, 1000 - round));
        // folder8, folder7 and folder6 become folder100, folder101 and folder102, so each moves to
        // the end of the folders but must not pass into the files.
        QVERIFY(QFile::rename(dir.filePath(batchName(true, 8 - round)), dir.filePath(batchName(true, 100 + round))));
        expected.remove(batchName(true, 8 - round));
        expected.insert(batchName(true, 100 + round));
        QVERIFY2(settled(), qPrintable(shownOrder(model).join(QLatin1Char(' '))));
    }
    // Guards the check after it: with no change seen, the worst count would be zero without
    // meaning anything.
    QVERIFY(watch.changes > 0);
    QCOMPARE(watch.worst, 0);
}

// Each row is one way for rows that were held back to come into view: the end of the listing, its
// cancellation, a new URL, or a change of sorting in the middle of it.
void DirModelViewTest::heldRowsAppear_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("listing completes") << QStringLiteral("none");
    QTest::newRow("listing canceled") << QStringLiteral("cancel");
    QTest::newRow("url changed") << QStringLiteral("url");
    QTest::newRow("sorting turned off") << QStringLiteral("unsorted");
    QTest::newRow("order reversed") << QStringLiteral("reversed");
}

void DirModelViewTest::heldRowsAppear()
{
    QFETCH(QString, change);

    // Forty batches: still listing when the test has seen rows held back.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // 8,000 entries in all, at 200 a batch. They are made in scrambled order, so later batches
    // belong between rows already shown and not just below them.
    const QString path = batchFolder(QStringLiteral("held-") + tag, 200, 7800);
    QAbstractItemModel *model = create("sortField: DirModel.Name", false);
    QVERIFY(model);
    // The source model holds every row listed so far, held back or not. Comparing its row count
    // with the model's is how the test sees that rows are waiting.
    auto *dirModel = model->findChild<KDirModel *>();
    QVERIFY(dirModel);
    // While sorted, no pair of adjacent rows is ever out of order.
    bool sorted = true;
    int worst = 0;
    const auto check = [&] {
        if (sorted) {
            // The direction is read at each check and not once, as one row of the data reverses
            // the order while the checks are connected.
            worst = std::max(worst, pairsOutOfOrder(model, model->property("sortReversed").toBool()));
        }
    };
    // Goes before what the checks read.
    QObject context;
    connect(model, &QAbstractItemModel::rowsInserted, &context, check);
    connect(model, &QAbstractItemModel::layoutChanged, &context, check);

    model->setProperty("url", QUrl::fromLocalFile(path));
    // The first batch is shown at once; later ones wait while the listing goes on.
    const auto holding = [&] {
        return model->rowCount() > 0 && dirModel->rowCount() > model->rowCount();
    };
    // Also ends when the status leaves Loading, so a listing that never held rows back fails in
    // the check below with its numbers, and not after the whole timeout.
    waitFor(
        [&] {
            return holding() || ::status(model) != Loading;
        },
        ListingTimeout);
    QVERIFY2(holding(), qPrintable(QStringLiteral("%1 rows of %2, status %3").arg(model->rowCount()).arg(dirModel->rowCount()).arg(::status(model))));
    QCOMPARE(::status(model), int(Loading));
    QCOMPARE(model->property("count").toInt(), model->rowCount());
    // A held row is not one of the rows: indexOf answers for the rows shown.
    const QUrl held = dirModel->itemForIndex(dirModel->index(dirModel->rowCount() - 1, 0)).url();
    // A value indexOf() has no use for, so it can be told from -1, the answer for a URL that is
    // not among the rows.
    int found = -2;
    QVERIFY(QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QUrl, held)));
    QCOMPARE(found, -1);

    // The folder whose entries the model must show at the end; only the "url" row changes it.
    QString listed = path;
    if (change == QLatin1String("cancel")) {
        dirModel->dirLister()->stop();
        QCOMPARE(::status(model), int(Error));
    } else if (change == QLatin1String("url")) {
        // Writing the 3,000 entries runs no event loop, so the first listing is still held back in
        // the same state when the URL changes after it.
        listed = batchFolder(QStringLiteral("held-next"), 20, 2980);
        model->setProperty("url", QUrl::fromLocalFile(listed));
    } else if (change == QLatin1String("unsorted")) {
        // Cleared before the property is set: the change is announced from within setProperty(),
        // and the order check must no longer apply by then.
        sorted = false;
        model->setProperty("sortField", int(Unsorted));
    } else if (change == QLatin1String("reversed")) {
        model->setProperty("sortReversed", true);
    }
    // Compared without an event loop, so cancelling, turning sorting off and reversing must each
    // release the rows before they return. The other two rows of the data have nothing to show
    // yet: one goes on listing, the other has dropped its rows.
    if (change != QLatin1String("none") && change != QLatin1String("url")) {
        // Every row listed so far is shown at once.
        QCOMPARE(model->rowCount(), dirModel->rowCount());
        // The URL that gave -1 above must now have a row, which shows that this very row was
        // released.
        QVERIFY(QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QUrl, held)));
        QVERIFY(found >= 0);
    }
    // A cancelled listing stays at Error with the part it had, so there is no full folder to
    // compare with.
    if (change != QLatin1String("cancel")) {
        QVERIFY(waitForListing(model));
        QCOMPARE(::status(model), int(Ready));
        QStringList entries = QDir(listed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        // Both lists are sorted the same way, so this compares the contents alone: a row lost or
        // doubled when the held ones were released would show.
        QCOMPARE(rowNames(model), entries);
    }
    QCOMPARE(model->rowCount(), dirModel->rowCount());
    QCOMPARE(model->property("count").toInt(), model->rowCount());
    QCOMPARE(worst, 0);
    if (sorted) {
        QCOMPARE(pairsOutOfOrder(model, model->property("sortReversed").toBool()), 0);
    } else {
        // Unsorted: the lister's order.
        for (int row = 0; row < model->rowCount(); ++row) {
            // Row for row the same as the source, so rows released by turning sorting off are not
            // appended behind the shown ones but take the lister's places.
            QCOMPARE(model->index(row, 0).data(UrlRole).toUrl(), dirModel->itemForIndex(dirModel->index(row, 0)).url());
        }
    }
}

// Puts a real ListView on the model and checks at each change during a long listing that the row
// the user picked stays current and stays in place. The view and its model are made by one QML
// document here and not by create(), so they belong to this function and no model tester is
// attached.
void DirModelViewTest::viewKeepsCurrentWhileListing()
{
    // A hundred batches.
    const QString path = batchFolder(QStringLiteral("view-current"), 500, 19500);
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQuick 2.15\n"
        "import org.corvanta 1.0\n"
        "ListView {\n"
        "    width: 300; height: 200\n"
        "    model: DirModel { sortField: DirModel.Name }\n"
        "    delegate: Text {\n"
        "        required property url url\n"
        "        required property string display\n"
        "        width: 300; height: 20\n"
        "        text: display\n"
        "    }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *view = qobject_cast<QQuickItem *>(object.get());
    QVERIFY(view);
    // Declared after the view's owner, so it is destroyed first. setParentItem() only places the
    // view in the window; the QObject that owns it stays the one above.
    QQuickWindow window;
    window.resize(300, 200);
    view->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *model = qobject_cast<QAbstractItemModel *>(view->property("model").value<QObject *>());
    QVERIFY(model);

    const auto urlAt = [model](int row) {
        return model->index(row, 0).data(UrlRole).toUrl();
    };
    // The row at the top of the view, and the current row, as the view has them after a change.
    const auto topRow = [view] {
        int row = -1;
        // Asks for the item one pixel inside the view's upper left corner. On the exact edge
        // between two rows of 20 pixels the answer could be the neighbour. The result stays -1
        // when no item lies there.
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 1), Q_ARG(qreal, view->property("contentY").toReal() + 1));
        return row;
    };
    // Empty until a row is picked, which keeps the check below idle during the first batches.
    QUrl current;
    // The view keeps its place: the row at its top is the one it was, or one that came in
    // right above it (the view pushes rows inserted at its top row down).
    qint64 topRank = 0;
    qint64 aboveRank = 0;
    int checks = 0;
    QStringList moved;
    const auto check = [&] {
        if (current.isEmpty()) {
            return;
        }
        ++checks;
        // The view builds and moves its items lazily. Without this the current item and the top
        // row could still be those from before the change.
        QMetaObject::invokeMethod(view, "forceLayout");
        const int row = view->property("currentIndex").toInt();
        const auto *item = view->property("currentItem").value<QQuickItem *>();
        const QUrl shown = item ? item->property("url").toUrl() : QUrl();
        const qint64 rank = rankOf(urlAt(topRow()).fileName());
        // Compares the picked URL with the model's row at currentIndex and with the item the view
        // shows for it: the index may be right while the item is stale, or the reverse.
        if (urlAt(row) != current || shown != current || rank > topRank || rank <= aboveRank) {
            // Gathered in a list, as a failed QVERIFY in the lambda would not end the test. The
            // texts give the state at each change that went wrong.
            moved.append(QStringLiteral("%1 rows: current row %2 %3 (item %4), top %5")
                             .arg(model->rowCount())
                             .arg(row)
                             .arg(urlAt(row).fileName(), shown.fileName(), urlAt(topRow()).fileName()));
        }
    };
    // After the view's own connections: the view has taken each change in. The context goes
    // before what the checks read.
    QObject context;
    // Slots run in the order they were connected. The view connected its own when it got the
    // model, so it has handled each change when the check runs.
    connect(model, &QAbstractItemModel::rowsInserted, &context, check);
    connect(model, &QAbstractItemModel::rowsRemoved, &context, check);
    connect(model, &QAbstractItemModel::layoutChanged, &context, check);
    connect(model, &QAbstractItemModel::modelReset, &context, check);

    model->setProperty("url", QUrl::fromLocalFile(path));
    QVERIFY(waitFor(
        [model] {
            // The view shows ten rows of 20 pixels in its 200, so more than twenty let it scroll
            // to a row in the middle.
            return model->rowCount() > 20;
        },
        ListingTimeout));
    // If the listing had ended already, no further rows would come in and the rest of the test
    // would check nothing.
    QCOMPARE(::status(model), int(Loading));
    // A person picks a row in the middle of what is shown and scrolls it to the top.
    const int picked = model->rowCount() / 2;
    view->setProperty("currentIndex", picked);
    // The number is passed because the C++ side has no name for the ListView enum here.
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, picked), Q_ARG(int, 0 /* ListView.Beginning */));
    QMetaObject::invokeMethod(view, "forceLayout");
    // From here on the check is active. The two ranks it needs are set before the event loop runs
    // again, so no change can come in between.
    current = urlAt(picked);
    QVERIFY(!current.isEmpty());
    QCOMPARE(urlAt(topRow()), current);
    topRank = rankOf(current.fileName());
    // picked - 1 is a valid row, as at least 21 rows were there and picked is 10 or more.
    aboveRank = rankOf(urlAt(picked - 1).fileName());

    QVERIFY(waitForListing(model));
    QCOMPARE(::status(model), int(Ready));
    QCOMPARE(model->rowCount(), 20000);
    // At least two changes must have been checked after the pick, or the empty list of moves would
    // say little.
    QVERIFY2(checks > 1, qPrintable(QString::number(checks)));
    // Only the first five are printed: one early slip can repeat itself at each of the changes
    // that follow.
    QVERIFY2(moved.isEmpty(), qPrintable(moved.mid(0, 5).join(QLatin1Char('\n'))));
    int found = -1;
    QVERIFY(QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QUrl, current)));
    // The index itself has grown by the rows inserted above; what must match is the place where
    // the model now has the picked URL.
    QCOMPARE(view->property("currentIndex").toInt(), found);
}

// The properties are QML text used in two ways: whole, to create a model, and split at "; " to set
// them one by one later. A pattern must therefore not contain that sequence. The lists need no
// order, as the test sorts them.
void DirModelViewTest::filters_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QStringList>("shown");

    const QString notes = QStringLiteral("notes.txt");
    const QString loud = QStringLiteral("LOUD.TXT");
    const QString picture = QStringLiteral("picture.png");
    const QString spaces = QStringLiteral("name with spaces.md");
    const QString hidden = QStringLiteral(".hidden.txt");
    const QString folderTxt = QStringLiteral("folder.txt");
    const QString images = QStringLiteral("images");
    const QString hiddenFolder = QStringLiteral(".hiddenfolder");

    const QStringList visible{loud, folderTxt, images, spaces, notes, picture};
    QTest::newRow("defaults") << QByteArray() << visible;
    QTest::newRow("hidden shown") << QByteArrayLiteral("showHidden: true") << visible + QStringList{hidden, hiddenFolder};
    // Patterns pick files, case-insensitively; folders stay, whatever their name.
    QTest::newRow("*.txt") << QByteArrayLiteral("nameFilters: [\"*.txt\"]") << QStringList{loud, folderTxt, images, notes};
    QTest::newRow("*.TXT") << QByteArrayLiteral("nameFilters: [\"*.TXT\"]") << QStringList{loud, folderTxt, images, notes};
    // "n*" picks notes.txt and also "name with spaces.md"; an entry is shown when at least one of
    // the patterns matches it.
    QTest::newRow("two patterns") << QByteArrayLiteral("nameFilters: [\"*.png\", \"n*\"]") << QStringList{folderTxt, images, spaces, notes, picture};
    QTest::newRow("pattern with a space") << QByteArrayLiteral("nameFilters: [\"name with *\"]") << QStringList{folderTxt, images, spaces};
    // The question mark stands for the "n" and the class for the "t" of notes.txt. LOUD.TXT fits
    // neither, so it is gone while the folders stay.
    QTest::newRow("question mark and class") << QByteArrayLiteral("nameFilters: [\"?otes.[st]xt\"]") << QStringList{folderTxt, images, notes};
    QTest::newRow("no match") << QByteArrayLiteral("nameFilters: [\"*.pdf\"]") << QStringList{folderTxt, images};
    // A pattern that cannot be read matches nothing; the others still do.
    QTest::newRow("unreadable pattern") << QByteArrayLiteral("nameFilters: [\"report[2024.txt\", \"*.md\"]") << QStringList{folderTxt, images, spaces};
    // An empty pattern is not one that matches nothing: all six visible entries stay.
    QTest::newRow("empty pattern ignored") << QByteArrayLiteral("nameFilters: [\"\"]") << visible;
    // The two settings work independently: hidden files must match the pattern like others, and
    // the hidden folder stays like any folder.
    QTest::newRow("hidden and a pattern") << QByteArrayLiteral("showHidden: true; nameFilters: [\"*.txt\"]")
                                          << QStringList{hidden, hiddenFolder, loud, folderTxt, images, notes};
    QTest::newRow("folders only") << QByteArrayLiteral("showFiles: false") << QStringList{folderTxt, images};
    QTest::newRow("files only") << QByteArrayLiteral("showDirs: false") << QStringList{loud, spaces, notes, picture};
    QTest::newRow("files only, a pattern") << QByteArrayLiteral("showDirs: false; nameFilters: [\"*.txt\"]") << QStringList{loud, notes};
    QTest::newRow("neither") << QByteArrayLiteral("showDirs: false; showFiles: false") << QStringList();
}

void DirModelViewTest::filters()
{
    QFETCH(QByteArray, properties);
    QFETCH(QStringList, shown);
    // Sorted by code point, as rowNames() sorts, so capitals and leading dots fall alike on both
    // sides.
    std::sort(shown.begin(), shown.end());

    // Set before the listing.
    QAbstractItemModel *model = create(properties);
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_filterFolder));
    QVERIFY(waitForListing(model));
    QCOMPARE(rowNames(model), shown);
    QCOMPARE(model->property("count").toInt(), shown.size());

    // Set on a listed folder, and taken back.
    QAbstractItemModel *later = create(QByteArray());
    QVERIFY(later);
    later->setProperty("url", QUrl::fromLocalFile(m_filterFolder));
    QVERIFY(waitForListing(later));
    // "showHidden: true; nameFilters: [...]" becomes two assignments. The row with no properties
    // gives an empty list, as empty parts are skipped, and the loop does nothing.
    const QStringList assignments = QString::fromUtf8(properties).split(QLatin1String("; "), Qt::SkipEmptyParts);
    for (const QString &assignment : assignments) {
        // The first colon ends the property's name; what follows is the value, whatever it
        // contains.
        const int colon = assignment.indexOf(QLatin1Char(':'));
        const QString name = assignment.left(colon);
        const QByteArray value = assignment.mid(colon + 1).trimmed().toUtf8();
        // The value is evaluated as a QML expression, so true becomes a bool and a bracketed list
        // an array, just as in the first half of the test.
        QQmlExpression expression(m_engine->rootContext(), nullptr, QString::fromUtf8(value));
        QVariant evaluated = expression.evaluate();
        // A JavaScript array can arrive wrapped in a QJSValue. Unwrapped, it is a list that
        // setProperty() can convert to the string list the property holds.
        if (evaluated.userType() == qMetaTypeId<QJSValue>()) {
            evaluated = evaluated.value<QJSValue>().toVariant();
        }
        later->setProperty(name.toLatin1().constData(), evaluated);
    }
    // Awaited and not compared at once, since entries the lister left out so far, such as hidden
    // ones, may have to be listed first.
    QVERIFY(waitFor(
        [&] {
            return rowNames(later) == shown;
        },
        ChangeTimeout));
    QCOMPARE(later->property("count").toInt(), shown.size());
    // All four properties go back to their defaults, whichever of them the row had set, and the
    // rows must then be those of a model that was never filtered.
    later->setProperty("showHidden", false);
    later->setProperty("nameFilters", QStringList());
    later->setProperty("showDirs", true);
    later->setProperty("showFiles", true);
    QStringList visible = QDir(m_filterFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    visible.sort();
    QVERIFY(waitFor(
        [&] {
            return rowNames(later) == visible;
        },
        ChangeTimeout));
}

void DirModelViewTest::detailRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("link");

    QTest::newRow("file") << QStringLiteral("data.bin") << false << false;
    QTest::newRow("empty file") << QStringLiteral("empty.txt") << false << false;
    QTest::newRow("hidden file") << QStringLiteral(".dotted.txt") << true << false;
    QTest::newRow("folder") << QStringLiteral("sub") << false << false;
    QTest::newRow("hidden folder") << QStringLiteral(".subhidden") << true << false;
    QTest::newRow("link to a file") << QStringLiteral("link.bin") << false << true;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << false << true;
}

// Compares the roles of one entry with what QFileInfo says of the same path, first through data()
// with the exact types and then as QML sees them in a delegate.
void DirModelViewTest::detailRoles()
{
    QFETCH(QString, name);
    QFETCH(bool, hidden);
    QFETCH(bool, link);

    // Static, because this function runs once for each data row and they all look at the same
    // folder: the first run makes it, the others reuse it.
    static QString path;
    if (path.isEmpty()) {
        path = makeFolder(QStringLiteral("details"));
        const QDir dir(path);
        writeFile(dir.filePath(QStringLiteral("data.bin")), QByteArray(12345, 'd'), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
        writeFile(dir.filePath(QStringLiteral("empty.txt")), QByteArray(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone::utc()));
        writeFile(dir.filePath(QStringLiteral(".dotted.txt")), "dot\n");
        QVERIFY(dir.mkdir(QStringLiteral("sub")));
        QVERIFY(dir.mkdir(QStringLiteral(".subhidden")));
        // The link's target is written as a bare name and is resolved relative to the link's own
        // folder, where data.bin lies. The other link names a file that does not exist there.
        QVERIFY(QFile::link(QStringLiteral("data.bin"), dir.filePath(QStringLiteral("link.bin"))));
        QVERIFY(QFile::link(QStringLiteral("nowhere"), dir.filePath(QStringLiteral("dangling"))));
    }

    QAbstractItemModel *model = create("showHidden: true");
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(path));
    QVERIFY(waitForListing(model));
    const int row = shownOrder(model).indexOf(name);
    QVERIFY2(row >= 0, qPrintable(shownOrder(model).join(QLatin1Char(' '))));
    const QModelIndex index = model->index(row, 0);
    // QFileInfo follows links: for link.bin it describes data.bin, and for the dangling link
    // exists() is false.
    const QFileInfo info(QDir(path).filePath(name));

    const QVariant size = index.data(SizeRole);
    // The type is compared as well as the value, since toLongLong() would also accept a string,
    // and QML would then see text where it needs a number.
    QCOMPARE(size.userType(), int(QMetaType::LongLong));
    // A link's size is its target's, as a file view shows it; a dangling one has its own.
    QCOMPARE(size.toLongLong(), info.exists() ? info.size() : QFileInfo(info.absoluteFilePath()).size());
    const QVariant modified = index.data(ModifiedRole);
    QCOMPARE(modified.userType(), int(QMetaType::QDateTime));
    // Times are compared in whole seconds, so a fraction that one side drops does not matter. A
    // dangling link has no target to take a time from, so there only a valid date is asked for.
    if (info.exists()) {
        QCOMPARE(modified.toDateTime().toSecsSinceEpoch(), info.lastModified().toSecsSinceEpoch());
    } else {
        QVERIFY(modified.toDateTime().isValid());
    }
    const QVariant isHidden = index.data(IsHiddenRole);
    QCOMPARE(isHidden.userType(), int(QMetaType::Bool));
    QCOMPARE(isHidden.toBool(), hidden);
    const QVariant isLink = index.data(IsLinkRole);
    QCOMPARE(isLink.userType(), int(QMetaType::Bool));
    QCOMPARE(isLink.toBool(), link);

    // QML shows the date as a date and the size as a number.
    QQmlComponent component(m_engine.get());
    // Each delegate writes what it sees into the seen object when it is complete, under the
    // entry's display name. The test then picks out the entry of its own data row.
    component.setData(
        "import QtQuick 2.15\n"
        "Item {\n"
        "    property var seen: ({})\n"
        "    property alias model: repeater.model\n"
        "    Repeater {\n"
        "        id: repeater\n"
        "        delegate: Item {\n"
        "            Component.onCompleted: seen[model.display] = [typeof model.size, model.modified instanceof Date,\n"
        "                                                           typeof model.isHidden, typeof model.isLink, model.size]\n"
        "        }\n"
        "    }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> repeater(component.create());
    QVERIFY2(repeater, qPrintable(component.errorString()));
    repeater->setProperty("model", QVariant::fromValue<QObject *>(model));
    // Read right after the model is set: the Repeater creates its delegates within that
    // assignment, so no event loop is needed.
    const QVariantList seen = repeater->property("seen").toMap().value(name).toList();
    // JavaScript has a single number type, so the size comes back as a double: 12345 bytes are
    // compared as 12345.0.
    QCOMPARE(seen, (QVariantList{QStringLiteral("number"), true, QStringLiteral("boolean"), QStringLiteral("boolean"), double(size.toLongLong())}));
}

// Checks that get() agrees with data() for each role and that indexOf() is its inverse, on a model
// that is both sorted and filtered, so that its row numbers differ from those of the source.
void DirModelViewTest::getAndIndexOf()
{
    QAbstractItemModel *model = create("sortField: DirModel.Name; nameFilters: [\"*.txt\"]");
    QVERIFY(model);
    model->setProperty("url", QUrl::fromLocalFile(m_filterFolder));
    QVERIFY(waitForListing(model));
    // Four rows are expected to pass the filter: two text files and the two visible folders. The
    // check keeps the loop below from passing on an empty model.
    QVERIFY(model->rowCount() > 2);

    for (int row = 0; row < model->rowCount(); ++row) {
        QVariantMap map;
        QVERIFY(QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariantMap, map), Q_ARG(int, row)));
        const QModelIndex index = model->index(row, 0);
        const QHash<int, QByteArray> names = model->roleNames();
        // In alphabetical order, because the keys of a QVariantMap come out sorted. The comparison
        // is exact, so a role added to the model has to be added here too.
        const QStringList keys{QStringLiteral("actionList"),
                               QStringLiteral("decoration"),
                               QStringLiteral("display"),
                               QStringLiteral("isDir"),
                               QStringLiteral("isHidden"),
                               QStringLiteral("isLink"),
                               QStringLiteral("mimeType"),
                               QStringLiteral("modified"),
                               QStringLiteral("path"),
                               QStringLiteral("size"),
                               QStringLiteral("thumbnail"),
                               QStringLiteral("url")};
        QCOMPARE(map.keys(), keys);
        for (const QString &key : keys) {
            // The key is turned back into its role number through roleNames(), so this holds the
            // map to what a delegate gets for the same row.
            QCOMPARE(map.value(key), index.data(names.key(key.toLatin1())));
        }

        int found = -2;
        QVERIFY(QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QUrl, index.data(UrlRole).toUrl())));
        QCOMPARE(found, row);
    }

    const QUrl folderUrl = QUrl::fromLocalFile(m_filterFolder);
    // Each of these has to give -1 for a different reason: an empty URL, the listed folder itself,
    // an entry the filter removed, one the lister left out, one that does not exist, one inside a
    // subfolder, and a relative URL that has only its file name in common with a row.
    const QList<QUrl> absent{QUrl(),
                             folderUrl,
                             QUrl::fromLocalFile(QDir(m_filterFolder).filePath(QStringLiteral("picture.png"))), // filtered out
                             QUrl::fromLocalFile(QDir(m_filterFolder).filePath(QStringLiteral(".hidden.txt"))), // not listed
                             QUrl::fromLocalFile(QDir(m_filterFolder).filePath(QStringLiteral("no such file.txt"))),
                             QUrl::fromLocalFile(QDir(m_filterFolder).filePath(QStringLiteral("images/inside.txt"))),
                             QUrl(QStringLiteral("notes.txt"))};
    for (const QUrl &url : absent) {
        int found = -2;
        QVERIFY(QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QUrl, url)));
        QVERIFY2(found == -1, qPrintable(url.toString()));
    }
    // Just below the first row, just past the last, and far out of range.
    for (const int row : {-1, model->rowCount(), 1 << 30}) {
        // Filled beforehand, so that the map is empty afterwards only if get() really returned an
        // empty one.
        QVariantMap map{{QStringLiteral("x"), 1}};
        QVERIFY(QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariantMap, map), Q_ARG(int, row)));
        QVERIFY(map.isEmpty());
    }
}

// Takes the place of a plain Qt Test main. TestSandbox::current() must be usable by the time
// initTestCase() runs, as makeFolder() asks it for the files directory. The moc file is included
// below because classes with Q_OBJECT are defined in this source file and not in a header.
SANDBOXED_TEST_MAIN(DirModelViewTest)

#include "dirmodelviewtest.moc"
