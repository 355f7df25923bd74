// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// ApplicationsModel while shown: applications installed, changed, renamed and removed, in
// the user's and the system's folders and in new subfolders, reach a ListView as inserts,
// data changes, moves and removals (never a reset or a layout change), and the view's
// current row stays on its application. No desktop daemon rebuilds KService's database here:
// the model sees the changes itself.

#include "launchersandbox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSignalSpy>

namespace
{
// An upper limit, not a fixed delay: the QTRY macros poll and go on as soon as the condition
// holds.
constexpr int updateTimeoutMs = 15000;

QByteArray exec()
{
    return "Exec=" + QFile::encodeName(LauncherSandbox::marker()) + "\n";
}

// Builds the lines of an application file from Name on. What is passed as more comes after the
// Exec line, so it can add keys or, as in changeActions(), close the main group and open another.
QByteArray application(const QByteArray &name, const QByteArray &more = QByteArray())
{
    return "Name=" + name + "\n" + exec() + more;
}
}

// The tests run in the order declared and build on each other's files: install() adds update-aaa,
// renameMoves() expects a row right after it, and remove() deletes it again. Moving or skipping
// one changes the rows and counts that later ones expect.
class ApplicationUpdatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void install();
    void change();
    void renameMoves();
    void changeActions();
    void remove();
    void newSubfolder();
    void systemFolder();
    void category();
    void categoriesFollow();
    void burstOfChanges();

private:
    int indexOf(const QString &storageId) const;
    QString currentStorageId() const;
    void setCurrent(const QString &storageId);
    QVariant role(const QString &storageId, const QByteArray &name) const;

    // Declared before the window so that it is destroyed after it; the QML objects must not
    // outlive their engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    // The view and the model belong to the window's object tree and are not owned here. m_object
    // and m_model are the same object: the first is used for its QML properties and functions, the
    // second for the item model interface.
    QObject *m_view = nullptr;
    QObject *m_object = nullptr;
    QAbstractItemModel *m_model = nullptr;
    // These two spies count over the whole run and are checked after each test by cleanup().
    std::unique_ptr<QSignalSpy> m_resets;
    std::unique_ptr<QSignalSpy> m_layouts;
};

void ApplicationUpdatesTest::initTestCase()
{
    // Fixes the default locale, so that the results do not depend on the settings of the machine
    // running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"update-first.desktop", "update-middle.desktop", "update-last.desktop"}) {
        // Cuts the title out of the file name: "update-first.desktop" loses its first 7 characters
        // and then the 8 of ".desktop", which leaves "first" and gives "Update first".
        const QByteArray title = "Update " + QByteArray(name).mid(7).chopped(8);
        QVERIFY(LauncherSandbox::writeApplication(QLatin1String(name), application(title, "Comment=Before\nCategories=Development;\n")));
    }

    // Must be set before the first Qt Quick window is created, as the backend is chosen then.
    // Software rendering needs no graphics hardware.
    qputenv("QT_QUICK_BACKEND", "software");
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQuick 2.15\n"
        "import QtQuick.Window 2.15\n"
        "import org.fenndorival.applications 1.0\n"
        "Window {\n"
        "    width: 300; height: 2000; visible: true\n"
        "    property alias view: list\n"
        "    ListView {\n"
        "        id: list\n"
        "        anchors.fill: parent\n"
        "        model: ApplicationsModel { objectName: \"applications\" }\n"
        "        delegate: Text { text: model.display; height: 12 }\n"
        "    }\n"
        "}\n",
        QUrl());
    // The window is shown for real because the test is about a ListView following the model,
    // current row included, and not about the model's signals alone.
    m_window.reset(component.create());
    QVERIFY2(m_window, qPrintable(component.errorString()));
    m_view = qvariant_cast<QObject *>(m_window->property("view"));
    QVERIFY(m_view);
    // The model was created inline in the QML, so it is reached through the view's model property.
    m_object = qvariant_cast<QObject *>(m_view->property("model"));
    m_model = qobject_cast<QAbstractItemModel *>(m_object);
    QVERIFY(m_model);
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_object);
    QVERIFY(waitUntilReady(m_object));
    QTRY_COMPARE(m_view->property("count").toInt(), 3);
    // Both spies start once the three fixtures are shown, so whatever the first loading does is
    // not counted against the updates.
    m_resets = std::make_unique<QSignalSpy>(m_model, &QAbstractItemModel::modelAboutToBeReset);
    m_layouts = std::make_unique<QSignalSpy>(m_model, SIGNAL(layoutAboutToBeChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)));
}

