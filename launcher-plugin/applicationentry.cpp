// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationentry.h"

#include <KServiceAction>

#include <QCollator>

namespace
{
// Decides which services become entries, how entries are ordered, and whether two readings of an
// application are the same. ApplicationCatalog::read() filters with isShown(), builds an entry for
// each service left, uses sameAs() to keep an unchanged earlier entry, and then sorts through
// compare(). The sort key is computed once at construction, so comparing needs no collator.
bool sameActions(const QList<KServiceAction> &left, const QList<KServiceAction> &right)
{
    if (left.size() != right.size()) {
        return false;
    }
    // Actions are compared pair by pair, so the same actions in another order count as a change.
    for (int i = 0; i < left.size(); ++i) {
        const KServiceAction &a = left.at(i);
        const KServiceAction &b = right.at(i);
        if (a.name() != b.name() || a.text() != b.text() || a.icon() != b.icon() || a.exec() != b.exec() || a.noDisplay() != b.noDisplay()) {
            return false;
        }
    }
    return true;
}
}

// The service is dereferenced here without a check, so it must not be null; isShown() rejects null
// ones beforehand.
ApplicationEntry::ApplicationEntry(const KService::Ptr &service, const QCollator &collator)
    : service(service)
    , storageId(service->storageId())
    , m_sortKey(collator.sortKey(service->name()))
{
}

bool ApplicationEntry::isDBusActivatable(const KService &service)
{
#if QT_VERSION_MAJOR >= 6
    return service.property<bool>(QStringLiteral("DBusActivatable"));
#else
    return service.property(QStringLiteral("DBusActivatable"), QMetaType::Bool).toBool();
#endif
}

bool ApplicationEntry::isShown(const KService::Ptr &service)
{
    if (!service || !service->isApplication() || service->noDisplay() || !service->showInCurrentDesktop()) {
        return false;
    }
    // KService 6 keeps a file without a command, which has nothing to start.
    return !service->exec().trimmed().isEmpty() || isDBusActivatable(*service);
}

int ApplicationEntry::compare(const ApplicationEntry &other) const
{
    int result = m_sortKey.compare(other.m_sortKey);
    if (result != 0) {
        return result;
    }
    // Names the collator finds equal ("Editor" and "editor") still need an order of their own.
    result = service->name().compare(other.service->name());
    if (result != 0) {
        return result;
    }
    // Reached only when two applications have the identical name; the id then fixes their order,
    // so it does not vary between readings.
    return storageId.compare(other.storageId);
}

bool ApplicationEntry::sameAs(const ApplicationEntry &other) const
{
    const KService &a = *service;
    const KService &b = *other.service;
    // Covers what the model's roles hand out, keywords and categories included, so a change in any
    // of them yields a new entry and a row update.
    if (storageId != other.storageId || a.entryPath() != b.entryPath() || a.name() != b.name() || a.genericName() != b.genericName()
        || a.comment() != b.comment() || a.icon() != b.icon() || a.desktopEntryName() != b.desktopEntryName() || a.keywords() != b.keywords()
        || a.categories() != b.categories()) {
        return false;
    }
    // What the rows do not show still decides how the application starts.
    return a.exec() == b.exec() && a.terminal() == b.terminal() && a.terminalOptions() == b.terminalOptions() && a.workingDirectory() == b.workingDirectory()
        && isDBusActivatable(a) == isDBusActivatable(b) && sameActions(a.actions(), b.actions());
}
