// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsbenchmark.h"
#include "benchreport.h"
#include "benchsupport.h"
#include "colorbenchmark.h"
#include "contest.h"
#include "filterbenchmark.h"
#include "listingbenchmark.h"
#include "namefilterbenchmark.h"
#include "searchoptionsbenchmark.h"
#include "sortbenchmark.h"
#include "thumbnailbenchmark.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlEngine>
#include <QThread>

#include <cstdio>

namespace
{
// Runs the chosen benchmark sections one after another into one shared BenchReport, then prints
// its table, notes and number of missed targets, and writes the chart and the Markdown record when
// asked. With --child the same program takes a single measurement instead, prints it and exits
// before the report is even created. Both paths use the icon theme name found during set-up.
// Progress lines go to standard error, which keeps them apart from the figures.
void progress(const QString &step)
{
    std::fprintf(stderr, "corvanta-bench: %s\n", qPrintable(step));
}

// Children report one number on standard output; what KIO and Qt say on the way is noise there.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    if (type == QtFatalMsg) {
        // The installed handler replaces Qt's own printing, so a fatal message has to be written
        // here or it would be lost. Qt still ends the process once the handler returns.
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

// The first argument names the kind of measurement and the rest belong to that kind. The exit
// status is 1 for a negative figure or an empty line and 0 otherwise, so a failure can be told
// from a result without reading the output.
int runChild(const QStringList &arguments, const QString &themeName)
{
    qInstallMessageHandler(quietMessages);
    // value() gives an empty string for a missing argument where at() would assert. A bare --child
    // therefore matches no kind, prints the initial -1 and exits with 1, just as an unknown kind
    // does.
    const QString kind = arguments.value(0);
    qint64 figure = -1;
    if (kind == QLatin1String("colour-cold")) {
        // Needed only because the constructor takes a report by reference. It is declared first so
        // that it outlives the benchmark, and nothing prints it: the figure comes back as the
        // return value.
        BenchReport unused;
        ColorBenchmark colors(themeName, unused);
        figure = colors.runChild(arguments.value(1));
    } else if (kind == QLatin1String("listing-memory")) {
        figure = ListingBenchmark::runChild(arguments.value(1), arguments.value(2));
    } else if (kind == QLatin1String("thumbnails") || kind == QLatin1String("applications")) {
        // These answer a line of their own: one figure, or two.
        const QString line = kind == QLatin1String("thumbnails") ? ThumbnailBenchmark::runChild(arguments.mid(1))
                                                                 : ApplicationsBenchmark::runChild(arguments.value(1), arguments.value(2));
        // Printed and returned here, since a line of text cannot pass through the numeric figure
        // that the other kinds share below.
        BenchSupport::printLine(line);
        return line.isEmpty() ? 1 : 0;
    }
    BenchSupport::printLine(QString::number(figure));
    return figure < 0 ? 1 : 0;
}
}

