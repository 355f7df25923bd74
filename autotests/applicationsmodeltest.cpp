// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsmodel.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"
#include "testsandbox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{
// Returns false if the file cannot be opened or the write is cut short, so callers wrap it in
// QVERIFY. An existing file is emptied first. Leaving out permissions keeps whatever the file has,
// because an empty flag set skips setPermissions().
bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return false;
    }
    return !permissions || file.setPermissions(permissions);
}

// A file that cannot be opened gives a null string, not an error. launch() depends on this: it
// polls the marker before the script has created it, and a missing file simply does not match yet.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Looks a row up by its visible name, since row numbers depend on sorting and on what else the
// model lists. The first match wins, and -1 means the name is absent, which
// hiddenEntriesAreLeftOut() uses as its expected result.
int rowOf(const QAbstractItemModel &model, const QString &name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(Qt::DisplayRole).toString() == name) {
            return row;
        }
    }
    return -1;
}
}

// One model is built in initTestCase() and shared by the tests, which Qt Test runs in the order
// the slots are declared. If initTestCase() fails, Qt Test skips the others, so they can use
// m_model without checking it.
class ApplicationsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roleNames();
    void roles_data();
    void roles();
    void hiddenEntriesAreLeftOut_data();
    void hiddenEntriesAreLeftOut();
    void sortedByName();
    void launch();
    void launchFailureIsTold();
    void launchRejectsRowsOutside_data();
    void launchRejectsRowsOutside();

private:
    std::unique_ptr<ApplicationsModel> m_model;
    // Path of the file that the fixture script appends to; its content shows whether, and how
    // often, the script ran.
    QString m_marker;
};

void ApplicationsModelTest::initTestCase()
{
    const TestSandbox *sandbox = TestSandbox::current();
    QVERIFY(sandbox);
    const QDir applications(sandbox->root() + QStringLiteral("/data/applications"));

    // KService reads the applications once, on first use: everything is in place before that.
    struct Entry {
        const char *file;
        QByteArray content;
    };
    // The marker path has to be known before the script is written, as it is pasted into the
    // script's text.
    m_marker = sandbox->root() + QStringLiteral("/launched.txt");
    const QString launcher = sandbox->root() + QStringLiteral("/launcher.sh");
    // The script appends its arguments, joined by spaces, as one line, so starting it with
    // launched-by-the-demo leaves "launched-by-the-demo\n" in the marker. It needs the execute
    // permission because the Exec lines name it directly, without a shell.
    QVERIFY(writeFile(launcher,
                      "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(m_marker) + "'\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The contents start at Name because the group header and Type line are added when the files
    // are written. Alpha has both GenericName and Comment, Beta only Comment and Gamma neither,
    // which gives roles() its three description cases.
    const Entry entries[] = {
        {"alpha.desktop", "Name=Fixture Alpha\nGenericName=Alpha Tool\nComment=Alpha comment\nKeywords=first;second word;\nIcon=alpha-icon\nExec=/bin/true\n"},
        {"beta.desktop", "Name=Fixture Beta\nComment=Beta comment\nIcon=beta-icon\nExec=/bin/true\n"},
        {"gamma.desktop", "Name=Fixture Gamma\nExec=/bin/true\n"},
        {"hidden.desktop", "Name=Fixture Hidden\nNoDisplay=true\nExec=/bin/true\n"},
        {"launcher.desktop", "Name=Fixture Launcher\nExec=" + QFile::encodeName(launcher) + " launched-by-the-demo\n"},
        {"zz-first.desktop", "Name=Fixture Aardvark\nExec=/bin/true\n"},
        // No terminal is configured (nor is the default one installed): its start fails.
        {"terminal.desktop", "Name=Fixture Terminal\nTerminal=true\nExec=" + QFile::encodeName(launcher) + " launched-in-a-terminal\n"},
    };
    for (const Entry &entry : entries) {
        QVERIFY(writeFile(applications.filePath(QLatin1String(entry.file)), "[Desktop Entry]\nType=Application\n" + entry.content));
    }

    m_model = std::make_unique<ApplicationsModel>();
    // The tester is a child of the model, so it goes on checking for as long as the model lives
    // and is deleted with it. In QtTest mode a broken model rule counts as a failure of the
    // running test.
    new QAbstractItemModelTester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_model.get());
}

void ApplicationsModelTest::roleNames()
{
    // The whole hash is compared, so a role added to the model fails here until it is listed too.
    const QHash<int, QByteArray> expected = {
        {Qt::DisplayRole, "display"},
        {Qt::DecorationRole, "decoration"},
        {ApplicationsModel::DescriptionRole, "description"},
        {ApplicationsModel::KeywordsRole, "keywords"},
    };
    QCOMPARE(m_model->roleNames(), expected);
}

void ApplicationsModelTest::roles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("icon");

    // Alpha's file has "first;second word;": the closing semicolon must not yield a third, empty
    // keyword, and the space inside a keyword must survive.
    QTest::newRow("generic name before comment") << QStringLiteral("Fixture Alpha") << QStringLiteral("Alpha Tool")
                                                 << QStringList{QStringLiteral("first"), QStringLiteral("second word")} << QStringLiteral("alpha-icon");
    QTest::newRow("comment without generic name") << QStringLiteral("Fixture Beta") << QStringLiteral("Beta comment") << QStringList()
                                                  << QStringLiteral("beta-icon");
    QTest::newRow("neither") << QStringLiteral("Fixture Gamma") << QString() << QStringList() << QString();
}

