// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// What a listed folder can hold against the file actions: URLs into the trash below its
// entries, desktop entries that link there, symbolic links to the trash's own folders, names
// that are not valid UTF-8 beside look-alikes, files replaced after the listing, names too
// long for the trash, and a folder that cannot be written to. Every refusal must leave the
// trash (files and records) and the folder as they were, and say why in actionFinished().

#include "dirmodellisting.h"
#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "testsandbox.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>
#include <KIO/CopyJob>
#include <KIO/UDSEntry>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <memory>
#include <utility>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int waitTimeout = 10000;
// How long a refused call gives a job started by mistake to show itself.
constexpr int quietPeriod = 1000;

bool writeFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    return writeFile(QFile::encodeName(path), content);
}

// By the raw name: QFile would decode it and open the look-alike.
QByteArray readFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) {
        return QByteArray();
    }
    QByteArray content(4096, '\0');
    const ssize_t length = ::read(fd, content.data(), content.size());
    ::close(fd);
    return length < 0 ? QByteArray() : content.left(int(length));
}

// Every entry below dir with its size, by its raw name: what a refused action must not change.
QStringList snapshotOf(const QString &dir)
{
    QStringList lines;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        lines.append(QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/")) + QLatin1Char('\t')
                     + QString::number(info.isDir() ? -1 : info.size()));
    }
    lines.sort();
    return lines;
}

QString trashDir()
{
    return TestSandbox::current()->root() + QStringLiteral("/data/Trash");
}

// The model's row for the local path, or -1.
int indexOf(QObject *model, const QString &path)
{
    int row = -1;
    return QMetaObject::invokeMethod(model, "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QUrl, QUrl::fromLocalFile(path))) ? row : -1;
}

quint64 inodeOf(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}
}

class ActionTargetsTest : public QObject
{
    Q_OBJECT

public:
    explicit ActionTargetsTest(bool mountNamespace)
        : m_mountNamespace(mountNamespace)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void trashSubPaths_data();
    void trashSubPaths();
    void desktopLinks_data();
    void desktopLinks();
    void trashFolders_data();
    void trashFolders();
    void trashFolderListing();
    void namesNotUtf8();
    void replacedEntry();
    void longNames_data();
    void longNames();
    void readOnlyFolder();

private:
    std::unique_ptr<QObject> createListing(const QUrl &url, const QByteArray &properties = QByteArray());
    QString files() const;
    bool trashByKio(const QString &path);
    // Calls trigger() and waits for its outcome; false when it does not come.
    bool triggerAndWait(QObject *model, int row, const QString &actionId, const QVariant &argument, bool &started, QVariantList &outcome);
    void expectRefused(QObject *model, int row, const QStringList &actionIds, const QVariant &argument);

    bool m_mountNamespace;
    QQmlEngine *m_engine = nullptr;
    ModalWatchdog *m_watchdog = nullptr;
    QStringList m_trashBefore;
};

void ActionTargetsTest::initTestCase()
{
    m_watchdog = new ModalWatchdog(this);
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));

    // Two entries in the trash, put there by KIO as a desktop would: a file and a folder.
    QVERIFY(QDir().mkpath(files() + QStringLiteral("/trashed folder")));
    QVERIFY(writeFile(files() + QStringLiteral("/notes.txt"), "notes\n"));
    QVERIFY(writeFile(files() + QStringLiteral("/trashed folder/inner.txt"), "inner\n"));
    QVERIFY(trashByKio(files() + QStringLiteral("/notes.txt")));
    QVERIFY(trashByKio(files() + QStringLiteral("/trashed folder")));
    QVERIFY(QFileInfo::exists(trashDir() + QStringLiteral("/info/notes.txt.trashinfo")));
    QVERIFY(QFileInfo::exists(trashDir() + QStringLiteral("/files/trashed folder/inner.txt")));
}

void ActionTargetsTest::init()
{
    TestSandbox::current()->clearRecorded();
    m_trashBefore = snapshotOf(trashDir());
}

