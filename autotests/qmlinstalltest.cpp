// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "sandboxedtestmain.h"
#include "testsandbox.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace
{
// Stands for CMAKE_INSTALL_PREFIX below the staging folder.
constexpr char installPrefix[] = "/corvanta-test-prefix";

// A file that can't be opened and an empty file both come back as an empty array, so a caller that
// needs to tell them apart has to check for expected content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders first, since opening a file for writing doesn't. A folder
// that can't be made shows up as a failed open. Old content is dropped, and a short write counts
// as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The text of the qmltypes Component whose name is className, or empty.
QByteArray componentBlock(const QByteArray &types, const QByteArray &className)
{
    // The quotes and the newline make the name match whole: looking for SmartFilterModel doesn't
    // stop at a class whose name merely begins or ends with it.
    const int name = types.indexOf(QByteArray("        name: \"" + className + "\"\n"));
    if (name < 0) {
        return {};
    }
    // The name stands inside its block, so the block starts at the nearest Component line before
    // it and ends at the next one after it. With start at 100 and end at 900, 800 bytes are
    // returned. The last Component has no successor: end is -1, and a length of -1 takes
    // everything up to the end of the text.
    const int start = types.lastIndexOf("\n    Component {", name);
    const int end = types.indexOf("\n    Component {", name);
    return types.mid(start, end < 0 ? -1 : end - start);
}
}

// Qt Test runs initTestCase() first and skips the other tests if it fails, so they can rely on the
// staged install and on both path members. A slot ending in _data supplies the rows for the test
// of the same name.
class QmlInstallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void moduleLayout_data();
    void moduleLayout();
    void qmlTypes_data();
    void qmlTypes();
    void demoInstalled();
    void importFromInstall();

private:
    QString staged(const QString &installDir) const;

    // Root of the staging folder, without a trailing slash: staged() appends paths that bring or
    // get their own. Empty until initTestCase() sets it.
    QString m_stage;
    // The installed QML folder inside the staging folder, under which each module has its own path
    // such as org/corvanta.
    QString m_qmlDir;
};

// Maps a configured install folder to its place in the staging folder. "lib/qml" becomes m_stage +
// "/corvanta-test-prefix/lib/qml", while "/usr/lib/qml" becomes m_stage + "/usr/lib/qml". Needs
// m_stage to be set.
QString QmlInstallTest::staged(const QString &installDir) const
{
    // Directories that KDEInstallDirs takes from Qt are absolute and ignore the prefix.
    if (QDir::isAbsolutePath(installDir)) {
        return m_stage + installDir;
    }
    return m_stage + QLatin1String(installPrefix) + QLatin1Char('/') + installDir;
}

// Installs the finished build once for all tests. The install step of CMake only copies what is
// already built, so the build folder must be up to date before the test runs.
void QmlInstallTest::initTestCase()
{
    const TestSandbox *sandbox = TestSandbox::current();
    QVERIFY(sandbox);
    m_stage = sandbox->root() + QStringLiteral("/stage");

    // DESTDIR keeps even absolute install folders inside the staging folder.
    QProcess install;
    // The environment set on a QProcess replaces the inherited one, so DESTDIR is added to a copy
    // of the current variables; on its own it would leave cmake without PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), m_stage);
    install.setProcessEnvironment(environment);
    // Error output joins the normal output, so that the log shown on failure holds both.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_EXECUTABLE),
                  {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), QLatin1String(installPrefix)});
    // Also false when the process could not be started at all, so a missing cmake fails here. The
    // limit is one minute.
    QVERIFY(install.waitForFinished(60000));
    const QByteArray log = install.readAll();
    // The exit code means something only after a normal exit, hence both conditions.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, log.constData());

    m_qmlDir = staged(QStringLiteral(INSTALL_QMLDIR));
    QVERIFY2(QFileInfo(m_qmlDir).isDir(), qPrintable(m_qmlDir));
}

// One row per module: its folder below m_qmlDir, and the plugin's name without the "lib" and ".so"
// that moduleLayout() adds.
void QmlInstallTest::moduleLayout_data()
{
    QTest::addColumn<QString>("modulePath");
    QTest::addColumn<QString>("plugin");

    QTest::newRow("org.corvanta") << QStringLiteral("org/corvanta") << QStringLiteral("corvantaplugin");
    QTest::newRow("org.fenndorival") << QStringLiteral("org/fenndorival") << QStringLiteral("fenndorivalplugin");
    // This module's folder lies inside that of org.fenndorival, yet it needs a qmldir, a plugin
    // and a type description of its own.
    QTest::newRow("org.fenndorival.applications") << QStringLiteral("org/fenndorival/applications") << QStringLiteral("fenndorivalapplicationsplugin");
}

