// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/**
 * A private home for one test process: HOME and the XDG folders point into one temporary
 * folder, and a recorder program is the default handler for text files and folders, so
 * opening something records its path instead of starting a real program.
 *
 * Construct it in main(), before the QApplication and before any KIO call: KIO's workers
 * are separate processes and inherit the environment set here.
 */
class TestSandbox
{
public:
    TestSandbox();
    ~TestSandbox();

    TestSandbox(const TestSandbox &) = delete;
    TestSandbox &operator=(const TestSandbox &) = delete;

    /// The sandbox of this process; null before one was constructed.
    static TestSandbox *current();

    QString root() const;
    /// A folder for the test's own fixtures, on the same filesystem as the trash.
    QString filesDir() const;
    QString trashFilesDir() const;
    QString trashInfoDir() const;

    /// The arguments the recorder received so far, one per open, in order.
    QStringList recorded() const;
    void clearRecorded();

private:
    QString recordFile() const;
    void writeRecorder();
    void writeApplicationsMenu();

    QTemporaryDir m_dir;
};
