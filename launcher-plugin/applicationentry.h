// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KService>

#include <QCollatorSortKey>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

class QCollator;

/**
 * One application of the list: its KService, which holds what its row shows and how it
 * starts, and the key it sorts by.
 *
 * Entries never change once made; a changed .desktop file gives a new entry. They are made on
 * a worker thread and read on the GUI thread, which shares them through ApplicationEntryPtr.
 */
class ApplicationEntry
{
public:
    /// @p collator gives the sort key of the name; it belongs to the calling thread.
    ApplicationEntry(const KService::Ptr &service, const QCollator &collator);

    /**
     * Whether a desktop menu shows @p service: an application that can be started, not marked
     * NoDisplay and not kept from the current desktop by OnlyShowIn or NotShowIn. (KService
     * itself leaves out Hidden entries and those whose TryExec program is missing.)
     */
    static bool isShown(const KService::Ptr &service);

    /// Whether @p service asks to be started through D-Bus activation.
    static bool isDBusActivatable(const KService &service);

    /// The order of the list: by name as people read it, then by storage id, so that it is total.
    int compare(const ApplicationEntry &other) const;
    bool operator<(const ApplicationEntry &other) const
    {
        return compare(other) < 0;
    }

    /// Whether @p other shows and starts exactly as this entry does.
    bool sameAs(const ApplicationEntry &other) const;

    KService::Ptr service;
    QString storageId;

private:
    QCollatorSortKey m_sortKey;
};

using ApplicationEntryPtr = QSharedPointer<const ApplicationEntry>;
using ApplicationEntryList = QVector<ApplicationEntryPtr>;
