// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationentry.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVector>

class QCollator;

/// A group of the desktop's applications menu ("Development", "Graphics"), as a side bar shows it.
struct MenuCategory {
    QString id; ///< the group's path in the menu, "Development/"
    QString name;
    QString icon;
    QString comment;

    bool operator==(const MenuCategory &other) const
    {
        return id == other.id && name == other.name && icon == other.icon && comment == other.comment;
    }
};

/**
 * The applications a desktop menu shows, as KService knows them at one moment: sorted by name
 * the way people read it, and, when asked for, the menu groups that hold them.
 *
 * Reading one uses the KService database of the calling thread, so it can be made on a worker
 * thread; the result is plain data that any thread may read.
 */
class ApplicationCatalog
{
public:
    /**
     * Reads the applications, with the menu when @p withMenu is set. An entry of @p previous
     * that shows and starts as before is taken over as it is, so the rows that did not change
     * keep their entries.
     */
    static ApplicationCatalog read(bool withMenu, const ApplicationEntryList &previous = {});

    /// The collator that orders names: the locale's rules, natural numbers, case ignored.
    static QCollator nameCollator();

    bool hasMenu() const;
    const ApplicationEntryList &entries() const;
    /// The top-level groups of the menu that hold at least one entry, in the menu's order.
    const QVector<MenuCategory> &categories() const;
    /// Whether the application @p storageId is in the group @p categoryId or one of its subgroups.
    bool isInCategory(const QString &storageId, const QString &categoryId) const;
    /// How many applications KService listed, those it does not show included.
    int serviceCount() const;

private:
    void readMenu();

    ApplicationEntryList m_entries;
    int m_serviceCount = 0;
    bool m_hasMenu = false;
    QVector<MenuCategory> m_categories;
    // The groups that hold an application, and the groups above them.
    QHash<QString, QStringList> m_menuPaths;
};

Q_DECLARE_METATYPE(ApplicationCatalog)
