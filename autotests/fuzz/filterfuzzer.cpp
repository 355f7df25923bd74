// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// SmartFilterModel over a small source model that the input shapes: its role-name table
// (duplicate names and near misses of "display", "description" and "keywords" included), values
// of every kind, a filter text, and a sequence of edits (insert, remove, move, change, reset,
// replace or delete the model, new filter text, an option switched, a change of no range). After every step the proxy's rows must be
// exactly those that the rule, written out plainly below, accepts; QAbstractItemModelTester
// watches both models. A difference, a tester complaint or a crash ends the run.

#include "smartfiltermodel.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Roles 3 to 13 are left out: the tester requires values of given types for them.
constexpr int roleNumbers[] = {0, 1, 2, 14, Qt::UserRole, Qt::UserRole + 1, Qt::UserRole + 2, Qt::UserRole + 40, -1, -2};

QByteArray roleName(FuzzedDataProvider &input)
{
    static const QByteArray names[] = {
        QByteArrayLiteral("display"),
        QByteArrayLiteral("description"),
        QByteArrayLiteral("keywords"),
        QByteArrayLiteral("Display"),
        QByteArrayLiteral("display "),
        QByteArrayLiteral("DESCRIPTION"),
        QByteArrayLiteral("keyword"),
        QByteArrayLiteral("descriptions"),
        QByteArray("display\0", 8),
        QByteArray("keywords\0x", 10),
        QByteArray(),
        QByteArrayLiteral("decoration"),
    };
    return names[input.ConsumeIntegralInRange<size_t>(0, std::size(names) - 1)];
}

QString text(FuzzedDataProvider &input, int maxLength)
{
    // Few letters, so that texts often contain each other; case pairs and non-ASCII ones, marks
    // that are accents and marks that are not (of classes that NFD reorders), a Deseret case
    // pair beyond the Basic Multilingual Plane, lone surrogates, letters that decompose in
    // steps, compatibility characters.
    static const char16_t *const letters[] = {
        u"a",          u"b",      u"A",      u"B",      u" ",      u"-",      u"\u00e9", u"\u00c9", u"\u00df", u"\u0130",
        u"i",          u"e",      u"\u0301", u"\u0316", u"\u0930", u"\u05b4", u"\u093c", u"\u034f", u"\u1e09", u"\U00010400",
        u"\U00010428", u"\xdc00", u"\xd801", u"\uff21", u"\uff41", u"\ufb01", u"\u212a", u"\uac01", u"\u0345", u"\u1fbc",
    };
    QString result;
    // Sometimes a NUL character first, which QString(const QChar *) would end a text at.
    if (input.ConsumeIntegralInRange(0, 15) == 15) {
        result.append(QChar(0));
    }
    const int length = input.ConsumeIntegralInRange(0, maxLength);
    for (int i = 0; i < length; ++i) {
        // As the units are: fromUtf16() would replace a lone surrogate.
        result.append(QString(reinterpret_cast<const QChar *>(letters[input.ConsumeIntegralInRange<size_t>(0, std::size(letters) - 1)])));
    }
    return result;
}

QVariant value(FuzzedDataProvider &input, bool asText)
{
    switch (input.ConsumeIntegralInRange(0, asText ? 4 : 11)) {
    case 0:
    case 1:
        return text(input, 5);
    case 2:
        return input.ConsumeIntegralInRange(-20, 20);
    case 3:
        return input.ConsumeIntegralInRange(-20, 20) / 4.0;
    case 4:
        return QByteArray(text(input, 4).toUtf8());
    case 5:
    case 6: {
        QStringList list;
        const int entries = input.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < entries; ++i) {
            list.append(text(input, 4));
        }
        return list;
    }
    case 7:
        return QStringList();
    case 8:
        return QVariantList{text(input, 3), input.ConsumeIntegralInRange(0, 9)};
    case 9:
        return QVariant();
    case 10:
        return input.ConsumeBool();
    default:
        return QUrl(QStringLiteral("file:///") + text(input, 3));
    }
}

