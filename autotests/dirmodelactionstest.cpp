// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "dirmodellisting.h"
#include "dirmodeltesttools.h"
#include "modalwatchdog.h"
#include "sandboxedtestmain.h"
#include "testsandbox.h"

#include <KDirLister>
#include <KDirModel>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <typeinfo>

#include <memory>
#include <utility>

namespace
{
constexpr int waitTimeout = 10000;
// How long a case that must start nothing gives a wrongly started job to show itself.
constexpr int quietPeriod = 1000;

// Answers every text asked for in the context "QObject" (without disambiguation or
// plural) with a marked form, so a test can see which texts went through it.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        if (qstrcmp(context, "QObject") != 0 || (disambiguation && *disambiguation) || n != -1) {
            return QString();
        }
        return marked(QString::fromUtf8(sourceText));
    }

    bool isEmpty() const override
    {
        return false;
    }

    static QString marked(const QString &text)
    {
        return QStringLiteral("«%1»").arg(text);
    }
};

int rowWithUrl(const QAbstractItemModel *model, const QUrl &url)
{
    const int role = model->roleNames().key("url", -1);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, 0), role).toUrl() == url) {
            return row;
        }
    }
    return -1;
}

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return false;
    }
    return !permissions || file.setPermissions(permissions);
}

constexpr QFileDevice::Permissions executablePermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

// Names, content hashes and permissions of everything below dir, one line per entry.
QStringList snapshotOf(const QString &dir)
{
    QStringList lines;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(dir).relativeFilePath(path);
        if (info.isDir()) {
            lines.append(name + QLatin1Char('/'));
            continue;
        }
        QFile file(path);
        QByteArray hash;
        if (file.open(QIODevice::ReadOnly)) {
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        }
        lines.append(name + QLatin1Char('\t') + QString::fromLatin1(hash) + QLatin1Char('\t') + QString::number(int(info.permissions()), 16));
    }
    lines.sort();
    return lines;
}

// The lines of a snapshot that belong to name (the entry itself and, for a folder, its content).
bool belongsTo(const QString &line, const QString &name)
{
    return line == name + QLatin1Char('/') || line.startsWith(name + QLatin1Char('/')) || line.startsWith(name + QLatin1Char('\t'));
}

QString describe(const QList<ClosedDialog> &dialogs)
{
    QStringList parts;
    for (const ClosedDialog &dialog : dialogs) {
        parts.append(QStringLiteral("%1 \"%2\": %3").arg(dialog.className, dialog.title, dialog.texts.join(QStringLiteral(" | "))));
    }
    return parts.join(QLatin1Char('\n'));
}
}

// Qt's object hooks, the ones debugging tools use to see every QObject: the slots for "object
// created" and "object destroyed" (qhooks_p.h, the same since Qt 5.4). trigger()'s jobs have
// no parent, so nothing else finds them.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace
{
constexpr int hookDataSize = 1;
constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

// The QObjects created since the watch began and not yet destroyed.
class LiveObjects
{
public:
    LiveObjects()
    {
        current() = this;
        qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&added);
        qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects()
    {
        qtHookData[addObjectHook] = 0;
        qtHookData[removeObjectHook] = 0;
        current() = nullptr;
    }
    LiveObjects(const LiveObjects &) = delete;
    LiveObjects &operator=(const LiveObjects &) = delete;

    static bool available()
    {
        return qtHookData[hookDataSize] > quintptr(removeObjectHook);
    }

    /**
     * Has every run of @p program from now on seen to its end before its start is seen, as when
     * a short-lived program ends before a busy GUI thread has looked at it: QProcess makes the
     * notifier for its child's end (a QObject child of the process) right after the fork, and
     * a queued call then waits for the end. Other programs (KIO's workers) are left alone.
     */
    void endFirst(const QString &program)
    {
        const QMutexLocker locker(&m_mutex);
        m_endFirst = program;
    }

    // Called under the lock: an object being destroyed waits in its hook, so it is still there.
    int count(const char *className)
    {
        const QMutexLocker locker(&m_mutex);
        return int(std::count_if(m_objects.cbegin(), m_objects.cend(), [className](const QObject *object) {
            return object->inherits(className);
        }));
    }

    // The classes of those that inherit @p className, for a failure message.
    QStringList classNames(const char *className)
    {
        const QMutexLocker locker(&m_mutex);
        QStringList names;
        for (const QObject *object : m_objects) {
            if (object->inherits(className)) {
                // Some of KIO's jobs have no meta-object of their own: the C++ type names them.
                names.append(QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + QString::fromLatin1(typeid(*object).name()));
            }
        }
        return names;
    }

private:
    static LiveObjects *&current()
    {
        static LiveObjects *live = nullptr;
        return live;
    }
    static void added(QObject *object)
    {
        LiveObjects *live = current();
        if (!live) {
            return;
        }
        {
            const QMutexLocker locker(&live->m_mutex);
            live->m_objects.insert(object);
        }
        auto *process = qobject_cast<QProcess *>(object->parent());
        QString program;
        {
            const QMutexLocker locker(&live->m_mutex);
            program = live->m_endFirst;
        }
        if (process && !program.isEmpty() && process->state() == QProcess::Starting && process->program() == program) {
            QMetaObject::invokeMethod(
                process,
                [process] {
                    process->waitForFinished(5000);
                },
                Qt::QueuedConnection);
        }
    }
    static void removed(QObject *object)
    {
        if (LiveObjects *live = current()) {
            const QMutexLocker locker(&live->m_mutex);
            live->m_objects.remove(object);
        }
    }

    QMutex m_mutex;
    QSet<QObject *> m_objects;
    QString m_endFirst;
};
}

class DirModelActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void actionList_data();
    void actionList();
    void actionListOfInvalidIndex();
    void actionListOfNullEntry();
    void actionListIsTranslated();

    void trigger_data();
    void trigger();
    void triggerOnRowWithInvalidUrl();

    void failedJobShowsError_data();
    void failedJobShowsError();

    void executableScriptIsOpenedAsText();
    void binaryIsNotLaunched();
    void jobsDeleteThemselves();
    void programEndingAtOnce_data();
    void programEndingAtOnce();

    void propertiesReturnAtOnce_data();
    void propertiesReturnAtOnce();
    void trashRowsOfferRestore();
    void virtualEntriesOfferNoTrash();
    void permanentDeleteIsOptIn();
    void undoTrash();
    void undoRename();
    void undoErrors_data();
    void undoErrors();
    void openWith();
    void openWithOtherApplication();
    void openWithRefusesUnknownApplications_data();
    void openWithRefusesUnknownApplications();
    void parentUrl_data();
    void parentUrl();
    void pathRole();
    void qmltypesDescribeActions();

private:
    QString path(const QString &name) const;
    QUrl urlOf(const QString &name) const;
    QVariant argumentFor(const QString &name) const;
    std::unique_ptr<QObject> createModelOver(QAbstractItemModel *source) const;
    int rowOf(const QString &name) const;
    int rowFor(const QString &entry) const;
    QVariant data(int row, const QByteArray &roleName) const;
    bool callTrigger(int row, const QString &actionId, const QVariant &argument, bool &result);
    QStringList trashContents() const;
    std::unique_ptr<QObject> createListing(const QUrl &url, const QByteArray &properties = QByteArray()) const;
    QVariantList actionIds(QAbstractItemModel *model, int row) const;
    bool waitForDialog(const QString &className);

    QString m_dir;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_object;
    QAbstractItemModel *m_model = nullptr;
    ModalWatchdog *m_watchdog = nullptr;

    QStringList m_snapshot;
    QStringList m_trashBefore;
    // Entries of the fixture that the running case is allowed to move away.
    QStringList m_mayRemove;
};

