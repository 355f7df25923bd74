// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "filterbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"
#include "remapfloormodel.h"
#include "servicelistmodel.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Times text filters as a search text is typed key by key, over application lists of several
// sizes. A workload puts its source model into a QML context as "applications", loads the filters
// against that name, and works out with a plain loop which rows must stay for each text. The
// contestants are closures registered with a Contest, which runs them; afterwards their row counts
// are checked against the loop's and the medians go to the report. Peers that fail to load are
// left out, while a filter of our own that fails to load ends the workload with a note.
QStringList FilterBenchmark::keystrokes()
{
    // The empty text at the end brings all rows back, so that the next round starts from an
    // unfiltered model again. The workload labels spell out the number 7 and have to change along
    // with this list.
    return {QStringLiteral("t"),
            QStringLiteral("te"),
            QStringLiteral("tex"),
            QStringLiteral("text"),
            QStringLiteral("text "),
            QStringLiteral("text e"),
            QString()};
}

namespace
{
// A value that does not convert to a string becomes an empty one, which contains no typed text.
bool contains(const QVariant &value, const QString &text)
{
    return value.toString().contains(text, Qt::CaseInsensitive);
}

// The defaults are the role numbers of ApplicationListModel, which runWorkload() relies on by
// calling accepts() without roles. A model that numbers its roles otherwise needs rolesOf().
struct Roles {
    int display = Qt::DisplayRole;
    int description = ApplicationListModel::DescriptionRole;
    int keywords = ApplicationListModel::KeywordsRole;
};

Roles rolesOf(const QAbstractItemModel &model)
{
    // A name the model lacks becomes -1. Without that default, QHash::key() would return 0, which
    // is Qt::DisplayRole, and the display text would be searched in its place.
    const QHash<int, QByteArray> names = model.roleNames();
    return {names.key("display", -1), names.key("description", -1), names.key("keywords", -1)};
}

// The filter's decision without a proxy: the same reads and searches, first match wins.
bool accepts(const QAbstractItemModel &model, int row, const QString &text, const Roles &roles = Roles())
{
    // An empty text keeps the row before any value is read, so the cleared field costs the loops
    // no model access.
    if (text.isEmpty()) {
        return true;
    }
    const QModelIndex index = model.index(row, 0);
    // The description is read only if the name does not match, and the keywords only if neither
    // does. A change of this order changes how many reads the bare loop and ReadingFilter are
    // timed with.
    if (contains(model.data(index, roles.display), text) || contains(model.data(index, roles.description), text)) {
        return true;
    }
    const QVariant value = model.data(index, roles.keywords);
    // Keywords given as one string convert to a list with that single string, so "text;editor" is
    // searched whole by the loop below. A value that gives no list at all is tried as plain text
    // instead.
    const QStringList keywords = value.toStringList();
    if (keywords.isEmpty()) {
        return contains(value, text);
    }
    for (const QString &keyword : keywords) {
        // Keywords are tested one by one, so a match cannot span two of them: "text e" is not
        // found in the keywords "text" and "editor".
        if (keyword.contains(text, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The filter with no option as it was: every value read and searched anew for each text.
class ReadingFilter : public QSortFilterProxyModel
{
public:
    explicit ReadingFilter(const Roles &roles)
        : m_roles(roles)
    {
        setDynamicSortFilter(true);
    }

    void setText(const QString &text)
    {
        // The text has to be stored first, because invalidateFilter() calls filterAcceptsRow() for
        // the mapped rows at once. There is no shortcut for an unchanged text: setting the same
        // one again costs a full pass.
        m_text = text;
        invalidateFilter();
    }

protected:
    // The parent can be ignored because the sources are flat lists; accepts() looks up top-level
    // rows alone.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        Q_UNUSED(sourceParent)
        return accepts(*sourceModel(), sourceRow, m_text, m_roles);
    }

private:
    // Fixed at construction, so the source model set later has to be the one these roles were
    // taken from.
    Roles m_roles;
    QString m_text;
};

// Fills itself with the rows given as lists, "keywords" as one string (a ListModel turns a list
// into a nested model), "searchText" as ApplicationListModel has it.
constexpr const char listModelQml[] = R"(
import QtQuick 2.15
ListModel {
    function fill(names, descriptions, keywords, searchTexts) {
        for (var i = 0; i < names.length; ++i)
            append({display: names[i], description: descriptions[i], keywords: keywords[i], searchText: searchTexts[i]});
    }
}
)";

QString rowsLabel(int rows)
{
    // Only whole thousands are shortened: 20000 gives "20k", while 1500 stays "1500" and 999 stays
    // "999".
    return rows >= 1000 && rows % 1000 == 0 ? QStringLiteral("%1k").arg(rows / 1000) : QString::number(rows);
}

// Filters on the role named @p role. KItemModels 6 takes the role's name in filterRoleName; in
// KItemModels 5 filterRole took it (in 6 it is QSortFilterProxyModel's role number).
QByteArray oneRoleQml(const QByteArray &role)
{
    const QByteArray roleProperty = QT_VERSION_MAJOR >= 6 ? "filterRoleName" : "filterRole";
    // The source is found by the name "applications" when the object is created, so the context
    // property has to be set before this text is loaded. The role is pasted in unescaped and must
    // be a plain name.
    return "import QtQml 2.15\nimport org.kde.kitemmodels 1.0\nKSortFilterProxyModel { sourceModel: applications; " + roleProperty + ": \"" + role
        + "\"; filterCaseSensitivity: Qt.CaseInsensitive }";
}

// The display role alone keeps other rows than a three-role filter: far fewer from the first
// key on, in fewer ranges, which Qt's proxy remaps for much less. On "searchText", which holds
// the three values, the peer keeps our rows and Qt's proxy does the same remapping for both.
QByteArray displayRoleQml()
{
    return oneRoleQml("display");
}

QByteArray allValuesRoleQml()
{
    return oneRoleQml("searchText");
}

// Covers all three roles as our filter does; role numbers are those of ApplicationListModel.
constexpr const char callbackQml[] = R"(
import QtQml 2.15
import org.kde.kitemmodels 1.0
KSortFilterProxyModel {
    id: proxy
    sourceModel: applications
    filterRowCallback: function(row, parent) {
        const text = proxy.filterString.toLowerCase();
        if (text.length === 0)
            return true;
        const index = applications.index(row, 0, parent);
        if (String(applications.data(index, 0)).toLowerCase().indexOf(text) !== -1)
            return true;
        if (String(applications.data(index, 257)).toLowerCase().indexOf(text) !== -1)
            return true;
        const keywords = applications.data(index, 258);
        for (let i = 0; i < keywords.length; ++i) {
            if (keywords[i].toLowerCase().indexOf(text) !== -1)
                return true;
        }
        return false;
    }
}
)";
}

// Keeps references and owns neither object, so the engine and the report have to outlive the
// benchmark.
FilterBenchmark::FilterBenchmark(QQmlEngine &engine, BenchReport &report)
    : m_engine(engine)
    , m_report(report)
{
}

void FilterBenchmark::run()
{
    constexpr double none = BenchReport::noTarget;
    // An empty label makes runWorkload() name the workload after its row count. Sizes without a
    // target are still measured and reported.
    runWorkload(QString(), ApplicationListModel::generate(1000), none, 0.1, none);
    runWorkload(QString(), ApplicationListModel::generate(20000), 1.1, 0.3, 1.2);
    runDefaultWorkloads(ApplicationListModel::generate(20000));
    runWorkload(QString(), ApplicationListModel::generate(100000), none, none, none);
    const QVector<ApplicationListModel::Application> installed = ApplicationListModel::installed();
    // What is installed depends on the machine, so an empty list is no failure: it leaves a note,
    // and the results gathered so far stand.
    if (installed.isEmpty()) {
        m_report.addNote(QStringLiteral("filter: no installed application found, the real list was skipped"));
        return;
    }
    runWorkload(QStringLiteral("%1 installed apps").arg(installed.size()), installed, none, none, none);
}

// The three targets are used twice, once for the contest's comparisons and once for the report's
// rows, so that both judge by the same numbers.
void FilterBenchmark::runWorkload(const QString &label,
                                  const QVector<ApplicationListModel::Application> &applications,
                                  double oneRoleTarget,
                                  double callbackTarget,
                                  double remapTarget)
{
    // With no label, 20000 applications give "filter 20k rows, 7 keystrokes"; a label takes the
    // place of the row count.
    const QString workload = QStringLiteral("filter %1, 7 keystrokes").arg(label.isEmpty() ? rowsLabel(applications.size()) + QStringLiteral(" rows") : label);
    const QStringList texts = keystrokes();
    std::fprintf(stderr, "corvanta-bench: %s\n", qPrintable(workload));

    // The model and the context are declared before the filters that use them. Locals are
    // destroyed in reverse order, so the filters go while their source still exists.
    ApplicationListModel model(applications);
    QQmlContext context(m_engine.rootContext());
    context.setContextProperty(QStringLiteral("applications"), &model);

    QString error;
    std::unique_ptr<QObject> ours(
        BenchSupport::createQml(m_engine, "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications }", &context, &error));
    // Every comparison here has our filter on one side, so without it there is nothing to measure.
    // A peer that does not load just drops out of the contest.
    if (!ours) {
        m_report.addNote(QStringLiteral("%1: SmartFilterModel did not load: %2").arg(workload, error.trimmed()));
        return;
    }
    std::unique_ptr<QObject> oneRole(BenchSupport::createQml(m_engine, displayRoleQml(), &context, &error));
    if (!oneRole) {
        m_report.addNote(QStringLiteral("%1: KSortFilterProxyModel did not load (is qml-module-org-kde-kitemmodels installed?)").arg(workload));
    }
    // This and the callback filter come from the same QML module as the display-role filter, so
    // they are not tried when that one failed. One note then covers the common cause.
    std::unique_ptr<QObject> allValues(oneRole ? BenchSupport::createQml(m_engine, allValuesRoleQml(), &context, &error) : nullptr);
    std::unique_ptr<QObject> callback(oneRole ? BenchSupport::createQml(m_engine, callbackQml, &context, &error) : nullptr);
    if (oneRole && !callback) {
        m_report.addNote(QStringLiteral("%1: the callback filter did not load: %2").arg(workload, error.trimmed()));
    }

    // Plain Qt doing the same job as the display-role peer: the same role and case rule, with no
    // QML in between. The row counts of the two are compared after the run.
    QSortFilterProxyModel qtProxy;
    qtProxy.setFilterRole(Qt::DisplayRole);
    qtProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    qtProxy.setSourceModel(&model);

    // The floors' answers, and what every three-role filter must agree with.
    QVector<QVector<bool>> answers;
    QVector<QVector<bool>> displayAnswers;
    QVector<int> expected;
    // One list of decisions is kept for each text, in typing order and indexed by source row, with
    // the number of accepted rows beside it. The display-role decisions are kept apart because
    // they accept fewer rows.
    for (const QString &text : texts) {
        QVector<bool> step(model.rowCount());
        QVector<bool> displayStep(model.rowCount());
        int count = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            step[row] = accepts(model, row, text);
            displayStep[row] = text.isEmpty() || contains(model.data(model.index(row, 0), Qt::DisplayRole), text);
            count += step[row] ? 1 : 0;
        }
        answers.append(step);
        displayAnswers.append(displayStep);
        expected.append(count);
    }
    RemapFloorModel remap;
    // The answers hold one list per text, as many as the steps asked of timeSteps() below.
    remap.setAnswers(answers);
    remap.setSourceModel(&model);
    // What Qt's proxy spends on the display-role filters' row sets: it is not the same work.
    RemapFloorModel displayRemap;
    displayRemap.setAnswers(displayAnswers);
    displayRemap.setSourceModel(&model);