class SourceModel : public QAbstractListModel
{
public:
    QHash<int, QByteArray> names;
    QVector<QHash<int, QVariant>> rows;

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return QVariant();
        }
        return rows.at(index.row()).value(role);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        return names;
    }

    QModelIndex rawIndex(int row, int column) const
    {
        return createIndex(row, column);
    }

    using QAbstractListModel::beginInsertRows;
    using QAbstractListModel::beginMoveRows;
    using QAbstractListModel::beginRemoveRows;
    using QAbstractListModel::beginResetModel;
    using QAbstractListModel::endInsertRows;
    using QAbstractListModel::endMoveRows;
    using QAbstractListModel::endRemoveRows;
    using QAbstractListModel::endResetModel;
};

QHash<int, QVariant> newRow(FuzzedDataProvider &input)
{
    QHash<int, QVariant> row;
    const int values = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < values; ++i) {
        const int role = roleNumbers[input.ConsumeIntegralInRange<size_t>(0, std::size(roleNumbers) - 1)];
        // The tester wants text for the display role.
        row.insert(role, value(input, role == Qt::DisplayRole));
    }
    return row;
}

void fill(SourceModel &model, FuzzedDataProvider &input)
{
    model.names.clear();
    const int names = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < names; ++i) {
        model.names.insert(roleNumbers[input.ConsumeIntegralInRange<size_t>(0, std::size(roleNumbers) - 1)], roleName(input));
    }
    model.rows.clear();
    const int rows = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < rows; ++i) {
        model.rows.append(newRow(input));
    }
}

// The rule: an empty text or no model lets every row through; otherwise the role numbers
// named exactly "display", "description" and "keywords" are looked up in the model's table
// (the last entry of a name in the table's order wins) while no "display" has been found,
// after the model resets (forgetting those found) and after it inserts rows while one is
// missing, and forgotten when the source model is replaced.
// With every option off a row passes when the display or the description text, or one
// keywords entry (or, for a value that is no list, its text), contains the filter text,
// ignoring case as QString's case-insensitive search does. With an option texts are compared
// case-folded (QString::toCaseFolded), with accents ignored after canonical decomposition
// without the nonspacing and enclosing marks of script Inherited, a NUL character matching
// nothing; with every word, the text
// is split on white space and each word must occur in one of those values (no word: every
// row passes). Ranked, the rows come by where the text matched (name equal, name start,
// start of a later word of the name, name, description, keyword; for a text of several
// words the better of the whole text's place and its weakest word's, the whole text first
// at one place), then by row.
struct Options {
    bool accents = false;
    bool words = false;
    bool ranked = false;

    bool any() const
    {
        return accents || words || ranked;
    }
};

QString withoutAccents(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    for (int i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        const bool mark = c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing;
        if (!(mark && c.script() == QChar::Script_Inherited)) {
            result.append(c);
        }
    }
    return result;
}

// With an option, texts are compared case-folded, code point by code point; a lone surrogate
// stays itself (QString::toCaseFolded() takes one for half of a pair with what follows).
QString folded(const QString &text, bool accents)
{
    const QString source = accents ? withoutAccents(text) : text;
    QString result;
    for (int i = 0; i < source.size(); ++i) {
        char32_t point = source.at(i).unicode();
        if (source.at(i).isHighSurrogate() && i + 1 < source.size() && source.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(source.at(i), source.at(i + 1));
            ++i;
        }
        const char32_t folded = QChar::toCaseFolded(point);
        if (QChar::requiresSurrogates(folded)) {
            result.append(QChar(QChar::highSurrogate(folded)));
            result.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            result.append(QChar(char16_t(folded)));
        }
    }
    return result;
}

struct Values {
    QString display;
    QString description;
    QStringList keywords;
};

bool contains(const QString &value, const QString &filter)
{
    return value.indexOf(filter, 0, Qt::CaseInsensitive) != -1;
}