void ActionTargetsTest::cleanup()
{
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QVERIFY2(closed.isEmpty(),
             qPrintable(closed.isEmpty() ? QString() : closed.first().className + QLatin1Char(' ') + closed.first().texts.join(QLatin1Char(' '))));
}

QString ActionTargetsTest::files() const
{
    return TestSandbox::current()->filesDir();
}

bool ActionTargetsTest::trashByKio(const QString &path)
{
    KIO::CopyJob *job = KIO::trash(QUrl::fromLocalFile(path), KIO::HideProgressInfo);
    job->setUiDelegate(nullptr);
    QSignalSpy result(job, &KJob::result);
    return result.wait(waitTimeout) && !job->error();
}

std::unique_ptr<QObject> ActionTargetsTest::createListing(const QUrl &url, const QByteArray &properties)
{
    return createListedDirModel(m_engine, url, "showErrorDialogs: false; " + properties, waitTimeout);
}

bool ActionTargetsTest::triggerAndWait(QObject *model, int row, const QString &actionId, const QVariant &argument, bool &started, QVariantList &outcome)
{
    QSignalSpy finished(model, SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    if (!invokeTrigger(model, row, actionId, argument, started)) {
        return false;
    }
    if (!waitFor(
            [&finished] {
                return !finished.isEmpty();
            },
            waitTimeout)) {
        return false;
    }
    outcome = finished.first();
    return true;
}

// Each call starts nothing and says why; a while later nothing has changed in the trash.
void ActionTargetsTest::expectRefused(QObject *model, int row, const QStringList &actionIds, const QVariant &argument)
{
    for (const QString &actionId : actionIds) {
        bool started = true;
        QVariantList outcome;
        QVERIFY2(triggerAndWait(model, row, actionId, argument, started, outcome), qPrintable(actionId));
        QVERIFY2(!started, qPrintable(actionId));
        QCOMPARE(outcome.at(0).toString(), actionId);
        QCOMPARE(outcome.at(2).toBool(), false);
        QVERIFY2(!outcome.at(3).toString().isEmpty(), qPrintable(actionId));
    }
    QTest::qWait(quietPeriod);
    QCOMPARE(snapshotOf(trashDir()), m_trashBefore);
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
}

void ActionTargetsTest::trashSubPaths_data()
{
    QTest::addColumn<QString>("url");

    // KIO's trash worker, asked about a path below a trashed item that it cannot find, drops
    // the item's record: it leaves the trash for good, its bytes orphaned in Trash/files.
    QTest::newRow("below a file") << QStringLiteral("trash:/0-notes.txt/x");
    QTest::newRow("..") << QStringLiteral("trash:/0-notes.txt/..");
    QTest::newRow(".") << QStringLiteral("trash:/0-notes.txt/.");
    QTest::newRow("%2E%2E") << QStringLiteral("trash:/0-notes.txt/%2E%2E");
    QTest::newRow("missing below a folder") << QStringLiteral("trash:/0-trashed folder/missing.txt");
    QTest::newRow("inside a folder") << QStringLiteral("trash:/0-trashed folder/inner.txt");
    QTest::newRow("empty segment") << QStringLiteral("trash:/0-trashed folder//inner.txt");
    QTest::newRow("the trash itself") << QStringLiteral("trash:/");
    QTest::newRow("not listed") << QStringLiteral("trash:/0-missing.txt");
    QTest::newRow("with a query") << QStringLiteral("trash:/0-notes.txt?x=1");
    QTest::newRow("with a host") << QStringLiteral("trash://host/0-notes.txt");
}

void ActionTargetsTest::trashSubPaths()
{
    QFETCH(QString, url);

    std::unique_ptr<QObject> trash = createListing(QUrl(QStringLiteral("trash:/")), "permanentDeleteAction: true");
    QVERIFY(trash);
    auto *model = qobject_cast<QAbstractItemModel *>(trash.get());
    QTRY_VERIFY(model->rowCount() >= 2);
    expectRefused(trash.get(),
                  0,
                  {QStringLiteral("_corvanta_open"),
                   QStringLiteral("_corvanta_open_containing"),
                   QStringLiteral("_corvanta_trash"),
                   QStringLiteral("_corvanta_properties"),
                   QStringLiteral("_corvanta_restore"),
                   QStringLiteral("_corvanta_delete")},
                  QVariantMap{{QStringLiteral("url"), QUrl(url)}});
}

void ActionTargetsTest::desktopLinks_data()
{
    QTest::addColumn<QString>("name");

    const QString links = files() + QStringLiteral("/links");
    const QByteArray linksUrl = QUrl::fromLocalFile(links).toEncoded();
    const QByteArray trashFile = QUrl::fromLocalFile(trashDir() + QStringLiteral("/files/notes.txt")).toEncoded();
    const QByteArray header("[Desktop Entry]\nType=Link\nURL=");
    const std::pair<const char *, QByteArray> entries[] = {
        {"readme.desktop", header + "trash:/0-notes.txt/x\n"},
        // Told from its content, as KIO tells it.
        {"shortcut", header + "trash:/0-notes.txt/x\n"},
        {"trashfolder.desktop", header + trashFile + "\n"},
        {"plainpath.desktop", header + QFile::encodeName(trashDir()) + "/info\n"},
        {"chain.desktop", header + linksUrl + "/bad.desktop\n"},
        {"loop.desktop", header + linksUrl + "/loop.desktop\n"},
        {"large.desktop", header + linksUrl + "/target.txt\n" + QByteArray(2 * 1024 * 1024, '#')},
        {"bad.desktop", header + "trash:/0-notes.txt/x\n"},
        {"good.desktop", header + linksUrl + "/target.txt\n"},
        {"target.txt", "the target of a good link\n"},
    };
    // Written before the folder is first listed: the rows do not wait for the lister's updates.
    if (!QFileInfo::exists(links)) {
        QDir().mkpath(links);
        for (const auto &entry : entries) {
            writeFile(links + QLatin1Char('/') + QString::fromLatin1(entry.first), entry.second);
        }
    }

    QTest::newRow("below a trashed file") << QStringLiteral("readme.desktop");
    QTest::newRow("not executable, no extension") << QStringLiteral("shortcut");
    QTest::newRow("into the trash folder") << QStringLiteral("trashfolder.desktop");
    QTest::newRow("a plain path into the trash folder") << QStringLiteral("plainpath.desktop");
    QTest::newRow("through another link") << QStringLiteral("chain.desktop");
    QTest::newRow("to itself") << QStringLiteral("loop.desktop");
    QTest::newRow("too large") << QStringLiteral("large.desktop");
}

// Opening a desktop entry of type Link opens its URL: that URL gets the checks of a target.
void ActionTargetsTest::desktopLinks()
{
    QFETCH(QString, name);

    const QString links = files() + QStringLiteral("/links");
    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(links));
    QVERIFY(listing);
    int row = -1;
    QTRY_VERIFY((row = indexOf(listing.get(), links + QLatin1Char('/') + name)) >= 0);
    expectRefused(listing.get(), row, {QStringLiteral("_corvanta_open")}, QVariant());

    // A link to an ordinary file is followed as before.
    const int good = indexOf(listing.get(), links + QStringLiteral("/good.desktop"));
    QVERIFY(good >= 0);
    bool started = false;
    QVariantList outcome;
    QVERIFY(triggerAndWait(listing.get(), good, QStringLiteral("_corvanta_open"), QVariant(), started, outcome));
    QVERIFY(started);
    QVERIFY2(outcome.at(2).toBool(), qPrintable(outcome.at(3).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(TestSandbox::current()->recorded(), QStringList{links + QStringLiteral("/target.txt")}, waitTimeout);
}

void ActionTargetsTest::trashFolders_data()
{
    QTest::addColumn<QString>("target"); // a path; "<trash>" stands for the home trash

    QTest::newRow("through a link to the trash: info") << QStringLiteral("place/Photos/info");
    QTest::newRow("through a link to the trash: a trashed file") << QStringLiteral("place/Photos/files/notes.txt");
    QTest::newRow("the trash's own file") << QStringLiteral("<trash>/files/notes.txt");
    QTest::newRow("the trash's records") << QStringLiteral("<trash>/info");
    QTest::newRow("the trash itself") << QStringLiteral("<trash>");
    QTest::newRow("a device's trash") << QStringLiteral("place/.Trash-1000");
    QTest::newRow("inside a device's trash") << QStringLiteral("place/.Trash-1000/files/device.txt");
    QTest::newRow("inside a shared device trash") << QStringLiteral("place/.Trash/1000/info");
    QTest::newRow("through a link to a device's trash") << QStringLiteral("place/Device/files/device.txt");
}

// A listed folder holding "Photos -> ~/.local/share/Trash": its rows are the trash's own files.
void ActionTargetsTest::trashFolders()
{
    QFETCH(QString, target);

    const QString place = files() + QStringLiteral("/place");
    QVERIFY(QDir().mkpath(place + QStringLiteral("/.Trash-1000/files")));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/.Trash-1000/info")));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/.Trash/1000/info")));
    QVERIFY(writeFile(place + QStringLiteral("/.Trash-1000/files/device.txt"), "on a device\n"));
    QVERIFY(writeFile(place + QStringLiteral("/ordinary.txt"), "ordinary\n"));
    QFile::link(trashDir(), place + QStringLiteral("/Photos"));
    QFile::link(place + QStringLiteral("/.Trash-1000"), place + QStringLiteral("/Device"));
    const QStringList placeBefore = snapshotOf(place);

    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(place), "permanentDeleteAction: true");
    QVERIFY(listing);
    int row = -1;
    QTRY_VERIFY((row = indexOf(listing.get(), place + QStringLiteral("/ordinary.txt"))) >= 0);

    QString path = target;
    path.replace(QLatin1String("<trash>"), trashDir());
    if (!path.startsWith(QLatin1Char('/'))) {
        path = files() + QLatin1Char('/') + path;
    }
    expectRefused(
        listing.get(),
        row,
        {QStringLiteral("_corvanta_trash"), QStringLiteral("_corvanta_open"), QStringLiteral("_corvanta_properties"), QStringLiteral("_corvanta_delete")},
        QVariantMap{{QStringLiteral("url"), QUrl::fromLocalFile(path)}});
    QCOMPARE(snapshotOf(place), placeBefore);
}

