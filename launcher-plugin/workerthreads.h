// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class QThread;

/**
 * Worker threads that outlive the object that started them: a model deleted while its catalog
 * is read does not wait for the reading on the GUI thread. Each thread deletes itself once it
 * finished; the ones still running when the application object goes are waited for there, so
 * that none runs on into the process's exit.
 */
namespace WorkerThreads
{
/// Starts @p thread, which must have no parent; it is deleted once it finished.
void start(QThread *thread);
}