void ApplicationsModelTest::roles()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, keywords);
    QFETCH(QString, icon);

    const int row = rowOf(*m_model, name);
    QVERIFY(row >= 0);
    const QModelIndex index = m_model->index(row, 0);
    QCOMPARE(index.data(ApplicationsModel::DescriptionRole).toString(), description);
    const QVariant keywordsValue = index.data(ApplicationsModel::KeywordsRole);
    // The type is checked apart from the value because toStringList() also converts: an invalid
    // variant would become an empty list and pass for Beta and Gamma, which have no keywords.
    QCOMPARE(keywordsValue.userType(), int(QMetaType::QStringList));
    QCOMPARE(keywordsValue.toStringList(), keywords);
    // An icon name, not an icon: QML hands it to the theme and to IconColorizer.
    const QVariant iconValue = index.data(Qt::DecorationRole);
    // Gamma has no Icon line, yet the value must still be a string. An invalid variant would also
    // turn into an empty string in the next check, so only the type tells the two apart.
    QCOMPARE(iconValue.userType(), int(QMetaType::QString));
    QCOMPARE(iconValue.toString(), icon);
}

void ApplicationsModelTest::hiddenEntriesAreLeftOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("NoDisplay") << QStringLiteral("Fixture Hidden");
    QTest::newRow("the sandbox's recorder") << QStringLiteral("Recorder");
}

void ApplicationsModelTest::hiddenEntriesAreLeftOut()
{
    QFETCH(QString, name);
    QCOMPARE(rowOf(*m_model, name), -1);
}

void ApplicationsModelTest::sortedByName()
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        names.append(m_model->index(row, 0).data().toString());
    }
    // Comparing neighbours is enough to prove the whole order. Equal names are allowed, and on
    // failure the message prints the full list.
    for (int i = 1; i < names.size(); ++i) {
        QVERIFY2(QString::localeAwareCompare(names.at(i - 1), names.at(i)) <= 0, qPrintable(names.join(QLatin1String(", "))));
    }
    // The file name plays no part: zz-first.desktop comes first among the fixtures.
    QVERIFY(rowOf(*m_model, QStringLiteral("Fixture Aardvark")) < rowOf(*m_model, QStringLiteral("Fixture Alpha")));
}

void ApplicationsModelTest::launch()
{
    ModalWatchdog watchdog;
    const int row = rowOf(*m_model, QStringLiteral("Fixture Launcher"));
    QVERIFY(row >= 0);
    QSignalSpy failed(m_model.get(), &ApplicationsModel::launchFailed);
    QVERIFY(m_model->launch(row));
    // The job reports once the program has started, so wait for what it wrote.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("launched-by-the-demo\n"), 10000);
    // A failure signal could still arrive after the script has written its line, so the event loop
    // runs a little longer before the count is checked.
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
    QVERIFY(watchdog.closed().isEmpty());
}

void ApplicationsModelTest::launchFailureIsTold()
{
    ModalWatchdog watchdog;
    // launch() leaves its marker behind. Without this removal, the check at the end that no marker
    // exists would fail even if the script had not run.
    QFile::remove(m_marker);
    const int row = rowOf(*m_model, QStringLiteral("Fixture Terminal"));
    QVERIFY(row >= 0);
    QSignalSpy failed(m_model.get(), &ApplicationsModel::launchFailed);
    // launch() returns true here although the program cannot start: the return value covers the
    // row, while the outcome of the start is told by launchFailed.
    QVERIFY(m_model->launch(row));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    // The signal carries the application's name first and an error text second. The text is only
    // required to be non-empty, as its wording is not fixed here.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Fixture Terminal"));
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    QVERIFY(!QFile::exists(m_marker));
    // Told by the signal, for the window to show, not in a box of KIO's.
    QVERIFY(watchdog.closed().isEmpty());
}

void ApplicationsModelTest::launchRejectsRowsOutside_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("-1") << -1;
    // Valid rows run from 0 to rowCount() - 1, so with 6 rows the first one outside is 6, and the
    // next case tries 106. The model can be used here because initTestCase() runs before the data
    // functions.
    QTest::newRow("rowCount") << m_model->rowCount();
    QTest::newRow("far beyond") << m_model->rowCount() + 100;
}

void ApplicationsModelTest::launchRejectsRowsOutside()
{
    QFETCH(int, row);
    ModalWatchdog watchdog;
    QVERIFY(!m_model->launch(row));
    // Gives a dialog opened with a delay the time to appear, so that the watchdog can catch it
    // before the check.
    QTest::qWait(100);
    QVERIFY(watchdog.closed().isEmpty());
}

SANDBOXED_TEST_MAIN(ApplicationsModelTest)

#include "applicationsmodeltest.moc"
