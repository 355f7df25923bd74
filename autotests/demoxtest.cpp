// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The demo's window in a real X server with a window manager, driven by real key events
// (xdotool's XTEST input), as a person at the keyboard uses it.

#include "demowindow.h"
#include "modalwatchdog.h"
#include "testsandbox.h"
#include "tiletint.h"
#include "xsession.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int uiTimeout = 20000;
constexpr int processTimeout = 30000;

const char longName[] = "a name far too long to be shown whole in the narrowest file pane.txt";

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return false;
    }
    return !permissions || file.setPermissions(permissions);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs xdotool while this process goes on answering its window.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(processTimeout, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xdotool"), arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool keys(const QStringList &names)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names);
}

bool typeText(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

// The named item that holds the keyboard focus, or the focus item's nearest named ancestor.
QString focusName(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty()) {
            return item->objectName();
        }
    }
    return QString();
}

// What differs from the background in a region of the screen, cut to its bounding box:
// the glyphs of a text, whatever its position in the region.
QImage ink(const QImage &screen, const QRect &region, QRgb background)
{
    const QImage part = screen.copy(region).convertToFormat(QImage::Format_RGB32);
    QRect box;
    QImage mask(part.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb pixel = part.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)), std::abs(qBlue(pixel) - qBlue(background))});
            const bool inked = difference > 96;
            mask.setPixel(x, y, inked ? 255 : 0);
            if (inked) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return mask.copy(box);
}

bool inkedNear(const QImage &mask, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (mask.rect().contains(x + dx, y + dy) && qGray(mask.pixel(x + dx, y + dy)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// The share of inked pixels of either mask with no ink of the other within a pixel (text drawn
// half a pixel apart is smoothed differently); 1 when their sizes differ by more than a pixel.
qreal inkDifference(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) {
        return 1;
    }
    int inked = 0;
    int unmatched = 0;
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                if (qGray(from->pixel(x, y)) == 0) {
                    continue;
                }
                ++inked;
                unmatched += inkedNear(*to, x, y) ? 0 : 1;
            }
        }
    }
    return inked > 0 ? qreal(unmatched) / inked : 1;
}

QRect sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}
}

class DemoXTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void focusStartsInFileList();
    void tabCyclesThroughPanes_data();
    void tabCyclesThroughPanes();
    void returnOpensFolderAndBackspaceReturns();
    void upReachesTheRoot();
    void parentUrl_data();
    void parentUrl();
    void menuKeyMovesFileToTrash_data();
    void menuKeyMovesFileToTrash();
    void returnInSearchLaunchesFirstMatch();
    void arrowsAndReturnLaunchTiles();
    void ampersandNameShownAsWritten_data();
    void ampersandNameShownAsWritten();
    void tilesTintedHonestly();
    void minimumSizeKeepsBothPanesUsable();
    void sortedFoldersFirstWithCount();
    void hiddenToggleByKeyboard();
    void messageLineInsteadOfBox_data();
    void messageLineInsteadOfBox();
    void searchFindsWhatIsMeant_data();
    void searchFindsWhatIsMeant();
    void cleanupTestCase();

private:
    QQuickItem *item(const char *name) const;
    QAbstractItemModel *filesModel() const;
    int fileRow(const QString &name) const;
    QQuickItem *fileDelegate(const QString &name) const;
    bool selectFile(const QString &name);
    bool showFolder(const QString &path);
    bool focusFileList();
    QStringList shownNames() const;

    std::unique_ptr<DemoWindow> m_demo;
    QQuickWindow *m_window = nullptr;
    QObject *m_filesPane = nullptr;
    ModalWatchdog m_watchdog;
    QString m_files;
    QString m_view;
    QString m_marker;
};

QQuickItem *DemoXTest::item(const char *name) const
{
    return m_window->findChild<QQuickItem *>(QLatin1String(name));
}

QAbstractItemModel *DemoXTest::filesModel() const
{
    return m_window->property("filesModel").value<QAbstractItemModel *>();
}

int DemoXTest::fileRow(const QString &name) const
{
    const QAbstractItemModel *model = filesModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::DisplayRole).toString() == name) {
            return row;
        }
    }
    return -1;
}