void ApplicationUpdatesTest::init()
{
    setCurrent(QStringLiteral("update-middle.desktop"));
}

// Qt Test calls this after each test function, also after a failed one. The counts are not
// cleared, so one reset makes the cleanup of every later test fail as well; look at the first
// failure.
void ApplicationUpdatesTest::cleanup()
{
    // Whatever changed, the view was never reset and never re-laid out.
    QCOMPARE(m_resets->count(), 0);
    QCOMPARE(m_layouts->count(), 0);
}

// Called by name because the test knows the model as a plain QObject from QML. The row starts at
// -1, so a call that does not go through looks like an application that is not there.
int ApplicationUpdatesTest::indexOf(const QString &storageId) const
{
    int row = -1;
    QMetaObject::invokeMethod(m_object, "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId));
    return row;
}

// ListView handles model changes in batches, at most once per frame, so forceLayout() makes it
// catch up before currentIndex is read. Without it the old index could be looked up in the new
// rows and name the wrong application.
QString ApplicationUpdatesTest::currentStorageId() const
{
    QMetaObject::invokeMethod(m_view, "forceLayout");
    QVariantMap values;
    QMetaObject::invokeMethod(m_object, "get", Q_RETURN_ARG(QVariantMap, values), Q_ARG(int, m_view->property("currentIndex").toInt()));
    return values.value(QStringLiteral("storageId")).toString();
}

void ApplicationUpdatesTest::setCurrent(const QString &storageId)
{
    m_view->setProperty("currentIndex", indexOf(storageId));
    // A failing check here returns from this helper only, not from the calling test, but the test
    // is still marked as failed.
    QCOMPARE(currentStorageId(), storageId);
}

// Finds the role number from its QML name by a reverse lookup in roleNames(). An application that
// is not in the model gives an invalid variant, so the QTRY macros can poll this while a change is
// under way.
QVariant ApplicationUpdatesTest::role(const QString &storageId, const QByteArray &name) const
{
    const int row = indexOf(storageId);
    return row < 0 ? QVariant() : m_model->index(row, 0).data(m_model->roleNames().key(name));
}

void ApplicationUpdatesTest::install()
{
    // The spies have to exist before the file is written, or a quick update could be missed.
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy counts(m_object, SIGNAL(countChanged()));
    // Sorts before the current row, which moves down by one.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-aaa.desktop"), application("Update Aaa")));
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("update-aaa.desktop")) >= 0, updateTimeoutMs);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(m_object->property("count").toInt(), 4);
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
    // The view must move its index by itself: middle was at row 2, after first and last, and is at
    // row 3 once Aaa stands at the top.
    QCOMPARE(m_view->property("currentIndex").toInt(), indexOf(QStringLiteral("update-middle.desktop")));
}

void ApplicationUpdatesTest::change()
{
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    // The row is noted before the write. Since the new file keeps the same name, the application
    // must not move, and this stays the row to expect in dataChanged.
    const int row = indexOf(QStringLiteral("update-middle.desktop"));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-middle.desktop"),
                                              application("Update middle", "Comment=After\nIcon=changed-icon\nCategories=Development;\n")));
    QTRY_COMPARE_WITH_TIMEOUT(role(QStringLiteral("update-middle.desktop"), "comment").toString(), QStringLiteral("After"), updateTimeoutMs);
    QCOMPARE(role(QStringLiteral("update-middle.desktop"), "decoration").toString(), QStringLiteral("changed-icon"));
    // Only that row changed, in place.
    QCOMPARE(changed.count(), 1);
    // Arguments 0 and 1 are the first and last index of the changed range; both on the same row
    // means that exactly one row was reported.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), row);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

