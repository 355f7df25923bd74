// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The plugin library as Qt's plugin loader and the QML engine see it: its file, its two
// entry points and the plugin object they hand out.

#include "pluginmetadata.h"
#include "sandboxedtestmain.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMetaObject>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QScopedPointer>
#include <QTest>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <memory>

namespace
{
using InstanceFunction = QObject *(*)();

// Sizes of the block in the library and of what the entry point hands out.
#if QT_VERSION_MAJOR >= 6
constexpr int SectionSize = 96;
// Smaller than the section, since the entry point hands out only a part of it. metaDataSection()
// checks that the part begins PluginMetaData::entryPointOffset bytes into the section.
constexpr int EntryPointSize = 72;
#else
constexpr int SectionSize = 77;
// Here both sizes agree: the entry point hands out as many bytes as the section holds.
constexpr int EntryPointSize = 77;
#endif

// Which address qt_metacast() must return. Object and ExtensionInterface need separate values
// because the plugin class has two bases, and the second one lies at another address than the
// object itself.
enum class Cast {
    Object,
    ExtensionInterface,
    Null,
};

QString pluginFile()
{
    return QStringLiteral(CORVANTA_PLUGIN_FILE);
}

QByteArray expectedSection()
{
    return PluginMetaData::expectedSection(QByteArrayLiteral("CorvantaPlugin"));
}

QByteArray expectedEntryPointBlock()
{
    return PluginMetaData::expectedEntryPointBlock(QByteArrayLiteral("CorvantaPlugin"));
}

// A file that can't be read gives an empty array, which elfHeader() turns into null, so the tests
// need no check of their own for it.
QByteArray readPluginFile()
{
    QFile file(pluginFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Bounds-checked views into an ELF64 image held in memory.
const Elf64_Ehdr *elfHeader(const QByteArray &image)
{
    // Has to come before the cast is used: the checks below read fields of the header.
    if (image.size() < int(sizeof(Elf64_Ehdr))) {
        return nullptr;
    }
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(image.constData());
    // The fields are read in place as 64-bit little-endian structures, without any conversion, so
    // files of another class or byte order are refused.
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
        return nullptr;
    }
    // elfSections() walks the table as an array, which needs entries of exactly the structure's
    // size and a table that ends within the file. With the table at 10000 and 30 sections of 64
    // bytes, the file needs at least 11920 bytes.
    if (header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shoff + quint64(header->e_shnum) * sizeof(Elf64_Shdr) > quint64(image.size())) {
        return nullptr;
    }
    return header;
}

// Keeps the order of the file, so a position in the result is the section number that e_shstrndx
// and sh_link refer to. The pointers lead into image and are valid only while that array lives
// unchanged. Empty when the header is refused.
QVector<const Elf64_Shdr *> elfSections(const QByteArray &image)
{
    const Elf64_Ehdr *header = elfHeader(image);
    if (!header) {
        return {};
    }
    QVector<const Elf64_Shdr *> sections;
    const auto *first = reinterpret_cast<const Elf64_Shdr *>(image.constData() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        sections.append(first + i);
    }
    return sections;
}

// The bytes of a section; empty for a section that occupies no space in the file.
QByteArray sectionData(const QByteArray &image, const Elf64_Shdr *section)
{
    if (section->sh_type == SHT_NOBITS || section->sh_offset + section->sh_size > quint64(image.size())) {
        return {};
    }
    // A copy with its own memory, so it doesn't depend on image any longer, unlike the section
    // pointers.
    return image.mid(int(section->sh_offset), int(section->sh_size));
}

// Reads up to the next zero byte. The terminator that QByteArray keeps behind its data ends a last
// string that has none. An offset outside the table gives an empty name instead of a read past the
// end.
QByteArray stringAt(const QByteArray &table, quint64 offset)
{
    if (offset >= quint64(table.size())) {
        return {};
    }
    return QByteArray(table.constData() + offset);
}

// Section headers hold no names, only offsets into a string table that is itself a section,
// numbered by e_shstrndx. The first match is returned, or null when there is none.
const Elf64_Shdr *sectionNamed(const QByteArray &image, const char *name)
{
    const Elf64_Ehdr *header = elfHeader(image);
    const QVector<const Elf64_Shdr *> sections = elfSections(image);
    // The null check comes first because the second condition reads the header. The index check
    // also covers an empty section list.
    if (!header || header->e_shstrndx >= sections.size()) {
        return nullptr;
    }
    const QByteArray names = sectionData(image, sections.at(header->e_shstrndx));
    for (const Elf64_Shdr *section : sections) {
        if (stringAt(names, section->sh_name) == name) {
            return section;
        }
    }
    return nullptr;
}

// Returns the first match, which is enough for the dynamic symbols, the dynamic section and the
// symbol table, of which a library normally has one each.
const Elf64_Shdr *sectionOfType(const QByteArray &image, quint32 type)
{
    const QVector<const Elf64_Shdr *> sections = elfSections(image);
    for (const Elf64_Shdr *section : sections) {
        if (section->sh_type == type) {
            return section;
        }
    }
    return nullptr;
}

// The names of the symbols a symbol table section (.dynsym or .symtab) holds, filtered.
template<typename Filter>
QList<QByteArray> symbolNames(const QByteArray &image, const Elf64_Shdr *symbols, Filter accept)
{
    const QVector<const Elf64_Shdr *> sections = elfSections(image);
    // Accepts a null section, so a failed search can be passed straight in. sh_link is the number
    // of the section with the names, and the entry size must match the structure for the indexing
    // below to hold.
    if (!symbols || symbols->sh_link >= quint32(sections.size()) || symbols->sh_entsize != sizeof(Elf64_Sym)) {
        return {};
    }
    const QByteArray table = sectionData(image, symbols);
    const QByteArray strings = sectionData(image, sections.at(symbols->sh_link));
    const auto *entries = reinterpret_cast<const Elf64_Sym *>(table.constData());
    QList<QByteArray> names;
    // Entry 0 is the reserved null symbol.
    for (quint64 i = 1; i < symbols->sh_size / sizeof(Elf64_Sym); ++i) {
        if (accept(entries[i])) {
            names.append(stringAt(strings, entries[i].st_name));
        }
    }
    // The order in a symbol table is up to the linker. Sorting lets callers compare with a fixed
    // list, which must then be sorted too.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray hex(const char *data, int size)
{
    return QByteArray(data, size).toHex(' ');
}
}

// Lets the enum travel through the QVariant-like columns of the test data. The macro specialises a
// Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Cast)

class CorvantaPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Must stay the first test: it checks the block before any plugin object exists, and nearly
    // all the others create one.
    void metaDataThroughEntryPoint();
    void metaDataSection();
    void metaDataThroughPluginLoader();
    void exportsOnlyTheEntryPoints();
    void sonameIsFileName();
    void noStaticInitialisers();

    void instanceIsShared();
    void newInstanceAfterDelete();
    void metaObject();
    void metaCast_data();
    void metaCast();

    void registerTypes_data();
    void registerTypes();

private:
    // Asks the library each time. The result must not be kept across tests, because
    // newInstanceAfterDelete() deletes the shared object.
    QObject *instance();

    void *m_handle = nullptr;
    InstanceFunction m_instance = nullptr;
};

// When a check fails here, Qt Test skips all the other tests, which is why they use the handle and
// the function pointer without checking them again.
void CorvantaPluginTest::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile()), qPrintable(pluginFile()));
    // Never closed: types registered from the library must outlive every engine of the test.
    m_handle = dlopen(QFile::encodeName(pluginFile()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_handle, dlerror());
    m_instance = reinterpret_cast<InstanceFunction>(dlsym(m_handle, "qt_plugin_instance"));
    QVERIFY(dlsym(m_handle, PluginMetaData::entryPointName()));
    QVERIFY(m_instance);
}