void DirModelActionsTest::initTestCase()
{
    TestSandbox *sandbox = TestSandbox::current();
    QVERIFY(sandbox);
    m_dir = sandbox->filesDir() + QStringLiteral("/dir");
    const QDir dir(m_dir);
    QVERIFY(dir.mkpath(QStringLiteral("sub folder")));
    QVERIFY(dir.mkpath(QStringLiteral("trash folder")));

    const char *const textFiles[] = {
        "a.txt",
        "with space.txt",
        "hash#name.txt",
        "percent%20name.txt",
        "ünïcödé.txt",
        "trash me.txt",
        "trash target.txt",
        "sub folder/inner.txt",
        "trash folder/inside.txt",
        "undo me.txt",
        "undo clash.txt",
        "undo clash 2.txt",
        "rename me.txt",
        "delete me.txt",
        "restore me.txt",
    };
    for (const char *name : textFiles) {
        QVERIFY(writeFile(dir.filePath(QString::fromUtf8(name)), QByteArrayLiteral("content of ") + name + '\n'));
    }

    // Both would leave "<own path>.ran" behind if anything ran them.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("script.sh")), "#!/bin/sh\ntouch \"$0.ran\"\n", executablePermissions()));
    QVERIFY(QFile::copy(QStringLiteral(MARKER_PROGRAM), dir.filePath(QStringLiteral("program"))));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("program")), executablePermissions()));

    // The markers must really appear when the programs run, or their absence would prove nothing.
    for (const QString &name : {QStringLiteral("script.sh"), QStringLiteral("program")}) {
        const QString probe = sandbox->root() + QStringLiteral("/probe-") + name;
        QVERIFY(QFile::copy(dir.filePath(name), probe));
        QVERIFY(QFile::setPermissions(probe, executablePermissions()));
        QCOMPARE(QProcess::execute(probe, {}), 0);
        QVERIFY2(QFileInfo::exists(probe + QStringLiteral(".ran")), qPrintable(probe));
    }

    // A second application for text files, after the recorder: "Open With" runs it.
    const QString markerApp = sandbox->root() + QStringLiteral("/marker-app");
    QVERIFY(QFile::copy(QStringLiteral(MARKER_PROGRAM), markerApp));
    QVERIFY(QFile::setPermissions(markerApp, executablePermissions()));
    QVERIFY(
        writeFile(sandbox->root() + QStringLiteral("/data/applications/marker.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Marker\nIcon=text-x-generic\nExec=" + QFile::encodeName(markerApp) + " %f\nMimeType=text/plain;\n"));
    QFile associations(sandbox->root() + QStringLiteral("/config/mimeapps.list"));
    QVERIFY(associations.open(QIODevice::Append));
    associations.write("[Added Associations]\ntext/plain=recorder.desktop;marker.desktop;\n");
    associations.close();
    // A network folder, as KIO's remote:/ lists them.
    QVERIFY(QDir().mkpath(sandbox->root() + QStringLiteral("/data/remoteview")));
    QVERIFY(writeFile(sandbox->root() + QStringLiteral("/data/remoteview/corvanta-net.desktop"),
                      "[Desktop Entry]\nType=Link\nName=Corvanta Net\nIcon=folder-remote\nURL=sftp://corvanta.invalid/\n"));

    m_watchdog = new ModalWatchdog(this);
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(m_engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    m_object.reset(component.create());
    QVERIFY2(m_object, qPrintable(component.errorString()));
    m_model = qobject_cast<QAbstractItemModel *>(m_object.get());
    QVERIFY(m_model);

    auto *dirModel = m_object->findChild<KDirModel *>();
    QVERIFY(dirModel);
    QSignalSpy completed(dirModel->dirLister(), qOverload<>(&KCoreDirLister::completed));
    QVERIFY(m_object->setProperty("url", QUrl::fromLocalFile(m_dir)));
    QVERIFY(completed.count() > 0 || completed.wait(waitTimeout));
    QCOMPARE(m_model->rowCount(), dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

void DirModelActionsTest::cleanupTestCase()
{
    m_object.reset();
    delete m_engine;
    m_engine = nullptr;
}

void DirModelActionsTest::init()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard before the case"));
    TestSandbox::current()->clearRecorded();
    m_snapshot = snapshotOf(m_dir);
    m_trashBefore = trashContents();
    m_mayRemove.clear();
}

void DirModelActionsTest::cleanup()
{
    QStringList expected = m_snapshot;
    for (const QString &name : std::as_const(m_mayRemove)) {
        expected.erase(std::remove_if(expected.begin(),
                                      expected.end(),
                                      [&name](const QString &line) {
                                          return belongsTo(line, name);
                                      }),
                       expected.end());
    }
    QCOMPARE(snapshotOf(m_dir), expected);

    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QVERIFY2(closed.isEmpty(), qPrintable(QStringLiteral("unexpected dialogs:\n") + describe(closed)));
}

QString DirModelActionsTest::path(const QString &name) const
{
    return m_dir + QLatin1Char('/') + name;
}

QUrl DirModelActionsTest::urlOf(const QString &name) const
{
    return QUrl::fromLocalFile(path(name));
}

// The argument map that an action entry of the named row holds.
QVariant DirModelActionsTest::argumentFor(const QString &name) const
{
    return QVariantMap{{QStringLiteral("url"), urlOf(name)}};
}

int DirModelActionsTest::rowOf(const QString &name) const
{
    const QUrl url = urlOf(name);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (data(row, "url").toUrl() == url) {
            return row;
        }
    }
    return -1;
}

// A row of the model, or one of the rows just outside it: "<-1>" and "<rowCount>".
int DirModelActionsTest::rowFor(const QString &entry) const
{
    if (entry == QLatin1String("<-1>")) {
        return -1;
    }
    if (entry == QLatin1String("<rowCount>")) {
        return m_model->rowCount();
    }
    return rowOf(entry);
}

QVariant DirModelActionsTest::data(int row, const QByteArray &roleName) const
{
    const int role = m_model->roleNames().key(roleName, -1);
    if (role < 0) {
        return QVariant();
    }
    return m_model->data(m_model->index(row, 0), role);
}

std::unique_ptr<QObject> DirModelActionsTest::createModelOver(QAbstractItemModel *source) const
{
    QQmlComponent component(m_engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object || !object->setProperty("sourceModel", QVariant::fromValue(source))) {
        return nullptr;
    }
    return object;
}

bool DirModelActionsTest::callTrigger(int row, const QString &actionId, const QVariant &argument, bool &result)
{
    return invokeTrigger(m_object.get(), row, actionId, argument, result);
}

QStringList DirModelActionsTest::trashContents() const
{
    const TestSandbox *sandbox = TestSandbox::current();
    QStringList contents = QDir(sandbox->trashFilesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList infos = QDir(sandbox->trashInfoDir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &info : infos) {
        contents.append(QStringLiteral("info/") + info);
    }
    contents.sort();
    return contents;
}

std::unique_ptr<QObject> DirModelActionsTest::createListing(const QUrl &url, const QByteArray &properties) const
{
    return createListedDirModel(m_engine, url, properties, waitTimeout);
}

// The action ids of a row's list, "separator" for the separator.
QVariantList DirModelActionsTest::actionIds(QAbstractItemModel *model, int row) const
{
    const int role = model->roleNames().key("actionList", -1);
    QVariantList ids;
    const QVariantList list = model->data(model->index(row, 0), role).toList();
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        ids.append(map.contains(QStringLiteral("type")) ? QStringLiteral("separator") : map.value(QStringLiteral("actionId")).toString());
    }
    return ids;
}

// Waits in an event loop of its own (level 1) until the watchdog has closed a dialog of the class.
bool DirModelActionsTest::waitForDialog(const QString &className)
{
    return waitFor(
        [this, className] {
            const QList<ClosedDialog> closed = m_watchdog->closed();
            return std::any_of(closed.cbegin(), closed.cend(), [&className](const ClosedDialog &dialog) {
                return dialog.className == className;
            });
        },
        waitTimeout);
}

void DirModelActionsTest::actionList_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text"); // empty for the separator
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("actionId");

    const QString folder = QStringLiteral("sub folder");
    QTest::newRow("folder: open") << folder << 5 << 0 << QStringLiteral("Open") << QStringLiteral("folder-open") << QStringLiteral("_corvanta_open");
    QTest::newRow("folder: separator") << folder << 5 << 1 << QString() << QString() << QString();
    QTest::newRow("folder: copy location") << folder << 5 << 2 << QStringLiteral("Copy Location") << QStringLiteral("edit-copy")
                                           << QStringLiteral("_corvanta_copy_location");
    QTest::newRow("folder: trash") << folder << 5 << 3 << QStringLiteral("Move to Trash") << QStringLiteral("user-trash") << QStringLiteral("_corvanta_trash");
    QTest::newRow("folder: properties") << folder << 5 << 4 << QStringLiteral("Properties") << QStringLiteral("document-properties")
                                        << QStringLiteral("_corvanta_properties");

    const QString file = QStringLiteral("a.txt");
    QTest::newRow("file: open") << file << 6 << 0 << QStringLiteral("Open") << QStringLiteral("document-open") << QStringLiteral("_corvanta_open");
    QTest::newRow("file: open containing") << file << 6 << 1 << QStringLiteral("Open Containing Folder") << QStringLiteral("folder-open")
                                           << QStringLiteral("_corvanta_open_containing");
    QTest::newRow("file: separator") << file << 6 << 2 << QString() << QString() << QString();
    QTest::newRow("file: copy location") << file << 6 << 3 << QStringLiteral("Copy Location") << QStringLiteral("edit-copy")
                                         << QStringLiteral("_corvanta_copy_location");
    QTest::newRow("file: trash") << file << 6 << 4 << QStringLiteral("Move to Trash") << QStringLiteral("user-trash") << QStringLiteral("_corvanta_trash");
    QTest::newRow("file: properties") << file << 6 << 5 << QStringLiteral("Properties") << QStringLiteral("document-properties")
                                      << QStringLiteral("_corvanta_properties");

    // An executable is "anything else" too.
    QTest::newRow("script: open") << QStringLiteral("script.sh") << 6 << 0 << QStringLiteral("Open") << QStringLiteral("document-open")
                                  << QStringLiteral("_corvanta_open");
}