void ApplicationUpdatesTest::renameMoves()
{
    // The current row's application is renamed and sorts elsewhere: the row moves, the view follows it.
    setCurrent(QStringLiteral("update-last.desktop"));
    QSignalSpy moved(m_model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    // The file name stays, so the storage id still finds the application under its new title. From
    // Aaa, first, last, middle, the row goes from 2 to 1, directly behind Aaa. The new content
    // also has no Categories line any more.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-last.desktop"), application("Update Aab")));
    QTRY_COMPARE_WITH_TIMEOUT(role(QStringLiteral("update-last.desktop"), "display").toString(), QStringLiteral("Update Aab"), updateTimeoutMs);
    QCOMPARE(indexOf(QStringLiteral("update-last.desktop")), indexOf(QStringLiteral("update-aaa.desktop")) + 1);
    // A removal followed by an insertion would give the same final order but lose the view's
    // current row, so one move and neither of the others is required.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(currentStorageId(), QStringLiteral("update-last.desktop"));
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        names.append(m_model->index(row, 0).data().toString());
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Update Aaa"), QStringLiteral("Update Aab"), QStringLiteral("Update first"), QStringLiteral("Update middle")}));
}

void ApplicationUpdatesTest::changeActions()
{
    // An action needs both its id in Actions and a group of that name. The blank line and header
    // inside the string end the main group, so the second Name and Exec belong to the action and
    // leave the application's own title alone.
    QVERIFY(LauncherSandbox::writeApplication(
        QStringLiteral("update-first.desktop"),
        application("Update first", "Categories=Development;\nActions=open;\n\n[Desktop Action open]\nName=Open Something\n" + exec())));
    QTRY_COMPARE_WITH_TIMEOUT(role(QStringLiteral("update-first.desktop"), "actionList").toList().size(), 1, updateTimeoutMs);
    QCOMPARE(role(QStringLiteral("update-first.desktop"), "actionList").toList().first().toMap().value(QStringLiteral("text")).toString(),
             QStringLiteral("Open Something"));
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

void ApplicationUpdatesTest::remove()
{
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    QVERIFY(QFile::remove(LauncherSandbox::current()->userApplications() + QStringLiteral("/update-aaa.desktop")));
    // The wait ends when the id is unknown again. With the file from install() gone, the count
    // falls from 4 back to 3.
    QTRY_COMPARE_WITH_TIMEOUT(indexOf(QStringLiteral("update-aaa.desktop")), -1, updateTimeoutMs);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_object->property("count").toInt(), 3);
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

void ApplicationUpdatesTest::newSubfolder()
{
    // A folder that did not exist, filled right after it appears.
    const QString folder = LauncherSandbox::current()->userApplications() + QStringLiteral("/update-vendor");
    QVERIFY(QDir().mkpath(folder));
    // The file may already be there before anything watches the new folder, so the model has to
    // look through the folder's contents as well as wait for changes in it.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("tool.desktop"), application("Update Vendor Tool"), folder));
    // The storage id joins the subfolder and the file name with a dash: update-vendor/tool.desktop
    // becomes update-vendor-tool.desktop.
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("update-vendor-tool.desktop")) >= 0, updateTimeoutMs);
    // And one written into it later.
    QTest::qWait(1100);
    // The folder is known to the model by now, so this file has to be noticed as a change inside
    // an already listed subfolder.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("other.desktop"), application("Update Vendor Other"), folder));
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("update-vendor-other.desktop")) >= 0, updateTimeoutMs);
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

void ApplicationUpdatesTest::systemFolder()
{
    const QString system = LauncherSandbox::current()->systemApplications();
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-system.desktop"), application("Update System"), system));
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("update-system.desktop")) >= 0, updateTimeoutMs);
    // The user's copy of the same file takes its place: the row changes, it is not added twice.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-system.desktop"), application("Update System", "Comment=The user's copy\n")));
    QTRY_COMPARE_WITH_TIMEOUT(role(QStringLiteral("update-system.desktop"), "comment").toString(), QStringLiteral("The user's copy"), updateTimeoutMs);
    // The comment alone shows which content was read; the URL shows that the entry now also points
    // to the user's file and no longer to the system's.
    QCOMPARE(role(QStringLiteral("update-system.desktop"), "url").toUrl(),
             QUrl::fromLocalFile(LauncherSandbox::current()->userApplications() + QStringLiteral("/update-system.desktop")));
    // Both copies have to go, since either one alone is enough to keep the id in the model.
    QVERIFY(QFile::remove(system + QStringLiteral("/update-system.desktop")));
    QVERIFY(QFile::remove(LauncherSandbox::current()->userApplications() + QStringLiteral("/update-system.desktop")));
    QTRY_COMPARE_WITH_TIMEOUT(indexOf(QStringLiteral("update-system.desktop")), -1, updateTimeoutMs);
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

