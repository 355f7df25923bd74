// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The demo's window in a real X server with a window manager, driven by real key events
// (xdotool's XTEST input), as a person at the keyboard uses it.

#include "demowindow.h"
#include "modalwatchdog.h"
#include "testsandbox.h"
#include "xsession.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <KProtocolInfo>

#include <QKeyEvent>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// Milliseconds. This is an upper bound and not a delay: the waits that use it return as soon as
// their condition holds, so a generous value costs time only when a test fails.
constexpr int uiTimeout = 20000;
// Milliseconds for one xdotool run, which includes the pauses between its keys: 100 keys at 40 ms
// take about 4 s of it.
constexpr int processTimeout = 30000;

// initTestCase() fills the pixmaps icon with this colour and pixmapsIconDrawn() looks for it on
// the screen.
constexpr QRgb pixmapColour = 0xff2846dc;

// Plain ASCII, so that the Latin-1 conversions used with it give the same name that is on disk.
const char longName[] = "a name far too long to be shown whole in the narrowest file pane.txt";

// WCAG 2 relative luminance: the sRGB channels linearised, weighted 0.2126, 0.7152, 0.0722.
qreal relativeLuminance(const QColor &colour)
{
    // Takes a channel from 0 to 1. Very dark values follow a straight line and the rest a power
    // curve; 0 stays 0 and 1 stays 1.
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black has luminance 0 and white 1.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), lighter over darker: 1 to 21.
qreal contrastRatio(const QColor &a, const QColor &b)
{
    // The order of the arguments does not matter. Luminances 0.25 and 0.05 give 0.30 / 0.10 = 3,
    // just the 3:1 that the icon test asks for.
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Parent folders are made as needed and an existing file is replaced. Without permissions the file
// keeps those it was created with.
bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return false;
    }
    // An empty set of flags means that nothing was asked for, which counts as success. The
    // permissions are set last, after the content has been accepted.
    return !permissions || file.setPermissions(permissions);
}

// A missing file reads as an empty string, so a test can poll the marker file before the launched
// script has created it.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs xdotool while this process goes on answering its window.
bool xdotool(const QStringList &arguments)
{
    // The window under test lives in this process. Blocking in waitForFinished() would keep it
    // from handling the very keys and clicks that xdotool sends, so an event loop runs instead.
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error but never finishes, so either signal has
    // to end the loop.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The loop is the timer's context object: if the process ends first, the timer goes away with
    // the loop and cannot fire into a destroyed object.
    QTimer::singleShot(processTimeout, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xdotool"), arguments);
    loop.exec();
    // Still running here means that the time ran out. The process is killed and waited for before
    // its QProcess is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Takes X keysym names, with chords joined by a plus sign as in "shift+Tab". One xdotool run sends
// the whole sequence in order; the events may still be on their way when it returns, so callers
// wait for their effect.
bool keys(const QStringList &names)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names);
}

// The text goes to whatever has the keyboard focus, so callers put the focus in place first.
bool typeText(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

// The named item that holds the keyboard focus, or the focus item's nearest named ancestor.
QString focusName(QQuickWindow *window)
{
    // The focus can sit on an unnamed inner part of a control; walking up the parents finds the
    // control that the QML names. Without a focus item, or without a named one above it, the
    // result is empty.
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
            // The largest difference of the three channels decides. On a white background a faint
            // edge pixel of grey 200 differs by 55 and is dropped, while grey 100 differs by 155
            // and counts as ink.
            const int difference =
                std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)), std::abs(qBlue(pixel) - qBlue(background))});
            const bool inked = difference > 96;
            mask.setPixel(x, y, inked ? 255 : 0);
            if (inked) {
                // The union with a one-pixel rectangle grows the box just enough to take in this
                // pixel.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return mask.copy(box);
}

// Looks at the pixel and its eight neighbours. Positions outside the mask are skipped, since
// inkDifference() asks about coordinates of the other mask, which may be a pixel larger.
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
    // Both directions are needed: comparing a with b alone would miss strokes that only b has.
    // With 100 inked pixels in a, 5 of them unmatched, and 95 matched ones in b, the result is 5 /
    // 195, about 0.026.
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
    // Two masks without ink count as entirely different, so a text that was not drawn cannot pass
    // as a match.
    return inked > 0 ? qreal(unmatched) / inked : 1;
}

// Rounds outwards, so an item at a fractional position is covered whole. Callers use the result as
// pixel coordinates in window grabs, which takes one scene unit to be one screen pixel.
QRect sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// What the X server shows of the window: the pixels a person sees, not a fresh rendering.
QImage screenPixels(QQuickWindow *window)
{
    // The grab can be a frame behind the item properties, so most callers repeat it until the
    // screen shows what they expect.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Compares channel by channel and ignores alpha. The small default tolerance absorbs rounding;
// callers pass a larger one to treat smoothed pixels as background.
bool nearColour(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The share of the region's pixels in the colour.
qreal colourShare(const QImage &screen, const QRect &region, QRgb colour)
{
    // The region is cut to the image, and the share is that of the part left. A region wholly
    // outside gives 0, which also avoids dividing by zero.
    const QRect inside = region & screen.rect();
    if (inside.isEmpty()) {
        return 0;
    }
    int matching = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            matching += nearColour(screen.pixel(x, y), colour) ? 1 : 0;
        }
    }
    return qreal(matching) / (inside.width() * inside.height());
}

// The most common colour of the pixels just around a region: what it is drawn on.
QRgb surroundingColour(const QImage &screen, const QRect &region)
{
    // Counts a ring two pixels wide: around a 24x24 icon that is 28 x 28 - 24 x 24 = 208 pixels. A
    // majority vote lets a few pixels of neighbouring text or borders do no harm.
    QHash<QRgb, int> counts;
    const QRect ring = region.adjusted(-2, -2, 2, 2);
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!region.contains(x, y) && screen.rect().contains(x, y)) {
                ++counts[screen.pixel(x, y)];
            }
        }
    }
    QRgb best = 0;
    // Starting below zero lets the first counted colour win. If no ring pixel lies inside the
    // image, the result stays 0.
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// How an icon stands out from what it is drawn on (WCAG 2's contrast ratio): the ratio that
// a tenth of its drawn pixels reach or exceed, so that smoothed edges do not count against
// it and a stray pixel does not count for it. 1 when nothing is drawn.
qreal iconContrast(const QImage &screen, const QRect &region)
{
    const QRgb background = surroundingColour(screen, region);
    QVector<qreal> ratios;
    const QRect inside = region & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            // Pixels within 8 of the background in all channels count as not drawn and are left
            // out of the ratios.
            if (!nearColour(pixel, background, 8)) {
                ratios.append(contrastRatio(QColor(pixel), QColor(background)));
            }
        }
    }
    // Fewer than eight differing pixels are taken for stray ones and not for an icon; the ratio 1
    // then fails any contrast check.
    if (ratios.size() < 8) {
        return 1;
    }
    // Sorted from highest to lowest, so the index is the rank. With 200 drawn pixels the entry at
    // index 20 is returned, and 21 pixels have that ratio or a higher one.
    std::sort(ratios.begin(), ratios.end(), std::greater<qreal>());
    return ratios.at(ratios.size() / 10);
}

// The icon images drawn inside an item (a button's, a menu entry's, a row's).
QList<QQuickItem *> iconImages(QQuickItem *item)
{
    // Walks the visual children at all depths, as the image sits some levels inside a control.
    QList<QQuickItem *> icons;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        // The class is private to Qt Quick Controls, so it is recognised by its name. An image
        // that is hidden or has no width draws nothing and is not counted.
        if (child->inherits("QQuickIconImage") && child->isVisible() && child->width() > 0) {
            icons.append(child);
        }
        icons.append(iconImages(child));
    }
    return icons;
}

// Notes when the window receives a key press: what a jump's time is counted from.
class KeyClock : public QObject
{
public:
    // Works as an event filter on the window and takes the Qt::Key value to wait for. Timing from
    // the arrival of the key leaves out the time xdotool needs to start.
    explicit KeyClock(int key)
        : m_key(key)
    {
    }

    bool pressed() const
    {
        return m_clock.isValid();
    }
    // Milliseconds since the key arrived; it has a meaning only once pressed() is true.
    qint64 elapsed() const
    {
        return m_clock.elapsed();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first press starts the clock, so a repeated key does not set the time back.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key && !m_clock.isValid()) {
            m_clock.start();
        }
        // The event is passed on, so the window handles the key as if nobody were listening.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_key;
    QElapsedTimer m_clock;
};
}

// Notes each value a QML property takes, from its change signal on.
class PropertyRecorder : public QObject
{
    Q_OBJECT

public:
    // The property is known only by name at run time, so the connection goes through the
    // meta-object system. The target is not owned and has to outlive the recorder.
    PropertyRecorder(QObject *target, const char *name)
        : m_target(target)
        , m_property(target->metaObject()->property(target->metaObject()->indexOfProperty(name)))
    {
        // The lookup needs the exact signature, so renaming the slot means changing this string
        // too.
        const int slot = metaObject()->indexOfSlot("changed()");
        // A property without a change signal cannot be followed. Tests check isConnected() first,
        // because an unconnected recorder would look like a property that never changed.
        m_connected = m_property.hasNotifySignal() && connect(target, m_property.notifySignal(), this, metaObject()->method(slot));
    }

    bool isConnected() const
    {
        return m_connected;
    }
    // The values in the order they were taken. The value the property had before the recorder was
    // made is not among them.
    QVariantList values() const
    {
        return m_values;
    }

private Q_SLOTS:
    void changed()
    {
        // Read during the signal, so a value that lasts a moment is kept, where polling could miss
        // it.
        m_values.append(m_property.read(m_target));
    }

private:
    QObject *m_target;
    QMetaProperty m_property;
    bool m_connected = false;
    QVariantList m_values;
};

