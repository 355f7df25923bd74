// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel as QML uses it: created by an engine that imports the module from the build
// tree, fed URLs through its property, listing real folders through KIO.

#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"

#include <KDirLister>
#include <KDirModel>
#include <KDirWatch>
#include <KFileItem>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The model's own roles, as QML knows them by name.
constexpr int UrlRole = Qt::UserRole + 1;
// Qt::UserRole is 256, so the model's own numbers start at 257 for the url; the MIME type is 258,
// the folder flag 259 and the action list 260.
constexpr int MimeTypeRole = Qt::UserRole + 2;
constexpr int IsDirRole = Qt::UserRole + 3;
constexpr int ActionListRole = Qt::UserRole + 4;
// The details roles follow, then the roles are the base's again.
constexpr int IsLinkRole = Qt::UserRole + 8;

// Listing a few local entries takes milliseconds; this only bounds a broken run.
constexpr int ListingTimeout = 10000;
// A change made on disk reaches a listed folder about a second later.
constexpr int ChangeTimeout = 10000;

// The content reaches the disk when the QFile goes out of scope, so a caller may list or stat the
// file as soon as this returns. An existing file is truncated first. A file that cannot be opened
// aborts the whole run, because the tests have nothing to compare without it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
}

// The folder watch compares a folder's times in whole seconds: a second change within the
// second of the one before goes unnoticed. Wait until a change would get a newer time.
bool waitForNextSecond(const QString &path)
{
    struct stat info;
    // encodeName turns the path into the bytes the system call expects, which matters for names
    // outside ASCII.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    // Adding or removing an entry moves the folder's times, so the later of the two is the last
    // change. If that was second 1000, the wait ends at 1001050 ms, that is 50 ms into second
    // 1001.
    const qint64 changed = std::max(info.st_mtime, info.st_ctime);
    // A little past the second: file times come from a clock that lags slightly.
    const qint64 next = (changed + 1) * 1000 + 50;
    // A change made just now needs little more than a second of waiting; 3 seconds leave room for
    // a slow machine. If the folder's last change is older than that, the condition already holds.
    return waitFor(
        [next] {
            return QDateTime::currentMSecsSinceEpoch() >= next;
        },
        3000);
}