QObject *CorvantaPluginTest::instance()
{
    return m_instance();
}

void CorvantaPluginTest::metaDataThroughEntryPoint()
{
    // No plugin object exists yet: the block must not depend on one.
    const QByteArray expected = expectedEntryPointBlock();
    // Ties the size constant to the expected block before that size is used to read from the
    // library.
    QCOMPARE(expected.size(), EntryPointSize);
    const QByteArray before = PluginMetaData::queryEntryPoint(m_handle, EntryPointSize);
    QVERIFY(before.constData());
    // Checked ahead of the full comparison so that a wrong build type is reported by name and not
    // just as differing bytes.
    QVERIFY2(!PluginMetaData::marksDebugBuild(before), "the block marks a debug build: the default build type must give release metadata");
    QVERIFY2(before == expected, hex(before.constData(), before.size()).constData());

    // Creates the plugin object; the block is then queried again to show that its existence
    // changes nothing.
    QVERIFY(instance());
    const QByteArray after = PluginMetaData::queryEntryPoint(m_handle, EntryPointSize);
    QCOMPARE(after.constData(), before.constData());
    QCOMPARE(after, expected);
}

void CorvantaPluginTest::metaDataSection()
{
    const QByteArray image = readPluginFile();
    QVERIFY2(elfHeader(image), "not an ELF64 little-endian file with section headers");
    const Elf64_Shdr *section = sectionNamed(image, PluginMetaData::sectionName());
    QVERIFY2(section, PluginMetaData::sectionName());

    QCOMPARE(section->sh_type, PluginMetaData::sectionType);
    // Only sections with this flag are mapped into memory, and the entry point hands out bytes of
    // the mapped library.
    QVERIFY(section->sh_flags & SHF_ALLOC);
    QVERIFY2(!(section->sh_flags & SHF_WRITE), "the metadata section is writable");
    QCOMPARE(section->sh_size, quint64(SectionSize));
    QCOMPARE(sectionData(image, section), expectedSection());

    // The entry point hands out the block that lives in this section, not a copy.
    void *entryPoint = dlsym(m_handle, PluginMetaData::entryPointName());
    Dl_info info;
    QVERIFY(dladdr(entryPoint, &info));
    const char *base = static_cast<const char *>(info.dli_fbase);
    const QByteArray block = PluginMetaData::queryEntryPoint(m_handle, EntryPointSize);
    // Both sides are distances from the start of the loaded library. With sh_addr 0x3000, the
    // block has to begin at the load address plus 0x3000 plus the offset; a copy on the heap or in
    // another section would give a different distance.
    QCOMPARE(quint64(block.constData() - base), quint64(section->sh_addr) + PluginMetaData::entryPointOffset);
}

