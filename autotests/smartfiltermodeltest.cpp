// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "appsandbox.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QIdentityProxyModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

namespace
{
// A list model whose role names the test chooses: name i is role number i, and value i of a row
// is its data for role i. It counts how often the filter asks it for role names and data.
class RoleModel : public QAbstractListModel
{
public:
    RoleModel(const QByteArrayList &names, const QList<QVariantList> &rows)
        : m_rows(rows)
    {
        setRoleNames(names);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        ++dataCalls;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        return m_rows.at(index.row()).value(role);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        ++roleNameCalls;
        return m_names;
    }

    void insert(int row, const QVariantList &values)
    {
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(row, values);
        endInsertRows();
    }

    void remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }

    void change(int row, int role, const QVariant &value)
    {
        m_rows[row][role] = value;
        const QModelIndex changed = index(row, 0);
        Q_EMIT dataChanged(changed, changed, {role});
    }

    void reset(const QByteArrayList &names, const QList<QVariantList> &rows)
    {
        beginResetModel();
        setRoleNames(names);
        m_rows = rows;
        endResetModel();
    }

    // QAbstractProxyModel reads the role names itself when its source is set or reset: a test
    // clears the counts after that to see the filter's own calls.
    void clearCounts()
    {
        dataCalls = 0;
        roleNameCalls = 0;
    }

    mutable int dataCalls = 0;
    mutable int roleNameCalls = 0;

private:
    void setRoleNames(const QByteArrayList &names)
    {
        m_names.clear();
        for (int role = 0; role < names.size(); ++role) {
            m_names.insert(role, names.at(role));
        }
    }

    QHash<int, QByteArray> m_names;
    QList<QVariantList> m_rows;
};

// Passes a model through unchanged but answers roleNames() from the table it had when set up.
// Qt 6's QAbstractItemModelTester asks for the role names on every change; watching through
// this keeps its questions out of the source model's count of the filter's own lookups.
class FixedRoleNamesProxy : public QIdentityProxyModel
{
public:
    explicit FixedRoleNamesProxy(QAbstractItemModel *model)
    {
        setSourceModel(model);
        m_names = model->roleNames();
    }

    QHash<int, QByteArray> roleNames() const override
    {
        return m_names;
    }

private:
    QHash<int, QByteArray> m_names;
};

QByteArrayList appRoles()
{
    return {"display", "description", "keywords"};
}

QVariantList editorRow()
{
    return {QStringLiteral("Text Editor"), QStringLiteral("Edit plain text files"), QStringList{QStringLiteral("notepad"), QStringLiteral("write")}};
}

QVariantList terminalRow()
{
    return {QStringLiteral("Terminal"), QStringLiteral("Command line"), QStringList{QStringLiteral("shell"), QStringLiteral("console")}};
}

void setFilterText(QObject *proxy, const QString &text)
{
    QVERIFY(proxy->setProperty("filterText", text));
}

int mapRowToSource(QObject *proxy, int row)
{
    int sourceRow = -2;
    QMetaObject::invokeMethod(proxy, "mapRowToSource", Q_RETURN_ARG(int, sourceRow), Q_ARG(int, row));
    return sourceRow;
}

// The source rows that the proxy shows, in its order.
QList<int> shownRows(QSortFilterProxyModel *proxy)
{
    QList<int> rows;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        rows.append(mapRowToSource(proxy, row));
    }
    return rows;
}
}

// Takes the proxy's rows at each filterTextChanged.
class EmissionProbe : public QObject
{
    Q_OBJECT

public:
    explicit EmissionProbe(QSortFilterProxyModel *proxy)
        : m_proxy(proxy)
    {
    }

    QList<QList<int>> seen;

public Q_SLOTS:
    void record()
    {
        seen.append(shownRows(m_proxy));
    }

private:
    QSortFilterProxyModel *m_proxy;
};

class SmartFilterModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void filter_data();
    void filter();
    void baseFilterSettingsIgnored();
    void sourceRowsChange();
    void sourceModelReplaced_data();
    void sourceModelReplaced();
    void mapRowToSource_data();
    void mapRowToSource();
    void qmlListModel_data();
    void qmlListModel();

private:
    std::unique_ptr<QSortFilterProxyModel> createFilter();

    std::unique_ptr<QQmlEngine> m_engine;
};

void SmartFilterModelTest::initTestCase()
{
    m_engine = createBuildTreeEngine();
}

std::unique_ptr<QSortFilterProxyModel> SmartFilterModelTest::createFilter()
{
    QString errors;
    std::unique_ptr<QObject> object = createFromQml(m_engine.get(), "import org.fenndorival 1.0\nSmartFilterModel {}\n", &errors);
    if (!object) {
        qWarning("%s", qPrintable(errors));
        return {};
    }
    std::unique_ptr<QSortFilterProxyModel> proxy(qobject_cast<QSortFilterProxyModel *>(object.get()));
    if (proxy) {
        object.release();
    }
    return proxy;
}

void SmartFilterModelTest::filter_data()
{
    QTest::addColumn<QByteArrayList>("roles");
    QTest::addColumn<QList<QVariantList>>("rows");
    // Set one after the other, starting from the null text of a new filter.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("emitted");
    // Calls of the source model's roleNames() and data() for all the texts together.
    QTest::addColumn<int>("lookups");
    QTest::addColumn<int>("reads");

    const QList<QVariantList> apps{editorRow(), terminalRow()};
    const QList<int> all{0, 1};
    const QList<int> none;
    // A non-matching row of apps costs three reads: display, description and keywords.

    QTest::newRow("any case") << appRoles() << apps << QStringList{QStringLiteral("EDIT")} << QList<int>{0} << 1 << 1 << 4;
    QTest::newRow("across a space") << appRoles() << apps << QStringList{QStringLiteral("t ed")} << QList<int>{0} << 1 << 1 << 4;
    QTest::newRow("whole value") << appRoles() << apps << QStringList{QStringLiteral("text editor")} << QList<int>{0} << 1 << 1 << 4;
    QTest::newRow("words swapped") << appRoles() << apps << QStringList{QStringLiteral("editor text")} << none << 1 << 1 << 6;
    QTest::newRow("trailing space") << appRoles() << apps << QStringList{QStringLiteral("editor ")} << none << 1 << 1 << 6;
    QTest::newRow("description") << appRoles() << apps << QStringList{QStringLiteral("command")} << QList<int>{1} << 1 << 1 << 5;
    QTest::newRow("one keyword") << appRoles() << apps << QStringList{QStringLiteral("CONS")} << QList<int>{1} << 1 << 1 << 6;
    QTest::newRow("keywords not joined") << appRoles() << apps << QStringList{QStringLiteral("shellcon")} << none << 1 << 1 << 6;
    QTest::newRow("keywords not joined by space") << appRoles() << apps << QStringList{QStringLiteral("shell con")} << none << 1 << 1 << 6;
    QTest::newRow("plain string keywords searched whole")
        << appRoles() << QList<QVariantList>{{QStringLiteral("Terminal"), QStringLiteral("Command line"), QStringLiteral("shell;console")}}
        << QStringList{QStringLiteral("l;c")} << QList<int>{0} << 1 << 1 << 3;
    QTest::newRow("keywords not a list, read again as text")
        << appRoles() << QList<QVariantList>{{QStringLiteral("Calculator"), QStringLiteral("Add numbers"), 42}} << QStringList{QStringLiteral("42")}
        << QList<int>{0} << 1 << 1 << 4;
    QTest::newRow("invalid keywords") << appRoles() << QList<QVariantList>{{QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QVariant()}}
                                      << QStringList{QStringLiteral("42")} << none << 1 << 1 << 4;
    QTest::newRow("display after another role") << QByteArrayList{"name", "display"} << QList<QVariantList>{{QStringLiteral("Alpha"), QStringLiteral("Beta")}}
                                                << QStringList{QStringLiteral("beta")} << QList<int>{0} << 1 << 1 << 1;
    QTest::newRow("other roles not read") << QByteArrayList{"name", "display"} << QList<QVariantList>{{QStringLiteral("Alpha"), QStringLiteral("Beta")}}
                                          << QStringList{QStringLiteral("alpha")} << none << 1 << 1 << 1;
    // Without "display" the names are looked up again for every row.
    QTest::newRow("no display") << QByteArrayList{"description", "keywords"}
                                << QList<QVariantList>{{QStringLiteral("Edit files"), QStringList{QStringLiteral("notepad")}},
                                                       {QStringLiteral("Browse"), QStringList{QStringLiteral("web")}}}
                                << QStringList{QStringLiteral("web")} << QList<int>{1} << 1 << 2 << 4;
    QTest::newRow("names compared exactly")
        << QByteArrayList{"Display", "display ", "descriptions", "Keywords"}
        << QList<QVariantList>{{QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor")},
                               {QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor")}}
        << QStringList{QStringLiteral("edit")} << none << 1 << 2 << 0;
    // A zero byte inside a role name makes it another name, not one of the three.
    QTest::newRow("names with a zero byte inside")
        << QByteArrayList{QByteArray("display\0x", 9), QByteArray("description\0", 12), QByteArray("keywords\0\0", 10)}
        << QList<QVariantList>{{QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor")},
                               {QStringLiteral("Text Editor"), QStringLiteral("Text Editor"), QStringLiteral("Text Editor")}}
        << QStringList{QStringLiteral("edit")} << none << 1 << 2 << 0;
    QTest::newRow("no usable roles") << QByteArrayList{"name", "comment"}
                                     << QList<QVariantList>{{QStringLiteral("Text Editor"), QStringLiteral("Edit")}, {QStringLiteral("Terminal"), QString()}}
                                     << QStringList{QStringLiteral("e")} << none << 1 << 2 << 0;
    QTest::newRow("no usable roles, empty text") << QByteArrayList{"name", "comment"}
                                                 << QList<QVariantList>{{QStringLiteral("Text Editor"), QStringLiteral("Edit")},
                                                                        {QStringLiteral("Terminal"), QString()}}
                                                 << QStringList{QString()} << all << 0 << 0 << 0;
    QTest::newRow("null text") << appRoles() << apps << QStringList{} << all << 0 << 0 << 0;
    QTest::newRow("empty text after null") << appRoles() << apps << QStringList{QStringLiteral("")} << all << 0 << 0 << 0;
    QTest::newRow("same text twice") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("edit")} << QList<int>{0} << 1 << 1 << 4;
    QTest::newRow("other case is another text") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("EDIT")} << QList<int>{0} << 2 << 1
                                                << 8;
    QTest::newRow("another text, no new lookup") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("term")} << QList<int>{1} << 2 << 1
                                                 << 8;
    QTest::newRow("back to empty") << appRoles() << apps << QStringList{QStringLiteral("edit"), QString()} << all << 2 << 1 << 4;
}

void SmartFilterModelTest::filter()
{
    QFETCH(QByteArrayList, roles);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, shown);
    QFETCH(int, emitted);
    QFETCH(int, lookups);
    QFETCH(int, reads);

    RoleModel source(roles, rows);
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QVERIFY(proxy->setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(&source)));
    QCOMPARE(proxy->sourceModel(), &source);
    QCOMPARE(proxy->rowCount(), rows.size());
    source.clearCounts();

    EmissionProbe probe(proxy.get());
    QVERIFY(connect(proxy.get(), SIGNAL(filterTextChanged()), &probe, SLOT(record())));

    for (const QString &text : texts) {
        setFilterText(proxy.get(), text);
    }
    QCOMPARE(proxy->property("filterText").toString(), texts.value(texts.size() - 1));
    QCOMPARE(shownRows(proxy.get()), shown);
    QCOMPARE(probe.seen.size(), emitted);
    if (emitted > 0) {
        // Receivers of the signal already see the new rows.
        QCOMPARE(probe.seen.constLast(), shown);
    }
    QCOMPARE(source.roleNameCalls, lookups);
    QCOMPARE(source.dataCalls, reads);
}

