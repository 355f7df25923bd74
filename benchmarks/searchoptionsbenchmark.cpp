// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "searchoptionsbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"
#include "filterbenchmark.h"
#include "remapfloormodel.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSortFilterProxyModel>

#include <malloc.h>

#include <cstdio>
#include <memory>

namespace
{
// The same matching as ignoreAccents + matchAllWords, the way a theme would write it: folded
// by normalize("NFD") without the combining diacritics, lower case, every word in some role.
constexpr const char callbackQml[] = R"(
import QtQml 2.15
import org.kde.kitemmodels 1.0
KSortFilterProxyModel {
    id: proxy
    sourceModel: applications
    property string foldedFor
    property var words: []
    function fold(text) {
        return String(text).normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
    }
    filterRowCallback: function(row, parent) {
        if (proxy.filterString !== foldedFor) {
            foldedFor = proxy.filterString;
            words = fold(foldedFor).split(/\s+/).filter(function(word) { return word.length > 0; });
        }
        if (words.length === 0)
            return true;
        const index = applications.index(row, 0, parent);
        const display = fold(applications.data(index, 0));
        const description = fold(applications.data(index, 257));
        const keywords = applications.data(index, 258);
        const folded = [];
        for (let i = 0; i < keywords.length; ++i)
            folded.push(fold(keywords[i]));
        for (let w = 0; w < words.length; ++w) {
            const word = words[w];
            if (display.indexOf(word) !== -1 || description.indexOf(word) !== -1)
                continue;
            let found = false;
            for (let i = 0; i < folded.length && !found; ++i)
                found = folded[i].indexOf(word) !== -1;
            if (!found)
                return false;
        }
        return true;
    }
}
)";

// Whole thousands only: 20000 gives "20k", and a remainder is dropped, so 1500 would give "1k".
QString rowsLabel(int rows)
{
    return QStringLiteral("%1k").arg(rows / 1000);
}

// The allocator counts for the whole process, so one reading says little. Callers subtract two
// readings, and whatever else was allocated in between is part of the difference.
qint64 allocatedBytes()
{
    return qint64(mallinfo2().uordblks);
}
}

SearchOptionsBenchmark::SearchOptionsBenchmark(QQmlEngine &engine, BenchReport &report)
    : m_engine(engine)
    , m_report(report)
{
}

void SearchOptionsBenchmark::run()
{
    constexpr double none = BenchReport::noTarget;
    runWorkload(ApplicationListModel::generate(1000), none, none, none, 0.5);
    // The targets are ratios of times. Accents + words may take 1.2 times the filter without
    // options and 1.2 times the remap floor, ranking may take 2.0 times the filter without
    // options, and ranking against the JavaScript callback aims at half its time. The 1,000 rows
    // above keep only that last target.
    runWorkload(ApplicationListModel::generate(20000), 1.2, 1.2, 2.0, 0.5);
    measureMemory(20000);
}