// The rows of a trash folder listed through a link offer nothing that acts on them; entering
// it and using a row's own Move to Trash moved the whole record of the trash away.
void ActionTargetsTest::trashFolderListing()
{
    const QString place = files() + QStringLiteral("/entered");
    QVERIFY(QDir().mkpath(place));
    QFile::link(trashDir(), place + QStringLiteral("/Photos"));
    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(place + QStringLiteral("/Photos")), "permanentDeleteAction: true");
    QVERIFY(listing);
    auto *model = qobject_cast<QAbstractItemModel *>(listing.get());
    int row = -1;
    QTRY_VERIFY((row = indexOf(listing.get(), place + QStringLiteral("/Photos/info"))) >= 0);

    QStringList ids;
    const QVariantList list = model->data(model->index(row, 0), model->roleNames().key("actionList")).toList();
    for (const QVariant &entry : list) {
        ids.append(entry.toMap().value(QStringLiteral("actionId")).toString());
    }
    QCOMPARE(ids, QStringList{QStringLiteral("_corvanta_copy_location")});
    expectRefused(listing.get(), row, {QStringLiteral("_corvanta_trash")}, QVariant());
    QVERIFY(QFileInfo::exists(trashDir() + QStringLiteral("/info/notes.txt.trashinfo")));
}

