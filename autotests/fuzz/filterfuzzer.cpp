// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// SmartFilterModel over a small source model that the input shapes: its role-name table
// (duplicate names and near misses of "display", "description" and "keywords" included), values
// of every kind, a filter text, and a sequence of edits (insert, remove, move, change, reset,
// replace or delete the model, new filter text). After every step the proxy's rows must be
// exactly those that the rule, written out plainly below, accepts; QAbstractItemModelTester
// watches both models. A difference, a tester complaint or a crash ends the run.

#include "smartfiltermodel.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QCoreApplication>
#include <QUrl>

#include <fuzzer/FuzzedDataProvider.h>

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
    // Few letters, so that texts often contain each other; case pairs and non-ASCII ones.
    static const QChar letters[] = {u'a', u'b', u'A', u'B', u' ', u'-', u'\u00e9', u'\u00c9', u'\u00df', u'\u0130', u'i'};
    QString result;
    const int length = input.ConsumeIntegralInRange(0, maxLength);
    for (int i = 0; i < length; ++i) {
        result.append(letters[input.ConsumeIntegralInRange<size_t>(0, std::size(letters) - 1)]);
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
// and kept until the source model is replaced; a row passes when the display or the
// description text, or one keywords entry (or, for a value that is no list, its text),
// contains the filter text, ignoring case.
struct Rule {
    int display = -1;
    int description = -1;
    int keywords = -1;

    void forget()
    {
        display = description = keywords = -1;
    }

    void lookUp(const QHash<int, QByteArray> &names)
    {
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

    static bool contains(const QString &value, const QString &filter)
    {
        return value.indexOf(filter, 0, Qt::CaseInsensitive) != -1;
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

    std::vector<int> rows(const QAbstractItemModel *model, const QString &filter)
    {
        std::vector<int> accepted;
        if (!model) {
            return accepted;
        }
        if (!filter.isEmpty() && model->rowCount() > 0 && display == -1) {
            lookUp(model->roleNames());
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            if (filter.isEmpty() || accepts(*model, row, filter)) {
                accepted.push_back(row);
            }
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
        switch (m_input.ConsumeIntegralInRange(0, 8)) {
        case 0:
            m_proxy.setFilterText(text(m_input, 3));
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
            // A reset may bring another role table: the role numbers found stay in use.
            if (m_source) {
                m_source->beginResetModel();
                fill(*m_source, m_input);
                m_source->endResetModel();
            }
            break;
        case 6:
            replaceSource();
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
        const std::vector<int> expected = m_rule.rows(m_proxy.sourceModel(), filter);
        bool same = m_proxy.rowCount() == int(expected.size());
        for (int row = 0; same && row < int(expected.size()); ++row) {
            same = m_proxy.mapRowToSource(row) == expected[row];
        }
        same = same && m_proxy.mapRowToSource(-1) == -1 && m_proxy.mapRowToSource(m_proxy.rowCount()) == -1;
        if (same) {
            return;
        }
        std::fprintf(stderr,
                     "filter \"%s\", source rows %d, role numbers %d %d %d\n",
                     qPrintable(filter),
                     m_source ? m_source->rowCount(QModelIndex()) : -1,
                     m_rule.display,
                     m_rule.description,
                     m_rule.keywords);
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