// 0 to 5 as listed above; -1: no match. Values and needle are folded.
int place(const Values &values, const QString &needle)
{
    if (values.display == needle) {
        return 0;
    }
    if (values.display.startsWith(needle)) {
        return 1;
    }
    for (int at = 1; at < values.display.size(); ++at) {
        if (!values.display.at(at - 1).isLetterOrNumber() && values.display.mid(at).startsWith(needle)) {
            return 2;
        }
    }
    if (values.display.contains(needle)) {
        return 3;
    }
    if (values.description.contains(needle)) {
        return 4;
    }
    for (const QString &keyword : values.keywords) {
        if (keyword.contains(needle)) {
            return 5;
        }
    }
    return -1;
}

struct Rule {
    int display = -1;
    int description = -1;
    int keywords = -1;
    bool stale = false;

    void forget()
    {
        display = description = keywords = -1;
        stale = false;
    }

    void inserted()
    {
        stale = stale || display == -1 || description == -1 || keywords == -1;
    }

    void lookUp(const QHash<int, QByteArray> &names)
    {
        stale = false;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.value() == QByteArrayLiteral("display")) {
                display = it.key();
            } else if (it.value() == QByteArrayLiteral("description")) {
                description = it.key();
            } else if (it.value() == QByteArrayLiteral("keywords")) {
                keywords = it.key();
            }
        }
    }

    bool accepts(const QAbstractItemModel &model, int row, const QString &filter) const
    {
        const QModelIndex index = model.index(row, 0);
        if (display != -1 && contains(model.data(index, display).toString(), filter)) {
            return true;
        }
        if (description != -1 && contains(model.data(index, description).toString(), filter)) {
            return true;
        }
        if (keywords == -1) {
            return false;
        }
        const QStringList list = model.data(index, keywords).toStringList();
        if (list.isEmpty()) {
            return contains(model.data(index, keywords).toString(), filter);
        }
        for (const QString &entry : list) {
            if (contains(entry, filter)) {
                return true;
            }
        }
        return false;
    }

    Values values(const QAbstractItemModel &model, int row, bool accents) const
    {
        const auto fold = [accents](const QString &text) {
            return folded(text, accents);
        };
        const QModelIndex index = model.index(row, 0);
        Values result;
        if (display != -1) {
            result.display = fold(model.data(index, display).toString());
        }
        if (description != -1) {
            result.description = fold(model.data(index, description).toString());
        }
        if (keywords != -1) {
            const QVariant value = model.data(index, keywords);
            QStringList list = value.toStringList();
            if (list.isEmpty()) {
                list.append(value.toString());
            }
            for (const QString &entry : list) {
                result.keywords.append(fold(entry));
            }
        }
        return result;
    }

    // The rank of a row, or -1 when it does not pass.
    int rank(const QAbstractItemModel &model, int row, const QString &filter, const Options &options) const
    {
        const QString text = folded(filter, options.accents);
        const QStringList words = options.words ? text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts) : QStringList{text};
        const Values values = this->values(model, row, options.accents);
        const int whole = place(values, words.join(QLatin1Char(' ')));
        if (words.size() < 2) {
            return whole < 0 ? -1 : 2 * whole;
        }
        int weakest = 0;
        for (const QString &word : words) {
            const int wordPlace = place(values, word);
            if (wordPlace < 0) {
                return whole < 0 ? -1 : 2 * whole;
            }
            weakest = std::max(weakest, wordPlace);
        }
        return whole < 0 ? 2 * weakest + 1 : std::min(2 * whole, 2 * weakest + 1);
    }

    std::vector<int> rows(const QAbstractItemModel *model, const QString &filter, const Options &options)
    {
        std::vector<int> accepted;
        if (!model) {
            return accepted;
        }
        if (!filter.isEmpty() && model->rowCount() > 0 && (display == -1 || stale)) {
            lookUp(model->roleNames());
        }
        const QString text = folded(filter, options.accents);
        const bool noWords =
            options.any() && (options.words ? text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).isEmpty() : text.isEmpty());
        // With an option, a NUL character, which keeps a row's values apart, matches nothing.
        if (options.any() && !noWords && text.contains(QChar(0))) {
            return accepted;
        }
        std::vector<std::pair<int, int>> ranked;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (filter.isEmpty() || noWords) {
                ranked.emplace_back(0, row);
            } else if (!options.any()) {
                if (accepts(*model, row, filter)) {
                    ranked.emplace_back(0, row);
                }
            } else {
                const int place = rank(*model, row, filter, options);
                if (place >= 0) {
                    ranked.emplace_back(options.ranked ? place : 0, row);
                }
            }
        }
        std::sort(ranked.begin(), ranked.end());
        for (const auto &entry : ranked) {
            accepted.push_back(entry.second);
        }
        return accepted;
    }
};

