// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "appsandbox.h"
#include "elfreader.h"
#include "pluginmetadata.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

#include <dlfcn.h>

// Qt's object-creation hook (qhooks_p.h), the one that debugging tools use to see every QObject
// made; it tells whether registering the types built an object.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace
{
// Indexes into qtHookData. Only the slots used here are named, which is why 2 is skipped.
enum HookIndex {
    HookDataVersion = 0,
    HookDataSize = 1,
    AddQObject = 3,
};
using AddQObjectCallback = void (*)(QObject *);

// The hook is a plain function pointer with no context argument, so the list it fills has to be
// reachable without an object.
QVector<QObject *> &createdObjects()
{
    static QVector<QObject *> objects;
    return objects;
}

// Qt calls this from the QObject constructor, before the derived parts are built, so only the
// address is kept. Entries are not removed when an object dies: compare them, but do not
// dereference them.
void recordCreatedObject(QObject *object)
{
    createdObjects().append(object);
}

// Records the QObjects constructed while it lives.
class ObjectRecorder
{
public:
    ObjectRecorder()
        : m_previous(qtHookData[AddQObject])
    {
        // The list outlives a recorder, so each one starts by dropping what the last one saw.
        createdObjects().clear();
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&recordCreatedObject);
    }
    ~ObjectRecorder()
    {
        // Puts back whatever hook was there before, which is not called while this recorder is
        // installed.
        qtHookData[AddQObject] = m_previous;
    }
    // A copy would restore the hook a second time from its own destructor, so copying is ruled
    // out.
    ObjectRecorder(const ObjectRecorder &) = delete;
    ObjectRecorder &operator=(const ObjectRecorder &) = delete;

private:
    quintptr m_previous;
};

using InstanceFunction = QObject *(*)();

// Sizes of the block in the library and of what the entry point hands out.
#if QT_VERSION_MAJOR >= 6
constexpr int SectionSize = 96;
// With Qt 6 the entry point hands out 24 bytes less than the section holds (96 - 72).
constexpr int EntryPointSize = 72;
#else
constexpr int SectionSize = 80;
// With Qt 5 both sizes are the same.
constexpr int EntryPointSize = 80;
#endif

QByteArray expectedSection()
{
    return PluginMetaData::expectedSection(QByteArrayLiteral("FenndorivalPlugin"));
}

QByteArray expectedEntryPointBlock()
{
    return PluginMetaData::expectedEntryPointBlock(QByteArrayLiteral("FenndorivalPlugin"));
}
}

class FenndorivalPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots in the order they are declared, and some rely on it:
    // metadataFunction() needs to come before anything creates the plugin, and singletonFactory()
    // uses the types that registration() registers.
    void initTestCase();
    void metadataFunction();
    void metadataSection();
    void exportedSymbols();
    void soname();
    void pluginLoader();
    void instance();
    void registration();
    void singletonFactory();

private:
    QObject *pluginInstance() const;

    void *m_library = nullptr;
    // Points into m_library, so the library has to stay loaded while this is called.
    InstanceFunction m_instance = nullptr;
    // The library's bytes as they are on disk, for the tests that parse it with ElfReader.
    QByteArray m_file;
};

