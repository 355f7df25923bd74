// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The rows a sorting proxy holds back while a listing arrives, over a model that appends its
// rows as KDirModel does, with batches that come as fast or as slowly as the case needs.

#include "../directory-plugin/heldrows.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

namespace
{
/// A proxy sorted by name that refuses the rows its HeldRows holds, as DirModel does.
class HoldingProxy : public QSortFilterProxyModel
{
public:
    explicit HoldingProxy(QStandardItemModel *source)
        : m_heldRows([this] {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
            invalidateRowsFilter();
#else
            invalidateFilter();
#endif
        })
    {
        m_heldRows.follow(source, this);
        setSourceModel(source);
        sort(0);
    }

    HeldRows &heldRows()
    {
        return m_heldRows;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        return !m_heldRows.holds(sourceRow, sourceParent) && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }

private:
    HeldRows m_heldRows;
};

// Names in no order, as a listing sends them.
QString entryName(int number)
{
    return QStringLiteral("entry-%1").arg((number * 7919) % 100003, 6, 10, QLatin1Char('0'));
}

void appendBatch(QStandardItemModel &source, int count)
{
    QList<QStandardItem *> items;
    const int first = source.rowCount();
    for (int i = 0; i < count; ++i) {
        items.append(new QStandardItem(entryName(first + i)));
    }
    // One insertion for the whole batch, as KDirModel makes.
    source.invisibleRootItem()->appendRows(items);
}

bool inOrder(const QAbstractItemModel &model)
{
    for (int row = 1; row < model.rowCount(); ++row) {
        if (!(model.index(row - 1, 0).data().toString() < model.index(row, 0).data().toString())) {
            return false;
        }
    }
    return true;
}
}

class HeldRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldUntilStopped();
    void watermarkFollowsChanges_data();
    void watermarkFollowsChanges();
    void releaseKeepsHolding();
    void slowListingShownAsItComes();
    void fastListingWaits();
};

void HeldRowsTest::heldUntilStopped()
{
    QStandardItemModel source;
    HoldingProxy proxy(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.heldRows().start();
    QVERIFY(proxy.heldRows().isHolding());

    // The first batch into an empty model is shown, later ones are held.
    appendBatch(source, 5);
    QCOMPARE(proxy.rowCount(), 5);
    appendBatch(source, 7);
    appendBatch(source, 9);
    QCOMPARE(proxy.rowCount(), 5);
    QCOMPARE(proxy.heldRows().heldCount(), 16);

    proxy.heldRows().stop();
    QVERIFY(!proxy.heldRows().isHolding());
    QCOMPARE(proxy.rowCount(), 21);
    QCOMPARE(proxy.heldRows().heldCount(), 0);
    QVERIFY(inOrder(proxy));
    // Not holding, every batch is shown at once.
    appendBatch(source, 4);
    QCOMPARE(proxy.rowCount(), 25);
    QVERIFY(inOrder(proxy));
}

void HeldRowsTest::watermarkFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    // After the change: rows shown and held, then after stop() all rows.
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("held");

    // 6 rows shown (the first batch), 4 held, before the change.
    QTest::newRow("shown row removed") << QStringLiteral("remove shown") << 5 << 4;
    QTest::newRow("held row removed") << QStringLiteral("remove held") << 6 << 3;
    QTest::newRow("rows across the watermark removed") << QStringLiteral("remove across") << 4 << 2;
    QTest::newRow("row inserted among the shown") << QStringLiteral("insert shown") << 7 << 4;
    QTest::newRow("reset") << QStringLiteral("reset") << 3 << 4;
}

void HeldRowsTest::watermarkFollowsChanges()
{
    QFETCH(QString, change);
    QFETCH(int, shown);
    QFETCH(int, held);

    QStandardItemModel source;
    HoldingProxy proxy(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.heldRows().start();
    appendBatch(source, 6);
    appendBatch(source, 4);
    QCOMPARE(proxy.rowCount(), 6);

    if (change == QLatin1String("remove shown")) {
        source.removeRows(2, 1);
    } else if (change == QLatin1String("remove held")) {
        source.removeRows(7, 1);
    } else if (change == QLatin1String("remove across")) {
        source.removeRows(4, 4);
    } else if (change == QLatin1String("insert shown")) {
        source.insertRow(0, new QStandardItem(QStringLiteral("inserted")));
    } else {
        // A new listing: its first batch is shown, later ones held.
        source.clear();
        appendBatch(source, 3);
        appendBatch(source, 4);
    }
    QCOMPARE(proxy.rowCount(), shown);
    QCOMPARE(proxy.heldRows().heldCount(), held);
    QVERIFY(inOrder(proxy));

    proxy.heldRows().stop();
    QCOMPARE(proxy.rowCount(), source.rowCount());
    QVERIFY(inOrder(proxy));
}

void HeldRowsTest::releaseKeepsHolding()
{
    QStandardItemModel source;
    HoldingProxy proxy(&source);
    proxy.heldRows().start();
    appendBatch(source, 3);
    appendBatch(source, 3);
    proxy.heldRows().release();
    QCOMPARE(proxy.rowCount(), 6);
    QVERIFY(proxy.heldRows().isHolding());
    appendBatch(source, 3);
    QCOMPARE(proxy.rowCount(), 6);
    proxy.heldRows().stop();
    QCOMPARE(proxy.rowCount(), 9);
    QVERIFY(inOrder(proxy));
}

void HeldRowsTest::slowListingShownAsItComes()
{
    QStandardItemModel source;
    HoldingProxy proxy(&source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.heldRows().start();
    appendBatch(source, 20);
    // A few rows every 50 ms, as a remote folder sends them.
    QTimer batches;
    connect(&batches, &QTimer::timeout, this, [&source] {
        appendBatch(source, 5);
    });
    batches.start(50);
    // Within a few ticks the held rows are shown while the listing goes on.
    QTRY_VERIFY_WITH_TIMEOUT(proxy.rowCount() > 20, 3000);
    QVERIFY(proxy.heldRows().isHolding());
    QVERIFY(inOrder(proxy));
    const int shown = proxy.rowCount();
    QTRY_VERIFY_WITH_TIMEOUT(proxy.rowCount() > shown, 3000);
    batches.stop();
    proxy.heldRows().stop();
    QCOMPARE(proxy.rowCount(), source.rowCount());
    QVERIFY(inOrder(proxy));
}

void HeldRowsTest::fastListingWaits()
{
    QStandardItemModel source;
    HoldingProxy proxy(&source);
    proxy.heldRows().start();
    appendBatch(source, 20);
    // As many rows as a big local folder has, in a moment: putting them in place now would
    // cost more than a small share of the time they waited, and cost as much again for the
    // next batches.
    for (int batch = 0; batch < 100; ++batch) {
        appendBatch(source, 200);
    }
    QTest::qWait(1200);
    QCOMPARE(proxy.rowCount(), 20);
    proxy.heldRows().stop();
    QCOMPARE(proxy.rowCount(), 20020);
    QVERIFY(inOrder(proxy));
}

QTEST_GUILESS_MAIN(HeldRowsTest)

#include "heldrowstest.moc"
