// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QAbstractItemModel>
#include <QStringList>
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