// All tests share the one window that initTestCase() opens, and QTest runs the slots in the order
// declared here. Some build on what an earlier one left behind, such as the search text, the sort
// order, the window size or the files already in the trash, so moving a slot or running it alone
// can change its result.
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
    void menuOpensAfterItsRowIsGone();
    void bigFolderOpensAtFirstRow();
    void chosenRowKeptWhileListing();
    void jumpsArriveAtOnce_data();
    void jumpsArriveAtOnce();
    void currentRowShownAfterGoingUp_data();
    void currentRowShownAfterGoingUp();
    void emptySearchLaunchesNothing_data();
    void emptySearchLaunchesNothing();
    void iconsAndMenuStandApart();
    void pixmapsIconDrawn();
    void namesOnOneLineBesideTheirIcon_data();
    void namesOnOneLineBesideTheirIcon();
    void linksMarked();
    void sortMenuOrders_data();
    void sortMenuOrders();
    void typeToFind();
    void tileGridCentred();
    void failingLaunchIsShown_data();
    void failingLaunchIsShown();
    void launchShowsBusyUntilStarted();
    void applicationsInReadingOrder();
    void folderWithImageShowsPreviews();
    void maximisedWindowWidensFilePane();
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
    QQuickItem *rowDelegate(int row) const;
    bool rowShownAsCurrent(int row) const;
    bool enterFolder(const QString &name);
    bool clickAt(QQuickItem *target, int button);
    bool waitWithoutQuitting(int milliseconds, const std::function<bool()> &stop);
    bool makeManyFolders();
    bool resizeWindow(const QSize &size);
    bool search(const QString &text);

    // Owns the window; m_window and m_filesPane are plain pointers into it and are valid only
    // while it lives.
    std::unique_ptr<DemoWindow> m_demo;
    QQuickWindow *m_window = nullptr;
    QObject *m_filesPane = nullptr;
    // Collects the message boxes that came up. Tests expect its list to be empty where errors
    // belong in the window itself.
    ModalWatchdog m_watchdog;
    // The main fixture folder. It starts with six rows and loses two in the trash test, so later
    // tests look rows up by name.
    QString m_files;
    QString m_view;
    // The launched scripts append a word here. Tests remove it before a launch, so that its
    // content tells what was started since.
    QString m_marker;
    // Empty until makeManyFolders() has made everything, which is how that function knows whether
    // its work is done.
    QString m_many;
    // The folder with 20,000 files, which is itself one of the entries of m_many.
    QString m_big;
    QString m_names;
    QString m_sorted;
    QString m_images;
};

// Finds an item by its objectName and gives null when there is none. Renaming an object in the QML
// therefore breaks the tests that ask for it here.
QQuickItem *DemoXTest::item(const char *name) const
{
    return m_window->findChild<QQuickItem *>(QLatin1String(name));
}

QAbstractItemModel *DemoXTest::filesModel() const
{
    return m_window->property("filesModel").value<QAbstractItemModel *>();
}

// Searches from the top on every call, as rows move whenever the folder is sorted or its listing
// goes on. The result is -1 when the name is not listed, which tests also use to wait for an entry
// to disappear.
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

// The list creates items only for rows in or near its visible part, so the result can be null for
// a row the model does have. Callers select a nearby row or check the pointer.
QQuickItem *DemoXTest::fileDelegate(const QString &name) const
{
    QQuickItem *list = item("fileList");
    QQuickItem *delegate = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, fileRow(name)));
    return delegate;
}

bool DemoXTest::showFolder(const QString &path)
{
    // The listing that this starts runs in the background; the rest of the function waits for its
    // end. The expected count leaves out dot files, so the hidden toggle must be off when this is
    // called.
    m_filesPane->setProperty("folder", QUrl::fromLocalFile(path));
    // QDir::System counts broken links too, which the listing shows.
    const int expected = int(QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    // Listed to the end (Ready), with the current row placed: the pane places it (in a folder
    // with rows) once the view has taken in the last rows, which may come with the status.
    return QTest::qWaitFor(
        [this, expected] {
            // The right number of rows alone is not enough: the old folder might have as many, and
            // a finished listing may not have its current row yet. An empty folder has no row to
            // place and skips the last condition.
            return filesModel()->rowCount() == expected && filesModel()->property("status").toInt() == 2
                && (expected == 0 || !m_filesPane->property("placing").toBool());
        },
        uiTimeout);
}

bool DemoXTest::focusFileList()
{
    // The call into QML is direct, so the focus can be checked at once without waiting.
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

// Null for a row that has no item at the moment, as happens with rows far from the visible part of
// the list.
QQuickItem *DemoXTest::rowDelegate(int row) const
{
    QQuickItem *delegate = nullptr;
    QMetaObject::invokeMethod(item("fileList"), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row));
    return delegate;
}

// Whether the screen shows the row whole inside the list, painted as the current row.
bool DemoXTest::rowShownAsCurrent(int row) const
{
    QQuickItem *list = item("fileList");
    // Checks from cheap to costly: the index, then the geometry, then the colours, and the screen
    // grab last. This runs again and again inside waits.
    if (list->property("currentIndex").toInt() != row) {
        return false;
    }
    QQuickItem *delegate = rowDelegate(row);
    // The row must lie wholly inside the list; one that is half scrolled out does not count as
    // shown.
    if (!delegate || !delegate->isVisible() || !sceneRect(list).contains(sceneRect(delegate))) {
        return false;
    }
    const QColor current = delegate->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    const QColor base = list->property("palette").value<QPalette>().color(QPalette::Base);
    // If the current row had the same colour as the others, finding that colour on the screen
    // would prove nothing.
    if (current == base) {
        return false;
    }
    // Name, icon and size take up part of the row, so 30 percent of its area in the background
    // colour is enough.
    return colourShare(screenPixels(m_window), sceneRect(delegate), current.rgb()) > 0.3;
}

// As a person does: the row made current, then Return.
bool DemoXTest::enterFolder(const QString &name)
{
    const int row = fileRow(name);
    if (row < 0 || !focusFileList()) {
        return false;
    }
    // Set directly and not by Down presses as in selectFile(): row 150 would take 150 keys, some 6
    // seconds.
    item("fileList")->setProperty("currentIndex", row);
    const QUrl target = QUrl::fromLocalFile(m_filesPane->property("folder").toUrl().toLocalFile() + QLatin1Char('/') + name);
    // Returns once the pane has the new folder, which can be before its rows are listed. Callers
    // wait for the rows they need.
    return keys({QStringLiteral("Return")})
        && QTest::qWaitFor(
               [this, target] {
                   return m_filesPane->property("folder").toUrl() == target;
               },
               uiTimeout);
}

// Buttons have X's numbers: 1 is the left one and 3 the right one. The pointer stays where it
// clicked, so tests move it away afterwards where a hovered item would disturb the next check.
bool DemoXTest::clickAt(QQuickItem *target, int button)
{
    const QPoint centre = sceneRect(target).center();
    return xdotool({QStringLiteral("mousemove"),
                    QStringLiteral("--window"),
                    QString::number(m_window->winId()),
                    QString::number(centre.x()),
                    QString::number(centre.y()),
                    QStringLiteral("click"),
                    QString::number(button)});
}

// Waits in an event loop of its own, which (unlike QTest's waits) runs no deferred deletes.
bool DemoXTest::waitWithoutQuitting(int milliseconds, const std::function<bool()> &stop)
{
    // Returns true as soon as the condition holds and false when the time is up. Tests that expect
    // nothing to happen therefore negate the result and always wait the full time.
    QEventLoop loop;
    QTimer poll;
    bool stopped = false;
    // The flag tells the two ways out of the loop apart; the time-out below quits the same loop
    // without setting it.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (stop()) {
            stopped = true;
            loop.quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return stopped;
}

// As a person does: to the top of the list, then down to the row.
bool DemoXTest::selectFile(const QString &name)
{
    const int row = fileRow(name);
    if (row < 0 || !focusFileList()) {
        return false;
    }
    // For row 3 this sends Home and three Downs. Starting from the top makes the result
    // independent of the row that was current before.
    QStringList presses{QStringLiteral("Home")};
    for (int i = 0; i < row; ++i) {
        presses.append(QStringLiteral("Down"));
    }
    if (!keys(presses)) {
        return false;
    }
    QQuickItem *list = item("fileList");
    // xdotool may be done before the last key has been handled, so the index is waited for.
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
        // The content is the file's own name and a newline, which lets menuKeyMovesFileToTrash()
        // verify that the right file arrived in the trash. The first name also creates the folder
        // it lies in.
        QVERIFY(writeFile(files.filePath(name), name.toUtf8() + '\n'));
    }

    // A folder to sort, with a dot file; outside the main fixture folder, whose rows are counted.
    m_view = sandbox->root() + QStringLiteral("/view");
    for (const QString &name : {QStringLiteral("file10.txt"),
                                QStringLiteral("file2.txt"),
                                QStringLiteral("Beta.txt"),
                                QStringLiteral(".dotfile.txt"),
                                QStringLiteral("Zeta/z.txt"),
                                QStringLiteral("alpha/a.txt")}) {
        QVERIFY(writeFile(m_view + QLatin1Char('/') + name, name.toUtf8() + '\n'));
    }

    // Names that draw differently, and links, one of them broken.
    m_names = sandbox->root() + QStringLiteral("/names");
    for (const QString &name :
         {QStringLiteral("plain.txt"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd.txt"), QStringLiteral("two\nlines.txt")}) {
        QVERIFY(writeFile(m_names + QLatin1Char('/') + name, "name\n"));
    }
    // The link targets are relative and so are resolved from the folder of the link. No file
    // called missing.txt is made there, which is what breaks the second link.
    QVERIFY(QFile::link(QStringLiteral("plain.txt"), m_names + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(QStringLiteral("missing.txt"), m_names + QStringLiteral("/broken link.txt")));

    // Files that each sort order puts in another order: name, modification time, size, type.
    m_sorted = sandbox->root() + QStringLiteral("/sorted");
    // No two orders agree. By name it is alpha, beta, gamma; by date alpha, gamma, beta (2020,
    // 2022, 2024); by size beta, gamma, alpha (10, 20, 30 bytes). A menu entry that sorts by the
    // wrong column is thus noticed.
    const struct {
        const char *name;
        int size;
        int year;
    } sorted[] = {{"alpha.txt", 30, 2020}, {"beta.png", 10, 2024}, {"gamma.html", 20, 2022}};
    for (const auto &entry : sorted) {
        const QString path = m_sorted + QLatin1Char('/') + QLatin1String(entry.name);
        QVERIFY(writeFile(path, QByteArray(entry.size, 'x')));
        QFile file(path);
        // Setting a file time needs an open file. This comes after the content is written, as
        // writing would set the modification time to now.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(entry.year, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }

    // Applications that write a word into a marker file, one with a red icon, one with none
    // and one with a black icon; KService reads them on first use, below.
    m_marker = sandbox->root() + QStringLiteral("/launched.txt");
    const QString mark = sandbox->root() + QStringLiteral("/mark.sh");
    // The script appends, so two launches leave two lines and a program started twice by mistake
    // shows up. It needs the execute permission to be started from the Exec line.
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
        // The name is what the user sees; the marker is the plain word used for the file name and
        // for the line that the script writes. They differ for "B&eta", whose marker is "Beta".
        const char *name;
        const char *marker;
        const char *icon;
    } apps[] = {{"Alpha", "Alpha", "Icon=corvanta-fixture-red\n"}, {"B&eta", "Beta", ""}, {"Gamma", "Gamma", "Icon=corvanta-fixture-black\n"}};
    // The shared keyword makes a search for "corvantamarker" find these three, by name in the
    // order Alpha, B&eta, Gamma. Tests rely on them as tiles 0, 1 and 2.
    for (const auto &app : apps) {
        QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-") + QString::fromLatin1(app.marker).toLower() + QStringLiteral(".desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\nName=Fixture Marker ") + app.name + "\nKeywords=corvantamarker;\n" + app.icon
                              + "Exec=" + QFile::encodeName(mark) + ' ' + app.marker + "\n"));
    }
    // For the search as a person types it: each sought one has a rival that sorts before it by
    // name and matches more weakly (a keyword, or the words only in its description), as text
    // editors describe themselves ("Edit text files").
    const struct {
        // The file part also serves as the script's argument, so the marker file names the entry
        // that was launched. The data rows of searchFindsWhatIsMeant() expect these words.
        const char *file;
        const char *entry;
    } searched[] = {
        {"touche", "Name=Touché Typing\nComment=Learn to type\n"},
        {"keys", "Name=Fixture Keys\nComment=Key bindings\nKeywords=touche;\n"},
        {"texteditor", "Name=Text Editor\nComment=Edit text files\n"},
        {"notes", "Name=Fixture Notes\nComment=A notes editor for plain text\n"},
    };
    // First by name of all: what Return in an empty search field would start.
    QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-aardvark.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Aardvark First Fixture\nExec=" + QFile::encodeName(mark) + " aardvark\n"));
    // A terminal program, with no terminal configured: its start fails.
    QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-terminal.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Fixture Terminal\nKeywords=corvantaterminal;\nTerminal=true\nExec=" + QFile::encodeName(mark)
                          + " terminal\n"));
    // A program that is not there: KIO cannot start it.
    QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-missing.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Fixture Missing\nKeywords=corvantamissing;\nExec=" + QFile::encodeName(sandbox->root())
                          + "/no-such-program missing\n"));
    // Names that a byte order, or one of case and accents, would put elsewhere: in reading
    // order they are Ångström, Galculator, GNU, GVim, mtPaint, Zathura.
    for (const char *name : {"Zathura", "mtPaint", "GVim", "GNU", "Galculator", "\xc3\x85ngstr\xc3\xb6m"}) {
        // Only the name of the desktop file is altered; its Name line keeps the accents and
        // capitals whose sorting is tested.
        const QByteArray file = QByteArray(name).toLower().replace("\xc3\x85", "a").replace("\xc3\xb6", "o");
        QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-order-") + QString::fromLatin1(file) + QStringLiteral(".desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\nName=") + name + " Order Fixture\nExec=" + QFile::encodeName(mark) + " order\n"));
    }
    // An icon found only among the unthemed pixmaps, as some distributions' programs install theirs.
    QImage pixmap(48, 48, QImage::Format_ARGB32);
    pixmap.fill(QColor::fromRgba(pixmapColour));
    // This folder lies beside the icon themes and not inside one, so a lookup that asks only the
    // theme would not find the icon.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/pixmaps")));
    QVERIFY(pixmap.save(data + QStringLiteral("/pixmaps/corvanta-fixture-pixmap.png")));
    QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-pixmap.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Fixture Pixmap\nKeywords=corvantapixmap;\nIcon=corvanta-fixture-pixmap\nExec="
                          + QFile::encodeName(mark) + " pixmap\n"));
    for (const auto &app : searched) {
        QVERIFY(writeFile(data + QStringLiteral("/applications/fixture-") + QLatin1String(app.file) + QStringLiteral(".desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\n") + app.entry + "Exec=" + QFile::encodeName(mark) + ' ' + app.file + "\n"));
    }

    // A folder with a picture (4:1) and a text file, for the previews.
    m_images = sandbox->root() + QStringLiteral("/images");
    QVERIFY(QDir().mkpath(m_images));
    // Four times as wide as high: fitted into a row's 24x24 box it becomes 24x6, which the preview
    // test expects. The test also looks for this green on the screen.
    QImage wide(192, 48, QImage::Format_RGB32);
    wide.fill(QColor(0x20, 0xc0, 0x40));
    QVERIFY(wide.save(m_images + QStringLiteral("/wide.png")));
    QVERIFY(writeFile(m_images + QStringLiteral("/words.txt"), "words\n"));
    // A folder with a picture in it gives a preview of the folder something to show; its row is
    // still expected to keep the plain icon.
    QVERIFY(QDir().mkpath(m_images + QStringLiteral("/album")));
    QVERIFY(wide.save(m_images + QStringLiteral("/album/inside.png")));

    // The demo is loaded after all fixtures above are on disk, so neither the first listing nor
    // the first reading of the applications can miss one.
    DemoWindow::prepareApplication();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->load(QUrl::fromLocalFile(m_files), QString()));
    m_window = m_demo->window();
    m_filesPane = m_window->findChild<QObject *>(QStringLiteral("filesPane"));
    QVERIFY(m_filesPane);
    // Focus, key events and screen grabs all need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window, uiTimeout));
    // The pointer rests outside the window, so that nothing shows as hovered.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    // xdotool waits for the window manager to make the window active. Qt hears of it by its own
    // event, hence the second wait below; keys sent earlier could go nowhere.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isActive(), uiTimeout);
    // Folder, the name with the ampersand, notes.txt, the two files for the trash and the long
    // name make six rows.
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 6, uiTimeout);
    // main() has written the dark scheme for this session before the application was created; here
    // its arrival in the QML palette is verified.
    if (qgetenv("DEMOXTEST_SESSION") == "kde-dark") {
        // The platform theme gave the dark colour scheme: otherwise nothing here is tested.
        const QPalette palette = m_filesPane->property("palette").value<QPalette>();
        QVERIFY2(palette.color(QPalette::Base).lightnessF() < 0.3, qPrintable(palette.color(QPalette::Base).name()));
        QVERIFY(palette.color(QPalette::Window).lightnessF() < 0.3);
    }
}