void ApplicationUpdatesTest::category()
{
    // A model showing one category follows what enters and leaves it.
    QQmlComponent component(m_engine.get());
    component.setData("import org.fenndorival.applications 1.0\nApplicationsModel { category: \"Graphics/\" }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *graphics = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(graphics);
    new QAbstractItemModelTester(graphics, QAbstractItemModelTester::FailureReportingMode::QtTest, object.get());
    // cleanup() watches only the window's model, so this second one needs its own spy. It is
    // created before the model is ready, so the first loading must not reset this model either.
    QSignalSpy resets(graphics, &QAbstractItemModel::modelAboutToBeReset);
    QVERIFY(waitUntilReady(object.get()));
    // An empty model could also mean that nothing has been read yet. Waiting for the categories
    // first makes the zero rows below mean that no application is in Graphics.
    QTRY_VERIFY(!object->property("categories").toList().isEmpty());
    QCOMPARE(graphics->rowCount(), 0);

    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-painter.desktop"), application("Update Painter", "Categories=Graphics;\n")));
    QTRY_COMPARE_WITH_TIMEOUT(graphics->rowCount(), 1, updateTimeoutMs);
    QCOMPARE(graphics->index(0, 0).data().toString(), QStringLiteral("Update Painter"));
    // Moved to another category: it leaves this one.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-painter.desktop"), application("Update Painter", "Categories=Development;\n")));
    // The file is not deleted: it stays behind as a Development application, which later tests
    // find in the main model.
    QTRY_COMPARE_WITH_TIMEOUT(graphics->rowCount(), 0, updateTimeoutMs);
    QCOMPARE(resets.count(), 0);
}

void ApplicationUpdatesTest::categoriesFollow()
{
    // Reads the ids afresh on each call, so the QTRY macros see the current list. Order counts in
    // the comparisons below.
    const auto ids = [this] {
        QStringList list;
        const QVariantList categories = m_object->property("categories").toList();
        for (const QVariant &category : categories) {
            list.append(category.toMap().value(QStringLiteral("id")).toString());
        }
        return list;
    };
    // Development is there because of update-first, update-middle and the painter left by
    // category(). No application is in Graphics at this point, which is what makes the viewer the
    // first one in its group.
    QTRY_COMPARE(ids(), QStringList{QStringLiteral("Development/")});
    QSignalSpy changed(m_object, SIGNAL(categoriesChanged()));
    // The first application in a group makes it a category to show.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-viewer.desktop"), application("Update Viewer", "Categories=Graphics;\n")));
    QTRY_COMPARE_WITH_TIMEOUT(ids(), (QStringList{QStringLiteral("Development/"), QStringLiteral("Graphics/")}), updateTimeoutMs);
    // The number of notifications is left open; what matters is that QML bindings are told at all.
    QVERIFY(changed.count() >= 1);
    QVERIFY(QFile::remove(LauncherSandbox::current()->userApplications() + QStringLiteral("/update-viewer.desktop")));
    // Deleting the group's last application must take the category out of the list again.
    QTRY_COMPARE_WITH_TIMEOUT(ids(), QStringList{QStringLiteral("Development/")}, updateTimeoutMs);
}

void ApplicationUpdatesTest::burstOfChanges()
{
    // Many files changing in a row: one refresh at the end of each settled burst, never one per file.
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    // Earlier tests leave applications behind, so the expected count is relative to what is there
    // now.
    const int before = m_model->rowCount();
    for (int i = 0; i < 50; ++i) {
        // The number is padded to two digits in the file name but not in the title: 7 gives
        // update-burst-07.desktop and "Update Burst 7".
        QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("update-burst-%1.desktop").arg(i, 2, 10, QLatin1Char('0')),
                                                  application("Update Burst " + QByteArray::number(i))));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), before + 50, updateTimeoutMs);
    // Rows that stand next to each other can be inserted with one signal, so 50 files need not
    // mean 50 inserts. The limit is 3 and not 1 because slow writing may spread the files over
    // more than one refresh.
    QVERIFY2(inserted.count() <= 3, qPrintable(QString::number(inserted.count())));
    // The new titles sort before "Update middle", so its row moves down by 50 and the view's index
    // has to follow.
    QCOMPARE(currentStorageId(), QStringLiteral("update-middle.desktop"));
}

LAUNCHER_TEST_MAIN(ApplicationUpdatesTest)

#include "applicationupdatestest.moc"
