// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "appsandbox.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QIdentityProxyModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>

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

    void move(int from, int to)
    {
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }

    // Reverses the rows as a sorting source model would: a layout change.
    void reverse()
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::reverse(m_rows.begin(), m_rows.end());
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex &index : before) {
            after.append(this->index(m_rows.size() - 1 - index.row(), index.column()));
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // A role that the model starts to offer, as a QML ListModel does when an element has it.
    void addRoleName(const QByteArray &name)
    {
        m_names.insert(m_names.size(), name);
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

enum Option {
    IgnoreAccents = 1,
    MatchAllWords = 2,
    SortByRelevance = 4,
};

void setOptions(QObject *proxy, int options)
{
    QVERIFY(proxy->setProperty("ignoreAccents", bool(options & IgnoreAccents)));
    QVERIFY(proxy->setProperty("matchAllWords", bool(options & MatchAllWords)));
    QVERIFY(proxy->setProperty("sortByRelevance", bool(options & SortByRelevance)));
}

QString optionsName(int options)
{
    QStringList names;
    if (options & IgnoreAccents) {
        names.append(QStringLiteral("accents"));
    }
    if (options & MatchAllWords) {
        names.append(QStringLiteral("words"));
    }
    if (options & SortByRelevance) {
        names.append(QStringLiteral("relevance"));
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+'));
}

QVariantList app(const char *name, const char *description, const QStringList &keywords)
{
    return {QString::fromUtf8(name), QString::fromUtf8(description), keywords};
}

// Names, descriptions and keywords with accents, several words, both cases and other scripts.
QList<QVariantList> searchApps()
{
    return {
        app("Touché", "Jeu de cartes", {QStringLiteral("cards"), QStringLiteral("solitaire")}),
        app("Météo", "Prévisions du temps", {QStringLiteral("weather"), QStringLiteral("forecast")}),
        app("Text Editor", "Edit plain text files", {QStringLiteral("notepad"), QStringLiteral("write")}),
        app("Terminal", "Command line", {QStringLiteral("shell"), QStringLiteral("console"), QStringLiteral("prompt")}),
        app("Straße", "Karten und Routen", {QStringLiteral("map"), QStringLiteral("navigation")}),
        app("Καφές", "Ο καφές σας", {QStringLiteral("coffee")}),
        app("Xterm", "Terminal emulator for X", {QStringLiteral("term")}),
        app("Редактор", "Текстовый редактор", {QString::fromUtf8("ТЕКСТ")}),
        app("GNOME Terminal", "Use the command line", {QStringLiteral("shell")}),
        app("Éditeur de texte", "Écrire du texte", {QStringLiteral("notes")}),
        app("कुंजी", "", {}),
        app("画像ビューア", "", {QStringLiteral("viewer")}),
    };
}

// The display texts that the proxy shows, in its order.
QStringList shownNames(QAbstractItemModel *proxy)
{
    QStringList names;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        names.append(proxy->index(row, 0).data(0).toString());
    }
    return names;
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
    void sourceLoopsRefused();
    void rolesLookedUpAgain_data();
    void rolesLookedUpAgain();
    void qmlListModelRoleArrivesLate();
    void treeSource_data();
    void treeSource();
    void count();
    void options_data();
    void options();
    void optionSignals();
    void ranking_data();
    void ranking();
    void rankingFollowsSource();
    void foldedRowsFollowSource_data();
    void foldedRowsFollowSource();
    void foldedOncePerRow();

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
    // Cleared to an empty (not null) text: every row again, though no role was found.
    QTest::newRow("no usable roles, cleared to empty")
        << QByteArrayList{"name", "comment"}
        << QList<QVariantList>{{QStringLiteral("Text Editor"), QStringLiteral("Edit")}, {QStringLiteral("Terminal"), QString()}}
        << QStringList{QStringLiteral("e"), QStringLiteral("")} << all << 2 << 2 << 0;
    // The text's spaces are part of it: a leading one must occur in the keyword as well.
    QTest::newRow("keyword matched with the leading space")
        << appRoles() << QList<QVariantList>{{QStringLiteral("Editor"), QStringLiteral("Change files"), QStringList{QStringLiteral("gnu emacs")}}}
        << QStringList{QStringLiteral(" emacs")} << QList<int>{0} << 1 << 1 << 3;
    QTest::newRow("leading space not trimmed") << appRoles() << apps << QStringList{QStringLiteral(" notepad")} << none << 1 << 1 << 6;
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

    // Resolved on the first filtered row and kept through inserts and changes (a reset looks
    // them up again: rolesLookedUpAgain).
    QCOMPARE(source.roleNameCalls, 1);
    source.reset(appRoles(), {terminalRow(), editorRow()});
    QCOMPARE(shownRows(proxy.get()), QList<int>{1});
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

void SmartFilterModelTest::sourceLoopsRefused()
{
    QString errors;
    const std::unique_ptr<QObject> root = createFromQml(m_engine.get(),
                                                        "import QtQml 2.15\n"
                                                        "import org.fenndorival 1.0\n"
                                                        "QtObject {\n"
                                                        "    property SmartFilterModel first: SmartFilterModel { filterText: \"term\" }\n"
                                                        "    property SmartFilterModel second: SmartFilterModel {}\n"
                                                        "    function selfLoop() { first.sourceModel = first; }\n"
                                                        "    function mutualLoop() { second.sourceModel = first; first.sourceModel = second; }\n"
                                                        "}\n",
                                                        &errors);
    QVERIFY2(root, qPrintable(errors));
    RoleModel source(appRoles(), {editorRow(), terminalRow()});
    QAbstractItemModel *apps = &source;
    auto *first = root->property("first").value<QSortFilterProxyModel *>();
    auto *second = root->property("second").value<QSortFilterProxyModel *>();
    QVERIFY(first && second);
    QAbstractItemModelTester firstTester(first, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester secondTester(second, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Refused with no source as well.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "selfLoop"));
    QCOMPARE(first->sourceModel(), nullptr);

    first->setSourceModel(apps);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "selfLoop"));
    QCOMPARE(first->sourceModel(), apps);
    QCOMPARE(shownRows(first), QList<int>{1});

    QVERIFY(QMetaObject::invokeMethod(root.get(), "mutualLoop"));
    QCOMPARE(second->sourceModel(), first);
    QCOMPARE(first->sourceModel(), apps);
    QCOMPARE(second->rowCount(), 1);

    // Through a proxy of another kind in between.
    QSortFilterProxyModel between;
    between.setSourceModel(second);
    first->setSourceModel(&between);
    QCOMPARE(first->sourceModel(), apps);
    QCOMPARE(shownRows(first), QList<int>{1});
}

void SmartFilterModelTest::rolesLookedUpAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("shown");
    // Calls of roleNames() that the change brings; -1 where the base class reads them too.
    QTest::addColumn<int>("lookups");

    // "shell" is a keyword of the terminal only.
    QTest::newRow("reset renumbers the roles") << QStringLiteral("reset") << QList<int>{1} << -1;
    QTest::newRow("rows bring the missing role") << QStringLiteral("new role") << QList<int>{1} << 1;
    QTest::newRow("rows while every role is known") << QStringLiteral("insert") << QList<int>{1} << 0;
}

