// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "testsandbox.h"

#include <QDir>
#include <QFile>

namespace
{
// Gives one test process a throwaway home: the constructor makes a folder tree in a temporary
// directory, points HOME and the XDG variables into it, then writes a recorder script, its desktop
// entry, the default associations and a menu. The script appends its arguments to a text file,
// which recorded() reads back as lines and clearRecorded() deletes. The constructor stores its own
// address in a static pointer and the destructor clears it, which is how current() finds the
// sandbox, so one instance at a time is assumed.
TestSandbox *&currentSandbox()
{
    static TestSandbox *sandbox = nullptr;
    return sandbox;
}

// Replaces the whole content of path. Without permissions the file gets the process defaults,
// which are enough for data but not for a script that has to be executable. A file that cannot be
// opened aborts the process, since no test could mean anything after that.
void writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
    if (permissions) {
        file.setPermissions(permissions);
    }
}
}

TestSandbox::TestSandbox()
    : m_dir(QDir::tempPath() + QStringLiteral("/corvanta-test-XXXXXX"))
{
    if (!m_dir.isValid()) {
        qFatal("cannot create the test sandbox");
    }
    const QDir root(m_dir.path());
    for (const char *sub : {"home", "data", "config", "cache", "runtime", "files", "data/applications", "config/menus"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    // XDG wants the runtime folder to be accessible to its owner alone, hence 0700 whatever the
    // umask gives.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
    // A platform chosen by the caller wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    writeRecorder();
    writeApplicationsMenu();
    currentSandbox() = this;
}

TestSandbox::~TestSandbox()
{
    currentSandbox() = nullptr;
}

TestSandbox *TestSandbox::current()
{
    return currentSandbox();
}

QString TestSandbox::root() const
{
    return m_dir.path();
}

QString TestSandbox::filesDir() const
{
    return m_dir.filePath(QStringLiteral("files"));
}

QString TestSandbox::trashFilesDir() const
{
    return m_dir.filePath(QStringLiteral("data/Trash/files"));
}

QString TestSandbox::trashInfoDir() const
{
    return m_dir.filePath(QStringLiteral("data/Trash/info"));
}

QString TestSandbox::recordFile() const
{
    return m_dir.filePath(QStringLiteral("recorded.txt"));
}

// A missing file means that nothing was recorded since the start or the last clearRecorded(), so
// it reads as an empty list and not as an error.
QStringList TestSandbox::recorded() const
{
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestSandbox::clearRecorded()
{
    QFile::remove(recordFile());
}

void TestSandbox::writeRecorder()
{
    // Associations must exist before the first KIO call: a later change is seen only after a while.
    const QString script = m_dir.filePath(QStringLiteral("recorder.sh"));
    writeFile(script,
              "#!/bin/sh\nfor arg in \"$@\"; do printf '%s\\n' \"$arg\" >> '" + QFile::encodeName(recordFile()) + "'; done\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // %u hands the script one URL per start. The two types listed here are the ones that
    // mimeapps.list assigns to recorder.desktop below.
    writeFile(m_dir.filePath(QStringLiteral("data/applications/recorder.desktop")),
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(script)
                  + " %u\nMimeType=text/plain;inode/directory;\nNoDisplay=true\n");
    writeFile(m_dir.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\ntext/plain=recorder.desktop\ninode/directory=recorder.desktop\n");
}

void TestSandbox::writeApplicationsMenu()
{
    // KService 6 lists only the applications that an XDG menu includes, and a machine without a
    // desktop has no menu file: without one, no application (not even the recorder) is found.
    // KService 5 reads kf5-applications.menu instead and ignores this one.
    writeFile(m_dir.filePath(QStringLiteral("config/menus/applications.menu")),
              "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
              "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>\n");
}
