// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The rows of the ApplicationsModel: which applications a menu shows, their roles, their
// order in three locales, get() and indexOf(), and the menu's categories.

#include "launchersandbox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUrl>

namespace
{
// Fills the sandbox's folders with desktop entries once, builds ApplicationsModel objects over
// them in QML and compares rows, roles, order and categories with what the entries say.
// createModel() is the single way to a model: it attaches Qt's model tester and waits until the
// model is ready. Tests that merely look share m_model, while those that need another locale or a
// category build their own. No entry is launched here; the Exec lines just have to name a program
// that exists, which is the marker.
QByteArray exec(const QByteArray &argument)
{
    return "Exec=" + QFile::encodeName(LauncherSandbox::marker()) + " " + argument + "\n";
}

// Collects the text of one role in row order. The prefix is compared with the storage id and not
// with the displayed name: sorting() passes "sort-" and gets its eleven entries out of the full
// list, whatever they are called.
QStringList column(const QAbstractItemModel &model, const QByteArray &roleName, const QString &prefix = QString())
{
    // The fallback matters: without it an unknown role name would give 0, which is
    // Qt::DisplayRole, and a misspelt role would return the display names.
    const int role = model.roleNames().key(roleName, -1);
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (!prefix.isEmpty() && !index.data(model.roleNames().key("storageId")).toString().startsWith(prefix)) {
            continue;
        }
        values.append(index.data(role).toString());
    }
    return values;
}
}

// QTestLib runs the slots in the order of their declaration and skips the tests if initTestCase()
// fails. The later ones may therefore use m_model without checking it, and they only read it, so
// their order does not matter.
class ApplicationListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void leftOut_data();
    void leftOut();
    void shown_data();
    void shown();
    void roleNames();
    void roles_data();
    void roles();
    void actionList();
    void sorting_data();
    void sorting();
    void getAndIndexOf();
    void categories();
    void category_data();
    void category();
    void switchingCategoryKeepsTheModel();

private:
    std::unique_ptr<QObject> createModel(const QByteArray &properties = QByteArray());
    QAbstractItemModel *model() const;

    // Declared before the model so that it is destroyed after it; the model was created in this
    // engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_model;
};

// The properties are QML text placed between the braces, such as category: "Graphics/", so they
// are set while the object is being created and not afterwards. The result is null when the QML
// does not load or the model is not ready in time.
std::unique_ptr<QObject> ApplicationListTest::createModel(const QByteArray &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData("import org.fenndorival.applications 1.0\nApplicationsModel {" + properties + "}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        // The caller sees just a null pointer, so the reason has to be printed here, while the
        // component still exists.
        qWarning() << component.errorString();
        return object;
    }
    // The model is the tester's parent, so the tester lives exactly as long as the model does. It
    // is attached before the wait and so also watches rows that arrive during it; in QtTest mode a
    // broken model rule fails the running test.
    new QAbstractItemModelTester(qobject_cast<QAbstractItemModel *>(object.get()), QAbstractItemModelTester::FailureReportingMode::QtTest, object.get());
    if (!waitUntilReady(object.get())) {
        qWarning("the model never became ready");
        // Deletes the model and its tester, so a caller cannot mistake a half-filled model for a
        // finished one.
        object.reset();
    }
    return object;
}

// Null when m_model is empty or is no item model. initTestCase() checks this once for the tests
// that follow.
QAbstractItemModel *ApplicationListTest::model() const
{
    return qobject_cast<QAbstractItemModel *>(m_model.get());
}

