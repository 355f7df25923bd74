// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "openwithservices.h"

#include <QString>
#include <QVariant>
#include <QVector>

class KFileItem;
struct ActionPlace;

/**
 * The file actions of a directory entry: the list QML shows for a row. ActionRunner runs them.
 */
namespace FileActions
{
/// Whether the host can show KIO's widgets; without a QApplication creating one aborts the process.
bool canShowWidgets();

/// The entries that the model's opt-in properties add.
struct ListOptions {
    /// "Open With" entries for @p services, and "Other Application..." where a chooser can be shown.
    bool openWith = false;
    /// "Delete", which deletes for good.
    bool permanentDelete = false;
};

/**
 * The action entries of @p item, as the "actionList" role gives them: the actions that
 * @p place allows, in their fixed order. @p services are the applications for the item's
 * type, used only with ListOptions::openWith.
 */
QVariantList actionList(const KFileItem &item, const ActionPlace &place, const QVector<OpenWithService> &services, const ListOptions &options);
}