void SmartFilterModelTest::baseFilterSettingsIgnored()
{
    RoleModel source(appRoles(), {editorRow(), terminalRow()});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    proxy->setFilterKeyColumn(3);
    proxy->setFilterRole(Qt::UserRole + 5);
    proxy->setFilterCaseSensitivity(Qt::CaseSensitive);
    proxy->setFilterFixedString(QStringLiteral("nothing like it"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));

    setFilterText(proxy.get(), QStringLiteral("EDIT"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
}

void SmartFilterModelTest::sourceRowsChange()
{
    RoleModel source(appRoles(), {editorRow(), terminalRow()});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    FixedRoleNamesProxy watched(proxy.get());
    QAbstractItemModelTester tester(&watched, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    source.clearCounts();

    // While the text is empty the role names are never asked for.
    source.insert(2, {QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QStringList{QStringLiteral("math")}});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));
    source.reset(appRoles(), {editorRow(), terminalRow()});
    source.clearCounts();
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));
    QCOMPARE(source.roleNameCalls, 0);

    setFilterText(proxy.get(), QStringLiteral("edit"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});

    source.insert(0, {QStringLiteral("Hex Editor"), QStringLiteral("Edit bytes"), QStringList()});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));

    source.insert(3, {QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QStringList{QStringLiteral("math")}});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));

    source.change(2, 1, QStringLiteral("Edit commands"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));

    source.change(1, 0, QStringLiteral("Notes"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));
    source.change(1, 1, QStringLiteral("Jot things down"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 2}));

    source.remove(0);
    QCOMPARE(shownRows(proxy.get()), QList<int>{1});

    const int lookups = source.roleNameCalls;
    source.reset(appRoles(), {terminalRow(), editorRow()});
    source.clearCounts();
    QCOMPARE(shownRows(proxy.get()), QList<int>{1});

    // Resolved on the first filtered row and kept through inserts, changes and resets.
    QCOMPARE(lookups, 1);
    QCOMPARE(source.roleNameCalls, 0);
}

