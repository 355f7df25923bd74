// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The Plasma widget example (examples/plasma<N>-widget) in Plasma's own plasmoidviewer, in a
// private X server with a window manager and under a session bus of its own, driven by keys
// that xdotool types as a person does: a search, then Return, starts the first match.

#include "testsandbox.h"
#include "xsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{
// plasmoidviewer's start, up to the widget answering keys, can take a while on a loaded machine.
constexpr int startTimeout = 90000;
constexpr int launchTimeout = 20000;
constexpr int processTimeout = 30000;
// After a launch that was meant, the time given to one that was not to show as well.
constexpr int strayLaunchGrace = 1500;

const char containmentId[] = "org.corvanta.test.containment";
const char widgetId[] = "org.corvanta.filelauncher";

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end while this process goes on reading the viewer's output; false when
// it fails or takes longer than processTimeout.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(processTimeout, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) {
        *output = process.readAll();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotool(const QStringList &arguments, QByteArray *output = nullptr)
{
    return run(QStringLiteral("xdotool"), arguments, output);
}

bool keys(const QStringList &names)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names);
}

bool typeText(const QString &text)
{
    return text.isEmpty() || xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

// Empties the focused text field, as a person does.
bool clearField()
{
    return keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
}

// A containment that gives its one applet the whole window, on the theme's background:
// plasmoidviewer needs one, and Plasma's own (org.kde.desktopcontainment) comes with the whole
// desktop.
QByteArray containmentMetadata()
{
#if PLASMA_VERSION == 5
    return QByteArray("{\n\"KPlugin\": {\"Id\": \"") + containmentId
        + "\", \"Name\": \"Test containment\", \"ServiceTypes\": [\"Plasma/Containment\"], \"Version\": \"1.0\"},\n"
          "\"KPackageStructure\": \"Plasma/Applet\",\n\"X-Plasma-API\": \"declarativeappletscript\",\n"
          "\"X-Plasma-ContainmentType\": \"Desktop\",\n\"X-Plasma-MainScript\": \"ui/main.qml\"\n}\n";
#else
    return QByteArray("{\n\"KPlugin\": {\"Id\": \"") + containmentId
        + "\", \"Name\": \"Test containment\", \"Version\": \"1.0\"},\n"
          "\"KPackageStructure\": \"Plasma/Applet\",\n\"X-Plasma-API-Minimum-Version\": \"6.0\",\n"
          "\"X-Plasma-ContainmentType\": \"Desktop\"\n}\n";
#endif
}

QByteArray containmentQml()
{
#if PLASMA_VERSION == 5
    return "import QtQuick 2.15\n"
           "import org.kde.kirigami 2.20 as Kirigami\n"
           "import org.kde.plasma.plasmoid 2.0\n"
           "Rectangle {\n"
           "    id: root\n"
           "    color: Kirigami.Theme.backgroundColor\n"
           "    function show(applet) {\n"
           "        applet.parent = root;\n"
           "        applet.anchors.fill = root;\n"
           "        applet.visible = true;\n"
           "    }\n"
           "    Containment.onAppletAdded: (applet, x, y) => show(applet)\n"
           "    Component.onCompleted: plasmoid.applets.forEach(show)\n"
           "}\n";
#else
    return "import QtQuick\n"
           "import org.kde.kirigami as Kirigami\n"
           "import org.kde.plasma.plasmoid\n"
           "ContainmentItem {\n"
           "    id: root\n"
           "    Rectangle {\n"
           "        anchors.fill: parent\n"
           "        color: Kirigami.Theme.backgroundColor\n"
           "    }\n"
           "    function show(applet) {\n"
           "        const item = root.itemFor(applet);\n"
           "        item.parent = root;\n"
           "        item.anchors.fill = root;\n"
           "        item.visible = true;\n"
           "    }\n"
           "    Connections {\n"
           "        target: root.Plasmoid\n"
           "        function onAppletAdded(applet) { root.show(applet); }\n"
           "    }\n"
           "    Component.onCompleted: Plasmoid.applets.forEach(show)\n"
           "}\n";
#endif
}

struct FixtureApp {
    const char *file;
    const char *entry;
};

// Each application runs a copy of the marker program named after its file. The one sought by
// each search has a rival that sorts before it by name and matches it more weakly (a keyword,
// or the words only in its description); "aardvark" sorts first of all, where a Return with
// nothing typed would start it; "probe" tells that the widget answers.
constexpr FixtureApp fixtureApps[] = {
    {"aardvark", "Name=Aardvark Fixture\nComment=Sorts first\n"},
    {"probe", "Name=Corvanta Probe\nComment=Tells that the widget answers\n"},
    {"touche", "Name=Touché Typing\nComment=Learn to type\n"},
    {"keys", "Name=Fixture Keys\nComment=Key bindings\nKeywords=touche;\n"},
    {"texteditor", "Name=Text Editor\nComment=Edit text files\n"},
    {"notes", "Name=Fixture Notes\nComment=A notes editor for plain text\n"},
};
}

