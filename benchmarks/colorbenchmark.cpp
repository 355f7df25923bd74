// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "colorbenchmark.h"

#include "benchreport.h"
#include "benchsupport.h"
#include "colorlookup.h"
#include "contest.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMetaMethod>
#include <QPixmap>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

namespace
{
// Times how long finding the dominant colour of icons takes in three settings: in fresh child
// processes, in this process with a new engine for each run, and for names already answered. The
// constructor picks the names; run() then goes through the settings, each of which fills a Contest
// with timing functions, runs it and hands the medians to the report. The two host structs own a
// QML engine with the object under test, and MetaCall reaches a C++ method without script. A
// failed timing answers -1, which ends its contest and leaves a note in place of figures.
constexpr int iconCount = 50;

// The two functions are the same loop but for the object they call, so script overhead weighs on
// both alike. runCached() fills names and lookup.
constexpr const char colorizerQml[] = R"(
import QtQml 2.15
import org.fenndorival 1.0
QtObject {
    readonly property QtObject colorizer: IconColorizer
    property var names: []
    property QtObject lookup: null
    function callOurs(loops) {
        for (let loop = 0; loop < loops; ++loop) {
            for (let i = 0; i < names.length; ++i)
                IconColorizer.dominantColor(names[i]);
        }
    }
    function callLookup(loops) {
        for (let loop = 0; loop < loops; ++loop) {
            for (let i = 0; i < names.length; ++i)
                lookup.dominantColor(names[i]);
        }
    }
}
)";

// ImageColors asks for its Kirigami.Theme from its worker thread, which cannot create it there:
// touching Kirigami.Theme on it first makes the theme object exist beforehand.
constexpr const char imageColorsQml[] = R"(
import QtQuick 2.15
import org.kde.kirigami 2.13 as Kirigami
Item {
    readonly property QtObject colors: imageColors
    Kirigami.ImageColors {
        id: imageColors
        readonly property color themeText: Kirigami.Theme.textColor
    }
}
)";

// A meta-call as the QML engine makes it for IconColorizer.dominantColor(name).
class MetaCall
{
public:
    // The method is looked up by signature once, here, so that a timed call does not pay for the
    // search. A null object or a missing method leaves the index at -1.
    explicit MetaCall(QObject *object)
        : m_object(object)
        , m_index(object ? object->metaObject()->indexOfMethod("dominantColor(QVariant)") : -1)
    {
    }

    bool isValid() const
    {
        return m_index >= 0;
    }

    QColor operator()(const QVariant &argument) const
    {
        QColor result;
        // Slot 0 receives the return value and the arguments follow, which is the layout a
        // meta-call expects. The slots are plain void pointers, hence the cast that drops const.
        void *arguments[] = {&result, const_cast<QVariant *>(&argument)};
        QMetaObject::metacall(m_object, QMetaObject::InvokeMetaMethod, m_index, arguments);
        return result;
    }

private:
    QObject *m_object;
    int m_index;
};

QVector<QVariant> variants(const QStringList &names)
{
    QVector<QVariant> values;
    for (const QString &name : names) {
        values.append(QVariant(name));
    }
    return values;
}

// The floor: one render, one conversion and one pass over the same pixels, no bucketing.
qint64 renderAndRead(const QString &name)
{
    const QImage image = QIcon::fromTheme(name).pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
    // A margin of 5 % is left out on each side: of 64 rows, 0.05 gives 3 and 0.95 gives 60, so
    // rows 3 to 59 are read. A null image has no rows and sums to 0.
    const int endRow = int(image.height() * 0.95);
    const int endColumn = int(image.width() * 0.95);
    qint64 sum = 0;
    for (int y = int(image.height() * 0.05); y < endRow; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = int(image.width() * 0.05); x < endColumn; ++x) {
            // Alpha is the top byte, so one comparison keeps the pixels with an alpha of 0x81 or
            // more whatever their colour: 0x81000000 passes, 0x80FFFFFF does not.
            if (line[x] > 0x80FFFFFFu) {
                sum += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
            }
        }
    }
    return sum;
}