// Gives one line per dialog, with its class, its quoted title and its texts separated by bars, so
// a failed check shows what popped up.
QString describe(const QList<ClosedDialog> &dialogs)
{
    QStringList lines;
    for (const ClosedDialog &dialog : dialogs) {
        lines.append(dialog.className + QLatin1String(" \"") + dialog.title + QLatin1String("\": ") + dialog.texts.join(QLatin1String(" | ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// A role-name table in a form QCOMPARE can show.
QStringList roleTable(const QHash<int, QByteArray> &names)
{
    QStringList table;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Zero-padding to ten digits makes the text sort follow the numeric order, since the
        // largest int has ten digits. Role 257 becomes 0000000257=url and lands before
        // 0000000260=actionList. The hash itself has no stable order, so two equal tables could
        // otherwise print differently.
        table.append(QString::number(it.key()).rightJustified(10, QLatin1Char('0')) + QLatin1Char('=') + QString::fromLatin1(it.value()));
    }
    table.sort();
    return table;
}

// What the lister has been asked and has answered, counted from before the URL is set.
struct ListingSpies {
    // Create it before the url is set: a spy records just the signals emitted after its
    // construction. The lister overloads completed and canceled, so qOverload picks the forms
    // without arguments, which speak for the lister as a whole and not for one folder.
    explicit ListingSpies(KCoreDirLister *lister)
        : started(lister, &KCoreDirLister::started)
        , completed(lister, qOverload<>(&KCoreDirLister::completed))
        , canceled(lister, qOverload<>(&KCoreDirLister::canceled))
    {
    }

    int finished() const
    {
        // A failed listing ends in canceled and a good one in completed, so the sum is the number
        // of ended listings. With two started, one completed and one canceled, it is 2.
        return completed.count() + canceled.count();
    }

    // Every listing that started has ended, one way or the other.
    bool waitUntilIdle()
    {
        // Compares totals and not a single signal, so listings that ended before the call count
        // too. If nothing was started, 0 >= 0 holds and the wait ends at once, which the row with
        // an empty url on a new model needs.
        return waitFor(
            [this] {
                return finished() >= started.count();
            },
            ListingTimeout);
    }

    QSignalSpy started;
    QSignalSpy completed;
    QSignalSpy canceled;
};
}

// What a handler of urlChanged sees while the signal is being emitted.
class UrlChangedProbe : public QObject
{
    Q_OBJECT

public:
    // The model is known here just as a QObject, so the signal is connected by name. Probe and
    // model live in the same thread, which makes the connection direct: record runs inside the
    // emission, before setProperty returns to the test.
    UrlChangedProbe(QObject *model, KCoreDirLister *lister)
        : m_model(model)
        , m_lister(lister)
    {
        connect(model, SIGNAL(urlChanged()), this, SLOT(record()));
    }

    int emissions = 0;
    QUrl property; // the model's url
    QUrl listing; // the URL the lister lists
    // Starts as true so that a probe whose slot never ran fails the test's check that the lister
    // was busy.
    bool finished = true; // whether the lister is done

private Q_SLOTS:
    // A later emission overwrites the values of an earlier one, so they are meaningful together
    // with a check that emissions is 1.
    void record()
    {
        ++emissions;
        property = m_model->property("url").toUrl();
        listing = m_lister->url();
        finished = m_lister->isFinished();
    }

private:
    // Neither pointer is owned; model and lister must outlive any emission the probe can receive.
    QObject *m_model;
    KCoreDirLister *m_lister;
};

// Qt Test runs initTestCase once, then init and cleanup around each data row, so a row starts with
// a fresh engine and model. The two folders made in initTestCase are shared, so tests that change
// the disk work in folders of their own. The _data functions run before init: they can use the
// folder paths and names, but there is no model yet.
class DirModelWrapperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newModel();
    void listsEveryEntry_data();
    void listsEveryEntry();
    void roles_data();
    void roles();
    void otherRolesAsBase();
    void invalidIndex_data();
    void invalidIndex();
    void roleNames();
    void rolesInQml();

    void setUrl_data();
    void setUrl();
    void secondUrlReplacesListing();
    void followsChangesOnDisk();
    void unlistableFolder_data();
    void unlistableFolder();

    void sourceLoops_data();
    void sourceLoops();
    void urlChangedSeesTheNewState_data();
    void urlChangedSeesTheNewState();
    void secondModelServedFromCache();

private:
    // Returns null when the QML cannot be created or is not an item model. The caller owns the
    // result and has to delete it before the engine.
    QAbstractItemModel *createModel(QQmlEngine *engine);
    KCoreDirLister *lister() const;
    // Sets the url and returns true once the lister reports that very folder as listed.
    bool listAndWait(const QUrl &url);
    // Returns the display names in sorted order, so comparisons do not depend on the order of the
    // rows.
    QStringList shownNames() const;
    QModelIndex indexOf(const QString &name) const;

    // Set in initTestCase and left alone by the tests, as are the three members below it.
    QString m_listing; // a folder with every kind of entry
    QString m_other; // a second folder with other entries
    QStringList m_listingNames; // the entries of m_listing, hidden ones included
    QStringList m_otherNames;

    // Belongs to the test object and lives through the whole run, unlike the members below, which
    // init and cleanup renew.
    ModalWatchdog *m_watchdog = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    // Deleted by hand in cleanup, before the engine goes.
    QAbstractItemModel *m_model = nullptr;
    // A child of the model, deleted together with it.
    QAbstractItemModelTester *m_tester = nullptr;
};

void DirModelWrapperTest::initTestCase()
{
    // In place before the first listing: a failing one opens a modal box, which would otherwise
    // wait for someone to click it away.
    m_watchdog = new ModalWatchdog(this);

    const QDir files(TestSandbox::current()->filesDir());
    m_listing = files.filePath(QStringLiteral("listing"));
    m_other = files.filePath(QStringLiteral("other"));
    QVERIFY(files.mkpath(m_listing));
    QVERIFY(files.mkpath(m_other));

    const QDir listing(m_listing);
    QVERIFY(listing.mkdir(QStringLiteral("Folder with spaces")));
    QVERIFY(listing.mkdir(QStringLiteral("Ordner-äöü")));
    writeFile(listing.filePath(QStringLiteral("plain.txt")), "plain text\n");
    writeFile(listing.filePath(QStringLiteral("name with spaces.txt")), "spaces\n");
    writeFile(listing.filePath(QStringLiteral("grüße-日本.txt")), "non-ASCII\n");
    writeFile(listing.filePath(QStringLiteral("hash#tag.txt")), "hash\n");
    writeFile(listing.filePath(QStringLiteral("100% sure.txt")), "percent\n");
    writeFile(listing.filePath(QStringLiteral("why?.txt")), "question\n");
    writeFile(listing.filePath(QStringLiteral(".hidden.txt")), "hidden\n");
    writeFile(listing.filePath(QStringLiteral("data.json")), "{\"key\": 1}\n");
    writeFile(listing.filePath(QStringLiteral("empty.dat")), QByteArray());
    // The targets of both links are relative, so they are resolved from the folder that holds the
    // link.
    QVERIFY(QFile::link(QStringLiteral("plain.txt"), listing.filePath(QStringLiteral("link-to-plain.txt"))));
    QVERIFY(QFile::link(QStringLiteral("Folder with spaces"), listing.filePath(QStringLiteral("link-to-folder"))));
    // Reads the names back from disk instead of repeating them here. Hidden adds the dot file, and
    // System would include entries such as broken links.
    m_listingNames = listing.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Two folders, nine files and two links make 13. Adding an entry above means changing this
    // number.
    QCOMPARE(m_listingNames.size(), 13);

    const QDir other(m_other);
    QVERIFY(other.mkdir(QStringLiteral("elsewhere")));
    writeFile(other.filePath(QStringLiteral("other.txt")), "other\n");
    // The result is elsewhere, then other.txt. Several tests compare it directly with a list
    // sorted by QStringList, while QDir sorts without regard to case; the two agree for these
    // names, but a name with a capital letter could set them apart.
    m_otherNames = other.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

void DirModelWrapperTest::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_model = createModel(m_engine.get());
    QVERIFY(m_model);
    // Watches the model's signals and structure through the whole test and reports an
    // inconsistency as a test failure. As a child of the model it needs no deletion of its own.
    m_tester = new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_model);
}

void DirModelWrapperTest::cleanup()
{
    // The model goes before the engine that created it, and takes the tester with it, so that
    // pointer is just cleared.
    delete m_model;
    m_model = nullptr;
    m_tester = nullptr;
    m_engine.reset();

    // Taking the dialogs here keeps them from being blamed on the next test. A test that expects
    // an error box must take it itself before it ends, or it fails at this point.
    const QList<ClosedDialog> unexpected = m_watchdog->takeClosed();
    QVERIFY2(unexpected.isEmpty(), qPrintable(describe(unexpected)));
}

QAbstractItemModel *DirModelWrapperTest::createModel(QQmlEngine *engine)
{
    // QML_IMPORT_DIR comes from the build as a string literal, which QStringLiteral requires.
    engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    // An object returned by create belongs to the caller. It is null when the import or the type
    // cannot be resolved, and errorString then holds the reason.
    QObject *object = component.create();
    if (!object) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto *model = qobject_cast<QAbstractItemModel *>(object);
    if (!model) {
        // An object of another type would leak here, since the caller gets null and has nothing to
        // delete.
        delete object;
    }
    return model;
}

KCoreDirLister *DirModelWrapperTest::lister() const
{
    // Finds the lister through the object tree, which works as long as the KDirModel is a
    // descendant of the model. It does not follow the proxy's current source model.
    auto *dirModel = m_model->findChild<KDirModel *>();
    return dirModel ? dirModel->dirLister() : nullptr;
}

bool DirModelWrapperTest::listAndWait(const QUrl &url)
{
    KCoreDirLister *dirLister = lister();
    if (!dirLister) {
        return false;
    }
    // This signal carries the URL of the finished folder, unlike the plain completed signal.
    QSignalSpy completed(dirLister, &KCoreDirLister::listingDirCompleted);
    m_model->setProperty("url", url);
    // The URL of the last signal must be the one asked for; a trailing slash makes no difference.
    // Setting the URL the model already has starts no listing, so such a call would run into the
    // timeout and return false.
    return completed.wait(ListingTimeout) && completed.constLast().constFirst().toUrl().matches(url, QUrl::StripTrailingSlash);
}

QStringList DirModelWrapperTest::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        names.append(m_model->index(row, 0).data(Qt::DisplayRole).toString());
    }
    names.sort();
    return names;
}