void SmartFilterModelTest::sourceModelReplaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");

    // The second model numbers its roles otherwise: its role 0 was "display" in the first,
    // role 2 was "keywords".
    QTest::newRow("display of the new model") << QStringLiteral("alpha") << QList<int>{0};
    QTest::newRow("old display number") << QStringLiteral("gamma") << QList<int>{};
    QTest::newRow("old keywords number") << QStringLiteral("delta") << QList<int>{};
}

void SmartFilterModelTest::sourceModelReplaced()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);

    RoleModel first(appRoles(), {{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringList{QStringLiteral("Delta")}}});
    RoleModel second({"name", "display", "other"}, {{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Delta")}});
    // No model tester here: it would make the proxy filter inside setSourceModel, among the
    // base class's own role-name reads.
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&first);
    first.clearCounts();
    setFilterText(proxy.get(), text);
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
    QCOMPARE(first.roleNameCalls, 1);

    QVERIFY(proxy->setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(&second)));
    second.clearCounts();
    QCOMPARE(shownRows(proxy.get()), shown);
    QCOMPARE(second.roleNameCalls, 1);

    // Back to the first model: its numbers are looked up again.
    proxy->setSourceModel(&first);
    first.clearCounts();
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
    QCOMPARE(first.roleNameCalls, 1);
}