void SmartFilterModelTest::rolesLookedUpAgain()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, shown);
    QFETCH(int, lookups);

    const bool newRole = change == QLatin1String("new role");
    RoleModel source(newRole ? QByteArrayList{"display", "description"} : appRoles(), {editorRow().mid(0, newRole ? 2 : 3)});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    setFilterText(proxy.get(), QStringLiteral("shell"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{});
    source.clearCounts();

    if (change == QLatin1String("reset")) {
        // The same rows, their roles numbered otherwise.
        const auto reordered = [](const QVariantList &row) {
            return QVariantList{row.at(2), row.at(0), row.at(1)};
        };
        source.reset({"keywords", "display", "description"}, {reordered(editorRow()), reordered(terminalRow())});
    } else {
        if (newRole) {
            source.addRoleName("keywords");
        }
        source.insert(1, terminalRow());
    }
    QCOMPARE(shownRows(proxy.get()), shown);
    if (lookups >= 0) {
        QCOMPARE(source.roleNameCalls, lookups);
    }
}

void SmartFilterModelTest::qmlListModelRoleArrivesLate()
{
    QString errors;
    const std::unique_ptr<QObject> root =
        createFromQml(m_engine.get(),
                      "import QtQuick 2.15\n"
                      "import org.fenndorival 1.0\n"
                      "QtObject {\n"
                      "    property ListModel apps: ListModel {\n"
                      "        ListElement { display: \"Text Editor\"; description: \"Edit files\" }\n"
                      "    }\n"
                      "    property SmartFilterModel filter: SmartFilterModel { sourceModel: apps; filterText: \"shell\" }\n"
                      "    function addTerminal() {\n"
                      "        apps.append({display: \"Terminal\", description: \"Command line\", keywords: \"shell;console\"});\n"
                      "    }\n"
                      "}\n",
                      &errors);
    QVERIFY2(root, qPrintable(errors));
    auto *filter = root->property("filter").value<QSortFilterProxyModel *>();
    QVERIFY(filter);
    QCOMPARE(filter->rowCount(), 0);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "addTerminal"));
    QCOMPARE(shownRows(filter), QList<int>{1});
}