// "report\xff.txt" reads as "report\uFFFD.txt", which is also the name of the look-alike beside it.
void ActionTargetsTest::namesNotUtf8()
{
    const QString folder = files() + QStringLiteral("/names");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const QByteArray invalid = encodedFolder + "/report\xff.txt";
    const QByteArray lookalike = encodedFolder + "/report\xef\xbf\xbd.txt";
    QVERIFY(writeFile(invalid, "not valid UTF-8\n"));
    QVERIFY(writeFile(lookalike, "a real U+FFFD\n"));

    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(folder));
    QVERIFY(listing);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(listing.get());
    auto *dirModel = listing->findChild<KDirModel *>();
    QVERIFY(proxy && dirModel);
    QTRY_COMPARE(proxy->rowCount(), 2);

    // Which row is which, by the inode the listing reports.
    int invalidRow = -1;
    int lookalikeRow = -1;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const KFileItem item = dirModel->itemForIndex(proxy->mapToSource(proxy->index(row, 0)));
        const quint64 inode = quint64(item.entry().numberValue(KIO::UDSEntry::UDS_INODE, 0));
        if (inode == inodeOf(invalid)) {
            invalidRow = row;
        } else if (inode == inodeOf(lookalike)) {
            lookalikeRow = row;
        }
    }
    QVERIFY(invalidRow >= 0 && lookalikeRow >= 0);
    const int pathRole = proxy->roleNames().key("path");
    QCOMPARE(proxy->data(proxy->index(invalidRow, 0), pathRole).toString(), QString());
    QCOMPARE(proxy->data(proxy->index(lookalikeRow, 0), pathRole).toString(), QFile::decodeName(lookalike));

    for (const char *id : {"_corvanta_trash", "_corvanta_open", "_corvanta_properties"}) {
        bool started = true;
        QVariantList outcome;
        QVERIFY(triggerAndWait(listing.get(), invalidRow, QString::fromLatin1(id), QVariant(), started, outcome));
        QVERIFY(!started);
        QVERIFY2(outcome.at(3).toString().contains(QLatin1String("UTF-8")), qPrintable(outcome.at(3).toString()));
    }
    QTest::qWait(quietPeriod);
    QCOMPARE(readFile(lookalike), QByteArray("a real U+FFFD\n"));
    QCOMPARE(readFile(invalid), QByteArray("not valid UTF-8\n"));
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());

    // The look-alike is its own row's entry: it goes to the trash, the other stays.
    bool started = false;
    QVariantList outcome;
    QVERIFY(triggerAndWait(listing.get(), lookalikeRow, QStringLiteral("_corvanta_trash"), QVariant(), started, outcome));
    QVERIFY(started);
    QVERIFY2(outcome.at(2).toBool(), qPrintable(outcome.at(3).toString()));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(lookalike)));
    QCOMPARE(readFile(invalid), QByteArray("not valid UTF-8\n"));

    // Alone, its path names nothing at all.
    QTRY_COMPARE_WITH_TIMEOUT(proxy->rowCount(), 1, waitTimeout);
    QVERIFY(triggerAndWait(listing.get(), 0, QStringLiteral("_corvanta_trash"), QVariant(), started, outcome));
    QVERIFY(!started);
    QVERIFY2(outcome.at(3).toString().contains(QLatin1String("UTF-8")), qPrintable(outcome.at(3).toString()));
    QCOMPARE(readFile(invalid), QByteArray("not valid UTF-8\n"));
    QVERIFY(QFile::remove(QStringLiteral("%1/report%2.txt").arg(TestSandbox::current()->trashFilesDir(), QChar(QChar::ReplacementCharacter))));
    QVERIFY(QFile::remove(QStringLiteral("%1/report%2.txt.trashinfo").arg(TestSandbox::current()->trashInfoDir(), QChar(QChar::ReplacementCharacter))));
    m_trashBefore = snapshotOf(trashDir());
}

