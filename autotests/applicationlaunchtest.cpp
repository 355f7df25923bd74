// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// ApplicationsModel.trigger(): every way an application starts (plainly, with URLs and field
// codes, a desktop action, in a terminal, through D-Bus activation), the launch marker
// recording how it was run, the failures reported through launchFinished() and the error box,
// and the triggers refused. Run in a QApplication host, a plain QGuiApplication host and,
// with LAUNCHER_TEST_X11=1, on a private X server, where startup notification is checked.

#include "launchersandbox.h"
#include "xsession.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

namespace
{
// Writes a set of desktop entries into a sandbox, creates one ApplicationsModel in QML, calls its
// trigger() by name and compares what follows with each row's expectation. The Exec lines, but for
// one missing program, point at the marker, so a launch shows up as a recorded run with its
// arguments and environment. D-Bus activation is observed through an object the test itself
// exports under this bus name. Model, signal spy and exported object are made once and shared, so
// init() empties the records before each test and cleanup() closes leftover boxes. main() decides
// which kind of host the tests run in.
constexpr char busName[] = "org.fenndorival.TestApplication";
// The bus name with a leading slash and its dots turned into slashes. A launcher that knows just
// the desktop file's name derives the object path this way, so the two constants have to change
// together.
constexpr char busPath[] = "/org/fenndorival/TestApplication";

// Without its .desktop suffix this has to equal busName, because activation takes the bus name
// from the file name.
QString busApplication()
{
    return QStringLiteral("org.fenndorival.TestApplication.desktop");
}
// An upper bound for the QTRY waits, not a delay: they go on as soon as their condition holds, so
// the ten seconds are spent only when a test fails.
constexpr int launchTimeoutMs = 10000;

// Gives one line with its newline, so callers can append further keys or a group header right
// behind it: exec("--plain %U") becomes Exec=, the marker's path, a space and --plain %U. The path
// is put in unquoted, so it must not contain spaces or other characters that an Exec line would
// need quoted.
QByteArray exec(const QByteArray &arguments)
{
    return "Exec=" + QFile::encodeName(LauncherSandbox::marker()) + " " + arguments + "\n";
}

// Tells the hosts apart by the type of the application object that main() created: with a plain
// QGuiApplication the cast gives null.
bool isWidgetHost()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// An unset or non-numeric variable reads as 0, so the X11 checks stay off by default. It looks at
// the environment alone, which lets main() ask before an application object exists.
bool onX11()
{
    return qEnvironmentVariableIntValue("LAUNCHER_TEST_X11") == 1;
}

// The visible message boxes, in a QApplication host.
QList<QMessageBox *> messageBoxes()
{
    QList<QMessageBox *> boxes;
    // Widgets need a QApplication, so in the other host the answer is an empty list, and callers
    // can demand "no box" without asking for the host first.
    if (!isWidgetHost()) {
        return boxes;
    }
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        // A box that was closed can remain among the top-level widgets until it is deleted; the
        // visibility check keeps it out of the count.
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}
}

/// A D-Bus activatable application, as the freedesktop Application interface has it.
class TestApplication : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // One received call in a flat form: argument holds the action's name for ActivateAction, the
    // URIs joined by spaces for Open, and stays empty for Activate.
    struct Call {
        QString method;
        QString argument;
        QVariantMap platformData;
    };
    // Kept in order of arrival and emptied by init(). dbusActivation() waits for a size of exactly
    // one.
    QList<Call> calls;

public Q_SLOTS:
    // KIO 5 calls Activate and ActivateAction without the platform data.
    void Activate()
    {
        calls.append({QStringLiteral("Activate"), QString(), QVariantMap()});
    }
    void ActivateAction(const QString &name, const QVariantList &parameter)
    {
        // Passes on to the three-argument form with an empty map, so that both forms leave the
        // same record.
        ActivateAction(name, parameter, QVariantMap());
    }
    // QtDBus picks the slot by the signature of the incoming message. Both overloads record the
    // same method name, so the tests hold whether or not the caller sends platform data.
    void Activate(const QVariantMap &platformData)
    {
        calls.append({QStringLiteral("Activate"), QString(), platformData});
    }
    // The activation rows pass no URLs, so a launcher that called Open there would be caught by
    // the comparison of the method name.
    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        calls.append({QStringLiteral("Open"), uris.join(QLatin1Char(' ')), platformData});
    }
    void ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData)
    {
        Q_UNUSED(parameter)
        calls.append({QStringLiteral("ActivateAction"), name, platformData});
    }
};

