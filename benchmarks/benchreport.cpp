// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "benchreport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <utility>

// Collects benchmark rows and notes, then renders them as an aligned text table, a list of missed
// targets, a PNG bar chart and a Markdown record. The add functions fill two lists and the const
// functions only read them, so output covers what was added before the call. Ratio and verdict are
// computed from the row on demand, which keeps table, summary and chart in agreement. A row whose
// peer figure is zero or negative has a NaN ratio: it misses any target it has and stays off the
// chart. The record embeds table and summary but only links the chart, which has to be drawn by
// its own call.
double BenchReport::Row::ratio() const
{
    return theirs > 0 ? ours / theirs : std::numeric_limits<double>::quiet_NaN();
}

bool BenchReport::Row::hasTarget() const
{
    // NaN marks a row without target. It compares unequal even to itself, so an == test against
    // noTarget would never match.
    return !std::isnan(target);
}

bool BenchReport::Row::holds() const
{
    // False also for a row without target, so callers check hasTarget() before they read false as
    // a miss. With ours 60, theirs 100 and target 0.8 the ratio is 0.6 and the row holds. A NaN
    // ratio fails the comparison and counts as a miss.
    return hasTarget() && ratio() <= target;
}

void BenchReport::add(const QString &workload, double ours, const QString &against, double theirs, Unit unit, double target, int repetitions)
{
    // The braces fill Row by position, so this order must follow its field order. Both figures
    // share one unit, since the ratio divides them unconverted.
    m_rows.append({workload, ours, against, theirs, unit, target, repetitions});
}

void BenchReport::addNote(const QString &note)
{
    m_notes.append(note);
}

QStringList BenchReport::notes() const
{
    return m_notes;
}

int BenchReport::misses() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) {
        return row.hasTarget() && !row.holds();
    }));
}

QString BenchReport::format(double value, Unit unit)
{
    // Only plain nanoseconds leave the switch and are scaled to s, ms or us below; the other units
    // return at once. Memory comes in as KiB and is shown as MiB, so 2048 gives "2.0 MiB".
    switch (unit) {
    case KiB:
        return QStringLiteral("%1 MiB").arg(value / 1024.0, 0, 'f', 1);
    case NanosecondsPerCall:
        return QStringLiteral("%1 ns/call").arg(value, 0, 'f', 1);
    case Nanoseconds:
        break;
    }
    if (value >= 1e9) {
        return QStringLiteral("%1 s").arg(value / 1e9, 0, 'f', 2);
    }
    if (value >= 1e6) {
        // Fewer decimals as the value grows keep about three significant digits: 2500000 gives
        // "2.50 ms", 12345678 gives "12.3 ms" and 150000000 gives "150 ms".
        return QStringLiteral("%1 ms").arg(value / 1e6, 0, 'f', value >= 1e8 ? 0 : (value >= 1e7 ? 1 : 2));
    }
    return QStringLiteral("%1 us").arg(value / 1e3, 0, 'f', value >= 1e5 ? 0 : (value >= 1e4 ? 1 : 2));
}

QString BenchReport::summary() const
{
    // Written from the rows, so that the text under the table says what the table says.
    int targets = 0;
    QStringList missed;
    for (const Row &row : m_rows) {
        if (!row.hasTarget()) {
            continue;
        }
        ++targets;
        if (!row.holds()) {
            // Ratios below 0.1 get a third decimal, as in the table, so that 0.004 does not read
            // as 0.00.
            missed.append(QStringLiteral("%1 against %2 (%3, target <= %4)")
                              .arg(row.workload, row.against, QString::number(row.ratio(), 'f', row.ratio() < 0.1 ? 3 : 2))
                              .arg(row.target));
        }
    }
    // Without targets there is nothing to judge, and writeMarkdown() then adds no verdict lines.
    if (targets == 0) {
        return QString();
    }
    QString text = QStringLiteral("- Targets met in this run: %1 of %2.\n").arg(targets - missed.size()).arg(targets);
    for (const QString &miss : std::as_const(missed)) {
        text += QStringLiteral("- Missed: %1.\n").arg(miss);
    }
    return text;
}