QQuickItem *DemoXTest::fileDelegate(const QString &name) const
{
    QQuickItem *list = item("fileList");
    QQuickItem *delegate = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, fileRow(name)));
    return delegate;
}

bool DemoXTest::showFolder(const QString &path)
{
    m_filesPane->setProperty("folder", QUrl::fromLocalFile(path));
    const int expected = int(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    return QTest::qWaitFor(
        [this, expected] {
            return filesModel()->rowCount() == expected;
        },
        uiTimeout);
}

bool DemoXTest::focusFileList()
{
    QMetaObject::invokeMethod(m_filesPane, "focusList");
    return focusName(m_window) == QLatin1String("fileList");
}

QStringList DemoXTest::shownNames() const
{
    const QAbstractItemModel *model = filesModel();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names.append(model->index(row, 0).data(Qt::DisplayRole).toString());
    }
    return names;
}

// As a person does: to the top of the list, then down to the row.
bool DemoXTest::selectFile(const QString &name)
{
    const int row = fileRow(name);
    if (row < 0 || !focusFileList()) {
        return false;
    }
    QStringList presses{QStringLiteral("Home")};
    for (int i = 0; i < row; ++i) {
        presses.append(QStringLiteral("Down"));
    }
    if (!keys(presses)) {
        return false;
    }
    QQuickItem *list = item("fileList");
    return QTest::qWaitFor(
        [list, row] {
            return list->property("currentIndex").toInt() == row;
        },
        uiTimeout);
}

void DemoXTest::initTestCase()
{
    const TestSandbox *sandbox = TestSandbox::current();
    QVERIFY(sandbox);
    m_files = sandbox->filesDir();
    const QDir files(m_files);
    for (const QString &name : {QStringLiteral("Folder/inside.txt"),
                                QStringLiteral("a&b <c>.txt"),
                                QStringLiteral("notes.txt"),
                                QStringLiteral("trash-me.txt"),
                                QStringLiteral("trash-me-too.txt"),
                                QString::fromLatin1(longName)}) {
        QVERIFY(writeFile(files.filePath(name), name.toUtf8() + '\n'));
    }

    // A folder to sort, with a dot file; outside the main fixture folder, whose rows are counted.
    m_view = sandbox->root() + QStringLiteral("/view");
    for (const QString &name :
         {QStringLiteral("file10.txt"), QStringLiteral("file2.txt"), QStringLiteral("Beta.txt"), QStringLiteral(".dotfile.txt"), QStringLiteral("Zeta/z.txt"), QStringLiteral("alpha/a.txt")}) {
        QVERIFY(writeFile(m_view + QLatin1Char('/') + name, name.toUtf8() + '\n'));
    }

    // Applications that write a word into a marker file, one with a red icon, one with none
    // and one with a black icon; KService reads them on first use, below.
    m_marker = sandbox->root() + QStringLiteral("/launched.txt");
    const QString mark = sandbox->root() + QStringLiteral("/mark.sh");
    QVERIFY(writeFile(mark,
                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(m_marker) + "'\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString data = sandbox->root() + QStringLiteral("/data");
    for (const auto &[icon, colour] : {std::pair{"corvanta-fixture-red", 0xffdc2828u}, std::pair{"corvanta-fixture-black", 0xff101010u}}) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(colour));
        const QString path = data + QStringLiteral("/icons/hicolor/48x48/apps/") + QLatin1String(icon) + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(image.save(path));
    }
    // The second one's name would lose its "&" to a mnemonic.
    const struct {
        const char *name;
        const char *marker;
        const char *icon;
    } apps[] = {{"Alpha", "Alpha", "Icon=corvanta-fixture-red\n"}, {"B&eta", "Beta", ""}, {"Gamma", "Gamma", "Icon=corvanta-fixture-black\n"}};
    for (const auto &app : apps) {
        QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-") + QString::fromLatin1(app.marker).toLower() + QStringLiteral(".desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\nName=Fixture Marker ") + app.name + "\nKeywords=corvantamarker;\n" + app.icon
                              + "Exec=" + QFile::encodeName(mark) + ' ' + app.marker + "\n"));
    }
    // For the search as a person types it: each sought one has a rival that sorts before it by
    // name and matches more weakly (a keyword, or the words only in its description), as text
    // editors describe themselves ("Edit text files").
    const struct {
        const char *file;
        const char *entry;
    } searched[] = {
        {"touche", "Name=Touché Typing\nComment=Learn to type\n"},
        {"keys", "Name=Fixture Keys\nComment=Key bindings\nKeywords=touche;\n"},
        {"texteditor", "Name=Text Editor\nComment=Edit text files\n"},
        {"notes", "Name=Fixture Notes\nComment=A notes editor for plain text\n"},
    };
    for (const auto &app : searched) {
        QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-") + QLatin1String(app.file) + QStringLiteral(".desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\n") + app.entry + "Exec=" + QFile::encodeName(mark) + ' ' + app.file + "\n"));
    }

    DemoWindow::prepareApplication();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->load(QUrl::fromLocalFile(m_files), QString()));
    m_window = m_demo->window();
    m_filesPane = m_window->findChild<QObject *>(QStringLiteral("filesPane"));
    QVERIFY(m_filesPane);
    QVERIFY(QTest::qWaitForWindowExposed(m_window, uiTimeout));
    // The pointer rests outside the window, so that nothing shows as hovered.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isActive(), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 6, uiTimeout);
}

