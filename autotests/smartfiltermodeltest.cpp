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
    // A role's number is its position in names, so a row must hold its values in the same order.
    // With appRoles() role 0 is "display", 1 is "description" and 2 is "keywords", and data() for
    // role 0 of editorRow() gives "Text Editor". No view or proxy can be connected yet, so the
    // names are set without a reset.
    RoleModel(const QByteArrayList &names, const QList<QVariantList> &rows)
        : m_rows(rows)
    {
        setRoleNames(names);
    }

    // The model is a flat list: a valid parent has no children. Without that answer a proxy or the
    // model tester that descends into a row would find the whole list again below it, without end.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Counted before the index is checked, so a read with an invalid index shows up in the
        // count as well. The tests compare this number exactly, for instance 6 for two rows of
        // three roles.
        ++dataCalls;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        // value() gives an invalid QVariant for a role beyond the row's list. The model tester
        // asks for roles such as fonts and colours that no row here has, and at() would assert on
        // them.
        return m_rows.at(index.row()).value(role);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        // Counts calls, not distinct answers: two calls that return the same table count as two.
        // That is how a test tells role numbers that the filter kept from numbers it looked up
        // again.
        ++roleNameCalls;
        return m_names;
    }

    // The row may be anything from 0 to the present row count, where the count appends. The list
    // is altered between the begin and end calls because a proxy still has to see the old rows at
    // rowsAboutToBeInserted and the new ones at rowsInserted.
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

    // The row must already hold a value for the role, since the list is indexed and not extended.
    // The signal names just the one role: change(1, 1, "A pad") announces role 1 and says nothing
    // of the display role 0, and the filter has to react to that too.
    void change(int row, int role, const QVariant &value)
    {
        m_rows[row][role] = value;
        const QModelIndex changed = index(row, 0);
        Q_EMIT dataChanged(changed, changed, {role});
    }

    void move(int from, int to)
    {
        // beginMoveRows() wants the row before which the moved one lands, counted while it is
        // still in its old place, whereas QList::move() wants its final position. A move down
        // therefore needs one more: move(1, 2) announces destination 3, move(2, 0) announces 0.
        // The two rows must differ, as beginMoveRows() refuses a move onto itself.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }

    // An index the model would never hand out, such as row -5: what a broken signal carries.
    QModelIndex rawIndex(int row, int column) const
    {
        // createIndex() takes the numbers as they are, while index(-5, 0) would check them and
        // return an invalid index whose row is -1. The two kinds of bad index reach the filter
        // with different rows.
        return createIndex(row, column);
    }

    void announceChange(const QModelIndex &topLeft, const QModelIndex &bottomRight)
    {
        // Only the signal is sent; no value is touched. With no role list it means that every role
        // may have changed, so the shown rows must be the same before and after.
        Q_EMIT dataChanged(topLeft, bottomRight);
    }

    // Changes several rows' values at once and announces them as one range.
    void changeRows(int first, int last, int role, const QVariant &value)
    {
        for (int row = first; row <= last; ++row) {
            m_rows[row][role] = value;
        }
        // One signal for the whole range and without roles, where change() sends one for a single
        // row and role. A filter that looks at just the first row of a range would miss the
        // others.
        Q_EMIT dataChanged(index(first, 0), index(last, 0));
    }

    // Reverses the rows as a sorting source model would: a layout change.
    void reverse()
    {
        // A layout change has to be announced before the rows are touched: a proxy notes at this
        // signal which source rows it shows, as persistent indexes, and finds them again at
        // layoutChanged.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::reverse(m_rows.begin(), m_rows.end());
        // Read after layoutAboutToBeChanged, because receivers may make persistent indexes in
        // answer to that signal. A list taken earlier would lack them, and they would go on
        // pointing at the old rows.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex &index : before) {
            // The row r ends up at size - 1 - r. With nine rows, an index of row 0 moves to row 8,
            // row 7 to row 1, and row 4 stays where it is.
            after.append(this->index(m_rows.size() - 1 - index.row(), index.column()));
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // A role that the model starts to offer, as a QML ListModel does when an element has it.
    void addRoleName(const QByteArray &name)
    {
        // The numbers in use run from 0 without a gap, so the table's size is the next free one:
        // after "display" and "description" the new name gets 2. No signal is sent, so a proxy can
        // learn of the role only by asking roleNames() again.
        m_names.insert(m_names.size(), name);
    }

    // Names and rows are exchanged inside one reset. A receiver of modelReset that asks for the
    // role names gets the new numbers together with rows that are laid out by them; with the names
    // set after the end call it would read new rows by old numbers.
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

    // Mutable because data() and roleNames(), which count themselves here, are const in the base
    // class.
    mutable int dataCalls = 0;
    mutable int roleNameCalls = 0;

private:
    // Replaces the whole table without a signal, so a caller with listeners has to wrap it in a
    // reset, as reset() does. Names are stored byte for byte, a zero byte inside included.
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
        // A copy taken once. Role names that the model gains or changes later are not seen here,
        // so this proxy suits a watcher that needs some stable table, not one that checks the
        // names themselves.
        m_names = model->roleNames();
    }

    QHash<int, QByteArray> roleNames() const override
    {
        return m_names;
    }

private:
    QHash<int, QByteArray> m_names;
};

// The order sets the role numbers 0, 1 and 2 that the tests pass to change(). editorRow(),
// terminalRow() and app() list their values in this same order and have to be changed along with
// it.
QByteArrayList appRoles()
{
    return {"display", "description", "keywords"};
}

// Chosen so that one text can pick out one row: "edit" is in the name and in the description of
// this row and nowhere in terminalRow(), while "shell", "command" and "cons" occur just in the
// other. Both rows hold "e" and "t".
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
    // The filter is known here only as a QObject made from QML, so the text goes in by property
    // name. setProperty() returns false for a property the class does not declare, which fails the
    // test. A failed QVERIFY leaves this helper but not the test function that called it.
    QVERIFY(proxy->setProperty("filterText", text));
}

int mapRowToSource(QObject *proxy, int row)
{
    // Starts at -2, which is neither a source row nor the -1 that the tests expect for a row that
    // does not exist. If the method cannot be invoked, the comparison fails on -2 instead of
    // passing by accident.
    int sourceRow = -2;
    QMetaObject::invokeMethod(proxy, "mapRowToSource", Q_RETURN_ARG(int, sourceRow), Q_ARG(int, row));
    return sourceRow;
}

// The source rows that the proxy shows, in its order.
QList<int> shownRows(QSortFilterProxyModel *proxy)
{
    // Asks through the filter's own mapRowToSource(), so each comparison of shown rows checks that
    // method as well. It reads no data from the source itself, and so leaves the counts of
    // RoleModel to the filter.
    QList<int> rows;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        rows.append(mapRowToSource(proxy, row));
    }
    return rows;
}

// Bits that can be joined. The two lower ones decide which rows are shown and together form an
// index from 0 to 3, which options_data() uses as options & 3; SortByRelevance changes just the
// order and has to stay above them.
enum Option {
    IgnoreAccents = 1,
    MatchAllWords = 2,
    SortByRelevance = 4,
};

// Sets the three properties to the state of their bits, so an option that is missing from the
// argument is turned off: setOptions(proxy, 0) returns a used filter to its defaults.
void setOptions(QObject *proxy, int options)
{
    QVERIFY(proxy->setProperty("ignoreAccents", bool(options & IgnoreAccents)));
    QVERIFY(proxy->setProperty("matchAllWords", bool(options & MatchAllWords)));
    QVERIFY(proxy->setProperty("sortByRelevance", bool(options & SortByRelevance)));
}

// Names the data rows of the tests, so that a failure tells which options were on: 3 gives
// "accents+words", 0 gives "none". Data rows are told apart by these names.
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
    // The tests refer to these rows by position, from 0 for "Touché" to 16 for the full-width
    // letters: options_data() lists expected rows and defaultPathAsReadingEveryValue() changes
    // rows 2, 5 and 7. Putting a row in between shifts those numbers, and a new row also has to be
    // added to the list of all rows in options_data().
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
        // Deseret, Osage and Adlam capitals (beyond the Basic Multilingual Plane), an Adlam
        // letter with its own mark, a ligature and full-width letters.
        app("\U00010414\U00010407\U00010423\U00010400", "", {}),
        app("\U000104B0\U000104B1\U000104B2", "", {}),
        app("\U0001E900\U0001E901\U0001E944", "", {}),
        app("Work\uFB02ow", "", {}),
        app("\uFF26\uFF35\uFF2C\uFF2C", "", {}),
    };
}

// The display texts that the proxy shows, in its order.
QStringList shownNames(QAbstractItemModel *proxy)
{
    QStringList names;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        // Role 0 is "display" both with appRoles() and as Qt::DisplayRole, so this serves
        // RoleModel and QStandardItemModel alike.
        names.append(proxy->index(row, 0).data(0).toString());
    }
    return names;
}
}

// The filter without any option as it was before rows were kept: each value read and searched,
// case-insensitively, the roles found by name on every row.
class ValueReadingFilter : public QSortFilterProxyModel
{
public:
    ValueReadingFilter()
    {
        setDynamicSortFilter(true);
    }