// Puts every filter over one source model, types the same texts into each and reports the medians
// in pairs. If a SmartFilterModel does not load or the contest fails, a note replaces the rows. A
// callback filter that does not load costs only its own comparison.
void SearchOptionsBenchmark::runWorkload(const QVector<ApplicationListModel::Application> &applications,
                                         double wordsTarget,
                                         double remapTarget,
                                         double rankedTarget,
                                         double callbackTarget)
{
    const QString rows = rowsLabel(applications.size());
    const QStringList texts = FilterBenchmark::keystrokes();
    std::fprintf(stderr, "corvanta-bench: search options, %s rows\n", qPrintable(rows));

    // Declared before the context and the filters, so it is destroyed after them. The QML below
    // finds it under the name "applications", which is why the context property has to be set
    // before create() is called.
    ApplicationListModel model(applications);
    QQmlContext context(m_engine.rootContext());
    context.setContextProperty(QStringLiteral("applications"), &model);

    QString error;
    // All filters share one error string, which the notes below quote.
    const auto create = [&](const QByteArray &qml) {
        return std::unique_ptr<QObject>(BenchSupport::createQml(m_engine, qml, &context, &error));
    };
    const std::unique_ptr<QObject> plain = create("import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications }");
    const std::unique_ptr<QObject> words =
        create("import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications; ignoreAccents: true; matchAllWords: true }");
    const std::unique_ptr<QObject> ranked = create(
        "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications; ignoreAccents: true; matchAllWords: true; "
        "sortByRelevance: true }");
    if (!plain || !words || !ranked) {
        m_report.addNote(QStringLiteral("search options, %1 rows: SmartFilterModel did not load: %2").arg(rows, error.trimmed()));
        return;
    }
    // Optional, since it needs the org.kde.kitemmodels module at run time. A null pointer here
    // keeps callbackIndex at -1 further down.
    const std::unique_ptr<QObject> callback = create(callbackQml);
    if (!callback) {
        m_report.addNote(QStringLiteral("search options, %1 rows: the callback filter did not load: %2").arg(rows, error.trimmed()));
    }

    // typeInto() gets one of these for each filter. After the contest the last three are compared
    // to see whether the filters agree.
    QVector<int> plainCounts;
    QVector<int> wordsCounts;
    QVector<int> rankedCounts;
    QVector<int> callbackCounts;

    // What Qt's proxy spends on the rows that accents + words keep, which are not the rows that
    // the filter without options keeps: each filter's answers, taken from it beforehand.
    const auto answersOf = [&](QObject *filter) {
        QVector<QVector<bool>> answers;
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(filter);
        for (const QString &text : texts) {
            QQmlProperty(filter, QStringLiteral("filterText")).write(text);
            // Starts with every row rejected and then marks those the proxy shows. If a text keeps
            // only source rows 3 and 7, just step[3] and step[7] become true.
            QVector<bool> step(model.rowCount(), false);
            for (int row = 0; row < proxy->rowCount(); ++row) {
                // The answers are looked up by source row later, and a proxy row has another
                // number as soon as a row before it is filtered out, so it is mapped back first.
                step[proxy->mapToSource(proxy->index(row, 0)).row()] = true;
            }
            answers.append(step);
        }
        return answers;
    };
    // The answers are taken here, before the contest, so the floor's figure holds no matching
    // work. Until timeSteps() picks a step, the floor model accepts every row.
    RemapFloorModel wordsRemap;
    wordsRemap.setAnswers(answersOf(words.get()));
    wordsRemap.setSourceModel(&model);
    RemapFloorModel plainRemap;
    plainRemap.setAnswers(answersOf(plain.get()));
    plainRemap.setSourceModel(&model);

    // The first keystroke of the warm-up round folds every row; the figures are of typing after that.
    Contest contest;
    const int plainIndex = contest.add(QStringLiteral("SmartFilterModel, no option"), [&] {
        return BenchSupport::typeInto(plain.get(), "filterText", texts, plainCounts);
    });
    const int wordsIndex = contest.add(QStringLiteral("accents + words"), [&] {
        return BenchSupport::typeInto(words.get(), "filterText", texts, wordsCounts);
    });
    const int rankedIndex = contest.add(QStringLiteral("accents + words + ranking"), [&] {
        return BenchSupport::typeInto(ranked.get(), "filterText", texts, rankedCounts);
    });
    const int wordsRemapIndex = contest.add(QStringLiteral("remap floor: precomputed answers"), [&] {
        return wordsRemap.timeSteps(int(texts.size()));
    });
    const int plainRemapIndex = contest.add(QStringLiteral("remap floor, no option's answers"), [&] {
        return plainRemap.timeSteps(int(texts.size()));
    });
    // Stays -1 when there is no callback filter, so each use of the index is guarded by a test for
    // 0 or more.
    int callbackIndex = -1;
    if (callback) {
        callbackIndex = contest.add(QStringLiteral("KSortFilterProxyModel, JS accents + words"), [&] {
            return BenchSupport::typeInto(callback.get(), "filterString", texts, callbackCounts);
        });
    }
    // Accents + words meets two baselines: the filter without options shows what the options cost,
    // and the remap floor shows how much of the time Qt's proxy would spend anyway on the same
    // rows.
    contest.compare(wordsIndex, plainIndex, wordsTarget);
    contest.compare(wordsIndex, wordsRemapIndex, remapTarget);
    contest.compare(rankedIndex, plainIndex, rankedTarget);
    if (callbackIndex >= 0) {
        contest.compare(rankedIndex, callbackIndex, callbackTarget);
    }
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("search options, %1 rows: a run failed").arg(rows));
        return;
    }
    // The times compare like with like only if the filters keep the same rows. Ranking should
    // change the order and not the number, so the counts have to be equal after each text. A
    // difference adds a note, and the figures are still reported.
    if (wordsCounts != rankedCounts || (callbackIndex >= 0 && callbackCounts != wordsCounts)) {
        m_report.addNote(QStringLiteral("search options, %1 rows: the accents + words filters disagree on the row counts").arg(rows));
    }

    // What folding costs: the first keystroke of a new filter folds every row, a later one does not.
    const QByteArray rankedQml =
        "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications; ignoreAccents: true; matchAllWords: true; "
        "sortByRelevance: true }";
    const auto firstKey = [&](QObject *filter) {
        QQmlProperty text(filter, QStringLiteral("filterText"));
        QElapsedTimer timer;
        timer.start();
        text.write(texts.first());
        // Asked for inside the timed span, so that any mapping the proxy has put off until now is
        // counted.
        const int shown = qobject_cast<QAbstractItemModel *>(filter)->rowCount();
        const qint64 elapsed = timer.nsecsElapsed();
        // Clears the text once the clock has been read, so the next call on the same filter starts
        // from an empty text again.
        text.write(QString());
        return shown >= 0 ? elapsed : -1;
    };
    Contest folding;
    const int freshIndex = folding.add(QStringLiteral("first keystroke of a new filter"), [&] {
        // A new object for each repetition, because a filter that has been used once has its rows
        // folded already. Creating it is not timed, as the clock starts inside firstKey().
        const std::unique_ptr<QObject> fresh = create(rankedQml);
        return fresh ? firstKey(fresh.get()) : -1;
    });
    const int laterIndex = folding.add(QStringLiteral("the same keystroke, rows folded"), [&] {
        return firstKey(ranked.get());
    });
    // A failure in this second contest leaves out only this row; the figures of the first contest
    // are still added below.
    if (folding.run()) {
        m_report.add(QStringLiteral("filter %1, all options, first keystroke").arg(rows),
                     folding.median(freshIndex),
                     folding.name(laterIndex),
                     folding.median(laterIndex),
                     BenchReport::Nanoseconds,
                     BenchReport::noTarget,
                     folding.repetitions());
    }

    // Takes the baseline's label from the contest, so the report shows the name under which that
    // contestant was added. It reads only the main contest, not the folding one.
    const auto add = [&](const QString &workload, int ours, int other, double target) {
        m_report.add(workload, contest.median(ours), contest.name(other), contest.median(other), BenchReport::Nanoseconds, target, contest.repetitions());
    };
    add(QStringLiteral("filter %1, accents + words").arg(rows), wordsIndex, plainIndex, wordsTarget);
    add(QStringLiteral("filter %1, accents + words").arg(rows), wordsIndex, wordsRemapIndex, remapTarget);
    // Words keep rows the whole text would not ("text e"), which come back in many ranges when
    // the text is cleared: Qt's remapping, not the search, makes most of the difference.
    m_report.addNote(QStringLiteral("search options, %1 rows: Qt's remapping alone (remap floor) costs %2 ms for the accents + words row sets and %3 "
                                    "ms for the no-option row sets (x%4)")
                         .arg(rows)
                         .arg(contest.median(wordsRemapIndex) / 1e6, 0, 'f', 1)
                         .arg(contest.median(plainRemapIndex) / 1e6, 0, 'f', 1)
                         .arg(double(contest.median(wordsRemapIndex)) / double(contest.median(plainRemapIndex)), 0, 'f', 2));
    add(QStringLiteral("filter %1, accents + words + ranking").arg(rows), rankedIndex, plainIndex, rankedTarget);
    if (callbackIndex >= 0) {
        add(QStringLiteral("filter %1, accents + words + ranking").arg(rows), rankedIndex, callbackIndex, callbackTarget);
    }
}

