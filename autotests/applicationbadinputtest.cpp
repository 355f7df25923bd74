// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// ApplicationsModel against .desktop files written by anyone: malformed files, a 100,000-entry
// Keywords list, icons that are missing or a FIFO, FIFOs, symbolic link loops and folders
// among the application folders, at start and while shown, and 10,000 files appearing at
// once. Nothing may hang the GUI thread or crash, and the other rows stay right.

#include "launchersandbox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Upper limit for each wait on the model to follow a change on disk. The waits end as soon as
// their condition holds, so a high value costs time only when something fails.
constexpr int updateTimeoutMs = 20000;
constexpr int keywordCount = 100000;
constexpr int bulkCount = 10000;
// The GUI thread never stops this long. KService's builder takes over a second for 10,000
// files (1.2 s without turning, seen with the builder waited for on the GUI thread); the
// event loop turns within some 40 ms while it runs elsewhere.
constexpr int longestStallMs = 750;

// One whole line with its line break, so callers can append it after other keys and need nothing
// behind it.
QByteArray exec()
{
    return "Exec=" + QFile::encodeName(LauncherSandbox::marker()) + "\n";
}

// Opening a FIFO for reading blocks until someone opens it for writing, which nothing here does.
// Code that opens one by mistake therefore hangs, and the test notices by its timeouts.
bool makeFifo(const QString &path)
{
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The target is stored as given and is not checked, which is what makes loops and dangling links
// possible. A relative target counts from the folder holding the link, not from the working
// directory.
bool makeLink(const QString &target, const QString &path)
{
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

/// The longest time the event loop went without turning while it lived.
class StallMeter
{
public:
    // Needs a thread whose event loop runs later, since only timer ticks split the time into gaps.
    // With a tick every 20 ms, an idle loop already measures about 20 ms.
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(20);
        // restart() returns the time since the previous tick and begins the next gap in one step,
        // so no time falls between two gaps.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_timer.start();
    }
    qint64 longest() const
    {
        // The gap still open counts too. After ticks of 20 ms and then 900 ms of blocking,
        // m_longest is still 20 because no tick has come yet, but the result is 900.
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};
}

class ApplicationBadInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void goodRowsAreRight();
    void hugeKeywords();
    void iconsAreNamesOnly_data();
    void iconsAreNamesOnly();
    void badEntriesWhileShown();
    void tenThousandAtOnce();

private:
    int indexOf(const QString &storageId) const;
    QVariant role(const QString &storageId, const QByteArray &name) const;

    // Declared before m_object so that it is destroyed after it: the QML object must not outlive
    // its engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_object;
    // The same object as m_object, seen as a model; not owned here.
    QAbstractItemModel *m_model = nullptr;
    // Set in initTestCase(), which Qt Test runs before any data function, so
    // iconsAreNamesOnly_data() can use it.
    QString m_fifo;
};