// Has to be the first test: later ones move the focus and the current row, and then the state the
// window starts in could no longer be seen.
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

// Both sequences start from the file list and end there after a full round; the second is the
// first one backwards.
void DemoXTest::tabCyclesThroughPanes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Tab") << QStringLiteral("Tab")
                         << QStringList{QStringLiteral("hiddenToggle"),
                                        QStringLiteral("searchField"),
                                        QStringLiteral("tileGrid"),
                                        QStringLiteral("upButton"),
                                        QStringLiteral("sortButton"),
                                        QStringLiteral("fileList")};
    QTest::newRow("Shift+Tab") << QStringLiteral("shift+Tab")
                               << QStringList{QStringLiteral("sortButton"),
                                              QStringLiteral("upButton"),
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
        // One key at a time, waiting for the focus in between, so a failure names the stop that is
        // wrong.
        QVERIFY(keys({key}));
        QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), expected, uiTimeout);
    }
}

void DemoXTest::returnOpensFolderAndBackspaceReturns()
{
    QVERIFY(selectFile(QStringLiteral("Folder")));
    QVERIFY(keys({QStringLiteral("Return")}));
    // The URL changes first and the rows follow, so the listing is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_files + QStringLiteral("/Folder")), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(QStringLiteral("inside.txt")), 0, uiTimeout);

    QVERIFY(keys({QStringLiteral("BackSpace")}));
    // Back where it was: the path as written, and the folder just left highlighted.
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_files), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 6, uiTimeout);
    // The current row can be set only when the folder is listed again, so the comparison is
    // repeated until both sides agree.
    QTRY_COMPARE_WITH_TIMEOUT(item("fileList")->property("currentIndex").toInt(), fileRow(QStringLiteral("Folder")), uiTimeout);
    QCOMPARE(item("pathLabel")->property("text").toString(), m_files);
}

void DemoXTest::upReachesTheRoot()
{
    QVERIFY(focusFileList());
    // The number of path components is the number of times BackSpace has to be pressed.
    const QStringList names = m_files.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = m_files;
    for (int step = 0; step < names.size(); ++step) {
        // For "/tmp/box/files" the name left is "files" and the path becomes "/tmp/box". At the
        // last step "/tmp" leaves an empty path, which stands for the root.
        const QString left = path.section(QLatin1Char('/'), -1);
        path = path.section(QLatin1Char('/'), 0, -2);
        QVERIFY(keys({QStringLiteral("BackSpace")}));
        const QUrl expected = QUrl::fromLocalFile(path.isEmpty() ? QStringLiteral("/") : path);
        QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), expected, uiTimeout);
        // The folder just left must be listed before its row can be compared: while it is missing,
        // fileRow() gives -1.
        QTRY_VERIFY_WITH_TIMEOUT(fileRow(left) >= 0, uiTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(item("fileList")->property("currentIndex").toInt(), fileRow(left), uiTimeout);
        QCOMPARE(item("pathLabel")->property("text").toString(), expected.toLocalFile());
    }
    QCOMPARE(m_filesPane->property("folder").toUrl(), QUrl(QStringLiteral("file:///")));
    // The root has no parent, so the button for going up must be disabled there.
    QVERIFY(!item("upButton")->isEnabled());
    // Returns to the main fixture folder, which the tests after this one take as their starting
    // point.
    QVERIFY(showFolder(m_files));
}