// The engine and the colorizer QML object made through it; a new engine has a new singleton.
struct ColorizerHost {
    ColorizerHost()
    {
        // The import path has to be known before the text is loaded, because that is when its
        // imports are resolved.
        BenchSupport::addBuildImportPath(engine);
        object.reset(BenchSupport::createQml(engine, colorizerQml, nullptr, &error));
        colorizer = object ? object->property("colorizer").value<QObject *>() : nullptr;
    }

    // Members are destroyed in reverse order, so the object goes before the engine it was made in.
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QObject *colorizer = nullptr;
    QString error;
};

struct ImageColorsHost {
    ImageColorsHost()
    {
        object.reset(BenchSupport::createQml(engine, imageColorsQml, nullptr, &error));
        colors = object ? object->property("colors").value<QObject *>() : nullptr;
    }

    // Sets the source, waits for the new palette and reads the dominant colour, as QML would.
    bool dominant(const QString &name, QColor *color)
    {
        // The spy is in place before the source changes, so a signal sent during the write counts
        // and no wait follows. Otherwise the event loop runs for up to 10 seconds.
        QSignalSpy palette(colors, SIGNAL(paletteChanged()));
        QQmlProperty::write(colors, QStringLiteral("source"), QVariant(name));
        if (palette.isEmpty() && !palette.wait(10000)) {
            return false;
        }
        *color = colors->property("dominant").value<QColor>();
        return true;
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QObject *colors = nullptr;
    QString error;
};

qint64 timeOurs(QObject *colorizer, const QVector<QVariant> &names)
{
    const MetaCall call(colorizer);
    if (!call.isValid()) {
        return -1;
    }
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QVariant &name : names) {
        // A fully transparent answer counts as a failure. One is enough to turn the whole figure
        // into -1, so that a time never stands for less work than the others did.
        failures += call(name).alpha() == 0 ? 1 : 0;
    }
    const qint64 elapsed = timer.nsecsElapsed();
    return failures == 0 ? elapsed : -1;
}

qint64 timeFloor(const QStringList &names)
{
    qint64 sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : names) {
        sum += renderAndRead(name);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    // Testing the sum keeps the pixel pass from being optimised away; 0 means that no pixel with
    // any colour was read.
    return sum > 0 ? elapsed : -1;
}

qint64 timeImageColors(ImageColorsHost &host, const QStringList &names)
{
    if (!host.colors) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : names) {
        QColor color;
        if (!host.dominant(name, &color)) {
            return -1;
        }
    }
    return timer.nsecsElapsed();
}
}

// The names are collected from QIcon's search paths right here, so those have to be set up before.
// The report is held by reference and must outlive this object.
ColorBenchmark::ColorBenchmark(const QString &themeName, BenchReport &report)
    : m_themeName(themeName)
    , m_names(iconNames(themeName))
    , m_report(report)
{
}