// QTestLib runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for its namesake. init() and cleanup() surround each row, not just each
// function, so a row starts with empty records.
class ApplicationLaunchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void launch_data();
    void launch();
    void actionListEntriesRun();
    void dbusActivation_data();
    void dbusActivation();
    void failure_data();
    void failure();
    void errorBoxesOff();
    void refused_data();
    void refused();

private:
    // Gives -1 for an id the model does not show.
    int rowOf(const QString &storageId) const;
    bool trigger(int row, const QString &actionId, const QVariant &argument, bool *eventLoopRan = nullptr);

    // Members are destroyed from the last to the first: the spy goes before the model it watches,
    // and the model before the engine it was created in. Reordering them would turn that round.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_model;
    std::unique_ptr<QSignalSpy> m_finished;
    // The bus connection is given its address, so it has to live as long as calls can arrive;
    // QtDBus drops the registration when the object is destroyed.
    TestApplication m_application;
    bool m_ownsBusName = false;
};

void ApplicationLaunchTest::initTestCase()
{
    // Comes before the model is created, so that nothing that reads the default QLocale depends on
    // the settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // %U takes a list of URLs and %u a single one; without URLs both vanish, which is why the rows
    // without them expect the bare option. The NoDisplay action serves refused(), and lets
    // actionListEntriesRun() check that one entry out of two remains.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launch-plain.desktop"),
                                              "Name=Launch Plain\nIcon=plain-icon\nStartupNotify=true\nActions=new-window;secret;\n" + exec("--plain %U")
                                                  + "\n[Desktop Action new-window]\nName=New Window\n" + exec("--new-window %u")
                                                  + "\n[Desktop Action secret]\nName=Secret\nNoDisplay=true\n" + exec("--secret")));
    // Four field codes in one line, so that launch() can check their expansion and their order
    // together.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launch-fieldcodes.desktop"),
                                              "Name=Launch Field Codes\nIcon=fieldcodes-icon\n" + exec("--files %F --icon-code %i --name %c --file %k")));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launch-terminal.desktop"), "Name=Launch Terminal\nTerminal=true\n" + exec("--in-terminal")));
    // An absolute path, so there is no search through PATH, and failure() has a fixed string to
    // look for in the error.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launch-missing.desktop"), "Name=Launch Missing\nExec=/nonexistent/fenndorival-program --x\n"));
    // D-Bus activation names the application after its file: one that is a bus name, one
    // whose bus name nobody provides, one that is no bus name at all (though a valid object
    // path: libdbus, not Qt, refuses it, by aborting the process).
    QVERIFY(LauncherSandbox::writeApplication(busApplication(),
                                              "Name=Launch D-Bus\nDBusActivatable=true\nActions=compose;\n" + exec("--not-through-dbus")
                                                  + "\n[Desktop Action compose]\nName=Compose\n" + exec("--compose-not-through-dbus")));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("org.fenndorival.Unprovided.desktop"),
                                              "Name=Launch Unprovided\nDBusActivatable=true\n" + exec("--unprovided")));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launchnobusname.desktop"), "Name=Launch No Bus Name\nDBusActivatable=true\n" + exec("--x")));
    // Hidden from menus, so not to be started through an argument either.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("launch-nodisplay.desktop"), "Name=Launch NoDisplay\nNoDisplay=true\n" + exec("--nodisplay")));

    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "the test runs under its own session bus");
    // The object is registered before the name is claimed: once the name has an owner, calls may
    // come in and must find it. The methods are plain slots, not marked scriptable, so they have
    // to be exported with ExportAllSlots.
    QVERIFY(bus.registerObject(QLatin1String(busPath), &m_application, QDBusConnection::ExportAllSlots));
    // False when another connection holds the name already. Calls would then reach that one and
    // not m_application, so the tests stop here.
    m_ownsBusName = bus.registerService(QLatin1String(busName));
    QVERIFY(m_ownsBusName);

    m_engine = std::make_unique<QQmlEngine>();
    // Has to be set before the component below is compiled, since that is when the import is
    // resolved.
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(m_engine.get());
    component.setData("import org.fenndorival.applications 1.0\nApplicationsModel {}", QUrl());
    // create() gives null when the import or the type fails to load, and the check below then
    // prints the QML error. Otherwise m_model takes ownership of the object.
    m_model.reset(component.create());
    QVERIFY2(m_model, qPrintable(component.errorString()));
    // The signal is named as text because the test knows the model only as a QObject. By position
    // the arguments are the storage id, the desktop action's name, the success flag and the error
    // text, which is how launch() reads them.
    m_finished = std::make_unique<QSignalSpy>(m_model.get(), SIGNAL(launchFinished(QString, QString, bool, QString)));
    QVERIFY(waitUntilReady(m_model.get()));
    // If the entries were not picked up, rowOf() would give -1 and the launches would be refused
    // one by one; this fails once, at the cause.
    QVERIFY(rowOf(QStringLiteral("launch-plain.desktop")) >= 0);
}

