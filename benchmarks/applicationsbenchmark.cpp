// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "contest.h"

#include <KApplicationTrader>
#include <KService>

#include <QAbstractItemModel>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace
{
// Measures how long an application list takes to build, what one added application costs and how
// much memory the list needs, compared with a plain KService query plus sort and, where it is
// installed, the desktop's launcher model. A fixture of .desktop files and a KService database
// built from it come first, as the measurements rely on both. Each measurement runs in a new
// process: child() starts this same executable with an environment that leads to the fixture,
// runChild() does the work named by the kind and returns its figures as text, and child() parses
// them from the last line of output.
constexpr int applicationCount = 2000;
constexpr int timeoutMs = 120000;
// A child's figure that means "this contestant is not installed".
constexpr qint64 notInstalled = -2;

constexpr const char oursQml[] = "import QtQml 2.15\nimport org.fenndorival.applications 1.0\nApplicationsModel {}";
// Plasma's launcher backend, flat and sorted by name, the applications at the menu's top level
// included (the fixture's menu has them all there).
constexpr const char desktopQml[] =
    "import QtQml 2.15\nimport org.kde.plasma.private.kicker 0.1 as Kicker\n"
    "Kicker.AppsModel { flat: true; sorted: true; showSeparators: false; showTopLevelItems: true }";

constexpr const char *words[] = {"Office",     "Photo",  "Music",  "Terminal", "Mail",    "Chat",   "Notes",  "Maps",    "Paint", "Video", "Files",    "Clock",
                                 "Calculator", "Editor", "Viewer", "Player",   "Browser", "Reader", "Studio", "Manager", "Écran", "Über",  "Ångström", "naïve"};
constexpr const char *categories[] = {"Office", "Graphics", "AudioVideo", "Development", "Network", "Utility", "System", "Game", "Education"};

qint64 threadCpuNs()
{
    // This clock counts the CPU time of the calling thread alone. Time spent asleep and work done
    // on other threads do not show up, so the difference between two readings is what the thread
    // itself computed.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QByteArray desktopFile(int index)
{
    // The text depends on nothing but the index, so the fixture is the same in each run. Different
    // multipliers vary the word pairs, and the index in the name keeps names unique: index 1 takes
    // words 7 and 18 and gives "Maps Studio 1".
    const auto word = [](int n) {
        return QByteArray(words[n % (sizeof(words) / sizeof(*words))]);
    };
    QByteArray text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + word(index * 7) + ' ' + word(index * 13 + 5) + ' ' + QByteArray::number(index) + '\n';
    text += "GenericName=" + word(index * 3 + 1) + " Tool\n";
    text += "Comment=Works with " + word(index * 11 + 2) + " and " + word(index * 5 + 3) + " files\n";
    text += "Icon=application-" + QByteArray::number(index % 97) + '\n';
    text += "Exec=/usr/bin/true %U\n";
    text += "Categories=" + QByteArray(categories[index % (sizeof(categories) / sizeof(*categories))]) + ";\n";
    QByteArray keywords;
    // Gives 0 to 6 keywords: index 7 has none, index 8 has one, "paint;". Without keywords the key
    // is left out.
    for (int k = 0; k < index % 7; ++k) {
        keywords += word(index + k * 17).toLower() + ';';
    }
    if (!keywords.isEmpty()) {
        text += "Keywords=" + keywords + '\n';
    }
    // One file in ten has an action. Its group must stay at the end of the text, since a key
    // belongs to the group header before it; a Keywords line added after this would become part of
    // the action.
    if (index % 10 == 0) {
        text += "Actions=new;\n\n[Desktop Action new]\nName=New Window\nExec=/usr/bin/true --new\n";
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, because the byte counts must match.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// What a model without incremental updates does: the whole list, sorted the way people read.
KService::List bareList()
{
    KService::List services = KApplicationTrader::query([](const KService::Ptr &service) {
        return !service->noDisplay();
    });
    // The locale is fixed, so the sorting work does not vary with the language settings of the
    // machine.
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    // Digits compare as numbers: "Clock 2" sorts before "Clock 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(services.begin(), services.end(), [&collator](const KService::Ptr &a, const KService::Ptr &b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    return services;
}

// Runs the event loop until @p model holds @p rows rows, woken by the model's own signals only:
// a polling timer would add its own work to what is measured.
bool waitForRows(QAbstractItemModel *model, int rows)
{
    // If the rows are already there, no further signal may come, and the loop below would run into
    // its time limit.
    if (model->rowCount() == rows) {
        return true;
    }
    QEventLoop loop;
    const auto check = [&] {
        if (model->rowCount() == rows) {
            loop.quit();
        }
    };
    // With the loop as context object, the connections end when it is destroyed on return, so
    // check() cannot run later with dangling references.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &loop, check);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &loop, check);
    QObject::connect(model, &QAbstractItemModel::modelReset, &loop, check);
    // A single shot ends the wait when the rows do not arrive. It fires once at most, so it adds
    // no repeated wake-ups to the measurement.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop also ends on timeout, so the count decides the result.
    return model->rowCount() == rows;
}

// KService checks its folders at most every 1.5 s, and a model is seldom built twice within
// that: each timed build starts outside that window, as the first of the two did.
void leaveKServiceCheckWindow()
{
    QElapsedTimer clock;
    clock.start();
    BenchSupport::waitUntil(
        [&clock] {
            // 1600 ms lies just past the 1.5 s window.
            return clock.elapsed() > 1600;
        },
        2000);
}

// Creates a model from @p qml and waits until it holds @p rows rows: nanoseconds, or -1.
qint64 timeModel(QQmlEngine &engine, const QByteArray &qml, int rows, std::unique_ptr<QObject> *keep, QString *error)
{
    // The clock covers creating the QML object as well as waiting for its rows.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> object(BenchSupport::createQml(engine, qml, nullptr, error));
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    // No object, or one that is not an item model, is reported as -2, with the message in error. A
    // caller that tests for a value below zero catches this and the timeout's -1 alike.
    if (!model) {
        return notInstalled;
    }
    const bool done = waitForRows(model, rows);
    // Read before the object is handed over or destroyed, so neither is part of the figure.
    const qint64 elapsed = timer.nsecsElapsed();
    // A caller that passes keep owns the model from here, even after a timeout. Otherwise the
    // model is destroyed on return.
    if (keep) {
        *keep = std::move(object);
    }
    return done ? elapsed : -1;
}

// A view's first pass over the roles a launcher grid shows.
qint64 readRoles(const QAbstractItemModel &model)
{
    const QHash<int, QByteArray> names = model.roleNames();
    qint64 sum = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        for (const char *name : {"display", "decoration", "description", "keywords"}) {
            // Roles are looked up by name because their numbers differ between models. A role that
            // the model does not offer gets the number -1. The sum counts the valid values.
            sum += model.data(index, names.key(name, -1)).isValid() ? 1 : 0;
        }
    }
    return sum;
}
}

ApplicationsBenchmark::ApplicationsBenchmark(BenchReport &report)
    : m_report(report)
{
}

QProcessEnvironment ApplicationsBenchmark::environment() const
{
    const QDir root(m_root.path());
    // Starts from the real environment so that PATH and the display settings survive. The entries
    // below then move the home, data, configuration and cache folders under m_root, away from the
    // user's own files.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), root.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("etc")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    // This prefix becomes part of the menu file name that is looked up, and the fixture's menu
    // files do not carry the session's prefix.
    environment.remove(QStringLiteral("XDG_MENU_PREFIX"));
    return environment;
}

bool ApplicationsBenchmark::writeFixture()
{
    const QDir root(m_root.path());
    // These folders match the paths set in environment(): data/applications lies under
    // XDG_DATA_HOME and config/menus under XDG_CONFIG_HOME.
    for (const char *sub : {"home", "data/applications", "config/menus", "cache", "share", "etc"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    // The machine's MIME database, none of its applications.
    if (!QFile::link(QStringLiteral("/usr/share/mime"), root.filePath(QStringLiteral("share/mime")))) {
        return false;
    }
    const QByteArray menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\" \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>\n";
    // The same menu goes under both names, so the result does not depend on which of the two is
    // read.
    if (!writeFile(root.filePath(QStringLiteral("config/menus/applications.menu")), menu)
        || !writeFile(root.filePath(QStringLiteral("config/menus/kf5-applications.menu")), menu)) {
        return false;
    }
    for (int index = 0; index < applicationCount; ++index) {
        // The number is padded to four digits: index 7 gives bench-0007.desktop.
        if (!writeFile(root.filePath(QStringLiteral("data/applications/bench-%1.desktop").arg(index, 4, 10, QLatin1Char('0'))), desktopFile(index))) {
            return false;
        }
    }
    // Must come last, as the builder reads the files written above.
    return buildDatabase();
}

bool ApplicationsBenchmark::buildDatabase() const
{
    // KService's own builder, as a desktop session runs it: the children find the database ready.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("kbuildsycoca%1").arg(QT_VERSION_MAJOR));
    if (program.isEmpty()) {
        return false;
    }
    QProcess builder;
    // Without this environment the builder would read and write the user's real folders instead of
    // the fixture.
    builder.setProcessEnvironment(environment());
    builder.setProgram(program);
    builder.setStandardOutputFile(QProcess::nullDevice());
    builder.setStandardErrorFile(QProcess::nullDevice());
    builder.start();
    // A builder that does not start, takes too long, crashes or returns a non-zero code gives
    // false.
    return builder.waitForFinished(timeoutMs) && builder.exitStatus() == QProcess::NormalExit && builder.exitCode() == 0;
}

QList<qint64> ApplicationsBenchmark::child(const QString &kind, QString *error) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs this same program again; the kind and the fixture's folder are the arguments that
    // runChild() receives.
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("applications"), kind, m_root.path()});
    // A child that did not start, hangs or crashed ends in an empty list. Killing one that has
    // already ended does nothing.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (error) {
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    }
    // Lines printed before the figures are ignored. split() returns at least one element even for
    // empty output, so constLast() is valid.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    return BenchSupport::figures(lines.constLast());
}