    QVector<int> oursCounts;
    QVector<int> callbackCounts;
    QVector<int> oneRoleCounts;
    QVector<int> allValuesCounts;
    QVector<int> qtCounts;

    // The closures capture this function's locals by reference, so the contest must not outlive
    // them. Each returns nanoseconds, and a negative value stands for a run that failed.
    Contest contest;
    const int oursIndex = contest.add(QStringLiteral("SmartFilterModel"), [&] {
        return BenchSupport::typeInto(ours.get(), "filterText", texts, oursCounts);
    });
    // These stay at -1 for a peer that did not load. Comparisons, count checks and report rows all
    // test for that before they use an index.
    int oneRoleIndex = -1;
    int allValuesIndex = -1;
    int callbackIndex = -1;
    if (allValues) {
        allValuesIndex = contest.add(QStringLiteral("KSortFilterProxyModel, one role with the 3 values"), [&] {
            return BenchSupport::typeInto(allValues.get(), "filterString", texts, allValuesCounts);
        });
    }
    if (oneRole) {
        oneRoleIndex = contest.add(QStringLiteral("KSortFilterProxyModel, display role"), [&] {
            return BenchSupport::typeInto(oneRole.get(), "filterString", texts, oneRoleCounts);
        });
    }
    if (callback) {
        callbackIndex = contest.add(QStringLiteral("KSortFilterProxyModel, 3-role callback"), [&] {
            return BenchSupport::typeInto(callback.get(), "filterString", texts, callbackCounts);
        });
    }
    const int qtIndex = contest.add(QStringLiteral("QSortFilterProxyModel, fixed string"), [&] {
        // Cleared on each run, so that after any number of rounds the list holds the 7 counts of
        // the last one and can be compared with the others.
        qtCounts.clear();
        QElapsedTimer timer;
        timer.start();
        for (const QString &keystroke : texts) {
            qtProxy.setFilterFixedString(keystroke);
            // Asking for the row count belongs inside the timing: a proxy without a mapping yet
            // builds it on that call, and the work would otherwise escape the clock.
            qtCounts.append(qtProxy.rowCount());
        }
        return timer.nsecsElapsed();
    });
    const int loopIndex = contest.add(QStringLiteral("floor: bare loop, same reads"), [&] {
        QElapsedTimer timer;
        timer.start();
        int total = 0;
        for (const QString &keystroke : texts) {
            for (int row = 0, rows = model.rowCount(); row < rows; ++row) {
                total += accepts(model, row, keystroke) ? 1 : 0;
            }
        }
        const qint64 elapsed = timer.nsecsElapsed();
        // A count of rows is not negative, so this returns the elapsed time. The test gives the
        // sum a use, without which the loop's result would be dropped.
        return total >= 0 ? elapsed : -1;
    });
    const int remapIndex = contest.add(QStringLiteral("remap floor: precomputed answers"), [&] {
        return remap.timeSteps(int(texts.size()));
    });
    const int displayRemapIndex = contest.add(QStringLiteral("remap floor, display-role answers"), [&] {
        return displayRemap.timeSteps(int(texts.size()));
    });

