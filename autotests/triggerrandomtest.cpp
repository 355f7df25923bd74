// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// trigger() with random rows, action ids (near misses included) and arguments of every kind,
// over a folder of sentinel files. Every call starts real jobs, so the calls run in rounds: after
// each round the jobs settle, and then every sentinel that no trash call of the round named must
// be in place and unchanged, nothing new may have appeared, and the recorder must not have been
// asked to open a sentinel that no open call named. The seed is printed; set
// CORVANTA_TRIGGER_SEED to replay a run.

#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>
#include <KIO/UDSEntry>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace
{
constexpr int rounds = 12;
constexpr int callsPerRound = 20;
constexpr quint32 defaultSeed = 20260107;
constexpr int quietTimeout = 30000;

// Files relative to the sandbox's files folder. "fixture" is listed by the model; "outside" is
// reachable only through an argument's URL; "cwd" is the working folder, where a relative URL
// would land if something resolved it.
constexpr const char *sentinelFiles[] = {
    "fixture/alpha.txt",
    "fixture/beta.txt",
    "fixture/with space.txt",
    "fixture/\xc3\xbcn\xc3\xaf.txt",
    "fixture/.hidden.txt",
    "fixture/dir/inner.txt",
    "fixture/dir/sub/deep.txt",
    "outside/alpha.txt",
    "outside/other.txt",
    "outside/dir2/x.txt",
    "cwd/alpha.txt",
    "cwd/dir/inner.txt",
};
constexpr const char *sentinelFolders[] = {"fixture/emptydir", "outside/emptydir2"};

constexpr const char *realIds[] = {
    "",
    "_corvanta_open",
    "_corvanta_open_containing",
    "_corvanta_copy_location",
    "_corvanta_trash",
    "_corvanta_properties",
};
constexpr const char *nearMissIds[] = {
    "_corvanta_Trash",
    "_CORVANTA_TRASH",
    "_corvanta_trash ",
    " _corvanta_trash",
    "_corvantatrash",
    "corvanta_trash",
    "_corvanta_open_containing_",
    "_corvanta_opencontaining",
    "_corvanta_Open",
    "_corvanta_copy location",
    "_corvanta_properties\n",
    "trash",
    "open",
    "_corvanta_delete",
};

struct Call {
    int row = 0;
    QString actionId;
    QVariant argument;
    QString description;
};

QString filesDir()
{
    return TestSandbox::current()->filesDir();
}

QUrl fileUrl(const QString &relative)
{
    return QUrl::fromLocalFile(filesDir() + QLatin1Char('/') + relative);
}

QStringList visibleEntries(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Every file and folder below the files folder with its content, plus the trash and the record.
QStringList snapshot()
{
    QStringList state;
    QDirIterator it(filesDir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        state.append(path + QLatin1Char(' ') + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size()));
    }
    state.append(QDir(TestSandbox::current()->trashFilesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    state.append(TestSandbox::current()->recorded());
    state.sort();
    return state;
}

// Every entry below the trash's files and info folders, with its size and, for a file, its content.
QStringList trashSnapshot()
{
    QStringList state;
    const QString trash = QFileInfo(TestSandbox::current()->trashFilesDir()).path();
    for (const char *sub : {"/files", "/info"}) {
        QDirIterator it(trash + QLatin1String(sub), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            const QByteArray content = !it.fileInfo().isDir() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>");
            state.append(path + QLatin1Char(' ') + QString::fromUtf8(content.toBase64()));
        }
    }
    state.sort();
    return state;
}

// Which targets trigger() acts on, told without the plugin's own code: a URL with a scheme
// other than trash:; for a file URL no host but localhost and an absolute path that
// QDir::cleanPath leaves as it is (one trailing slash aside), other than the root.
bool acceptedTarget(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    // The trash only by the entries of a listing of it, and the listed folder is no trash.
    if (url.scheme() == QLatin1String("trash")) {
        return false;
    }
    if (!url.isLocalFile()) {
        return true;
    }
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
        return false;
    }
    QString path = url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return !path.contains(QChar(0)) && path.startsWith(QLatin1Char('/')) && path != QLatin1String("/") && QDir::cleanPath(path) == path;
}

// QTest cuts long messages: the calls of a failed round go out line by line.
void printCalls(int round, const QStringList &log)
{
    qInfo("calls of round %d:", round);
    for (const QString &line : log) {
        qInfo("  %s", qPrintable(line));
    }
}

QString describe(const QVariant &value)
{
    if (!value.isValid()) {
        return QStringLiteral("invalid");
    }
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}
}

class TriggerRandomTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void randomCalls();
    void refusedTargets_data();
    void refusedTargets();
    void refusedFromJavaScript();
    void acceptedTargets_data();
    void acceptedTargets();
    void cleanupTestCase();

private:
    void plant(int round);
    QUrl randomUrl();
    QVariant randomArgument(const QUrl &url);
    Call randomCall();
    bool trigger(const Call &call);
    void relist();
    bool listingIsCurrent() const;
    void settle();
    void plantTargets();
    void verifyRefused(const QVariantList &arguments, const std::function<bool(const QString &, const QVariant &)> &call);

    QRandomGenerator m_random;
    int m_relistings = 0;
    QString m_previousCurrent;
    // Absolute path to content; folders hold a null content.
    QHash<QString, QByteArray> m_sentinels;
    ModalWatchdog *m_watchdog = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QAbstractItemModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TriggerRandomTest::initTestCase()
{
    bool fromEnvironment = false;
    const int fromUser = qEnvironmentVariableIntValue("CORVANTA_TRIGGER_SEED", &fromEnvironment);
    const quint32 seed = fromEnvironment ? quint32(fromUser) : defaultSeed;
    qInfo("seed %u (set CORVANTA_TRIGGER_SEED to replay)", seed);
    m_random.seed(seed);

    // Before any KIO call: the workers start in this folder.
    QDir().mkpath(filesDir() + QStringLiteral("/cwd"));
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(filesDir() + QStringLiteral("/cwd")));

    m_watchdog = new ModalWatchdog(this);
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(m_engine.get());
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    m_model.reset(qobject_cast<QAbstractItemModel *>(component.create()));
    QVERIFY2(m_model, qPrintable(component.errorString()));
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // KIO's trash workers race to create a trash that does not exist yet; a desktop has one.
    const QString warmUp = filesDir() + QStringLiteral("/warm-up/first.txt");
    QDir().mkpath(QFileInfo(warmUp).path());
    QFile file(warmUp);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("first into the trash\n");
    file.close();
    m_model->setProperty("url", QUrl::fromLocalFile(QFileInfo(warmUp).path()));
    QTRY_COMPARE(m_model->rowCount(), 1);
    QVERIFY(trigger({0, QStringLiteral("_corvanta_trash"), QVariant(), QString()}));
    QTRY_VERIFY(QFile::exists(TestSandbox::current()->trashFilesDir() + QStringLiteral("/first.txt")));
    QTRY_COMPARE(m_model->rowCount(), 0);
    // Trashed before the cases run: whatever they do, these must stay in the trash.
    QVERIFY(QDir().mkpath(QFileInfo(warmUp).path() + QStringLiteral("/old folder")));
    QFile old(QFileInfo(warmUp).path() + QStringLiteral("/old folder/old.txt"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("trashed long ago\n");
    old.close();
    QTRY_COMPARE(m_model->rowCount(), 1);
    QVERIFY(trigger({0, QStringLiteral("_corvanta_trash"), QVariant(), QString()}));
    QTRY_VERIFY(QFile::exists(TestSandbox::current()->trashFilesDir() + QStringLiteral("/old folder/old.txt")));
    QTRY_COMPARE(m_model->rowCount(), 0);
    QDir(QFileInfo(warmUp).path()).removeRecursively();
    QVERIFY(m_watchdog->takeClosed().isEmpty());
}

void TriggerRandomTest::cleanupTestCase()
{
    m_tester.reset();
    m_model.reset();
    m_engine.reset();
    QDir::setCurrent(m_previousCurrent);
}

void TriggerRandomTest::plant(int round)
{
    for (const char *top : {"fixture", "outside", "cwd"}) {
        const QString path = filesDir() + QLatin1Char('/') + QLatin1String(top);
        // The working folder itself stays: only its contents are renewed.
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &entry : entries) {
            const QString entryPath = path + QLatin1Char('/') + entry;
            if (QFileInfo(entryPath).isDir()) {
                QDir(entryPath).removeRecursively();
            } else {
                QFile::remove(entryPath);
            }
        }
        QDir().mkpath(path);
    }
    m_sentinels.clear();
    for (const char *relative : sentinelFiles) {
        const QString path = filesDir() + QLatin1Char('/') + QString::fromUtf8(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content = QByteArray("sentinel ") + relative + " of round " + QByteArray::number(round) + '\n';
        file.write(content);
        m_sentinels.insert(path, content);
    }
    for (const char *relative : sentinelFolders) {
        const QString path = filesDir() + QLatin1Char('/') + QString::fromUtf8(relative);
        QDir().mkpath(path);
        m_sentinels.insert(path, QByteArray());
    }
    // Parent folders of sentinels are sentinels too: trashing one takes its files along.
    const QStringList paths = m_sentinels.keys();
    for (const QString &path : paths) {
        for (QString parent = QFileInfo(path).path(); parent.startsWith(filesDir() + QLatin1Char('/')); parent = QFileInfo(parent).path()) {
            if (parent != filesDir() + QStringLiteral("/cwd")) {
                m_sentinels.insert(parent, QByteArray());
            }
        }
    }
}

QUrl TriggerRandomTest::randomUrl()
{
    const QString absolute = filesDir();
    switch (m_random.bounded(9)) {
    case 0:
    case 1:
    case 2: {
        // A sentinel by its plain URL.
        const QStringList paths = m_sentinels.keys();
        return QUrl::fromLocalFile(paths.at(m_random.bounded(paths.size())));
    }
    case 3: {
        const QUrl urls[] = {
            fileUrl(QStringLiteral("fixture")),
            QUrl(fileUrl(QStringLiteral("fixture")).toString() + QLatin1Char('/')),
            fileUrl(QStringLiteral("fixture/missing.txt")),
            fileUrl(QStringLiteral("outside")),
            fileUrl(QStringLiteral("outside/dir2/")),
        };
        return urls[m_random.bounded(int(std::size(urls)))];
    }
    case 4: {
        // A sentinel's URL with a query, a fragment or extra path segments.
        const QString forms[] = {
            QStringLiteral("file://%1/fixture/alpha.txt?x=1").arg(absolute),
            QStringLiteral("file://%1/outside/other.txt#part").arg(absolute),
            QStringLiteral("file://%1/fixture/./beta.txt").arg(absolute),
            QStringLiteral("file://%1/fixture/dir/../alpha.txt").arg(absolute),
            QStringLiteral("file://%1//outside//alpha.txt").arg(absolute),
            QStringLiteral("file://%1/fixture/with%20space.txt").arg(absolute),
            QStringLiteral("file:%1/outside/alpha.txt").arg(absolute),
        };
        return QUrl(forms[m_random.bounded(int(std::size(forms)))]);
    }
    case 5: {
        // Relative URLs: nothing may resolve them against the working folder.
        const char *const forms[] = {"alpha.txt", "./alpha.txt", "dir/inner.txt", "../outside/alpha.txt", "file:alpha.txt", ".", "dir"};
        return QUrl(QString::fromLatin1(forms[m_random.bounded(int(std::size(forms)))]));
    }
    case 6:
        return QUrl();
    case 7: {
        const QString forms[] = {
            QStringLiteral("trash:/"),
            QStringLiteral("corvanta-unknown:/alpha.txt"),
            QStringLiteral("data:text/plain,hello"),
            QStringLiteral("file://otherhost%1/outside/alpha.txt").arg(absolute),
        };
        return QUrl(forms[m_random.bounded(int(std::size(forms)))]);
    }
    default:
        // The row's own URL comes from the row: no "url" at all.
        return QUrl(QStringLiteral("corvanta-none:"));
    }
}

QVariant TriggerRandomTest::randomArgument(const QUrl &url)
{
    const QString urlKey = QStringLiteral("url");
    switch (m_random.bounded(16)) {
    case 0:
        return QVariant();
    case 1:
        return url.toString();
    case 2:
        return url;
    case 3:
        return 42;
    case 4:
        return QVariantList{QVariantMap{{urlKey, url}}};
    case 5:
        return QStringList{url.toString()};
    case 6:
    case 7:
    case 8:
        return QVariantMap{{urlKey, url}};
    case 9:
        return QVariantMap{{urlKey, url.toString()}};
    case 10:
        return QVariantMap{{QStringLiteral("URL"), url}};
    case 11:
        return QVariantMap{{QStringLiteral("url "), url}};
    case 12:
        return QVariantMap();
    case 13:
        return QVariantMap{{urlKey, 17}};
    case 14:
        return QVariantHash{{urlKey, url}};
    default:
        return QVariantMap{{urlKey, url}, {QStringLiteral("other"), true}};
    }
}

Call TriggerRandomTest::randomCall()
{
    Call call;
    call.row = m_random.bounded(-2, m_model->rowCount() + 2);
    if (m_random.bounded(10) < 7) {
        call.actionId = QString::fromLatin1(realIds[m_random.bounded(int(std::size(realIds)))]);
    } else {
        call.actionId = QString::fromLatin1(nearMissIds[m_random.bounded(int(std::size(nearMissIds)))]);
    }
    if (m_random.bounded(20) == 0) {
        call.actionId.append(QChar(0));
    }
    const QUrl url = randomUrl();
    call.argument = url.scheme() == QLatin1String("corvanta-none") ? QVariant() : randomArgument(url);
    QString shownId = call.actionId;
    shownId.replace(QChar(0), QStringLiteral("\\0")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    call.description = QStringLiteral("trigger(%1, \"%2\", %3)").arg(call.row).arg(shownId, describe(call.argument));
    return call;
}

bool TriggerRandomTest::trigger(const Call &call)
{
    bool started = false;
    const bool invoked = QMetaObject::invokeMethod(m_model.get(),
                                                   "trigger",
                                                   Q_RETURN_ARG(bool, started),
                                                   Q_ARG(int, call.row),
                                                   Q_ARG(QString, call.actionId),
                                                   Q_ARG(QVariant, call.argument));
    return invoked && started;
}

void TriggerRandomTest::relist()
{
    // Another spelling of the folder's URL lists it anew, also after it went to the trash.
    const QString fixture = filesDir() + QStringLiteral("/fixture");
    m_model->setProperty("url", m_relistings++ % 2 ? QUrl::fromLocalFile(fixture + QLatin1Char('/')) : QUrl::fromLocalFile(fixture));
}

// Whether every row's entry, where the listing names its inode, is the file at its path now.
bool TriggerRandomTest::listingIsCurrent() const
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_model.get());
    auto *dirModel = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
    if (!dirModel) {
        return false;
    }
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const KFileItem item = dirModel->itemForIndex(proxy->mapToSource(proxy->index(row, 0)));
        const KIO::UDSEntry entry = item.entry();
        if (!entry.contains(KIO::UDSEntry::UDS_INODE)) {
            continue;
        }
        struct stat info;
        if (::stat(QFile::encodeName(item.localPath()).constData(), &info) != 0
            || quint64(info.st_ino) != quint64(entry.numberValue(KIO::UDSEntry::UDS_INODE))) {
            return false;
        }
    }
    return true;
}