void DirModelActionsTest::actionList()
{
    QFETCH(QString, entry);
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, actionId);

    const int row = rowOf(entry);
    QVERIFY(row >= 0);
    const QVariant listValue = data(row, "actionList");
    QCOMPARE(listValue.userType(), int(QMetaType::QVariantList));
    const QVariantList list = listValue.toList();
    QCOMPARE(list.size(), count);

    const QVariant entryValue = list.at(position);
    QCOMPARE(entryValue.userType(), int(QMetaType::QVariantMap));
    const QVariantMap map = entryValue.toMap();

    if (actionId.isEmpty()) {
        QCOMPARE(map.keys(), QStringList{QStringLiteral("type")});
        QCOMPARE(map.value(QStringLiteral("type")).userType(), int(QMetaType::QString));
        QCOMPARE(map.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
        return;
    }

    // QVariantMap keys come sorted.
    const QStringList keys{QStringLiteral("actionArgument"), QStringLiteral("actionId"), QStringLiteral("icon"), QStringLiteral("text")};
    QCOMPARE(map.keys(), keys);
    for (const char *key : {"text", "icon", "actionId"}) {
        QCOMPARE(map.value(QString::fromLatin1(key)).userType(), int(QMetaType::QString));
    }
    QCOMPARE(map.value(QStringLiteral("text")).toString(), text);
    QCOMPARE(map.value(QStringLiteral("icon")).toString(), icon);
    QCOMPARE(map.value(QStringLiteral("actionId")).toString(), actionId);

    const QVariant argument = map.value(QStringLiteral("actionArgument"));
    QCOMPARE(argument.userType(), int(QMetaType::QVariantMap));
    QCOMPARE(argument.toMap().keys(), QStringList{QStringLiteral("url")});
    const QVariant url = argument.toMap().value(QStringLiteral("url"));
    QCOMPARE(url.userType(), int(QMetaType::QUrl));
    QCOMPARE(url.toUrl(), data(row, "url").toUrl());
    QCOMPARE(url.toUrl(), urlOf(entry));
}

void DirModelActionsTest::actionListOfInvalidIndex()
{
    const int role = m_model->roleNames().key("actionList", -1);
    QVERIFY(role >= 0);
    const QVariant value = m_model->data(QModelIndex(), role);
    QVERIFY(!value.isValid());
}

void DirModelActionsTest::actionListOfNullEntry()
{
    // The inherited sourceModel stays writable from QML; over another model no row has an entry.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("not a file")));
    std::unique_ptr<QObject> object = createModelOver(&other);
    QVERIFY(object);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(object.get());
    QVERIFY(proxy);
    QCOMPARE(proxy->rowCount(), 1);
    const QModelIndex index = proxy->index(0, 0);
    const QHash<int, QByteArray> names = proxy->roleNames();

    const QVariant actions = proxy->data(index, names.key("actionList"));
    QCOMPARE(actions.userType(), int(QMetaType::QVariantList));
    QVERIFY(actions.toList().isEmpty());
    // The other entry roles fall back to the proxy's own answer.
    for (const QByteArray &name : {QByteArray("decoration"), QByteArray("url"), QByteArray("mimeType"), QByteArray("isDir")}) {
        const int role = names.key(name);
        QCOMPARE(proxy->data(index, role), proxy->QSortFilterProxyModel::data(index, role));
    }
}

void DirModelActionsTest::actionListIsTranslated()
{
    const QString folder = QStringLiteral("sub folder");
    const QString file = QStringLiteral("a.txt");
    const QStringList folderTexts{QStringLiteral("Open"),
                                  QString(),
                                  QStringLiteral("Copy Location"),
                                  QStringLiteral("Move to Trash"),
                                  QStringLiteral("Properties")};
    const QStringList fileTexts{QStringLiteral("Open"),
                                QStringLiteral("Open Containing Folder"),
                                QString(),
                                QStringLiteral("Copy Location"),
                                QStringLiteral("Move to Trash"),
                                QStringLiteral("Properties")};

    const auto textsOf = [this](const QString &name) {
        QStringList texts;
        const QVariantList list = data(rowOf(name), "actionList").toList();
        for (const QVariant &entry : list) {
            texts.append(entry.toMap().value(QStringLiteral("text")).toString());
        }
        return texts;
    };
    const auto markedTexts = [](QStringList texts) {
        for (QString &text : texts) {
            if (!text.isEmpty()) {
                text = MarkingTranslator::marked(text);
            }
        }
        return texts;
    };

    QCOMPARE(textsOf(folder), folderTexts);
    QCOMPARE(textsOf(file), fileTexts);

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The list is built on each request, so the next one already carries the translation.
    const QStringList translatedFolder = textsOf(folder);
    const QStringList translatedFile = textsOf(file);
    QVERIFY(QCoreApplication::removeTranslator(&translator));

    QCOMPARE(translatedFolder, markedTexts(folderTexts));
    QCOMPARE(translatedFile, markedTexts(fileTexts));
    QCOMPARE(textsOf(folder), folderTexts);
    QCOMPARE(textsOf(file), fileTexts);
}