    if (allValuesIndex >= 0) {
        contest.compare(oursIndex, allValuesIndex, oneRoleTarget);
    }
    if (callbackIndex >= 0) {
        contest.compare(oursIndex, callbackIndex, callbackTarget);
    }
    // This comparison needs no index check, as the remap floor is built from our own answers and
    // takes part in every workload.
    contest.compare(oursIndex, remapIndex, remapTarget);
    // The proxy's remapping grows with rows x changed ranges: at 100k rows one round takes a minute.
    contest.setWarmUp(applications.size() < 50000);
    // After a failed run neither counts nor medians are looked at, and the workload leaves just
    // its note.
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("%1: a run failed").arg(workload));
        return;
    }

    // Compares the counts of all texts at once, but not which rows were kept. A difference adds a
    // note and does not withhold the timings, so the note has to be read along with them.
    if (oursCounts != expected || (callbackIndex >= 0 && callbackCounts != expected) || (allValuesIndex >= 0 && allValuesCounts != expected)) {
        m_report.addNote(QStringLiteral("%1: row counts differ from the bare loop's").arg(workload));
    }
    // These two are held against each other and not against the expected counts, since searching
    // the name alone rightly keeps fewer rows.
    if (oneRoleIndex >= 0 && oneRoleCounts != qtCounts) {
        m_report.addNote(QStringLiteral("%1: the two display-role filters disagree").arg(workload));
    }

    const auto addRow = [&](int other, double target) {
        if (other < 0) {
            return;
        }
        // Each row sets our median against that of one other contestant, which is why our own time
        // recurs in every row of a workload.
        m_report.add(workload, contest.median(oursIndex), contest.name(other), contest.median(other), BenchReport::Nanoseconds, target, contest.repetitions());
    };
    addRow(allValuesIndex, oneRoleTarget);
    addRow(oneRoleIndex, BenchReport::noTarget);
    addRow(callbackIndex, callbackTarget);
    addRow(qtIndex, BenchReport::noTarget);
    addRow(loopIndex, BenchReport::noTarget);
    addRow(remapIndex, remapTarget);
    if (oneRoleIndex >= 0 && applications.size() >= 1000) {
        // The display-role filters keep other rows than a three-role filter, and Qt's remapping
        // costs follow the rows that come and go, not the test of a row.
        const double share = double(contest.median(remapIndex)) / double(contest.median(displayRemapIndex));
        // Medians are in nanoseconds, and dividing by 1e6 gives milliseconds. With 30 ms for the
        // three-role rows and 12 ms for the display-role rows the factor reads x2.50. Lists under
        // 1000 rows get no such note.
        m_report.addNote(QStringLiteral("%1: Qt's remapping alone (remap floor) costs %2 ms for the three-role row sets and %3 ms for the "
                                        "display-role row sets (x%4)")
                             .arg(workload)
                             .arg(contest.median(remapIndex) / 1e6, 0, 'f', 1)
                             .arg(contest.median(displayRemapIndex) / 1e6, 0, 'f', 1)
                             .arg(share, 0, 'f', 2));
    }
}