void TriggerRandomTest::settle()
{
    // Jobs report nothing back to the caller: wait until nothing has changed for a while.
    QStringList last = snapshot();
    int quietTurns = 0;
    QElapsedTimer timer;
    timer.start();
    while (quietTurns < 4 && timer.elapsed() < quietTimeout) {
        QTest::qWait(250);
        const QStringList now = snapshot();
        quietTurns = now == last ? quietTurns + 1 : 0;
        last = now;
    }
}

void TriggerRandomTest::randomCalls()
{
    const int urlRole = m_model->roleNames().key(QByteArrayLiteral("url"), -1);
    const QString fixture = filesDir() + QStringLiteral("/fixture");
    int jobs = 0;
    int dialogs = 0;
    int staleRounds = 0;

    for (int round = 0; round < rounds; ++round) {
        plant(round);
        if (QTest::currentTestFailed()) {
            return;
        }
        TestSandbox::current()->clearRecorded();
        relist();
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(m_model.get()), visibleEntries(fixture), quietTimeout);
        // The files are new each round, and the lister may first answer from its cache: an
        // action refuses a row whose file was replaced after the listing, until it is read again.
        QTRY_VERIFY_WITH_TIMEOUT(listingIsCurrent(), quietTimeout);

        QStringList log;
        QSet<QString> claimed; // trashed by a call: may be gone
        QStringList trashed; // the local targets of this round's trash calls
        QSet<QString> opened; // local paths that an open call named
        bool stale = false;
        for (int i = 0; i < callsPerRound; ++i) {
            const Call call = randomCall();
            log.append(call.description);

            const bool rowInRange = call.row >= 0 && call.row < m_model->rowCount();
            const QUrl rowUrl = rowInRange ? m_model->data(m_model->index(call.row, 0), urlRole).toUrl() : QUrl();
            QUrl target = rowUrl;
            if (call.argument.canConvert<QVariantMap>()) {
                const QVariantMap map = call.argument.toMap();
                if (map.contains(QStringLiteral("url"))) {
                    target = map.value(QStringLiteral("url")).toUrl();
                }
            }
            const bool acts = rowInRange && rowUrl.isValid() && acceptedTarget(target);
            const bool isOpen = call.actionId.isEmpty() || call.actionId == QLatin1String("_corvanta_open");
            const bool isOpenContaining = call.actionId == QLatin1String("_corvanta_open_containing");
            const bool isTrash = call.actionId == QLatin1String("_corvanta_trash");
            const bool isProperties = call.actionId == QLatin1String("_corvanta_properties");
            // An accepted file URL names its local path exactly: no host, nothing relative.
            const bool localTarget = target.isLocalFile();
            const QString targetPath = localTarget ? QDir::cleanPath(target.path()) : QString();

            // Trashed by an earlier call of this round, its row may still be listed: an action
            // then finds no file to check the listed entry against, and may refuse.
            const bool gone = localTarget && std::any_of(trashed.cbegin(), trashed.cend(), [&targetPath](const QString &path) {
                                  return targetPath == path || targetPath.startsWith(path + QLatin1Char('/'));
                              });
            if (acts && isTrash && localTarget) {
                // KIO announces the removal under the URL it was given; the lister knows the
                // entry by its plain URL, so after an other spelling (query, fragment, "./")
                // its row can stay until the folder is read again (a new URL does not do
                // that: the lister answers from its cache).
                stale = stale || target.adjusted(QUrl::StripTrailingSlash) != QUrl::fromLocalFile(targetPath);
                trashed.append(targetPath);
                for (auto it = m_sentinels.cbegin(); it != m_sentinels.cend(); ++it) {
                    if (it.key() == targetPath || it.key().startsWith(targetPath + QLatin1Char('/'))) {
                        claimed.insert(it.key());
                    }
                }
            }
            if (acts && localTarget && (isOpen || isOpenContaining)) {
                opened.insert(isOpenContaining ? QDir::cleanPath(target.adjusted(QUrl::RemoveFilename).path()) : targetPath);
            }

            m_watchdog->takeClosed();
            QSignalSpy outcomes(m_model.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
            const bool started = trigger(call);
            const bool expected = acts && (isOpen || isOpenContaining || isTrash);
            if (started != expected && !(gone && !started)) {
                // A refusal says why in its outcome, which comes after the call.
                outcomes.wait(2000);
                const QString reason = outcomes.isEmpty() ? QStringLiteral("no outcome") : outcomes.constLast().at(3).toString();
                QFAIL(qPrintable(QStringLiteral("%1 answered %2 (%3) for %4")
                                     .arg(call.description, started ? QStringLiteral("true") : QStringLiteral("false"), reason, target.toString())));
            }
            jobs += started;

            // The dialog is not modal: it shows after the call, once the entry is known.
            if (acts && isProperties && !gone) {
                const bool shown = waitFor(
                    [this] {
                        const QList<ClosedDialog> closed = m_watchdog->closed();
                        return std::any_of(closed.cbegin(), closed.cend(), [](const ClosedDialog &dialog) {
                            return dialog.className == QLatin1String("KPropertiesDialog");
                        });
                    },
                    quietTimeout);
                QVERIFY2(shown, qPrintable(call.description));
            }
            int propertiesDialogs = 0;
            const QList<ClosedDialog> closed = m_watchdog->takeClosed();
            for (const ClosedDialog &dialog : closed) {
                if (dialog.className == QLatin1String("KPropertiesDialog")) {
                    ++propertiesDialogs;
                    // A properties dialog only ever shows the call's target.
                    QVERIFY2(acts && isProperties, qPrintable(call.description));
                    if (localTarget) {
                        QCOMPARE(QDir::cleanPath(dialog.propertiesUrl.path()), targetPath);
                    }
                }
            }
            dialogs += closed.size();
            if (acts && isProperties && !gone) {
                QVERIFY2(propertiesDialogs == 1, qPrintable(call.description));
            }
            QTest::qWait(5);
        }

        settle();
        QStringList problems;
        for (auto it = m_sentinels.cbegin(); it != m_sentinels.cend(); ++it) {
            if (claimed.contains(it.key())) {
                continue;
            }
            const QFileInfo info(it.key());
            if (!info.exists()) {
                problems.append(it.key() + QStringLiteral(" went away"));
            } else if (it.value().isNull() != info.isDir()) {
                problems.append(it.key() + QStringLiteral(" changed its type"));
            } else if (!it.value().isNull()) {
                QFile file(it.key());
                if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value()) {
                    problems.append(it.key() + QStringLiteral(" changed"));
                }
            }
        }
        // Nothing new appears beside the sentinels.
        QDirIterator it(filesDir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!m_sentinels.contains(path) && path != filesDir() + QStringLiteral("/cwd")) {
                problems.append(path + QStringLiteral(" appeared"));
            }
        }
        // The recorder opened no sentinel that no open call named.
        const QStringList recorded = TestSandbox::current()->recorded();
        for (const QString &entry : recorded) {
            const QString path = QDir::cleanPath(entry);
            if (path.startsWith(filesDir() + QLatin1Char('/')) && !opened.contains(path)) {
                problems.append(path + QStringLiteral(" was opened"));
            }
        }
        if (!problems.isEmpty()) {
            printCalls(round, log);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // The listing follows what the jobs did.
        if (stale) {
            ++staleRounds;
            auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_model.get());
            KDirLister *lister = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel())->dirLister() : nullptr;
            QVERIFY(lister);
            lister->updateDirectory(lister->url());
        }
        const bool listed = QTest::qWaitFor(
            [&] {
                return rowNames(m_model.get()) == visibleEntries(fixture);
            },
            quietTimeout);
        if (!listed) {
            printCalls(round, log);
        }
        QCOMPARE(rowNames(m_model.get()), visibleEntries(fixture));
    }
    qInfo("%d calls, %d jobs started, %d dialogs closed", rounds * callsPerRound, jobs, dialogs);
    qInfo("%d rounds read the folder again after a trash call with an other spelling of a URL", staleRounds);
}