    void setText(const QString &text)
    {
        // The text is stored first because invalidateFilter() runs filterAcceptsRow() over the
        // rows already mapped and sends the signals for rows that come and go. Those signals are
        // what the test compares with the ones of the real filter.
        m_text = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // An empty text and a null one both accept every row, before any role is looked up, so a
        // model with no usable role still shows all its rows.
        if (m_text.isEmpty()) {
            return true;
        }
        const QHash<int, QByteArray> names = sourceModel()->roleNames();
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        const auto contains = [this](const QString &value) {
            return value.contains(m_text, Qt::CaseInsensitive);
        };
        // A hash has no fixed order, but none is needed: the first value that holds the text
        // accepts the row, and the answer is the same whichever role comes first.
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const QVariant value = index.data(it.key());
            if (it.value() == "display" || it.value() == "description") {
                if (contains(value.toString())) {
                    return true;
                }
            } else if (it.value() == "keywords") {
                const QStringList list = value.toStringList();
                // A plain string converts to a list of one string and is searched whole, so "l;c"
                // is found in "shell;console". A value that does not convert to a list, such as
                // the number 42, gives an empty list and is searched as the text "42". In a real
                // list each keyword is searched alone, and a text cannot match across two of them.
                if (list.isEmpty() ? contains(value.toString()) : std::any_of(list.cbegin(), list.cend(), contains)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    QString m_text;
};

// Every signal of a model that a view acts on, with its arguments, in order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(QAbstractItemModel *model)
    {
        // Makes one handler per signal name, as the four row signals share their arguments. The
        // handler keeps the pointer to the name, so the name must outlive the log; string literals
        // do. The parent's row is -1 for rows at the top level, for example "rowsInserted -1 3 3".
        const auto rows = [this](const char *name) {
            return [this, name](const QModelIndex &parent, int first, int last) {
                entries.append(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(parent.row()).arg(first).arg(last));
            };
        };
        const auto plain = [this](const char *name) {
            return [this, name] {
                entries.append(QLatin1String(name));
            };
        };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, rows("rowsAboutToBeInserted"));
        connect(model, &QAbstractItemModel::rowsInserted, this, rows("rowsInserted"));
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, rows("rowsAboutToBeRemoved"));
        connect(model, &QAbstractItemModel::rowsRemoved, this, rows("rowsRemoved"));
        connect(model, &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            entries.append(QStringLiteral("rowsMoved %1 %2 %3").arg(first).arg(last).arg(to));
        });
        // Only the rows are written down. Columns and roles are left out of the entry, so two
        // models that differ in those still compare as equal.
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            entries.append(QStringLiteral("dataChanged %1 %2").arg(topLeft.row()).arg(bottomRight.row()));
        });
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, plain("layoutAboutToBeChanged"));
        connect(model, &QAbstractItemModel::layoutChanged, this, plain("layoutChanged"));
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, plain("modelAboutToBeReset"));
        connect(model, &QAbstractItemModel::modelReset, this, plain("modelReset"));
    }

    QStringList entries;
};

// Takes the proxy's rows at each filterTextChanged.
class EmissionProbe : public QObject
{
    Q_OBJECT

public:
    // Connected to filterTextChanged, it asks for the rows while the signal is being delivered, as
    // a binding in QML would. Comparing the rows only after setFilterText() has returned would not
    // show whether the text was announced before the rows were filtered. The proxy has to outlive
    // the probe.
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

// Tests the filter as a theme meets it: it is created from QML and driven through properties and
// invokable methods, while C++ holds it as a plain QSortFilterProxyModel. RoleModel as the source
// counts the filter's reads, ValueReadingFilter and QString's own search supply the expected
// answers, and QAbstractItemModelTester watches the signals wherever its own reads do no harm. The
// test functions share the QML engine but no filter.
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
    void foldedOncePerRow_data();
    void foldedOncePerRow();
    void invalidChangeRanges_data();
    void invalidChangeRanges();
    void invalidChangeRangesFromQml_data();
    void invalidChangeRangesFromQml();
    void accentsTurnedOnAfterFolding_data();
    void accentsTurnedOnAfterFolding();
    void longMarkRuns_data();
    void longMarkRuns();
    void defaultMatchingAsQString_data();
    void defaultMatchingAsQString();
    void defaultPathAsReadingEveryValue_data();
    void defaultPathAsReadingEveryValue();
    void typingBackAndForth_data();
    void typingBackAndForth();
    void rankingTextSearchedAsItIs_data();
    void rankingTextSearchedAsItIs();

private:
    std::unique_ptr<QSortFilterProxyModel> createFilter();

    std::unique_ptr<QQmlEngine> m_engine;
};

void SmartFilterModelTest::initTestCase()
{
    // Runs once before the other test functions. The engine is shared by them and outlives the
    // objects they create, which are local to the functions.
    m_engine = createBuildTreeEngine();
}

// Returns an empty pointer when the QML does not load, after printing the reason, or when the
// object is not a QSortFilterProxyModel. Callers check it with QVERIFY before the first use. The
// new filter has no source, an empty text and its options off.
std::unique_ptr<QSortFilterProxyModel> SmartFilterModelTest::createFilter()
{
    QString errors;
    std::unique_ptr<QObject> object = createFromQml(m_engine.get(), "import org.fenndorival 1.0\nSmartFilterModel {}\n", &errors);
    if (!object) {
        qWarning("%s", qPrintable(errors));
        return {};
    }
    // For a moment two pointers own the same object. Ownership passes to the proxy pointer with
    // release(); without it the object would be deleted twice. If the cast fails, the first
    // pointer keeps the object and deletes it.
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
    // The columns after the texts describe the end state: the source rows shown, then how often
    // filterTextChanged came. A text equal to the one before brings no signal, so this number can
    // be lower than the number of texts.
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("emitted");
    // Calls of the source model's roleNames() and data() for all the texts together.
    QTest::addColumn<int>("lookups");
    QTest::addColumn<int>("reads");

    const QList<QVariantList> apps{editorRow(), terminalRow()};
    const QList<int> all{0, 1};
    const QList<int> none;
    // A row's three values are read once, when the row is first searched, whatever the text:
    // two rows of apps cost six reads for all the texts together.

    QTest::newRow("any case") << appRoles() << apps << QStringList{QStringLiteral("EDIT")} << QList<int>{0} << 1 << 1 << 6;
    // The text is searched as one piece, its space included: "t ed" lies in "Text Editor" across
    // the two words. With the words swapped or a space added at the end, as in the rows below, the
    // same name no longer matches.
    QTest::newRow("across a space") << appRoles() << apps << QStringList{QStringLiteral("t ed")} << QList<int>{0} << 1 << 1 << 6;
    QTest::newRow("whole value") << appRoles() << apps << QStringList{QStringLiteral("text editor")} << QList<int>{0} << 1 << 1 << 6;
    QTest::newRow("words swapped") << appRoles() << apps << QStringList{QStringLiteral("editor text")} << none << 1 << 1 << 6;
    QTest::newRow("trailing space") << appRoles() << apps << QStringList{QStringLiteral("editor ")} << none << 1 << 1 << 6;
    QTest::newRow("description") << appRoles() << apps << QStringList{QStringLiteral("command")} << QList<int>{1} << 1 << 1 << 6;
    QTest::newRow("one keyword") << appRoles() << apps << QStringList{QStringLiteral("CONS")} << QList<int>{1} << 1 << 1 << 6;
    // The keywords are "shell" and "console". The text "shellcon" would match if they were put
    // together without a separator, and "shell con" in the next row if they were joined by a
    // space. Neither may show the terminal.
    QTest::newRow("keywords not joined") << appRoles() << apps << QStringList{QStringLiteral("shellcon")} << none << 1 << 1 << 6;
    QTest::newRow("keywords not joined by space") << appRoles() << apps << QStringList{QStringLiteral("shell con")} << none << 1 << 1 << 6;
    QTest::newRow("plain string keywords searched whole")
        << appRoles() << QList<QVariantList>{{QStringLiteral("Terminal"), QStringLiteral("Command line"), QStringLiteral("shell;console")}}
        << QStringList{QStringLiteral("l;c")} << QList<int>{0} << 1 << 1 << 3;
    QTest::newRow("keywords not a list, read again as text")
        << appRoles() << QList<QVariantList>{{QStringLiteral("Calculator"), QStringLiteral("Add numbers"), 42}} << QStringList{QStringLiteral("42")}
        << QList<int>{0} << 1 << 1 << 3;
    QTest::newRow("invalid keywords") << appRoles() << QList<QVariantList>{{QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QVariant()}}
                                      << QStringList{QStringLiteral("42")} << none << 1 << 1 << 3;
    // Here "display" has role number 1 and "name" has 0. One read for the single row shows that
    // the number came from the name table and that the unrelated role was left alone.
    QTest::newRow("display after another role") << QByteArrayList{"name", "display"} << QList<QVariantList>{{QStringLiteral("Alpha"), QStringLiteral("Beta")}}
                                                << QStringList{QStringLiteral("beta")} << QList<int>{0} << 1 << 1 << 1;
    QTest::newRow("other roles not read") << QByteArrayList{"name", "display"} << QList<QVariantList>{{QStringLiteral("Alpha"), QStringLiteral("Beta")}}
                                          << QStringList{QStringLiteral("alpha")} << none << 1 << 1 << 1;
    // Without "display" the names are looked up again for every row.
    QTest::newRow("no display") << QByteArrayList{"description", "keywords"}
                                << QList<QVariantList>{{QStringLiteral("Edit files"), QStringList{QStringLiteral("notepad")}},
                                                       {QStringLiteral("Browse"), QStringList{QStringLiteral("web")}}}
                                << QStringList{QStringLiteral("web")} << QList<int>{1} << 1 << 2 << 4;
    // Differences in case, a space at the end or a plural make another name. None of the four
    // counts as usable, so no value is read, and the lookup is repeated for each of the two rows
    // as no "display" was found: 2 lookups, 0 reads.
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
    // With an empty text the rows are shown without a look at the roles, hence 0 lookups. A filter
    // that resolved the roles before testing for the empty text would fail here, and might hide
    // both rows.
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
    // A null QString and an empty one compare as equal, so going from one to the other is no
    // change: no signal, no lookup, no read.
    QTest::newRow("empty text after null") << appRoles() << apps << QStringList{QStringLiteral("")} << all << 0 << 0 << 0;
    QTest::newRow("same text twice") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("edit")} << QList<int>{0} << 1 << 1 << 6;
    // The two texts find the same rows, but the property holds what was typed, so its change has
    // to be announced: two signals. The rows were read for the first text, and the count stays at
    // 6.
    QTest::newRow("other case is another text") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("EDIT")} << QList<int>{0} << 2 << 1
                                                << 6;
    QTest::newRow("another text, no new lookup") << appRoles() << apps << QStringList{QStringLiteral("edit"), QStringLiteral("term")} << QList<int>{1} << 2 << 1
                                                 << 6;
    // Two signals, one for each change, and both rows again. Clearing the text needs no further
    // lookup or read, so the counts are those of the first text alone.
    QTest::newRow("back to empty") << appRoles() << apps << QStringList{QStringLiteral("edit"), QString()} << all << 2 << 1 << 6;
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
    // A QSortFilterProxyModel maps its rows when they are first asked for. This call makes it do
    // so while the text is still empty, as a view would, so that each text set below filters rows
    // that are already mapped.
    QCOMPARE(proxy->rowCount(), rows.size());
    source.clearCounts();

    EmissionProbe probe(proxy.get());
    // Connected by name because the signal belongs to a class whose header is not included here. A
    // misspelt signal makes connect() return a false value, which QVERIFY catches.
    QVERIFY(connect(proxy.get(), SIGNAL(filterTextChanged()), &probe, SLOT(record())));

    for (const QString &text : texts) {
        setFilterText(proxy.get(), text);
    }
    // With no text in the list the index is -1, for which value() returns a null string. That
    // equals the text of a new filter, so the "null text" row needs no case of its own.
    QCOMPARE(proxy->property("filterText").toString(), texts.value(texts.size() - 1));
    QCOMPARE(shownRows(proxy.get()), shown);
    QCOMPARE(probe.seen.size(), emitted);
    // constLast() must not be called on an empty list, and the rows that expect no signal leave
    // the probe empty.
    if (emitted > 0) {
        // Receivers of the signal already see the new rows.
        QCOMPARE(probe.seen.constLast(), shown);
    }
    // Compared last, after the rows were asked for, so that filtering put off until then is
    // counted too. The calls up to here, the probe's included, ask the proxy just for its row
    // count and row mapping.
    QCOMPARE(source.roleNameCalls, lookups);
    QCOMPARE(source.dataCalls, reads);
}