void SmartFilterModelTest::mapRowToSource_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("proxyRow");
    QTest::addColumn<int>("sourceRow");

    // With a source, "edit" shows source rows 0 and 2 of three.
    QTest::newRow("no source") << false << QString() << 0 << -1;
    QTest::newRow("no source, filtered") << false << QStringLiteral("edit") << 0 << -1;
    QTest::newRow("first shown") << true << QStringLiteral("edit") << 0 << 0;
    QTest::newRow("second shown") << true << QStringLiteral("edit") << 1 << 2;
    QTest::newRow("unfiltered") << true << QString() << 1 << 1;
    QTest::newRow("-1") << true << QStringLiteral("edit") << -1 << -1;
    QTest::newRow("rowCount()") << true << QStringLiteral("edit") << 2 << -1;
    QTest::newRow("rowCount() unfiltered") << true << QString() << 3 << -1;
}

void SmartFilterModelTest::mapRowToSource()
{
    QFETCH(bool, withSource);
    QFETCH(QString, text);
    QFETCH(int, proxyRow);
    QFETCH(int, sourceRow);

    RoleModel source(appRoles(), {editorRow(), terminalRow(), {QStringLiteral("Hex Editor"), QString(), QStringList()}});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    if (withSource) {
        proxy->setSourceModel(&source);
    }
    setFilterText(proxy.get(), text);
    QCOMPARE(::mapRowToSource(proxy.get(), proxyRow), sourceRow);
}

void SmartFilterModelTest::qmlListModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("empty") << QString() << QList<int>{0, 1, 2};
    QTest::newRow("display") << QStringLiteral("EDIT") << QList<int>{0};
    QTest::newRow("description") << QStringLiteral("the web") << QList<int>{1};
    QTest::newRow("keywords string") << QStringLiteral("ell;con") << QList<int>{2};
    QTest::newRow("several") << QStringLiteral("e") << QList<int>{0, 1, 2};
    QTest::newRow("words swapped") << QStringLiteral("browser web") << QList<int>{};
}

void SmartFilterModelTest::qmlListModel()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);

    QString errors;
    const std::unique_ptr<QObject> root = createFromQml(m_engine.get(),
                                                        "import QtQuick 2.15\n"
                                                        "import org.fenndorival 1.0\n"
                                                        "QtObject {\n"
                                                        "    id: root\n"
                                                        "    property string search\n"
                                                        "    property SmartFilterModel filter: SmartFilterModel {\n"
                                                        "        filterText: root.search\n"
                                                        "        sourceModel: root.apps\n"
                                                        "    }\n"
                                                        "    property ListModel apps: ListModel {\n"
                                                        "            ListElement { display: \"Text Editor\"; description: \"Edit plain text files\"; "
                                                        "keywords: \"notepad;write\" }\n"
                                                        "            ListElement { display: \"Web Browser\"; description: \"Browse the web\"; "
                                                        "keywords: \"internet;www\" }\n"
                                                        "            ListElement { display: \"Terminal\"; description: \"Command line\"; "
                                                        "keywords: \"shell;console\" }\n"
                                                        "    }\n"
                                                        "    function shown() {\n"
                                                        "        var rows = [];\n"
                                                        "        for (var i = 0; i < filter.rowCount(); ++i)\n"
                                                        "            rows.push(filter.mapRowToSource(i));\n"
                                                        "        return rows;\n"
                                                        "    }\n"
                                                        "}\n",
                                                        &errors);
    QVERIFY2(root, qPrintable(errors));
    QObject *filter = root->property("filter").value<QObject *>();
    QVERIFY(filter);
    // No model tester over a ListModel: ListModel::data() crashes for the role numbers it lacks,
    // which the tester asks for.

    QVERIFY(root->setProperty("search", text));
    QCOMPARE(filter->property("filterText").toString(), text);

    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(root.get(), "shown", Q_RETURN_ARG(QVariant, result)));
    QList<int> rows;
    const QVariantList values = result.toList();
    for (const QVariant &value : values) {
        rows.append(value.toInt());
    }
    QCOMPARE(rows, shown);
}

APP_SANDBOX_TEST_MAIN(SmartFilterModelTest)

#include "smartfiltermodeltest.moc"