void ApplicationsBenchmark::run()
{
    // Nothing is measured on a partial fixture, since the children wait for exactly
    // applicationCount rows.
    if (!m_root.isValid() || !writeFixture()) {
        m_report.addNote(
            QStringLiteral("applications: could not write the fixture or build its KService database (is kbuildsycoca%1 installed?)").arg(QT_VERSION_MAJOR));
        return;
    }
    runBuild();
    runUpdate();
    runMemory();
}

void ApplicationsBenchmark::runBuild()
{
    // The desktop's own launcher model takes part only where it is installed.
    QString desktopError;
    // This extra run decides whether the desktop's model takes part; its time does not enter the
    // medians. An empty list and a negative figure both leave it out, and desktopError keeps the
    // text for the note below.
    const QList<qint64> probe = child(QStringLiteral("desktop"), &desktopError);
    const bool desktopAvailable = !probe.isEmpty() && probe.first() >= 0;

    Contest contest;
    const auto figure = [this](const char *kind) {
        // The inner function keeps the pointer, not a copy of the text. That works because the
        // callers pass string literals, which live as long as the program.
        return [this, kind]() -> qint64 {
            const QList<qint64> figures = child(QString::fromLatin1(kind));
            return figures.isEmpty() ? -1 : figures.first();
        };
    };
    const int ours = contest.add(QStringLiteral("ours"), figure("ours"));
    const int bare = contest.add(QStringLiteral("bare"), figure("bare"));
    // The same limit is passed to m_report.add() below; change both together, as with the 1.0 for
    // the desktop's model.
    contest.compare(ours, bare, 1.1);
    // Stays -1 when the desktop's model takes no part; it is read only under desktopAvailable.
    int desktop = -1;
    if (desktopAvailable) {
        desktop = contest.add(QStringLiteral("desktop"), figure("desktop"));
        contest.compare(ours, desktop, 1.0);
    }
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("applications: a child process failed while building the list"));
        return;
    }
    const QString workload = QStringLiteral("application list of %1 .desktop files, built").arg(applicationCount);
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("bare KApplicationTrader::query + sort"),
                 contest.median(bare),
                 BenchReport::Nanoseconds,
                 1.1,
                 contest.repetitions());
    if (desktopAvailable) {
        m_report.add(workload,
                     contest.median(ours),
                     QStringLiteral("the desktop's launcher model (Kicker AppsModel)"),
                     contest.median(desktop),
                     BenchReport::Nanoseconds,
                     1.0,
                     contest.repetitions());
    } else {
        // A figure of -2 means that the model could not be created, and the first line of the
        // child's error text says why. Other failures get a general reason.
        const QString reason =
            !probe.isEmpty() && probe.first() == notInstalled ? desktopError.section(QLatin1Char('\n'), 0, 0) : QStringLiteral("its child process failed");
        m_report.addNote(QStringLiteral("applications: the desktop's launcher model (import org.kde.plasma.private.kicker) is not measured: %1").arg(reason));
    }
}