void QmlInstallTest::moduleLayout()
{
    QFETCH(QString, modulePath);
    QFETCH(QString, plugin);

    const QDir module(m_qmlDir + QLatin1Char('/') + modulePath);
    QVERIFY(QFileInfo(module.filePath(QStringLiteral("lib%1.so").arg(plugin))).isFile());

    // Split into lines so that contains() below compares whole lines. In the raw text, "module
    // org.fenndorival" would also be found within "module org.fenndorival.applications". An
    // unreadable qmldir gives an empty list and fails at the first check.
    const QStringList qmldir = QString::fromUtf8(readFile(module.filePath(QStringLiteral("qmldir")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The replacement works on a copy, because modulePath is needed again with its slashes further
    // down. "org/fenndorival/applications" gives "module org.fenndorival.applications".
    QVERIFY(qmldir.contains(QStringLiteral("module ") + QString(modulePath).replace(QLatin1Char('/'), QLatin1Char('.'))));
    QVERIFY(qmldir.contains(QStringLiteral("plugin ") + plugin));
    QVERIFY(qmldir.contains(QStringLiteral("typeinfo plugins.qmltypes")));
    // Where Qt 6's tools find QAbstractItemModel; Qt 5's parser wants the version.
    QVERIFY(qmldir.contains(QStringLiteral("depends QtQml.Models 2.15")));

    // The installed description is the one dumped from the built plugin.
    const QByteArray types = readFile(module.filePath(QStringLiteral("plugins.qmltypes")));
    // Must come before the comparison: if both files were unreadable, both would read as empty and
    // compare equal.
    QVERIFY(types.startsWith("import QtQuick.tooling"));
    QCOMPARE(types, readFile(QStringLiteral(BUILD_QML_DIR "/") + modulePath + QStringLiteral("/plugins.qmltypes")));
}

// className is the C++ name that the description files the type under, which can differ from the
// exported one: DirModelWrapper is exported as DirModel. The lines are fragments that must occur
// somewhere in that type's block; their order among each other isn't checked.
void QmlInstallTest::qmlTypes_data()
{
    QTest::addColumn<QString>("modulePath");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArrayList>("lines");

#if QT_VERSION_MAJOR >= 6
    // Written by Qt's type registrar: C++ type names, each property with its accessors, and
    // the export's revision in the form Qt 6's tools expect (1.0 is 256).
    QTest::newRow("DirModel") << QStringLiteral("org/corvanta") << QByteArrayLiteral("DirModelWrapper")
                              << QByteArrayList{
                                     "prototype: \"QSortFilterProxyModel\"",
                                     "exports: [\"org.corvanta/DirModel 1.0\"]",
                                     "exportMetaObjectRevisions: [256]",
                                     "Property { name: \"url\"; type: \"QUrl\"; read: \"url\"; write: \"setUrl\"; notify: \"urlChanged\"; index: 0 }",
                                     "Signal { name: \"urlChanged\" }",
                                     "name: \"trigger\"",
                                     "type: \"bool\"",
                                     "Parameter { name: \"row\"; type: \"int\" }",
                                     "Parameter { name: \"actionId\"; type: \"QString\" }",
                                     "Parameter { name: \"actionArgument\"; type: \"QVariant\" }",
                                 };
    // The filterText fragment spans three lines with their exact indentation, which ties the type
    // and the read accessor to this very property.
    QTest::newRow("SmartFilterModel") << QStringLiteral("org/fenndorival") << QByteArrayLiteral("SmartFilterModel")
                                      << QByteArrayList{
                                             "prototype: \"QSortFilterProxyModel\"",
                                             "exports: [\"org.fenndorival/SmartFilterModel 1.0\"]",
                                             "exportMetaObjectRevisions: [256]",
                                             "name: \"filterText\"\n            type: \"QString\"\n            read: \"filterText\"",
                                             "name: \"mapRowToSource\"",
                                             "Parameter { name: \"proxyRow\"; type: \"int\" }",
                                         };
    QTest::newRow("IconColorizer") << QStringLiteral("org/fenndorival") << QByteArrayLiteral("IconColorizer")
                                   << QByteArrayList{
                                          "exports: [\"org.fenndorival/IconColorizer 1.0\"]",
                                          "isCreatable: false",
                                          "isSingleton: true",
                                          "exportMetaObjectRevisions: [256]",
                                          "name: \"dominantColor\"",
                                          "type: \"QColor\"",
                                          "Parameter { name: \"iconVariant\"; type: \"QVariant\" }",
                                      };
    // The proxy bases come from QtCore's description; QAbstractItemModel is QtQml.Models'.
    QTest::newRow("proxy base") << QStringLiteral("org/corvanta") << QByteArrayLiteral("QSortFilterProxyModel")
                                << QByteArrayList{"prototype: \"QAbstractProxyModel\"", "name: \"filterRole\"", "Method { name: \"invalidate\" }"};
#else
    // Here a text type appears under its QML name, "string", where the Qt 6 rows expect "QString",
    // and properties are listed without accessors.
    QTest::newRow("DirModel") << QStringLiteral("org/corvanta") << QByteArrayLiteral("DirModelWrapper")
                              << QByteArrayList{
                                     "prototype: \"QSortFilterProxyModel\"",
                                     "exports: [\"org.corvanta/DirModel 1.0\"]",
                                     "Property { name: \"url\"; type: \"QUrl\" }",
                                     "name: \"trigger\"",
                                     "type: \"bool\"",
                                     "Parameter { name: \"row\"; type: \"int\" }",
                                     "Parameter { name: \"actionId\"; type: \"string\" }",
                                     "Parameter { name: \"actionArgument\"; type: \"QVariant\" }",
                                 };
    QTest::newRow("SmartFilterModel") << QStringLiteral("org/fenndorival") << QByteArrayLiteral("SmartFilterModel")
                                      << QByteArrayList{
                                             "prototype: \"QSortFilterProxyModel\"",
                                             "exports: [\"org.fenndorival/SmartFilterModel 1.0\"]",
                                             "Property { name: \"filterText\"; type: \"string\" }",
                                             "name: \"mapRowToSource\"",
                                             "Parameter { name: \"proxyRow\"; type: \"int\" }",
                                         };
    QTest::newRow("IconColorizer") << QStringLiteral("org/fenndorival") << QByteArrayLiteral("IconColorizer")
                                   << QByteArrayList{
                                          "exports: [\"org.fenndorival/IconColorizer 1.0\"]",
                                          "isCreatable: false",
                                          "isSingleton: true",
                                          "name: \"dominantColor\"",
                                          "type: \"QColor\"",
                                          "Parameter { name: \"iconVariant\"; type: \"QVariant\" }",
                                      };
    QTest::newRow("ApplicationsModel") << QStringLiteral("org/fenndorival/applications") << QByteArrayLiteral("ApplicationsModel")
                                       << QByteArrayList{
                                              "prototype: \"QAbstractListModel\"",
                                              "exports: [\"org.fenndorival.applications/ApplicationsModel 1.0\"]",
                                              "Property { name: \"category\"; type: \"string\" }",
                                              "name: \"trigger\"",
                                              "name: \"launchFinished\"",
                                          };
    // The inherited model API that QML sees comes with the module's description.
    QTest::newRow("proxy base") << QStringLiteral("org/corvanta") << QByteArrayLiteral("QSortFilterProxyModel")
                                << QByteArrayList{"Property { name: \"filterRole\"; type: \"int\" }", "Method { name: \"invalidate\" }"};
#endif
}

// Searches only the block of the one class, so a line such as name: "trigger" can't be satisfied
// by another type in the same description.
void QmlInstallTest::qmlTypes()
{
    QFETCH(QString, modulePath);
    QFETCH(QByteArray, className);
    QFETCH(QByteArrayList, lines);

    const QByteArray types = readFile(m_qmlDir + QLatin1Char('/') + modulePath + QStringLiteral("/plugins.qmltypes"));
    const QByteArray block = componentBlock(types, className);
    // A missing description file ends here too: it reads as empty, and no block is found in it.
    QVERIFY2(!block.isEmpty(), className.constData());
    for (const QByteArray &line : lines) {
        QVERIFY2(block.contains(line), QByteArray(className + ": " + line).constData());
    }
}

void QmlInstallTest::demoInstalled()
{
    QVERIFY(QFileInfo(staged(QStringLiteral(INSTALL_BINDIR)) + QStringLiteral("/corvanta-demo")).isExecutable());
}

// Loads both modules through a real QML engine and follows data through them: files on disk,
// DirModel, SmartFilterModel, and a colour from IconColorizer. It then checks which library files
// the process has mapped.
void QmlInstallTest::importFromInstall()
{
    const TestSandbox *sandbox = TestSandbox::current();
    const QDir files(sandbox->filesDir());
    // Only banana.txt contains "an", which is what the filter text "AN" further down relies on;
    // the case differs on purpose of the check.
    for (const char *name : {"apple.txt", "banana.txt", "cherry.txt"}) {
        QVERIFY(writeFile(files.filePath(QLatin1String(name)), "fruit\n"));
    }

    // A one-icon theme, so that the colour comes from pixels this test knows.
    const QString icons = sandbox->root() + QStringLiteral("/icons");
    QVERIFY(writeFile(icons + QStringLiteral("/corvanta-install-test/index.theme"),
                      "[Icon Theme]\nName=Install test\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n"));
    // QImage::save() doesn't create folders, unlike writeFile() above, so the icon's folder has to
    // exist first.
    QVERIFY(QDir().mkpath(icons + QStringLiteral("/corvanta-install-test/48x48/apps")));
    QImage icon(48, 48, QImage::Format_ARGB32);
    // A single opaque colour throughout leaves only one possible answer for the dominant colour,
    // so the test can compare it exactly.
    icon.fill(QColor(30, 120, 200));
    QVERIFY(icon.save(icons + QStringLiteral("/corvanta-install-test/48x48/apps/corvanta-install-icon.png")));
    // The theme must be in place before the component is created, because the colour property is
    // evaluated during creation. Setting the search paths replaces the earlier ones.
    QIcon::setThemeSearchPaths({icons});
    QIcon::setThemeName(QStringLiteral("corvanta-install-test"));

    QQmlEngine engine;
    // Only the staged install, not the build tree. Qt 5 has QtQml built in; Qt 6 keeps it in
    // its own QML folder, which then comes after the staged one.
    QStringList importPaths{m_qmlDir};
#if QT_VERSION_MAJOR >= 6
    importPaths.append(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
#endif
    // Replaces the engine's default list, which would also hold folders from the environment and
    // could supply another copy of the modules.
    engine.setImportPathList(importPaths);
    QQmlComponent component(&engine);
    // The folder's URL goes in percent-encoded, so a quote or a space in the path can't break the
    // QML string. The URL passed last only names the document in error messages and as the base
    // for relative URLs; no such file has to exist.
    component.setData(QByteArrayLiteral("import QtQml 2.0\n"
                                        "import org.corvanta 1.0\n"
                                        "import org.fenndorival 1.0\n"
                                        "QtObject {\n"
                                        "    property DirModel files: DirModel { url: \"")
                          + QUrl::fromLocalFile(files.path()).toEncoded()
                          + QByteArrayLiteral("\" }\n"
                                              "    property SmartFilterModel filtered: SmartFilterModel { sourceModel: files; filterText: \"AN\" }\n"
                                              "    // var: the color value type comes with QtQuick, which is not imported here.\n"
                                              "    property var colour: IconColorizer.dominantColor(\"corvanta-install-icon\")\n"
                                              "}\n"),
                      QUrl(QStringLiteral("file:///installtest.qml")));
    // The root object has no parent, so the test owns it. Declared after the engine, it is
    // destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    // The properties hold the modules' own types, which this test doesn't include; value() casts
    // them to the common Qt base and gives null if that fails.
    auto *dirModel = object->property("files").value<QAbstractItemModel *>();
    auto *filtered = object->property("filtered").value<QAbstractItemModel *>();
    QVERIFY(dirModel);
    QVERIFY(filtered);
    // Retries for up to 10 seconds with the event loop running, so the rows may also arrive after
    // create() has returned. The filter is checked only once all three files are there.
    QTRY_COMPARE_WITH_TIMEOUT(dirModel->rowCount(), 3, 10000);
    QCOMPARE(filtered->rowCount(), 1);
    QCOMPARE(filtered->index(0, 0).data().toString(), QStringLiteral("banana.txt"));
    QCOMPARE(object->property("colour").value<QColor>(), QColor(30, 120, 200));

    // Both libraries were loaded from the staged install and from nowhere else.
    const QString qmlDir = QFileInfo(m_qmlDir).canonicalFilePath();
    // The kernel lists mapped files by their resolved paths, which is why the folder they are
    // compared with was made canonical above.
    const QStringList maps = QString::fromLocal8Bit(readFile(QStringLiteral("/proc/self/maps"))).split(QLatin1Char('\n'));
    for (const QString &library : {QStringLiteral("/libcorvantaplugin.so"), QStringLiteral("/libfenndorivalplugin.so")}) {
        // A library is usually mapped in several pieces, one line each. Every matching line has to
        // pass the path check, and this flag makes sure there was at least one.
        bool loaded = false;
        for (const QString &line : maps) {
            // The columns before the path contain no slash, so the first one starts the path;
            // anonymous mappings have none and are skipped. The slash at the front of library
            // makes the file name match whole.
            const int path = line.indexOf(QLatin1Char('/'));
            if (path < 0 || !line.endsWith(library)) {
                continue;
            }
            loaded = true;
            // The added slash keeps a sibling folder out: a path in "/stage/qml2" starts with
            // "/stage/qml" but not with "/stage/qml/".
            QVERIFY2(line.mid(path).startsWith(qmlDir + QLatin1Char('/')), qPrintable(line));
        }
        QVERIFY2(loaded, qPrintable(library));
    }
}

SANDBOXED_TEST_MAIN(QmlInstallTest)

#include "qmlinstalltest.moc"