// Compares the exact display name row by row and returns an invalid index when there is no match,
// so callers check the result with isValid where the entry may be absent.
QModelIndex DirModelWrapperTest::indexOf(const QString &name) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name) {
            return index;
        }
    }
    return {};
}

void DirModelWrapperTest::newModel()
{
    // Checks the class by name through the meta-object, so the test needs no header of the model's
    // class.
    QVERIFY(m_model->inherits("DirModelWrapper"));
    QVERIFY(qobject_cast<QSortFilterProxyModel *>(m_model));
    QCOMPARE(m_model->rowCount(), 0);
    const QVariant url = m_model->property("url");
    // The type is checked apart from the value, because toUrl would also accept a string.
    QCOMPARE(url.userType(), int(QMetaType::QUrl));
    QVERIFY(url.toUrl().isEmpty());

    // The model lists files as well as folders.
    QVERIFY(lister());
    QCOMPARE(lister()->dirOnlyMode(), false);
}

void DirModelWrapperTest::listsEveryEntry_data()
{
    QTest::addColumn<bool>("showHidden");

    // Dot files are the lister's to hide or show; the model shows what the lister reports.
    QTest::newRow("lister's default") << false;
    QTest::newRow("hidden files shown") << true;
}

void DirModelWrapperTest::listsEveryEntry()
{
    QFETCH(bool, showHidden);

    // Has to come before the url is set, so that the one listing made here already follows the
    // setting.
    lister()->setShowHiddenFiles(showHidden);
    const QUrl url = QUrl::fromLocalFile(m_listing);
    QSignalSpy urlChanged(m_model, SIGNAL(urlChanged()));
    QVERIFY(listAndWait(url));
    // One for the single change of url, however many entries arrive afterwards.
    QCOMPARE(urlChanged.count(), 1);

    QStringList expected = m_listingNames;
    if (!showHidden) {
        // Leaves 12 of the 13 names.
        expected.removeAll(QStringLiteral(".hidden.txt"));
    }
    // QDir sorted these names without regard to case and shownNames sorts with it: data.json would
    // come before Folder with spaces in one list and after it in the other.
    expected.sort();
    QCOMPARE(shownNames(), expected);
    QCOMPARE(m_model->rowCount(), expected.size());
}

void DirModelWrapperTest::roles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("mimeType");

    // The names in the rows below contain characters that mean something in a URL, such as the
    // hash sign, the percent sign and the question mark, or lie outside ASCII. They show whether a
    // name survives the way into a URL and back.
    const QString text = QStringLiteral("text/plain");
    const QString folder = QStringLiteral("inode/directory");
    QTest::newRow("folder with spaces") << QStringLiteral("Folder with spaces") << true << folder;
    QTest::newRow("non-ASCII folder") << QStringLiteral("Ordner-äöü") << true << folder;
    QTest::newRow("plain file") << QStringLiteral("plain.txt") << false << text;
    QTest::newRow("spaces") << QStringLiteral("name with spaces.txt") << false << text;
    QTest::newRow("non-ASCII") << QStringLiteral("grüße-日本.txt") << false << text;
    QTest::newRow("hash") << QStringLiteral("hash#tag.txt") << false << text;
    QTest::newRow("percent") << QStringLiteral("100% sure.txt") << false << text;
    QTest::newRow("question mark") << QStringLiteral("why?.txt") << false << text;
    QTest::newRow("leading dot") << QStringLiteral(".hidden.txt") << false << text;
    QTest::newRow("json") << QStringLiteral("data.json") << false << QStringLiteral("application/json");
    // The file has no content, and the expected type says just that instead of going by the name.
    QTest::newRow("empty file") << QStringLiteral("empty.dat") << false << QStringLiteral("application/x-zerosize");
    // Links are described by what they point to, here and in the row below: a link to a folder
    // counts as a folder.
    QTest::newRow("symlink to a file") << QStringLiteral("link-to-plain.txt") << false << text;
    QTest::newRow("symlink to a folder") << QStringLiteral("link-to-folder") << true << folder;
}

void DirModelWrapperTest::roles()
{
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(QString, mimeType);

    // One row asks for the dot file, which the lister's default setting would leave out.
    lister()->setShowHiddenFiles(true);
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_listing)));
    const QModelIndex index = indexOf(name);
    // A missing entry prints the names the model does show.
    QVERIFY2(index.isValid(), qPrintable(shownNames().join(QLatin1String(", "))));

    const QVariant display = index.data(Qt::DisplayRole);
    QCOMPARE(display.userType(), int(QMetaType::QString));
    QCOMPARE(display.toString(), name);

    const QVariant url = index.data(UrlRole);
    QCOMPARE(url.userType(), int(QMetaType::QUrl));
    QCOMPARE(url.toUrl(), QUrl::fromLocalFile(QDir(m_listing).filePath(name)));
    // The way back to a path catches a name that was not escaped: in hash#tag.txt the part from
    // the hash sign on would be taken for a fragment, and the path would end in hash.
    QCOMPARE(url.toUrl().toLocalFile(), QDir(m_listing).filePath(name));

    const QVariant mime = index.data(MimeTypeRole);
    QCOMPARE(mime.userType(), int(QMetaType::QString));
    QCOMPARE(mime.toString(), mimeType);

    const QVariant dir = index.data(IsDirRole);
    // toBool would also accept a number or a string, so the type is checked first.
    QCOMPARE(dir.userType(), int(QMetaType::Bool));
    QCOMPARE(dir.toBool(), isDir);

    // An icon name for QML to look up, not the icon the directory model itself gives.
    const QVariant decoration = index.data(Qt::DecorationRole);
    QCOMPARE(decoration.userType(), int(QMetaType::QString));
    QVERIFY(!decoration.toString().isEmpty());
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_model);
    auto *dirModel = m_model->findChild<KDirModel *>();
    // The KDirModel knows its own indexes and not those of the proxy, so the index has to be
    // mapped to the source before the file item can be fetched.
    const KFileItem item = dirModel->itemForIndex(proxy->mapToSource(index));
    QVERIFY(!item.isNull());
    QCOMPARE(decoration.toString(), item.iconName());
    // The qualified call skips the model's own override and asks the plain proxy. It returns a
    // QIcon, which shows that the string above comes from the override.
    QCOMPARE(proxy->QSortFilterProxyModel::data(index, Qt::DecorationRole).userType(), int(QMetaType::QIcon));

    // Just the type matters here; rolesInQml checks the actions themselves.
    QCOMPARE(index.data(ActionListRole).userType(), int(QMetaType::QVariantList));
}