void ApplicationListTest::initTestCase()
{
    // The order of the rows depends on the locale. sorting() changes the default for a moment and
    // goes back to this same one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LauncherSandbox *sandbox = LauncherSandbox::current();
    // The sandbox has to exist already; the test asks for the current one and does not create it.
    QVERIFY(sandbox);
    const QString system = sandbox->systemApplications();

    // Everything is in place before KService first reads the folders.
    struct Fixture {
        const char *name;
        QByteArray lines;
        // Off by default, which puts the entry into the user's folder, the one roles_data() builds
        // its URLs from. fixture-overridden.desktop is written once with each setting, to show
        // which copy wins.
        bool system = false;
    };
    // A program that surely exists, for the entry whose TryExec has to succeed.
    const QByteArray marker = QFile::encodeName(LauncherSandbox::marker());
    // Other tests rely on these entries. The sort- prefix selects the names for sorting(), and one
    // more Development or Graphics entry would change the exact lists in category_data(). Names
    // outside ASCII are written as UTF-8 bytes. The literal for Éclair is split after \x89, since
    // the c that follows is a hex digit too and would be read as part of the escape.
    const Fixture fixtures[] = {
        {"fixture-alpha.desktop",
         "Name=Fixture Alpha\nGenericName=Alpha Tool\nComment=Alpha comment\nKeywords=first;second word;\nIcon=alpha-icon\nCategories=Development;\n"
         "Actions=new-window;secret;quit;\n"
             + exec("alpha") + "\n[Desktop Action new-window]\nName=New Window\nIcon=window-new\n" + exec("alpha --new-window")
             + "\n[Desktop Action secret]\nName=Secret\nNoDisplay=true\n" + exec("alpha --secret") + "\n[Desktop Action quit]\nName=Quit\n"
             + exec("alpha --quit")},
        {"fixture-beta.desktop", "Name=Fixture Beta\nComment=Beta comment\nIcon=beta-icon\nCategories=Graphics;\n" + exec("beta")},
        {"fixture-gamma.desktop", "Name=Fixture Gamma\n" + exec("gamma")},
        {"fixture-tool.desktop", "Name=Fixture Tool\nCategories=Development;X-Fixture-Tools;\n" + exec("tool")},
        // Left out.
        {"fixture-nodisplay.desktop", "Name=Fixture NoDisplay\nNoDisplay=true\n" + exec("x")},
        {"fixture-hidden.desktop", "Name=Fixture Hidden\nHidden=true\n" + exec("x")},
        {"fixture-only-gnome.desktop", "Name=Fixture Only GNOME\nOnlyShowIn=GNOME;\n" + exec("x")},
        {"fixture-not-kde.desktop", "Name=Fixture Not KDE\nNotShowIn=GNOME;KDE;\n" + exec("x")},
        {"fixture-tryexec-missing.desktop", "Name=Fixture TryExec Missing\nTryExec=/nonexistent/fixture-program\n" + exec("x")},
        {"fixture-no-name.desktop", exec("x")},
        {"fixture-no-exec.desktop", "Name=Fixture No Exec\n"},
        // Kept.
        {"fixture-only-kde.desktop", "Name=Fixture Only KDE\nOnlyShowIn=KDE;\n" + exec("x")},
        {"fixture-not-gnome.desktop", "Name=Fixture Not GNOME\nNotShowIn=GNOME;\n" + exec("x")},
        {"fixture-tryexec-present.desktop", "Name=Fixture TryExec Present\nTryExec=" + marker + "\n" + exec("x")},
        {"fixture-system.desktop", "Name=Fixture System\n" + exec("x"), true},
        {"fixture-overridden.desktop", "Name=Fixture Overridden System\n" + exec("x"), true},
        {"fixture-overridden.desktop", "Name=Fixture Overridden User\n" + exec("x")},
        // Sorting.
        {"sort-zebra.desktop", "Name=Zebra\n" + exec("x")},
        {"sort-angstrom.desktop", QByteArray("Name=\xc3\xa5ngstr\xc3\xb6m\n") + exec("x")},
        {"sort-apfel.desktop", "Name=Apfel\n" + exec("x")},
        {"sort-tool10.desktop", "Name=Tool 10\n" + exec("x")},
        {"sort-tool2.desktop", "Name=Tool 2\n" + exec("x")},
        {"sort-mtpaint.desktop", "Name=mtPaint\n" + exec("x")},
        {"sort-gvim.desktop", "Name=GVim\n" + exec("x")},
        {"sort-gnu.desktop", "Name=GNU Image Manipulation Program\n" + exec("x")},
        {"sort-galculator.desktop", "Name=Galculator\n" + exec("x")},
        {"sort-eclair.desktop",
         QByteArray("Name=\xc3\x89"
                    "clair\n")
             + exec("x")},
        {"sort-eagle.desktop", "Name=Eagle\n" + exec("x")},
    };
    for (const Fixture &fixture : fixtures) {
        // Stops at the first file that cannot be written; a missing entry would otherwise show up
        // later as a puzzling failure, or let a leftOut() row pass for the wrong reason.
        QVERIFY(LauncherSandbox::writeApplication(QLatin1String(fixture.name), fixture.lines, fixture.system ? system : QString()));
    }
    // Not a desktop entry at all, and a link.
    QVERIFY(LauncherSandbox::writeFile(sandbox->userApplications() + QStringLiteral("/fixture-garbage.desktop"), "\x01\x02 not [an ini\nName=\n=\n"));
    // Here the group header is spelled out, unlike in the fixtures above, because the entry needs
    // a Type other than Application.
    QVERIFY(LauncherSandbox::writeFile(sandbox->userApplications() + QStringLiteral("/fixture-link.desktop"),
                                       "[Desktop Entry]\nType=Link\nName=Fixture Link\nURL=https://example.org/\n"));
    // An application in a subfolder: its storage id carries the folder's name.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("fixture-sub/app.desktop"), "Name=Fixture In Subfolder\n" + exec("x")));

    m_engine = std::make_unique<QQmlEngine>();
    // Has to come before the first createModel(), whose import is resolved through this path.
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    m_model = createModel();
    QVERIFY(model());
}

