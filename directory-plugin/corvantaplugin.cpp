// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "corvantaplugin.h"

#include "dirmodelwrapper.h"

#include <KIO/JobTracker>
#include <KJobTrackerInterface>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QThread>

CorvantaPlugin::CorvantaPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

CorvantaPlugin::~CorvantaPlugin() = default;

void CorvantaPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<DirModelWrapper>(uri, 1, 0, "DirModel");

    // The QML engine loads this library, and with it KIO's, on its loader thread, where KIO
    // creates its job tracker. Jobs start on the application's thread and report to the
    // tracker: left on the loader thread it crashes the process after a job or two.
    const QCoreApplication *application = QCoreApplication::instance();
    KJobTrackerInterface *tracker = KIO::getJobTracker();
    if (application && tracker && tracker->thread() == QThread::currentThread() && tracker->thread() != application->thread()) {
        tracker->moveToThread(application->thread());
    }
}
