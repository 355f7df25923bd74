// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The frame of libfenndorivalapplicationsplugin: the plugin metadata Qt's loader reads, the
// two exported entry points and nothing else, the soname, the one plugin object, and the
// registration of ApplicationsModel 1.0 under any URI without making an object.

#include "appsandbox.h"
#include "elfreader.h"
#include "pluginmetadata.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>

// Qt's object-creation hook (qhooks_p.h), the one that debugging tools use to see every QObject made.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace
{
constexpr char className[] = "FenndorivalApplicationsPlugin";

// The slots of Qt's hook array that this test reads or writes. The values are positions in that
// array, so they must not be renumbered.
enum HookIndex {
    HookDataVersion = 0,
    HookDataSize = 1,
    AddQObject = 3,
};

// The counter is shared by the hook, a plain function that cannot carry state of its own, and
// registration(). Returning a reference lets the test set it back to zero.
int &createdObjects()
{
    static int count = 0;
    return count;
}

// Qt calls this from the QObject constructor, when the derived parts of the object do not exist
// yet, so it counts and leaves the pointer alone.
void countCreatedObject(QObject *)
{
    ++createdObjects();
}

using InstanceFunction = QObject *(*)();
}

class ApplicationsPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Has to stay the first test: its first query is meant to run before m_instance() has been
    // called, and the later tests call it.
    void metadata();
    void exportedSymbolsAndSoname();
    void instance();
    void registration();

private:
    // Stays open for the whole run, because m_instance points into the loaded library.
    void *m_library = nullptr;
    InstanceFunction m_instance = nullptr;
    QByteArray m_file;
};

void ApplicationsPluginTest::initTestCase()
{
    // The array's own size entry must be greater than 3 for slot 3 to exist; otherwise
    // registration() would write past its end.
    QVERIFY2(qtHookData[HookDataVersion] >= 1 && qtHookData[HookDataSize] > AddQObject, "Qt's object hook is not available");
    QFile file(QStringLiteral(APPLICATIONS_PLUGIN_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    m_file = file.readAll();
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not in
    // the middle of a later test. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    m_library = dlopen(APPLICATIONS_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
    m_instance = reinterpret_cast<InstanceFunction>(dlsym(m_library, "qt_plugin_instance"));
    QVERIFY(m_instance);
}

void ApplicationsPluginTest::metadata()
{
    // Before any plugin object exists, and after.
    const QByteArray expected = PluginMetaData::expectedEntryPointBlock(className);
    QCOMPARE(PluginMetaData::queryEntryPoint(m_library, expected.size()), expected);
    QVERIFY(m_instance());
    QCOMPARE(PluginMetaData::queryEntryPoint(m_library, expected.size()), expected);

    const ElfReader elf(m_file);
    QVERIFY(elf.isValid());
    const Elf64_Shdr *section = elf.section(PluginMetaData::sectionName());
    QVERIFY(section);
    // The metadata is constant, so its section must not be mapped writable.
    QVERIFY(!(section->sh_flags & SHF_WRITE));
    QCOMPARE(elf.contents(section), PluginMetaData::expectedSection(className));

    // QPluginLoader reads the metadata from the file without creating the plugin object, so this
    // checks the same data the way an application would see it.
    QPluginLoader loader(QStringLiteral(APPLICATIONS_PLUGIN_FILE));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QLatin1String(className));
    QCOMPARE(metaData.value(QStringLiteral("debug")).toBool(), false);
    QCOMPARE(metaData.value(QStringLiteral("MetaData")).toObject(), QJsonObject());
}

void ApplicationsPluginTest::exportedSymbolsAndSoname()
{
    const ElfReader elf(m_file);
    QVERIFY(elf.isValid());
    // The full list is compared, so a symbol exported by accident fails the test just as a missing
    // one does.
    QCOMPARE(elf.exportedSymbols(), (QByteArrayList{"qt_plugin_instance", PluginMetaData::entryPointName()}));
    QCOMPARE(elf.soname(), QByteArray("libfenndorivalapplicationsplugin.so"));
    QCOMPARE(QFileInfo(QStringLiteral(APPLICATIONS_PLUGIN_FILE)).fileName(), QStringLiteral("libfenndorivalapplicationsplugin.so"));
}

void ApplicationsPluginTest::instance()
{
    // A QPointer turns null when its object is deleted, which makes the deletion further down
    // visible.
    QPointer<QObject> first = m_instance();
    QVERIFY(first);
    QCOMPARE(m_instance(), first.data());
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(first->metaObject()->className(), className);
    QCOMPARE(first->metaObject()->superClass(), &QQmlExtensionPlugin::staticMetaObject);
    // Both counts include inherited members, so equal numbers mean that the plugin class adds no
    // method or property of its own.
    QCOMPARE(first->metaObject()->methodCount(), QQmlExtensionPlugin::staticMetaObject.methodCount());
    QCOMPARE(first->metaObject()->propertyCount(), QQmlExtensionPlugin::staticMetaObject.propertyCount());
    // Deleting the object must not leave the entry point with a dangling pointer: the next call
    // has to make a new one and then keep returning it. The addresses are not compared, since the
    // new object may reuse the old memory.
    delete first.data();
    QVERIFY(first.isNull());
    QPointer<QObject> second = m_instance();
    QVERIFY(second);
    QCOMPARE(m_instance(), second.data());
}

void ApplicationsPluginTest::registration()
{
    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(m_instance());
    QVERIFY(plugin);
    const char *uri = "some.other.uri";
    // Shows that the type is unknown under this URI beforehand, so the later lookup can only
    // succeed through registerTypes().
    QCOMPARE(qmlTypeId(uri, 1, 0, "ApplicationsModel"), -1);
    {
        // Registering makes no object, and so reads nothing.
        createdObjects() = 0;
        const quintptr previous = qtHookData[AddQObject];
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&countCreatedObject);
        plugin->registerTypes(uri);
        // The old hook is put back before the count is compared, because a failing QCOMPARE
        // returns from the function and would leave the counting hook installed.
        qtHookData[AddQObject] = previous;
        QCOMPARE(createdObjects(), 0);
    }
    QVERIFY(qmlTypeId(uri, 1, 0, "ApplicationsModel") >= 0);

    const auto engine = createBuildTreeEngine();
    QString errors;
    // Uses the registration for real: the import must resolve under the arbitrary URI, and both
    // properties must exist and take the values set in QML.
    const std::unique_ptr<QObject> model =
        createFromQml(engine.get(), "import some.other.uri 1.0\nApplicationsModel { category: \"Graphics/\"; showErrorDialogs: false }", &errors);
    QVERIFY2(model, qPrintable(errors));
    QCOMPARE(model->metaObject()->className(), "ApplicationsModel");
    QVERIFY(qobject_cast<QAbstractItemModel *>(model.get()));
    QCOMPARE(model->property("category").toString(), QStringLiteral("Graphics/"));
    QCOMPARE(model->property("showErrorDialogs").toBool(), false);
}

APP_SANDBOX_TEST_MAIN(ApplicationsPluginTest)

#include "applicationsplugintest.moc"
