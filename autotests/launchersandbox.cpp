// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "launchersandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace
{
// Turns a running TestSandbox into a closed world for KService, with its own data and config
// folders, menu and terminal setting, and keeps a record of the programs launched in it. The
// constructor does this through files and environment variables, so it has to run before anything
// reads them; it registers itself last in the static pointer that current() returns. Tests then
// write applications with writeApplication(), launch them, and read with markerRuns() what the
// marker appended to its record file; clearMarkerRuns() starts afresh. Paths are built on the
// TestSandbox's root, so the TestSandbox must outlive their use.
LauncherSandbox *&currentSandbox()
{
    static LauncherSandbox *sandbox = nullptr;
    return sandbox;
}

// Development holds a Tools group; Empty holds nothing and so is no category to show. KService
// 6 finds only what the menu includes, hence the <All/> at the top.
constexpr char menu[] =
    "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
    "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>\n"
    " <Menu><Name>Development</Name><Directory>fixture-development.directory</Directory>\n"
    "  <Include><Category>Development</Category></Include>\n"
    "  <Menu><Name>Tools</Name><Directory>fixture-tools.directory</Directory><Include><Category>X-Fixture-Tools</Category></Include></Menu>\n"
    " </Menu>\n"
    " <Menu><Name>Graphics</Name><Directory>fixture-graphics.directory</Directory><Include><Category>Graphics</Category></Include></Menu>\n"
    " <Menu><Name>Empty</Name><Directory>fixture-empty.directory</Directory><Include><Category>X-Fixture-Nothing</Category></Include></Menu>\n"
    " <Include><All/></Include>\n"
    "</Menu>\n";
}

LauncherSandbox::LauncherSandbox()
{
    const TestSandbox *base = TestSandbox::current();
    if (!base) {
        qFatal("a LauncherSandbox needs a TestSandbox");
    }
    const QDir root(base->root());
    // symlink() below creates no parent folders, so share/ has to exist by then.
    for (const char *sub : {"share/applications", "etc/xdg", "data/desktop-directories"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    // The machine's MIME database, none of its applications.
    if (symlink("/usr/share/mime", QFile::encodeName(root.filePath(QStringLiteral("share/mime"))).constData()) != 0) {
        // An existing link counts as a failure too, so a second LauncherSandbox on the same root
        // ends the program here.
        qFatal("cannot link the MIME database into the sandbox");
    }
    // Replaces the search paths instead of adding to them: with /usr/share left in, the machine's
    // applications would turn up as well.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("etc/xdg"))));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // With a prefix inherited from the session, say "plasma-", the menu looked for would be
    // plasma-applications.menu, and the ones written below would be passed over.
    qunsetenv("XDG_MENU_PREFIX");
    qputenv("LAUNCH_MARKER_RECORD", QFile::encodeName(root.filePath(QStringLiteral("launches.txt"))));

    // KService 5 reads kf5-applications.menu, KService 6 applications.menu.
    for (const char *name : {"config/menus/applications.menu", "config/menus/kf5-applications.menu"}) {
        writeFile(root.filePath(QString::fromLatin1(name)), menu);
    }
    // File name, shown name and icon. The first has to match a Directory element of the menu text,
    // as fixture-tools does with fixture-tools.directory.
    const char *const directories[][3] = {
        {"fixture-development", "Development", "applications-development"},
        {"fixture-tools", "Tools", "applications-utilities"},
        {"fixture-graphics", "Graphics", "applications-graphics"},
        {"fixture-empty", "Empty", "folder"},
    };
    for (const auto &directory : directories) {
        writeFile(root.filePath(QStringLiteral("data/desktop-directories/%1.directory").arg(QLatin1String(directory[0]))),
                  QByteArray("[Desktop Entry]\nType=Directory\nName=") + directory[1] + "\nComment=" + directory[1] + " programs\nIcon=" + directory[2] + "\n");
    }
    // A Terminal=true application runs in the marker, which records the command it was given.
    writeFile(root.filePath(QStringLiteral("config/kdeglobals")), "[General]\nTerminalApplication=" + QFile::encodeName(marker()) + "\n");
    currentSandbox() = this;
}

LauncherSandbox *LauncherSandbox::current()
{
    return currentSandbox();
}

QString LauncherSandbox::root() const
{
    return TestSandbox::current()->root();
}

QString LauncherSandbox::userApplications() const
{
    return root() + QStringLiteral("/data/applications");
}

QString LauncherSandbox::systemApplications() const
{
    return root() + QStringLiteral("/share/applications");
}

bool LauncherSandbox::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return false;
    }
    // Closing flushes what QFile still buffers; renamed earlier, the file could appear under its
    // final name incomplete.
    file.close();
    // QFile::rename() refuses to replace an existing file, while rename() swaps it in one step, so
    // a reader finds either the old content or the new.
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

bool LauncherSandbox::writeApplication(const QString &name, const QByteArray &lines, const QString &folder)
{
    const QString dir = folder.isEmpty() ? current()->userApplications() : folder;
    return writeFile(dir + QLatin1Char('/') + name, "[Desktop Entry]\nType=Application\n" + lines);
}

QString LauncherSandbox::marker()
{
    return QStringLiteral(LAUNCH_MARKER);
}

QString LauncherSandbox::markerRecord() const
{
    return root() + QStringLiteral("/launches.txt");
}

QList<MarkerRun> LauncherSandbox::markerRuns() const
{
    QFile file(markerRecord());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Undoes the marker's escaping from left to right, a pair at a time: backslash, n becomes a
    // newline, while backslash, backslash, n becomes a backslash and an n. Replacing one sequence
    // after the other in the whole text could confuse the two.
    const auto unescape = [](const QString &text) {
        QString result;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
                ++i;
                result += text.at(i) == QLatin1Char('n') ? QLatin1Char('\n') : text.at(i);
            } else {
                result += text.at(i);
            }
        }
        return result;
    };
    QList<MarkerRun> runs;
    MarkerRun run;
    bool open = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line == QLatin1String("run")) {
            // A run that never got its "end" is dropped here, not merged with the next.
            run = MarkerRun();
            open = true;
        } else if (line == QLatin1String("end") && open) {
            runs.append(run);
            open = false;
        } else if (line.startsWith(QLatin1String("arg "))) {
            run.arguments.append(unescape(line.mid(4)));
        } else if (line.startsWith(QLatin1String("env "))) {
            const QString variable = unescape(line.mid(4));
            // Splits at the first '=', since a value may hold more of them: A=b=c gives A with the
            // value b=c.
            const int equals = variable.indexOf(QLatin1Char('='));
            run.environment.insert(variable.left(equals), variable.mid(equals + 1));
        }
    }
    return runs;
}

void LauncherSandbox::clearMarkerRuns()
{
    QFile::remove(markerRecord());
}