void DirModelWrapperTest::otherRolesAsBase()
{
    lister()->setShowHiddenFiles(true);
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_listing)));
    // With no rows the loops below would compare nothing and pass.
    QVERIFY(m_model->rowCount() > 0);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_model);

    // Display in every column, and roles the model leaves to the directory model, including
    // the directory model's own and numbers next to the model's roles.
    const int roles[] = {Qt::DisplayRole,
                         Qt::EditRole,
                         Qt::ToolTipRole,
                         Qt::StatusTipRole,
                         Qt::WhatsThisRole,
                         Qt::TextAlignmentRole,
                         Qt::UserRole,
                         IsLinkRole + 1,
                         KDirModel::FileItemRole,
                         KDirModel::ChildCountRole,
                         KDirModel::HasJobRole};
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(row, column);
            // Among these roles 256 lies right below the url role and 265 right above the link
            // role, so a range check that is off by one in the model would show up here.
            for (const int role : roles) {
                const QVariant actual = m_model->data(index, role);
                // The qualified call gives what the base proxy answers without the model's
                // override, which is the reference for the comparison.
                const QVariant base = proxy->QSortFilterProxyModel::data(index, role);
                const QByteArray where = QByteArray::number(row) + ',' + QByteArray::number(column) + " role " + QByteArray::number(role);
                // The type is compared before the value because QVariant may convert one side when
                // comparing, so 1 and true could count as equal.
                QVERIFY2(actual.userType() == base.userType(), where.constData());
                if (base.canConvert<KFileItem>()) {
                    // Compared as file items, since Qt 5 does not use the equality operator of a
                    // custom type inside a QVariant unless it was registered.
                    QVERIFY2(actual.value<KFileItem>() == base.value<KFileItem>(), where.constData());
                } else {
                    QVERIFY2(actual == base, where.constData());
                }
            }
        }
    }
    // The comparison above is not vacuous: the tooltip carries the entry's name.
    QVERIFY(!m_model->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());
}

void DirModelWrapperTest::invalidIndex_data()
{
    QTest::addColumn<int>("role");

    // The column holds an int, and Qt Test checks the type of each value against its column, so
    // the enum values have to be cast.
    QTest::newRow("display") << int(Qt::DisplayRole);
    QTest::newRow("decoration") << int(Qt::DecorationRole);
    QTest::newRow("tooltip") << int(Qt::ToolTipRole);
    QTest::newRow("url") << UrlRole;
    QTest::newRow("mimeType") << MimeTypeRole;
    QTest::newRow("isDir") << IsDirRole;
    QTest::newRow("actionList") << ActionListRole;
    QTest::newRow("file item") << int(KDirModel::FileItemRole);
}

void DirModelWrapperTest::invalidIndex()
{
    QFETCH(int, role);

    QVERIFY(listAndWait(QUrl::fromLocalFile(m_listing)));
    // Rows must exist, or the empty answers below would prove nothing about the index.
    QVERIFY(m_model->rowCount() > 0);
    QVERIFY(!m_model->data(QModelIndex(), role).isValid());
    // Indexes past the ends are invalid as well.
    QVERIFY(!m_model->data(m_model->index(m_model->rowCount(), 0), role).isValid());
    // index() returns an invalid index for a row or column out of range, so these calls show that
    // no role invents a value for one.
    QVERIFY(!m_model->data(m_model->index(-1, 0), role).isValid());
    QVERIFY(!m_model->data(m_model->index(0, m_model->columnCount()), role).isValid());
}

void DirModelWrapperTest::roleNames()
{
    // Counting from 260, size is 261, modified 262, isHidden 263 and isLink 264. The thumbnail is
    // 266, so 265 has no name.
    const QHash<int, QByteArray> expected{
        {Qt::DisplayRole, "display"},
        {Qt::DecorationRole, "decoration"},
        {Qt::EditRole, "edit"},
        {Qt::ToolTipRole, "toolTip"},
        {Qt::StatusTipRole, "statusTip"},
        {Qt::WhatsThisRole, "whatsThis"},
        {UrlRole, "url"},
        {MimeTypeRole, "mimeType"},
        {IsDirRole, "isDir"},
        {ActionListRole, "actionList"},
        {ActionListRole + 1, "size"},
        {ActionListRole + 2, "modified"},
        {ActionListRole + 3, "isHidden"},
        {IsLinkRole, "isLink"},
        {Qt::UserRole + 10, "thumbnail"},
        // The directory model's own roles reach the base table through the proxy.
        {KDirModel::FileItemRole, "fileItem"},
        {KDirModel::ChildCountRole, "childCount"},
        {KDirModel::HasJobRole, "hasJob"},
    };
    // Compares the whole table, so a role that is added, renamed or lost fails. A new role in the
    // model needs its entry above.
    QCOMPARE(roleTable(m_model->roleNames()), roleTable(expected));
}