// The filter inherits setters for a key column, a role, case sensitivity and a pattern of its own.
// They must have no say: both rows stay while the text is empty, and "EDIT" still finds "Text
// Editor" although the base class was told to mind the case.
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
    // Made before the filter has its source, so the names kept here are those of a filter without
    // one. The tester above it sees the filter's rows and signals, and its questions for role
    // names stop at this proxy; the single lookup counted further down depends on that.
    FixedRoleNamesProxy watched(proxy.get());
    QAbstractItemModelTester tester(&watched, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    source.clearCounts();

    // While the text is empty the role names are never asked for.
    source.insert(2, {QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QStringList{QStringLiteral("math")}});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));
    // A reset makes the base class read the role names by itself, so the counts are cleared once
    // more before the check that an empty text needs no names.
    source.reset(appRoles(), {editorRow(), terminalRow()});
    source.clearCounts();
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));
    QCOMPARE(source.roleNameCalls, 0);

    setFilterText(proxy.get(), QStringLiteral("edit"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});

    // The new row takes position 0 and pushes the text editor to 1 and the terminal to 2. Both
    // editors match, so the rows shown are 0 and 1; an answer kept by row number without shifting
    // would show the wrong ones.
    source.insert(0, {QStringLiteral("Hex Editor"), QStringLiteral("Edit bytes"), QStringList()});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));

    source.insert(3, {QStringLiteral("Calculator"), QStringLiteral("Add numbers"), QStringList{QStringLiteral("math")}});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1}));

    source.change(2, 1, QStringLiteral("Edit commands"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));

    // The row loses the match in its name but still has "Edit plain text files" as its
    // description, so it has to stay. It goes only with the next change, when the description no
    // longer holds "edit"; its keywords "notepad" and "write" do not either.
    source.change(1, 0, QStringLiteral("Notes"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 1, 2}));
    source.change(1, 1, QStringLiteral("Jot things down"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 2}));

    // The rows left are the renamed "Notes", the terminal with "Edit commands" and the calculator.
    // The terminal moves up from row 2 to row 1 and is the one match.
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
    // "Gamma" is the display text of the first model and the value of "name", role 0 as well, in
    // the second. A filter that went on using number 0 would still show the row. "delta" does the
    // same for number 2, which was "keywords" and is now "other".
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
    // The first model holds the three test texts in its display, description and keyword, so its
    // one row is shown whatever the data row says. This makes the filter resolve the role numbers
    // that must not survive the change of model.
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
    QCOMPARE(first.roleNameCalls, 1);

    QVERIFY(proxy->setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(&second)));
    // Setting the source makes the base class read the names, which is not what is counted. The
    // rows are mapped and filtered when shownRows() asks for them in the next line, and that
    // brings the filter's own single lookup.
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
    // Two rows are shown for "edit", so row 2 is the first that does not exist. Without a text
    // three rows are shown and row 3 is the first one beyond the end.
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
    // The leading colons pick the helper function. Without them the name would mean the test
    // function of the same name, which takes no arguments.
    QCOMPARE(::mapRowToSource(proxy.get(), proxyRow), sourceRow);
}

void SmartFilterModelTest::qmlListModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("empty") << QString() << QList<int>{0, 1, 2};
    QTest::newRow("display") << QStringLiteral("EDIT") << QList<int>{0};
    QTest::newRow("description") << QStringLiteral("the web") << QList<int>{1};
    // In a ListModel the keywords are one string, here "shell;console", and the text runs across
    // the semicolon. It matches because such a string is searched whole and not split.
    QTest::newRow("keywords string") << QStringLiteral("ell;con") << QList<int>{2};
    QTest::newRow("several") << QStringLiteral("e") << QList<int>{0, 1, 2};
    QTest::newRow("words swapped") << QStringLiteral("browser web") << QList<int>{};
}

void SmartFilterModelTest::qmlListModel()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);

    QString errors;
    // The filter is used as in a theme: its text and its source are bindings to properties of the
    // root object, and the test sets the root's search property and never the filter itself. The
    // function shown() collects the source rows with rowCount() and mapRowToSource(), which must
    // be callable from QML for that.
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
    // A function written in QML without type annotations takes and returns QVariant, so the result
    // has to be asked for as one. The JavaScript array is then turned into a list of numbers
    // element by element for the comparison.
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
    // Both loops are made from QML by assigning the sourceModel property. The text "term" of the
    // first filter hides one of two rows, so the rows shown tell whether it still works on its old
    // source after a refusal.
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
    // The testers query the filters at each change they announce. If a loop were accepted, such a
    // question would go round between the models without end.
    QAbstractItemModelTester firstTester(first, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester secondTester(second, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Refused with no source as well.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "selfLoop"));
    QCOMPARE(first->sourceModel(), nullptr);

    first->setSourceModel(apps);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "selfLoop"));
    QCOMPARE(first->sourceModel(), apps);
    QCOMPARE(shownRows(first), QList<int>{1});

    // The first assignment is legal and takes effect: the second filter now shows what the first
    // one shows, a single row. The assignment back would close the circle and is refused, and the
    // first filter keeps its source.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "mutualLoop"));
    QCOMPARE(second->sourceModel(), first);
    QCOMPARE(first->sourceModel(), apps);
    QCOMPARE(second->rowCount(), 1);

    // Through a proxy of another kind in between.
    QSortFilterProxyModel between;
    between.setSourceModel(second);
    // The chain would be first, between, second and first again. It can be found only by following
    // sourceModel() through proxies that are not SmartFilterModels, and this time the source is
    // set from C++ and not through the property.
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
    // A row must not have more values than there are role names at the start, so for a new role
    // the keywords are cut off and the row holds just its name and description. In both forms
    // nothing in it contains "shell".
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
            // Puts a row of appRoles() order into the new order of keywords, display, description.
            // Role 2 is then the description, so a filter that kept the old number for the
            // keywords would search "Command line" and not find "shell".
            return QVariantList{row.at(2), row.at(0), row.at(1)};
        };
        source.reset({"keywords", "display", "description"}, {reordered(editorRow()), reordered(terminalRow())});
    } else {
        if (newRole) {
            // The name is added before the row is inserted and without a signal of its own. The
            // insertion is thus the one occasion for the filter to notice that "keywords" exists,
            // at the cost of a single lookup.
            source.addRoleName("keywords");
        }
        source.insert(1, terminalRow());
    }
    QCOMPARE(shownRows(proxy.get()), shown);
    // A reset adds reads by the base class, whose number depends on Qt, so no count is checked for
    // that row.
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
    // The ListModel has no "keywords" role yet and nothing in it holds "shell". The role comes
    // into being with the element that addTerminal() appends, and its row 1 has to be shown by it.
    QCOMPARE(filter->rowCount(), 0);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "addTerminal"));
    QCOMPARE(shownRows(filter), QList<int>{1});
}