void ApplicationLaunchTest::init()
{
    LauncherSandbox::current()->clearMarkerRuns();
    m_finished->clear();
    m_application.calls.clear();
    // errorBoxesOff() switches this off on the shared model. Setting it back here and not at that
    // test's end also works when the test returns early on a failed check.
    m_model->setProperty("showErrorDialogs", true);
}

// Also runs when a check failed and the test returned early, so a box that failure() did not get
// to close is not counted by the next row. messageBoxes() hands out a list of its own, so closing
// boxes does not disturb the loop.
void ApplicationLaunchTest::cleanup()
{
    for (QMessageBox *box : messageBoxes()) {
        box->close();
    }
}

int ApplicationLaunchTest::rowOf(const QString &storageId) const
{
    // Stays -1 if the call cannot be made, which reads the same as an id that is not found.
    int row = -1;
    QMetaObject::invokeMethod(m_model.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId));
    return row;
}

// Calls the model's trigger() and returns its answer, which says whether the request was accepted,
// not whether the program started: a missing program still gives true, and its failure follows
// through launchFinished(). When eventLoopRan is given, it tells whether events were processed
// during the call.
bool ApplicationLaunchTest::trigger(int row, const QString &actionId, const QVariant &argument, bool *eventLoopRan)
{
    // A nested event loop inside trigger() would run this first.
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] {
        ran = true;
    });
    bool started = false;
    // Model and test live in one thread, so this is a direct call and the return value is there at
    // once. If no method matched, started would stay false.
    QMetaObject::invokeMethod(m_model.get(), "trigger", Q_RETURN_ARG(bool, started), Q_ARG(int, row), Q_ARG(QString, actionId), Q_ARG(QVariant, argument));
    // Has to be read before processEvents() below, which lets the timer fire in the normal case as
    // well.
    if (eventLoopRan) {
        *eventLoopRan = ran;
    }
    // Lets the timer fire while ran still exists. The lambda holds a reference to that local
    // variable, so a timer left pending would write to it after the function had returned.
    QCoreApplication::processEvents();
    return started;
}