void SmartFilterModelTest::treeSource_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("childrenAfterChange");

    const QStringList sourceOrder{QStringLiteral("Text Editor"), QStringLiteral("Editor")};
    const QStringList changedOrder{QStringLiteral("Hex Editor"), QStringLiteral("Text Editor"), QStringLiteral("Editor")};
    QTest::newRow("none") << 0 << sourceOrder << changedOrder;
    QTest::newRow("accents") << int(IgnoreAccents) << sourceOrder << changedOrder;
    QTest::newRow("words") << int(MatchAllWords) << sourceOrder << changedOrder;
    QTest::newRow("relevance") << int(SortByRelevance) << QStringList{QStringLiteral("Editor"), QStringLiteral("Text Editor")}
                               << QStringList{QStringLiteral("Editor"), QStringLiteral("Hex Editor"), QStringLiteral("Text Editor")};
}

void SmartFilterModelTest::treeSource()
{
    QFETCH(int, options);
    QFETCH(QStringList, children);
    QFETCH(QStringList, childrenAfterChange);

    // Child row i stands beside top-level row i: a child filtered by its top-level row's data
    // would show "Hex Viewer" and hide the others.
    QStandardItemModel source;
    source.setItemRoleNames({{Qt::DisplayRole, "display"}, {Qt::UserRole + 1, "description"}, {Qt::UserRole + 2, "keywords"}});
    auto *editors = new QStandardItem(QStringLiteral("Editors"));
    source.appendRow(editors);
    source.appendRow(new QStandardItem(QStringLiteral("Games")));
    for (const char *name : {"Hex Viewer", "Text Editor", "Editor"}) {
        editors->appendRow(new QStandardItem(QString::fromUtf8(name)));
    }

    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    setOptions(proxy.get(), options);
    proxy->setSourceModel(&source);
    setFilterText(proxy.get(), QStringLiteral("edit"));

    QCOMPARE(shownNames(proxy.get()), QStringList{QStringLiteral("Editors")});
    const auto childNames = [&proxy] {
        QStringList names;
        const QModelIndex parent = proxy->index(0, 0);
        for (int row = 0; row < proxy->rowCount(parent); ++row) {
            names.append(proxy->index(row, 0, parent).data().toString());
        }
        return names;
    };
    QCOMPARE(childNames(), children);
    editors->child(0)->setText(QStringLiteral("Hex Editor"));
    QCOMPARE(childNames(), childrenAfterChange);
}

void SmartFilterModelTest::count()
{
    QString errors;
    const std::unique_ptr<QObject> root = createFromQml(m_engine.get(),
                                                        "import QtQml 2.15\n"
                                                        "import org.fenndorival 1.0\n"
                                                        "QtObject {\n"
                                                        "    property SmartFilterModel filter: SmartFilterModel {}\n"
                                                        "    property int shown: filter.count\n"
                                                        "}\n",
                                                        &errors);
    QVERIFY2(root, qPrintable(errors));
    auto *proxy = root->property("filter").value<QSortFilterProxyModel *>();
    QVERIFY(proxy);
    QSignalSpy spy(proxy, SIGNAL(countChanged()));
    const auto check = [&root, proxy](int expected) {
        QCOMPARE(proxy->rowCount(), expected);
        QCOMPARE(proxy->property("count").toInt(), expected);
        QCOMPARE(root->property("shown").toInt(), expected);
    };
    check(0);

    RoleModel source(appRoles(), {editorRow(), terminalRow(), {QStringLiteral("Hex Editor"), QString(), QStringList()}});
    proxy->setSourceModel(&source);
    check(3);
    setFilterText(proxy, QStringLiteral("edit"));
    check(2);
    const int emitted = spy.size();
    setFilterText(proxy, QStringLiteral("edito"));
    check(2);
    QCOMPARE(spy.size(), emitted);
    source.insert(0, {QStringLiteral("Editor"), QString(), QStringList()});
    check(3);
    source.remove(1);
    check(2);
    source.change(0, 0, QStringLiteral("Viewer"));
    check(1);
    QVERIFY(proxy->setProperty("sortByRelevance", true));
    setFilterText(proxy, QStringLiteral("e"));
    check(3);
    QVERIFY(proxy->setProperty("ignoreAccents", true));
    setFilterText(proxy, QStringLiteral("tèrm"));
    check(1);
    source.reset(appRoles(), {terminalRow(), terminalRow()});
    check(2);
    proxy->setSourceModel(nullptr);
    check(0);
}