void CorvantaPluginTest::metaDataThroughPluginLoader()
{
    QPluginLoader loader(pluginFile());
    const QJsonObject metaData = loader.metaData();
    QVERIFY2(!metaData.isEmpty(), qPrintable(loader.errorString()));
    QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
    QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("CorvantaPlugin"));
    // The default is true, so a missing key fails the comparison instead of passing as a release
    // build.
    QCOMPARE(metaData.value(QLatin1String("debug")).toBool(true), false);
    QCOMPARE(metaData.value(QLatin1String("version")).toInt(), PluginMetaData::loaderVersion());
    // No user metadata and no URI travel with the block.
    QVERIFY(!metaData.contains(QLatin1String("MetaData")));
    QVERIFY(!metaData.contains(QLatin1String("URI")));

    // The loader finds the same library and the same plugin object as the entry point.
    QObject *object = loader.instance();
    QVERIFY2(object, qPrintable(loader.errorString()));
    // Opening the same file twice gives the same loaded library, so its one shared object has to
    // come back through both ways.
    QCOMPARE(object, instance());
}

void CorvantaPluginTest::exportsOnlyTheEntryPoints()
{
    const QByteArray image = readPluginFile();
    const Elf64_Shdr *dynsym = sectionOfType(image, SHT_DYNSYM);
    QVERIFY2(dynsym, "no dynamic symbol table");

    const QList<QByteArray> exported = symbolNames(image, dynsym, [](const Elf64_Sym &symbol) {
        const unsigned char binding = ELF64_ST_BIND(symbol.st_info);
        // Undefined symbols are imports from other libraries and don't count. Weak and unique
        // symbols do, as inline functions, vtables and template statics of C++ would be exported
        // with these bindings.
        return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE);
    });
    // In sorted order, as symbolNames() returns it; a new entry must be put in its sorted place.
    const QList<QByteArray> expected{"qt_plugin_instance", PluginMetaData::entryPointName()};
    QCOMPARE(exported, expected);

    // Narrower than the list above: the same symbols must also be functions with global binding,
    // neither data nor weak.
    const QList<QByteArray> functions = symbolNames(image, dynsym, [](const Elf64_Sym &symbol) {
        return symbol.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && ELF64_ST_BIND(symbol.st_info) == STB_GLOBAL;
    });
    QCOMPARE(functions, expected);

    // The C++ side stays hidden from the dynamic linker as well.
    QVERIFY(!dlsym(m_handle, "_ZN14CorvantaPlugin13registerTypesEPKc"));
    // The numbers in a mangled name are the lengths of its parts: 14 letters for CorvantaPlugin,
    // 16 for staticMetaObject. After a renaming these strings must follow, or the lookups fail for
    // the wrong reason and the checks prove nothing.
    QVERIFY(!dlsym(m_handle, "_ZN14CorvantaPlugin16staticMetaObjectE"));
    QVERIFY(!dlsym(m_handle, "_ZN15DirModelWrapper16staticMetaObjectE"));
}