void DirModelActionsTest::trigger_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("opened"); // what the recorder must receive
    QTest::addColumn<QString>("clipboard"); // null: left alone
    QTest::addColumn<QUrl>("properties"); // empty: no dialog
    QTest::addColumn<QStringList>("trashed"); // names of the fixture that must reach the trash

    const QString open = QStringLiteral("_corvanta_open");
    const QString openContaining = QStringLiteral("_corvanta_open_containing");
    const QString copy = QStringLiteral("_corvanta_copy_location");
    const QString trash = QStringLiteral("_corvanta_trash");
    const QString properties = QStringLiteral("_corvanta_properties");
    const QString a = QStringLiteral("a.txt");
    const QString folder = QStringLiteral("sub folder");
    const QString spaced = QStringLiteral("with space.txt");
    const QVariant argA = argumentFor(a);
    const QString fileA = QStringLiteral("file://") + path(a);

    // Rows outside the model.
    QTest::newRow("row -1, open") << QStringLiteral("<-1>") << open << argA << false << QStringList() << QString() << QUrl() << QStringList();
    QTest::newRow("row -1, trash") << QStringLiteral("<-1>") << trash << argA << false << QStringList() << QString() << QUrl() << QStringList();
    QTest::newRow("row rowCount, open") << QStringLiteral("<rowCount>") << open << argA << false << QStringList() << QString() << QUrl() << QStringList();
    QTest::newRow("row rowCount, copy") << QStringLiteral("<rowCount>") << copy << argA << false << QStringList() << QString() << QUrl() << QStringList();

    // Open, and the empty id as open.
    QTest::newRow("empty id opens a file") << a << QString() << argA << true << QStringList{path(a)} << QString() << QUrl() << QStringList();
    QTest::newRow("empty id opens a folder") << folder << QString() << QVariant() << true << QStringList{path(folder)} << QString() << QUrl() << QStringList();
    QTest::newRow("open a file") << a << open << argA << true << QStringList{path(a)} << QString() << QUrl() << QStringList();
    QTest::newRow("open a folder") << folder << open << argumentFor(folder) << true << QStringList{path(folder)} << QString() << QUrl() << QStringList();
    for (const QString &name : {spaced, QStringLiteral("hash#name.txt"), QStringLiteral("percent%20name.txt"), QStringLiteral("ünïcödé.txt")}) {
        QTest::addRow("open %s", qPrintable(name)) << name << open << argumentFor(name) << true << QStringList{path(name)} << QString() << QUrl()
                                                   << QStringList();
    }

    // Where the target comes from.
    QTest::newRow("argument url opens that url") << a << open << argumentFor(spaced) << true << QStringList{path(spaced)} << QString() << QUrl()
                                                 << QStringList();
    QTest::newRow("argument url as text, as QML passes it") << a << open << QVariant(QVariantMap{{QStringLiteral("url"), urlOf(spaced).toString()}}) << true
                                                            << QStringList{path(spaced)} << QString() << QUrl() << QStringList();
    QTest::newRow("map without url opens the row") << a << open << QVariant(QVariantMap{{QStringLiteral("path"), urlOf(spaced)}}) << true
                                                   << QStringList{path(a)} << QString() << QUrl() << QStringList();
    QTest::newRow("empty map opens the row") << a << open << QVariant(QVariantMap()) << true << QStringList{path(a)} << QString() << QUrl() << QStringList();
    QTest::newRow("string argument opens the row") << a << open << QVariant(urlOf(spaced).toString()) << true << QStringList{path(a)} << QString() << QUrl()
                                                   << QStringList();
    QTest::newRow("bare url argument opens the row") << a << open << QVariant(urlOf(spaced)) << true << QStringList{path(a)} << QString() << QUrl()
                                                     << QStringList();
    QTest::newRow("number argument opens the row") << a << open << QVariant(42) << true << QStringList{path(a)} << QString() << QUrl() << QStringList();
    QTest::newRow("invalid argument opens the row") << a << open << QVariant() << true << QStringList{path(a)} << QString() << QUrl() << QStringList();

    // Open containing folder keeps the slash before the file name.
    QTest::newRow("open containing") << a << openContaining << argA << true << QStringList{m_dir + QLatin1Char('/')} << QString() << QUrl() << QStringList();
    QTest::newRow("open containing of argument url") << a << openContaining << argumentFor(QStringLiteral("sub folder/inner.txt")) << true
                                                     << QStringList{path(folder) + QLatin1Char('/')} << QString() << QUrl() << QStringList();

    // Copy location: the URL's text, percent-encoding only where the name needs it.
    QTest::newRow("copy location of a file") << a << copy << argA << false << QStringList() << fileA << QUrl() << QStringList();
    QTest::newRow("copy location of a folder") << folder << copy << argumentFor(folder) << false << QStringList() << QStringLiteral("file://") + path(folder)
                                               << QUrl() << QStringList();
    QTest::newRow("copy location, hash") << QStringLiteral("hash#name.txt") << copy << argumentFor(QStringLiteral("hash#name.txt")) << false << QStringList()
                                         << QStringLiteral("file://") + path(QStringLiteral("hash%23name.txt")) << QUrl() << QStringList();
    QTest::newRow("copy location, percent") << QStringLiteral("percent%20name.txt") << copy << argumentFor(QStringLiteral("percent%20name.txt")) << false
                                            << QStringList() << QStringLiteral("file://") + path(QStringLiteral("percent%2520name.txt")) << QUrl()
                                            << QStringList();
    QTest::newRow("copy location, non-ASCII") << QStringLiteral("ünïcödé.txt") << copy << argumentFor(QStringLiteral("ünïcödé.txt")) << false << QStringList()
                                              << QStringLiteral("file://") + path(QStringLiteral("ünïcödé.txt")) << QUrl() << QStringList();
    QTest::newRow("copy location of argument url") << a << copy
                                                   << QVariant(QVariantMap{{QStringLiteral("url"), QUrl(QStringLiteral("https://example.org/a%20b?q=1#part"))}})
                                                   << false << QStringList() << QStringLiteral("https://example.org/a b?q=1#part") << QUrl() << QStringList();
    QTest::newRow("copy location drops the password") << a << copy
                                                      << QVariant(QVariantMap{{QStringLiteral("url"), QUrl(QStringLiteral("sftp://user:secret@host/x"))}})
                                                      << false << QStringList() << QStringLiteral("sftp://user@host/x") << QUrl() << QStringList();

    // Trash.
    QTest::newRow("trash a file") << QStringLiteral("trash me.txt") << trash << argumentFor(QStringLiteral("trash me.txt")) << true << QStringList()
                                  << QString() << QUrl() << QStringList{QStringLiteral("trash me.txt")};
    QTest::newRow("trash a folder") << QStringLiteral("trash folder") << trash << argumentFor(QStringLiteral("trash folder")) << true << QStringList()
                                    << QString() << QUrl() << QStringList{QStringLiteral("trash folder")};
    QTest::newRow("trash argument url") << a << trash << argumentFor(QStringLiteral("trash target.txt")) << true << QStringList() << QString() << QUrl()
                                        << QStringList{QStringLiteral("trash target.txt")};

    // Properties: a modal dialog, closed by the watchdog.
    QTest::newRow("properties of a file") << a << properties << argA << false << QStringList() << QString() << urlOf(a) << QStringList();
    QTest::newRow("properties of a folder") << folder << properties << argumentFor(folder) << false << QStringList() << QString() << urlOf(folder)
                                            << QStringList();
    QTest::newRow("properties of argument url") << a << properties << argumentFor(spaced) << false << QStringList() << QString() << urlOf(spaced)
                                                << QStringList();

    // Ids are compared exactly.
    for (const char *id : {"_CORVANTA_OPEN",
                           "_Corvanta_Trash",
                           "_corvanta_Copy_Location",
                           "_CORVANTA_PROPERTIES",
                           "_corvanta_open ",
                           " _corvanta_trash",
                           "open",
                           "trash",
                           "_corvanta_delete",
                           "separator"}) {
        QTest::addRow("id \"%s\"", id) << a << QString::fromLatin1(id) << argA << false << QStringList() << QString() << QUrl() << QStringList();
    }
}