void DirModelWrapperTest::rolesInQml()
{
    // A delegate reads the roles by name, as a view in QML does, and the url comes from a
    // binding.
    QQmlComponent component(m_engine.get());
    // The Repeater creates a delegate per row, and each delegate copies its roles into one object
    // that entries() collects. A separator has no actionId, so its type stands in for it in the
    // joined list.
    component.setData(
        "import QtQuick 2.15\n"
        "import org.corvanta 1.0\n"
        "Item {\n"
        "    property url folder\n"
        "    property alias dirModel: dirModel\n"
        "    function entries() {\n"
        "        var list = [];\n"
        "        for (var i = 0; i < repeater.count; ++i)\n"
        "            list.push(repeater.itemAt(i).entry);\n"
        "        return list;\n"
        "    }\n"
        "    Repeater {\n"
        "        id: repeater\n"
        "        model: DirModel { id: dirModel; url: folder }\n"
        "        delegate: Item {\n"
        "            property var entry: ({ display: model.display, decoration: model.decoration,\n"
        "                                   decorationType: typeof model.decoration, url: model.url,\n"
        "                                   mimeType: model.mimeType, isDir: model.isDir,\n"
        "                                   isDirType: typeof model.isDir,\n"
        "                                   actionListIsArray: Array.isArray(model.actionList),\n"
        "                                   actionIds: model.actionList.map(function(action) { return action.actionId || action.type; }).join() })\n"
        "        }\n"
        "    }\n"
        "}\n",
        QUrl());
    // Destroyed when the function returns, and so before cleanup resets the engine it was created
    // in.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *dirModel = root->property("dirModel").value<QObject *>();
    QVERIFY(dirModel);
    auto *dirLister = dirModel->findChild<KDirModel *>()->dirLister();
    // Both spies are in place before the folder is set, as the binding passes the new value on at
    // once.
    QSignalSpy completed(dirLister, &KCoreDirLister::listingDirCompleted);
    QSignalSpy urlChanged(dirModel, SIGNAL(urlChanged()));

    root->setProperty("folder", QUrl::fromLocalFile(m_other));
    // Needs no event loop: setting the property re-evaluates the binding, and that sets the
    // model's url within the same call.
    QCOMPARE(urlChanged.count(), 1);
    QCOMPARE(dirModel->property("url").toUrl(), QUrl::fromLocalFile(m_other));
    QVERIFY(completed.wait(ListingTimeout));

    QVariant result;
    // A function written in QML returns its result to C++ as a QVariant, so the return argument
    // has to be declared as one.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "entries", Q_RETURN_ARG(QVariant, result)));
    const QVariantList entries = result.toList();
    QCOMPARE(entries.size(), m_otherNames.size());
    QStringList names;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        const QString name = entry.value(QStringLiteral("display")).toString();
        names.append(name);
        // typeof is evaluated in QML, so this is the type a delegate really gets and not what a
        // conversion in C++ would make of it.
        QCOMPARE(entry.value(QStringLiteral("decorationType")).toString(), QStringLiteral("string"));
        QVERIFY(!entry.value(QStringLiteral("decoration")).toString().isEmpty());
        QCOMPARE(entry.value(QStringLiteral("url")).toUrl(), QUrl::fromLocalFile(QDir(m_other).filePath(name)));
        QCOMPARE(entry.value(QStringLiteral("isDirType")).toString(), QStringLiteral("boolean"));
        QCOMPARE(entry.value(QStringLiteral("isDir")).toBool(), name == QLatin1String("elsewhere"));
        QCOMPARE(entry.value(QStringLiteral("mimeType")).toString(),
                 name == QLatin1String("elsewhere") ? QStringLiteral("inode/directory") : QStringLiteral("text/plain"));
        // Qt 6 hands a list role to QML as a sequence: a list with the array methods, which
        // Array.isArray does not count as an array.
        QCOMPARE(entry.value(QStringLiteral("actionListIsArray")).toBool(), QT_VERSION_MAJOR < 6);
        // The folder has four actions and one separator. The file has an additional action, the
        // one for opening the containing folder.
        QCOMPARE(entry.value(QStringLiteral("actionIds")).toString(),
                 name == QLatin1String("elsewhere")
                     ? QStringLiteral("_corvanta_open,separator,_corvanta_copy_location,_corvanta_trash,_corvanta_properties")
                     : QStringLiteral("_corvanta_open,_corvanta_open_containing,separator,_corvanta_copy_location,_corvanta_trash,_corvanta_properties"));
    }
    names.sort();
    QCOMPARE(names, m_otherNames);
}

void DirModelWrapperTest::setUrl_data()
{
    // Each row gives the URLs to set in turn, the expected number of urlChanged signals, started
    // listings and error boxes, then the final url and row count.
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<int>("listings");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QUrl>("finalUrl");
    QTest::addColumn<int>("finalRows");

    const QUrl dir = QUrl::fromLocalFile(m_other);
    const QUrl dirSlash = QUrl::fromLocalFile(m_other + QLatin1Char('/'));
    const QUrl listing = QUrl::fromLocalFile(m_listing);
    const QUrl missing = QUrl::fromLocalFile(TestSandbox::current()->filesDir() + QStringLiteral("/does-not-exist"));
    const QUrl file = QUrl::fromLocalFile(QDir(m_other).filePath(QStringLiteral("other.txt")));
    const QUrl unknownScheme(QStringLiteral("nosuchscheme:///somewhere"));
    const int rows = m_otherNames.size();

    QTest::newRow("empty url on a new model") << QList<QUrl>{QUrl()} << 0 << 0 << 0 << QUrl() << 0;
    QTest::newRow("directory") << QList<QUrl>{dir} << 1 << 1 << 0 << dir << rows;
    // The second, equal URL changes nothing: no signal, no listing.
    QTest::newRow("same url twice") << QList<QUrl>{dir, dir} << 1 << 1 << 0 << dir << rows;
    // URLs are compared exactly, so a slash at the end makes a different URL. It is announced and
    // listed again, although the folder and its rows stay the same.
    QTest::newRow("trailing slash added") << QList<QUrl>{dir, dirSlash} << 2 << 2 << 0 << dirSlash << rows;
    QTest::newRow("trailing slash removed") << QList<QUrl>{dirSlash, dir} << 2 << 2 << 0 << dir << rows;
    QTest::newRow("another directory") << QList<QUrl>{listing, dir} << 2 << 2 << 0 << dir << rows;
    QTest::newRow("back and forth") << QList<QUrl>{dir, listing, dir} << 3 << 3 << 0 << dir << rows;
    QTest::newRow("path that does not exist") << QList<QUrl>{missing} << 1 << 1 << 1 << missing << 0;
    // An equal URL is ignored even if its listing failed, so there is no second attempt and no
    // second error box.
    QTest::newRow("missing path twice") << QList<QUrl>{missing, missing} << 1 << 1 << 1 << missing << 0;
    // The one error belongs to the missing path; the folder set after it is listed normally.
    QTest::newRow("directory after a missing path") << QList<QUrl>{missing, dir} << 2 << 2 << 1 << dir << rows;
    QTest::newRow("url naming a file") << QList<QUrl>{file} << 1 << 1 << 1 << file << 0;
    QTest::newRow("unknown scheme") << QList<QUrl>{unknownScheme} << 1 << 1 << 1 << unknownScheme << 0;
    // Emptying the url is a change like any other: the lister is asked and refuses it.
    QTest::newRow("back to the empty url") << QList<QUrl>{dir, QUrl()} << 2 << 2 << 1 << QUrl() << 0;
}