void DemoXTest::focusStartsInFileList()
{
    // Nothing was clicked: the window's first key goes to the file list.
    QCOMPARE(focusName(m_window), QStringLiteral("fileList"));
    QQuickItem *list = item("fileList");
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QVERIFY(keys({QStringLiteral("Down")}));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 1, uiTimeout);
    QVERIFY(keys({QStringLiteral("End")}));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 5, uiTimeout);
    QVERIFY(keys({QStringLiteral("Home")}));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 0, uiTimeout);
}

void DemoXTest::tabCyclesThroughPanes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Tab") << QStringLiteral("Tab")
                         << QStringList{QStringLiteral("hiddenToggle"),
                                        QStringLiteral("searchField"),
                                        QStringLiteral("tileGrid"),
                                        QStringLiteral("upButton"),
                                        QStringLiteral("fileList")};
    QTest::newRow("Shift+Tab") << QStringLiteral("shift+Tab")
                               << QStringList{QStringLiteral("upButton"),
                                              QStringLiteral("tileGrid"),
                                              QStringLiteral("searchField"),
                                              QStringLiteral("hiddenToggle"),
                                              QStringLiteral("fileList")};
}

void DemoXTest::tabCyclesThroughPanes()
{
    QFETCH(QString, key);
    QFETCH(QStringList, order);
    QVERIFY(focusFileList());
    for (const QString &expected : std::as_const(order)) {
        QVERIFY(keys({key}));
        QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), expected, uiTimeout);
    }
}

void DemoXTest::returnOpensFolderAndBackspaceReturns()
{
    QVERIFY(selectFile(QStringLiteral("Folder")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_files + QStringLiteral("/Folder")), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(QStringLiteral("inside.txt")), 0, uiTimeout);

    QVERIFY(keys({QStringLiteral("BackSpace")}));
    // Back where it was: the path as written, and the folder just left highlighted.
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_files), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 6, uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(item("fileList")->property("currentIndex").toInt(), fileRow(QStringLiteral("Folder")), uiTimeout);
    QCOMPARE(item("pathLabel")->property("text").toString(), m_files);
}

void DemoXTest::upReachesTheRoot()
{
    QVERIFY(focusFileList());
    const QStringList names = m_files.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = m_files;
    for (int step = 0; step < names.size(); ++step) {
        const QString left = path.section(QLatin1Char('/'), -1);
        path = path.section(QLatin1Char('/'), 0, -2);
        QVERIFY(keys({QStringLiteral("BackSpace")}));
        const QUrl expected = QUrl::fromLocalFile(path.isEmpty() ? QStringLiteral("/") : path);
        QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), expected, uiTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(fileRow(left) >= 0, uiTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(item("fileList")->property("currentIndex").toInt(), fileRow(left), uiTimeout);
        QCOMPARE(item("pathLabel")->property("text").toString(), expected.toLocalFile());
    }
    QCOMPARE(m_filesPane->property("folder").toUrl(), QUrl(QStringLiteral("file:///")));
    QVERIFY(!item("upButton")->isEnabled());
    QVERIFY(showFolder(m_files));
}

