// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>

#include <sys/types.h>

/**
 * A private X server (Xvfb, on a display number it picks itself) with a window manager
 * (Openbox), for a test that uses a program as a person does. Construct it in main(), before
 * the QApplication: it points DISPLAY at the server and selects Qt's xcb platform.
 *
 * Both processes are stopped when it goes away, and the kernel stops them should the test
 * process die first.
 */
class XSession
{
public:
    XSession();
    ~XSession();

    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool isValid() const;
    /// Why the session could not start, when it is not valid.
    QString error() const;
    QString display() const;

private:
    bool startServer();
    bool startWindowManager();

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_display;
    QString m_error;
};