void DemoXTest::parentUrl_data()
{
    // An empty parent means that there is nowhere to go up to, as for a root or for an empty
    // string.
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
    // Percent escapes must come through unchanged: decoding and encoding again could turn "%26"
    // into a bare "&".
    QTest::newRow("encoded") << "file:///a%20b/c%26d"
                             << "file:///a%20b";
    // User, host and port belong to the parent as well, and the trailing slash must not count as a
    // level of its own.
    QTest::newRow("remote") << "sftp://user@host:2222/srv/data/"
                            << "sftp://user@host:2222/srv";
    QTest::newRow("remote below the top") << "sftp://host/srv"
                                          << "sftp://host/";
    QTest::newRow("remote top") << "sftp://host/"
                                << "";
    // Without a path the host itself is the top, just as with a lone slash.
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
    // Functions written in QML take and return QVariant when called from C++; with other types the
    // call would not find the function.
    QVERIFY(QMetaObject::invokeMethod(m_filesPane, "parentUrl", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, url)));
    QCOMPARE(result.toString(), parent);
}

// A file can be moved to the trash once, so the two ways of opening the menu have a file each.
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
        // With no current entry the index is -1 and there is no item, which gives an empty text
        // that differs from the entry sought.
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, menu->property("currentIndex").toInt()));
        return entry ? entry->property("text").toString() : QString();
    };
    // The limit of eight presses ends the search if the entry is missing; the comparison after the
    // loop then reports the text that was reached.
    for (int i = 0; i < 8 && currentText() != QLatin1String("Move to Trash"); ++i) {
        // Waiting for the index to move after each press keeps the loop from reading the old entry
        // and pressing once too often.
        const int before = menu->property("currentIndex").toInt();
        QVERIFY(keys({QStringLiteral("Down")}));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("currentIndex").toInt() != before, uiTimeout);
    }
    QCOMPARE(currentText(), QStringLiteral("Move to Trash"));
    QVERIFY(keys({QStringLiteral("Return")}));

    const QString trashed = TestSandbox::current()->trashFilesDir() + QLatin1Char('/') + name;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trashed), uiTimeout);
    QVERIFY(!QFile::exists(m_files + QLatin1Char('/') + name));
    // initTestCase() wrote each file's own name into it, so this shows that the content survived
    // the move.
    QCOMPARE(readFile(trashed), name + QLatin1Char('\n'));
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(name), -1, uiTimeout);
    // Once the menu is closed and the row is gone, the keyboard must still work in the list.
    QCOMPARE(focusName(m_window), QStringLiteral("fileList"));
    QVERIFY(m_watchdog.takeClosed().isEmpty());
}

void DemoXTest::returnInSearchLaunchesFirstMatch()
{
    // Removes what earlier launches wrote, so that the comparison below sees this one alone.
    QFile::remove(m_marker);
    QVERIFY(focusFileList());
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("hiddenToggle"), uiTimeout);
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    // The text stays in the field after this test; the next ones use the three tiles it leaves.
    QVERIFY(typeText(QStringLiteral("corvantamarker")));
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(item("searchField")->property("text").toString(), QStringLiteral("corvantamarker"), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);

    QVERIFY(keys({QStringLiteral("Return")}));
    // Comparing the whole file also shows that one application was started and not several.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Alpha\n"), uiTimeout);
    QCOMPARE(focusName(m_window), QStringLiteral("searchField"));
}

void DemoXTest::arrowsAndReturnLaunchTiles()
{
    QFile::remove(m_marker);
    QQuickItem *search = item("searchField");
    search->forceActiveFocus();
    // Relies on the text that returnInSearchLaunchesFirstMatch() typed, so the two tests have to
    // stay in this order.
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), QStringLiteral("corvantamarker"), uiTimeout);
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);

    // Down leaves the search field for the grid and must land on the first tile, not on the
    // second.
    QVERIFY(keys({QStringLiteral("Down")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("tileGrid"), uiTimeout);
    QCOMPARE(grid->property("currentIndex").toInt(), 0);
    QVERIFY(keys({QStringLiteral("Right")}));
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("currentIndex").toInt(), 1, uiTimeout);
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Beta\n"), uiTimeout);
    // Both keys go out together, so Return has to act on the tile that End has just reached. The
    // marker file is not cleared in between and so holds both words.
    QVERIFY(keys({QStringLiteral("End"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Beta\nGamma\n"), uiTimeout);
    QVERIFY(keys({QStringLiteral("Home")}));
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("currentIndex").toInt(), 0, uiTimeout);
}

void DemoXTest::ampersandNameShownAsWritten_data()
{
    QTest::addColumn<bool>("tile");
    QTest::addColumn<QString>("name");
    // What the name looks like if "&" is taken for a mnemonic: the character is gone and the rest
    // stays.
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
        // Index 1 is "B&eta", the second of the three tiles the search still shows.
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
    // A margin of 4 pixels on each side keeps the glyphs clear of the rectangle's edge, so that
    // ink() finds plain background around them.
    component.setData(
        "import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
        "Rectangle { property alias text: label.text; property alias label: label; width: label.implicitWidth + 8; height: label.implicitHeight + 8\n"
        "  Label { id: label; x: 4; y: 4; textFormat: Text.PlainText } }",
        QUrl());
    QQuickItem *contentItem = m_window->contentItem();
    // Owned here, so the references leave the scene when the test ends, also when one of its
    // checks fails.
    std::unique_ptr<QQuickItem> references[2];
    const QString texts[2] = {name, mnemonicText};
    for (int i = 0; i < 2; ++i) {
        references[i].reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(references[i], qPrintable(component.errorString()));
        references[i]->setParentItem(contentItem);
        references[i]->setProperty("color", background);
        references[i]->setProperty("text", texts[i]);
        auto *referenceLabel = references[i]->property("label").value<QQuickItem *>();
        // Font and colour are copied from the real label and the background from its row, so that
        // nothing but the text can make a difference.
        referenceLabel->setProperty("font", label->property("font"));
        referenceLabel->setProperty("color", label->property("color"));
        references[i]->setZ(1000);
        // In the right half of the window, on top of everything, and 60 pixels apart so that the
        // two do not overlap.
        references[i]->setPosition(QPointF(contentItem->width() / 2 + 10, 10 + i * 60));
    }
    // grabWindow() lays out and draws a fresh frame with the references in it.
    const QImage screen = m_window->grabWindow();
    QVERIFY(!screen.isNull());
    const QImage row = ink(screen, sceneRect(label), background.rgb());
    const QImage written = ink(screen, sceneRect(references[0].get()), background.rgb());
    const QImage mnemonic = ink(screen, sceneRect(references[1].get()), background.rgb());
    QVERIFY(!row.isNull());
    // First the method itself is tested: if the two references were nearly alike, matching one of
    // them would say nothing about the ampersand.
    QVERIFY2(inkDifference(written, mnemonic) > 0.05, "the references do not tell the two renderings apart");
    // Two percent leaves room for differences in smoothing and is well below the five percent that
    // the two references must differ by.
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
    // Asks the grid anew on each call, so no pointer to a tile is kept that the grid might have
    // replaced.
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
    // 4.5:1 is WCAG 2's minimum for normal text. It must hold for the tinted tile as well as for
    // the neutral ones.
    for (int row = 0; row < 3; ++row) {
        const QColor background = tile(row)->property("backgroundColor").value<QColor>();
        QVERIFY(contrastRatio(background, palette.color(QPalette::ButtonText)) >= 4.5);
    }
}

void DemoXTest::minimumSizeKeepsBothPanesUsable()
{
    const QSize minimum = m_window->minimumSize();
    // The minimum must be small enough for modest screens, yet not so small that two panes no
    // longer fit.
    QVERIFY(minimum.width() >= 400 && minimum.width() <= 640);
    QVERIFY(minimum.height() >= 300 && minimum.height() <= 480);
    // The window manager keeps the window at its minimum when asked for less.
    QVERIFY(xdotool({QStringLiteral("windowsize"), QString::number(m_window->winId()), QStringLiteral("200"), QStringLiteral("150")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), minimum, uiTimeout);

    const QRectF window(QPointF(0, 0), m_window->size());
    // An item counts as shown when it exists, is visible and lies wholly inside the window;
    // touching the window is not enough.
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
    // Inside the window is not yet inside the grid: the tile must also lie where the grid draws.
    QVERIFY(grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()))
                .intersects(firstTile->mapRectToScene(QRectF(0, 0, firstTile->width(), firstTile->height()))));
    QQuickItem *list = item("fileList");
    QQuickItem *row = fileDelegate(QStringLiteral("notes.txt"));
    QVERIFY(row);
    // Compares heights, so the list must have room for four rows whatever the font size.
    QVERIFY(list->height() >= 4 * row->height());

    // The long name is elided, and its tooltip shows it whole once its row is the current one.
    QVERIFY(selectFile(QString::fromLatin1(longName)));
    QQuickItem *delegate = fileDelegate(QString::fromLatin1(longName));
    QVERIFY(delegate);
    auto *label = delegate->property("nameLabel").value<QQuickItem *>();
    QVERIFY(label);
    QVERIFY(label->property("truncated").toBool());
    // The lambda is called at the end of the expression, so each poll searches again and finds a
    // tooltip that is created late.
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

// Checks the default order in full. "file2" has to come before "file10", which a comparison
// character by character would reverse.
void DemoXTest::sortedFoldersFirstWithCount()
{
    QVERIFY(showFolder(m_view));
    // Folders first, then files; names in natural order, case ignored; no dot file.
    QCOMPARE(
        shownNames(),
        (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("Beta.txt"), QStringLiteral("file2.txt"), QStringLiteral("file10.txt")}));
    // Six entries were made in this folder, and the dot file is not counted.
    QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("5 items"), uiTimeout);
    QVERIFY(!item("statusLabel")->isVisible());
}

void DemoXTest::hiddenToggleByKeyboard()
{
    QVERIFY(showFolder(m_view));
    QQuickItem *toggle = item("hiddenToggle");
    QVERIFY(toggle);
    // The test starts from the toggle being off and puts it back at the end; showFolder() counts
    // on that in later tests.
    QVERIFY(!toggle->property("checked").toBool());
    QVERIFY(focusFileList());
    QVERIFY(keys({QStringLiteral("Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("hiddenToggle"), uiTimeout);

    QVERIFY(keys({QStringLiteral("space")}));
    QTRY_VERIFY_WITH_TIMEOUT(fileRow(QStringLiteral(".dotfile.txt")) >= 0, uiTimeout);
    QVERIFY(toggle->property("checked").toBool());
    // The five entries shown before plus the dot file.
    QCOMPARE(filesModel()->rowCount(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("6 items"), uiTimeout);
    // Still folders first.
    QCOMPARE(shownNames().mid(0, 2), (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta")}));

    // The focus is still on the toggle, so the same key undoes the change.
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
    // This folder is made and shown first and then removed, where the missing one never exists.
    // Both have to end in the same message.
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
    // The data function only builds paths, so the empty folder is created here; its row is
    // recognised by the message it expects.
    if (message == QLatin1String("This folder is empty")) {
        QVERIFY(QDir().mkpath(folder));
    }
    if (deleteShown) {
        QVERIFY(writeFile(folder + QStringLiteral("/shown.txt"), "shown\n"));
        // The folder has to be listed completely before it is removed. Otherwise this would be the
        // case of the missing folder again.
        QVERIFY(showFolder(folder));
        QTRY_COMPARE_WITH_TIMEOUT(item("countLabel")->property("text").toString(), QStringLiteral("1 item"), uiTimeout);
        QVERIFY(!status->isVisible());
        QVERIFY(QDir(folder).removeRecursively());
    } else {
        // Set directly because showFolder() waits for a finished listing of a known length, while
        // here the message is what counts.
        m_filesPane->setProperty("folder", QUrl::fromLocalFile(folder));
    }
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(), message, uiTimeout);
    QVERIFY(status->isVisible());
    QCOMPARE(filesModel()->rowCount(), 0);

    // KIO queues its error box after the job's end: give one the time to show, in an event
    // loop of this test's own (QTest's waits would end the job before its box).
    QEventLoop loop;
    QTimer poll;
    // A box ends the wait early and makes the check below fail; without one the loop runs for 1.5
    // seconds.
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
    // The word that the sought application's script writes, so the test sees not only which tile
    // is first but also what Return starts.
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
    // The select-all and BackSpace keys must not reach the file list, where BackSpace goes to the
    // parent folder.
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), QString(), uiTimeout);
    QVERIFY(typeText(text));
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), text, uiTimeout);

    QQuickItem *grid = item("tileGrid");
    const auto tileName = [grid](int row) {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        // A tile that does not exist yet gives an empty name, so the wait goes on while the grid
        // is being filled.
        auto *label = tile ? tile->property("nameLabel").value<QQuickItem *>() : nullptr;
        return label ? label->property("text").toString() : QString();
    };
    // Its rival is shown too, after it.
    QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() >= 2, uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(tileName(0), first, uiTimeout);

    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), marker + QLatin1Char('\n'), uiTimeout);
}

bool DemoXTest::resizeWindow(const QSize &size)
{
    // No request is sent for the size the window already has; otherwise the function returns once
    // Qt has taken over the new one.
    if (m_window->size() == size) {
        return true;
    }
    return xdotool({QStringLiteral("windowsize"), QString::number(m_window->winId()), QString::number(size.width()), QString::number(size.height())})
        && QTest::qWaitFor(
               [this, size] {
                   return m_window->size() == size;
               },
               uiTimeout);
}

// Types text into the emptied search field, as a person does.
bool DemoXTest::search(const QString &text)
{
    QQuickItem *field = item("searchField");
    field->forceActiveFocus();
    // The field must hold the focus before any key is sent, or the keys would go to another pane.
    if (!QTest::qWaitFor(
            [this] {
                return focusName(m_window) == QLatin1String("searchField");
            },
            uiTimeout)
        || !keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")})) {
        return false;
    }
    // An empty text means just clearing the field. All applications are shown then.
    if (!text.isEmpty() && !typeText(text)) {
        return false;
    }
    // Confirms the text in the field and not the result of the search, so callers wait for the
    // number of tiles they expect.
    return QTest::qWaitFor(
        [field, text] {
            return field->property("text").toString() == text;
        },
        uiTimeout);
}

// Many folders, one of them with 20,000 files, made on first use.
bool DemoXTest::makeManyFolders()
{
    // Making 20,000 files takes a while, so the tests that need them share one set.
    if (!m_many.isEmpty()) {
        return true;
    }
    const QString many = TestSandbox::current()->root() + QStringLiteral("/many");
    for (int i = 0; i < 300; ++i) {
        // Padded to three digits, as in "folder 007", so that row and number agree: folder 250 is
        // row 250.
        const QString folder = many + QStringLiteral("/folder %1").arg(i, 3, 10, QLatin1Char('0'));
        // Folder 150 is created empty because the loop below fills it; an extra inside.txt would
        // spoil its count of 20,000.
        if (i == 150 ? !QDir().mkpath(folder) : !writeFile(folder + QStringLiteral("/inside.txt"), "inside\n")) {
            return false;
        }
    }
    // Written out of name order, so that the listing's batches come out of order too.
    m_big = many + QStringLiteral("/folder 150");
    for (int i = 0; i < 20000; ++i) {
        // 7919 has no factor in common with 20000, so the numbers 1 to 20000 come up once each, in
        // the order 1, 7920, 15839, 3758. The largest product, about 158 million, fits an int.
        const int number = (i * 7919) % 20000 + 1;
        if (!writeFile(m_big + QStringLiteral("/item %1 sample.log").arg(number), "sample\n")) {
            return false;
        }
    }
    // Set last, so that after a failure the next test tries again and does not use half a set.
    m_many = many;
    return true;
}

void DemoXTest::menuOpensAfterItsRowIsGone()
{
    QVERIFY(showFolder(m_files));
    QVERIFY(selectFile(QStringLiteral("Folder")));
    // The same menu object serves all rows and the test keeps using it, so anything it still held
    // of the destroyed row would show.
    auto *menu = m_window->findChild<QObject *>(QStringLiteral("contextMenu"));
    QVERIFY(menu);
    QVERIFY(keys({QStringLiteral("Menu")}));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), uiTimeout);
    QVERIFY(keys({QStringLiteral("Escape")}));
    // "opened" is false as soon as closing begins, but the keys go back to the list only when the
    // menu is gone; hence "visible" is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), uiTimeout);

    // Into the folder: the row the menu opened on is destroyed.
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_files + QStringLiteral("/Folder")), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(QStringLiteral("inside.txt")), 0, uiTimeout);
    QQuickItem *row = fileDelegate(QStringLiteral("inside.txt"));
    QVERIFY(row);
    // The right button, on a row that did not exist when the menu was first opened.
    QVERIFY(clickAt(row, 3));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), uiTimeout);
    auto *background = menu->property("background").value<QQuickItem *>();
    QVERIFY(background);
    // A menu can report itself open and yet be drawn nowhere. Its background must belong to this
    // window and lie inside it.
    QCOMPARE(background->window(), m_window);
    QVERIFY(sceneRect(background).intersects(QRect(QPoint(0, 0), m_window->size())));
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), uiTimeout);
    // Back to the corner outside the window, where initTestCase() left the pointer.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    QVERIFY(m_watchdog.takeClosed().isEmpty());
    QVERIFY(showFolder(m_files));
}