// storageId chooses the row to trigger and expectedId the application that must start; they differ
// where the argument names an application of its own. arguments is what the marker has to receive,
// without the program's path.
void ApplicationLaunchTest::launch_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QStringList>("arguments");

    const QString plain = QStringLiteral("launch-plain.desktop");
    const QString fieldCodes = QStringLiteral("launch-fieldcodes.desktop");
    const QString desktopAction = QStringLiteral("_fenndorival_desktop_action");
    const QString marker = LauncherSandbox::marker();
    const QString applications = LauncherSandbox::current()->userApplications();

    QTest::newRow("application") << plain << QString() << QVariant() << plain << QStringList{QStringLiteral("--plain")};
    // A number holds no map, so it counts as no argument and the application starts plainly.
    QTest::newRow("application, an argument that is no map") << plain << QString() << QVariant(42) << plain << QStringList{QStringLiteral("--plain")};
    // The list mixes a QUrl with a string. %U turns the local file into a plain path and leaves
    // the web address as it is; the space in "a b.txt" must not split it into two arguments.
    QTest::newRow("application with URLs") << plain << QString()
                                           << QVariant(QVariantMap{
                                                  {QStringLiteral("urls"),
                                                   QVariantList{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QStringLiteral("https://example.org/x")}}})
                                           << plain
                                           << QStringList{QStringLiteral("--plain"), QStringLiteral("/tmp/a b.txt"), QStringLiteral("https://example.org/x")};
    // The slash at the end is part of the expected argument, so it has to come through unchanged.
    // The row passes urls as a bare string, which counts as a list of one.
    const QString folder = TestSandbox::current()->filesDir() + QLatin1Char('/');
    QTest::newRow("a local folder as text") << plain << QString() << QVariant(QVariantMap{{QStringLiteral("urls"), folder}}) << plain
                                            << QStringList{QStringLiteral("--plain"), folder};
    // Eight words in the Exec line become ten arguments: %F gives the two paths and %i gives
    // --icon plus the icon's name, while %c and %k give one each. The name "Launch Field Codes"
    // stays a single argument despite its spaces.
    QTest::newRow("field codes") << fieldCodes << QString()
                                 << QVariant(QVariantMap{{QStringLiteral("urls"), QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.txt")}}})
                                 << fieldCodes
                                 << QStringList{QStringLiteral("--files"),
                                                QStringLiteral("/tmp/a b.txt"),
                                                QStringLiteral("/tmp/c.txt"),
                                                QStringLiteral("--icon-code"),
                                                QStringLiteral("--icon"),
                                                QStringLiteral("fieldcodes-icon"),
                                                QStringLiteral("--name"),
                                                QStringLiteral("Launch Field Codes"),
                                                QStringLiteral("--file"),
                                                applications + QStringLiteral("/launch-fieldcodes.desktop")};
    // An action has an Exec line of its own, so the marker receives --new-window and no --plain.
    QTest::newRow("desktop action") << plain << desktopAction << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("new-window")}}) << plain
                                    << QStringList{QStringLiteral("--new-window")};
    // The URL comes in as text with the file scheme, and %u hands it over as the local path
    // /tmp/x.txt.
    QTest::newRow("desktop action with a URL") << plain << desktopAction
                                               << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("new-window")},
                                                                       {QStringLiteral("urls"), QStringList{QStringLiteral("file:///tmp/x.txt")}}})
                                               << plain << QStringList{QStringLiteral("--new-window"), QStringLiteral("/tmp/x.txt")};
    // The argument names the application, whatever the row: an action list made before the rows moved.
    QTest::newRow("the argument's storageId") << plain << QString() << QVariant(QVariantMap{{QStringLiteral("storageId"), fieldCodes}}) << fieldCodes
                                              << QStringList{QStringLiteral("--files"),
                                                             QStringLiteral("--icon-code"),
                                                             QStringLiteral("--icon"),
                                                             QStringLiteral("fieldcodes-icon"),
                                                             QStringLiteral("--name"),
                                                             QStringLiteral("Launch Field Codes"),
                                                             QStringLiteral("--file"),
                                                             applications + QStringLiteral("/launch-fieldcodes.desktop")};
    // The configured terminal (the marker) is started with the command behind -e.
    QTest::newRow("Terminal=true") << QStringLiteral("launch-terminal.desktop") << QString() << QVariant() << QStringLiteral("launch-terminal.desktop")
                                   << QStringList{QStringLiteral("-e"), marker, QStringLiteral("--in-terminal")};
}