void DirModelActionsTest::trigger()
{
    QFETCH(QString, entry);
    QFETCH(QString, actionId);
    QFETCH(QVariant, argument);
    QFETCH(bool, result);
    QFETCH(QStringList, opened);
    QFETCH(QString, clipboard);
    QFETCH(QUrl, properties);
    QFETCH(QStringList, trashed);

    TestSandbox *sandbox = TestSandbox::current();
    m_mayRemove = trashed;
    const int row = rowFor(entry);
    QVERIFY2(row >= -1, qPrintable(entry));

    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = !result;
    QVERIFY(callTrigger(row, actionId, argument, answer));
    QCOMPARE(answer, result);
    // Every action of a row that trigger() knows ends in one outcome, after the call.
    QCOMPARE(finished.count(), 0);
    const QStringList knownIds{QString(),
                               QStringLiteral("_corvanta_open"),
                               QStringLiteral("_corvanta_open_containing"),
                               QStringLiteral("_corvanta_copy_location"),
                               QStringLiteral("_corvanta_trash"),
                               QStringLiteral("_corvanta_properties")};
    const bool reports = row >= 0 && row < m_model->rowCount() && knownIds.contains(actionId);
    if (reports) {
        QVERIFY(waitFor(
            [&finished] {
                return !finished.isEmpty();
            },
            waitTimeout));
        const QVariantList outcome = finished.first();
        QCOMPARE(outcome.at(0).toString(), actionId.isEmpty() ? QStringLiteral("_corvanta_open") : actionId);
        QCOMPARE(outcome.at(1).toUrl(),
                 argument.toMap().contains(QStringLiteral("url")) ? argument.toMap().value(QStringLiteral("url")).toUrl() : data(row, "url").toUrl());
        QVERIFY2(outcome.at(2).toBool(), qPrintable(outcome.at(3).toString()));
        QCOMPARE(outcome.at(3).toString(), QString());
    }

    if (!opened.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(sandbox->recorded(), opened, waitTimeout);
    }
    QStringList expectedTrash = m_trashBefore;
    for (const QString &name : std::as_const(trashed)) {
        const QString trashedPath = sandbox->trashFilesDir() + QLatin1Char('/') + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(trashedPath), waitTimeout);
        QVERIFY(!QFileInfo::exists(path(name)));

        // Moved whole and unchanged.
        QStringList original;
        for (const QString &line : std::as_const(m_snapshot)) {
            if (belongsTo(line, name)) {
                original.append(line);
            }
        }
        QStringList arrived;
        const QString trashFiles = sandbox->trashFilesDir();
        const QStringList trashLines = snapshotOf(trashFiles);
        for (const QString &line : trashLines) {
            if (belongsTo(line, name)) {
                arrived.append(line);
            }
        }
        QCOMPARE(arrived, original);

        QFile info(sandbox->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo"));
        QVERIFY2(info.open(QIODevice::ReadOnly), qPrintable(info.fileName()));
        const QList<QByteArray> lines = info.readAll().split('\n');
        QByteArray recordedPath;
        for (const QByteArray &line : lines) {
            if (line.startsWith("Path=")) {
                recordedPath = line.mid(5);
            }
        }
        QCOMPARE(QUrl::fromPercentEncoding(recordedPath), path(name));

        QTRY_COMPARE_WITH_TIMEOUT(rowOf(name), -1, waitTimeout);
        expectedTrash.append(name);
        expectedTrash.append(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    }
    expectedTrash.sort();

    if (!result) {
        // Give anything started by mistake the time to show.
        QTest::qWait(quietPeriod);
    }

    QCOMPARE(sandbox->recorded(), opened);
    QCOMPARE(trashContents(), expectedTrash);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isNull() ? QStringLiteral("clipboard before the case") : clipboard);

    QCOMPARE(finished.count(), reports ? 1 : 0);
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    if (properties.isEmpty()) {
        QVERIFY2(closed.isEmpty(), qPrintable(describe(closed)));
        return;
    }
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().className, QStringLiteral("KPropertiesDialog"));
    QVERIFY(!closed.first().modal);
    QCOMPARE(closed.first().propertiesUrl, properties);
    QVERIFY2(closed.first().title.contains(properties.fileName()), qPrintable(closed.first().title));
}

void DirModelActionsTest::triggerOnRowWithInvalidUrl()
{
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("not a file")));
    std::unique_ptr<QObject> object = createModelOver(&other);
    QVERIFY(object);

    // A valid url in the argument does not stand in for the row's own.
    for (const QString &actionId :
         {QString(), QStringLiteral("_corvanta_open"), QStringLiteral("_corvanta_trash"), QStringLiteral("_corvanta_copy_location")}) {
        bool result = true;
        QVERIFY(QMetaObject::invokeMethod(object.get(),
                                          "trigger",
                                          Q_RETURN_ARG(bool, result),
                                          Q_ARG(int, 0),
                                          Q_ARG(QString, actionId),
                                          Q_ARG(QVariant, argumentFor(QStringLiteral("a.txt")))));
        QVERIFY2(!result, qPrintable(actionId));
    }
    QTest::qWait(500);
    QVERIFY(TestSandbox::current()->recorded().isEmpty());
}

void DirModelActionsTest::failedJobShowsError_data()
{
    QTest::addColumn<QString>("actionId");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("named"); // the entry whose path the error text must give
    QTest::addColumn<bool>("boxes"); // showErrorDialogs

    for (const bool boxes : {true, false}) {
        const char *const mode = boxes ? "" : ", boxes off";
        QTest::addRow("open%s", mode) << QStringLiteral("_corvanta_open") << QStringLiteral("missing file.txt") << QStringLiteral("missing file.txt") << boxes;
        QTest::addRow("open containing%s", mode) << QStringLiteral("_corvanta_open_containing") << QStringLiteral("missing folder/x.txt")
                                                 << QStringLiteral("missing folder") << boxes;
        QTest::addRow("trash%s", mode) << QStringLiteral("_corvanta_trash") << QStringLiteral("missing file.txt") << QStringLiteral("missing file.txt")
                                       << boxes;
    }
}

// The job's error reaches QML with KIO's text; the box, where boxes are on, does not block:
// KIO's own box runs a nested event loop, in which the watchdog would close it.
void DirModelActionsTest::failedJobShowsError()
{
    QFETCH(QString, actionId);
    QFETCH(QString, target);
    QFETCH(QString, named);
    QFETCH(bool, boxes);

    const int row = rowOf(QStringLiteral("a.txt"));
    QVERIFY(row >= 0);
    QVERIFY(!QFileInfo::exists(path(target)));
    QVERIFY(m_object->setProperty("showErrorDialogs", boxes));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));

    bool answer = false;
    QVERIFY(callTrigger(row, actionId, argumentFor(target), answer));
    QVERIFY(answer);

    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first().at(0).toString(), actionId);
    QCOMPARE(finished.first().at(1).toUrl(), urlOf(target));
    QCOMPARE(finished.first().at(2).toBool(), false);
    const QString errorString = finished.first().at(3).toString();
    QVERIFY2(errorString.contains(path(named)), qPrintable(errorString));

    if (boxes) {
        QVERIFY(waitFor(
            [this] {
                return !m_watchdog->closed().isEmpty();
            },
            waitTimeout));
    } else {
        QTest::qWait(quietPeriod);
    }
    QVERIFY(m_object->setProperty("showErrorDialogs", true));
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), boxes ? 1 : 0);
    if (boxes) {
        QCOMPARE(closed.first().texts.join(QLatin1Char('\n')), errorString);
        QVERIFY(!closed.first().modal);
        QCOMPARE(closed.first().loopLevel, 1);
    }
    QCOMPARE(finished.count(), 1);

    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
    QCOMPARE(trashContents(), m_trashBefore);
}

void DirModelActionsTest::executableScriptIsOpenedAsText()
{
    const QString script = QStringLiteral("script.sh");
    const int row = rowOf(script);
    QVERIFY(row >= 0);
    QVERIFY(QFileInfo(path(script)).isExecutable());

    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open"), argumentFor(script), answer));
    QVERIFY(answer);

    QTRY_COMPARE_WITH_TIMEOUT(TestSandbox::current()->recorded(), QStringList{path(script)}, waitTimeout);
    QTest::qWait(quietPeriod);
    QVERIFY(!QFileInfo::exists(path(script) + QStringLiteral(".ran")));
}

void DirModelActionsTest::binaryIsNotLaunched()
{
    const QString program = QStringLiteral("program");
    const int row = rowOf(program);
    QVERIFY(row >= 0);
    QVERIFY(QFileInfo(path(program)).isExecutable());

    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open"), argumentFor(program), answer));
    QVERIFY(answer);

    QVERIFY(waitFor(
        [this] {
            return !m_watchdog->closed().isEmpty();
        },
        waitTimeout));
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), 1);
    QVERIFY2(closed.first().texts.join(QLatin1Char('\n')).contains(QLatin1String("launching executables is not allowed")), qPrintable(describe(closed)));

    QTest::qWait(quietPeriod);
    QVERIFY(!QFileInfo::exists(path(program) + QStringLiteral(".ran")));
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
}