// The two sources are independent: when the ListModel does not load, the KService one is still
// measured.
void FilterBenchmark::runDefaultWorkloads(const QVector<ApplicationListModel::Application> &applications)
{
    // A source as cheap to read as QML's ListModel, which is one, and one as costly as a
    // model over KService.
    QString error;
    std::unique_ptr<QObject> list(BenchSupport::createQml(m_engine, listModelQml, nullptr, &error));
    if (!list) {
        m_report.addNote(QStringLiteral("default filter: the ListModel did not load: %1").arg(error.trimmed()));
    } else {
        // Four lists of equal length, where one index means one application throughout. fill()
        // takes its length from the names and reads the others at the same index.
        QStringList names;
        QStringList descriptions;
        QStringList keywords;
        QStringList searchTexts;
        for (const ApplicationListModel::Application &application : applications) {
            names.append(application.name);
            descriptions.append(application.comment);
            // The keywords "text" and "editor" become "text;editor". The separator keeps a typed
            // text from matching across two keywords, as in a real list.
            keywords.append(application.keywords.join(QLatin1Char(';')));
            searchTexts.append(ApplicationListModel::searchText(application.name, application.comment, application.keywords));
        }
        // A QML function takes its untyped parameters as QVariant, hence the Q_ARG types. The call
        // is direct within one thread, so the rows are there when the row count is read next.
        QMetaObject::invokeMethod(list.get(),
                                  "fill",
                                  Q_ARG(QVariant, names),
                                  Q_ARG(QVariant, descriptions),
                                  Q_ARG(QVariant, keywords),
                                  Q_ARG(QVariant, searchTexts));
        runDefaultWorkload(QStringLiteral("ListModel"), *qobject_cast<QAbstractItemModel *>(list.get()));
    }
    // The folder is deleted with this object. It is declared before the service model so that it
    // is still there while that model exists.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        m_report.addNote(QStringLiteral("default filter: no folder for the .desktop files"));
        return;
    }
    ServiceListModel services(applications, folder.path());
    runDefaultWorkload(QStringLiteral("KService"), services);
}