// Follows a launch through three stages: trigger() accepts it, launchFinished() reports it, and
// the marker leaves its record. The marker is a process of its own that may write after the
// signal, so the record gets a separate wait.
void ApplicationLaunchTest::launch()
{
    QFETCH(QString, storageId);
    QFETCH(QString, actionId);
    QFETCH(QVariant, argument);
    QFETCH(QString, expectedId);
    QFETCH(QStringList, arguments);

    // Starts as true, so the check below passes only if trigger() really wrote false.
    bool eventLoopRan = true;
    QVERIFY(trigger(rowOf(storageId), actionId, argument, &eventLoopRan));
    QVERIFY2(!eventLoopRan, "trigger() ran an event loop of its own");
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, launchTimeoutMs);
    const QList<QVariant> finished = m_finished->takeFirst();
    QCOMPARE(finished.at(0).toString(), expectedId);
    // The signal repeats the action's name. For a null argument or the number 42, toMap() gives an
    // empty map, so an empty string is expected.
    QCOMPARE(finished.at(1).toString(), argument.toMap().value(QStringLiteral("desktopAction")).toString());
    QVERIFY2(finished.at(2).toBool(), qPrintable(finished.at(3).toString()));
    QCOMPARE(finished.at(3).toString(), QString());

    QTRY_COMPARE_WITH_TIMEOUT(LauncherSandbox::current()->markerRuns().size(), 1, launchTimeoutMs);
    const MarkerRun run = LauncherSandbox::current()->markerRuns().first();
    QCOMPARE(run.arguments, arguments);
    // The program runs in the host's environment (the sandbox's), with startup notification on X11.
    QCOMPARE(run.environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")), QStringLiteral("KDE"));
    QCOMPARE(run.environment.value(QStringLiteral("HOME")), QString::fromLocal8Bit(qgetenv("HOME")));
    // Of the entries, only the plain one sets StartupNotify=true, so on X11 a startup id is
    // demanded for it alone and the others go unchecked. Off X11 the variable has to be absent,
    // not merely empty.
    if (onX11() && storageId == QLatin1String("launch-plain.desktop")) {
        QVERIFY2(!run.environment.value(QStringLiteral("DESKTOP_STARTUP_ID")).isEmpty(), "StartupNotify=true on X11 gives a startup id");
    } else if (!onX11()) {
        QVERIFY(!run.environment.contains(QStringLiteral("DESKTOP_STARTUP_ID")));
    }
    QVERIFY(messageBoxes().isEmpty());
}

void ApplicationLaunchTest::actionListEntriesRun()
{
    // What QML does: hand an entry's actionId and actionArgument back to trigger().
    const int row = rowOf(QStringLiteral("launch-plain.desktop"));
    // The model is known only as a QObject, so its rows are read through the generic item model
    // interface and the role's number is looked up by name.
    auto *model = qobject_cast<QAbstractItemModel *>(m_model.get());
    const QVariantList actions = model->index(row, 0).data(model->roleNames().key("actionList")).toList();
    // The entry declares two actions, new-window and secret; secret is marked NoDisplay, which
    // leaves one.
    QCOMPARE(actions.size(), 1);
    const QVariantMap entry = actions.first().toMap();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("New Window"));
    // Both values go back exactly as the model gave them, so a change to their form has to be made
    // on both sides of the model.
    QVERIFY(trigger(row, entry.value(QStringLiteral("actionId")).toString(), entry.value(QStringLiteral("actionArgument"))));
    QTRY_COMPARE_WITH_TIMEOUT(LauncherSandbox::current()->markerRuns().size(), 1, launchTimeoutMs);
    QCOMPARE(LauncherSandbox::current()->markerRuns().first().arguments, QStringList{QStringLiteral("--new-window")});
}

void ApplicationLaunchTest::dbusActivation_data()
{
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("callArgument");
    QTest::newRow("application") << QString() << QVariant() << QStringLiteral("Activate") << QString();
    QTest::newRow("desktop action") << QStringLiteral("_fenndorival_desktop_action")
                                    << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("compose")}}) << QStringLiteral("ActivateAction")
                                    << QStringLiteral("compose");
}

// The test process is launcher and launched application in one: the QTRY loops process events, and
// that is how the incoming call gets delivered to m_application.
void ApplicationLaunchTest::dbusActivation()
{
    QFETCH(QString, actionId);
    QFETCH(QVariant, argument);
    QFETCH(QString, method);
    QFETCH(QString, callArgument);

    // KIO calls the application on the bus instead of running its Exec line.
    QVERIFY(trigger(rowOf(busApplication()), actionId, argument));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, launchTimeoutMs);
    QVERIFY2(m_finished->first().at(2).toBool(), qPrintable(m_finished->first().at(3).toString()));
    // The reply that ends the launch and the recorded call are separate events, so each has its
    // own wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_application.calls.size(), 1, launchTimeoutMs);
    QCOMPARE(m_application.calls.first().method, method);
    QCOMPARE(m_application.calls.first().argument, callArgument);
    // A run that must not happen offers no condition to wait for. The pause gives a wrongly
    // started marker time to write its record before the count.
    QTest::qWait(200);
    QCOMPARE(LauncherSandbox::current()->markerRuns().size(), 0);
}