// Jobs have no parent and nothing keeps them: each must delete itself when it has finished.
void DirModelActionsTest::jobsDeleteThemselves()
{
    QVERIFY(LiveObjects::available());
    const QString a = QStringLiteral("a.txt");
    const QString trashed = QStringLiteral("jobs.txt");
    QVERIFY(writeFile(path(trashed), "trashed by the job test\n"));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(trashed) >= 0, waitTimeout);
    const int row = rowOf(a);
    const int trashRow = rowOf(trashed);
    QVERIFY(row >= 0);

    LiveObjects live;
    for (const QString &actionId : {QStringLiteral("_corvanta_open"), QStringLiteral("_corvanta_open_containing")}) {
        bool answer = false;
        QVERIFY(callTrigger(row, actionId, argumentFor(a), answer));
        QVERIFY(answer);
    }
    bool answer = false;
    QVERIFY(callTrigger(trashRow, QStringLiteral("_corvanta_trash"), argumentFor(trashed), answer));
    QVERIFY(answer);
    QVERIFY(live.count("KJob") >= 3);

    QTRY_COMPARE_WITH_TIMEOUT(TestSandbox::current()->recorded().size(), 2, waitTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + trashed), waitTimeout);
    // A program that ends at once can leave KIO's open job waiting; it is ended after a while.
    QTRY_VERIFY2_WITH_TIMEOUT(live.count("KJob") == 0, qPrintable(live.classNames("KJob").join(QLatin1String(", "))), 3 * waitTimeout);
}

// KIO learns that a program started from a queued call that asks the process for its id: a
// program whose end was seen first (the recorder ends at once; a busy GUI thread looks late)
// has none by then, and KIO's job waited for good. It is reported after a while, and ended.
void DirModelActionsTest::programEndingAtOnce_data()
{
    QTest::addColumn<QString>("actionId");

    QTest::newRow("open") << QStringLiteral("_corvanta_open");
    QTest::newRow("open with") << QStringLiteral("_corvanta_open_with");
}

void DirModelActionsTest::programEndingAtOnce()
{
    QFETCH(QString, actionId);

    QVERIFY(LiveObjects::available());
    const int row = rowOf(QStringLiteral("a.txt"));
    QVERIFY(row >= 0);
    QVariantMap argument{{QStringLiteral("url"), urlOf(QStringLiteral("a.txt"))}};
    if (actionId == QLatin1String("_corvanta_open_with")) {
        argument.insert(QStringLiteral("service"), QStringLiteral("recorder.desktop"));
        QVERIFY(m_object->setProperty("openWithActions", true));
    }
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    LiveObjects live;
    live.endFirst(TestSandbox::current()->root() + QStringLiteral("/recorder.sh"));
    bool answer = false;
    QVERIFY(callTrigger(row, actionId, argument, answer));
    QVERIFY(m_object->setProperty("openWithActions", false));
    QVERIFY(answer);
    QVERIFY(waitFor(
        [] {
            return !TestSandbox::current()->recorded().isEmpty();
        },
        waitTimeout));
    live.endFirst(QString());

    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        3 * waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{actionId, urlOf(QStringLiteral("a.txt")), true, QString()}));
    QCOMPARE(TestSandbox::current()->recorded(), QStringList{path(QStringLiteral("a.txt"))});
    QTRY_VERIFY2_WITH_TIMEOUT(live.count("KJob") == 0, qPrintable(live.classNames("KJob").join(QLatin1String(", "))), waitTimeout);
    QTest::qWait(quietPeriod);
    QCOMPARE(finished.count(), 1);
}

void DirModelActionsTest::propertiesReturnAtOnce_data()
{
    QTest::addColumn<QString>("target"); // relative to the listed folder

    QTest::newRow("listed entry") << QStringLiteral("a.txt");
    QTest::newRow("entry of another folder") << QStringLiteral("sub folder/inner.txt");
}

// KIO's modal dialog ran a nested event loop inside trigger(): a shell's timers, listings and
// deletions ran inside the call and its panels froze.
void DirModelActionsTest::propertiesReturnAtOnce()
{
    QFETCH(QString, target);

    const int row = rowOf(QStringLiteral("a.txt"));
    QVERIFY(row >= 0);
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] {
        ++ticks;
    });
    ticker.start(0);
    QTRY_VERIFY(ticks > 0);

    const int before = ticks;
    bool answer = true;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_properties"), argumentFor(target), answer));
    QCOMPARE(ticks, before);
    ticker.stop();
    QVERIFY(!answer);

    QVERIFY(waitForDialog(QStringLiteral("KPropertiesDialog")));
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().propertiesUrl, urlOf(target));
    QVERIFY(!closed.first().modal);
    QCOMPARE(closed.first().loopLevel, 1);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_properties"), urlOf(target), true, QString()}));
}

