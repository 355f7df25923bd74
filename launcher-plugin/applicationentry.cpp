// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationentry.h"

#include <KServiceAction>

#include <QCollator>

namespace
{
bool sameActions(const QList<KServiceAction> &left, const QList<KServiceAction> &right)
{
    if (left.size() != right.size()) {
        return false;
    }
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

ApplicationEntry::ApplicationEntry(const KService::Ptr &service, const QCollator &collator)
    : service(service)
    , storageId(service->storageId())
    , desktopEntryName(service->desktopEntryName())
    , entryPath(service->entryPath())
    , name(service->name())
    , genericName(service->genericName())
    , comment(service->comment())
    , icon(service->icon())
    , keywords(service->keywords())
    , categories(service->categories())
    , m_sortKey(collator.sortKey(name))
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
    result = name.compare(other.name);
    if (result != 0) {
        return result;
    }
    return storageId.compare(other.storageId);
}

bool ApplicationEntry::sameAs(const ApplicationEntry &other) const
{
    if (storageId != other.storageId || entryPath != other.entryPath || name != other.name || genericName != other.genericName || comment != other.comment
        || icon != other.icon || desktopEntryName != other.desktopEntryName || keywords != other.keywords || categories != other.categories) {
        return false;
    }
    // What the rows do not show still decides how the application starts.
    const KService &a = *service;
    const KService &b = *other.service;
    return a.exec() == b.exec() && a.terminal() == b.terminal() && a.terminalOptions() == b.terminalOptions() && a.workingDirectory() == b.workingDirectory()
        && isDBusActivatable(a) == isDBusActivatable(b) && sameActions(a.actions(), b.actions());
}