// error is a piece that the message has to contain, so the wording around it may change without
// breaking the rows.
void ApplicationLaunchTest::failure_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::addColumn<QString>("error");
    QTest::newRow("a program that is missing") << QStringLiteral("launch-missing.desktop") << QStringLiteral("/nonexistent/fenndorival-program");
    QTest::newRow("a bus name nobody provides") << QStringLiteral("org.fenndorival.Unprovided.desktop") << QStringLiteral("org.fenndorival.Unprovided");
    // libdbus aborts the process for such a name; the model refuses it first.
    QTest::newRow("no bus name") << QStringLiteral("launchnobusname.desktop") << QStringLiteral("is no D-Bus name");
}

// The rows here are accepted by trigger() and fail afterwards: it returns true, and
// launchFinished() then carries false and the reason. This sets them apart from the rows of
// refused(), where no signal comes at all.
void ApplicationLaunchTest::failure()
{
    QFETCH(QString, storageId);
    QFETCH(QString, error);

    bool eventLoopRan = true;
    QVERIFY(trigger(rowOf(storageId), QString(), QVariant(), &eventLoopRan));
    QVERIFY(!eventLoopRan);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, launchTimeoutMs);
    const QList<QVariant> finished = m_finished->first();
    QCOMPARE(finished.at(0).toString(), storageId);
    QCOMPARE(finished.at(2).toBool(), false);
    QVERIFY2(finished.at(3).toString().contains(error), qPrintable(finished.at(3).toString()));

    if (!isWidgetHost()) {
        // No widget in a host without QApplication, and no crash.
        QTest::qWait(200);
        // Looks for windows of every kind, since messageBoxes() would be empty in this host
        // whatever happened.
        QCOMPARE(QGuiApplication::topLevelWindows().size(), 0);
        return;
    }
    // The box is shown, not run: the event loop that shows it is the host's own.
    QTRY_COMPARE_WITH_TIMEOUT(messageBoxes().size(), 1, launchTimeoutMs);
    QMessageBox *box = messageBoxes().first();
    // The user reads the same text that the signal carries.
    QCOMPARE(box->text(), finished.at(3).toString());
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    // A modal box would block the host's other windows until someone closed it, so both the box
    // and the application are checked.
    QVERIFY(!box->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Becomes null when the box is deleted, so the wait below proves that closing the box also
    // frees it. The raw pointer must not be used after close().
    QPointer<QMessageBox> closing(box);
    box->close();
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(LauncherSandbox::current()->markerRuns().size(), 0);
}

void ApplicationLaunchTest::errorBoxesOff()
{
    // Affects the box alone: the failure is still reported through the signal. init() switches it
    // on again for the next test.
    m_model->setProperty("showErrorDialogs", false);
    QVERIFY(trigger(rowOf(QStringLiteral("launch-missing.desktop")), QString(), QVariant()));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, launchTimeoutMs);
    QCOMPARE(m_finished->first().at(2).toBool(), false);
    // Time for a box to appear if one were wrongly queued for a later pass of the event loop.
    QTest::qWait(300);
    QVERIFY(messageBoxes().isEmpty());
}