void DemoXTest::bigFolderOpensAtFirstRow()
{
    QVERIFY(makeManyFolders());
    QVERIFY(showFolder(m_many));
    // Entered from its parent with Return, so that the current row has to move from 150 in the old
    // folder to 0 in the new one.
    QVERIFY(enterFolder(QStringLiteral("folder 150")));
    // Listing this many files gets a minute; the usual time-out might be short on a loaded
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 20000, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->property("status").toInt(), 2, uiTimeout); // Ready
    QQuickItem *list = item("fileList");
    // At the top with the first row current, and staying there.
    for (int look = 0; look < 2; ++look) {
        QTRY_VERIFY_WITH_TIMEOUT(rowShownAsCurrent(0), 5000);
        // The files were written in a scrambled order, so this row is first only after sorting,
        // and rows that came earlier had to move down for it.
        QCOMPARE(fileRow(QStringLiteral("item 1 sample.log")), 0);
        QVERIFY(list->property("atYBeginning").toBool());
        // The second look a second later notices a view that is moved by something arriving late.
        QTest::qWait(1000);
    }
}

void DemoXTest::chosenRowKeptWhileListing()
{
    QVERIFY(makeManyFolders());
    QVERIFY(showFolder(m_many));
    QVERIFY(enterFolder(QStringLiteral("folder 150")));
    // Moved while the rows come (or just after): that entry stays current and in sight.
    QQuickItem *list = item("fileList");
    // There must be rows to move through, but the listing need not be finished: the keys should
    // arrive while it goes on.
    QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 10, uiTimeout);
    QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")}));
    // Rows that are inserted above push the current one down, so the index can be larger than the
    // three presses.
    QTRY_VERIFY_WITH_TIMEOUT(list->property("currentIndex").toInt() >= 3, uiTimeout);
    // Remembered by name, because the row number changes as more files are sorted in.
    const QString chosen = filesModel()->index(list->property("currentIndex").toInt(), 0).data().toString();
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->property("status").toInt(), 2, 60000); // Ready
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 20000, uiTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(rowShownAsCurrent(fileRow(chosen)), uiTimeout);
}

void DemoXTest::jumpsArriveAtOnce_data()
{
    QTest::addColumn<QString>("key");
    // The key appears twice because xdotool wants X's name and the event filter Qt's value: "Next"
    // is Page Down and "Prior" is Page Up.
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("start");
    // A row, or -1 for about a page further down than start, -2 for a page further up.
    QTest::addColumn<int>("target");
    // With 20,000 files the last row is 19999.
    QTest::newRow("End") << QStringLiteral("End") << int(Qt::Key_End) << 0 << 19999;
    QTest::newRow("Home") << QStringLiteral("Home") << int(Qt::Key_Home) << 19999 << 0;
    QTest::newRow("Page Down") << QStringLiteral("Next") << int(Qt::Key_PageDown) << 0 << -1;
    QTest::newRow("Page Up") << QStringLiteral("Prior") << int(Qt::Key_PageUp) << 19999 << -2;
}