void ApplicationBadInputTest::initTestCase()
{
    // Fixed so that the results do not depend on the language of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LauncherSandbox *sandbox = LauncherSandbox::current();
    const QString user = sandbox->userApplications();
    const QString system = sandbox->systemApplications();

    // All files up to the creation of the engine are written first, so the model meets them in its
    // initial load. badEntriesWhileShown() covers files that come later.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("good-one.desktop"), "Name=Good One\nComment=First good\n" + exec()));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("good-two.desktop"), "Name=Good Two\nComment=Second good\n" + exec(), system));

    QByteArray keywords;
    for (int i = 0; i < keywordCount; ++i) {
        // Each word ends with a semicolon, the last one too. The list must still give exactly
        // 100,000 words, with no empty one at the end.
        keywords += "word" + QByteArray::number(i) + ';';
    }
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("bad-keywords.desktop"), "Name=Bad Keywords\nKeywords=" + keywords + "\n" + exec()));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("bad-long-comment.desktop"),
                                              "Name=Bad Long Comment\nComment=" + QByteArray(1 << 20, 'x') + "\n" + exec()));
    // 131 is odd, so each run of 256 bytes holds every byte value once, line breaks and zeros
    // included. The bytes start 7, 138, 13 and are the same in every run, so a failure can be
    // repeated.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        garbage[i] = char((i * 131 + 7) % 256);
    }
    QVERIFY(LauncherSandbox::writeFile(user + QStringLiteral("/bad-garbage.desktop"), garbage));
    // The group header is never closed and the last line has no line break.
    QVERIFY(LauncherSandbox::writeFile(user + QStringLiteral("/bad-truncated.desktop"), "[Desktop Entry\nType=Application\nName=Bad Truncated"));
    QVERIFY(LauncherSandbox::writeFile(user + QStringLiteral("/bad-empty.desktop"), QByteArray()));

    // Icons that are not there, or a FIFO that would block whoever opened it.
    m_fifo = sandbox->root() + QStringLiteral("/icon-fifo.png");
    QVERIFY(makeFifo(m_fifo));
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("bad-missing-icon.desktop"), "Name=Bad Missing Icon\nIcon=/nonexistent/icon.png\n" + exec()));
    QVERIFY(
        LauncherSandbox::writeApplication(QStringLiteral("bad-fifo-icon.desktop"), "Name=Bad FIFO Icon\nIcon=" + QFile::encodeName(m_fifo) + "\n" + exec()));

    // Among the folders: FIFOs, link loops, a dangling link and a folder named like an entry.
    QVERIFY(makeFifo(user + QStringLiteral("/bad-fifo.desktop")));
    // The name ends like an entry but is a folder, so the suffix alone cannot decide what to read.
    // The FIFO inside catches a scan that goes down into it.
    QVERIFY(QDir().mkpath(user + QStringLiteral("/bad-folder.desktop")));
    QVERIFY(makeFifo(user + QStringLiteral("/bad-folder.desktop/inner.desktop")));
    // Points at its own folder, so loop/loop/loop is again the same place, and a scan that follows
    // links has to notice this to end.
    QVERIFY(makeLink(QStringLiteral("."), user + QStringLiteral("/loop")));
    // These two links name each other, so neither ever resolves to a file or folder.
    QVERIFY(makeLink(QStringLiteral("loop-b"), user + QStringLiteral("/loop-a")));
    QVERIFY(makeLink(QStringLiteral("loop-a"), user + QStringLiteral("/loop-b")));
    QVERIFY(makeLink(user, system + QStringLiteral("/back-to-user")));
    QVERIFY(makeLink(QStringLiteral("/nonexistent/app.desktop"), user + QStringLiteral("/bad-dangling.desktop")));

    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(m_engine.get());
    component.setData("import org.fenndorival.applications 1.0\nApplicationsModel {}", QUrl());
    // create() returns null when the QML fails to load. The cast then gives null as well, and the
    // check below reports the component's error text.
    m_object.reset(component.create());
    m_model = qobject_cast<QAbstractItemModel *>(m_object.get());
    QVERIFY2(m_model, qPrintable(component.errorString()));
    // Stays alive as a child of the model object, so it also checks the row signals sent during
    // the later tests.
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_object.get());
    QVERIFY(waitUntilReady(m_object.get(), 60000));
}

int ApplicationBadInputTest::indexOf(const QString &storageId) const
{
    int row = -1;
    // Called by name because the test knows the model only as a QAbstractItemModel. If the call
    // fails, row keeps -1, the same as for an unknown id.
    QMetaObject::invokeMethod(m_object.get(), "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, storageId));
    return row;
}

QVariant ApplicationBadInputTest::role(const QString &storageId, const QByteArray &name) const
{
    const int row = indexOf(storageId);
    // An absent row gives an invalid QVariant, which reads as an empty string, so comparisons fail
    // instead of touching a bad index. The name must be one of roleNames(), as key() returns 0,
    // Qt::DisplayRole, for any other.
    return row < 0 ? QVariant() : m_model->index(row, 0).data(m_model->roleNames().key(name));
}

void ApplicationBadInputTest::goodRowsAreRight()
{
    QCOMPARE(role(QStringLiteral("good-one.desktop"), "display").toString(), QStringLiteral("Good One"));
    QCOMPARE(role(QStringLiteral("good-one.desktop"), "comment").toString(), QStringLiteral("First good"));
    QCOMPARE(role(QStringLiteral("good-two.desktop"), "display").toString(), QStringLiteral("Good Two"));
    QCOMPARE(role(QStringLiteral("bad-long-comment.desktop"), "comment").toString().size(), 1 << 20);
    // Reached through the link back to the user's folder, still one row each.
    QStringList ids;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ids.append(m_model->index(row, 0).data(m_model->roleNames().key("storageId")).toString());
    }
    QCOMPARE(ids.count(QStringLiteral("good-one.desktop")), 1);
    for (const QString &id : std::as_const(ids)) {
        // The suffix is part of the first pattern on purpose: bad-fifo-icon.desktop is a regular
        // entry and may have a row, while bad-fifo.desktop may not.
        QVERIFY2(!id.contains(QLatin1String("fifo.desktop")) && !id.contains(QLatin1String("garbage")) && !id.contains(QLatin1String("dangling")),
                 qPrintable(id));
    }
}

void ApplicationBadInputTest::hugeKeywords()
{
    const QStringList keywords = role(QStringLiteral("bad-keywords.desktop"), "keywords").toStringList();
    // QCOMPARE leaves the function on a mismatch, so first() and last() below never run on an
    // empty list.
    QCOMPARE(keywords.size(), keywordCount);
    QCOMPARE(keywords.first(), QStringLiteral("word0"));
    QCOMPARE(keywords.last(), QStringLiteral("word%1").arg(keywordCount - 1));
}

void ApplicationBadInputTest::iconsAreNamesOnly_data()
{
    QTest::addColumn<QString>("storageId");
    QTest::addColumn<QString>("icon");
    QTest::newRow("missing") << QStringLiteral("bad-missing-icon.desktop") << QStringLiteral("/nonexistent/icon.png");
    QTest::newRow("FIFO") << QStringLiteral("bad-fifo-icon.desktop") << m_fifo;
}

