// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "xsession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Starts an X server and then a window manager as child processes, and points the environment of
// this process at them. The order matters: the window manager is started once the server has
// reported its display number and DISPLAY is set, because it inherits that environment. A step
// that fails leaves a text in m_error, and an empty m_error is what counts as a valid session. The
// destructor stops both processes. The two limits are in milliseconds.
constexpr int startTimeout = 30000;
constexpr int stopTimeout = 5000;

// Starts argv[0] with its standard output on outputFd (when >= 0); the child gets SIGKILL
// when this process ends, however it ends.
pid_t spawn(const char *const argv[], int outputFd)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // The signal is armed after the fork, so a parent that died before this call would not trigger
    // it. The comparison with getppid() below catches that case, as an orphan has another parent
    // by then.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
    if (outputFd >= 0) {
        dup2(outputFd, STDOUT_FILENO);
        close(outputFd);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    // Reached when execvp() fails. _exit() skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

bool exited(pid_t pid)
{
    int status = 0;
    // A true result has also reaped the child, so its pid must not be signalled or waited for
    // again.
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (!exited(pid)) {
        if (clock.elapsed() > stopTimeout) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        QThread::msleep(10);
    }
}
}

XSession::XSession()
{
    // Neither a desktop session's display nor its Wayland compositor may be used.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (startServer()) {
        startWindowManager();
    }
}

XSession::~XSession()
{
    // The window manager is a client of the server, so it goes first.
    stop(m_windowManager);
    stop(m_server);
}

bool XSession::isValid() const
{
    return m_error.isEmpty();
}

QString XSession::error() const
{
    return m_error;
}

QString XSession::display() const
{
    return m_display;
}

bool XSession::startServer()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    // -displayfd: the server picks a free display number and writes it to its standard output.
    const char *const argv[] = {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr};
    m_server = spawn(argv, pipeFds[1]);
    // The server must hold the sole write end, or read() below would not report end of file when
    // the server dies.
    close(pipeFds[1]);
    if (m_server < 0) {
        close(pipeFds[0]);
        m_error = QStringLiteral("cannot start Xvfb");
        return false;
    }

    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n') && clock.elapsed() < startTimeout) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop notice a dead server and the time limit.
        if (poll(&readable, 1, 100) <= 0) {
            if (exited(m_server)) {
                // Already reaped: -1 makes stop() skip it.
                m_server = -1;
                break;
            }
            continue;
        }
        char buffer[16];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, int(got));
    }
    close(pipeFds[0]);
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    // An output of "99\n" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", m_display.toLatin1());
    return true;
}

bool XSession::startWindowManager()
{
    // The window manager has started once it announces itself on the root window.
    const auto running = [] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(stopTimeout) && xprop.exitCode() == 0 && xprop.readAllStandardOutput().contains("window id");
    };
    const char *const argv[] = {"openbox", "--sm-disable", nullptr};
    m_windowManager = spawn(argv, -1);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeout) {
        if (m_windowManager < 0 || exited(m_windowManager)) {
            m_windowManager = -1;
            break;
        }
        if (running()) {
            return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the window manager did not start (are openbox and x11-utils installed?)");
    return false;
}
