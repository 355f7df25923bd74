// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel in a QML host that has a QGuiApplication but no QApplication. KIO's widgets abort
// such a process, so most of these cases pass or fail by the process surviving them.

#include "dirmodeltesttools.h"
#include "testsandbox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace
{
// In milliseconds. It is an upper bound: waits that use it end as soon as their condition holds,
// so its size costs time only when a case fails. settleTime is different, being waited out in
// full.
constexpr int waitTimeout = 10000;
// Long enough for a job's error report or progress display to have been shown.
constexpr int settleTime = 2000;

// True only if the file opened and took every byte. The QFile is closed on return, so the content
// is on disk before the caller lets the model or a job look at it.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The test links no KIO (see CMakeLists.txt), so the model's lister is found by class name
// and its signals are connected by name.
QObject *findDirLister(const QObject *dirModel)
{
    // The search goes through children at any depth, so the lister need not be a direct child of
    // the model.
    const auto children = dirModel->findChildren<QObject *>();
    for (QObject *child : children) {
        // inherits() compares class names along the whole base chain, so a subclass of
        // KCoreDirLister matches as well.
        if (child->inherits("KCoreDirLister")) {
            return child;
        }
    }
    return nullptr;
}

// A file that cannot be opened reads as empty, just like an empty one. Comparing with non-empty
// content therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

// Qt Test runs the slots in the order declared here, and most cases share one model on one folder
// of three files. A case must leave keep.txt in place, since later ones look up its row. "trash
// me.txt" is used up by trashWorks, while undoWithoutWidgets has to bring "undo me.txt" back after
// both of its rounds.
class GuiHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void missingFolderListsNothing_data();
    void missingFolderListsNothing();
    void openStillWorks();
    void failedJobsDoNotAbort_data();
    void failedJobsDoNotAbort();
    void trashWorks();
    void propertiesShowNothing();
    void copyLocationWorks();
    void undoWithoutWidgets();
    void openWithWithoutChooser();

private:
    std::unique_ptr<QObject> createModel();
    QString path(const QString &name) const;
    int rowOf(const QString &name) const;
    // The return value and result are checked separately: the call itself has to succeed even
    // where the trigger is expected to answer false, as for the properties and copy location
    // actions.
    bool callTrigger(int row, const QString &actionId, const QVariant &argument, bool &result);
    // Waits for the next actionFinished() of the model for @p actionId: actionId, url, success,
    // errorString. Outcomes of other actions (an earlier case's) are dropped.
    QVariantList waitForOutcome(QSignalSpy &finished, const QString &actionId) const;

    // Has no trailing slash, path() adds it. It must be set before path() or rowOf() is used.
    QString m_dir;
    QQmlEngine *m_engine = nullptr;
    // Owns the shared model. It was created by m_engine and has to be destroyed before it.
    std::unique_ptr<QObject> m_object;
    // The same object as m_object seen through its model interface; not owned, and dangling once
    // m_object is reset.
    QAbstractItemModel *m_model = nullptr;
};

void GuiHostTest::initTestCase()
{
    // The whole point: a QGuiApplication that is no QApplication.
    QVERIFY(QCoreApplication::instance());
    // Asked by class name, which needs no widgets header or library in this test.
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));

    m_dir = TestSandbox::current()->filesDir() + QStringLiteral("/gui");
    QVERIFY(QDir().mkpath(m_dir));
    QVERIFY(writeFile(path(QStringLiteral("keep.txt")), "keep\n"));
    QVERIFY(writeFile(path(QStringLiteral("trash me.txt")), "trash me\n"));
    QVERIFY(writeFile(path(QStringLiteral("undo me.txt")), "undo me\n"));

    m_engine = new QQmlEngine(this);
    // Has to come before createModel(), whose QML text imports the module from this directory.
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    m_object = createModel();
    QVERIFY(m_object);
    m_model = qobject_cast<QAbstractItemModel *>(m_object.get());
    QVERIFY(m_model);

    QObject *lister = findDirLister(m_object.get());
    QVERIFY(lister);
    // The spy exists before the url is set, so a completed() sent from within setProperty() is
    // counted too. That is why the count is checked first: wait() alone would only see a later
    // signal.
    QSignalSpy completed(lister, SIGNAL(completed()));
    QVERIFY(m_object->setProperty("url", QUrl::fromLocalFile(m_dir)));
    QVERIFY(completed.count() > 0 || completed.wait(waitTimeout));
    QCOMPARE(m_model->rowCount(), 3);
}