// The ids of entries that were written but must have no row. Each differs from a shown entry in
// one respect, named by the row, so a failure points to the rule that broke.
void ApplicationListTest::leftOut_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::newRow("NoDisplay=true") << QStringLiteral("fixture-nodisplay.desktop");
    QTest::newRow("Hidden=true") << QStringLiteral("fixture-hidden.desktop");
    QTest::newRow("OnlyShowIn another desktop") << QStringLiteral("fixture-only-gnome.desktop");
    // This desktop is KDE, and the entry lists GNOME;KDE;. It stands second there, so the whole
    // list has to be searched, not just its first name.
    QTest::newRow("NotShowIn this desktop") << QStringLiteral("fixture-not-kde.desktop");
    QTest::newRow("TryExec missing") << QStringLiteral("fixture-tryexec-missing.desktop");
    QTest::newRow("no Exec") << QStringLiteral("fixture-no-exec.desktop");
    QTest::newRow("malformed") << QStringLiteral("fixture-garbage.desktop");
    QTest::newRow("Type=Link") << QStringLiteral("fixture-link.desktop");
    QTest::newRow("the sandbox's recorder (NoDisplay)") << QStringLiteral("recorder.desktop");
}

// Asks twice, by lookup and by walking the rows, because an indexOf() that merely failed to find
// the entry would hide a row that is on show.
void ApplicationListTest::leftOut()
{
    QFETCH(QString, storageId);
    // Neither a row nor the -1 for "not found", so the comparison cannot pass on a value that the
    // call never wrote.
    int row = -2;
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId)));
    QCOMPARE(row, -1);
    QVERIFY(!column(*model(), "storageId").contains(storageId));
}

// The counterpart of leftOut_data(): the same keys with values that let the entry through, next to
// the cases where folder and file name decide the id.
void ApplicationListTest::shown_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("fixture-gamma.desktop") << QStringLiteral("Fixture Gamma");
    QTest::newRow("OnlyShowIn this desktop") << QStringLiteral("fixture-only-kde.desktop") << QStringLiteral("Fixture Only KDE");
    QTest::newRow("NotShowIn another desktop") << QStringLiteral("fixture-not-gnome.desktop") << QStringLiteral("Fixture Not GNOME");
    QTest::newRow("TryExec present") << QStringLiteral("fixture-tryexec-present.desktop") << QStringLiteral("Fixture TryExec Present");
    QTest::newRow("system folder") << QStringLiteral("fixture-system.desktop") << QStringLiteral("Fixture System");
    // Both folders hold a file of this name, with different names inside, so the displayed text
    // tells which one was read.
    QTest::newRow("user's copy wins") << QStringLiteral("fixture-overridden.desktop") << QStringLiteral("Fixture Overridden User");
    // The file is fixture-sub/app.desktop; in the id the slash becomes a dash. Looking it up by
    // the path would not find it.
    QTest::newRow("subfolder") << QStringLiteral("fixture-sub-app.desktop") << QStringLiteral("Fixture In Subfolder");
    // KService names an entry without a name after its file, as the desktop's menus show it.
    QTest::newRow("no Name") << QStringLiteral("fixture-no-name.desktop") << QStringLiteral("fixture-no-name");
}