void DemoXTest::parentUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parent");
    QTest::newRow("local") << "file:///tmp/a/b"
                           << "file:///tmp/a";
    QTest::newRow("local, trailing slash") << "file:///tmp/a/"
                                           << "file:///tmp";
    QTest::newRow("below the root") << "file:///tmp"
                                    << "file:///";
    QTest::newRow("local root") << "file:///"
                                << "";
    QTest::newRow("encoded") << "file:///a%20b/c%26d"
                             << "file:///a%20b";
    QTest::newRow("remote") << "sftp://user@host:2222/srv/data/"
                            << "sftp://user@host:2222/srv";
    QTest::newRow("remote below the top") << "sftp://host/srv"
                                          << "sftp://host/";
    QTest::newRow("remote top") << "sftp://host/"
                                << "";
    QTest::newRow("remote top without path") << "sftp://host"
                                             << "";
    QTest::newRow("query and fragment dropped") << "smb://server/share/dir?x=1#y"
                                                << "smb://server/share";
    QTest::newRow("no authority") << "trash:/folder"
                                  << "trash:/";
    QTest::newRow("not a URL") << ""
                               << "";
}

void DemoXTest::parentUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, parent);
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(m_filesPane, "parentUrl", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, url)));
    QCOMPARE(result.toString(), parent);
}

void DemoXTest::menuKeyMovesFileToTrash_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("Menu") << QStringLiteral("Menu") << QStringLiteral("trash-me.txt");
    QTest::newRow("Shift+F10") << QStringLiteral("shift+F10") << QStringLiteral("trash-me-too.txt");
}

void DemoXTest::menuKeyMovesFileToTrash()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QVERIFY(selectFile(name));
    QVERIFY(keys({key}));
    auto *menu = m_window->findChild<QObject *>(QStringLiteral("contextMenu"));
    QVERIFY(menu);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), uiTimeout);

    // Down through the menu until the entry is the current one, as a person reads it.
    const auto currentText = [menu] {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, menu->property("currentIndex").toInt()));
        return entry ? entry->property("text").toString() : QString();
    };
    for (int i = 0; i < 8 && currentText() != QLatin1String("Move to Trash"); ++i) {
        const int before = menu->property("currentIndex").toInt();
        QVERIFY(keys({QStringLiteral("Down")}));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("currentIndex").toInt() != before, uiTimeout);
    }
    QCOMPARE(currentText(), QStringLiteral("Move to Trash"));
    QVERIFY(keys({QStringLiteral("Return")}));

    const QString trashed = TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trashed), uiTimeout);
    QVERIFY(!QFile::exists(m_files + QLatin1Char('/') + name));
    QCOMPARE(readFile(trashed), name + QLatin1Char('\n'));
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(name), -1, uiTimeout);
    QCOMPARE(focusName(m_window), QStringLiteral("fileList"));
    QVERIFY(m_watchdog.takeClosed().isEmpty());
}

void DemoXTest::returnInSearchLaunchesFirstMatch()
{
    QFile::remove(m_marker);
    QVERIFY(focusFileList());
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("hiddenToggle"), uiTimeout);
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    QVERIFY(typeText(QStringLiteral("corvantamarker")));
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(item("searchField")->property("text").toString(), QStringLiteral("corvantamarker"), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);

    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Alpha\n"), uiTimeout);
    QCOMPARE(focusName(m_window), QStringLiteral("searchField"));
}