// Entries made through KIO's trash, listed in trash:/: Restore in the place of Move to Trash,
// and Restore puts the file back.
void DirModelActionsTest::trashRowsOfferRestore()
{
    const QString name = QStringLiteral("restore me.txt");
    const QByteArray content = QByteArrayLiteral("content of restore me.txt\n");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_trash"), argumentFor(name), answer));
    QVERIFY(answer);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name), waitTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(path(name)), waitTimeout);

    std::unique_ptr<QObject> trash = createListing(QUrl(QStringLiteral("trash:/")), "showErrorDialogs: false");
    QVERIFY(trash);
    auto *model = qobject_cast<QAbstractItemModel *>(trash.get());
    const QUrl trashed(QStringLiteral("trash:/0-") + name);
    int trashRow = -1;
    QTRY_VERIFY_WITH_TIMEOUT((trashRow = rowWithUrl(model, trashed)) >= 0, waitTimeout);
    const QVariantList expected{QStringLiteral("_corvanta_open"),
                                QStringLiteral("_corvanta_open_containing"),
                                QStringLiteral("separator"),
                                QStringLiteral("_corvanta_copy_location"),
                                QStringLiteral("_corvanta_restore"),
                                QStringLiteral("_corvanta_properties")};
    QCOMPARE(actionIds(model, trashRow), expected);

    // Moving a trashed entry to the trash again is refused, with the reason.
    QSignalSpy finished(trash.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    const QVariantMap argument{{QStringLiteral("url"), trashed}};
    QVERIFY(invokeTrigger(trash.get(), trashRow, QStringLiteral("_corvanta_trash"), argument, answer));
    QVERIFY(!answer);
    QVERIFY(finished.wait(waitTimeout));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QVERIFY(!finished.first().at(3).toString().isEmpty());
    finished.clear();

    QVERIFY(invokeTrigger(trash.get(), trashRow, QStringLiteral("_corvanta_restore"), argument, answer));
    QVERIFY(answer);
    QVERIFY(finished.wait(waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_restore"), trashed, true, QString()}));
    QVERIFY(QFileInfo::exists(path(name)));
    QFile restored(path(name));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), content);
    QVERIFY(!QFileInfo::exists(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name));
    QVERIFY(!QFileInfo::exists(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo")));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(name) >= 0, waitTimeout);
}

// Network folders in remote:/ are no files: KIO's trash cannot take them.
void DirModelActionsTest::virtualEntriesOfferNoTrash()
{
    std::unique_ptr<QObject> remote = createListing(QUrl(QStringLiteral("remote:/")), "showErrorDialogs: false");
    QVERIFY(remote);
    auto *model = qobject_cast<QAbstractItemModel *>(remote.get());
    const int row = rowWithUrl(model, QUrl(QStringLiteral("remote:/corvanta-net")));
    QVERIFY2(row >= 0, "the network folder is listed");
    QVERIFY(!actionIds(model, row).contains(QStringLiteral("_corvanta_trash")));
    QVERIFY(actionIds(model, row).contains(QStringLiteral("_corvanta_open")));
}

void DirModelActionsTest::permanentDeleteIsOptIn()
{
    const QString name = QStringLiteral("delete me.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    const QVariantList plain = actionIds(m_model, row);
    QVERIFY(!plain.contains(QStringLiteral("_corvanta_delete")));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = true;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_delete"), argumentFor(name), answer));
    QVERIFY(!answer);

    QSignalSpy listsChanged(m_model, &QAbstractItemModel::dataChanged);
    QVERIFY(m_object->setProperty("permanentDeleteAction", true));
    QVERIFY(!listsChanged.isEmpty());
    QVariantList withDelete = plain;
    withDelete.insert(withDelete.indexOf(QStringLiteral("_corvanta_trash")) + 1, QStringLiteral("_corvanta_delete"));
    QCOMPARE(actionIds(m_model, row), withDelete);

    m_mayRemove = QStringList{name};
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_delete"), argumentFor(name), answer));
    QVERIFY(m_object->setProperty("permanentDeleteAction", false));
    QVERIFY(answer);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_delete"), urlOf(name), true, QString()}));
    QVERIFY(!QFileInfo::exists(path(name)));
    QCOMPARE(trashContents(), m_trashBefore);
}

void DirModelActionsTest::undoTrash()
{
    const QString name = QStringLiteral("undo me.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_trash"), argumentFor(name), answer));
    QVERIFY(answer);
    QVERIFY(finished.wait(waitTimeout));
    QVERIFY(!QFileInfo::exists(path(name)));
    QTRY_VERIFY(m_object->property("canUndo").toBool());
    QCOMPARE(m_object->property("undoText").toString(), QStringLiteral("Undo: Trash"));

    finished.clear();
    bool undone = false;
    QVERIFY(QMetaObject::invokeMethod(m_object.get(), "undo", Q_RETURN_ARG(bool, undone)));
    QVERIFY(undone);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_undo"), QUrl(), true, QString()}));
    QVERIFY(QFileInfo::exists(path(name)));
    QVERIFY(!QFileInfo::exists(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(name) >= 0, waitTimeout);
}

// KDirModel's own rename records an undo that does nothing on KF 5.103.
void DirModelActionsTest::undoRename()
{
    const QString name = QStringLiteral("rename me.txt");
    const QString newName = QStringLiteral("renamed.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));

    // What QML's "model.edit = name" does.
    QVERIFY(m_model->setData(m_model->index(row, 0), newName, Qt::EditRole));
    QVERIFY(finished.wait(waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_rename"), urlOf(name), true, QString()}));
    QVERIFY(QFileInfo::exists(path(newName)));
    QVERIFY(!QFileInfo::exists(path(name)));
    QTRY_COMPARE(m_object->property("undoText").toString(), QStringLiteral("Undo: Rename"));

    // Onto another entry: refused, nothing recorded.
    int renamedRow = -1;
    QTRY_VERIFY_WITH_TIMEOUT((renamedRow = rowOf(newName)) >= 0, waitTimeout);
    finished.clear();
    QVERIFY(!m_model->setData(m_model->index(renamedRow, 0), QStringLiteral("a.txt"), Qt::EditRole));
    QVERIFY(finished.wait(waitTimeout));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QVERIFY2(finished.first().at(3).toString().contains(path(QStringLiteral("a.txt"))), qPrintable(finished.first().at(3).toString()));

    finished.clear();
    bool undone = false;
    QVERIFY(QMetaObject::invokeMethod(m_object.get(), "undo", Q_RETURN_ARG(bool, undone)));
    QVERIFY(undone);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_undo"), QUrl(), true, QString()}));
    QVERIFY(QFileInfo::exists(path(name)));
    QVERIFY(!QFileInfo::exists(path(newName)));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(name) >= 0, waitTimeout);
}

void DirModelActionsTest::undoErrors_data()
{
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<QString>("name");

    QTest::newRow("error boxes on") << true << QStringLiteral("undo clash.txt");
    QTest::newRow("error boxes off") << false << QStringLiteral("undo clash 2.txt");
}

// An undo that fails (the trashed file's place is taken) says so; in a box only where boxes
// are on, and one that does not block.
void DirModelActionsTest::undoErrors()
{
    QFETCH(bool, boxes);
    QFETCH(QString, name);

    const int row = rowOf(name);
    QVERIFY(row >= 0);
    QVERIFY(m_object->setProperty("showErrorDialogs", boxes));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_trash"), argumentFor(name), answer));
    QVERIFY(answer);
    QVERIFY(finished.wait(waitTimeout));
    QVERIFY(finished.first().at(2).toBool());
    QTRY_COMPARE(m_object->property("undoText").toString(), QStringLiteral("Undo: Trash"));
    QVERIFY(writeFile(path(name), "took the place\n"));

    finished.clear();
    bool undone = false;
    QVERIFY(QMetaObject::invokeMethod(m_object.get(), "undo", Q_RETURN_ARG(bool, undone)));
    QVERIFY(undone);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("_corvanta_undo"));
    QCOMPARE(finished.first().at(2).toBool(), false);
    const QString errorString = finished.first().at(3).toString();
    QVERIFY2(errorString.contains(path(name)), qPrintable(errorString));

    if (boxes) {
        QVERIFY(waitFor(
            [this] {
                return !m_watchdog->closed().isEmpty();
            },
            waitTimeout));
    } else {
        QTest::qWait(quietPeriod);
    }
    QVERIFY(m_object->setProperty("showErrorDialogs", true));
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), boxes ? 1 : 0);
    if (boxes) {
        QCOMPARE(closed.first().texts.join(QLatin1Char('\n')), errorString);
        QCOMPARE(closed.first().loopLevel, 1);
    }

    // The clash is the test's own: the trashed file is put back by hand, the new one dropped.
    QFile original(path(name));
    QVERIFY(original.remove());
    QVERIFY(QFile::rename(TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name, path(name)));
    QVERIFY(QFile::remove(TestSandbox::current()->trashInfoDir() + QLatin1Char('/') + name + QStringLiteral(".trashinfo")));
}

void DirModelActionsTest::openWith()
{
    const QString name = QStringLiteral("a.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    const QVariantList plain = actionIds(m_model, row);
    QVERIFY(!plain.contains(QStringLiteral("_corvanta_open_with")));

    QVERIFY(m_object->setProperty("openWithActions", true));
    const QVariantList list = data(row, "actionList").toList();
    QVERIFY(m_object->setProperty("openWithActions", false));
    QCOMPARE(actionIds(m_model, row), plain);

    // After "Open": the applications in KService's order (the default first), then the chooser.
    QStringList texts;
    QVariantMap marker;
    int entries = 0;
    for (int i = 1; i < list.size(); ++i) {
        const QVariantMap entry = list.at(i).toMap();
        if (entry.value(QStringLiteral("actionId")) != QLatin1String("_corvanta_open_with")) {
            break;
        }
        ++entries;
        texts.append(entry.value(QStringLiteral("text")).toString());
        if (entry.value(QStringLiteral("text")) == QLatin1String("Open with Marker")) {
            marker = entry;
        }
    }
    QVERIFY2(entries >= 3 && entries <= 6, qPrintable(texts.join(QLatin1String(", "))));
    QCOMPARE(texts.first(), QStringLiteral("Open with Recorder"));
    QCOMPARE(texts.last(), QStringLiteral("Other Application..."));
    QVERIFY2(!marker.isEmpty(), qPrintable(texts.join(QLatin1String(", "))));
    QCOMPARE(marker.value(QStringLiteral("icon")).toString(), QStringLiteral("text-x-generic"));
    QCOMPARE(list.at(entries + 1).toMap().value(QStringLiteral("actionId")).toString(), QStringLiteral("_corvanta_open_containing"));

    // Run through KIO: the marker program leaves its mark.
    const QString ran = TestSandbox::current()->root() + QStringLiteral("/marker-app.ran");
    QVERIFY(!QFileInfo::exists(ran));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = false;
    QVERIFY(m_object->setProperty("openWithActions", true));
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), marker.value(QStringLiteral("actionArgument")), answer));
    QVERIFY(answer);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ran), waitTimeout);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("_corvanta_open_with"), urlOf(name), true, QString()}));
    QVERIFY(QFile::remove(ran));

    // Off again: the id is unknown.
    QVERIFY(m_object->setProperty("openWithActions", false));
    finished.clear();
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), marker.value(QStringLiteral("actionArgument")), answer));
    QVERIFY(!answer);
    QTest::qWait(quietPeriod);
    QVERIFY(!QFileInfo::exists(ran));
    QCOMPARE(finished.count(), 0);
}