void DemoXTest::jumpsArriveAtOnce()
{
    QFETCH(QString, key);
    QFETCH(int, qtKey);
    QFETCH(int, start);
    QFETCH(int, target);
    QVERIFY(makeManyFolders());
    // Set only when another folder is shown, so the rows of data do not list the 20,000 files
    // again each time.
    if (m_filesPane->property("folder").toUrl() != QUrl::fromLocalFile(m_big)) {
        m_filesPane->setProperty("folder", QUrl::fromLocalFile(m_big));
    }
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 20000, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->property("status").toInt(), 2, uiTimeout);
    QVERIFY(focusFileList());
    QQuickItem *list = item("fileList");
    list->setProperty("currentIndex", start);
    // Setting the index may start a scroll, so the view is put in place too. The jump that is
    // timed then begins from a view at rest.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, start), Q_ARG(int, 4)); // ListView.Contain
    QTRY_VERIFY_WITH_TIMEOUT(rowShownAsCurrent(start), uiTimeout);

    // Whole rows that fit in the list. A list 600 pixels high with rows of 30 gives 20; Page Down
    // from row 0 may then end on rows 18 to 20, and Page Up from 19999 on 19979 to 19981.
    const int page = int(list->height() / rowDelegate(start)->height());
    const auto arrived = [&] {
        const int current = list->property("currentIndex").toInt();
        const bool there = target == -1 ? current >= start + page - 2 && current <= start + page
            : target == -2              ? current <= start - page + 2 && current >= start - page
                                        : current == target;
        return there && rowShownAsCurrent(current);
    };
    // Installed before the key is sent, so that the press cannot be missed.
    KeyClock clock(qtKey);
    m_window->installEventFilter(&clock);
    QVERIFY(keys({key}));
    QTRY_VERIFY_WITH_TIMEOUT(clock.pressed(), uiTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(arrived(), uiTimeout);
    // Includes the screen grab and the polling interval, so it can be somewhat longer than the
    // jump itself took but not shorter.
    const qint64 elapsed = clock.elapsed();
    m_window->removeEventFilter(&clock);
    qInfo("%s arrived %lld ms after the key press", qPrintable(key), elapsed);
    // Generous for a loaded machine; the animated move took minutes.
    QVERIFY2(elapsed <= 1000, qPrintable(QStringLiteral("arrived after %1 ms").arg(elapsed)));
}

void DemoXTest::currentRowShownAfterGoingUp_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<QString>("folder");
    // Both folders are far down among the 300, so the list has to scroll to show them after going
    // up; a view left at the top would fail.
    QTest::newRow("Backspace") << false << QStringLiteral("folder 250");
    QTest::newRow("Up button") << true << QStringLiteral("folder 275");
}

void DemoXTest::currentRowShownAfterGoingUp()
{
    QFETCH(bool, button);
    QFETCH(QString, folder);
    QVERIFY(makeManyFolders());
    QVERIFY(showFolder(m_many));
    QVERIFY(enterFolder(folder));
    QTRY_COMPARE_WITH_TIMEOUT(fileRow(QStringLiteral("inside.txt")), 0, uiTimeout);

    if (button) {
        // The pointer is moved away after the click, as it would otherwise rest on the button.
        QVERIFY(clickAt(item("upButton"), 1));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    } else {
        QVERIFY(keys({QStringLiteral("BackSpace")}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_many), uiTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(filesModel()->rowCount(), 300, uiTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(rowShownAsCurrent(fileRow(folder)), uiTimeout);
    // The row must also stay in sight: half a second gives a late change of the view time to
    // happen before the second look.
    QTest::qWait(500);
    QVERIFY(rowShownAsCurrent(fileRow(folder)));
    // The keys act on the row that is seen.
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_filesPane->property("folder").toUrl(), QUrl::fromLocalFile(m_many + QLatin1Char('/') + folder), uiTimeout);
}

void DemoXTest::emptySearchLaunchesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // Spaces alone count as no search text and must be treated the same.
    QTest::newRow("spaces") << QStringLiteral("   ");
}

void DemoXTest::emptySearchLaunchesNothing()
{
    QFETCH(QString, text);
    QFile::remove(m_marker);
    QQuickItem *search = item("searchField");
    search->forceActiveFocus();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    if (!text.isEmpty()) {
        QVERIFY(typeText(text));
    }
    QTRY_COMPARE_WITH_TIMEOUT(search->property("text").toString(), text, uiTimeout);
    // More than the three marker applications means that the whole list is shown. Return then has
    // something it could wrongly start, the Aardvark fixture by name.
    QTRY_VERIFY_WITH_TIMEOUT(item("tileGrid")->property("count").toInt() > 3, uiTimeout);
    QVERIFY(keys({QStringLiteral("Return")}));
    // Nothing should happen, so the test waits the full 1.5 seconds for a marker file and expects
    // none.
    QVERIFY(!waitWithoutQuitting(1500, [this] {
        return QFile::exists(m_marker);
    }));
    QVERIFY(m_watchdog.takeClosed().isEmpty());
}

void DemoXTest::iconsAndMenuStandApart()
{
    QVERIFY(showFolder(m_files));
    QVERIFY(selectFile(QStringLiteral("notes.txt")));
    // WCAG 2's non-text contrast: 3:1 for the parts of a control one must see.
    const auto check = [this](const QList<QQuickItem *> &icons, const char *what) {
        if (icons.isEmpty()) {
            return QStringLiteral("no icon in %1").arg(QLatin1String(what));
        }
        for (QQuickItem *icon : icons) {
            qreal contrast = 1;
            // Icons can be loaded after their row appears, so each one gets two seconds to reach
            // the ratio. The last value measured goes into the message.
            const bool enough = QTest::qWaitFor(
                [&] {
                    contrast = iconContrast(screenPixels(m_window), sceneRect(icon));
                    return contrast >= 3;
                },
                2000);
            if (!enough) {
                return QStringLiteral("icon %1 of %2 at %3:1").arg(icon->property("name").toString(), QLatin1String(what)).arg(contrast, 0, 'f', 2);
            }
        }
        return QString();
    };
    // notes.txt is the current row here, so the folder's icon is measured on the plain background.
    QString failure = check(iconImages(fileDelegate(QStringLiteral("Folder"))), "the folder row");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // A standard folder of the home folder has an icon of its own ("folder-music"), which KDE's
    // icon engine draws in colour at a larger size than the list draws it.
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/Music")));
    QVERIFY(writeFile(QDir::homePath() + QStringLiteral("/readme.txt"), "readme\n"));
    QVERIFY(showFolder(QDir::homePath()));
    // Measured off the current row, which is drawn in the palette's selection colours.
    QVERIFY(selectFile(QStringLiteral("readme.txt")));
    QVERIFY(fileDelegate(QStringLiteral("Music")));
    failure = check(iconImages(fileDelegate(QStringLiteral("Music"))), "the music folder row");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(showFolder(m_files));
    QVERIFY(selectFile(QStringLiteral("notes.txt")));
    failure = check(iconImages(item("upButton")), "Up");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(keys({QStringLiteral("Menu")}));
    auto *menu = m_window->findChild<QObject *>(QStringLiteral("contextMenu"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), uiTimeout);
    QList<QQuickItem *> menuIcons;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (entry) {
            menuIcons.append(iconImages(entry));
        }
    }
    // Makes sure that the check below has icons to look at, and not just one entry of the menu.
    QVERIFY(menuIcons.size() >= 3);
    failure = check(menuIcons, "the menu");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The menu's edge against the list it covers, on the sides where the list is around it.
    const QRect box = sceneRect(menu->property("background").value<QQuickItem *>());
    const QColor base = item("fileList")->property("palette").value<QPalette>().color(QPalette::Base);
    const QImage screen = screenPixels(m_window);
    // Each pair holds a pixel on the menu's edge and one three pixels outside it, at the middle of
    // the right and the bottom side. QRect's right() and bottom() are the last row and column
    // inside, and so the border itself.
    const std::pair<QPoint, QPoint> edges[] = {
        {QPoint(box.right(), box.center().y()), QPoint(box.right() + 3, box.center().y())},
        {QPoint(box.center().x(), box.bottom()), QPoint(box.center().x(), box.bottom() + 3)},
    };
    for (const auto &[edge, outside] : edges) {
        // If something else than the empty list were beside the menu, the contrast measured below
        // would be that of the wrong pair.
        QVERIFY2(nearColour(screen.pixel(outside), base.rgb()), qPrintable(QColor(screen.pixel(outside)).name()));
        const qreal contrast = contrastRatio(QColor(screen.pixel(edge)), QColor(screen.pixel(outside)));
        QVERIFY2(
            contrast >= 3,
            qPrintable(
                QStringLiteral("border %1 on %2: %3:1").arg(QColor(screen.pixel(edge)).name(), QColor(screen.pixel(outside)).name()).arg(contrast, 0, 'f', 2)));
    }
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), uiTimeout);
}

void DemoXTest::pixmapsIconDrawn()
{
    QQuickItem *search = item("searchField");
    search->forceActiveFocus();
    QTRY_COMPARE_WITH_TIMEOUT(focusName(m_window), QStringLiteral("searchField"), uiTimeout);
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    QVERIFY(typeText(QStringLiteral("corvantapixmap")));
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 1, uiTimeout);
    QQuickItem *tile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
    QVERIFY(tile);
    const QList<QQuickItem *> icons = iconImages(tile);
    // Exactly one, so that the colour is looked for in the place where the icon belongs.
    QCOMPARE(icons.size(), 1);
    // Looks at the screen and not at a property: an icon that cannot be found might still have an
    // item with a size.
    QTRY_VERIFY_WITH_TIMEOUT(colourShare(screenPixels(m_window), sceneRect(icons.constFirst()), pixmapColour) > 0.5, uiTimeout);
}

void DemoXTest::namesOnOneLineBesideTheirIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("right-to-left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd.txt");
    QTest::newRow("line break") << QStringLiteral("two\nlines.txt");
}

