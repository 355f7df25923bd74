// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

class KFileItem;

/**
 * The file actions of a directory entry: the list QML shows for a row and the jobs that
 * running one of them starts.
 */
namespace FileActions
{
/// Whether the host can show KIO's widgets; without a QApplication creating one aborts the process.
bool canShowWidgets();

/// The action entries of @p item, as the "actionList" role gives them.
QVariantList actionList(const KFileItem &item);

/**
 * Runs the action @p actionId for the entry whose URL is @p rowUrl. @p actionArgument is the
 * entry's "actionArgument" map; its "url", when present, names the target instead of the row.
 * Returns true when an open or a trash job was started.
 */
bool trigger(const QUrl &rowUrl, const QString &actionId, const QVariant &actionArgument);
}