// Follows the steps of runWorkload() for a model whose role numbers are not known beforehand. The
// model has to be filled already, since the label and the answers are taken from its present rows.
void FilterBenchmark::runDefaultWorkload(const QString &source, QAbstractItemModel &model)
{
    const QString workload = QStringLiteral("default filter (no option), %1 rows, 7 keys, %2 source").arg(rowsLabel(model.rowCount()), source);
    const QStringList texts = keystrokes();
    std::fprintf(stderr, "corvanta-bench: %s\n", qPrintable(workload));

    QQmlContext context(m_engine.rootContext());
    context.setContextProperty(QStringLiteral("applications"), &model);
    QString error;
    std::unique_ptr<QObject> ours(
        BenchSupport::createQml(m_engine, "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications }", &context, &error));
    if (!ours) {
        m_report.addNote(QStringLiteral("%1: SmartFilterModel did not load: %2").arg(workload, error.trimmed()));
        return;
    }
    // Failing here leaves no note of its own, as run() calls runWorkload() first and that one
    // reports a KSortFilterProxyModel that does not load.
    std::unique_ptr<QObject> oneRole(BenchSupport::createQml(m_engine, displayRoleQml(), &context, &error));
    std::unique_ptr<QObject> allValues(oneRole ? BenchSupport::createQml(m_engine, allValuesRoleQml(), &context, &error) : nullptr);

    // A ListModel gets its role names from the rows appended to it, so this works only after the
    // filling.
    const Roles roles = rolesOf(model);
    ReadingFilter reading(roles);
    reading.setSourceModel(&model);
    QVector<QVector<bool>> answers;
    QVector<int> expected;
    for (const QString &text : texts) {
        QVector<bool> step(model.rowCount());
        int count = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            step[row] = accepts(model, row, text, roles);
            count += step[row] ? 1 : 0;
        }
        answers.append(step);
        expected.append(count);
    }
    RemapFloorModel remap;
    remap.setAnswers(answers);
    remap.setSourceModel(&model);

    QVector<int> oursCounts;
    QVector<int> oneRoleCounts;
    QVector<int> allValuesCounts;
    QVector<int> readingCounts;
    Contest contest;
    const int oursIndex = contest.add(QStringLiteral("SmartFilterModel"), [&] {
        return BenchSupport::typeInto(ours.get(), "filterText", texts, oursCounts);
    });
    const int remapIndex = contest.add(QStringLiteral("remap floor: precomputed answers"), [&] {
        return remap.timeSteps(int(texts.size()));
    });
    const int readingIndex = contest.add(QStringLiteral("the same filter reading every value anew"), [&] {
        readingCounts.clear();
        QElapsedTimer timer;
        timer.start();
        for (const QString &text : texts) {
            // setText() drops the old decisions and the row count after it reads the new result,
            // so a full pass of reads falls into the timing for each key.
            reading.setText(text);
            readingCounts.append(reading.rowCount());
        }
        return timer.nsecsElapsed();
    });
    int oneRoleIndex = -1;
    if (oneRole) {
        oneRoleIndex = contest.add(QStringLiteral("KSortFilterProxyModel, display role"), [&] {
            return BenchSupport::typeInto(oneRole.get(), "filterString", texts, oneRoleCounts);
        });
    }
    int allValuesIndex = -1;
    if (allValues) {
        allValuesIndex = contest.add(QStringLiteral("KSortFilterProxyModel, one role with the 3 values"), [&] {
            return BenchSupport::typeInto(allValues.get(), "filterString", texts, allValuesCounts);
        });
        // The targets 1.1 and 1.2 are repeated in the report rows below and have to be changed in
        // both places.
        contest.compare(oursIndex, allValuesIndex, 1.1);
    }
    contest.compare(oursIndex, remapIndex, 1.2);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("%1: a run failed").arg(workload));
        return;
    }
    // The reading filter decides with accepts() just as the expected counts do, so a difference
    // there points to the proxy or to a model that changed in between.
    if (oursCounts != expected || readingCounts != expected || (allValuesIndex >= 0 && allValuesCounts != expected)) {
        m_report.addNote(QStringLiteral("%1: row counts differ from the bare loop's").arg(workload));
    }
    // Does not test for -1 as runWorkload()'s helper does; the callers check the optional indexes
    // first.
    const auto addRow = [&](int other, double target) {
        m_report.add(workload, contest.median(oursIndex), contest.name(other), contest.median(other), BenchReport::Nanoseconds, target, contest.repetitions());
    };
    addRow(remapIndex, 1.2);
    if (allValuesIndex >= 0) {
        addRow(allValuesIndex, 1.1);
    }
    if (oneRoleIndex >= 0) {
        // The peer keeps other rows, which Qt's proxy remaps for less (see the 20k filter's note).
        addRow(oneRoleIndex, BenchReport::noTarget);
    }
    addRow(readingIndex, BenchReport::noTarget);

    // What keeping the rows folded costs once: the first keystroke of a new filter folds them all.
    const QByteArray plainQml = "import QtQml 2.15\nimport org.fenndorival 1.0\nSmartFilterModel { sourceModel: applications }";
    // Times one key from the write to the row count. The text is cleared after the clock has
    // stopped, which leaves a reused filter unfiltered and ready for the next round.
    const auto firstKey = [&](QObject *filter) -> qint64 {
        QQmlProperty text(filter, QStringLiteral("filterText"));
        QElapsedTimer timer;
        timer.start();
        text.write(texts.first());
        const int shown = qobject_cast<QAbstractItemModel *>(filter)->rowCount();
        const qint64 elapsed = timer.nsecsElapsed();
        text.write(QString());
        return shown >= 0 ? elapsed : -1;
    };
    Contest folding;
    // The filter is created anew for each run but before firstKey() starts its clock, so loading
    // the QML is not part of the time.
    const int freshIndex = folding.add(QStringLiteral("first keystroke of a new filter"), [&]() -> qint64 {
        const std::unique_ptr<QObject> fresh(BenchSupport::createQml(m_engine, plainQml, &context));
        return fresh ? firstKey(fresh.get()) : -1;
    });
    // Uses the filter that the contest above has already typed into, so its rows are folded by
    // now. This contest therefore has to come second.
    const int laterIndex = folding.add(QStringLiteral("the same keystroke, rows folded"), [&] {
        return firstKey(ours.get());
    });
    if (folding.run()) {
        m_report.add(workload + QStringLiteral(", first keystroke"),
                     folding.median(freshIndex),
                     folding.name(laterIndex),
                     folding.median(laterIndex),
                     BenchReport::Nanoseconds,
                     BenchReport::noTarget,
                     folding.repetitions());
    }
}