void GuiHostTest::cleanupTestCase()
{
    // The QML object goes before the engine it was created with. Deleting the engine by hand also
    // takes it off the test's child list, so it is not deleted a second time.
    m_object.reset();
    delete m_engine;
    m_engine = nullptr;
}

void GuiHostTest::init()
{
    // Cases compare recorded() with a whole list, so an entry left by an earlier case would make
    // them fail.
    TestSandbox::current()->clearRecorded();
}

void GuiHostTest::cleanup()
{
    // Runs after each case and data row. It catches an action that was given another file's url
    // but touched the file of the row it was triggered on.
    QCOMPARE(readFile(path(QStringLiteral("keep.txt"))), QByteArray("keep\n"));
    // Nothing may have tried to show a window of its own.
    QCOMPARE(QGuiApplication::topLevelWindows().size(), 0);
}

// Returns null after printing the QML errors if the component cannot be created. The caller owns
// the object, which outlives the local component but still needs m_engine.
std::unique_ptr<QObject> GuiHostTest::createModel()
{
    QQmlComponent component(m_engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning("%s", qPrintable(component.errorString()));
    }
    return object;
}

QString GuiHostTest::path(const QString &name) const
{
    return m_dir + QLatin1Char('/') + name;
}

// Rows are found by url because no sort order is assumed. The number holds only until the model
// changes, so cases look it up afresh instead of keeping it.
int GuiHostTest::rowOf(const QString &name) const
{
    const int urlRole = m_model->roleNames().key("url", -1);
    const QUrl url = QUrl::fromLocalFile(path(name));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, 0), urlRole).toUrl() == url) {
            return row;
        }
    }
    return -1;
}

bool GuiHostTest::callTrigger(int row, const QString &actionId, const QVariant &argument, bool &result)
{
    return invokeTrigger(m_object.get(), row, actionId, argument, result);
}

QVariantList GuiHostTest::waitForOutcome(QSignalSpy &finished, const QString &actionId) const
{
    // Drops outcomes from the front until one for actionId leads. With trash and undo queued and
    // undo wanted, trash is removed and undo stays for takeFirst() below.
    const auto next = [&finished, &actionId] {
        while (!finished.isEmpty() && finished.first().value(0).toString() != actionId) {
            finished.removeFirst();
        }
        return !finished.isEmpty();
    };
    // Taking the outcome out lets one spy serve several waits. A timeout gives an empty list, on
    // which value(2) is an invalid variant that reads as false, so callers expecting a failure
    // must also check the size or the error text.
    return waitFor(next, waitTimeout) ? finished.takeFirst() : QVariantList();
}

void GuiHostTest::missingFolderListsNothing_data()
{
    QTest::addColumn<bool>("dialogsSwitched");

    QTest::newRow("error dialogs as by default") << false;
    // Switched off and on again: still off, there is no QApplication to show them.
    QTest::newRow("error dialogs switched on") << true;
}

void GuiHostTest::missingFolderListsNothing()
{
    QFETCH(bool, dialogsSwitched);

    // A model of its own, so the shared one stays on the folder the other cases need.
    std::unique_ptr<QObject> object = createModel();
    QVERIFY(object);
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    QObject *lister = findDirLister(object.get());
    QVERIFY(lister);

    // A failed listing ends in canceled(); with a QApplication the lister would then show an error box.
    QSignalSpy canceled(lister, SIGNAL(canceled()));
    // Going through false first makes the final true a real change, whatever value the property
    // starts with.
    if (dialogsSwitched) {
        QVERIFY(object->setProperty("showErrorDialogs", false));
        QVERIFY(object->setProperty("showErrorDialogs", true));
    }
    const QUrl missing = QUrl::fromLocalFile(TestSandbox::current()->filesDir() + QStringLiteral("/does not exist"));
    QVERIFY(object->setProperty("url", missing));
    QVERIFY(canceled.count() > 0 || canceled.wait(waitTimeout));
    // That no error box appears can only be shown by giving it time to appear after canceled().
    QTest::qWait(settleTime);

    QCOMPARE(object->property("url").toUrl(), missing);
    QCOMPARE(model->rowCount(), 0);
    // The failure is still told, in the model: status Error and KIO's text.
    QCOMPARE(object->property("status").toInt(), 3);
    QVERIFY(object->property("errorString").toString().contains(missing.toLocalFile()));
}