void DemoXTest::arrowsAndReturnLaunchTiles()
{
    QFile::remove(m_marker);
    QQuickItem *search = item("searchField");
    search->forceActiveFocus();
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), QStringLiteral("corvantamarker"), uiTimeout);
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);

    QVERIFY(keys({QStringLiteral("Down")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("tileGrid"), uiTimeout);
    QCOMPARE(grid->property("currentIndex").toInt(), 0);
    QVERIFY(keys({QStringLiteral("Right")}));
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("currentIndex").toInt(), 1, uiTimeout);
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Beta\n"), uiTimeout);
    QVERIFY(keys({QStringLiteral("End"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Beta\nGamma\n"), uiTimeout);
    QVERIFY(keys({QStringLiteral("Home")}));
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("currentIndex").toInt(), 0, uiTimeout);
}

void DemoXTest::ampersandNameShownAsWritten_data()
{
    QTest::addColumn<bool>("tile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mnemonicText");
    QTest::newRow("file row") << false << QStringLiteral("a&b <c>.txt") << QStringLiteral("ab <c>.txt");
    QTest::newRow("application tile") << true << QStringLiteral("Fixture Marker B&eta") << QStringLiteral("Fixture Marker Beta");
}

void DemoXTest::ampersandNameShownAsWritten()
{
    QFETCH(bool, tile);
    QFETCH(QString, name);
    QFETCH(QString, mnemonicText);
    QQuickItem *delegate = nullptr;
    QColor background;
    if (tile) {
        QQuickItem *grid = item("tileGrid");
        QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, 1));
        QVERIFY(delegate);
        background = delegate->property("backgroundColor").value<QColor>();
    } else {
        // Another row is the current one, so that the row is drawn on the plain base colour.
        QVERIFY(selectFile(QStringLiteral("notes.txt")));
        delegate = fileDelegate(name);
        QVERIFY(delegate);
        background = delegate->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    }
    auto *label = delegate->property("nameLabel").value<QQuickItem *>();
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), name);

    // Beside the row, the name drawn by a plain-text label and the text a mnemonic would leave:
    // the row's pixels must match the first and differ from the second.
    QQmlComponent component(m_demo->engine());
    component.setData(
        "import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
        "Rectangle { property alias text: label.text; property alias label: label; width: label.implicitWidth + 8; height: label.implicitHeight + 8\n"
        "  Label { id: label; x: 4; y: 4; textFormat: Text.PlainText } }",
        QUrl());
    QQuickItem *contentItem = m_window->contentItem();
    std::unique_ptr<QQuickItem> references[2];
    const QString texts[2] = {name, mnemonicText};
    for (int i = 0; i < 2; ++i) {
        references[i].reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(references[i], qPrintable(component.errorString()));
        references[i]->setParentItem(contentItem);
        references[i]->setProperty("color", background);
        references[i]->setProperty("text", texts[i]);
        auto *referenceLabel = references[i]->property("label").value<QQuickItem *>();
        referenceLabel->setProperty("font", label->property("font"));
        referenceLabel->setProperty("color", label->property("color"));
        references[i]->setZ(1000);
        references[i]->setPosition(QPointF(contentItem->width() / 2 + 10, 10 + i * 60));
    }
    // grabWindow() lays out and draws a fresh frame with the references in it.
    const QImage screen = m_window->grabWindow();
    QVERIFY(!screen.isNull());
    const QImage row = ink(screen, sceneRect(label), background.rgb());
    const QImage written = ink(screen, sceneRect(references[0].get()), background.rgb());
    const QImage mnemonic = ink(screen, sceneRect(references[1].get()), background.rgb());
    QVERIFY(!row.isNull());
    QVERIFY2(inkDifference(written, mnemonic) > 0.05, "the references do not tell the two renderings apart");
    QVERIFY2(inkDifference(row, written) < 0.02,
             qPrintable(QStringLiteral("row ink %1x%2, written %3x%4, differing %5")
                            .arg(row.width())
                            .arg(row.height())
                            .arg(written.width())
                            .arg(written.height())
                            .arg(inkDifference(row, written))));
}