QStringList ColorBenchmark::iconNames(const QString &themeName)
{
    QSet<QString> found;
    for (const QString &base : QIcon::themeSearchPaths()) {
        QDirIterator files(base + QLatin1Char('/') + themeName, {QStringLiteral("*.svg"), QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            if (file.path().contains(QLatin1String("/apps"))) {
                found.insert(file.completeBaseName());
            }
        }
    }
    QStringList all(found.cbegin(), found.cend());
    // The order of a QSet can differ between processes; sorting gives a parent and its children
    // the same list to pick from.
    all.sort();
    if (all.size() <= iconCount) {
        return all;
    }
    QStringList names;
    for (int index = 0; index < iconCount; ++index) {
        // With 120 names the picks are 0, 2, 4, 7 and so on up to 49 * 120 / 50 = 117, which
        // spreads them over the whole list.
        names.append(all.at(index * all.size() / iconCount));
    }
    return names;
}

void ColorBenchmark::run()
{
    // A short list is still measured, with a note beside its figures. An empty one is not:
    // runCached() divides by the number of calls.
    if (m_names.size() < iconCount) {
        m_report.addNote(QStringLiteral("colour: the theme \"%1\" has only %2 application icons").arg(m_themeName).arg(m_names.size()));
        if (m_names.isEmpty()) {
            return;
        }
    }
    runCold();
    runWarm();
    runCached();
}

void ColorBenchmark::runWarm()
{
    const QVector<QVariant> names = variants(m_names);
    ImageColorsHost imageColors;
    // Without ImageColors the contest goes on between ours and the floor; peer then stays -1, and
    // its comparison and its row in the report are left out.
    if (!imageColors.colors) {
        m_report.addNote(QStringLiteral("colour: ImageColors did not load (is qml-module-org-kde-kirigami2 installed?): %1").arg(imageColors.error.trimmed()));
    }

    Contest contest;
    // A new engine has its own singleton with an empty cache: every call is a first call, while
    // the process has loaded the icons before (the warm-up round).
    const int ours = contest.add(QStringLiteral("ours"), [&] {
        ColorizerHost host;
        return host.colorizer ? timeOurs(host.colorizer, names) : -1;
    });
    const int floor = contest.add(QStringLiteral("floor"), [&] {
        return timeFloor(m_names);
    });
    int peer = -1;
    if (imageColors.colors) {
        peer = contest.add(QStringLiteral("imagecolors"), [&] {
            return timeImageColors(imageColors, m_names);
        });
    }
    // Comparisons have to be there before run(), which uses them to decide on more repetitions. A
    // target of 1.2 allows ours 120 ms where the floor takes 100; 0.1 asks for a tenth of the
    // peer's time.
    contest.compare(ours, floor, 1.2);
    if (peer >= 0) {
        contest.compare(ours, peer, 0.1);
    }
    if (!contest.run()) {
        m_report.addNote(QStringLiteral("colour, warm: a run failed (an icon without colour, or a timeout)"));
        return;
    }
    const QString workload = QStringLiteral("colour %1 icons, first call, warm").arg(m_names.size());
    m_report.add(workload,
                 contest.median(ours),
                 QStringLiteral("floor: render 64x64, convert, one pass"),
                 contest.median(floor),
                 BenchReport::Nanoseconds,
                 1.2,
                 contest.repetitions());
    if (peer >= 0) {
        m_report.add(QStringLiteral("colour %1 icons end to end, warm").arg(m_names.size()),
                     contest.median(ours),
                     QStringLiteral("Kirigami ImageColors"),
                     contest.median(peer),
                     BenchReport::Nanoseconds,
                     0.1,
                     contest.repetitions());
    }
}

void ColorBenchmark::runCached()
{
    ColorizerHost host;
    if (!host.colorizer) {
        m_report.addNote(QStringLiteral("colour: IconColorizer did not load: %1").arg(host.error.trimmed()));
        return;
    }
    const QVector<QVariant> names = variants(m_names);
    const MetaCall ours(host.colorizer);
    QHash<QString, QColor> colors;
    for (const QVariant &name : names) {
        // These untimed calls make the colorizer answer each name once before the clock starts,
        // and give ColorLookup the same answers to return.
        colors.insert(name.toString(), ours(name));
    }
    ColorLookup bare(colors);
    const MetaCall lookup(&bare);
    host.object->setProperty("names", QVariant(m_names));
    host.object->setProperty("lookup", QVariant::fromValue<QObject *>(&bare));

    constexpr int loops = 400;
    const int calls = loops * names.size();
    const auto perCall = [calls](const QElapsedTimer &timer) {
        // With 50 names there are 400 * 50 = 20000 calls; 3123450 ns then gives 156172, which is
        // reported as 156.172 ns after the division by 1000.0.
        return timer.nsecsElapsed() * 1000 / calls;
    };
    const auto metaCalls = [&](const MetaCall &call) {
        int checksum = 0;
        QElapsedTimer timer;
        timer.start();
        for (int loop = 0; loop < loops; ++loop) {
            for (const QVariant &name : names) {
                // Summing makes use of each answer. At most 20000 * 255 = 5100000, the sum fits an
                // int and cannot turn negative.
                checksum += call(name).red();
            }
        }
        return checksum >= 0 ? perCall(timer) : -1;
    };
    const auto scriptCalls = [&](const char *function) {
        QElapsedTimer timer;
        timer.start();
        // A single call from C++ starts the whole loop in QML, so its own cost is spread over all
        // the calls. Untyped QML parameters are passed as QVariant.
        QMetaObject::invokeMethod(host.object.get(), function, Q_ARG(QVariant, QVariant(loops)));
        return perCall(timer);
    };

    // Figures in thousandths of a nanosecond per call: the medians keep their fraction.
    Contest meta;
    const int oursMeta = meta.add(QStringLiteral("ours"), [&] {
        return metaCalls(ours);
    });
    const int bareMeta = meta.add(QStringLiteral("bare"), [&] {
        return metaCalls(lookup);
    });
    meta.compare(oursMeta, bareMeta, 2.5);
    // No comparison is added to this contest, so it stays at five repetitions.
    Contest script;
    const int oursScript = script.add(QStringLiteral("ours"), [&] {
        return scriptCalls("callOurs");
    });
    const int bareScript = script.add(QStringLiteral("bare"), [&] {
        return scriptCalls("callLookup");
    });
    if (!meta.run() || !script.run()) {
        m_report.addNote(QStringLiteral("colour, cached: a run failed"));
        return;
    }
    m_report.add(QStringLiteral("colour cached call, meta-call"),
                 meta.median(oursMeta) / 1000.0,
                 QStringLiteral("bare QHash<QString, QColor> lookup"),
                 meta.median(bareMeta) / 1000.0,
                 BenchReport::NanosecondsPerCall,
                 2.5,
                 meta.repetitions());
    m_report.add(QStringLiteral("colour cached call, from QML script"),
                 script.median(oursScript) / 1000.0,
                 QStringLiteral("bare QHash<QString, QColor> lookup"),
                 script.median(bareScript) / 1000.0,
                 BenchReport::NanosecondsPerCall,
                 BenchReport::noTarget,
                 script.repetitions());
}

void ColorBenchmark::runCold()
{
    Contest contest;
    // Each run is a new process, whose own caches an earlier round could not fill.
    contest.setWarmUp(false);
    const auto child = [](const char *contestant) {
        return [contestant] {
            return BenchSupport::runChild({QStringLiteral("--child"), QStringLiteral("colour-cold"), QString::fromLatin1(contestant)});
        };
    };
    const int ours = contest.add(QStringLiteral("ours"), child("ours"));
    const int floor = contest.add(QStringLiteral("floor"), child("floor"));
    const int peer = contest.add(QStringLiteral("imagecolors"), child("imagecolors"));
    contest.compare(ours, floor, 1.1);
    contest.compare(ours, peer, 1.0);
    // Fresh processes vary the most on a shared machine: always nine.
    if (!contest.run(9, 9)) {
        m_report.addNote(QStringLiteral("colour, cold: a child process failed (is qml-module-org-kde-kirigami2 installed?)"));
        return;
    }
    m_report.add(QStringLiteral("colour %1 icons, first call, cold").arg(m_names.size()),
                 contest.median(ours),
                 QStringLiteral("floor: render 64x64, convert, one pass"),
                 contest.median(floor),
                 BenchReport::Nanoseconds,
                 1.1,
                 contest.repetitions());
    m_report.add(QStringLiteral("colour %1 icons end to end, cold").arg(m_names.size()),
                 contest.median(ours),
                 QStringLiteral("Kirigami ImageColors"),
                 contest.median(peer),
                 BenchReport::Nanoseconds,
                 1.0,
                 contest.repetitions());
}

qint64 ColorBenchmark::runChild(const QString &contestant)
{
    // Load the theme's index and the icon engine plugin with an icon outside the list, so that
    // only the listed names' files are cold.
    QIcon::fromTheme(QStringLiteral("folder")).pixmap(QSize(64, 64));

    // The hosts are built before the timing functions start their clocks, so loading the QML is
    // not part of the figure.
    if (contestant == QLatin1String("ours")) {
        ColorizerHost host;
        return host.colorizer ? timeOurs(host.colorizer, variants(m_names)) : -1;
    }
    if (contestant == QLatin1String("floor")) {
        return timeFloor(m_names);
    }
    if (contestant == QLatin1String("imagecolors")) {
        ImageColorsHost host;
        return timeImageColors(host, m_names);
    }
    return -1;
}