void FenndorivalPluginTest::initTestCase()
{
    // The size must exceed 3 for the AddQObject slot to exist; ObjectRecorder writes to it without
    // checking again.
    QVERIFY2(qtHookData[HookDataVersion] >= 1 && qtHookData[HookDataSize] > AddQObject, "Qt's object hook is not available");

    QFile file(QStringLiteral(PLUGIN_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    m_file = file.readAll();

    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails with a
    // message instead of at some later call. RTLD_LOCAL keeps its symbols from satisfying other
    // libraries.
    m_library = dlopen(PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
    m_instance = reinterpret_cast<InstanceFunction>(dlsym(m_library, "qt_plugin_instance"));
    QVERIFY(dlsym(m_library, PluginMetaData::entryPointName()));
    QVERIFY(m_instance);
}

QObject *FenndorivalPluginTest::pluginInstance() const
{
    // The pointer needs no check: when initTestCase() fails, Qt Test does not run the test
    // functions.
    return m_instance();
}

void FenndorivalPluginTest::metadataFunction()
{
    // This runs first: no plugin object exists yet.
    const QByteArray expected = expectedEntryPointBlock();
    QCOMPARE(expected.size(), EntryPointSize);
    QCOMPARE(PluginMetaData::queryEntryPoint(m_library, EntryPointSize), expected);

    QVERIFY(pluginInstance());
    // Creating the plugin must not change the block, so the same query is repeated once an
    // instance exists.
    QCOMPARE(PluginMetaData::queryEntryPoint(m_library, EntryPointSize), expected);
}

void FenndorivalPluginTest::metadataSection()
{
    const ElfReader elf(m_file);
    QVERIFY(elf.isValid());
    const Elf64_Shdr *section = elf.section(PluginMetaData::sectionName());
    QVERIFY(section);
    QCOMPARE(section->sh_type, PluginMetaData::sectionType);
    // The block has to be constant data, in a section that is not mapped writable.
    QVERIFY(!(section->sh_flags & SHF_WRITE));
    QCOMPARE(section->sh_size, quint64(SectionSize));
    QCOMPARE(elf.contents(section), expectedSection());
}

void FenndorivalPluginTest::exportedSymbols()
{
    const ElfReader elf(m_file);
    QVERIFY(elf.isValid());
    // The whole list is compared, so one extra exported symbol fails the test. exportedSymbols()
    // sorts, so the names here must be in byte order too.
    QCOMPARE(elf.exportedSymbols(), (QByteArrayList{"qt_plugin_instance", PluginMetaData::entryPointName()}));
}

void FenndorivalPluginTest::soname()
{
    const ElfReader elf(m_file);
    QVERIFY(elf.isValid());
    QCOMPARE(QString::fromLatin1(elf.soname()), QFileInfo(QStringLiteral(PLUGIN_FILE)).fileName());
    // Pins the file name itself; together with the line above, this fixes the soname to the same
    // literal.
    QCOMPARE(QFileInfo(QStringLiteral(PLUGIN_FILE)).fileName(), QStringLiteral("libfenndorivalplugin.so"));
}

void FenndorivalPluginTest::pluginLoader()
{
    QPluginLoader loader(QStringLiteral(PLUGIN_FILE));
    // Read before load(), so this is what Qt finds in the file without running the plugin's code.
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("FenndorivalPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("debug")).toBool(), false);
    QCOMPARE(metaData.value(QStringLiteral("version")).toInt(), PluginMetaData::loaderVersion());
    // toObject() gives an empty object for a missing key as well, so both an absent and an empty
    // "MetaData" pass.
    QCOMPARE(metaData.value(QStringLiteral("MetaData")).toObject(), QJsonObject());

    QVERIFY2(loader.load(), qPrintable(loader.errorString()));
    // The loader and the direct dlopen() share one mapping of the library, so both routes must
    // reach the same object.
    QCOMPARE(loader.instance(), pluginInstance());
}

void FenndorivalPluginTest::instance()
{
    // QPointer turns null when the object is deleted, which the checks after the delete rely on.
    QPointer<QObject> first = pluginInstance();
    QVERIFY(first);
    QCOMPARE(pluginInstance(), first.data());
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(first->metaObject()->className(), "FenndorivalPlugin");
    QCOMPARE(first->metaObject()->superClass(), &QQmlExtensionPlugin::staticMetaObject);
    QCOMPARE(first->qt_metacast("FenndorivalPlugin"), static_cast<void *>(first.data()));
    QCOMPARE(first->qt_metacast(nullptr), nullptr);
    QVERIFY(qobject_cast<QQmlExtensionPlugin *>(first));
    // This cast goes by the interface's IID, not by a class name, so it tests a different branch
    // of qt_metacast() than the one above.
    QVERIFY(qobject_cast<QQmlExtensionInterface *>(first));

    QSignalSpy destroyed(first.data(), &QObject::destroyed);
    delete first.data();
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(first.isNull());

    // After the delete, the entry point must build a new object rather than return the old
    // pointer. The two addresses are not compared, since the allocator may reuse the freed one.
    QPointer<QObject> second = pluginInstance();
    QVERIFY(second);
    QCOMPARE(second->metaObject()->className(), "FenndorivalPlugin");
    QCOMPARE(pluginInstance(), second.data());
}

void FenndorivalPluginTest::registration()
{
    const char *uri = "some.random.uri";
    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(pluginInstance());
    QVERIFY(plugin);
    // Nothing is known under this URI yet, so the ids found further down must come from the
    // registerTypes() call.
    QCOMPARE(qmlTypeId(uri, 1, 0, "IconColorizer"), -1);

    {
        // The scope is kept to the one call, so objects made by the test's own engine later are
        // not counted.
        ObjectRecorder recorder;
        plugin->registerTypes(uri);
        QCOMPARE(createdObjects().size(), 0);
    }

    const int singletonId = qmlTypeId(uri, 1, 0, "IconColorizer");
    const int typeId = qmlTypeId(uri, 1, 0, "SmartFilterModel");
    QVERIFY(singletonId >= 0);
    QVERIFY(typeId >= 0);
    // Type ids grow as types are registered, so the smaller id shows which came first.
    QVERIFY2(singletonId < typeId, "the singleton is registered first");

    QString errors;
    // Declared before root, so that root is destroyed first, while its engine still exists.
    const auto engine = createBuildTreeEngine();
    std::unique_ptr<QObject> root;
    {
        ObjectRecorder recorder;
        // The document uses both types: reading IconColorizer makes the engine create the
        // singleton, and calling dominantColor() with undefined must give a colour rather than an
        // error.
        root = createFromQml(engine.get(),
                             "import QtQuick 2.15\n"
                             "import some.random.uri 1.0\n"
                             "QtObject {\n"
                             "    property QtObject colorizer: IconColorizer\n"
                             "    property color none: IconColorizer.dominantColor(undefined)\n"
                             "    property QtObject filter: SmartFilterModel { filterText: \"x\" }\n"
                             "}\n",
                             &errors);
        QVERIFY2(root, qPrintable(errors));
        // The hook sees the factory's object: that it saw nothing above means something.
        QVERIFY(createdObjects().contains(root->property("colorizer").value<QObject *>()));
    }
    QObject *colorizer = root->property("colorizer").value<QObject *>();
    QCOMPARE(colorizer->metaObject()->className(), "IconColorizer");
    QCOMPARE(root->property("none").value<QColor>(), QColor(Qt::transparent));
    QObject *filter = root->property("filter").value<QObject *>();
    QVERIFY(filter);
    QCOMPARE(filter->metaObject()->className(), "SmartFilterModel");
    QCOMPARE(filter->property("filterText").toString(), QStringLiteral("x"));
}

void FenndorivalPluginTest::singletonFactory()
{
    // registration() has put the types under this URI.
    const int singletonId = qmlTypeId("some.random.uri", 1, 0, "IconColorizer");
    QVERIFY(singletonId >= 0);

    auto firstEngine = createBuildTreeEngine();
    const auto secondEngine = createBuildTreeEngine();
    // The first request in each engine runs the factory; later ones return that engine's stored
    // object, as the repeated call below confirms.
    QObject *first = firstEngine->singletonInstance<QObject *>(singletonId);
    QObject *second = secondEngine->singletonInstance<QObject *>(singletonId);
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first != second);
    // With no parent, the object's lifetime is not tied to a QObject tree, so its deletion below
    // has to come from the engine.
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(second->parent(), nullptr);
    QCOMPARE(second->metaObject()->className(), "IconColorizer");
    QCOMPARE(firstEngine->singletonInstance<QObject *>(singletonId), first);

    // The engine that asked owns the object.
    QPointer<QObject> watched = first;
    firstEngine.reset();
    QVERIFY(watched.isNull());
    // The second engine's object must survive the end of the first engine; a shared instance would
    // be gone by now.
    QCOMPARE(second->metaObject()->className(), "IconColorizer");
}

APP_SANDBOX_TEST_MAIN(FenndorivalPluginTest)

#include "fenndorivalplugintest.moc"