void SmartFilterModelTest::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    // Source rows in the proxy's order.
    QTest::addColumn<QList<int>>("shown");

    // Each text against the eight combinations: the rows for accents x words, and the order
    // of all of them by relevance (ties in source order), which sortByRelevance applies.
    const auto add =
        [](const char *text, const QList<int> &plain, const QList<int> &accents, const QList<int> &words, const QList<int> &both, const QList<int> &ranked) {
            const QList<int> rows[] = {plain, accents, words, both};
            for (int options = 0; options < 8; ++options) {
                QList<int> shown = rows[options & 3];
                if (options & SortByRelevance) {
                    QList<int> ordered;
                    for (int row : ranked) {
                        if (shown.contains(row)) {
                            ordered.append(row);
                        }
                    }
                    QCOMPARE(ordered.size(), shown.size());
                    shown = ordered;
                }
                const QString name = QStringLiteral("\"%1\", %2").arg(QString::fromUtf8(text), optionsName(options));
                QTest::newRow(qPrintable(name)) << QString::fromUtf8(text) << options << shown;
            }
        };
    const QList<int> none;
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

    add("touche", none, {0}, none, {0}, {0});
    add("TOUCHÉ", {0}, {0}, {0}, {0}, {0});
    add("meteo", none, {1}, none, {1}, {1});
    add("Météo", {1}, {1}, {1}, {1}, {1});
    add("edit text", none, none, {2}, {2, 9}, {2, 9});
    add("write edit", none, none, {2}, {2}, {2});
    add("cards  touche", none, none, none, {0}, {0});
    add("line command", none, none, {3, 8}, {3, 8}, {3, 8});
    // Name starts with it, a word of the name starts with it, the name contains it.
    add("term", {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    add("ter", {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    add(" term", {8}, {8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    // Only white space: no word to look for.
    add("   ", none, none, all, all, all);
    // "ß" has no decomposition and simple case folding keeps it: it is not "ss".
    add("strasse", none, none, none, none, none);
    add("STRASSE", none, none, none, none, none);
    add("straße", {4}, {4}, {4}, {4}, {4});
    add("καφες", none, {5}, none, {5}, {5});
    add("ΚΑΦΈΣ", {5}, {5}, {5}, {5}, {5});
    add("текст", {7}, {7}, {7}, {7}, {7});
    // A script's own vowel sign is no accent; the kana voicing mark is one.
    add("कंजी", none, none, none, none, none);
    add("कुंजी", {10}, {10}, {10}, {10}, {10});
    add("ヒューア", none, {11}, none, {11}, {11});
}

void SmartFilterModelTest::options()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(QList<int>, shown);

    const QList<QVariantList> apps = searchApps();
    RoleModel source(appRoles(), apps);
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    // The options first, then the text, and the other way round.
    for (bool optionsFirst : {true, false}) {
        setFilterText(proxy.get(), QString());
        setOptions(proxy.get(), 0);
        if (optionsFirst) {
            setOptions(proxy.get(), options);
        }
        setFilterText(proxy.get(), text);
        if (!optionsFirst) {
            setOptions(proxy.get(), options);
        }
        QCOMPARE(shownRows(proxy.get()), shown);
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(proxy->index(row, 0).data(0), apps.at(shown.at(row)).at(0));
        }
        QCOMPARE(::mapRowToSource(proxy.get(), shown.size()), -1);
    }
}

void SmartFilterModelTest::optionSignals()
{
    const auto proxy = createFilter();
    QVERIFY(proxy);
    for (const char *name : {"ignoreAccents", "matchAllWords", "sortByRelevance"}) {
        QCOMPARE(proxy->property(name), QVariant(false));
        QSignalSpy spy(proxy.get(), qPrintable(QStringLiteral("2%1Changed()").arg(QLatin1String(name))));
        QVERIFY(spy.isValid());
        QVERIFY(proxy->setProperty(name, false));
        QCOMPARE(spy.size(), 0);
        QVERIFY(proxy->setProperty(name, true));
        QVERIFY(proxy->setProperty(name, true));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(proxy->property(name), QVariant(true));
        QVERIFY(proxy->setProperty(name, false));
        QCOMPARE(spy.size(), 2);
    }
}

namespace
{
QList<QVariantList> padApps()
{
    return {
        app("Keypad Tool", "", {}),
        app("Editor", "", {QStringLiteral("notepad")}),
        app("Pad", "", {}),
        app("Scratch Pad", "", {}),
        app("Padding Calc", "", {}),
        app("Writer", "A pad for notes", {}),
        app("Launch Pad", "", {}),
        app("Calendar", "", {}),
        app("Note Pad", "Plain editor", {}),
    };
}
}

void SmartFilterModelTest::ranking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<QVariantList>>("apps");

    // Equals, starts, word starts (three, in source order), contains, description, keyword.
    QTest::newRow("each strength") << QStringLiteral("pad") << int(SortByRelevance) << QList<int>{2, 4, 3, 6, 8, 0, 5, 1} << padApps();
    QTest::newRow("any case") << QStringLiteral("PAD") << int(SortByRelevance) << QList<int>{2, 4, 3, 6, 8, 0, 5, 1} << padApps();
    QTest::newRow("with accents ignored") << QStringLiteral("pàd") << int(SortByRelevance | IgnoreAccents) << QList<int>{2, 4, 3, 6, 8, 0, 5, 1} << padApps();
    QTest::newRow("whole text only") << QStringLiteral("note pad") << int(SortByRelevance) << QList<int>{8} << padApps();
    // The words as typed first, then by where the weakest word matched.
    QTest::newRow("words") << QStringLiteral("note pad") << int(SortByRelevance | MatchAllWords) << QList<int>{8, 5, 1} << padApps();
    QTest::newRow("words swapped") << QStringLiteral("pad note") << int(SortByRelevance | MatchAllWords) << QList<int>{8, 5, 1} << padApps();
    QTest::newRow("name beats description") << QStringLiteral("editor") << int(SortByRelevance) << QList<int>{1, 8} << padApps();
    QTest::newRow("empty text") << QString() << int(SortByRelevance) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << padApps();
    // Word by word as strong as the weakest word: both start words of the name, which beats
    // the whole text in a description; at one place the whole text comes first.
    const QList<QVariantList> editors{
        app("Notes", "Text to edit", {}),
        app("Vi", "Edit text files", {}),
        app("Text Editor", "Edit text files", {}),
        app("Texts", "", {QStringLiteral("edit")}),
    };
    QTest::newRow("words beat the phrase") << QStringLiteral("edit text") << int(SortByRelevance | MatchAllWords) << QList<int>{2, 1, 0, 3} << editors;
    QTest::newRow("no ranking") << QStringLiteral("pad") << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 8} << padApps();
}

void SmartFilterModelTest::ranking()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(QList<int>, shown);
    QFETCH(QList<QVariantList>, apps);

    RoleModel source(appRoles(), apps);
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    setFilterText(proxy.get(), text);
    QCOMPARE(shownRows(proxy.get()), shown);

    // Off again: source order, the same rows.
    QVERIFY(proxy->setProperty("sortByRelevance", false));
    QList<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(shownRows(proxy.get()), sorted);
}