void ApplicationListTest::shown()
{
    QFETCH(QString, storageId);
    QFETCH(QString, name);
    int row = -1;
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId)));
    // On failure this prints the ids that are there, which tells an empty model from a single
    // missing entry.
    QVERIFY2(row >= 0, qPrintable(column(*model(), "storageId").join(QLatin1Char(' '))));
    QCOMPARE(model()->index(row, 0).data(Qt::DisplayRole).toString(), name);
    // One row and no more: for the overridden entry, showing the system's copy beside the user's
    // would be wrong even with the right name in front.
    QCOMPARE(column(*model(), "storageId").count(storageId), 1);
}

void ApplicationListTest::roleNames()
{
    const QHash<int, QByteArray> names = model()->roleNames();
    QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    QCOMPARE(names.value(Qt::DecorationRole), QByteArray("decoration"));
    QSet<QByteArray> own;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        // Numbers below Qt::UserRole belong to Qt's standard roles, two of which are checked above
        // by number. The model's own are compared as a set of names, so renumbering them is fine,
        // while a role added, renamed or dropped fails the test.
        if (it.key() >= Qt::UserRole) {
            own.insert(it.value());
        }
    }
    const QSet<QByteArray> expected{"description", "keywords", "storageId", "genericName", "comment", "categories", "url", "actionList", "desktopEntryName"};
    QCOMPARE(own, expected);
}

// Each row names one entry, one role and the exact value, type included. For a key that the entry
// lacks, an empty value of the role's usual type is expected and not an invalid QVariant, so QML
// does not meet undefined there.
void ApplicationListTest::roles_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("expected");

    const QString alpha = QStringLiteral("fixture-alpha.desktop");
    const QString beta = QStringLiteral("fixture-beta.desktop");
    const QString gamma = QStringLiteral("fixture-gamma.desktop");
    const QString applications = LauncherSandbox::current()->userApplications();
    QTest::newRow("display") << alpha << "display" << QVariant(QStringLiteral("Fixture Alpha"));
    // Alpha has both a generic name and a comment, which makes this the row that shows which of
    // them goes first.
    QTest::newRow("description: generic name") << alpha << "description" << QVariant(QStringLiteral("Alpha Tool"));
    QTest::newRow("description: else comment") << beta << "description" << QVariant(QStringLiteral("Beta comment"));
    QTest::newRow("description: neither") << gamma << "description" << QVariant(QString());
    // The entry says first;second word; and gives two keywords: the semicolon at the end adds no
    // empty third one, and the space does not split the second.
    QTest::newRow("keywords") << alpha << "keywords" << QVariant(QStringList{QStringLiteral("first"), QStringLiteral("second word")});
    QTest::newRow("keywords: none") << gamma << "keywords" << QVariant(QStringList());
    QTest::newRow("decoration: an icon name") << alpha << "decoration" << QVariant(QStringLiteral("alpha-icon"));
    QTest::newRow("decoration: none") << gamma << "decoration" << QVariant(QString());
    QTest::newRow("storageId") << alpha << "storageId" << QVariant(alpha);
    QTest::newRow("genericName") << alpha << "genericName" << QVariant(QStringLiteral("Alpha Tool"));
    QTest::newRow("genericName: none") << beta << "genericName" << QVariant(QString());
    QTest::newRow("comment") << alpha << "comment" << QVariant(QStringLiteral("Alpha comment"));
    QTest::newRow("categories") << QStringLiteral("fixture-tool.desktop") << "categories"
                                << QVariant(QStringList{QStringLiteral("Development"), QStringLiteral("X-Fixture-Tools")});
    QTest::newRow("url") << alpha << "url" << QVariant(QUrl::fromLocalFile(applications + QStringLiteral("/fixture-alpha.desktop")));
    // The URL keeps the real path with its slash, although the id next to it has a dash. One
    // cannot be worked out from the other by putting folder and id together.
    QTest::newRow("url: in a subfolder") << QStringLiteral("fixture-sub-app.desktop") << "url"
                                         << QVariant(QUrl::fromLocalFile(applications + QStringLiteral("/fixture-sub/app.desktop")));
    // The storage id without its .desktop suffix.
    QTest::newRow("desktopEntryName") << alpha << "desktopEntryName" << QVariant(QStringLiteral("fixture-alpha"));
    QTest::newRow("actionList: none") << gamma << "actionList" << QVariant(QVariantList());
}