void SmartFilterModelTest::treeSource_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("childrenAfterChange");

    // Without ranking the children keep the order of the source. With it "Editor" comes first, as
    // it starts with "edit", while in "Text Editor" and "Hex Editor" a later word does. Those two
    // tie and stay in source order, "Hex Editor" being child row 0.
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
    // "display" is Qt::DisplayRole, which setText() writes. The other two names get role numbers
    // for which the items hold no value, so description and keywords are invalid and the name
    // alone decides.
    source.setItemRoleNames({{Qt::DisplayRole, "display"}, {Qt::UserRole + 1, "description"}, {Qt::UserRole + 2, "keywords"}});
    // The model takes over the items with appendRow(), and an item its children, so the plain
    // pointers are never deleted here. "Editors" itself holds "edit" and stays shown, which its
    // children need in order to be reachable in the proxy.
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
        // The parent's index is fetched anew on each call. A plain QModelIndex is not valid beyond
        // a change of the model, and this function runs before and after one.
        const QModelIndex parent = proxy->index(0, 0);
        for (int row = 0; row < proxy->rowCount(parent); ++row) {
            names.append(proxy->index(row, 0, parent).data().toString());
        }
        return names;
    };
    QCOMPARE(childNames(), children);
    // The change is announced with a valid parent: row 0 below "Editors", not row 0 of the top
    // level. A filter that keeps values by row number alone would mix up the two, or go on
    // searching "Hex Viewer".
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
    // Compares three views of one number: the base class's row count, the property read from C++,
    // and a QML binding to it. The binding is evaluated again only when countChanged comes, so it
    // shows a missing signal that the first two would hide. A failed comparison ends this lambda,
    // not the test.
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
    // "Text Editor" and "Hex Editor" hold "edit" as well as "edito". The text changes but the
    // number of rows does not, so countChanged must not come.
    const int emitted = spy.size();
    setFilterText(proxy, QStringLiteral("edito"));
    check(2);
    QCOMPARE(spy.size(), emitted);
    // From here the list changes while the text is "edito": a third editor at row 0, then "Text
    // Editor" taken out of row 1, then row 0 renamed to "Viewer", which leaves "Hex Editor" alone.
    // Three, two, one.
    source.insert(0, {QStringLiteral("Editor"), QString(), QStringList()});
    check(3);
    source.remove(1);
    check(2);
    source.change(0, 0, QStringLiteral("Viewer"));
    check(1);
    QVERIFY(proxy->setProperty("sortByRelevance", true));
    // "Viewer", "Terminal" and "Hex Editor" all contain an "e". The accented "tèrm" below finds
    // just the terminal and needs ignoreAccents for it. After the reset there are two terminals,
    // and the text and options set before still apply.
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
            // Ordered so that the two lower option bits are the index: 0 is no option, 1 accents,
            // 2 words, 3 both. The loop runs through the numbers 0 to 7, and the bit for relevance
            // picks the order but not the rows.
            const QList<int> rows[] = {plain, accents, words, both};
            for (int options = 0; options < 8; ++options) {
                QList<int> shown = rows[options & 3];
                if (options & SortByRelevance) {
                    // The ranked list names the rows for the most generous combination. Leaving
                    // out those that the present options do not show keeps the order: "edit text"
                    // is ranked 2, 9, and with words alone this gives 2.
                    QList<int> ordered;
                    for (int row : ranked) {
                        if (shown.contains(row)) {
                            ordered.append(row);
                        }
                    }
                    // Guards the table itself: a row that is expected to be shown but was
                    // forgotten in the ranked list would otherwise drop out of the expectation
                    // unnoticed.
                    QCOMPARE(ordered.size(), shown.size());
                    shown = ordered;
                }
                const QString name = QStringLiteral("\"%1\", %2").arg(QString::fromUtf8(text), optionsName(options));
                QTest::newRow(qPrintable(name)) << QString::fromUtf8(text) << options << shown;
            }
        };
    const QList<int> none;
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    add("touche", none, {0}, none, {0}, {0});
    add("TOUCHÉ", {0}, {0}, {0}, {0}, {0});
    add("meteo", none, {1}, none, {1}, {1});
    add("Météo", {1}, {1}, {1}, {1}, {1});
    // No value holds "edit text" as it stands. Word by word, "Text Editor" has both; "Éditeur de
    // texte" has them as well once its first letter counts as an "e", so row 9 needs both options.
    add("edit text", none, none, {2}, {2, 9}, {2, 9});
    add("write edit", none, none, {2}, {2}, {2});
    // One word is a keyword and the other is in the name, so the words may come from different
    // values of a row. The two spaces between them count as one gap, and "touche" needs the accent
    // ignored.
    add("cards  touche", none, none, none, {0}, {0});
    add("line command", none, none, {3, 8}, {3, 8}, {3, 8});
    // Name starts with it, a word of the name starts with it, the name contains it.
    add("term", {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    add("ter", {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    // As a whole text, the space has to occur too: just "GNOME Terminal" has one before "Term".
    // Word by word the space merely separates, and the result is the same as for "term".
    add(" term", {8}, {8}, {3, 6, 8}, {3, 6, 8}, {3, 8, 6});
    // Only white space: no word to look for.
    add("   ", none, none, all, all, all);
    // "ß" has no decomposition and simple case folding keeps it: it is not "ss".
    add("strasse", none, none, none, none, none);
    add("STRASSE", none, none, none, none, none);
    add("straße", {4}, {4}, {4}, {4}, {4});
    add("καφες", none, {5}, none, {5}, {5});
    // The capital sigma at the end matches the final form in "Καφές", since both fold to the same
    // small letter. The accents agree here, so no option is needed, unlike in the line above.
    add("ΚΑΦΈΣ", {5}, {5}, {5}, {5}, {5});
    add("текст", {7}, {7}, {7}, {7}, {7});
    // A script's own vowel sign is no accent; the kana voicing mark is one.
    add("कंजी", none, none, none, none, none);
    add("कुंजी", {10}, {10}, {10}, {10}, {10});
    add("ヒューア", none, {11}, none, {11}, {11});
    // Case pairs beyond the Basic Multilingual Plane fold like any other.
    add("\U0001043C\U0001042F\U0001044B", {12}, {12}, {12}, {12}, {12});
    add("\U000104D9\U000104DA", {13}, {13}, {13}, {13}, {13});
    add("\U0001E922\U0001E923", {14}, {14}, {14}, {14}, {14});
    // The Adlam mark is a letter's own sign, not an accent.
    add("\U0001E922\U0001E944", none, none, none, none, none);
    // Compatibility characters stay themselves: NFD does not take them apart.
    add("workflow", none, none, none, none, none);
    add("WORK\uFB02OW", {15}, {15}, {15}, {15}, {15});
    add("full", none, none, none, none, none);
    add("\uFF46\uFF55\uFF4C\uFF4C", {16}, {16}, {16}, {16}, {16});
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
        // Both rounds start from an empty text and no options, on the same filter. In the first
        // the options are there before any text; in the second the rows are already filtered and
        // an option has to filter or sort them again.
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
            // Besides the row numbers, the data seen through the proxy has to be that of the same
            // source row. The first row after the last shown one must map to -1.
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
        // The digit 2 is what the SIGNAL() macro puts before a signature. It is needed because the
        // signature is put together at run time, for example "2ignoreAccentsChanged()". A wrong
        // name would give a spy that never counts, so isValid() is checked next.
        QSignalSpy spy(proxy.get(), qPrintable(QStringLiteral("2%1Changed()").arg(QLatin1String(name))));
        QVERIFY(spy.isValid());
        // Setting the value that a property already has must not announce a change, here for false
        // and below for the second true. Two signals are expected in the end: on and off again.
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
// The text "pad" meets each strength of match here. Row 2 equals it, 4 starts with it, in 3, 6 and
// 8 a later word does, 0 has it inside a word, 5 in its description, 1 in a keyword, and 7 does
// not have it. rankingFollowsSource() changes these rows by number.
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
    // Ranking does not loosen the match. Only "Note Pad" holds the two words as one piece, while
    // the rows below, with words matched singly, also show the writer, which has both in its
    // description, and the editor with the keyword "notepad".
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
    // Row 2 has both words at starts in its name. Row 1 has the whole text in its description, row
    // 0 the two words there apart. In row 3 "text" starts the name, but "edit" is only a keyword,
    // and that weakest word puts it last.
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
    // Turning the ranking off must change the order and nothing else, so the same rows sorted by
    // number are the expected result.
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
    // With the description empty again, row 1 matches by its keyword "notepad" alone and falls
    // back behind row 5. While it had "A pad", the two were equal and row 1 came first as the
    // earlier source row.
    source.change(1, 1, QString());
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 4, 3, 6, 8, 0, 5, 1}));

    source.change(7, 0, QStringLiteral("pad"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    // The keyword now equals the text, and in the next step a description starts with it. Neither
    // moves its row: how well the text fits counts within the name, whereas a description or
    // keyword ranks by its place alone.
    source.change(1, 2, QStringList{QStringLiteral("pad")});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    source.change(5, 1, QStringLiteral("Pad of paper"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 4, 3, 6, 8, 0, 5, 1}));
    // "Padlock" starts with the text, so row 0 rises from a match inside a word to the group of
    // row 4 and goes before it in source order. Row 4 then becomes "Calc" and leaves the list.
    source.change(0, 0, QStringLiteral("Padlock"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 0, 4, 3, 6, 8, 5, 1}));
    source.change(4, 0, QStringLiteral("Calc"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{2, 7, 0, 3, 6, 8, 5, 1}));

    // The rows behind the new one all shift by one, so the former order 2, 7, 0, 3, 6, 8, 5, 1
    // becomes 3, 8, 1, 4, 7, 9, 6, 2. The new "Pad" equals the text and stands first.
    source.insert(0, {QStringLiteral("Pad"), QString(), QStringList()});
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 3, 8, 1, 4, 7, 9, 6, 2}));
    source.remove(3);
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 7, 1, 3, 6, 8, 5, 2}));
    // Of nine rows, r becomes 8 - r. The two exact matches 0 and 7 turn into 8 and 1, and ties go
    // by the new source order, so 1 now comes first. The strengths themselves are unchanged.
    source.reverse();
    QCOMPARE(shownRows(proxy.get()), (QList<int>{1, 8, 7, 0, 2, 5, 3, 6}));

    setFilterText(proxy.get(), QStringLiteral("pad note"));
    QCOMPARE(shownRows(proxy.get()), QList<int>{});
    // Row 0 is "Note Pad" after the reversal. It is the one row left with both words, since the
    // writer's description and the editor's keyword were changed above.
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
    // Without ignoreAccents the text needs its accent to match. The capitals show that case still
    // does not count.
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
    // The names differ from one another, so comparing them in order shows more than a count would:
    // a filter that mixed up its kept rows could have the right number of the wrong ones.
    QCOMPARE(shownNames(proxy.get()), names({"Le Café", "Un café noir"}));

    source.change(1, 0, QString::fromUtf8("Grand Café"));
    QCOMPARE(shownNames(proxy.get()), names({"Le Café", "Grand Café", "Un café noir"}));
    source.change(0, 0, QString::fromUtf8("Le Thé"));
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    // Insertion and removal in front of kept rows: the list becomes Mon Café, Le Thé, Grand Café,
    // Un café noir, and then loses its first two. What was kept for the last two has to move from
    // rows 2 and 3 to 0 and 1.
    source.insert(0, row("Mon Café"));
    QCOMPARE(shownNames(proxy.get()), names({"Mon Café", "Grand Café", "Un café noir"}));
    source.remove(1);
    source.remove(0);
    QCOMPARE(shownNames(proxy.get()), names({"Grand Café", "Un café noir"}));
    // "Le Thé" is added at the end and moved to the front, which shifts both matching rows without
    // changing their order. The next move exchanges the two matches themselves, and the reversal
    // exchanges them back.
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
    // A row is removed right after the model was exchanged. Both what was kept for the first model
    // and the position of the rows behind the removed one must not leak into the answer: "Mon
    // Café" moves from row 2 to 1.
    other.remove(0);
    QCOMPARE(shownNames(proxy.get()), names({"Mon Café"}));
}

