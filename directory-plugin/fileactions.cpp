// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "fileactions.h"

#include "actionplaces.h"

#include <KFileItem>

#include <QApplication>

namespace
{
// Builds the menu of one directory entry as a list of maps that carry a text, an action id, an
// icon if there is one, and an argument with the entry's URL. actionList() goes through the
// actions in a fixed order and adds those that the place's flags, the options and the kind of item
// allow, packing each through actionEntry(). Nothing is run here: the id and the argument are what
// a handler has to go by.
QVariantMap actionEntry(const QString &text, const QString &icon, const QString &actionId, const QVariantMap &argument)
{
    // Inserted at the end in ascending key order, the map places each key without comparing.
    QVariantMap entry;
    if (!argument.isEmpty()) {
        // "actionArgument" precedes "actionId" because "A" sorts before "I". A new key has to be
        // inserted at its own sorted position, or the end hint is wrong and the map has to search.
        entry.insert(entry.constEnd(), QStringLiteral("actionArgument"), argument);
    }
    entry.insert(entry.constEnd(), QStringLiteral("actionId"), actionId);
    if (!icon.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("icon"), icon);
    }
    entry.insert(entry.constEnd(), QStringLiteral("text"), text);
    return entry;
}
}

// KIO reports errors in widgets (message boxes, the open-with dialog); creating a widget in a
// host without QApplication, such as a plain QGuiApplication QML host, aborts the process.
bool FileActions::canShowWidgets()
{
    // Also false while no application object exists, as the cast of a null pointer gives null.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QVariantList FileActions::actionList(const KFileItem &item, const ActionPlace &place, const QVector<OpenWithService> &services, const ListOptions &options)
{
    // Constant: built once, each list shares it.
    static const QVariantMap separator{{QStringLiteral("type"), QStringLiteral("separator")}};

    const bool isDir = item.isDir();
    const QUrl url = item.url();
    const QVariantMap argument{{QStringLiteral("url"), url}};

    QVariantList list;
    list.reserve(8);
    if (place.actable) {
        list.append(actionEntry(QObject::tr("Open"),
                                isDir ? QStringLiteral("folder-open") : QStringLiteral("document-open"),
                                QStringLiteral("_corvanta_open"),
                                argument));
        if (options.openWith) {
            for (const OpenWithService &service : services) {
                const QVariantMap serviceArgument{{QStringLiteral("service"), service.menuId}, {QStringLiteral("url"), url}};
                list.append(actionEntry(QObject::tr("Open with %1").arg(service.name), service.icon, QStringLiteral("_corvanta_open_with"), serviceArgument));
            }
            // KIO's chooser is a widget.
            if (canShowWidgets()) {
                // Uses the same action id as the entries for single services; its argument differ
                // from theirs by having no "service" key.
                list.append(actionEntry(QObject::tr("Other Application..."), QStringLiteral("system-run"), QStringLiteral("_corvanta_open_with"), argument));
            }
        }
    }
    // Outside the block above, so a file gets this entry even at a place where it cannot be
    // opened.
    if (!isDir && place.containingFolder) {
        list.append(actionEntry(QObject::tr("Open Containing Folder"), QStringLiteral("folder-open"), QStringLiteral("_corvanta_open_containing"), argument));
    }
    // A folder that is not actable has nothing above this point, and its list then starts with
    // "Copy Location" instead of a separator.
    if (!list.isEmpty()) {
        list.append(separator);
    }
    // Added under no condition, so the list is never empty and the separator never ends it.
    list.append(actionEntry(QObject::tr("Copy Location"), QStringLiteral("edit-copy"), QStringLiteral("_corvanta_copy_location"), argument));
    if (place.trash) {
        list.append(actionEntry(QObject::tr("Move to Trash"), QStringLiteral("user-trash"), QStringLiteral("_corvanta_trash"), argument));
    }
    if (place.restore) {
        list.append(actionEntry(QObject::tr("Restore"), QStringLiteral("edit-undo"), QStringLiteral("_corvanta_restore"), argument));
    }
    // Takes both the caller's option and the place's consent; either one alone leaves the entry
    // out.
    if (options.permanentDelete && place.deletable) {
        list.append(actionEntry(QObject::tr("Delete"), QStringLiteral("edit-delete"), QStringLiteral("_corvanta_delete"), argument));
    }
    // Tied to the same flag as "Open", so the two appear or vanish together.
    if (place.actable) {
        list.append(actionEntry(QObject::tr("Properties"), QStringLiteral("document-properties"), QStringLiteral("_corvanta_properties"), argument));
    }
    return list;
}