void ApplicationListTest::roles()
{
    QFETCH(QString, storageId);
    QFETCH(QString, role);
    QFETCH(QVariant, expected);

    int row = -1;
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId)));
    QVERIFY(row >= 0);
    // The role arrives as a name and is turned into its number here; the fallback -1 keeps an
    // unknown name from becoming the display role.
    const QVariant value = model()->index(row, 0).data(model()->roleNames().key(role.toLatin1(), -1));
    // The types QML sees: a string list, a URL, an icon name rather than an icon.
    QCOMPARE(value.userType(), expected.userType());
    // Follows the comparison of the types because QVariant can convert when comparing, so equal
    // values alone would not prove that the type is right.
    QCOMPARE(value, expected);

    QVariantMap values;
    // get() is a second way to the same data, so it has to give the same value under the same role
    // name.
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "get", Q_RETURN_ARG(QVariantMap, values), Q_ARG(int, row)));
    QCOMPARE(values.value(role), expected);
}

// Alpha declares new-window, secret and quit, and two entries are expected, in the file's order.
// Each one carries its storageId in the argument, so it still names its application after the rows
// have moved.
void ApplicationListTest::actionList()
{
    int row = -1;
    const QString alpha = QStringLiteral("fixture-alpha.desktop");
    QVERIFY(QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, alpha)));
    const QVariantList actions = model()->index(row, 0).data(model()->roleNames().key("actionList")).toList();
    // The action marked NoDisplay is left out, as menus do; an action without icon has no "icon".
    const QVariantList expected{
        QVariantMap{
            {QStringLiteral("text"), QStringLiteral("New Window")},
            {QStringLiteral("icon"), QStringLiteral("window-new")},
            {QStringLiteral("actionId"), QStringLiteral("_fenndorival_desktop_action")},
            {QStringLiteral("actionArgument"),
             QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("new-window")}, {QStringLiteral("storageId"), alpha}}},
        },
        QVariantMap{
            {QStringLiteral("text"), QStringLiteral("Quit")},
            {QStringLiteral("actionId"), QStringLiteral("_fenndorival_desktop_action")},
            {QStringLiteral("actionArgument"), QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("quit")}, {QStringLiteral("storageId"), alpha}}},
        },
    };
    // Compares the lists as a whole: a changed order, an additional key or an empty "icon" on Quit
    // would each make them differ.
    QCOMPARE(actions, expected);
}