// A file replaced after the listing (before the lister noticed) is another file.
void ActionTargetsTest::replacedEntry()
{
    const QString folder = files() + QStringLiteral("/replaced");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.txt");
    QVERIFY(writeFile(path, "listed\n"));
    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(folder));
    QVERIFY(listing);
    // The lister would pick the new file up after a while; the case is the moment before.
    listing->findChild<KDirModel *>()->dirLister()->setAutoUpdate(false);
    QTRY_COMPARE(qobject_cast<QAbstractItemModel *>(listing.get())->rowCount(), 1);

    // Saved as editors save: a new file renamed over the old one.
    QVERIFY(writeFile(path + QStringLiteral(".new"), "replaced\n"));
    QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()) == 0);
    expectRefused(listing.get(), 0, {QStringLiteral("_corvanta_trash"), QStringLiteral("_corvanta_properties"), QStringLiteral("_corvanta_open")}, QVariant());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("replaced\n"));
}

void ActionTargetsTest::longNames_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("trashed");

    // The trash records an entry as "<name>.trashinfo", which must fit in 255 bytes.
    QTest::newRow("245 bytes") << 245 << true;
    QTest::newRow("246 bytes") << 246 << false;
    QTest::newRow("255 bytes") << 255 << false;
}

void ActionTargetsTest::longNames()
{
    QFETCH(int, bytes);
    QFETCH(bool, trashed);

    const QString folder = files() + QStringLiteral("/long");
    QVERIFY(QDir().mkpath(folder));
    const QString name = QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".txt");
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, "a long name\n"));
    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(folder));
    QVERIFY(listing);
    int row = -1;
    QTRY_VERIFY((row = indexOf(listing.get(), path)) >= 0);

    bool started = !trashed;
    QVariantList outcome;
    QVERIFY(triggerAndWait(listing.get(), row, QStringLiteral("_corvanta_trash"), QVariant(), started, outcome));
    QCOMPARE(started, trashed);
    QCOMPARE(outcome.at(2).toBool(), trashed);
    if (trashed) {
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFile::remove(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name));
        QVERIFY(QFile::remove(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo")));
    } else {
        QVERIFY2(outcome.at(3).toString().contains(QLatin1String("too long")), qPrintable(outcome.at(3).toString()));
        QVERIFY(QFile::remove(path));
    }
    QCOMPARE(snapshotOf(trashDir()), m_trashBefore);
}