void DemoXTest::namesOnOneLineBesideTheirIcon()
{
    QFETCH(QString, name);
    // Widens the window again, which an earlier test left at its minimum, so that the names have
    // room.
    QVERIFY(resizeWindow(QSize(1000, 640)));
    QVERIFY(showFolder(m_names));
    QVERIFY(selectFile(QStringLiteral("plain.txt")));
    QQuickItem *row = fileDelegate(name);
    QQuickItem *plain = fileDelegate(QStringLiteral("plain.txt"));
    QVERIFY(row && plain);
    auto *label = row->property("nameLabel").value<QQuickItem *>();
    // A line break in the name must not give the label a second line, and the row must be as high
    // as that of a plain name.
    QCOMPARE(label->property("lineCount").toInt(), 1);
    QCOMPARE(row->height(), plain->height());

    // The name's ink starts at the label's start, next to the icon, and is one line high.
    const QColor base = row->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    const QRect region = sceneRect(label);
    QImage written;
    QTRY_VERIFY_WITH_TIMEOUT(!(written = ink(screenPixels(m_window), region, base.rgb())).isNull(), uiTimeout);
    const QImage plainInk = ink(screenPixels(m_window), sceneRect(plain->property("nameLabel").value<QQuickItem *>()), base.rgb());
    QVERIFY(!plainInk.isNull());
    // ink() cuts to the inked box: find where it starts in the label.
    int firstInked = region.width();
    const QImage part = screenPixels(m_window).copy(region);
    // Goes from left to right and stops at the first column with ink. Without any ink the value
    // stays the full width of the label, which fails the check below.
    for (int x = 0; x < part.width() && firstInked == region.width(); ++x) {
        for (int y = 0; y < part.height(); ++y) {
            if (!nearColour(part.pixel(x, y), base.rgb(), 96)) {
                firstInked = x;
                break;
            }
        }
    }
    // Four pixels allow for the space a glyph has at its side. A right-to-left name aligned to the
    // right would start much further in.
    QVERIFY2(firstInked <= 4, qPrintable(QStringLiteral("the name starts %1 px into its place").arg(firstInked)));
    QVERIFY2(written.height() <= plainInk.height() * 1.5,
             qPrintable(QStringLiteral("%1 px high, one line is %2").arg(written.height()).arg(plainInk.height())));
}

void DemoXTest::linksMarked()
{
    QVERIFY(showFolder(m_names));
    QVERIFY(selectFile(QStringLiteral("plain.txt")));
    // Gives the mark of a row, or null if the row has no item or no mark.
    const auto mark = [this](const QString &name) -> QQuickItem * {
        QQuickItem *row = fileDelegate(name);
        const QList<QQuickItem *> marks = row ? row->findChildren<QQuickItem *>(QStringLiteral("linkMark")) : QList<QQuickItem *>();
        return marks.isEmpty() ? nullptr : marks.constFirst();
    };
    QVERIFY(mark(QStringLiteral("plain.txt")));
    // Plain files have the mark too, but hidden, so being there is not enough for the checks on
    // the links.
    QVERIFY(!mark(QStringLiteral("plain.txt"))->isVisible());
    QQuickItem *link = mark(QStringLiteral("link.txt"));
    QQuickItem *broken = mark(QStringLiteral("broken link.txt"));
    QVERIFY(link && broken);
    QVERIFY(link->isVisible() && broken->isVisible());
    // Two different marks, both drawn over the icon.
    QVERIFY(link->property("glyph").toString() != broken->property("glyph").toString());
    // The links differ only in whether their target exists, and the row must know that.
    QVERIFY(fileDelegate(QStringLiteral("broken link.txt"))->property("brokenLink").toBool());
    QVERIFY(!fileDelegate(QStringLiteral("link.txt"))->property("brokenLink").toBool());
    const QImage screen = screenPixels(m_window);
    for (QQuickItem *drawn : {link, broken}) {
        const QColor fill = drawn->property("color").value<QColor>();
        // A fifth of the mark's rectangle in its fill colour is enough, since the glyph and
        // rounded corners take the rest.
        QVERIFY(colourShare(screen, sceneRect(drawn), fill.rgb()) > 0.2);
    }
}

// The rows build on each other, as the chosen order stays in force. Reversing acts on the order by
// type, so gamma, alpha, beta becomes beta, alpha, gamma; the order by name is then reversed as
// well until the last row switches that off.
void DemoXTest::sortMenuOrders_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("date") << QStringLiteral("sortByDate") << QStringList{QStringLiteral("alpha.txt"), QStringLiteral("gamma.html"), QStringLiteral("beta.png")};
    QTest::newRow("size") << QStringLiteral("sortBySize") << QStringList{QStringLiteral("beta.png"), QStringLiteral("gamma.html"), QStringLiteral("alpha.txt")};
    // "HTML document", "plain text document", "PNG image".
    QTest::newRow("type") << QStringLiteral("sortByType") << QStringList{QStringLiteral("gamma.html"), QStringLiteral("alpha.txt"), QStringLiteral("beta.png")};
    QTest::newRow("reversed") << QStringLiteral("sortReversed")
                              << QStringList{QStringLiteral("beta.png"), QStringLiteral("alpha.txt"), QStringLiteral("gamma.html")};
    QTest::newRow("name") << QStringLiteral("sortByName") << QStringList{QStringLiteral("gamma.html"), QStringLiteral("beta.png"), QStringLiteral("alpha.txt")};
    QTest::newRow("not reversed") << QStringLiteral("sortReversed")
                                  << QStringList{QStringLiteral("alpha.txt"), QStringLiteral("beta.png"), QStringLiteral("gamma.html")};
}

void DemoXTest::sortMenuOrders()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, order);
    QVERIFY(resizeWindow(QSize(1000, 640)));
    // Shown once and then kept, so that each choice in the menu changes the rows that are already
    // there.
    if (m_filesPane->property("folder").toUrl() != QUrl::fromLocalFile(m_sorted)) {
        QVERIFY(showFolder(m_sorted));
    }
    // The current entry stays current in the new order.
    QVERIFY(selectFile(QStringLiteral("gamma.html")));
    auto *menu = m_window->findChild<QObject *>(QStringLiteral("sortMenu"));
    QVERIFY(menu);
    QVERIFY(clickAt(item("sortButton"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), uiTimeout);
    // The data gives the entry's objectName, which does not depend on the text shown in the menu.
    QQuickItem *choice = m_window->findChild<QQuickItem *>(entry);
    QVERIFY(choice);
    QVERIFY(clickAt(choice, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), uiTimeout);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), order, uiTimeout);
    // gamma.html takes another row in most of these orders; the current row has to follow the file
    // and stay in sight.
    QTRY_VERIFY_WITH_TIMEOUT(rowShownAsCurrent(fileRow(QStringLiteral("gamma.html"))), uiTimeout);
}

void DemoXTest::typeToFind()
{
    QVERIFY(showFolder(m_view));
    QVERIFY(focusFileList());
    QQuickItem *list = item("fileList");
    QVERIFY(keys({QStringLiteral("Home")}));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 0, uiTimeout);
    // Types the text and waits until the row of the expected name is current and visible on the
    // screen.
    const auto typed = [this, list](const QString &text, const QString &found) {
        return typeText(text)
            && QTest::qWaitFor(
                   [this, list, found] {
                       return list->property("currentIndex").toInt() == fileRow(found) && rowShownAsCurrent(fileRow(found));
                   },
                   uiTimeout);
    };
    // alpha, Zeta, Beta.txt, file2.txt, file10.txt; case ignored.
    QVERIFY(typed(QStringLiteral("fi"), QStringLiteral("file2.txt")));
    // Follows at once, so it continues the first text: "fi" and "le1" make "file1", which fits
    // file10.txt and no longer file2.txt.
    QVERIFY(typed(QStringLiteral("le1"), QStringLiteral("file10.txt")));
    // Long enough for the typed text to be forgotten. Without the pause, "z" would be added to
    // "file1" and match nothing.
    QTest::qWait(1300);
    QVERIFY(typed(QStringLiteral("z"), QStringLiteral("Zeta")));
    QTest::qWait(1300);
    // The same letter again: the next name with it, round to the top.
    QVERIFY(typed(QStringLiteral("f"), QStringLiteral("file2.txt")));
    // Two equal letters do not search for "ff" but step on among the names with that letter. After
    // file10.txt the search goes round to file2.txt.
    QVERIFY(typed(QStringLiteral("f"), QStringLiteral("file10.txt")));
    QVERIFY(typed(QStringLiteral("f"), QStringLiteral("file2.txt")));
    QTest::qWait(1300);
    // A letter no name starts with leaves the current row.
    QVERIFY(typeText(QStringLiteral("q")));
    // Nothing is expected to change, so there is nothing to wait for; a short fixed time lets the
    // key arrive.
    QTest::qWait(300);
    QCOMPARE(list->property("currentIndex").toInt(), fileRow(QStringLiteral("file2.txt")));
}

void DemoXTest::tileGridCentred()
{
    QVERIFY(resizeWindow(QSize(1000, 640)));
    // Without a search text there are enough applications to fill the first line of the grid.
    QVERIFY(search(QString()));
    QQuickItem *grid = item("tileGrid");
    const int columns = grid->property("columns").toInt();
    QVERIFY(columns >= 2);
    // The last tile of the first line is measured below, so that line has to be full.
    QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() >= columns, uiTimeout);
    const auto tile = [grid](int row) {
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row));
        return delegate;
    };
    QVERIFY(tile(0) && tile(columns - 1));
    // The space between the tiles is the cells' (cell width less tile width); around them it
    // is shared equally.
    const int gap = grid->property("cellWidth").toInt() - int(tile(0)->width());
    const QRect area = sceneRect(item("tileArea"));
    const int left = sceneRect(tile(0)).left() - area.left();
    // The last cell ends with a gap that belongs to the cell and not to the margin. Three cells of
    // 190 with tiles of 180 in an area of 600 leave 30 over: 15 on the left, and on the right 25 -
    // 10 = 15.
    const int right = area.right() - sceneRect(tile(columns - 1)).right() - gap;
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 px left, %2 px right").arg(left).arg(right)));
}

void DemoXTest::failingLaunchIsShown_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("name");
    // The second and third rows start the same program and differ only in how the message goes
    // away.
    QTest::addColumn<QString>("ending");
    // How the line goes: the next start that works clears it, the person dismisses it, or it
    // goes by itself.
    QTest::newRow("terminal program, no terminal") << QStringLiteral("corvantaterminal") << QStringLiteral("Fixture Terminal") << QStringLiteral("next start");
    QTest::newRow("missing program") << QStringLiteral("corvantamissing") << QStringLiteral("Fixture Missing") << QStringLiteral("dismissed");
    QTest::newRow("missing program, left alone") << QStringLiteral("corvantamissing") << QStringLiteral("Fixture Missing") << QStringLiteral("timed out");
}

