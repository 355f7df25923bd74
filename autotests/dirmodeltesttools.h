// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QUrl>

// Small helpers shared by the tests that drive a DirModel as QML does.

/// The file names behind the model's "url" role, sorted: duplicates and stale rows show.
inline QStringList rowNames(const QAbstractItemModel *model)
{
    const int urlRole = model->roleNames().key(QByteArrayLiteral("url"), -1);
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names.append(model->data(model->index(row, 0), urlRole).toUrl().fileName());
    }
    names.sort();
    return names;
}

/// Calls trigger() through the meta-object, as QML does; false when the call itself failed.
inline bool invokeTrigger(QObject *dirModel, int row, const QString &actionId, const QVariant &argument, bool &result)
{
    return QMetaObject::invokeMethod(dirModel, "trigger", Q_RETURN_ARG(bool, result), Q_ARG(int, row), Q_ARG(QString, actionId), Q_ARG(QVariant, argument));
}

/**
 * Waits until @p condition holds, at most @p timeout ms, in an event loop of its own, as an
 * application does. QTest::qWait and the QTRY macros also force pending deleteLater() calls
 * through, which ends KIO jobs before their ui delegates have shown the error boxes they queued.
 */
template<typename Condition>
bool waitFor(Condition condition, int timeout)
{
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}