void ApplicationListTest::sorting_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");

    // Case and accents do not decide the order, numbers count as numbers.
    const QStringList english{
        QStringLiteral("\u00e5ngstr\u00f6m"),
        QStringLiteral("Apfel"),
        QStringLiteral("Eagle"),
        QStringLiteral("\u00c9clair"),
        QStringLiteral("Galculator"),
        QStringLiteral("GNU Image Manipulation Program"),
        QStringLiteral("GVim"),
        QStringLiteral("mtPaint"),
        QStringLiteral("Tool 2"),
        QStringLiteral("Tool 10"),
        QStringLiteral("Zebra"),
    };
    // The names tell the rules apart. By code points mtPaint would come after Zebra, and Éclair
    // and ångström after that; read as text, Tool 10 would come before Tool 2.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << english;
    // The C locale has no rules of its own: the root rules apply, not code point order.
    QTest::newRow("C") << QLocale::c() << english;
    // In Swedish, å is a letter of its own after z.
    QStringList swedish = english.mid(1);
    // The copy above left out the first name, ångström, which goes to the end here, behind Zebra.
    // The others keep their places, and Éclair still sorts as an E.
    swedish.append(english.first());
    QTest::newRow("sv_SE") << QLocale(QLocale::Swedish, QLocale::Sweden) << swedish;
}

// Builds a fresh model for each locale, since the shared one was sorted under en_US. The prefix
// then leaves out the fixture- entries, which are not part of the expected order.
void ApplicationListTest::sorting()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    // Set just for the creation of the model, which also covers the wait until it is ready.
    QLocale::setDefault(locale);
    const std::unique_ptr<QObject> object = createModel();
    // Goes back before the first check: a failed QVERIFY returns at once and would leave the
    // following tests in the wrong locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto *sorted = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(sorted);
    QCOMPARE(column(*sorted, "display", QStringLiteral("sort-")), expected);
}

void ApplicationListTest::getAndIndexOf()
{
    const int rows = model()->rowCount();
    QCOMPARE(m_model->property("count").toInt(), rows);
    // The values next to both ends and one further out. With 20 rows these are -1, 20 and 30; the
    // call itself has to succeed and give an empty map.
    for (int row : {-1, rows, rows + 10}) {
        QVariantMap values;
        QVERIFY(QMetaObject::invokeMethod(m_model.get(), "get", Q_RETURN_ARG(QVariantMap, values), Q_ARG(int, row)));
        QVERIFY(values.isEmpty());
    }
    // Goes round in a circle for each row: get() gives the storage id, and indexOf() has to lead
    // from it back to the same row. Two rows with one id would break this, so it also proves the
    // ids unique.
    for (int row = 0; row < rows; ++row) {
        QVariantMap values;
        QVERIFY(QMetaObject::invokeMethod(m_model.get(), "get", Q_RETURN_ARG(QVariantMap, values), Q_ARG(int, row)));
        QCOMPARE(values.value(QStringLiteral("display")), model()->index(row, 0).data());
        int found = -1;
        QVERIFY(QMetaObject::invokeMethod(m_model.get(),
                                          "indexOf",
                                          Q_RETURN_ARG(int, found),
                                          Q_ARG(QString, values.value(QStringLiteral("storageId")).toString())));
        QCOMPARE(found, row);
    }
    // An empty id, an id of no entry, and a displayed name. The last belongs to a row that exists,
    // which shows that ids are searched and names are not.
    for (const QString &unknown : {QString(), QStringLiteral("fixture-nonexistent.desktop"), QStringLiteral("Fixture Alpha")}) {
        // Starts at a valid row, so the -1 has to come from the call.
        int found = 0;
        QVERIFY(QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, found), Q_ARG(QString, unknown)));
        QCOMPARE(found, -1);
    }
}

// Only the groups at the top are listed: Development/Tools/ can be chosen as a category, as
// category_data() shows, but is missing here. The ids end in a slash and are what the category
// property takes.
void ApplicationListTest::categories()
{
    // Empty holds no application and is not listed; the order is the menu's.
    const QVariantList expected{
        QVariantMap{
            {QStringLiteral("id"), QStringLiteral("Development/")},
            {QStringLiteral("name"), QStringLiteral("Development")},
            {QStringLiteral("icon"), QStringLiteral("applications-development")},
            {QStringLiteral("comment"), QStringLiteral("Development programs")},
        },
        QVariantMap{
            {QStringLiteral("id"), QStringLiteral("Graphics/")},
            {QStringLiteral("name"), QStringLiteral("Graphics")},
            {QStringLiteral("icon"), QStringLiteral("applications-graphics")},
            {QStringLiteral("comment"), QStringLiteral("Graphics programs")},
        },
    };
    // Read when first asked for.
    QTRY_COMPARE(m_model->property("categories").toList(), expected);
}