void DirModelWrapperTest::setUrl()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, emissions);
    QFETCH(int, listings);
    QFETCH(int, errors);
    QFETCH(QUrl, finalUrl);
    QFETCH(int, finalRows);

    // Created before the first URL is set, so the first listing is counted too.
    ListingSpies spies(lister());
    QSignalSpy urlChanged(m_model, SIGNAL(urlChanged()));
    for (const QUrl &url : urls) {
        // Setting an equal URL emits nothing, so the check below applies just to a step that
        // raised the count.
        const int emittedBefore = urlChanged.count();
        m_model->setProperty("url", url);
        // The signal comes after the value is stored.
        if (urlChanged.count() > emittedBefore) {
            QCOMPARE(m_model->property("url").toUrl(), url);
        }
        // Each URL is dealt with before the next one is set. Otherwise a listing could be cut
        // short by its successor, and the counts would depend on timing.
        QVERIFY(spies.waitUntilIdle());
        // Whatever the lister would start late shows up here.
        waitFor(
            [] {
                // A condition that never holds makes this a plain pause of 100 ms.
                return false;
            },
            100);
        // A listing that began during the pause has to end as well before the next step.
        QVERIFY(spies.waitUntilIdle());
    }

    QCOMPARE(urlChanged.count(), emissions);
    QCOMPARE(spies.started.count(), listings);
    QCOMPARE(m_model->property("url").toUrl(), finalUrl);
    QCOMPARE(m_model->property("url").toUrl().toString(), finalUrl.toString());
    QCOMPARE(m_model->rowCount(), finalRows);

    waitFor(
        [&] {
            // A box can appear after its listing has ended. Rows without errors pass at once, and
            // the result of the wait is not needed, because the exact count is checked next.
            return m_watchdog->closed().size() >= errors;
        },
        ListingTimeout);
    QCOMPARE(m_watchdog->closed().size(), errors);
    // Takes the expected boxes away, so cleanup does not report them as unexpected.
    const QList<ClosedDialog> dialogs = m_watchdog->takeClosed();
    for (const ClosedDialog &dialog : dialogs) {
        QCOMPARE(dialog.title, QStringLiteral("Error"));
    }
}

void DirModelWrapperTest::secondUrlReplacesListing()
{
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_listing)));
    QVERIFY(shownNames().contains(QStringLiteral("plain.txt")));

    QVERIFY(listAndWait(QUrl::fromLocalFile(m_other)));
    // An exact comparison, so leftovers of the first folder fail as much as missing entries of the
    // second.
    QCOMPARE(shownNames(), m_otherNames);

    // And back: the first folder's entries return, the second's are gone.
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_listing)));
    QVERIFY(shownNames().contains(QStringLiteral("plain.txt")));
    QVERIFY(!shownNames().contains(QStringLiteral("other.txt")));
}

void DirModelWrapperTest::followsChangesOnDisk()
{
    // A folder of its own, since the test adds and removes entries and the shared ones must stay
    // as they are.
    const QString path = TestSandbox::current()->filesDir() + QStringLiteral("/watched");
    QVERIFY(QDir().mkpath(path));
    const QDir watched(path);
    writeFile(watched.filePath(QStringLiteral("first.txt")), "first\n");
    const auto waitForNames = [this](const QStringList &expected) {
        return waitFor(
            [&] {
                // The lister must be done as well, so the next change does not fall into an update
                // that is still running. The expected names have to be passed in sorted order,
                // because shownNames returns them sorted.
                return shownNames() == expected && lister()->isFinished();
            },
            ChangeTimeout);
    };
    const auto shown = [this] {
        return qPrintable(shownNames().join(QLatin1String(", ")));
    };

    QVERIFY(listAndWait(QUrl::fromLocalFile(path)));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("first.txt")});

    // The folder was changed a moment ago by first.txt. Without the wait the new file could fall
    // into the same second, and the test would time out. The later changes wait for the same
    // reason.
    QVERIFY(waitForNextSecond(path));
    writeFile(watched.filePath(QStringLiteral("added file.txt")), "added\n");
    QVERIFY2(waitForNames({QStringLiteral("added file.txt"), QStringLiteral("first.txt")}), shown());
    // The index is used right here and not kept, since later changes to the folder can move or
    // remove rows.
    const QModelIndex added = indexOf(QStringLiteral("added file.txt"));
    QCOMPARE(added.data(UrlRole).toUrl(), QUrl::fromLocalFile(watched.filePath(QStringLiteral("added file.txt"))));
    QCOMPARE(added.data(IsDirRole).toBool(), false);

    QVERIFY(waitForNextSecond(path));
    QVERIFY(watched.mkdir(QStringLiteral("added folder")));
    QVERIFY2(waitForNames({QStringLiteral("added file.txt"), QStringLiteral("added folder"), QStringLiteral("first.txt")}), shown());
    QCOMPARE(indexOf(QStringLiteral("added folder")).data(IsDirRole).toBool(), true);

    QVERIFY(waitForNextSecond(path));
    QVERIFY(QFile::remove(watched.filePath(QStringLiteral("first.txt"))));
    QVERIFY2(waitForNames({QStringLiteral("added file.txt"), QStringLiteral("added folder")}), shown());

    QVERIFY(waitForNextSecond(path));
    QVERIFY(watched.rmdir(QStringLiteral("added folder")));
    QVERIFY2(waitForNames({QStringLiteral("added file.txt")}), shown());
}

