// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "workerthreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <utility>

namespace
{
// Tracks started threads in a mutex-guarded set, where taking a thread out confers the duty to
// delete it. A finished thread's handler removes it and posts its deletion; joinAll() takes all
// that remain, waits and deletes them directly.
struct Running {
    QMutex mutex;
    QSet<QThread *> threads;
    bool joinRegistered = false;
};

Running &running()
{
    static Running instance;
    return instance;
}

// Runs in the application object's destructor, on the GUI thread, where no posted deletion
// is delivered any more.
void joinAll()
{
    Running &state = running();
    QSet<QThread *> threads;
    {
        QMutexLocker locker(&state.mutex);
        threads = std::exchange(state.threads, {});
        // Post routines run once, so a start() after this must register joinAll() again.
        state.joinRegistered = false;
    }
    for (QThread *thread : std::as_const(threads)) {
        thread->wait();
        delete thread;
    }
}
}

void WorkerThreads::start(QThread *thread)
{
    Running &state = running();
    {
        QMutexLocker locker(&state.mutex);
        state.threads.insert(thread);
        if (!state.joinRegistered) {
            state.joinRegistered = true;
            qAddPostRoutine(joinAll);
        }
    }
    // With the QThread object as context, the handler is queued to the thread that object lives
    // in, not run on the worker.
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            Running &state = running();
            QMutexLocker locker(&state.mutex);
            if (!state.threads.remove(thread)) {
                return;
            }
        }
        thread->deleteLater();
    });
    thread->start();
}