void CorvantaPluginTest::sonameIsFileName()
{
    QCOMPARE(QFileInfo(pluginFile()).fileName(), QStringLiteral("libcorvantaplugin.so"));

    const QByteArray image = readPluginFile();
    const Elf64_Shdr *dynamic = sectionOfType(image, SHT_DYNAMIC);
    QVERIFY2(dynamic, "no dynamic section");
    const QVector<const Elf64_Shdr *> sections = elfSections(image);
    QVERIFY(dynamic->sh_link < quint32(sections.size()));
    // The names in the dynamic section are offsets into the string table that its sh_link points
    // to, just as with symbol tables.
    const QByteArray strings = sectionData(image, sections.at(dynamic->sh_link));
    const QByteArray entries = sectionData(image, dynamic);
    const auto *entry = reinterpret_cast<const Elf64_Dyn *>(entries.constData());
    // Entries are 16 bytes, so 480 bytes make 30 of them. The loop also stops at the null entry,
    // because linkers may leave unused entries behind it.
    const auto *end = entry + entries.size() / int(sizeof(Elf64_Dyn));

    QList<QByteArray> sonames;
    for (; entry != end && entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_SONAME) {
            sonames.append(stringAt(strings, entry->d_un.d_val));
        }
    }
    // Comparing the whole list demands exactly one name: none or a second one fails as well as a
    // wrong one.
    QCOMPARE(sonames, QList<QByteArray>{"libcorvantaplugin.so"});
}

void CorvantaPluginTest::noStaticInitialisers()
{
    // The compiler names the initialiser of a translation unit's statics _GLOBAL__sub_I_<file>.
    const QByteArray image = readPluginFile();
    const Elf64_Shdr *symtab = sectionOfType(image, SHT_SYMTAB);
    // Initialisers are local symbols, which the dynamic table doesn't list. Without the full table
    // nothing can be said, so the test is skipped and not passed.
    if (!symtab) {
        QSKIP("the library is stripped");
    }
    const QList<QByteArray> initialisers = symbolNames(image, symtab, [](const Elf64_Sym &) {
        return true;
    });
    QList<QByteArray> found;
    for (const QByteArray &name : initialisers) {
        if (name.startsWith("_GLOBAL__sub_I_")) {
            found.append(name);
        }
    }
    QVERIFY2(found.isEmpty(), found.join(' ').constData());
}

void CorvantaPluginTest::instanceIsShared()
{
    QObject *first = instance();
    QObject *second = instance();
    QVERIFY(first);
    QCOMPARE(second, first);
    // Without a parent nothing else deletes the object, so the next test may do so.
    QVERIFY(!first->parent());
}

void CorvantaPluginTest::newInstanceAfterDelete()
{
    QPointer<QObject> old = instance();
    QVERIFY(old);
    delete old.data();
    QVERIFY(old.isNull());

    // The entry point must notice that its object is gone and make another. The new address isn't
    // compared with the old one, since the allocator may hand out the same memory again.
    QObject *fresh = instance();
    QVERIFY(fresh);
    QCOMPARE(fresh->metaObject()->className(), "CorvantaPlugin");
    QVERIFY(qobject_cast<QQmlExtensionPlugin *>(fresh));
    // The replacement is shared in turn: a further call must not create a third object.
    QCOMPARE(instance(), fresh);

    // A loader that handed out the old object notices that it is gone.
    QPluginLoader loader(pluginFile());
    QCOMPARE(loader.instance(), fresh);

    // The new object works: it registers its type.
    qobject_cast<QQmlExtensionPlugin *>(fresh)->registerTypes("after.delete.uri");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import after.delete.uri 1.0\nDirModel {}\n", QUrl());
    // Declared after the engine and the component, so the model is destroyed before both.
    QScopedPointer<QObject> model(component.create());
    QVERIFY2(model, qPrintable(component.errorString()));
}

void CorvantaPluginTest::metaObject()
{
    QObject *object = instance();
    const QMetaObject *meta = object->metaObject();
    QCOMPARE(meta->className(), "CorvantaPlugin");
    QCOMPARE(meta->superClass(), &QQmlExtensionPlugin::staticMetaObject);
    // The count includes inherited methods and the offset is the number of inherited ones. With 5
    // inherited methods and one of its own, a class has count 6 and offset 5; equality means that
    // it adds none. The next three checks work the same way.
    QCOMPARE(meta->methodCount(), meta->methodOffset());
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    QCOMPARE(meta->enumeratorCount(), meta->enumeratorOffset());
    QCOMPARE(meta->classInfoCount(), meta->classInfoOffset());
    // Constructors aren't inherited, so there is no offset to compare with and the number itself
    // must be zero.
    QCOMPARE(meta->constructorCount(), 0);
}