void SmartFilterModelTest::rankingFollowsSource()
{
    RoleModel source(appRoles(), padApps());
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), SortByRelevance);
    setFilterText(proxy.get(), QStringLiteral("pad"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 4, 3, 6, 8, 0, 5, 1}));

    // A change that names a role other than the base class's sort role (display) re-sorts too.
    source.change(1, 1, QStringLiteral("A pad"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 4, 3, 6, 8, 0, 1, 5}));
    source.change(1, 1, QString());
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 4, 3, 6, 8, 0, 5, 1}));

    source.change(7, 0, QStringLiteral("pad"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    source.change(1, 2, QStringList{QStringLiteral("pad")});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    source.change(5, 1, QStringLiteral("Pad of paper"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    source.change(0, 0, QStringLiteral("Padlock"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 0, 4, 3, 6, 8, 5, 1}));
    source.change(4, 0, QStringLiteral("Calc"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 0, 3, 6, 8, 5, 1}));

    source.insert(0, {QStringLiteral("Pad"), QString(), QStringList()});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 3, 8, 1, 4, 7, 9, 6, 2}));
    source.remove(3);
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 7, 1, 3, 6, 8, 5, 2}));
    source.reverse();
    QCOMPARE(shownRows(proxy.get()), (QList<int>{1, 8, 7, 0, 2, 5, 3, 6}));

    setFilterText(proxy.get(), QStringLiteral("pad note"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{});
    QVERIFY(proxy->setProperty("matchAllWords", true));
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
}