void DemoXTest::tilesTintedHonestly()
{
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);
    const QPalette palette = grid->property("palette").value<QPalette>();
    const auto tile = [grid](int row) {
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row));
        return delegate;
    };
    for (int row = 0; row < 3; ++row) {
        QVERIFY(tile(row));
    }
    const QColor red = tile(0)->property("backgroundColor").value<QColor>();
    // Red icon: a red wash; no icon and a black icon: the neutral button colour.
    QVERIFY2(std::abs(red.hslHueF() * 360) < 3, qPrintable(red.name()));
    QVERIFY(red.hslSaturationF() >= 0.4);
    QCOMPARE(tile(1)->property("backgroundColor").value<QColor>(), palette.color(QPalette::Button));
    QCOMPARE(tile(2)->property("backgroundColor").value<QColor>(), palette.color(QPalette::Button));
    for (int row = 0; row < 3; ++row) {
        const QColor background = tile(row)->property("backgroundColor").value<QColor>();
        QVERIFY(TileTint::contrastRatio(background, palette.color(QPalette::ButtonText)) >= 4.5);
    }
}

void DemoXTest::minimumSizeKeepsBothPanesUsable()
{
    const QSize minimum = m_window->minimumSize();
    QVERIFY(minimum.width() >= 400 && minimum.width() <= 640);
    QVERIFY(minimum.height() >= 300 && minimum.height() <= 480);
    // The window manager keeps the window at its minimum when asked for less.
    QVERIFY(xdotool({QStringLiteral("windowsize"), QString::number(m_window->winId()), QStringLiteral("200"), QStringLiteral("150")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), minimum, uiTimeout);

    const QRectF window(QPointF(0, 0), m_window->size());
    const auto shown = [&window](QQuickItem *visible) {
        return visible && visible->isVisible() && window.contains(visible->mapRectToScene(QRectF(0, 0, visible->width(), visible->height())));
    };
    // The layouts follow the new size at the next frame.
    QTRY_VERIFY_WITH_TIMEOUT(shown(item("searchField")), uiTimeout);
    QVERIFY(shown(item("upButton")));
    QQuickItem *search = item("searchField");
    QVERIFY(search->width() >= 150);
    QQuickItem *grid = item("tileGrid");
    QQuickItem *firstTile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, firstTile), Q_ARG(int, 0));
    QVERIFY(firstTile);
    QVERIFY(shown(firstTile));
    QVERIFY(grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()))
                .intersects(firstTile->mapRectToScene(QRectF(0, 0, firstTile->width(), firstTile->height()))));
    QQuickItem *list = item("fileList");
    QQuickItem *row = fileDelegate(QStringLiteral("notes.txt"));
    QVERIFY(row);
    QVERIFY(list->height() >= 4 * row->height());

    // The long name is elided, and its tooltip shows it whole once its row is the current one.
    QVERIFY(selectFile(QString::fromLatin1(longName)));
    QQuickItem *delegate = fileDelegate(QString::fromLatin1(longName));
    QVERIFY(delegate);
    auto *label = delegate->property("nameLabel").value<QQuickItem *>();
    QVERIFY(label);
    QVERIFY(label->property("truncated").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(
        [delegate] {
            const auto tips = delegate->findChildren<QObject *>();
            for (const QObject *object : tips) {
                if (object->inherits("QQuickToolTip") && object->property("visible").toBool()
                    && object->property("text").toString() == QLatin1String(longName)) {
                    return true;
                }
            }
            return false;
        }(),
        uiTimeout);
}

void DemoXTest::sortedFoldersFirstWithCount()
{
    QVERIFY(showFolder(m_view));
    // Folders first, then files; names in natural order, case ignored; no dot file.
    QCOMPARE(shownNames(),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("Beta.txt"), QStringLiteral("file2.txt"), QStringLiteral("file10.txt")}));
    QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("5 items"), uiTimeout);
    QVERIFY(!item("statusLabel")->isVisible());
}