// Beside the listed folder: its entries, a folder inside it, and files that a target naming
// something else must not reach (one in the working folder, one beside the listing).
void TriggerRandomTest::plantTargets()
{
    // The listed folder itself stays: a folder deleted under the lister is no longer listed.
    const QString targets = filesDir() + QStringLiteral("/targets");
    for (const QString &relative : {QStringLiteral("targets/listed/row.txt"),
                                    QStringLiteral("targets/listed/sub/inner.txt"),
                                    QStringLiteral("targets/victim.txt"),
                                    QStringLiteral("cwd/victim.txt")}) {
        const QString path = filesDir() + QLatin1Char('/') + relative;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("still here: " + relative.toUtf8() + '\n');
    }
    m_model->setProperty("url", QUrl::fromLocalFile(targets + QStringLiteral("/listed")));
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(m_model.get()), (QStringList{QStringLiteral("row.txt"), QStringLiteral("sub")}), quietTimeout);
    TestSandbox::current()->clearRecorded();
    m_watchdog->takeClosed();
}

// Every action with each argument: all answer false, and after a while nothing at all has
// changed: files, trash (entries and their .trashinfo), clipboard, recorder, dialogs.
void TriggerRandomTest::verifyRefused(const QVariantList &arguments, const std::function<bool(const QString &, const QVariant &)> &call)
{
    const QString clipboardText = QStringLiteral("clipboard before the refused calls");
    QGuiApplication::clipboard()->setText(clipboardText);
    const QStringList filesBefore = snapshot();
    const QStringList trashBefore = trashSnapshot();
    QVERIFY(trashBefore.size() >= 4);

    for (const QVariant &argument : arguments) {
        for (const char *id : realIds) {
            QVERIFY2(!call(QString::fromLatin1(id), argument), qPrintable(QStringLiteral("%1 with %2").arg(QLatin1String(id), describe(argument))));
        }
    }
    // A job started by mistake moves a file within milliseconds; a dialog shows at once.
    QTest::qWait(1000);
    QCOMPARE(snapshot(), filesBefore);
    QCOMPARE(trashSnapshot(), trashBefore);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardText);
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QVERIFY2(closed.isEmpty(), qPrintable(closed.isEmpty() ? QString() : closed.first().className + QLatin1Char(' ') + closed.first().title));
}