class PlasmoidViewerTest : public QObject
{
    Q_OBJECT

public:
    explicit PlasmoidViewerTest(const XSession &session)
        : m_session(session)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void returnLaunchesFirstMatch_data();
    void returnLaunchesFirstMatch();
    void returnWithoutSearchLaunchesNothing_data();
    void returnWithoutSearchLaunchesNothing();
    void fileListOpensByReturn();
    void installedPackageLaunches();
    void noQmlWarnings();
    void cleanupTestCase();

private:
    QString markerFile(const QString &app) const;
    QStringList markers() const;
    void clearMarkers();
    bool writeFixtures();
    bool startViewer(const QString &applet);
    void stopViewer();
    bool waitForWindow();
    bool waitUntilAnswering();
    bool launchBySearch(const QString &text);
    bool pressUntilRecorded(const QStringList &presses, const QString &path);
    QString viewerOutput() const;

    const XSession &m_session;
    QString m_viewerProgram;
    QString m_packageTool;
    QString m_bin;
    std::unique_ptr<QProcess> m_viewer;
    QString m_viewerApplet;
    bool m_viewerAnswers = false;
    QByteArray m_viewerOutput;
    // What the viewers stopped so far wrote.
    QByteArray m_earlierOutput;
    QString m_window;
};

QString PlasmoidViewerTest::markerFile(const QString &app) const
{
    return m_bin + QLatin1Char('/') + app + QStringLiteral(".ran");
}

// The applications that ran since the markers were last cleared.
QStringList PlasmoidViewerTest::markers() const
{
    QStringList apps;
    const QStringList files = QDir(m_bin).entryList({QStringLiteral("*.ran")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        apps.append(file.chopped(4));
    }
    return apps;
}

void PlasmoidViewerTest::clearMarkers()
{
    for (const QString &app : markers()) {
        QFile::remove(markerFile(app));
    }
}

QString PlasmoidViewerTest::viewerOutput() const
{
    // The applications that ran, and the end of what the viewer wrote: where a failure to show
    // the widget is told.
    return QStringLiteral("ran: [%1]; plasmoidviewer wrote:\n%2").arg(markers().join(QStringLiteral(", ")), QString::fromLocal8Bit(m_viewerOutput.right(4000)));
}

bool PlasmoidViewerTest::writeFixtures()
{
    const QString root = TestSandbox::current()->root();
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));

    // The machine's data folders without its applications: the widget lists only the ones
    // below, and a Return in the wrong place cannot start a real program.
    const QString share = root + QStringLiteral("/share");
    QDir().mkpath(share);
    const QDir system(QStringLiteral("/usr/share"));
    for (const QString &name : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (name != QLatin1String("applications") && !QFile::link(system.filePath(name), share + QLatin1Char('/') + name)) {
            return false;
        }
    }
    qputenv("XDG_DATA_DIRS", QFile::encodeName(share));

    const QString containment = data + QStringLiteral("/plasma/plasmoids/") + QLatin1String(containmentId);
    if (!writeFile(containment + QStringLiteral("/metadata.json"), containmentMetadata())
        || !writeFile(containment + QStringLiteral("/contents/ui/main.qml"), containmentQml())) {
        return false;
    }

    // The home folder the widget's file list starts in: folders first, then files.
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    for (const char *name : {"Alpha/a.txt", "Folder/inside.txt", "notes.txt"}) {
        if (!writeFile(home + QLatin1Char('/') + QLatin1String(name), QByteArray(name) + '\n')) {
            return false;
        }
    }

    m_bin = root + QStringLiteral("/bin");
    QDir().mkpath(m_bin);
    for (const FixtureApp &app : fixtureApps) {
        const QString program = m_bin + QLatin1Char('/') + QLatin1String(app.file);
        if (!QFile::copy(QStringLiteral(MARKER_PROGRAM), program)
            || !QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            return false;
        }
        const QByteArray entry = QByteArray("[Desktop Entry]\nType=Application\n") + app.entry + "Exec=" + QFile::encodeName(program) + "\n";
        if (!writeFile(data + QStringLiteral("/applications/corvanta-fixture-") + QLatin1String(app.file) + QStringLiteral(".desktop"), entry)) {
            return false;
        }
    }
    return true;
}