void SmartFilterModelTest::foldedRowsFollowSource_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");

    // Every match is a word of the name that starts with the text: ranking keeps source order.
    QTest::newRow("accents") << int(IgnoreAccents) << QStringLiteral("cafe");
    QTest::newRow("accents+words") << int(IgnoreAccents | MatchAllWords) << QStringLiteral("cafe");
    QTest::newRow("accents+words+relevance") << int(IgnoreAccents | MatchAllWords | SortByRelevance) << QStringLiteral("cafe");
    QTest::newRow("words") << int(MatchAllWords) << QStringLiteral("CAFÉ");
    QTest::newRow("relevance") << int(SortByRelevance) << QStringLiteral("CAFÉ");
}

void SmartFilterModelTest::foldedRowsFollowSource()
{
    QFETCH(int, options);
    QFETCH(QString, text);

    const auto row = [](const char *name) {
        return QVariantList{QString::fromUtf8(name), QString(), QStringList()};
    };
    RoleModel source(appRoles(), {row("Le Café"), row("Thé"), row("Un café noir")});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    setFilterText(proxy.get(), text);
    const auto names = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *name : list) {
            result.append(QString::fromUtf8(name));
        }
        return result;
    };
    QCOMPARE(shownNames(proxy.get()), names({"Le Café", "Un café noir"}));

    source.change(1, 0, QString::fromUtf8("Grand Café"));
    QCOMPARE(shownNames(proxy.get()), names({"Le Café", "Grand Café", "Un café noir"}));
    source.change(0, 0, QString::fromUtf8("Le Thé"));
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    source.insert(0, row("Mon Café"));
    QCOMPARE(shownNames(proxy.get()), names({"Mon Café", "Grand Café", "Un café noir"}));
    source.remove(1);
    source.remove(0);
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    source.insert(2, row("Le Thé"));
    source.move(2, 0);
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    source.move(1, 2);
    QCOMPARE(shownNames(proxy.get()), names({"Un café noir", "Grand Café"}));
    source.reverse();
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    source.reset(appRoles(), {row("Le Thé"), row("Au Café")});
    QCOMPARE(shownNames(proxy.get()), names({"Au Café"}));

    RoleModel other(appRoles(), {row("Café Crème Thé"), row("Thé"), row("Mon Café")});
    proxy->setSourceModel(&other);
    other.remove(0);
    QCOMPARE(shownNames(proxy.get()), names({"Mon Café"}));
}

void SmartFilterModelTest::foldedOncePerRow()
{
    RoleModel source(appRoles(), {editorRow(), terminalRow()});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), IgnoreAccents | MatchAllWords | SortByRelevance);
    source.clearCounts();

    for (const char *text : {"e", "ed", "edi", "edit", "edit t"}) {
        setFilterText(proxy.get(), QString::fromUtf8(text));
    }
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
    // Each row's three roles read once, for all the texts together.
    QCOMPARE(source.dataCalls, 6);

    source.change(1, 0, QStringLiteral("Edit Tool"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{1, 0}));
    QCOMPARE(source.dataCalls, 9);
}

APP_SANDBOX_TEST_MAIN(SmartFilterModelTest)

#include "smartfiltermodeltest.moc"