// A trash that fails: the folder is a read-only bind mount (root writes where permissions
// say no). trigger() started the job; its outcome is KIO's text, and the file stays.
void ActionTargetsTest::readOnlyFolder()
{
    if (!m_mountNamespace) {
        QSKIP("no mount namespace of its own (needs CAP_SYS_ADMIN): a read-only mount cannot be made");
    }
    const QString folder = files() + QStringLiteral("/read-only");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/locked.txt");
    QVERIFY(writeFile(path, "cannot be moved\n"));
    const QByteArray encoded = QFile::encodeName(folder);
    QVERIFY(::mount(encoded.constData(), encoded.constData(), nullptr, MS_BIND, nullptr) == 0);
    QVERIFY(::mount(nullptr, encoded.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    QVERIFY(!writeFile(folder + QStringLiteral("/probe.txt"), "x"));

    std::unique_ptr<QObject> listing = createListing(QUrl::fromLocalFile(folder));
    QVERIFY(listing);
    QTRY_COMPARE(qobject_cast<QAbstractItemModel *>(listing.get())->rowCount(), 1);
    bool started = false;
    QVariantList outcome;
    QVERIFY(triggerAndWait(listing.get(), 0, QStringLiteral("_corvanta_trash"), QVariant(), started, outcome));
    QVERIFY(started);
    QCOMPARE(outcome.at(0).toString(), QStringLiteral("_corvanta_trash"));
    QCOMPARE(outcome.at(1).toUrl(), QUrl::fromLocalFile(path));
    QCOMPARE(outcome.at(2).toBool(), false);
    QVERIFY2(outcome.at(3).toString().contains(path), qPrintable(outcome.at(3).toString()));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(::umount(encoded.constData()) == 0);
}

int main(int argc, char **argv)
{
    // Names are read as UTF-8, as on a desktop: a name that is not valid UTF-8 gets U+FFFD.
    qputenv("LC_ALL", "C.UTF-8");
    // A mount namespace of its own (before any thread starts), for the read-only mount; the
    // mounts below stay private to it and to KIO's workers, which inherit it.
    const bool mountNamespace = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    TestSandbox sandbox;
    QApplication app(argc, argv);
    ActionTargetsTest test(mountNamespace);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "actiontargetstest.moc"