void PlasmoidViewerTest::initTestCase()
{
    m_viewerProgram = QStandardPaths::findExecutable(QStringLiteral("plasmoidviewer"));
    if (m_viewerProgram.isEmpty()) {
        QSKIP("plasmoidviewer is not installed (Debian: plasma-sdk, listed in tools/packages.sh)");
    }
    QVERIFY2(m_session.isValid(), qPrintable(m_session.error()));

    // One build of this project serves one Plasma: the Qt 5 build's widget is the Plasma 5 one.
    QByteArray version;
    QVERIFY2(run(m_viewerProgram, {QStringLiteral("--version")}, &version), version.constData());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("plasmoidviewer ((\\d+)\\.[\\d.]+)")).match(QString::fromLocal8Bit(version));
    QVERIFY2(match.hasMatch(), version.constData());
    const int plasma = match.captured(2).toInt();
    if (plasma != PLASMA_VERSION) {
        const QString reason = QStringLiteral(
                                   "plasmoidviewer %1 belongs to Plasma %2; this build's widget is the Plasma %3 one, which needs Plasma %3's "
                                   "plasmoidviewer (Debian 13 ships only Plasma 6's)")
                                   .arg(match.captured(1))
                                   .arg(plasma)
                                   .arg(PLASMA_VERSION);
        QSKIP(qPrintable(reason));
    }
    m_packageTool = QStandardPaths::findExecutable(QStringLiteral("kpackagetool%1").arg(PLASMA_VERSION));

    QVERIFY(writeFixtures());
    // The build's modules, ahead of any installed ones.
    const char *importPath = PLASMA_VERSION == 5 ? "QML2_IMPORT_PATH" : "QML_IMPORT_PATH";
    QByteArray importDirs(QML_IMPORT_DIR);
    const QByteArray inherited = qgetenv(importPath);
    if (!inherited.isEmpty()) {
        importDirs += ':' + inherited;
    }
    qputenv(importPath, importDirs);
    // The pointer rests in a corner, so that nothing under it shows as hovered.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
}

bool PlasmoidViewerTest::startViewer(const QString &applet)
{
    // A viewer that did not answer once is not waited for again, as the next rows would.
    if (m_viewer && m_viewerApplet == applet) {
        return m_viewerAnswers;
    }
    stopViewer();
    m_viewer = std::make_unique<QProcess>();
    m_viewer->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(m_viewer.get(), &QProcess::readyRead, this, [this] {
        m_viewerOutput += m_viewer->readAll();
    });
    m_viewerOutput.clear();
    m_viewer->start(m_viewerProgram,
                    {QStringLiteral("-c"), QLatin1String(containmentId), QStringLiteral("-s"), QStringLiteral("1000x700"), QStringLiteral("-a"), applet});
    if (!m_viewer->waitForStarted(processTimeout)) {
        return false;
    }
    m_viewerApplet = applet;
    m_viewerAnswers = waitForWindow() && waitUntilAnswering();
    return m_viewerAnswers;
}