void ApplicationsBenchmark::runUpdate()
{
    Contest contest;
    // Shared by the first two contestants through references. It outlives their use because
    // contest.run() is called within this method.
    qint64 latency = -1;
    const int ours = contest.add(QStringLiteral("one added, GUI thread"), [this, &latency]() -> qint64 {
        // This child returns two figures: the CPU time of its GUI thread, then the time until the
        // new row appeared.
        const QList<qint64> figures = child(QStringLiteral("update"));
        // The next child finds the database as the fixture left it.
        if (figures.size() != 2 || !buildDatabase()) {
            return -1;
        }
        latency = figures.at(1);
        return figures.at(0);
    });
    // Starts no process of its own. It returns what the contestant above stored last, so it
    // depends on that one having run before; until then the value is -1.
    const int latencyFigure = contest.add(QStringLiteral("one added, until shown"), [&latency] {
        return latency;
    });
    const int bare = contest.add(QStringLiteral("bare full rebuild"), [this]() -> qint64 {
        const QList<qint64> figures = child(QStringLiteral("bare"));
        return figures.isEmpty() ? -1 : figures.first();
    });
    // Compares the GUI thread's CPU time with the elapsed time of a full rebuild. The 0.1 appears
    // again in the report below.
    contest.compare(ours, bare, 0.1);
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("applications: a child process failed while adding an application"));
        return;
    }
    m_report.add(QStringLiteral("one application added to %1 while shown, GUI thread").arg(applicationCount),
                 contest.median(ours),
                 QStringLiteral("a full rebuild: KApplicationTrader::query + sort"),
                 contest.median(bare),
                 BenchReport::Nanoseconds,
                 0.1,
                 contest.repetitions());
    // The latency is reported without a target, and the contest gets no comparison for it either.
    m_report.add(QStringLiteral("one application added to %1, file written until its row is in").arg(applicationCount),
                 contest.median(latencyFigure),
                 QStringLiteral("a full rebuild: KApplicationTrader::query + sort"),
                 contest.median(bare),
                 BenchReport::Nanoseconds,
                 BenchReport::noTarget,
                 contest.repetitions());
}