void GuiHostTest::openStillWorks()
{
    const QString name = QStringLiteral("keep.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);

    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open"), QVariant(), answer));
    QVERIFY(answer);
    // The whole list is compared, so opening a second file or the same file twice would fail as
    // well.
    QTRY_COMPARE_WITH_TIMEOUT(TestSandbox::current()->recorded(), QStringList{path(name)}, waitTimeout);
}

void GuiHostTest::failedJobsDoNotAbort_data()
{
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QString>("target");

    QTest::newRow("open") << QStringLiteral("_corvanta_open") << QStringLiteral("missing file.txt");
    QTest::newRow("open containing") << QStringLiteral("_corvanta_open_containing") << QStringLiteral("missing folder/x.txt");
    QTest::newRow("trash") << QStringLiteral("_corvanta_trash") << QStringLiteral("missing file.txt");
}

// The trigger is made on the row of keep.txt, but the argument names a url that does not exist.
// The job must fail on that url and leave the row's own file alone.
void GuiHostTest::failedJobsDoNotAbort()
{
    QFETCH(QString, actionId);
    QFETCH(QString, target);

    const int row = rowOf(QStringLiteral("keep.txt"));
    QVERIFY(row >= 0);
    QVERIFY(!QFileInfo::exists(path(target)));
    // Entries are counted, not expected to be zero, so the check does not depend on what the trash
    // already holds.
    const int trashedBefore = QDir(TestSandbox::current()->trashFilesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();

    bool answer = false;
    const QVariantMap argument{{QStringLiteral("url"), QUrl::fromLocalFile(path(target))}};
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    QVERIFY(callTrigger(row, actionId, argument, answer));
    // True only means that the job was started; its failure arrives later through
    // actionFinished().
    QVERIFY(answer);
    // With a widget delegate the failure would be reported now, and abort this process. It
    // reaches QML instead, with KIO's text.
    const QVariantList outcome = waitForOutcome(finished, actionId);
    QCOMPARE(outcome.size(), 4);
    QCOMPARE(outcome.at(2).toBool(), false);
    // Only the first path component is looked for, as the error may name the missing folder and
    // not the file in it: "missing folder/x.txt" gives "missing folder", while "missing file.txt"
    // has no slash and stays whole.
    QVERIFY2(outcome.at(3).toString().contains(path(target.section(QLatin1Char('/'), 0, 0))), qPrintable(outcome.at(3).toString()));
    QTest::qWait(settleTime);

    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
    QCOMPARE(QDir(TestSandbox::current()->trashFilesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), trashedBefore);
    QVERIFY(rowOf(QStringLiteral("keep.txt")) >= 0);
}

void GuiHostTest::trashWorks()
{
    TestSandbox *sandbox = TestSandbox::current();
    const QString name = QStringLiteral("trash me.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);

    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_trash"), QVariant(), answer));
    QVERIFY(answer);

    const QString trashed = sandbox->trashFilesDir() + QLatin1Char('/') + name;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(trashed), waitTimeout);
    QCOMPARE(readFile(trashed), QByteArray("trash me\n"));
    QVERIFY(!QFileInfo::exists(path(name)));
    const QByteArray info = readFile(sandbox->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo"));
    // The trash info file stores the original path percent-encoded with the slashes kept, so
    // "trash me.txt" appears there as "trash%20me.txt".
    QVERIFY2(info.contains(QByteArray("Path=" + QUrl::toPercentEncoding(path(name), "/"))), info.constData());
    // The row goes only when the lister has noticed the removal, which may be after the file has
    // moved.
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(name), -1, waitTimeout);

    // The job reports its end to KIO's job tracker after the move; that must not bring the host down.
    QTest::qWait(settleTime);
    QVERIFY(rowOf(QStringLiteral("keep.txt")) >= 0);
}

void GuiHostTest::propertiesShowNothing()
{
    const int row = rowOf(QStringLiteral("keep.txt"));
    QVERIFY(row >= 0);

    // Starts as the opposite of the expected answer, so the false checked below must have come
    // from the call.
    bool answer = true;
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_properties"), QVariant(), answer));
    QVERIFY(!answer);
    // Said why.
    const QVariantList outcome = waitForOutcome(finished, QStringLiteral("_corvanta_properties"));
    QCOMPARE(outcome.size(), 4);
    QCOMPARE(outcome.at(2).toBool(), false);
    QVERIFY(!outcome.at(3).toString().isEmpty());
    QTest::qWait(settleTime);
}

void GuiHostTest::copyLocationWorks()
{
    const QString name = QStringLiteral("keep.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    // A known other text first, so that a location left on the clipboard earlier cannot pass for
    // this copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    bool answer = true;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_copy_location"), QVariant(), answer));
    // False although the copy succeeds, so here the clipboard is the proof and not the answer.
    QVERIFY(!answer);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("file://") + path(name));
}

// KIO's undo manager reports its errors in message boxes, which would abort this process.
void GuiHostTest::undoWithoutWidgets()
{
    const QString name = QStringLiteral("undo me.txt");
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    // The first round undoes into a free place. The second puts a new file there between trashing
    // and undoing, so the undo has to fail without overwriting it.
    for (const bool clash : {false, true}) {
        const int row = rowOf(name);
        QVERIFY(row >= 0);
        bool answer = false;
        QVERIFY(callTrigger(row, QStringLiteral("_corvanta_trash"), QVariant(), answer));
        QVERIFY(answer);
        QVariantList outcome = waitForOutcome(finished, QStringLiteral("_corvanta_trash"));
        QCOMPARE(outcome.value(2).toBool(), true);
        QTRY_VERIFY(m_object->property("canUndo").toBool());
        if (clash) {
            QVERIFY(writeFile(path(name), "took the place\n"));
        }

        bool undone = false;
        QVERIFY(QMetaObject::invokeMethod(m_object.get(), "undo", Q_RETURN_ARG(bool, undone)));
        // True in both rounds: it tells that the undo was started, and the clash shows only in the
        // outcome.
        QVERIFY(undone);
        outcome = waitForOutcome(finished, QStringLiteral("_corvanta_undo"));
        QCOMPARE(outcome.value(0).toString(), QStringLiteral("_corvanta_undo"));
        QCOMPARE(outcome.value(2).toBool(), !clash);
        QCOMPARE(readFile(path(name)), clash ? QByteArray("took the place\n") : QByteArray("undo me\n"));
        if (clash) {
            QVERIFY(outcome.value(3).toString().contains(path(name)));
            // Does by hand what the failed undo could not. The order matters, since
            // QFile::rename() does not replace an existing file; the info file goes last so that
            // no entry without its file stays in the trash.
            QVERIFY(QFile::remove(path(name)));
            QVERIFY(QFile::rename(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name, path(name)));
            QVERIFY(QFile::remove(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo")));
        }
        QTest::qWait(settleTime);
        // The next round starts by looking up this row, so the lister must have seen the file
        // return.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(name) >= 0, waitTimeout);
    }
}

// The applications are listed and run; KIO's chooser is a widget, and is not offered.
void GuiHostTest::openWithWithoutChooser()
{
    const QString name = QStringLiteral("keep.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    // Needed before the action list is read; the entries looked for below are the ones for opening
    // with an application.
    QVERIFY(m_object->setProperty("openWithActions", true));
    const QVariantList list = m_model->data(m_model->index(row, 0), m_model->roleNames().key("actionList")).toList();
    QVariant recorder;
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        QVERIFY(map.value(QStringLiteral("text")) != QLatin1String("Other Application..."));
        if (map.value(QStringLiteral("text")) == QLatin1String("Open with Recorder")) {
            recorder = map.value(QStringLiteral("actionArgument"));
        }
    }
    // An invalid argument is what asks for the chooser further down, so passing one on from here
    // would test the wrong request.
    QVERIFY(recorder.isValid());

    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), recorder, answer));
    QVERIFY(answer);
    QTRY_COMPARE_WITH_TIMEOUT(TestSandbox::current()->recorded(), QStringList{path(name)}, waitTimeout);
    QCOMPARE(waitForOutcome(finished, QStringLiteral("_corvanta_open_with")).value(2).toBool(), true);

    // Asked for the chooser all the same: refused, and said why.
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), QVariant(), answer));
    // Switched back before the checks that follow, because a failing QVERIFY leaves the case at
    // once and later code would keep the setting.
    QVERIFY(m_object->setProperty("openWithActions", false));
    QVERIFY(!answer);
    const QVariantList outcome = waitForOutcome(finished, QStringLiteral("_corvanta_open_with"));
    QCOMPARE(outcome.value(2).toBool(), false);
    QVERIFY(!outcome.value(3).toString().isEmpty());
    QTest::qWait(settleTime);
}

// Written out because the sandbox must exist before the application and outlive it. The test
// object comes last and is destroyed first, while both are still there.
int main(int argc, char **argv)
{
    TestSandbox sandbox;
    QGuiApplication app(argc, argv);
    GuiHostTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "guihosttest.moc"
