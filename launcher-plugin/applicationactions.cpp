// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationactions.h"

#include <KService>
#include <KServiceAction>

#include <QDir>

namespace
{
// Turns a service's desktop actions into menu entries for QML and checks the URLs that come back
// as arguments. An entry carries the action's name and the service's storage id, which together
// identify what to launch. URL lists are accepted as a whole or not at all.
QVariantMap actionEntry(const QString &text, const QString &icon, const QVariantMap &argument)
{
    // Inserted at the end in ascending key order, the map places each key without comparing.
    QVariantMap entry;
    entry.insert(entry.constEnd(), QStringLiteral("actionArgument"), argument);
    entry.insert(entry.constEnd(), QStringLiteral("actionId"), ApplicationActions::desktopActionId());
    if (!icon.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("icon"), icon);
    }
    entry.insert(entry.constEnd(), QStringLiteral("text"), text);
    return entry;
}

bool parseUrl(const QVariant &value, QUrl *url)
{
    if (value.userType() == QMetaType::QUrl) {
        *url = value.toUrl();
    } else if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        *url = text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
    } else {
        return false;
    }
    if (!url->isValid() || url->isRelative()) {
        return false;
    }
    if (!url->isLocalFile()) {
        return true;
    }
    // The application receives the path as given: "/a/../b" would name another file than it shows.
    const QString path = url->toLocalFile();
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
        return false;
    }
    const QString clean = QDir::cleanPath(path);
    // The second comparison lets a folder keep its trailing slash: "/a/b/" cleans to "/a/b" and
    // passes, while "/a//b" matches neither form.
    return clean == path || clean + QLatin1Char('/') == path;
}
}

QVariantList ApplicationActions::actionList(const KService &service)
{
    QVariantList list;
    const QList<KServiceAction> actions = service.actions();
    for (const KServiceAction &action : actions) {
        // An action without a name could not be found again from the argument built below.
        if (action.isSeparator() || action.noDisplay() || action.name().isEmpty()) {
            continue;
        }
        const QVariantMap argument{
            {QStringLiteral("desktopAction"), action.name()},
            {QStringLiteral("storageId"), service.storageId()},
        };
        list.append(actionEntry(action.text(), action.icon(), argument));
    }
    return list;
}

bool ApplicationActions::parseUrls(const QVariant &value, QList<QUrl> *urls)
{
    urls->clear();
    // An unset value means no URLs and succeeds with an empty list.
    if (!value.isValid()) {
        return true;
    }
    QVariantList values;
    if (value.userType() == QMetaType::QUrl || value.userType() == QMetaType::QString) {
        values.append(value);
    } else if (value.canConvert<QVariantList>()) {
        values = value.toList();
    } else {
        return false;
    }
    for (const QVariant &item : std::as_const(values)) {
        QUrl url;
        if (!parseUrl(item, &url)) {
            // One bad item also drops the good ones before it, so a caller never gets part of a
            // list.
            urls->clear();
            return false;
        }
        urls->append(url);
    }
    return true;
}
