// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

class KService;

/**
 * The actions of an application: the list QML shows for a row, and what an action's argument
 * may carry back to trigger().
 */
namespace ApplicationActions
{
/// Runs a desktop action of the .desktop file, named by the argument's "desktopAction".
inline QString desktopActionId()
{
    return QStringLiteral("_fenndorival_desktop_action");
}

/// One entry per desktop action of @p service, as the "actionList" role gives them.
QVariantList actionList(const KService &service);

/**
 * The URLs of an argument's "urls" (a list of URLs or texts, or one of them; a text that
 * starts with "/" is a local path). Answers false, leaving @p urls empty, when one of them is
 * no URL, relative, or a local path that is not in normal form.
 */
bool parseUrls(const QVariant &value, QList<QUrl> *urls);
}