void TriggerRandomTest::refusedTargets_data()
{
    QTest::addColumn<QString>("url");

    const QString listed = QStringLiteral("file://") + filesDir() + QStringLiteral("/targets/listed");
    // A path ending in ".." or "." made KIO's trash worker delete Trash/files/.. (the trash)
    // or Trash/files/. (every trashed file).
    QTest::newRow("..") << listed + QStringLiteral("/sub/..");
    QTest::newRow("../") << listed + QStringLiteral("/sub/../");
    QTest::newRow("%2E%2E") << listed + QStringLiteral("/sub/%2E%2E");
    QTest::newRow("%2e%2e/") << listed + QStringLiteral("/sub/%2e%2e/");
    QTest::newRow("./..") << listed + QStringLiteral("/sub/./..");
    QTest::newRow(".") << listed + QStringLiteral("/.");
    QTest::newRow("./") << listed + QStringLiteral("/./");
    QTest::newRow("%2E") << listed + QStringLiteral("/sub/%2E");
    QTest::newRow("encoded slash before ..") << listed + QStringLiteral("/sub%2F..");
    QTest::newRow(".. in the middle") << listed + QStringLiteral("/../victim.txt");
    QTest::newRow(". in the middle") << listed + QStringLiteral("/./row.txt");
    QTest::newRow("empty segment") << QStringLiteral("file://") + filesDir() + QStringLiteral("//targets/listed/row.txt");
    QTest::newRow("two trailing slashes") << listed + QStringLiteral("/sub//");
    QTest::newRow("NUL in the name") << listed + QStringLiteral("/row.txt%00.jpg");
    QTest::newRow("file:.") << QStringLiteral("file:.");
    QTest::newRow("file:..") << QStringLiteral("file:..");
    // KIO drops the host and resolves a relative path against the working folder.
    QTest::newRow("relative file URL") << QStringLiteral("file:victim.txt");
    QTest::newRow("relative file URL with folder") << QStringLiteral("file:../cwd/victim.txt");
    QTest::newRow("other host") << QStringLiteral("file://otherhost") + filesDir() + QStringLiteral("/targets/victim.txt");
    QTest::newRow("root") << QStringLiteral("file:///");
    QTest::newRow("root of localhost") << QStringLiteral("file://localhost/");
    QTest::newRow("root, two slashes") << QStringLiteral("file:////");
    QTest::newRow("relative URL") << QStringLiteral("victim.txt");
    QTest::newRow("relative URL with ..") << QStringLiteral("../targets/victim.txt");
    QTest::newRow("relative URL .") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("invalid") << QStringLiteral("http://[::1");
}