void PlasmoidViewerTest::stopViewer()
{
    if (!m_viewer) {
        return;
    }
    m_viewer->terminate();
    if (!m_viewer->waitForFinished(5000)) {
        m_viewer->kill();
        m_viewer->waitForFinished();
    }
    m_viewerOutput += m_viewer->readAll();
    m_earlierOutput += m_viewerOutput;
    m_viewer.reset();
    m_viewerApplet.clear();
    m_window.clear();
}

bool PlasmoidViewerTest::waitForWindow()
{
    const QString pid = QString::number(m_viewer->processId());
    const bool shown = QTest::qWaitFor(
        [this, &pid] {
            QByteArray ids;
            if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid}, &ids)) {
                return false;
            }
            m_window = QString::fromLatin1(ids.trimmed()).section(QLatin1Char('\n'), -1);
            return true;
        },
        startTimeout);
    return shown && xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
}

// The window is up before the widget in it has loaded and taken the keys: search for the probe
// until it starts.
bool PlasmoidViewerTest::waitUntilAnswering()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeout && m_viewer->state() == QProcess::Running) {
        clearMarkers();
        if (!clearField() || !typeText(QStringLiteral("corvanta probe")) || !keys({QStringLiteral("Return")})) {
            return false;
        }
        if (QTest::qWaitFor(
                [this] {
                    return QFile::exists(markerFile(QStringLiteral("probe")));
                },
                3000)) {
            clearMarkers();
            return true;
        }
    }
    return false;
}

bool PlasmoidViewerTest::launchBySearch(const QString &text)
{
    return clearField() && typeText(text) && keys({QStringLiteral("Return")});
}

void PlasmoidViewerTest::returnLaunchesFirstMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // "touche" starts "Touché Typing" (accents ignored), not "Fixture Keys", whose keyword
    // matches; "edit text" starts "Text Editor", not "Fixture Notes", whose description has
    // both words apart.
    QTest::newRow("accents") << QStringLiteral("touche") << QStringLiteral("touche");
    QTest::newRow("words") << QStringLiteral("edit text") << QStringLiteral("texteditor");
}

void PlasmoidViewerTest::returnLaunchesFirstMatch()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QVERIFY2(startViewer(QStringLiteral(WIDGET_PACKAGE)), qPrintable(viewerOutput()));

    clearMarkers();
    QVERIFY(launchBySearch(typed));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(markerFile(expected)), qPrintable(viewerOutput()), launchTimeout);
    QTest::qWait(strayLaunchGrace);
    QCOMPARE(markers(), QStringList{expected});
}

void PlasmoidViewerTest::returnWithoutSearchLaunchesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing typed") << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ");
}

// Nothing was asked for: Return starts nothing, not the first of all the applications. The
// probe, searched for after, shows when the keys were handled.
void PlasmoidViewerTest::returnWithoutSearchLaunchesNothing()
{
    QFETCH(QString, typed);
    QVERIFY2(startViewer(QStringLiteral(WIDGET_PACKAGE)), qPrintable(viewerOutput()));

    clearMarkers();
    QVERIFY(launchBySearch(typed));
    QVERIFY(launchBySearch(QStringLiteral("corvanta probe")));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(markerFile(QStringLiteral("probe"))), qPrintable(viewerOutput()), launchTimeout);
    QTest::qWait(strayLaunchGrace);
    QCOMPARE(markers(), QStringList{QStringLiteral("probe")});
}

// Presses the keys until the recorder, the sandbox's default application, has opened path:
// the listing that the keys wait for comes when it comes, and until then they do nothing.
bool PlasmoidViewerTest::pressUntilRecorded(const QStringList &presses, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < launchTimeout) {
        if (!keys(presses)) {
            return false;
        }
        if (QTest::qWaitFor(
                [path] {
                    return TestSandbox::current()->recorded().contains(path);
                },
                1000)) {
            return true;
        }
    }
    return false;
}