// KIO's chooser, shown without blocking; closing it cancels the job.
void DirModelActionsTest::openWithOtherApplication()
{
    const QString name = QStringLiteral("a.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    QVERIFY(m_object->setProperty("openWithActions", true));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = false;
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), argumentFor(name), answer));
    QVERIFY(m_object->setProperty("openWithActions", false));
    QVERIFY(answer);
    QVERIFY(waitForDialog(QStringLiteral("KOpenWithDialog")));
    const QList<ClosedDialog> closed = m_watchdog->takeClosed();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().loopLevel, 1);
    QVERIFY(waitFor(
        [&finished] {
            return !finished.isEmpty();
        },
        waitTimeout));
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("_corvanta_open_with"));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
}

void DirModelActionsTest::openWithRefusesUnknownApplications_data()
{
    QTest::addColumn<QString>("service");

    QTest::newRow("not installed") << QStringLiteral("corvanta-no-such-application.desktop");
    // A file is not looked up: the caller names an installed application, nothing else.
    QTest::newRow("a desktop file's path") << TestSandbox::current()->root() + QStringLiteral("/data/applications/marker.desktop");
    QTest::newRow("a program") << QStringLiteral(MARKER_PROGRAM);
}

void DirModelActionsTest::openWithRefusesUnknownApplications()
{
    QFETCH(QString, service);

    const QString name = QStringLiteral("a.txt");
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    QVERIFY(m_object->setProperty("openWithActions", true));
    QSignalSpy finished(m_object.get(), SIGNAL(actionFinished(QString, QUrl, bool, QString)));
    bool answer = true;
    const QVariantMap argument{{QStringLiteral("url"), urlOf(name)}, {QStringLiteral("service"), service}};
    QVERIFY(callTrigger(row, QStringLiteral("_corvanta_open_with"), argument, answer));
    QVERIFY(m_object->setProperty("openWithActions", false));
    QVERIFY(!answer);
    QVERIFY(finished.wait(waitTimeout));
    QCOMPARE(finished.first().at(2).toBool(), false);
    QVERIFY2(finished.first().at(3).toString().contains(service), qPrintable(finished.first().at(3).toString()));
    QTest::qWait(quietPeriod);
    QVERIFY(!QFileInfo::exists(TestSandbox::current()->root() + QStringLiteral("/marker-app.ran")));
    QCOMPARE(TestSandbox::current()->recorded(), QStringList());
}

void DirModelActionsTest::parentUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("parent");

    QTest::newRow("folder") << QUrl(QStringLiteral("file:///tmp/dir")) << QUrl(QStringLiteral("file:///tmp/"));
    QTest::newRow("folder with slash") << QUrl(QStringLiteral("file:///tmp/dir/")) << QUrl(QStringLiteral("file:///tmp/"));
    QTest::newRow("below the root") << QUrl(QStringLiteral("file:///tmp")) << QUrl(QStringLiteral("file:///"));
    QTest::newRow("root") << QUrl(QStringLiteral("file:///")) << QUrl();
    QTest::newRow("trash entry") << QUrl(QStringLiteral("trash:/0-folder")) << QUrl(QStringLiteral("trash:/"));
    QTest::newRow("trash") << QUrl(QStringLiteral("trash:/")) << QUrl();
    QTest::newRow("remote folder") << QUrl(QStringLiteral("corvanta-remote://host/share/dir")) << QUrl(QStringLiteral("corvanta-remote://host/share/"));
    QTest::newRow("remote top") << QUrl(QStringLiteral("corvanta-remote://host/")) << QUrl();
    QTest::newRow("remote host") << QUrl(QStringLiteral("corvanta-remote://host")) << QUrl();
    // KIO's rule: a query goes first.
    QTest::newRow("query") << QUrl(QStringLiteral("corvanta-search:/dir?text=x")) << QUrl(QStringLiteral("corvanta-search:/dir"));
    QTest::newRow("empty") << QUrl() << QUrl();
}

void DirModelActionsTest::parentUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QUrl, parent);

    QQmlComponent component(m_engine);
    component.setData("import org.corvanta 1.0\nDirModel { showErrorDialogs: false }\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    QCOMPARE(object->property("parentUrl").toUrl(), QUrl());
    QSignalSpy changed(object.get(), SIGNAL(parentUrlChanged()));
    QVERIFY(object->setProperty("url", url));
    QCOMPARE(object->property("parentUrl").toUrl(), parent);
    QCOMPARE(changed.count(), parent.isEmpty() ? 0 : 1);
    // Back to no folder: no parent.
    QVERIFY(object->setProperty("url", QUrl()));
    QCOMPARE(object->property("parentUrl").toUrl(), QUrl());
    QCOMPARE(changed.count(), parent.isEmpty() ? 0 : 2);
}

void DirModelActionsTest::pathRole()
{
    const int role = m_model->roleNames().key("path", -1);
    QCOMPARE(role, int(Qt::UserRole + 9));
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("sub folder"), QStringLiteral("hash#name.txt"), QStringLiteral("ünïcödé.txt")}) {
        const QVariant value = data(rowOf(name), "path");
        QCOMPARE(value.userType(), int(QMetaType::QString));
        QCOMPARE(value.toString(), path(name));
    }
    QVERIFY(!m_model->data(QModelIndex(), role).isValid());

    // Not a local file: empty.
    std::unique_ptr<QObject> remote = createListing(QUrl(QStringLiteral("remote:/")), "showErrorDialogs: false");
    QVERIFY(remote);
    auto *model = qobject_cast<QAbstractItemModel *>(remote.get());
    QVERIFY(model->rowCount() > 0);
    const QVariant remotePath = model->data(model->index(0, 0), role);
    QCOMPARE(remotePath.userType(), int(QMetaType::QString));
    QCOMPARE(remotePath.toString(), QString());
}

// The module's type description names the new members: dumped from the built plugin on Qt 5,
// written by Qt's type registrar on Qt 6, each in its own layout (one line or several per
// member, "string" or "QString").
void DirModelActionsTest::qmltypesDescribeActions()
{
    QFile file(QStringLiteral(QML_IMPORT_DIR "/org/corvanta/plugins.qmltypes"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString types = QString::fromUtf8(file.readAll());
    for (const char *property : {"openWithActions", "permanentDeleteAction", "canUndo", "undoText", "parentUrl"}) {
        const QRegularExpression declared(QStringLiteral("Property \\{\\s*name: \"%1\"").arg(QLatin1String(property)));
        QVERIFY2(types.contains(declared), property);
    }
    const QRegularExpression signalStart(QStringLiteral("Signal \\{\\s*name: \"actionFinished\""));
    const int signal = types.indexOf(signalStart);
    QVERIFY2(signal >= 0, "actionFinished");
    const QString signalText = types.mid(signal, types.indexOf(QStringLiteral("\n        }"), signal) - signal);
    const QString stringType = QString::fromLatin1(QT_VERSION_MAJOR == 5 ? "string" : "QString");
    for (const QString &parameter : {QStringLiteral("Parameter { name: \"actionId\"; type: \"%1\" }").arg(stringType),
                                     QStringLiteral("Parameter { name: \"url\"; type: \"QUrl\" }"),
                                     QStringLiteral("Parameter { name: \"success\"; type: \"bool\" }"),
                                     QStringLiteral("Parameter { name: \"errorString\"; type: \"%1\" }").arg(stringType)}) {
        QVERIFY2(signalText.contains(parameter), qPrintable(signalText));
    }
    QVERIFY(types.contains(QStringLiteral("Method { name: \"undo\"; type: \"bool\" }")));
}

SANDBOXED_TEST_MAIN(DirModelActionsTest)

#include "dirmodelactionstest.moc"