void SmartFilterModelTest::foldedOncePerRow_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QList<int>>("shown");
    // After a change of row 1, which then matches.
    QTest::addColumn<QList<int>>("shownAfterChange");

    // The last text is "edit t". As a whole it is in neither row; word by word it is in "Text
    // Editor". Once row 1 is called "Edit Tool" it matches either way, and it ranks first because
    // its name starts with the text.
    QTest::newRow("none") << 0 << QList<int>{} << QList<int>{1};
    QTest::newRow("all options") << int(IgnoreAccents | MatchAllWords | SortByRelevance) << QList<int>{0} << QList<int>{1, 0};
}

void SmartFilterModelTest::foldedOncePerRow()
{
    QFETCH(int, options);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, shownAfterChange);

    RoleModel source(appRoles(), {editorRow(), terminalRow()});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    source.clearCounts();

    for (const char *text : {"e", "ed", "edi", "edit", "edit t", "ed", "edit t"}) {
        setFilterText(proxy.get(), QString::fromUtf8(text));
        // Makes the filter answer for each text, including those that are longer, shorter and
        // repeated. Without a question in between, a filter that works on demand might skip some
        // of them, and the read count would prove less.
        proxy->rowCount();
    }
    QCOMPARE(shownRows(proxy.get()), shown);
    // Each row's three roles read once, for all the texts together.
    QCOMPARE(source.dataCalls, 6);

    source.change(1, 0, QStringLiteral("Edit Tool"));
    QCOMPARE(shownRows(proxy.get()), shownAfterChange);
    // The change names role 0 of one row, and that row's three values are read again: 6 + 3. The
    // other row is not read a second time.
    QCOMPARE(source.dataCalls, 9);
}

void SmartFilterModelTest::invalidChangeRanges_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // Whether the range's indexes are made by createIndex, which gives a row of -5 as asked.
    QTest::addColumn<bool>("raw");

    for (int options : {0, int(IgnoreAccents), int(MatchAllWords | SortByRelevance)}) {
        const QString name = optionsName(options);
        // The range runs from -5 to 2 with a model of three rows, so its end is plausible and its
        // start is not. In the following row index() turns -5 into an invalid index, whose row is
        // -1.
        QTest::newRow(qPrintable(name + QStringLiteral(", row -5 to the last"))) << options << -5 << 2 << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", invalid to the last"))) << options << -5 << 2 << false;
        // Row 7 does not exist in a model of three, so index() returns an invalid one for the end
        // of the range.
        QTest::newRow(qPrintable(name + QStringLiteral(", first to invalid"))) << options << 0 << 7 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", both invalid"))) << options << -1 << -1 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", upside down"))) << options << 2 << 0 << false;
    }
}

// A range that is no range is ignored, as QSortFilterProxyModel ignores it: the folded rows
// must not be written outside their table, and they still follow later changes.
void SmartFilterModelTest::invalidChangeRanges()
{
    QFETCH(int, options);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, raw);

    RoleModel source(appRoles(), {editorRow(), terminalRow(), {QStringLiteral("Hex Editor"), QString(), QStringList()}});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    setFilterText(proxy.get(), QStringLiteral("edit"));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 2}));

    const auto at = [&](int row) {
        return raw ? source.rawIndex(row, 0) : source.index(row, 0);
    };
    source.announceChange(at(top), at(bottom));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 2}));

    // A proper change after the odd one: row 1 becomes an editor and three rows match. Sizes are
    // compared and not row numbers, because with relevance the order differs from that of the
    // source.
    source.change(1, 0, QStringLiteral("Editor"));
    QCOMPARE(shownRows(proxy.get()).size(), 3);
    source.change(0, 0, QStringLiteral("Viewer"));
    // Needed besides the new name, as the description "Edit plain text files" would keep row 0 in
    // the list.
    source.change(0, 1, QString());
    QCOMPARE(shownRows(proxy.get()).size(), 2);
}

void SmartFilterModelTest::invalidChangeRangesFromQml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("call");

    // What a theme writes to say "everything changed", on an empty and on a filled model.
    QTest::newRow("empty model, no text") << QString() << 0 << QStringLiteral("apps.dataChanged(apps.index(0, 0), apps.index(apps.count - 1, 0))");
    QTest::newRow("empty model, a text") << QStringLiteral("edit") << 0 << QStringLiteral("apps.dataChanged(apps.index(0, 0), apps.index(apps.count - 1, 0))");
    QTest::newRow("row -5 to the last") << QStringLiteral("edit") << 3 << QStringLiteral("apps.dataChanged(apps.index(-5, 0), apps.index(apps.count - 1, 0))");
    QTest::newRow("no text, row -5 to the last") << QString() << 3 << QStringLiteral("apps.dataChanged(apps.index(-5, 0), apps.index(apps.count - 1, 0))");
}