// The file list from the keyboard: Tab from the search field past the tiles and Up; Return on a
// folder lists it, on a file opens it with its application; Backspace goes back up.
void PlasmoidViewerTest::fileListOpensByReturn()
{
    QVERIFY2(startViewer(QStringLiteral(WIDGET_PACKAGE)), qPrintable(viewerOutput()));
    TestSandbox *sandbox = TestSandbox::current();
    sandbox->clearRecorded();
    clearMarkers();
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));

    QVERIFY(clearField());
    QVERIFY(keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")}));
    // "Folder" is the second row, after "Alpha".
    QVERIFY(keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QVERIFY2(pressUntilRecorded({QStringLiteral("Home"), QStringLiteral("Return")}, home + QStringLiteral("/Folder/inside.txt")),
             qPrintable(sandbox->recorded().join(QLatin1Char(' '))));
    QVERIFY(keys({QStringLiteral("BackSpace")}));
    QVERIFY2(pressUntilRecorded({QStringLiteral("End"), QStringLiteral("Return")}, home + QStringLiteral("/notes.txt")),
             qPrintable(sandbox->recorded().join(QLatin1Char(' '))));
    QCOMPARE(sandbox->recorded(), (QStringList{home + QStringLiteral("/Folder/inside.txt"), home + QStringLiteral("/notes.txt")}));
    QCOMPARE(markers(), QStringList());
}

// As README.md tells to install it. The package shares its QML with the other Plasma's through
// symbolic links: what gets installed must be the files themselves. Last, as the viewer could
// take an installed package for a folder of the same id.
void PlasmoidViewerTest::installedPackageLaunches()
{
    if (m_packageTool.isEmpty()) {
        QSKIP("kpackagetool is not installed");
    }
    const QString package = QStringLiteral(WIDGET_PACKAGE);
    QByteArray output;
    QVERIFY2(run(m_packageTool, {QStringLiteral("-t"), QStringLiteral("Plasma/Applet"), QStringLiteral("-i"), package}, &output), output.constData());
    const QString installed = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/plasma/plasmoids/") + QLatin1String(widgetId);

    QStringList files;
    QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(package).relativeFilePath(it.next());
        files.append(relative);
        const QFileInfo copy(installed + QLatin1Char('/') + relative);
        QVERIFY2(copy.isFile() && !copy.isSymLink(), qPrintable(copy.filePath()));
        QCOMPARE(readFile(copy.filePath()), readFile(it.filePath()));
    }
    for (const QString &file : {QStringLiteral("metadata.json"), QStringLiteral("contents/ui/main.qml"), QStringLiteral("contents/ui/FileLauncher.qml")}) {
        QVERIFY2(files.contains(file), qPrintable(file));
    }

    QVERIFY2(startViewer(QLatin1String(widgetId)), qPrintable(viewerOutput()));
    clearMarkers();
    QVERIFY(launchBySearch(QStringLiteral("touche")));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(markerFile(QStringLiteral("touche"))), qPrintable(viewerOutput()), launchTimeout);
}

// QML names the file and line of every warning and error: none came from the widget, nor from
// Plasma's components as the widget uses them, in all the viewers above.
void PlasmoidViewerTest::noQmlWarnings()
{
    stopViewer();
    QVERIFY(!m_earlierOutput.isEmpty());
    const QRegularExpression qmlLocation(QStringLiteral("\\.qml:\\d+"));
    QStringList warnings;
    for (const QString &line : QString::fromLocal8Bit(m_earlierOutput).split(QLatin1Char('\n'))) {
        if (qmlLocation.match(line).hasMatch()) {
            warnings.append(line);
        }
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void PlasmoidViewerTest::cleanupTestCase()
{
    stopViewer();
}

int main(int argc, char **argv)
{
    TestSandbox sandbox;
    XSession session;
    QCoreApplication app(argc, argv);
    PlasmoidViewerTest test(session);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "plasmoidviewertest.moc"