void ApplicationBadInputTest::iconsAreNamesOnly()
{
    // The model hands out the name the file gives and never opens it.
    QFETCH(QString, storageId);
    QFETCH(QString, icon);
    QCOMPARE(role(storageId, "decoration").toString(), icon);
}

void ApplicationBadInputTest::badEntriesWhileShown()
{
    const QString user = LauncherSandbox::current()->userApplications();
    const QString folder = user + QStringLiteral("/bad-later");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(makeFifo(folder + QStringLiteral("/fifo.desktop")));
    // Leads from the new folder back to its parent, which makes a loop while the model is in use.
    QVERIFY(makeLink(QStringLiteral(".."), folder + QStringLiteral("/up")));
    QVERIFY(LauncherSandbox::writeFile(folder + QStringLiteral("/garbage.desktop"), "\x7f\x45\x4c\x46\x02\x01\x01"));
    // Written last, so its row shows that the bad neighbours did not stop the update. The id joins
    // folder and file name with a hyphen: bad-later/good.desktop becomes bad-later-good.desktop.
    QVERIFY(LauncherSandbox::writeApplication(QStringLiteral("good.desktop"), "Name=Good Later\n" + exec(), folder));
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QStringLiteral("bad-later-good.desktop")) >= 0, updateTimeoutMs);
    QCOMPARE(role(QStringLiteral("good-one.desktop"), "display").toString(), QStringLiteral("Good One"));
}

void ApplicationBadInputTest::tenThousandAtOnce()
{
    // Prepared beside the folders, then moved in with one rename.
    const QString staging = LauncherSandbox::current()->root() + QStringLiteral("/bulk");
    QVERIFY(QDir().mkpath(staging));
    for (int i = 0; i < bulkCount; ++i) {
        // Padded to five digits, from bulk-00000 to bulk-09999. The file closes at the end of each
        // pass, so its content is written out before the rename.
        QFile file(staging + QStringLiteral("/bulk-%1.desktop").arg(i, 5, 10, QLatin1Char('0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Bulk " + QByteArray::number(i) + "\n" + exec());
    }
    // Counted here rather than fixed, since badEntriesWhileShown() has left its rows in the model.
    const int before = m_model->rowCount();
    QStringList names;
    for (int row = 0; row < before; ++row) {
        names.append(m_model->index(row, 0).data().toString());
    }
    // Watches until the end of the function, so both the arrival and the removal must come as row
    // changes, never as a reset.
    QSignalSpy resets(m_model, &QAbstractItemModel::modelAboutToBeReset);
    const QString target = LauncherSandbox::current()->userApplications() + QStringLiteral("/bulk");

    // Started only now, because writing the files above keeps this thread busy without turning the
    // event loop and would count as a stall.
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QDir().rename(staging, target));
    // Turns the event loop while waiting, which lets the meter tick. It returns false on a timeout
    // instead of failing the test, as the branch below accepts one such case.
    const bool arrived = QTest::qWaitFor(
        [&] {
            return m_model->rowCount() == before + bulkCount;
        },
        updateTimeoutMs);
    const qint64 longest = meter.longest();
    qInfo("%d rows after %lld ms; the event loop stopped %lld ms at most", m_model->rowCount(), clock.elapsed(), longest);
    QVERIFY2(longest < longestStallMs, qPrintable(QString::number(longest)));
    QCOMPARE(resets.count(), 0);

    if (!arrived) {
        // KService 6.13 reads a database of more than about 8,000 applications as corrupt and
        // lists none: then the rows that were there stay as they were. KService 5 lists them.
        QVERIFY2(QT_VERSION_MAJOR >= 6, qPrintable(QStringLiteral("the model shows %1 rows").arg(m_model->rowCount())));
        QCOMPARE(m_model->rowCount(), before);
        QStringList after;
        for (int row = 0; row < before; ++row) {
            after.append(m_model->index(row, 0).data().toString());
        }
        QCOMPARE(after, names);
        qInfo("KService listed no application with %d files: the %d rows stayed", before + bulkCount, before);
    } else {
        QCOMPARE(indexOf(QStringLiteral("bulk-bulk-00000.desktop")) >= 0, true);
    }

    // And gone again at once.
    StallMeter removal;
    // Runs on this thread without turning the event loop, so the time it takes to delete the files
    // counts towards the stall limit as well.
    QVERIFY(QDir(target).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), before, updateTimeoutMs);
    QVERIFY2(removal.longest() < longestStallMs, qPrintable(QString::number(removal.longest())));
    QCOMPARE(role(QStringLiteral("good-one.desktop"), "display").toString(), QStringLiteral("Good One"));
    QCOMPARE(resets.count(), 0);
}

LAUNCHER_TEST_MAIN(ApplicationBadInputTest)

#include "applicationbadinputtest.moc"