void SmartFilterModelTest::invalidChangeRangesFromQml()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, call);

    // The call under test is pasted into the function announce(), where QML emits the model's
    // signal itself. With no elements apps.count - 1 is -1, so both ends of the range are invalid.
    // fill() names the elements in turn "Viewer 0", "Editor 1", "Viewer 2" and so on.
    const QByteArray qml =
        "import QtQuick 2.15\n"
        "import org.fenndorival 1.0\n"
        "QtObject {\n"
        "    property ListModel apps: ListModel {}\n"
        "    property SmartFilterModel filter: SmartFilterModel { sourceModel: apps }\n"
        "    function fill(count) {\n"
        "        for (var i = 0; i < count; ++i)\n"
        "            apps.append({display: i % 2 ? \"Editor \" + i : \"Viewer \" + i, description: \"\", keywords: \"\"});\n"
        "    }\n"
        "    function announce() { "
        + call.toUtf8()
        + "; }\n"
          "}\n";
    QString errors;
    const std::unique_ptr<QObject> root = createFromQml(m_engine.get(), qml, &errors);
    QVERIFY2(root, qPrintable(errors));
    auto *filter = root->property("filter").value<QSortFilterProxyModel *>();
    QVERIFY(filter);
    QVERIFY(QMetaObject::invokeMethod(root.get(), "fill", Q_ARG(QVariant, rows)));
    setFilterText(filter, text);
    // Taken before the signal and compared after it. For three elements and the text "edit" it is
    // row 1 alone, for an empty model nothing.
    const QList<int> shown = shownRows(filter);

    QVERIFY(QMetaObject::invokeMethod(root.get(), "announce"));
    QCOMPARE(shownRows(filter), shown);
    // The rows still follow what comes later.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "fill", Q_ARG(QVariant, 2)));
    // Two more elements are one viewer and one editor. Without a text both are shown, with "edit"
    // one of them, so an empty model ends with one row and the filled one with two.
    QCOMPARE(filter->rowCount(), text.isEmpty() ? rows + 2 : int(shown.size()) + 1);
}

void SmartFilterModelTest::accentsTurnedOnAfterFolding_data()
{
    QTest::addColumn<int>("options");

    QTest::newRow("none") << 0;
    QTest::newRow("words") << int(MatchAllWords);
    QTest::newRow("relevance") << int(SortByRelevance);
}

// Rows folded while accents counted are folded again once they no longer do, and back.
void SmartFilterModelTest::accentsTurnedOnAfterFolding()
{
    QFETCH(int, options);

    RoleModel source(appRoles(), {app("Le Café", "", {}), app("Thé", "", {}), app("Un café noir", "", {})});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    setFilterText(proxy.get(), QStringLiteral("cafe"));
    // The accent counts at first, so "cafe" finds nothing; the rows have been folded once by now
    // wherever the options need it. The following steps change just the option and not the text or
    // the source, so the kept rows have to be renewed because of it.
    QCOMPARE(shownRows(proxy.get()), QList<int>{});

    QVERIFY(proxy->setProperty("ignoreAccents", true));
    QCOMPARE(shownRows(proxy.get()), (QList<int>{0, 2}));
    QVERIFY(proxy->setProperty("ignoreAccents", false));
    QCOMPARE(shownRows(proxy.get()), QList<int>{});
}

namespace
{
// A pasted run of combining marks of two classes in turn, which a canonical reordering that
// swaps neighbours handles in quadratic time: 391 KiB of them took 48 s.
QString markRun(int length)
{
    QString run;
    run.reserve(length);
    for (int i = 0; i < length; ++i) {
        // An acute above at even places and a grave below at odd ones. Canonical order puts the
        // mark below first, so the marks are out of order throughout the run and have to be sorted
        // over its whole length.
        run.append(QChar(i % 2 ? 0x0316 : 0x0301));
    }
    return run;
}
}

void SmartFilterModelTest::longMarkRuns_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown");

    // 600000 marks, so that quadratic work would take far longer than a test may run. The run is
    // used in the text, in a name and in both, as the two may be folded at different places in the
    // filter.
    const QString run = markRun(600000);
    for (int options : {int(IgnoreAccents), int(IgnoreAccents | MatchAllWords | SortByRelevance)}) {
        const QString name = optionsName(options);
        // Folded to "e" and "cafe": the marks are accents.
        QTest::newRow(qPrintable(name + QStringLiteral(", in the text"))) << options << QString(QStringLiteral("e") + run) << QList<int>{0, 1};
        // The plain "cafe" has to match the name whose marks stand between the "f" and the "e".
        // "Text Editor" in row 0 shows that the other row is not let through as well.
        QTest::newRow(qPrintable(name + QStringLiteral(", in a row"))) << options << QStringLiteral("cafe") << QList<int>{1};
        QTest::newRow(qPrintable(name + QStringLiteral(", in the text and a row")))
            << options << QString(QStringLiteral("caf") + run + QStringLiteral("e")) << QList<int>{1};
    }
    // Without the option the marks are part of the text, which is longer than any value.
    QTest::newRow("none, in the text") << 0 << QString(QStringLiteral("e") + run) << QList<int>{};
}

void SmartFilterModelTest::longMarkRuns()
{
    QFETCH(int, options);
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);

    const QString run = markRun(600000);
    RoleModel source(
        appRoles(),
        {{QStringLiteral("Text Editor"), QString(), QStringList()}, {QString(QStringLiteral("Caf") + run + QStringLiteral("e")), QString(), QStringList()}});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    setOptions(proxy.get(), options);
    setFilterText(proxy.get(), text);
    QCOMPARE(shownRows(proxy.get()), shown);
}

void SmartFilterModelTest::defaultMatchingAsQString_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Whether the answer is that of QString::toCaseFolded() on both rather than that of
    // QString's case-insensitive search.
    QTest::addColumn<bool>("byFolding");

    const auto add = [](const char *name, const QString &value, const QString &text, bool byFolding = false) {
        QTest::newRow(name) << value << text << byFolding;
    };
    // Builds a string from whole code points, which become surrogate pairs beyond U+FFFF. The next
    // helper takes single UTF-16 units, so it can leave one half of a pair standing alone.
    const auto codePoints = [](std::initializer_list<char32_t> points) {
        QString text;
        for (char32_t point : points) {
            text += QString::fromUcs4(&point, 1);
        }
        return text;
    };
    const auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (char16_t unit : list) {
            text.append(QChar(unit));
        }
        return text;
    };
    // Case pairs beyond the Basic Multilingual Plane.
    add("Deseret", codePoints({0x10414, 0x10407, 0x10423, 0x10400}), codePoints({0x1043C, 0x1042F, 0x1044B}));
    // The value is in the small letters and the text in capitals, the reverse of the row above.
    // The text lacks the value's first letter, so the match begins after a surrogate pair.
    add("Deseret, other case", codePoints({0x1043C, 0x1042F, 0x1044B}), codePoints({0x10407, 0x10423}));
    add("Osage", codePoints({0x104B0, 0x104B1, 0x104B2}), codePoints({0x104D9, 0x104DA}));
    add("Adlam", codePoints({0x1E900, 0x1E901, 0x1E944}), codePoints({0x1E922, 0x1E923, 0x1E944}));
    add("Adlam without its mark", codePoints({0x1E900, 0x1E944}), codePoints({0x1E922, 0x1E923}));
    // Letters whose simple case folding is another letter, or none.
    add("Kelvin sign", QString::fromUtf8("5 \u212A"), QStringLiteral("5 k"));
    add("Angstrom sign", QString::fromUtf8("\u212B"), QString::fromUtf8("å"));
    add("long s", QString::fromUtf8("ſ"), QStringLiteral("S"));
    add("capital sharp s", QString::fromUtf8("STRAẞE"), QString::fromUtf8("straße"));
    add("sharp s is no ss", QString::fromUtf8("Straße"), QStringLiteral("strasse"));
    add("final sigma", QString::fromUtf8("καφές"), QString::fromUtf8("ΚΑΦΈΣ"));
    add("dotted capital I", QString::fromUtf8("İstanbul"), QStringLiteral("istanbul"));
    add("dotless i", QString::fromUtf8("ılık"), QStringLiteral("ILIK"));
    add("Cherokee", codePoints({0x13A0, 0x13A1}), codePoints({0xAB70, 0xAB71}));
    add("Georgian", codePoints({0x1C90, 0x1C91}), codePoints({0x10D0, 0x10D1}));
    add("title case", QString::fromUtf8("ǅemal"), QString::fromUtf8("ǆ"));
    add("Greek with ypogegrammeni", codePoints({0x1FBC}), codePoints({0x1FB3}));
    // Compatibility characters are letters of their own.
    add("ligature", QString::fromUtf8("ﬁle"), QStringLiteral("file"));
    add("ligature, other case", QString::fromUtf8("ﬁle"), QString::fromUtf8("ﬁLE"));
    add("full width", QString::fromUtf8("ＡＢＣ"), QString::fromUtf8("ａｂｃ"));
    add("full width is not ASCII", QString::fromUtf8("ＡＢＣ"), QStringLiteral("abc"));
    add("accents count", QString::fromUtf8("Café"), QStringLiteral("cafe"));
    add("decomposed is not precomposed", QString::fromUtf8("Cafe\u0301"), QString::fromUtf8("café"));
    // Lone surrogates, in a value and in the text.
    add("lone high surrogate in the value", units({u'a', 0xD801, u'b'}), QStringLiteral("AB"));
    add("lone high surrogate in both", units({u'a', 0xD801, u'b'}), units({0xD801, u'B'}));
    add("text ends in a high surrogate", codePoints({u'x', 0x10400}), units({u'X', 0xD801}));
    // 0xDC28 is the second half of the small letter U+10428, whose capital U+10400 is in the value
    // with 0xDC00 as its second half. The row below uses that one, so the two tell a comparison of
    // units from one of folded letters.
    add("text starts with a low surrogate", codePoints({0x10400, u'x'}), units({0xDC28, u'X'}));
    add("text starts with the other low surrogate", codePoints({0x10400, u'x'}), units({0xDC00, u'X'}));
    add("lone low surrogate in the value", units({u'a', 0xDC00, u'b'}), units({0xDC00, u'B'}));
    // A NUL character in the text, which must not match across two values (row 2: "other" and
    // "xyz"), and in a value.
    add("text with a NUL", QStringLiteral("xyz"), units({u'r', 0, u'x'}));
    add("text and value with a NUL", units({u'a', 0, u'b'}), units({u'A', 0, u'B'}));
    // QString searches values of more than 500 units for texts of more than 5 another way
    // (Boyer-Moore); in Qt 6.8 that search compares letters beyond the Basic Multilingual Plane
    // by case, unlike its search of shorter values: letters are compared case-folded.
    const QString longValue = QString(600, QLatin1Char('x')) + codePoints({0x10414, 0x10407, 0x10423, 0x10400}) + QStringLiteral("Tail");
    add("long value", longValue, QString(QStringLiteral("XXX") + codePoints({0x1043C, 0x1042F, 0x1044B}) + QStringLiteral("t")), true);
    add("long value, no match", longValue, QString(QStringLiteral("XXX") + codePoints({0x1043C, 0x1042F}) + QStringLiteral("t")), true);
    // The value is long as well, but its letters lie within the Basic Multilingual Plane, so
    // QString's own search is the measure here and byFolding stays off.
    add("long value, BMP letters", QString(600, QLatin1Char('x')) + QString::fromUtf8("ΚΑΦΈΣ Tail"), QString::fromUtf8("xxxκαφές t"));
    add("long value, text starts with a low surrogate", longValue, QString(units({0xDC3C}) + codePoints({0x1042F, 0x1044B}) + QStringLiteral("x")));
}