// Each filter is created, filled and destroyed within its own call of filterBytes(), so the second
// figure does not include the first filter. The source model stays alive throughout and is
// measured on its own.
void SearchOptionsBenchmark::measureMemory(int rows)
{
    // Heap in use before and after: the source's own strings, then what a filter adds to them.
    const qint64 start = allocatedBytes();
    ApplicationListModel model(ApplicationListModel::generate(rows));
    const qint64 sourceBytes = allocatedBytes() - start;

    QQmlContext context(m_engine.rootContext());
    context.setContextProperty(QStringLiteral("applications"), &model);
    const auto filterBytes = [&](const QByteArray &qml) -> qint64 {
        // Read before the filter is created, so the figure covers the QML object itself as well as
        // its folded rows and its mapping.
        const qint64 before = allocatedBytes();
        const std::unique_ptr<QObject> filter(BenchSupport::createQml(m_engine, qml, &context));
        if (!filter) {
            return -1;
        }
        // One keystroke that most rows match, so that nearly every row is mapped.
        QQmlProperty(filter.get(), QStringLiteral("filterText")).write(QStringLiteral("e"));
        // The result is not needed: the call makes the proxy build its mapping before the heap is
        // read.
        qobject_cast<QAbstractItemModel *>(filter.get())->rowCount();
        // Evaluated while the filter still exists; its memory is released only after the result
        // has been computed.
        return allocatedBytes() - before;
    };
    // run() has already created filters of this type on the same engine, so loading the module for
    // the first time is not charged to this figure.
    const qint64 plainBytes = filterBytes("import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications }");
    const qint64 foldedBytes = filterBytes(
        "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications; ignoreAccents: true; matchAllWords: true; "
        "sortByRelevance: true }");
    if (plainBytes < 0 || foldedBytes < 0) {
        m_report.addNote(QStringLiteral("search memory: SmartFilterModel did not load"));
        return;
    }
    const QString workload = QStringLiteral("filter %1, folded rows, heap").arg(rowsLabel(rows));
    // Dividing by 1024.0 keeps the fraction: 1536 bytes become 1.5 KiB. The last argument is 1
    // because the heap is measured once and not over repeated rounds.
    m_report
        .add(workload, foldedBytes / 1024.0, QStringLiteral("the source model's own heap"), sourceBytes / 1024.0, BenchReport::KiB, BenchReport::noTarget, 1);
    m_report
        .add(workload, foldedBytes / 1024.0, QStringLiteral("SmartFilterModel, no option"), plainBytes / 1024.0, BenchReport::KiB, BenchReport::noTarget, 1);
    // Without options the rows are kept folded too, if within the source's own heap.
    m_report.add(QStringLiteral("filter %1, no option, folded rows, heap").arg(rowsLabel(rows)),
                 plainBytes / 1024.0,
                 QStringLiteral("the source model's own heap"),
                 sourceBytes / 1024.0,
                 BenchReport::KiB,
                 1.0,
                 1);
}
