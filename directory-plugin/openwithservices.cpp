// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "openwithservices.h"

#include <KApplicationTrader>
#include <KSycoca>

// Looks up the applications for a MIME type and remembers each answer until KSycoca reports a
// changed database, when the whole cache is dropped.
OpenWithServices::OpenWithServices(QObject *parent)
    : QObject(parent)
{
    connect(KSycoca::self(), qOverload<>(&KSycoca::databaseChanged), this, [this] {
        m_services.clear();
    });
}

QVector<OpenWithService> OpenWithServices::servicesFor(const QString &mimeType) const
{
    // An empty answer is cached too, so a type without applications is not queried again.
    const auto cached = m_services.constFind(mimeType);
    if (cached != m_services.constEnd()) {
        return *cached;
    }
    QVector<OpenWithService> services;
    const KService::List found = KApplicationTrader::queryByMimeType(mimeType);
    for (const KService::Ptr &service : found) {
        // Counts the applications kept, not those seen, so skipped ones do not use up places in
        // the list.
        if (services.size() == maxServices) {
            break;
        }
        // trigger() finds an application by its menu id only: one installed, not any file.
        if (!service || service->menuId().isEmpty()) {
            continue;
        }
        services.append({service->menuId(), service->name(), service->icon()});
    }
    m_services.insert(mimeType, services);
    return services;
}