void CorvantaPluginTest::metaCast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Cast>("expected");

    QTest::newRow("own class") << QByteArray("CorvantaPlugin") << Cast::Object;
    QTest::newRow("base class") << QByteArray("QQmlExtensionPlugin") << Cast::Object;
    QTest::newRow("QObject") << QByteArray("QObject") << Cast::Object;
    // The interface is asked for by its identifier string, not by its class name, as qobject_cast
    // does for interfaces.
    QTest::newRow("extension interface") << QByteArray(qobject_interface_iid<QQmlExtensionInterface *>()) << Cast::ExtensionInterface;
    QTest::newRow("unrelated class") << QByteArray("DirModelWrapper") << Cast::Null;
    // A comparison that stopped at the end of the shorter name would accept this one.
    QTest::newRow("prefix of the name") << QByteArray("Corvanta") << Cast::Null;
    QTest::newRow("null name") << QByteArray() << Cast::Null;
}

void CorvantaPluginTest::metaCast()
{
    QFETCH(QByteArray, name);
    QFETCH(Cast, expected);

    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(instance());
    QVERIFY(plugin);
    // constData() of a null array points to an empty string, so the null pointer has to be passed
    // explicitly to test that case.
    void *cast = plugin->qt_metacast(name.isNull() ? nullptr : name.constData());
    switch (expected) {
    case Cast::Object:
        QCOMPARE(cast, static_cast<void *>(plugin));
        break;
    case Cast::ExtensionInterface:
        // The inner cast moves the pointer to the interface part, which lies behind the QObject
        // part. Going straight from plugin to void pointer would give the address of the object
        // and the wrong expectation.
        QCOMPARE(cast, static_cast<void *>(static_cast<QQmlExtensionInterface *>(plugin)));
        break;
    case Cast::Null:
        QCOMPARE(cast, nullptr);
        break;
    }
}

void CorvantaPluginTest::registerTypes_data()
{
    // Registrations stay for the whole process, so each row brings its own uri; a row that reused
    // one could succeed through an earlier registration.
    QTest::addColumn<QByteArray>("registeredUri");
    QTest::addColumn<QByteArray>("importedUri");
    QTest::addColumn<QByteArray>("importedVersion");
    QTest::addColumn<bool>("creatable");

    QTest::newRow("arbitrary uri") << QByteArray("some.arbitrary.uri") << QByteArray("some.arbitrary.uri") << QByteArray("1.0") << true;
    QTest::newRow("one word") << QByteArray("Standalone") << QByteArray("Standalone") << QByteArray("1.0") << true;
    QTest::newRow("deep uri") << QByteArray("a.b.c.d.e.f") << QByteArray("a.b.c.d.e.f") << QByteArray("1.0") << true;
    QTest::newRow("module's own uri") << QByteArray("org.corvanta") << QByteArray("org.corvanta") << QByteArray("1.0") << true;
    QTest::newRow("other uri not registered") << QByteArray("registered.here") << QByteArray("not.registered.here") << QByteArray("1.0") << false;
    // The type is registered under major version 1, so the same uri with 2.0 must not find it.
    QTest::newRow("major version 2") << QByteArray("versioned.uri") << QByteArray("versioned.uri") << QByteArray("2.0") << false;
}

void CorvantaPluginTest::registerTypes()
{
    QFETCH(QByteArray, registeredUri);
    QFETCH(QByteArray, importedUri);
    QFETCH(QByteArray, importedVersion);
    QFETCH(bool, creatable);

    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(instance());
    QVERIFY(plugin);
    plugin->registerTypes(registeredUri.constData());

    // No import path: the engine can only find the module through the registration above.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // For the first row the text reads "import some.arbitrary.uri 1.0", then "DirModel {}" on the
    // next line.
    component.setData("import " + importedUri + ' ' + importedVersion + "\nDirModel {}\n", QUrl());
    QScopedPointer<QObject> model(component.create());
    // Checks both directions at once: a missing model fails the rows that expect one, and an
    // unexpected model fails the others.
    QCOMPARE(!model.isNull(), creatable);
    if (!creatable) {
        QVERIFY(component.isError());
        return;
    }
    QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    // Asks by name, because the class is hidden inside the library and the test can't refer to its
    // meta object.
    QVERIFY(model->inherits("DirModelWrapper"));
    QVERIFY(qobject_cast<QAbstractItemModel *>(model.data()));
    // A new model must not point to any folder until the user of the type sets one.
    QCOMPARE(model->property("url").toUrl(), QUrl());
}

SANDBOXED_TEST_MAIN(CorvantaPluginTest)

#include "corvantaplugintest.moc"
