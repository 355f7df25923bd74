// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "undorouting.h"

#include "errorbox.h"
#include "fileactions.h"
#include "undoconfirmation.h"
#include "undouiinterface.h"

#include <KIO/FileUndoManager>

#include <QCoreApplication>

#include <typeinfo>

UndoRouting *UndoRouting::instance()
{
    // Lives with the application: KIO's undo manager keeps using its confirmation object.
    static QPointer<UndoRouting> routing;
    if (!routing) {
        routing = new UndoRouting(QCoreApplication::instance());
    }
    return routing;
}

UndoRouting::UndoRouting(QObject *parent)
    : QObject(parent)
    , m_confirmation(new UndoConfirmation(this))
{
    KIO::FileUndoManager *manager = KIO::FileUndoManager::self();
    connect(manager, &KIO::FileUndoManager::undoJobFinished, this, &UndoRouting::undoJobFinished);

    // Only KIO's own default is replaced, keeping its settings.
    KIO::FileUndoManager::UiInterface *current = manager->uiInterface();
    if (current && typeid(*current) == typeid(KIO::FileUndoManager::UiInterface)) {
        auto *ours = new UndoUiInterface(this);
        ours->setParentWidget(current->parentWidget());
        ours->setShowProgressInfo(current->showProgressInfo());
        manager->setUiInterface(ours);
    }
}

bool UndoRouting::undo(QObject *context, bool showBoxes, const Done &done)
{
    KIO::FileUndoManager *manager = KIO::FileUndoManager::self();
    if (m_routing || !manager->isUndoAvailable()) {
        return false;
    }
    m_routing = true;
    m_showBoxes = showBoxes && FileActions::canShowWidgets();
    m_error.clear();
    m_context = context;
    m_done = done;
    manager->undo();
    return true;
}

bool UndoRouting::isRouting() const
{
    return m_routing;
}

bool UndoRouting::showsBoxes() const
{
    return m_showBoxes;
}

UndoConfirmation *UndoRouting::confirmation() const
{
    return m_confirmation;
}

void UndoRouting::failed(const QString &errorString)
{
    if (!m_routing) {
        return;
    }
    if (m_error.isEmpty()) {
        m_error = errorString;
        if (m_showBoxes) {
            showErrorBox(errorString);
        }
    }
}

void UndoRouting::stopped(const QString &errorString)
{
    if (m_routing) {
        finish(false, errorString);
    }
}

void UndoRouting::undoJobFinished()
{
    // Also the end of undos that others started; and KIO reports an end after an error too.
    if (m_routing) {
        finish(m_error.isEmpty(), m_error);
    }
}

void UndoRouting::finish(bool success, const QString &errorString)
{
    m_routing = false;
    const Done done = m_done;
    m_done = nullptr;
    const QPointer<QObject> context = m_context;
    m_context = nullptr;
    if (!context || !done) {
        return;
    }
    // Told after KIO's own call has returned, as a job's result is.
    QMetaObject::invokeMethod(
        context.data(),
        [done, success, errorString] {
            done(success, errorString);
        },
        Qt::QueuedConnection);
}