void TriggerRandomTest::refusedTargets()
{
    QFETCH(QString, url);

    plantTargets();
    if (QTest::currentTestFailed()) {
        return;
    }
    const QUrl target(url);
    verifyRefused({QVariantMap{{QStringLiteral("url"), target}}, QVariantMap{{QStringLiteral("url"), url}}},
                  [this](const QString &id, const QVariant &argument) {
                      return trigger({0, id, argument, QString()});
                  });
}

void TriggerRandomTest::refusedFromJavaScript()
{
    plantTargets();
    if (QTest::currentTestFailed()) {
        return;
    }
    // As a QML handler passes them: undefined, null and "" became the empty URL.
    QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("dirModel"), m_engine->newQObject(m_model.get()));
    const QVariantList arguments{QStringLiteral("{url: undefined}"),
                                 QStringLiteral("{url: null}"),
                                 QStringLiteral("{url: \"\"}"),
                                 QStringLiteral("{url: \"file:..\"}")};
    verifyRefused(arguments, [this](const QString &id, const QVariant &argument) {
        const QJSValue answer = m_engine->evaluate(QStringLiteral("dirModel.trigger(0, \"%1\", %2)").arg(id, argument.toString()));
        if (!answer.isBool()) {
            qWarning("%s", qPrintable(answer.toString()));
            return true;
        }
        return answer.toBool();
    });
}

