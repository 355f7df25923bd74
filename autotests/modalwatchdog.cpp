// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "modalwatchdog.h"

#include <KPropertiesDialog>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QThread>

// Looks at the application's widgets at each timer tick, notes what one open dialog shows and then
// closes it, so that a test blocked in a dialog's own event loop can go on. Tests read the notes
// with closed(), or with takeClosed(), which also empties the list.
ModalWatchdog::ModalWatchdog(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::check);
    m_timer.start();
}

QList<ClosedDialog> ModalWatchdog::closed() const
{
    return m_closed;
}

QList<ClosedDialog> ModalWatchdog::takeClosed()
{
    QList<ClosedDialog> closed;
    closed.swap(m_closed);
    return closed;
}

void ModalWatchdog::check()
{
    QWidget *widget = QApplication::activeModalWidget();
    if (!widget) {
        // Some dialogs are shown without being modal; close any visible one as well.
        const auto topLevels = QApplication::topLevelWidgets();
        for (QWidget *topLevel : topLevels) {
            // Only a QDialog counts here, so a test's ordinary windows stay open.
            if (topLevel->isVisible() && qobject_cast<QDialog *>(topLevel)) {
                widget = topLevel;
                break;
            }
        }
    }
    if (!widget) {
        return;
    }

    ClosedDialog seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.title = widget->windowTitle();
    const auto labels = widget->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->text().isEmpty()) {
            seen.texts.append(label->text());
        }
    }
    seen.modal = widget->isModal();
    // A dialog run with exec() adds one to the level its caller had.
    seen.loopLevel = QThread::currentThread()->loopLevel();
    if (const auto *properties = qobject_cast<KPropertiesDialog *>(widget)) {
        seen.propertiesUrl = properties->url();
    }
    // Stored before closing, as reject() emits signals whose slots may already read the list.
    m_closed.append(seen);

    if (auto *dialog = qobject_cast<QDialog *>(widget)) {
        dialog->reject();
    } else {
        widget->close();
    }
}