void DirModelWrapperTest::unlistableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QUrl>("url");
    // A piece of text the error box has to contain, for most rows the path.
    QTest::addColumn<QString>("named");

    const QString missing = TestSandbox::current()->filesDir() + QStringLiteral("/no/such/folder");
    const QString locked = TestSandbox::current()->filesDir() + QStringLiteral("/locked");
    const QString file = QDir(m_other).filePath(QStringLiteral("other.txt"));

    QTest::newRow("does not exist") << QStringLiteral("missing") << QUrl::fromLocalFile(missing) << missing;
    QTest::newRow("no read permission") << QStringLiteral("locked") << QUrl::fromLocalFile(locked) << locked;
    // The file exists and can be read, but it is not a folder and so cannot be listed.
    QTest::newRow("a file") << QStringLiteral("file") << QUrl::fromLocalFile(file) << file;
    // KIO names the scheme it has no worker for, not the folder.
    QTest::newRow("unknown scheme") << QStringLiteral("scheme") << QUrl(QStringLiteral("nosuchscheme:///folder")) << QStringLiteral("nosuchscheme");
    QTest::newRow("relative url") << QStringLiteral("relative") << QUrl(QStringLiteral("relative/folder")) << QStringLiteral("relative/folder");
}

void DirModelWrapperTest::unlistableFolder()
{
    QFETCH(QString, kind);
    QFETCH(QUrl, url);
    QFETCH(QString, named);

    if (kind == QLatin1String("locked")) {
        if (geteuid() == 0) {
            QSKIP("root reads every folder: permissions cannot deny the listing");
        }
        // Folder and content have to exist before the permissions are taken away, as nothing can
        // be created inside afterwards.
        QVERIFY(QDir().mkpath(url.toLocalFile()));
        writeFile(url.toLocalFile() + QStringLiteral("/inside.txt"), "inside\n");
        // Write permission alone allows neither reading the names nor entering the folder.
        QVERIFY(QFile::setPermissions(url.toLocalFile(), QFileDevice::WriteOwner));
    }
    // Runs on each way out from here on, also when a check fails and returns early, so the folder
    // does not stay locked for whoever has to delete it.
    const auto unlock = qScopeGuard([&] {
        if (kind == QLatin1String("locked")) {
            QFile::setPermissions(url.toLocalFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    });

    // A listing is shown first: the failed one must replace it, not add to it.
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_other)));
    QCOMPARE(m_model->rowCount(), m_otherNames.size());

    // Created after the successful listing, so the counts cover the failing one alone.
    ListingSpies spies(lister());
    QSignalSpy urlChanged(m_model, SIGNAL(urlChanged()));
    m_model->setProperty("url", url);
    QCOMPARE(urlChanged.count(), 1);
    // The url keeps the value that was asked for; a failure does not bring back the previous one.
    QCOMPARE(m_model->property("url").toUrl(), url);

    // The lister reports the failure in its own modal box, which the watchdog closes.
    QVERIFY(waitFor(
        [this] {
            return !m_watchdog->closed().isEmpty();
        },
        ListingTimeout));
    QVERIFY(spies.waitUntilIdle());
    // The listing ended, but not in success: waitUntilIdle was satisfied by canceled.
    QCOMPARE(spies.completed.count(), 0);
    const QList<ClosedDialog> dialogs = m_watchdog->takeClosed();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.constFirst().title, QStringLiteral("Error"));
    // The box has to tell the user which folder or scheme was meant, not just that something
    // failed.
    QVERIFY2(dialogs.constFirst().texts.join(QLatin1Char('\n')).contains(named), qPrintable(describe(dialogs)));
    QCOMPARE(m_model->rowCount(), 0);

    // The model is still usable afterwards.
    QVERIFY(listAndWait(QUrl::fromLocalFile(m_other)));
    QCOMPARE(shownNames(), m_otherNames);
}

void DirModelWrapperTest::sourceLoops_data()
{
    QTest::addColumn<QString>("statements"); // run in QML, with the DirModels first, second and third and a QSortFilterProxyModel plain
    QTest::addColumn<QString>("secondSource"); // which model second's source is afterwards

    // The name own stands for the KDirModel that second was created with: second is not touched in
    // this row.
    QTest::newRow("itself") << QStringLiteral("first.sourceModel = first") << QStringLiteral("own");
    QTest::newRow("two DirModels") << QStringLiteral("second.sourceModel = first; first.sourceModel = second") << QStringLiteral("first");
    // Here third takes its rows from second and second from first, so the last assignment would
    // close a ring of three. It alone is refused; the two before it stay.
    QTest::newRow("three DirModels") << QStringLiteral("second.sourceModel = first; third.sourceModel = second; first.sourceModel = third")
                                     << QStringLiteral("first");
    QTest::newRow("through a plain proxy") << QStringLiteral("plain.sourceModel = first; first.sourceModel = plain") << QStringLiteral("own");
    QTest::newRow("plain proxy between two") << QStringLiteral("plain.sourceModel = first; second.sourceModel = plain; first.sourceModel = second")
                                             << QStringLiteral("plain");
    // A chain that does not lead back is taken as before.
    QTest::newRow("DirModel over DirModel") << QStringLiteral("second.sourceModel = first") << QStringLiteral("first");
}