void ApplicationsBenchmark::runMemory()
{
    Contest contest;
    // Each figure is the peak of a new process, so memory used by an earlier run does not carry
    // over into it.
    contest.setWarmUp(false);
    const auto figure = [this](const char *kind) {
        return [this, kind]() -> qint64 {
            const QList<qint64> figures = child(QString::fromLatin1(kind));
            return figures.isEmpty() ? -1 : figures.first();
        };
    };
    // There is no compare() for these two, in line with noTarget in the report.
    const int ours = contest.add(QStringLiteral("ours"), figure("memory-ours"));
    const int bare = contest.add(QStringLiteral("bare"), figure("memory-bare"));
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("applications: a child process failed while measuring memory"));
        return;
    }
    m_report.add(QStringLiteral("application list of %1 rows + 1 pass, peak RSS").arg(applicationCount),
                 contest.median(ours),
                 QStringLiteral("bare KApplicationTrader::query + sort, same pass"),
                 contest.median(bare),
                 BenchReport::KiB,
                 BenchReport::noTarget,
                 contest.repetitions());
}

QString ApplicationsBenchmark::runChild(const QString &kind, const QString &folder)
{
    // The folder is not needed here: child() has already set the environment that leads to it.
    Q_UNUSED(folder)
    // Both sides carry a QML engine, so that only the models differ.
    QQmlEngine engine;
    BenchSupport::addBuildImportPath(engine);
    QString error;

    if (kind == QLatin1String("ours") || kind == QLatin1String("desktop")) {
        const QByteArray qml = kind == QLatin1String("ours") ? QByteArray(oursQml) : QByteArray(desktopQml);
        // The first model loads the plugin and maps KService's database; the second is timed.
        const qint64 warmUp = timeModel(engine, qml, applicationCount, nullptr, &error);
        // The message goes to standard error, where child() picks it up, while -2 is returned as
        // an ordinary figure. That lets runBuild() tell a model that is not installed from a child
        // that failed.
        if (warmUp == notInstalled) {
            std::fprintf(stderr, "%s\n", qPrintable(error.trimmed()));
            return QString::number(notInstalled);
        }
        leaveKServiceCheckWindow();
        // The warm-up model was not kept and is already destroyed, so this one is built anew.
        const qint64 elapsed = timeModel(engine, qml, applicationCount, nullptr, &error);
        // An empty text means failure: a timeout in either pass discards the measurement.
        return warmUp < 0 || elapsed < 0 ? QString() : QString::number(elapsed);
    }
    if (kind == QLatin1String("bare")) {
        // This untimed pass warms up the database as the first model does for the other kinds. Its
        // count also shows whether the query sees the fixture's applications and no others.
        if (bareList().size() != applicationCount) {
            return QString();
        }
        leaveKServiceCheckWindow();
        QElapsedTimer timer;
        timer.start();
        const KService::List services = bareList();
        const qint64 elapsed = timer.nsecsElapsed();
        return services.size() == applicationCount ? QString::number(elapsed) : QString();
    }
    if (kind == QLatin1String("update")) {
        std::unique_ptr<QObject> object;
        // The object is kept because the same model must be alive when the file is added.
        if (timeModel(engine, oursQml, applicationCount, &object, &error) < 0) {
            return QString();
        }
        // Not null here: timeModel() returns a negative value when this cast fails.
        auto *model = qobject_cast<QAbstractItemModel *>(object.get());
        // Let the model settle (its watch, the reading's follow-ups) before the change.
        QElapsedTimer settle;
        settle.start();
        BenchSupport::waitUntil(
            [&settle] {
                return settle.elapsed() > 1000;
            },
            2000);
        // Under the environment set by child(), this is the fixture's data/applications folder.
        const QString path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/bench-added.desktop");
        QElapsedTimer latency;
        // Both readings start before the write, so writing the file counts towards the CPU time
        // and the latency.
        const qint64 cpuBefore = threadCpuNs();
        latency.start();
        // The fixture uses the indexes 0 to 1999, so index 2000 is new. It gives "Paint Editor
        // 2000", with five keywords and an action.
        if (!writeFile(path, desktopFile(applicationCount))) {
            return QString();
        }
        const bool shown = waitForRows(model, applicationCount + 1);
        // Both figures are taken before the file is removed, so the removal is not measured.
        const qint64 elapsed = latency.nsecsElapsed();
        const qint64 cpu = threadCpuNs() - cpuBefore;
        QFile::remove(path);
        // The order matters: runUpdate() reads the CPU time first and the latency second.
        return shown ? QStringLiteral("%1 %2").arg(cpu).arg(elapsed) : QString();
    }
    if (kind == QLatin1String("memory-ours")) {
        std::unique_ptr<QObject> object;
        if (timeModel(engine, oursQml, applicationCount, &object, &error) < 0) {
            return QString();
        }
        // The pass comes before the peak is read, so memory that the model allocates on first
        // access is included.
        readRoles(*qobject_cast<QAbstractItemModel *>(object.get()));
        return QString::number(BenchSupport::peakResidentKiB());
    }
    if (kind == QLatin1String("memory-bare")) {
        // A minimal QML object makes the engine load and create something here too, so that its
        // share of memory is in both peaks.
        std::unique_ptr<QObject> object(BenchSupport::createQml(engine, "import QtQml 2.15\nQtObject {}"));
        const KService::List services = bareList();
        qint64 sum = 0;
        for (const KService::Ptr &service : services) {
            // Reads the texts that the other side reads through its roles, plus the generic name.
            // The check for sum > 0 below uses the result.
            sum += service->name().size() + service->icon().size() + service->genericName().size() + service->comment().size() + service->keywords().size();
        }
        return services.size() == applicationCount && sum > 0 ? QString::number(BenchSupport::peakResidentKiB()) : QString();
    }
    // An unknown kind gives the same empty text as a failure.
    return QString();
}