void DemoXTest::hiddenToggleByKeyboard()
{
    QVERIFY(showFolder(m_view));
    QQuickItem *toggle = item("hiddenToggle");
    QVERIFY(toggle);
    QVERIFY(!toggle->property("checked").toBool());
    QVERIFY(focusFileList());
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("hiddenToggle"), uiTimeout);

    QVERIFY(keys({QStringLiteral("space")}));
    QTRY_VERIFY_WITH_TIMEOUT(fileRow(QStringLiteral(".dotfile.txt")) >= 0, uiTimeout);
    QVERIFY(toggle->property("checked").toBool());
    QCOMPARE(filesModel()->rowCount(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("6 items"), uiTimeout);
    // Still folders first.
    QCOMPARE(shownNames().mid(0, 2), (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta")}));

    QVERIFY(keys({QStringLiteral("space")}));
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(QStringLiteral(".dotfile.txt")), -1, uiTimeout);
    QVERIFY(!toggle->property("checked").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("5 items"), uiTimeout);
    QCOMPARE(focusName(m_window), QStringLiteral("hiddenToggle"));
}

void DemoXTest::messageLineInsteadOfBox_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<QString>("message");

    const QString root = TestSandbox::current()->root();
    const QString missing = root + QStringLiteral("/no-such-folder");
    const QString deleted = root + QStringLiteral("/deleted-while-shown");
    const QString empty = root + QStringLiteral("/empty");
    QTest::newRow("missing folder") << missing << false << QStringLiteral("The file or folder %1 does not exist.").arg(missing);
    QTest::newRow("shown folder deleted") << deleted << true << QStringLiteral("The file or folder %1 does not exist.").arg(deleted);
    QTest::newRow("empty folder") << empty << false << QStringLiteral("This folder is empty");
}

void DemoXTest::messageLineInsteadOfBox()
{
    QFETCH(QString, folder);
    QFETCH(bool, deleteShown);
    QFETCH(QString, message);
    QQuickItem *status = item("statusLabel");
    QVERIFY(status);
    if (message == QLatin1String("This folder is empty")) {
        QVERIFY(QDir().mkpath(folder));
    }
    if (deleteShown) {
        QVERIFY(writeFile(folder + QStringLiteral("/shown.txt"), "shown\n"));
        QVERIFY(showFolder(folder));
        QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("1 item"), uiTimeout);
        QVERIFY(!status->isVisible());
        QVERIFY(QDir(folder).removeRecursively());
    } else {
        m_filesPane->setProperty("folder", QUrl::fromLocalFile(folder));
    }
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(), message, uiTimeout);
    QVERIFY(status->isVisible());
    QCOMPARE(filesModel()->rowCount(), 0);

    // KIO queues its error box after the job's end: give one the time to show, in an event
    // loop of this test's own (QTest's waits would end the job before its box).
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (!m_watchdog.closed().isEmpty()) {
            loop.quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(m_watchdog.takeClosed().isEmpty());
    QVERIFY(showFolder(m_files));
}

void DemoXTest::searchFindsWhatIsMeant_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("marker");
    QTest::newRow("accents ignored") << QStringLiteral("touche") << QStringLiteral("Touché Typing") << QStringLiteral("touche");
    QTest::newRow("words in the name") << QStringLiteral("edit text") << QStringLiteral("Text Editor") << QStringLiteral("texteditor");
    QTest::newRow("words in any order") << QStringLiteral("editor text") << QStringLiteral("Text Editor") << QStringLiteral("texteditor");
}

void DemoXTest::searchFindsWhatIsMeant()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, marker);
    QFile::remove(m_marker);
    QQuickItem *search = item("searchField");
    search->forceActiveFocus();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), QString(), uiTimeout);
    QVERIFY(typeText(text));
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), text, uiTimeout);

    QQuickItem *grid = item("tileGrid");
    const auto tileName = [grid](int row) {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        auto *label = tile ? tile->property("nameLabel").value<QQuickItem *>() : nullptr;
        return label ? label->property("text").toString() : QString();
    };
    // Its rival is shown too, after it.
    QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() >= 2, uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(tileName(0), first, uiTimeout);

    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), marker + QLatin1Char('\n'), uiTimeout);
}

void DemoXTest::cleanupTestCase()
{
    // Whatever the keys did, the QML engine had nothing to complain about.
    QVERIFY(m_demo);
    QCOMPARE(m_demo->warningCount(), 0);
}

int main(int argc, char **argv)
{
    TestSandbox sandbox;
    XSession session;
    if (!session.isValid()) {
        std::fprintf(stderr, "demoxtest: %s\n", qPrintable(session.error()));
        return 1;
    }
    QApplication app(argc, argv);
    DemoXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "demoxtest.moc"