void DemoXTest::failingLaunchIsShown()
{
    QFETCH(QString, keyword);
    QFETCH(QString, name);
    QFETCH(QString, ending);
    QFile::remove(m_marker);
    QObject *pane = m_window->findChild<QObject *>(QStringLiteral("applicationsPane"));
    QVERIFY(pane);
    // Kept so that the pane can be given its own value back. Five seconds is the least time a
    // person should have to read the line.
    const QVariant timeout = pane->property("errorTimeout");
    QVERIFY(timeout.toInt() >= 5000);
    if (ending == QLatin1String("timed out")) {
        // Shortened so that the test does not have to sit through the real time.
        pane->setProperty("errorTimeout", 1500);
    }
    QVERIFY(search(keyword));
    QTRY_COMPARE_WITH_TIMEOUT(item("tileGrid")->property("count").toInt(), 1, uiTimeout);
    QQuickItem *error = item("launchError");
    QVERIFY(error);
    // Nothing may be left from the row before, or the wait for the new message would end at once.
    QVERIFY(!error->isVisible());
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), uiTimeout);
    // The fixed words after the name are 23 characters long, so asking for more than 24 beyond the
    // name demands a reason of at least two characters.
    const QString text = error->property("text").toString();
    // The name, then KIO's reason.
    QVERIFY2(text.startsWith(name + QLatin1String(" could not be started: ")) && text.size() > name.size() + 24, qPrintable(text));
    // The script was not run, so the message is not a false alarm about a program that did start.
    QVERIFY(!QFile::exists(m_marker));
    // Told in the window, not in a box.
    QVERIFY(m_watchdog.takeClosed().isEmpty());

    if (ending == QLatin1String("next start")) {
        // A start that works has to clear the message of the one that failed before it.
        QVERIFY(search(QStringLiteral("corvantamarker")));
        QTRY_COMPARE_WITH_TIMEOUT(item("tileGrid")->property("count").toInt(), 3, uiTimeout);
        QVERIFY(keys({QStringLiteral("Return")}));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Alpha\n"), uiTimeout);
        QVERIFY(!error->isVisible());
    } else if (ending == QLatin1String("dismissed")) {
        QQuickItem *dismiss = item("dismissLaunchError");
        QVERIFY(dismiss && dismiss->isVisible());
        QVERIFY(clickAt(dismiss, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!error->isVisible(), uiTimeout);
        // The pointer back outside the window, so that no tile shows as hovered.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("1023")}));
    } else {
        // Still there a moment later, gone after the time-out.
        QVERIFY(!waitWithoutQuitting(700, [error] {
            return !error->isVisible();
        }));
        QTRY_VERIFY_WITH_TIMEOUT(!error->isVisible(), uiTimeout);
        // Gives the pane its normal time-out back, as the window goes on being used by the tests
        // below.
        pane->setProperty("errorTimeout", timeout);
    }
    // The line as a whole must be gone and not just its text, so that it takes no room.
    QVERIFY(!item("launchErrorLine")->isVisible());
}

void DemoXTest::launchShowsBusyUntilStarted()
{
    QFile::remove(m_marker);
    QVERIFY(search(QStringLiteral("corvantamarker")));
    QQuickItem *grid = item("tileGrid");
    QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), 3, uiTimeout);
    QQuickItem *tile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
    QVERIFY(tile);
    QQuickItem *busy = nullptr;
    for (QQuickItem *candidate : tile->findChildren<QQuickItem *>(QStringLiteral("launchBusy"))) {
        busy = candidate;
    }
    QVERIFY(busy);
    // Both have to be at rest first, so that the first value recorded is the change to true.
    QCOMPARE(tile->property("starting").toBool(), false);
    QVERIFY(!busy->isVisible());
    // Recorded and not polled: the start can be over between two looks at the property. The
    // recorders must exist before Return is pressed.
    PropertyRecorder starting(tile, "starting");
    PropertyRecorder running(busy, "running");
    QVERIFY(starting.isConnected() && running.isConnected());

    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QStringLiteral("Alpha\n"), uiTimeout);
    // Busy from the start on, not any more once the start has ended.
    QTRY_COMPARE_WITH_TIMEOUT(starting.values(), (QVariantList{true, false}), uiTimeout);
    // Compared at once, since the start has ended by now. The indicator must have run one time,
    // together with the start.
    QCOMPARE(running.values(), (QVariantList{true, false}));
    QVERIFY(!busy->isVisible());
    QVERIFY(!item("launchError")->isVisible());
}

void DemoXTest::applicationsInReadingOrder()
{
    QVERIFY(search(QString()));
    // Read from the model, as the grid has items only for the tiles in or near view.
    const auto *tiles = item("tileGrid")->property("model").value<QAbstractItemModel *>();
    QVERIFY(tiles);
    QStringList order;
    for (int row = 0; row < tiles->rowCount(); ++row) {
        const QString name = tiles->index(row, 0).data(Qt::DisplayRole).toString();
        // Other applications stand between the fixtures; only the order of the fixtures among
        // themselves is compared.
        if (name.endsWith(QLatin1String(" Order Fixture"))) {
            // " Order Fixture" is 14 characters long, the space in front included.
            order.append(name.chopped(14));
        }
    }
    // Case and accents ignored, as people read them (the model's collation).
    QCOMPARE(order,
             (QStringList{QStringLiteral("\u00c5ngstr\u00f6m"),
                          QStringLiteral("Galculator"),
                          QStringLiteral("GNU"),
                          QStringLiteral("GVim"),
                          QStringLiteral("mtPaint"),
                          QStringLiteral("Zathura")}));
}

void DemoXTest::folderWithImageShowsPreviews()
{
    if (!KProtocolInfo::isKnownProtocol(QStringLiteral("thumbnail"))) {
        QSKIP("KIO's thumbnail worker is not installed for this KDE Frameworks (Debian 13 has it for KF 6 only): no previews to show");
    }
    QVERIFY(showFolder(m_images));
    // Three kinds of row: a picture, which gets a preview, and a text file and a folder, which do
    // not.
    QQuickItem *imageRow = fileDelegate(QStringLiteral("wide.png"));
    QQuickItem *textRow = fileDelegate(QStringLiteral("words.txt"));
    QQuickItem *folderRow = fileDelegate(QStringLiteral("album"));
    QVERIFY(imageRow && textRow && folderRow);
    auto *preview = imageRow->property("preview").value<QQuickItem *>();
    QVERIFY(preview);
    // Image.Ready: the preview fits the row's 24x24 box, its proportions kept.
    QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, uiTimeout);
    // The picture is 192x48. Fitting its width into 24 scales it by 1/8, and 48 / 8 gives a height
    // of 6.
    QCOMPARE(preview->implicitWidth(), 24.0);
    QCOMPARE(preview->implicitHeight(), 6.0);
    QVERIFY(preview->isVisible());
    const auto icons = [](QQuickItem *row) {
        return iconImages(row).size();
    };
    // The preview instead of the type's icon; the text file and the folder keep their icons.
    QCOMPARE(icons(imageRow), 0);
    for (QQuickItem *row : {textRow, folderRow}) {
        QCOMPARE(icons(row), 1);
        auto *rowPreview = row->property("preview").value<QQuickItem *>();
        QVERIFY(!rowPreview->isVisible());
        // Being hidden is not enough: without a source, no preview is even asked for.
        QVERIFY(rowPreview->property("source").toUrl().isEmpty());
    }

    // What the screen shows there is the picture.
    QTRY_VERIFY_WITH_TIMEOUT(colourShare(screenPixels(m_window), sceneRect(preview).adjusted(0, 10, 0, -10), qRgb(0x20, 0xc0, 0x40)) > 0.6, uiTimeout);
}

void DemoXTest::maximisedWindowWidensFilePane()
{
    QVERIFY(resizeWindow(QSize(1000, 640)));
    QQuickItem *pane = qobject_cast<QQuickItem *>(m_filesPane);
    // The file pane has 40 percent of the width, so 400 of 1000 pixels.
    QTRY_COMPARE_WITH_TIMEOUT(int(pane->width()), 400, uiTimeout);
    m_window->showMaximized();
    // Maximising is up to the window manager, so the new width is waited for. At 1280 pixels, for
    // example, the pane should have about 512.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= 1200, uiTimeout);
    // The same share of the wider window.
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(pane->width() - 0.4 * m_window->width()) <= 8, uiTimeout);
    m_window->showNormal();
    // The size after leaving the maximised state is the window manager's choice, so the known one
    // is asked for again.
    QVERIFY(resizeWindow(QSize(1000, 640)));
    QTRY_COMPARE_WITH_TIMEOUT(int(pane->width()), 400, uiTimeout);
}

void DemoXTest::cleanupTestCase()
{
    // Whatever the keys did, the QML engine had nothing to complain about.
    QVERIFY(m_demo);
    // Counts over the whole run, so a warning from any of the tests above fails here.
    QCOMPARE(m_demo->warningCount(), 0);
}

// The order matters: the settings and the X server have to be in place before QApplication is
// created, because it connects to the display and loads the platform theme at that moment.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the application and the test that use its
    // folders.
    TestSandbox sandbox;
    // A Plasma session with a dark colour scheme and the light icon theme, as KDE's platform
    // theme reads them from kdeglobals.
    if (qgetenv("DEMOXTEST_SESSION") == "kde-dark") {
        QFile scheme(QStringLiteral("/usr/share/color-schemes/BreezeDark.colors"));
        QFile globals(sandbox.root() + QStringLiteral("/config/kdeglobals"));
        // A session without the dark scheme would test the wrong colours, so the program ends with
        // an error here and does not go on with the light ones.
        if (!scheme.open(QIODevice::ReadOnly) || !globals.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "demoxtest: no dark colour scheme (is the breeze package installed?)\n");
            return 1;
        }
        // The icon theme goes into a group of its own after the scheme. The newline in front ends
        // the scheme's last line in case the file does not.
        globals.write(scheme.readAll() + "\n[Icons]\nTheme=breeze\n");
        // Writes out what is still buffered, so that the file is complete before anything reads
        // it.
        globals.close();
        qputenv("QT_QPA_PLATFORMTHEME", "kde");
    }
    XSession session;
    // Without a server QApplication would abort the program; this way the reason is printed.
    if (!session.isValid()) {
        std::fprintf(stderr, "demoxtest: %s\n", qPrintable(session.error()));
        return 1;
    }
    QApplication app(argc, argv);
    // Declared after the application, so that the test and the window it owns are destroyed while
    // the application still exists.
    DemoXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "demoxtest.moc"