// Without an option a row passes exactly when QString's case-insensitive search finds the
// text, in a value as in a keyword (but see the long values).
void SmartFilterModelTest::defaultMatchingAsQString()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(bool, byFolding);

    // The value stands in turn as the name, the description, the second of two keywords and a
    // plain keywords string. The four places must give the same answer, except that row 2 also
    // holds "other".
    RoleModel source(appRoles(),
                     {{value, QString(), QStringList()},
                      {QString(), value, QStringList()},
                      {QString(), QString(), QStringList{QStringLiteral("other"), value}},
                      {QString(), QString(), value}});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    proxy->setSourceModel(&source);
    // Typed one unit after the other, and set at once in a new filter.
    for (int length = 1; length <= text.size(); ++length) {
        setFilterText(proxy.get(), text.left(length));
        const QString typed = text.left(length);
        // A text cut inside a surrogate pair is searched by QString as it is.
        const auto found = [&](const QString &in) {
            // The last unit can be looked at because a typed text has at least one. Example for
            // the folding case: a long value with Deseret capitals is folded and searched for the
            // folded text, as long as the text does not end in the middle of a letter.
            return byFolding && !typed.back().isHighSurrogate() ? in.toCaseFolded().contains(typed.toCaseFolded()) : in.contains(typed, Qt::CaseInsensitive);
        };
        QList<int> shown;
        for (int row = 0; row < 4; ++row) {
            // Row 2 has a second keyword that may match by itself: typing the "r" of the NUL
            // example finds "other" there, while "xyz" holds no "r". The other three rows depend
            // on the value alone.
            if (found(value) || (row == 2 && found(QStringLiteral("other")))) {
                shown.append(row);
            }
        }
        QCOMPARE(shownRows(proxy.get()), shown);
    }
    const auto fresh = createFilter();
    QVERIFY(fresh);
    fresh->setSourceModel(&source);
    setFilterText(fresh.get(), text);
    // The first filter may have answered from what it knew of the shorter texts, while this one
    // sees the full text without any before it. The two must agree.
    QCOMPARE(shownRows(fresh.get()), shownRows(proxy.get()));
}

void SmartFilterModelTest::defaultPathAsReadingEveryValue_data()
{
    QTest::addColumn<bool>("listModel");
    QTest::addColumn<QString>("change");

    for (bool listModel : {false, true}) {
        for (const char *change : {"into a match", "out of a match", "a keyword", "every row", "insert", "remove", "move", "layout", "reset"}) {
            if (listModel && qstrcmp(change, "layout") == 0) {
                // A layout change is made by RoleModel::reverse(), and the step below has no
                // counterpart for the ListModel. That leaves 17 data rows of the 18 combinations.
                continue;
            }
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(listModel ? QStringLiteral("ListModel") : QStringLiteral("C++ model"), QLatin1String(change))))
                << listModel << QString::fromLatin1(change);
        }
    }
}