// Missed targets do not change the exit status. A chart or record that cannot be written ends the
// run with 1.
int main(int argc, char **argv)
{
    // Offscreen unless a platform was chosen: nothing is shown, and machines without a display run it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Has to be in the environment before QApplication is constructed, because that is when Qt
        // picks its platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // KIO's dialogs and job trackers need a QApplication.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvanta-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Benchmarks of the org.corvanta, org.fenndorival and org.fenndorival.applications QML modules against their peers."));
    parser.addHelpOption();
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Run only these sections (filter, search, colour, listing, sorting, names, thumbnails, applications), comma separated."),
                                  QStringLiteral("sections"));
    const QCommandLineOption chart(QStringLiteral("chart"), QStringLiteral("Write the chart of the ratios to this PNG file."), QStringLiteral("file"));
    const QCommandLineOption markdown(QStringLiteral("markdown"), QStringLiteral("Write the record of the run to this Markdown file."), QStringLiteral("file"));
    const QCommandLineOption notes(QStringLiteral("notes"), QStringLiteral("Append this Markdown file to the record (repeatable)."), QStringLiteral("file"));
    const QCommandLineOption section(QStringLiteral("section"),
                                     QStringLiteral("Write the record as a section of this title, for another record's notes."),
                                     QStringLiteral("title"));
    const QCommandLineOption command(QStringLiteral("command"), QStringLiteral("The command to name in the record."), QStringLiteral("text"));
    const QCommandLineOption cores(QStringLiteral("cores"), QStringLiteral("The core count to name in the record (nproc)."), QStringLiteral("count"));
    const QCommandLineOption folders(QStringLiteral("folders"),
                                     QStringLiteral("Make the listed folders in this folder (default: the build tree; not a tmpfs)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every measured figure on standard error."));
    const QCommandLineOption child(QStringLiteral("child"), QStringLiteral("Internal: run one cold measurement and print it."));
    parser.addOptions({only, chart, markdown, notes, section, command, cores, folders, verbose, child});
    // Ends the process by itself for --help and for options it does not know, so the code below
    // sees only valid options.
    parser.process(app);

    Contest::setVerbose(parser.isSet(verbose));
    // Comes before any benchmark is constructed: NameFilterBenchmark, for one, asks BenchSupport
    // for its folder template in its constructor. Without --folders the root passed on is empty.
    BenchSupport::setFolderRoot(parser.value(folders));
    const QString themeName = BenchSupport::setUpIconTheme();
    if (parser.isSet(child)) {
        return runChild(parser.positionalArguments(), themeName);
    }

    // Names are compared exactly: "filter, search" asks for "filter" and " search", and the
    // second, with its space, matches no section. The order given does not matter, as the sections
    // run in the fixed order below, and a repeated name still runs once.
    const QStringList sections = parser.isSet(only) ? parser.value(only).split(QLatin1Char(','))
                                                    : QStringList{QStringLiteral("filter"),
                                                                  QStringLiteral("search"),
                                                                  QStringLiteral("colour"),
                                                                  QStringLiteral("listing"),
                                                                  QStringLiteral("sorting"),
                                                                  QStringLiteral("names"),
                                                                  QStringLiteral("thumbnails"),
                                                                  QStringLiteral("applications")};
    BenchReport report;
    if (themeName.isEmpty()) {
        report.addNote(QStringLiteral("no icon theme is installed: the colour figures are missing"));
    }
    if (sections.contains(QLatin1String("filter"))) {
        progress(QStringLiteral("filter"));
        QQmlEngine engine;
        BenchSupport::addBuildImportPath(engine);
        FilterBenchmark(engine, report).run();
    }
    if (sections.contains(QLatin1String("search"))) {
        progress(QStringLiteral("search options"));
        // SearchOptionsBenchmark keeps a reference to the engine, so the engine is declared first
        // and outlives it. The engine ends with this block, and no other section shares it.
        QQmlEngine engine;
        BenchSupport::addBuildImportPath(engine);
        SearchOptionsBenchmark(engine, report).run();
    }
    if (sections.contains(QLatin1String("colour")) && !themeName.isEmpty()) {
        progress(QStringLiteral("colour (icon theme %1)").arg(themeName));
        ColorBenchmark(themeName, report).run();
    }
    if (sections.contains(QLatin1String("listing"))) {
        progress(QStringLiteral("listing"));
        ListingBenchmark(report).run();
    }
    if (sections.contains(QLatin1String("sorting"))) {
        progress(QStringLiteral("sorting"));
        SortBenchmark(report).run();
    }
    if (sections.contains(QLatin1String("names"))) {
        progress(QStringLiteral("name filters"));
        NameFilterBenchmark(report).run();
    }
    if (sections.contains(QLatin1String("thumbnails"))) {
        progress(QStringLiteral("thumbnails"));
        ThumbnailBenchmark(report).run();
    }
    if (sections.contains(QLatin1String("applications"))) {
        progress(QStringLiteral("applications"));
        ApplicationsBenchmark(report).run();
    }

    BenchSupport::printLine(report.table());
    for (const QString &note : report.notes()) {
        BenchSupport::printLine(QStringLiteral("note: ") + note);
    }
    BenchSupport::printLine(QStringLiteral("%1 target(s) missed").arg(report.misses()));

    // The chart comes before the record because the record is given the chart's path, which is
    // empty without --chart. If the chart fails, the record is not tried.
    if (parser.isSet(chart) && !report.writeChart(parser.value(chart))) {
        progress(QStringLiteral("could not write the chart to %1").arg(parser.value(chart)));
        return 1;
    }
    if (parser.isSet(markdown)) {
        const int coreCount = parser.isSet(cores) ? parser.value(cores).toInt() : QThread::idealThreadCount();
        if (!report.writeMarkdown(parser.value(markdown), parser.value(command), parser.value(chart), parser.values(notes), coreCount, parser.value(section))) {
            progress(QStringLiteral("could not write %1").arg(parser.value(markdown)));
            return 1;
        }
    }
    return 0;
}