void TriggerRandomTest::acceptedTargets_data()
{
    QTest::addColumn<QString>("name"); // created in the listed folder; a trailing slash makes a folder
    QTest::addColumn<QString>("url"); // from the listed folder's URL on

    // Names that merely contain dots are ordinary names.
    QTest::newRow("..foo") << QStringLiteral("..foo") << QStringLiteral("/..foo");
    QTest::newRow("a..b") << QStringLiteral("a..b") << QStringLiteral("/a..b");
    QTest::newRow(".hidden") << QStringLiteral(".hidden") << QStringLiteral("/.hidden");
    QTest::newRow("...") << QStringLiteral("...") << QStringLiteral("/...");
    QTest::newRow("..folder/") << QStringLiteral("..folder/") << QStringLiteral("/..folder/");
    // One trailing slash names the folder itself: the trash worker calls the entry "folder",
    // also when the move fails.
    QTest::newRow("folder/") << QStringLiteral("folder/") << QStringLiteral("/folder/");
    QTest::newRow("localhost") << QStringLiteral("local.txt") << QStringLiteral("LOCALHOST");
}

void TriggerRandomTest::acceptedTargets()
{
    QFETCH(QString, name);
    QFETCH(QString, url);

    plantTargets();
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString listed = filesDir() + QStringLiteral("/targets/listed");
    const bool isFolder = name.endsWith(QLatin1Char('/'));
    const QString entry = isFolder ? name.chopped(1) : name;
    const QString path = listed + QLatin1Char('/') + entry;
    if (isFolder) {
        QVERIFY(QDir().mkpath(path));
    }
    QFile file(isFolder ? path + QStringLiteral("/inside.txt") : path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("to the trash\n");
    file.close();
    const QUrl target = url == QLatin1String("LOCALHOST") ? QUrl(QStringLiteral("file://localhost") + path) : QUrl(QStringLiteral("file://") + listed + url);
    QVERIFY(target.isValid());

    const QStringList trashBefore = trashSnapshot();
    QVERIFY(trigger({0, QStringLiteral("_corvanta_trash"), QVariantMap{{QStringLiteral("url"), target}}, QString()}));
    const QString trashed = TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + entry;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(trashed), quietTimeout);
    QTRY_VERIFY(QFileInfo::exists(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + entry + QStringLiteral(".trashinfo")));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QFileInfo(trashed).isDir(), isFolder);
    // Everything trashed before is still there.
    const QStringList trashAfter = trashSnapshot();
    for (const QString &line : trashBefore) {
        QVERIFY2(trashAfter.contains(line), qPrintable(line));
    }
    QVERIFY(QFileInfo::exists(listed + QStringLiteral("/row.txt")));
    QVERIFY(m_watchdog->takeClosed().isEmpty());

    // Emptied again for the next case, by hand: only this entry and its .trashinfo.
    QVERIFY(isFolder ? QDir(trashed).removeRecursively() : QFile::remove(trashed));
    QVERIFY(QFile::remove(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + entry + QStringLiteral(".trashinfo")));
}

SANDBOXED_TEST_MAIN(TriggerRandomTest)

#include "triggerrandomtest.moc"