void ApplicationLaunchTest::refused_data()
{
    QTest::addColumn<int>("rowOffset");
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QVariant>("argument");

    const QString desktopAction = QStringLiteral("_fenndorival_desktop_action");
    // Puts a value under the urls key without converting it, so the rows can pass text, a list or
    // a number.
    const auto urls = [](const QVariant &value) {
        return QVariant(QVariantMap{{QStringLiteral("urls"), value}});
    };
    // rowOffset: 0 is the plain application's row, -1000 a negative row, 1000 one past the end.
    QTest::newRow("row -1") << -1000 << QString() << QVariant();
    // With n rows the last valid one is n - 1, so n itself is the first row to be refused.
    QTest::newRow("row count") << 1000 << QString() << QVariant();
    QTest::newRow("unknown action id") << 0 << QStringLiteral("_fenndorival_launch") << QVariant();
    // The argument is one that launch() accepts; just the case of the id differs, so ids are
    // matched exactly.
    QTest::newRow("action id in other case") << 0 << QStringLiteral("_FENNDORIVAL_DESKTOP_ACTION")
                                             << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("new-window")}});
    QTest::newRow("desktop action without name") << 0 << desktopAction << QVariant();
    QTest::newRow("unknown desktop action") << 0 << desktopAction << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("nonexistent")}});
    QTest::newRow("desktop action marked NoDisplay") << 0 << desktopAction
                                                     << QVariant(QVariantMap{{QStringLiteral("desktopAction"), QStringLiteral("secret")}});
    // The row is valid in this case and the next. Their refusal shows that a storageId that cannot
    // be used is not quietly replaced by the application in the row.
    QTest::newRow("storageId of a hidden application")
        << 0 << QString() << QVariant(QVariantMap{{QStringLiteral("storageId"), QStringLiteral("launch-nodisplay.desktop")}});
    QTest::newRow("storageId of no application") << 0 << QString()
                                                 << QVariant(QVariantMap{{QStringLiteral("storageId"), QStringLiteral("nonexistent.desktop")}});
    QTest::newRow("relative path") << 0 << QString() << urls(QStringLiteral("a.txt"));
    QTest::newRow("relative file URL") << 0 << QString() << urls(QStringLiteral("file:a.txt"));
    // The first path is well formed, yet nothing starts: one bad entry refuses the whole list.
    QTest::newRow("dot-dot") << 0 << QString() << urls(QStringList{QStringLiteral("/tmp/x.txt"), QStringLiteral("/tmp/../etc/passwd")});
    // %2E is an encoded dot, so /tmp/%2E%2E/etc/passwd means /tmp/../etc/passwd. It has to be
    // refused just like the plain spelling above.
    QTest::newRow("encoded dot-dot") << 0 << QString() << urls(QStringLiteral("file:///tmp/%2E%2E/etc/passwd"));
    QTest::newRow("empty segment") << 0 << QString() << urls(QStringLiteral("/tmp//x.txt"));
    // The number 42 in place of the whole argument is ignored, as launch_data() shows; under urls
    // it is refused.
    QTest::newRow("no URL at all") << 0 << QString() << urls(QVariant(42));
    QTest::newRow("invalid URL") << 0 << QString() << urls(QStringLiteral("http://exa mple.org/"));
}

// A false from trigger() has to be the end of it: no signal, no recorded run and no box may
// follow.
void ApplicationLaunchTest::refused()
{
    QFETCH(int, rowOffset);
    QFETCH(QString, actionId);
    QFETCH(QVariant, argument);

    const int rows = qobject_cast<QAbstractItemModel *>(m_model.get())->rowCount();
    // With 20 rows, -1000 gives -1 and 1000 gives 20. Other offsets, 0 among them, give the plain
    // application's row, so a new special case needs a branch here.
    const int row = rowOffset == -1000 ? -1 : rowOffset == 1000 ? rows : rowOf(QStringLiteral("launch-plain.desktop"));
    QVERIFY(!trigger(row, actionId, argument));
    QTest::qWait(300);
    QCOMPARE(m_finished->count(), 0);
    QCOMPARE(LauncherSandbox::current()->markerRuns().size(), 0);
    QVERIFY(messageBoxes().isEmpty());
}

// The order of the locals matters in both directions: each is set up before the ones that need it,
// and they are destroyed in reverse. The test object goes first, while the application still
// exists, and the sandboxes go last.
int main(int argc, char **argv)
{
    TestSandbox sandbox;
    // The window manager finds its theme in the machine's data folders, which the launcher
    // sandbox then hides.
    std::unique_ptr<XSession> session;
    if (onX11()) {
        session = std::make_unique<XSession>();
        // qFatal() ends the process, so a run that asked for X11 cannot pass without a working
        // session.
        if (!session->isValid()) {
            qFatal("no X session: %s", qPrintable(session->error()));
        }
    }
    LauncherSandbox launcherSandbox;
    std::unique_ptr<QGuiApplication> app;
    // Without the variable the host is a QApplication, the one in which error boxes can be
    // checked.
    if (qEnvironmentVariableIntValue("LAUNCHER_TEST_GUI_HOST") == 1) {
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    ApplicationLaunchTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "applicationlaunchtest.moc"