QString BenchReport::table() const
{
    const QStringList header{QStringLiteral("workload"),
                             QStringLiteral("ours"),
                             QStringLiteral("against (peer or floor)"),
                             QStringLiteral("theirs"),
                             QStringLiteral("ratio"),
                             QStringLiteral("target"),
                             QStringLiteral("holds"),
                             QStringLiteral("reps")};
    // The header is the first line of the cells, so its titles count towards the column widths
    // too. Each row below must supply its cells in header order.
    QVector<QStringList> cells{header};
    for (const Row &row : m_rows) {
        cells.append({row.workload,
                      format(row.ours, row.unit),
                      row.against,
                      format(row.theirs, row.unit),
                      QString::number(row.ratio(), 'f', row.ratio() < 0.1 ? 3 : 2),
                      row.hasTarget() ? QStringLiteral("<= %1").arg(row.target) : QStringLiteral("-"),
                      row.hasTarget() ? (row.holds() ? QStringLiteral("yes") : QStringLiteral("NO")) : QStringLiteral("ref"),
                      QString::number(row.repetitions)});
    }
    QVector<int> widths(header.size(), 0);
    for (const QStringList &line : std::as_const(cells)) {
        for (int column = 0; column < line.size(); ++column) {
            widths[column] = std::max(widths[column], int(line.at(column).size()));
        }
    }
    // Figures are right-aligned, texts left-aligned.
    const QVector<bool> right{false, true, false, true, true, false, false, true};
    QString text;
    for (int index = 0; index < cells.size(); ++index) {
        const QStringList &line = cells.at(index);
        QStringList padded;
        for (int column = 0; column < line.size(); ++column) {
            // The alignment flags are looked up by column, so a new column needs an entry there as
            // well as in the header and the rows.
            padded.append(right.at(column) ? line.at(column).rightJustified(widths.at(column)) : line.at(column).leftJustified(widths.at(column)));
        }
        text += padded.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
        if (index == 0) {
            int total = 0;
            for (int width : std::as_const(widths)) {
                // Each column adds its width and a two-space separator. The last column has no
                // separator after it, hence the 2 taken off below: widths 8 and 4 give 16 - 2 = 14
                // dashes.
                total += width + 2;
            }
            text += QString(total - 2, QLatin1Char('-')) + QLatin1Char('\n');
        }
    }
    return text;
}

bool BenchReport::writeChart(const QString &path) const
{
    QVector<const Row *> rows;
    for (const Row &row : m_rows) {
        // Drops zero and NaN ratios, which have no place on a logarithmic axis. The pointers stay
        // valid because m_rows does not change during this const call.
        if (row.ratio() > 0) {
            rows.append(&row);
        }
    }
    if (rows.isEmpty()) {
        return false;
    }

    double low = 1.0;
    double high = 1.0;
    for (const Row *row : std::as_const(rows)) {
        // Both limits start at 1, so the line of equal figures is always on the chart. A missing
        // target is replaced by 1.0 to keep its NaN out of the comparison.
        low = std::min({low, row->ratio(), row->hasTarget() ? row->target : 1.0});
        high = std::max({high, row->ratio(), row->hasTarget() ? row->target : 1.0});
    }
    const double lowDecade = std::floor(std::log10(low));
    // The small addition pushes an exact power of ten up to the next decade. With a highest value
    // of 1 this gives 1 instead of 0, so the axis spans at least one decade and xFor() never
    // divides by zero.
    const double highDecade = std::ceil(std::log10(high) + 1e-9);

    constexpr int width = 1500;
    constexpr int rowHeight = 26;
    constexpr int top = 64;
    constexpr int bottom = 56;
    constexpr int labelWidth = 640;
    constexpr int plotRight = width - 90;
    const int height = top + bottom + rowHeight * rows.size();

    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);

    const auto xFor = [&](double ratio) {
        // Maps a ratio linearly in its logarithm. On an axis from 0.01 to 10, ratio 1 lies at (0 +
        // 2) / 3 of the plot width, about x = 1153.
        const double position = (std::log10(ratio) - lowDecade) / (highDecade - lowDecade);
        return labelWidth + position * (plotRight - labelWidth);
    };

    QFont titleFont = font;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(12, 8, width - 24, 28),
        Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Ours / peer or floor, log scale: left of 1 is faster or smaller. Black mark: target; green holds, red misses, grey is for reference."));
    painter.setFont(font);

    // Decade grid lines, 1 drawn stronger.
    for (double decade = lowDecade; decade <= highDecade + 1e-9; decade += 1.0) {
        for (int step = 1; step < 10; ++step) {
            const double value = std::pow(10.0, decade) * step;
            // Ends the grid at the right edge: of the last decade only its first line is drawn.
            if (std::log10(value) > highDecade + 1e-9) {
                break;
            }
            const double x = xFor(value);
            painter.setPen(QPen(step == 1 ? QColor(150, 150, 150) : QColor(225, 225, 225), value == 1.0 ? 2 : 1));
            painter.drawLine(QPointF(x, top - 6), QPointF(x, height - bottom + 4));
            if (step == 1) {
                painter.setPen(Qt::black);
                painter.drawText(QRectF(x - 40, height - bottom + 8, 80, 20), Qt::AlignCenter, QString::number(value));
            }
        }
    }

    for (int index = 0; index < rows.size(); ++index) {
        const Row &row = *rows.at(index);
        const double y = top + index * rowHeight;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(8, y, labelWidth - 16, rowHeight),
                         Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(row.workload + QStringLiteral(" vs ") + row.against, Qt::ElideMiddle, labelWidth - 16));
        const QColor colour = !row.hasTarget() ? QColor(160, 160, 170) : (row.holds() ? QColor(60, 160, 80) : QColor(210, 60, 50));
        // The axis already covers each charted ratio, so the clamp matters only for rounding at
        // the ends.
        const double x = xFor(std::clamp(row.ratio(), std::pow(10.0, lowDecade), std::pow(10.0, highDecade)));
        painter.fillRect(QRectF(labelWidth, y + 5, x - labelWidth, rowHeight - 10), colour);
        painter.drawText(QRectF(x + 6, y, 90, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(row.ratio(), 'f', row.ratio() < 0.1 ? 3 : 2));
        if (row.hasTarget()) {
            const double targetX = xFor(row.target);
            painter.setPen(QPen(Qt::black, 3));
            painter.drawLine(QPointF(targetX, y + 2), QPointF(targetX, y + rowHeight - 2));
        }
    }
    painter.end();
    // Saving an image does not create folders, so missing ones are made first. If that fails,
    // save() returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