class Run
{
public:
    explicit Run(FuzzedDataProvider &input)
        : m_input(input)
    {
        QObject::connect(&m_proxy, &QAbstractProxyModel::sourceModelChanged, [this] {
            m_rule.forget();
        });
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        replaceSource();
        m_proxy.setFilterText(text(m_input, 3));
    }

    ~Run()
    {
        m_proxyTester.reset();
        m_sourceTester.reset();
        m_proxy.setSourceModel(nullptr);
    }

    void step()
    {
        switch (m_input.ConsumeIntegralInRange(0, 10)) {
        case 0:
            m_proxy.setFilterText(text(m_input, 3));
            break;
        case 9:
            switch (m_input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                m_options.accents = m_input.ConsumeBool();
                m_proxy.setIgnoreAccents(m_options.accents);
                break;
            case 1:
                m_options.words = m_input.ConsumeBool();
                m_proxy.setMatchAllWords(m_options.words);
                break;
            default:
                m_options.ranked = m_input.ConsumeBool();
                m_proxy.setSortByRelevance(m_options.ranked);
                break;
            }
            break;
        case 1:
            if (m_source) {
                const int row = m_input.ConsumeIntegralInRange(0, int(m_source->rows.size()));
                const int count = m_input.ConsumeIntegralInRange(1, 3);
                m_source->beginInsertRows(QModelIndex(), row, row + count - 1);
                for (int i = 0; i < count; ++i) {
                    m_source->rows.insert(row, newRow(m_input));
                }
                m_source->endInsertRows();
                m_rule.inserted();
            }
            break;
        case 2:
            if (m_source && !m_source->rows.isEmpty()) {
                const int row = m_input.ConsumeIntegralInRange(0, int(m_source->rows.size()) - 1);
                const int count = m_input.ConsumeIntegralInRange(1, int(m_source->rows.size()) - row);
                m_source->beginRemoveRows(QModelIndex(), row, row + count - 1);
                m_source->rows.remove(row, count);
                m_source->endRemoveRows();
            }
            break;
        case 3:
            if (m_source && !m_source->rows.isEmpty()) {
                const int row = m_input.ConsumeIntegralInRange(0, int(m_source->rows.size()) - 1);
                const int role = roleNumbers[m_input.ConsumeIntegralInRange<size_t>(0, std::size(roleNumbers) - 1)];
                m_source->rows[row].insert(role, value(m_input, role == Qt::DisplayRole));
                const QModelIndex index = m_source->index(row, 0);
                // With and without naming the role that changed.
                Q_EMIT m_source->dataChanged(index, index, m_input.ConsumeBool() ? QVector<int>{role} : QVector<int>());
            }
            break;
        case 4:
            if (m_source && m_source->rows.size() > 1) {
                const int from = m_input.ConsumeIntegralInRange(0, int(m_source->rows.size()) - 1);
                int to = m_input.ConsumeIntegralInRange(0, int(m_source->rows.size()));
                if (to == from || to == from + 1) {
                    break;
                }
                m_source->beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
                m_source->rows.move(from, to > from ? to - 1 : to);
                m_source->endMoveRows();
            }
            break;
        case 5:
            // A reset may bring another role table: the role numbers are looked up again.
            if (m_source) {
                m_source->beginResetModel();
                fill(*m_source, m_input);
                m_source->endResetModel();
                m_rule.forget();
            }
            break;
        case 6:
            replaceSource();
            break;
        case 10:
            // "Everything changed" as QML writes it, which on an empty model is no range, and
            // a range from a row before the first; the tester of the source would object.
            if (m_source) {
                m_sourceTester.reset();
                const int last = int(m_source->rows.size()) - 1;
                const QModelIndex top = m_input.ConsumeBool() ? m_source->index(0, 0) : m_source->rawIndex(-m_input.ConsumeIntegralInRange(1, 5), 0);
                Q_EMIT m_source->dataChanged(top, m_source->index(last, 0));
                m_sourceTester = std::make_unique<QAbstractItemModelTester>(m_source.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            }
            break;
        case 7:
            // Deleted under the proxy, without setSourceModel.
            m_sourceTester.reset();
            m_source.reset();
            break;
        default:
            m_sourceTester.reset();
            m_proxy.setSourceModel(nullptr);
            m_source.reset();
            break;
        }
    }

    void check()
    {
        const QString filter = m_proxy.filterText();
        const std::vector<int> expected = m_rule.rows(m_proxy.sourceModel(), filter, m_options);
        bool same = m_proxy.rowCount() == int(expected.size());
        for (int row = 0; same && row < int(expected.size()); ++row) {
            same = m_proxy.mapRowToSource(row) == expected[row];
        }
        same = same && m_proxy.mapRowToSource(-1) == -1 && m_proxy.mapRowToSource(m_proxy.rowCount()) == -1;
        same = same && m_proxy.count() == m_proxy.rowCount();
        if (same) {
            return;
        }
        std::fprintf(stderr,
                     "filter \"%s\", options %d%d%d, source rows %d, role numbers %d %d %d\n",
                     qPrintable(filter),
                     int(m_options.accents),
                     int(m_options.words),
                     int(m_options.ranked),
                     m_source ? m_source->rowCount(QModelIndex()) : -1,
                     m_rule.display,
                     m_rule.description,
                     m_rule.keywords);
        std::fprintf(stderr, "filter units:");
        for (const QChar c : filter) {
            std::fprintf(stderr, " %04x", c.unicode());
        }
        std::fprintf(stderr, "\n");
        for (int row = 0; m_source && row < m_source->rowCount(QModelIndex()); ++row) {
            std::fprintf(stderr, "row %d:", row);
            for (auto it = m_source->rows.at(row).cbegin(); it != m_source->rows.at(row).cend(); ++it) {
                std::fprintf(stderr, " [%d] %s", it.key(), it.value().typeName());
                for (const QChar c : it.value().toString()) {
                    std::fprintf(stderr, " %04x", c.unicode());
                }
            }
            std::fprintf(stderr, "\n");
        }
        std::fprintf(stderr, "the rule accepts:");
        for (int row : expected) {
            std::fprintf(stderr, " %d", row);
        }
        std::fprintf(stderr, "\nthe proxy holds: ");
        for (int row = 0; row < m_proxy.rowCount(); ++row) {
            std::fprintf(stderr, " %d", m_proxy.mapRowToSource(row));
        }
        std::fprintf(stderr, "\n");
        std::abort();
    }

private:
    void replaceSource()
    {
        auto next = std::make_unique<SourceModel>();
        fill(*next, m_input);
        m_sourceTester.reset();
        m_proxy.setSourceModel(next.get());
        m_source = std::move(next);
        m_sourceTester = std::make_unique<QAbstractItemModelTester>(m_source.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    FuzzedDataProvider &m_input;
    Rule m_rule;
    Options m_options;
    std::unique_ptr<SourceModel> m_source;
    SmartFilterModel m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
    std::unique_ptr<QAbstractItemModelTester> m_sourceTester;
};
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application)
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Run run(input);
    run.check();
    for (int steps = 0; steps < 48 && input.remaining_bytes() > 0; ++steps) {
        run.step();
        run.check();
    }
    return 0;
}