// The same rows, in the same order, and the same signals as the filter that searches every
// value anew, through typing and every kind of change of the source.
void SmartFilterModelTest::defaultPathAsReadingEveryValue()
{
    QFETCH(bool, listModel);
    QFETCH(QString, change);

    QString errors;
    // The QML side gives the ListModel the operations that RoleModel has in C++, as functions that
    // can be invoked with QVariant arguments. everything() changes one element after the other and
    // refill() clears and appends, so they send several signals where RoleModel sends one range or
    // one reset.
    const std::unique_ptr<QObject> root = createFromQml(m_engine.get(),
                                                        "import QtQuick 2.15\n"
                                                        "ListModel {\n"
                                                        "    function set(row, role, value) { setProperty(row, role, value); }\n"
                                                        "    function add(row, name) { insert(row, {display: name, description: \"\", keywords: \"\"}); }\n"
                                                        "    function everything(value) {\n"
                                                        "        for (var i = 0; i < count; ++i) setProperty(i, \"description\", value);\n"
                                                        "    }\n"
                                                        "    function drop(row) { remove(row, 1); }\n"
                                                        "    function refill(names) {\n"
                                                        "        clear();\n"
                                                        "        for (var i = 0; i < names.length; ++i) add(i, names[i]);\n"
                                                        "    }\n"
                                                        "}\n",
                                                        &errors);
    QVERIFY2(root, qPrintable(errors));
    auto *list = qobject_cast<QAbstractItemModel *>(root.get());
    QVERIFY(list);
    const QList<QVariantList> apps = searchApps();
    RoleModel rows(appRoles(), apps);
    // Fills the ListModel with the same rows as the C++ model. The element is created first with
    // empty texts, because set() needs an existing row. The keywords are joined by semicolons into
    // one string, since that is the form the filter searches whole.
    for (int row = 0; row < apps.size(); ++row) {
        QMetaObject::invokeMethod(list, "add", Q_ARG(QVariant, row), Q_ARG(QVariant, apps.at(row).at(0)));
        QMetaObject::invokeMethod(list, "set", Q_ARG(QVariant, row), Q_ARG(QVariant, QStringLiteral("description")), Q_ARG(QVariant, apps.at(row).at(1)));
        QMetaObject::invokeMethod(list,
                                  "set",
                                  Q_ARG(QVariant, row),
                                  Q_ARG(QVariant, QStringLiteral("keywords")),
                                  Q_ARG(QVariant, apps.at(row).at(2).toStringList().join(QLatin1Char(';'))));
    }
    // Both models are filled in either case, but the filters get just one of them. The lambdas
    // below choose by the same flag, so that the changes go to the model that is being watched.
    QAbstractItemModel *source = listModel ? list : static_cast<QAbstractItemModel *>(&rows);

    const auto proxy = createFilter();
    QVERIFY(proxy);
    // No tester over a ListModel: its data() crashes for the role numbers it lacks.
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (!listModel) {
        tester = std::make_unique<QAbstractItemModelTester>(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    proxy->setSourceModel(source);
    // The reference: it reads every value again for each text, so it has no kept state that could
    // go stale. It is attached to the same source and gets the same texts in the same order.
    ValueReadingFilter reading;
    reading.setSourceModel(source);
    // Both map their rows now, as a view would make them.
    QCOMPARE(proxy->rowCount(), reading.rowCount());
    // The logs start here, after both filters have mapped their rows, so that the signals of
    // setting the source are not compared.
    SignalLog ours(proxy.get());
    SignalLog theirs(&reading);

    const auto type = [&](const char *text) {
        setFilterText(proxy.get(), QString::fromUtf8(text));
        reading.setText(QString::fromUtf8(text));
    };
    const auto set = [&](int row, int role, const QVariant &value) {
        if (listModel) {
            const char *names[] = {"display", "description", "keywords"};
            // The ListModel is addressed by role name, the C++ model by number. The names have to
            // stand in the order of appRoles() for the same step to change the same value in both.
            QVERIFY(QMetaObject::invokeMethod(list, "set", Q_ARG(QVariant, row), Q_ARG(QVariant, QString::fromLatin1(names[role])), Q_ARG(QVariant, value)));
        } else {
            rows.change(row, role, value);
        }
    };
    const auto compare = [&](const char *step) {
        const QString where = QStringLiteral("after %1").arg(QLatin1String(step));
        // The logs are not cleared between steps, so the whole history up to here is compared. The
        // text for a failure shows both lists. A row taken out and put back gives the same rows in
        // the end but different entries, and a view would notice.
        QVERIFY2(ours.entries == theirs.entries,
                 qPrintable(where + QStringLiteral(": ") + ours.entries.join(QLatin1Char(',')) + QStringLiteral(" against ")
                            + theirs.entries.join(QLatin1Char(','))));
        QCOMPARE(proxy->rowCount(), reading.rowCount());
        for (int row = 0; row < proxy->rowCount(); ++row) {
            // Compares the source indexes and not the texts, so two source rows of the same name
            // cannot stand in for each other. The row counts were found equal just before; a
            // difference there has already ended this lambda.
            QVERIFY2(proxy->mapToSource(proxy->index(row, 0)) == reading.mapToSource(reading.index(row, 0)), qPrintable(where));
        }
    };

    for (const char *text : {"e", "ed", "edi", "t", "te", "ter"}) {
        type(text);
        compare(text);
        // A failed check inside the lambda returns from the lambda alone. The test would go on
        // with filters that already differ and report the same fault at each further step.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // From "ter" back to the shorter "te", which can bring rows back. Its signals are compared
    // together with those of the change that follows.
    type("te");
    if (change == QLatin1String("into a match")) {
        // Rows 5, 7, 10 and 11 do not hold "te".
        set(5, 0, QStringLiteral("Tea time"));
    } else if (change == QLatin1String("out of a match")) {
        set(2, 0, QStringLiteral("Notes"));
        set(2, 1, QStringLiteral("Jot down"));
    } else if (change == QLatin1String("a keyword")) {
        set(7, 2, listModel ? QVariant(QStringLiteral("tennis;cards")) : QVariant(QStringList{QStringLiteral("tennis")}));
    } else if (change == QLatin1String("every row")) {
        // Gives each row a description that starts with "te", so afterwards all of them match. The
        // ListModel announces it row by row, the C++ model as one range from the first row to the
        // last.
        if (listModel) {
            QVERIFY(QMetaObject::invokeMethod(list, "everything", Q_ARG(QVariant, QStringLiteral("Tetris"))));
        } else {
            rows.changeRows(0, rows.rowCount() - 1, 1, QStringLiteral("Tetris"));
        }
    } else if (change == QLatin1String("insert")) {
        if (listModel) {
            QVERIFY(QMetaObject::invokeMethod(list, "add", Q_ARG(QVariant, 1), Q_ARG(QVariant, QStringLiteral("Tea timer"))));
        } else {
            rows.insert(1, {QStringLiteral("Tea timer"), QString(), QStringList()});
        }
    } else if (change == QLatin1String("remove")) {
        if (listModel) {
            QVERIFY(QMetaObject::invokeMethod(list, "drop", Q_ARG(QVariant, 2)));
        } else {
            rows.remove(2);
        }
    } else if (change == QLatin1String("move")) {
        if (listModel) {
            // Takes integers and not QVariants, as this method is ListModel's own: from row 2, to
            // row 9, one row. For the C++ model RoleModel::move() does the same.
            QVERIFY(QMetaObject::invokeMethod(list, "move", Q_ARG(int, 2), Q_ARG(int, 9), Q_ARG(int, 1)));
        } else {
            rows.move(2, 9);
        }
    } else if (change == QLatin1String("layout")) {
        rows.reverse();
    } else if (change == QLatin1String("reset")) {
        if (listModel) {
            const QStringList names{QStringLiteral("Tea"), QStringLiteral("Coffee"), QStringLiteral("Text")};
            QVERIFY(QMetaObject::invokeMethod(list, "refill", Q_ARG(QVariant, names)));
        } else {
            rows.reset(appRoles(), {app("Tea", "", {}), app("Coffee", "", {}), app("Text", "", {})});
        }
    }
    compare(qPrintable(change));
    // Typing goes on after the change, longer and shorter and through the empty text, which shows
    // all rows. What the filter kept for rows before the change must not answer for the rows that
    // are there now.
    for (const char *text : {"t", "tex", "te", "", "e"}) {
        if (QTest::currentTestFailed()) {
            return;
        }
        type(text);
        compare(text);
    }
}

void SmartFilterModelTest::typingBackAndForth_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("texts");

    // "te" is found first before the "te" of "ter"; "tex" only there.
    QTest::newRow("back from a later match") << QStringList{QStringLiteral("Texas Terminal")}
                                             << QStringList{QStringLiteral("ter"),
                                                            QStringLiteral("te"),
                                                            QStringLiteral("tex"),
                                                            QStringLiteral("t"),
                                                            QStringLiteral("text"),
                                                            QStringLiteral("te"),
                                                            QStringLiteral("texas t"),
                                                            QStringLiteral("texas te")};
    // "add" occurs in "padding" alone, so two of the values drop out and come back with the
    // shorter "d". Texts such as "ad" after "pad" begin later than the one before, and "note p"
    // after "di" has no relation to it.
    QTest::newRow("words of several values") << QStringList{QStringLiteral("Pad"), QStringLiteral("Note pad"), QStringLiteral("padding")}
                                             << QStringList{QStringLiteral("p"),
                                                            QStringLiteral("pa"),
                                                            QStringLiteral("pad"),
                                                            QStringLiteral("padd"),
                                                            QStringLiteral("pad"),
                                                            QStringLiteral("ad"),
                                                            QStringLiteral("add"),
                                                            QStringLiteral("d"),
                                                            QStringLiteral("di"),
                                                            QStringLiteral("note p"),
                                                            QStringLiteral("ote pad"),
                                                            QStringLiteral("e p")};
    // After "calc" the text "alc" is contained in the one before, but "alen" is not a longer form
    // of it: a row without "alc" may well hold "alen", as "Calendar" does. "calendars" finds
    // nothing.
    QTest::newRow("a text that starts over") << QStringList{QStringLiteral("Calculator"), QStringLiteral("Calendar")}
                                             << QStringList{QStringLiteral("cal"),
                                                            QStringLiteral("calc"),
                                                            QStringLiteral("alc"),
                                                            QStringLiteral("alen"),
                                                            QStringLiteral("lend"),
                                                            QStringLiteral("calendar"),
                                                            QStringLiteral("calendars")};
}

// Rows answered from their answer to the text before (a row that did not hold it cannot hold
// a text that contains it; one more letter is looked for where the text was found first)
// answer as a search of every value would.
void SmartFilterModelTest::typingBackAndForth()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, texts);

    // Each value alone as the name, as the description, as a keyword; and all of them as keywords.
    QList<QVariantList> rows;
    // Three rows for each value and one more with all of them as keywords: three values give ten
    // rows. The keyword "x" in front makes the searched value the second in its list.
    for (const QString &value : values) {
        rows.append({value, QString(), QStringList()});
        rows.append({QString(), value, QStringList()});
        rows.append({QString(), QString(), QStringList{QStringLiteral("x"), value}});
    }
    rows.append({QString(), QString(), values});
    RoleModel source(appRoles(), rows);
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    for (const QString &text : texts) {
        setFilterText(proxy.get(), text);
        // The expectation is worked out from the rows for each text afresh, with the same three
        // places and QString's search, so it does not depend on the texts that came before.
        QList<int> expected;
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList keywords = rows.at(row).at(2).toStringList();
            if (rows.at(row).at(0).toString().contains(text, Qt::CaseInsensitive) || rows.at(row).at(1).toString().contains(text, Qt::CaseInsensitive)
                || std::any_of(keywords.cbegin(), keywords.cend(), [&text](const QString &keyword) {
                       return keyword.contains(text, Qt::CaseInsensitive);
                   })) {
                expected.append(row);
            }
        }
        QVERIFY2(shownRows(proxy.get()) == expected, qPrintable(text));
    }
}

void SmartFilterModelTest::rankingTextSearchedAsItIs_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");

    // QString finds a lone low surrogate in a Deseret capital, which folds to another one;
    // a NUL character, with an option, matches nothing.
    const char32_t capital = 0x10400;
    // The capital U+10400 is stored as the units 0xD801 and 0xDC00, and the text is the second of
    // them. Its small letter ends in 0xDC28, so the unit is no longer there once the value is
    // folded.
    QTest::newRow("lone surrogate") << QString::fromUcs4(&capital, 1) << QString(QChar(0xDC00));
    QTest::newRow("NUL character") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QString(QChar(0) + QStringLiteral("b"));
}

// Without an option such texts are searched in the values as they are, ranked in the folded
// ones: turning ranking on or off filters again.
void SmartFilterModelTest::rankingTextSearchedAsItIs()
{
    QFETCH(QString, value);
    QFETCH(QString, text);

    RoleModel source(appRoles(), {{value, QString(), QStringList()}});
    const auto proxy = createFilter();
    QVERIFY(proxy);
    QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy->setSourceModel(&source);
    setFilterText(proxy.get(), text);
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
    // The text stays the same, so turning the option on has to filter again and not just sort: the
    // row goes, and turning the option off has to bring it back.
    QVERIFY(proxy->setProperty("sortByRelevance", true));
    QCOMPARE(shownRows(proxy.get()), QList<int>{});
    QVERIFY(proxy->setProperty("sortByRelevance", false));
    QCOMPARE(shownRows(proxy.get()), QList<int>{0});
}

APP_SANDBOX_TEST_MAIN(SmartFilterModelTest)

#include "smartfiltermodeltest.moc"