bool BenchReport::writeMarkdown(const QString &path,
                                const QString &command,
                                const QString &chartPath,
                                const QStringList &notesFiles,
                                int cores,
                                const QString &section) const
{
    QString text;
    if (!section.isEmpty()) {
        text += QStringLiteral("## %1\n\n").arg(section);
    } else {
        text += QStringLiteral("# Benchmarks\n\n");
        text += QStringLiteral(
            "Our QML types against the components a theme author would otherwise use, measured side by side in one run of one process "
            "(cold icon caches in fresh child processes of it), on the same data. Each figure is the median of the repetitions shown "
            "(five, nine where a ratio came within 10 % of its target); the ratio is ours divided by theirs, so below 1 means faster "
            "or smaller.\n\n");
    }
    text += QStringLiteral("- Machine: %1 cores (`nproc`), %2, Qt %3\n").arg(cores).arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
    text += QStringLiteral("- Recorded: %1\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    text += QStringLiteral("- Command: `%1`\n\n").arg(command);
    text += QStringLiteral("```\n") + table() + QStringLiteral("```\n\n");
    text += summary();
    for (const QString &note : m_notes) {
        text += QStringLiteral("- ") + note + QLatin1Char('\n');
    }
    // The blank line ends the Markdown list before the image.
    if (!m_notes.isEmpty()) {
        text += QLatin1Char('\n');
    }
    // The link is relative to the record's folder, so both files can move together: docs/a.md with
    // docs/img/b.png gives img/b.png.
    const QString relativeChart = QFileInfo(path).absoluteDir().relativeFilePath(QFileInfo(chartPath).absoluteFilePath());
    text += QStringLiteral("![Ratios of the run above](%1)\n\n").arg(relativeChart);

    for (const QString &notesFile : notesFiles) {
        QFile notes(notesFile);
        // A notes file that cannot be opened is skipped without failing the record; the others are
        // appended unchanged, in list order.
        if (notes.open(QIODevice::ReadOnly)) {
            text += QString::fromUtf8(notes.readAll());
        }
    }

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // run leaves an earlier record intact. The folder must exist already, as it is not created
    // here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    // Also returns false when the write before it failed, which is why that result is not checked
    // separately.
    return file.commit();
}