// The expected lists are complete and in the order shown, so an application too many fails as
// surely as one too few.
void ApplicationListTest::category_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("expected");
    // Fixture Tool shows up under the group and under its subgroup below, once in each.
    QTest::newRow("a category with a subgroup") << QStringLiteral("Development/")
                                                << QStringList{QStringLiteral("Fixture Alpha"), QStringLiteral("Fixture Tool")};
    QTest::newRow("the subgroup") << QStringLiteral("Development/Tools/") << QStringList{QStringLiteral("Fixture Tool")};
    QTest::newRow("another") << QStringLiteral("Graphics/") << QStringList{QStringLiteral("Fixture Beta")};
    // An empty group and an unknown one look alike from outside: no rows, and yet the model
    // becomes ready, since createModel() would otherwise return null and the test would fail.
    QTest::newRow("empty group") << QStringLiteral("Empty/") << QStringList();
    QTest::newRow("unknown") << QStringLiteral("Nonexistent/") << QStringList();
}

void ApplicationListTest::category()
{
    QFETCH(QString, category);
    QFETCH(QStringList, expected);
    // The id is put between quotes without escaping, so the rows must not use quotes or
    // backslashes in it.
    const std::unique_ptr<QObject> object = createModel("category: \"" + category.toUtf8() + "\"");
    const auto *shown = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(shown);
    // The menu is read for a category; "unknown" shows nothing, so wait for the menu itself.
    QTRY_VERIFY(!object->property("categories").toList().isEmpty());
    // Keeps trying, because the rows may be filtered a moment after the menu has arrived.
    QTRY_COMPARE(column(*shown, "display"), expected);
    QCOMPARE(object->property("count").toInt(), expected.size());
}

// Changes the category on a living model and checks that no reset and no layout change is
// announced. The rows then have to come and go as insertions and removals, which lets a view keep
// its delegates for the rows that stay.
void ApplicationListTest::switchingCategoryKeepsTheModel()
{
    const std::unique_ptr<QObject> object = createModel();
    auto *shown = qobject_cast<QAbstractItemModel *>(object.get());
    // Taken before a category is chosen, to compare the rows and their order with at the end.
    const QStringList all = column(*shown, "display");
    // Once the menu is there, switching is immediate.
    QTRY_VERIFY(!object->property("categories").toList().isEmpty());
    // The spies are set up after the menu has loaded, so signals from the first filling are not
    // counted.
    QSignalSpy resets(shown, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layouts(shown, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy counts(object.get(), SIGNAL(countChanged()));
    QSignalSpy categoryChanges(object.get(), SIGNAL(categoryChanged()));

    QVERIFY(object->setProperty("category", QStringLiteral("Development/")));
    // Compared without waiting: the rows have to be right as soon as setProperty() returns.
    QCOMPARE(column(*shown, "display"), (QStringList{QStringLiteral("Fixture Alpha"), QStringLiteral("Fixture Tool")}));
    QCOMPARE(categoryChanges.count(), 1);
    // Many rows go at once, yet the count is announced a single time. A signal for each removed
    // block of rows would fail here.
    QCOMPARE(counts.count(), 1);
    QVERIFY(object->setProperty("category", QStringLiteral("Graphics/")));
    QCOMPARE(column(*shown, "display"), QStringList{QStringLiteral("Fixture Beta")});
    // An empty category means no filter, so the full list has to return in its old order.
    QVERIFY(object->setProperty("category", QString()));
    QCOMPARE(column(*shown, "display"), all);
    QCOMPARE(object->property("count").toInt(), all.size());
    // Counted over all three switches: into a category, from one to another and back to the full
    // list.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
}

// Supplies main(), with the sandbox that initTestCase() asks for.
LAUNCHER_TEST_MAIN(ApplicationListTest)

#include "applicationlisttest.moc"