void DirModelWrapperTest::sourceLoops()
{
    QFETCH(QString, statements);
    QFETCH(QString, secondSource);

    // Declared before root and so destroyed after it: a DirModel that uses it as its source is
    // gone by then.
    QSortFilterProxyModel plain;
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQml 2.15\nimport org.corvanta 1.0\nQtObject {\n"
        "    property QtObject plain\n"
        "    property DirModel first: DirModel {}\n"
        "    property DirModel second: DirModel {}\n"
        "    property DirModel third: DirModel {}\n"
        "    function run() { "
            + statements.toUtf8() + " }\n}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setProperty("plain", QVariant::fromValue<QObject *>(&plain));
    auto *first = root->property("first").value<QSortFilterProxyModel *>();
    auto *second = root->property("second").value<QSortFilterProxyModel *>();
    QVERIFY(first && second);
    // Looked up before the statements run, to have the original source models to compare with
    // afterwards.
    auto *own = first->findChild<KDirModel *>();
    auto *secondOwn = second->findChild<KDirModel *>();
    QVERIFY(own && secondOwn);
    QCOMPARE(first->sourceModel(), own);

    QSignalSpy completed(own->dirLister(), &KCoreDirLister::listingDirCompleted);
    // The listing gives first some rows, so the test can tell a model that still works from one
    // that lost its source.
    first->setProperty("url", QUrl::fromLocalFile(m_other));
    QVERIFY(completed.wait(ListingTimeout));
    // Stays attached while the statements run, so a refused assignment that disturbed the rows or
    // sent wrong signals would be noticed.
    QAbstractItemModelTester tester(first, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QVERIFY(QMetaObject::invokeMethod(root.get(), "run"));

    // The loop was refused: the listing is still there and answers.
    QCOMPARE(first->sourceModel(), own);
    QCOMPARE(first->property("sourceModel").value<QObject *>(), own);
    QCOMPARE(first->rowCount(), m_otherNames.size());
    for (int row = 0; row < first->rowCount(); ++row) {
        QVERIFY(first->index(row, 0).data(UrlRole).toUrl().isValid());
    }
    // Translates the word in the data row to the model it stands for, which exists just now and
    // not when the rows are defined.
    const QMap<QString, QAbstractItemModel *> models{{QStringLiteral("own"), secondOwn}, {QStringLiteral("first"), first}, {QStringLiteral("plain"), &plain}};
    QCOMPARE(second->sourceModel(), models.value(secondSource));
    // The own model of second never got a url and is empty. In the other cases second gets its
    // rows from first, directly or through the plain proxy, and shows the same number.
    QCOMPARE(second->rowCount(), secondSource == QLatin1String("own") ? 0 : m_otherNames.size());
}

void DirModelWrapperTest::urlChangedSeesTheNewState_data()
{
    QTest::addColumn<QUrl>("before");
    QTest::addColumn<QUrl>("url");

    // The empty URL means that nothing is listed beforehand, so the change is made on a new model.
    QTest::newRow("first folder") << QUrl() << QUrl::fromLocalFile(m_other);
    QTest::newRow("another folder") << QUrl::fromLocalFile(m_listing) << QUrl::fromLocalFile(m_other);
}

// A handler of urlChanged reads the new URL, and the lister is already listing it.
void DirModelWrapperTest::urlChangedSeesTheNewState()
{
    QFETCH(QUrl, before);
    QFETCH(QUrl, url);

    if (!before.isEmpty()) {
        // Waits until the first listing has ended, so a busy lister seen by the probe must be busy
        // with the second URL.
        QVERIFY(listAndWait(before));
    }
    KCoreDirLister *dirLister = lister();
    QVERIFY(dirLister);
    // Created after the first listing, so that emission is not counted.
    const UrlChangedProbe probe(m_model, dirLister);
    m_model->setProperty("url", url);

    QCOMPARE(probe.emissions, 1);
    QCOMPARE(probe.property, url);
    QCOMPARE(probe.listing, url);
    // The lister was idle before the change, so being unfinished during the signal means that the
    // new listing had already started.
    QVERIFY(!probe.finished);
    ListingSpies spies(dirLister);
    QVERIFY(spies.waitUntilIdle());
}

// setUrl asks for no forced reload: a folder that another model lists already comes from the
// lister's cache. With the folder watch stopped, a file added since shows only on a reload.
void DirModelWrapperTest::secondModelServedFromCache()
{
    const QString folder = TestSandbox::current()->filesDir() + QStringLiteral("/cached");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/listed.txt"), "listed\n");
    // The fixture's model lists the folder and keeps showing it to the end of the test, which
    // holds the folder in the lister's cache.
    QVERIFY(listAndWait(QUrl::fromLocalFile(folder)));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("listed.txt")});

    // The watch is one object for the whole process. It must stop before the next file is written,
    // or the change would update the cache.
    KDirWatch::self()->stopScan();
    const auto restart = qScopeGuard([] {
        // The watch has to run again for the tests that follow, also when a check below fails.
        // With both arguments false, the changes made in between are not reported.
        KDirWatch::self()->startScan(false, false);
    });
    writeFile(folder + QStringLiteral("/unseen.txt"), "added while nobody watches\n");

    // Declared before the second model, so the model is destroyed first.
    const std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QAbstractItemModel> second(createModel(engine.get()));
    QVERIFY(second);
    auto *secondLister = second->findChild<KDirModel *>()->dirLister();
    QSignalSpy completed(secondLister, &KCoreDirLister::listingDirCompleted);
    second->setProperty("url", QUrl::fromLocalFile(folder));
    QVERIFY(completed.wait(ListingTimeout));
    // Whatever a reload would bring comes within this time.
    waitFor(
        [] {
            // Pauses for the full 500 ms, because the absence of an event cannot be waited for in
            // any other way.
            return false;
        },
        500);
    // Two files are on disk by now, so 1 shows that the answer came from the cache; a reload would
    // give 2.
    QCOMPARE(second->rowCount(), 1);
    QCOMPARE(second->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("listed.txt"));
}

// Two classes with Q_OBJECT are declared in this source file and not in a header, so the moc
// output has to be included at its end.
SANDBOXED_TEST_MAIN(DirModelWrapperTest)

#include "dirmodelwrappertest.moc"
