// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "previewsettings.h"

#include <KConfig>
#include <KConfigGroup>
#include <KFileItem>
#include <KIO/PreviewJob>
#include <KProtocolInfo>

#include <QMimeDatabase>

#include <limits>

namespace
{
// What KIO::PreviewJob uses when the settings name no plugins.
QStringList defaultPlugins()
{
    return {QStringLiteral("directorythumbnail"), QStringLiteral("imagethumbnail"), QStringLiteral("jpegthumbnail")};
}

// Plugin metadata keeps booleans as JSON booleans or, from old .desktop files, as text.
bool metaDataFlag(const KPluginMetaData &plugin, const char *key)
{
    return plugin.rawData().value(QLatin1String(key)).toVariant().toBool();
}

QStringList pluginProtocols(const KPluginMetaData &plugin)
{
    QStringList protocols = plugin.value(QStringLiteral("X-KDE-Protocols"), QStringList());
    const QString protocol = plugin.value(QStringLiteral("X-KDE-Protocol"));
    if (!protocol.isEmpty()) {
        protocols.append(protocol);
    }
    return protocols;
}
}

PreviewSettings::PreviewSettings()
{
    reload();
}

void PreviewSettings::reload()
{
    // Read afresh: the application's shared configuration keeps what it read at start.
    const KConfig config;
    const KConfigGroup group(&config, QStringLiteral("PreviewSettings"));
    const QStringList plugins = group.readEntry("Plugins", defaultPlugins());
    m_maximumLocalSize = group.readEntry("MaximumSize", std::numeric_limits<qulonglong>::max());
    m_maximumRemoteSize = group.readEntry("MaximumRemoteSize", qulonglong(0));
    m_remoteFolders = group.readEntry("EnableRemoteFolderThumbnail", false);

    const bool workerInstalled = KProtocolInfo::isKnownProtocol(QStringLiteral("thumbnail"));
    if (plugins == m_enabledPlugins && workerInstalled == m_workerInstalled && !m_available.isEmpty()) {
        return;
    }
    m_enabledPlugins = plugins;
    m_workerInstalled = workerInstalled;
    indexPlugins();
}

QStringList PreviewSettings::enabledPlugins() const
{
    return m_enabledPlugins;
}

void PreviewSettings::indexPlugins()
{
    m_byMimeType.clear();
    m_byProtocol.clear();
    m_resolved.clear();
    if (!m_workerInstalled) {
        return;
    }
    // KIO caches the list itself; it changes only with the installed packages.
    m_available = KIO::PreviewJob::availableThumbnailerPlugins();
    for (const KPluginMetaData &plugin : std::as_const(m_available)) {
        const Plugin entry{true, metaDataFlag(plugin, "IgnoreMaximumSize")};
        const QStringList mimeTypes = plugin.mimeTypes();
        // As in KIO, a plugin for a protocol serves it whether enabled or not.
        const QStringList protocols = pluginProtocols(plugin);
        for (const QString &protocol : protocols) {
            QHash<QString, Plugin> &forProtocol = m_byProtocol[protocol];
            for (const QString &mimeType : mimeTypes) {
                forProtocol.insert(mimeType, entry);
            }
        }
        if (!m_enabledPlugins.contains(plugin.pluginId())) {
            continue;
        }
        for (const QString &mimeType : mimeTypes) {
            m_byMimeType.insert(mimeType, entry);
        }
    }
}

PreviewSettings::Plugin PreviewSettings::pluginForMimeType(const QString &mimeType) const
{
    const auto resolved = m_resolved.constFind(mimeType);
    if (resolved != m_resolved.constEnd()) {
        return *resolved;
    }
    Plugin plugin = m_byMimeType.value(mimeType);
    if (!plugin.found) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
        const QStringList ancestors = type.isValid() ? type.allAncestors() : QStringList();
        for (const QString &ancestor : ancestors) {
            plugin = m_byMimeType.value(ancestor);
            if (plugin.found) {
                break;
            }
        }
    }
    const int slash = mimeType.indexOf(QLatin1Char('/'));
    if (!plugin.found && slash > 0) {
        // Wildcards ("image/*") come last, as in KIO.
        plugin = m_byMimeType.value(mimeType.left(slash + 1) + QLatin1Char('*'));
    }
    m_resolved.insert(mimeType, plugin);
    return plugin;
}

PreviewSettings::Plugin PreviewSettings::pluginFor(const KFileItem &item) const
{
    const QString mimeType = item.mimetype();
    const auto forProtocol = m_byProtocol.constFind(item.url().scheme());
    if (forProtocol != m_byProtocol.constEnd()) {
        const Plugin plugin = forProtocol->value(mimeType);
        if (plugin.found) {
            return plugin;
        }
    }
    return pluginForMimeType(mimeType);
}

bool PreviewSettings::canPreview(const KFileItem &item) const
{
    if (!m_workerInstalled || item.isNull()) {
        return false;
    }
    // A thumbnailer opens the file: a FIFO would block it, a device would feed it without end.
    if (!item.isDir() && !item.isRegularFile()) {
        return false;
    }
    const Plugin plugin = pluginFor(item);
    if (!plugin.found) {
        return false;
    }
    const QUrl localUrl = item.mostLocalUrl();
    const quint64 size = item.size();
    if (localUrl.isLocalFile() || KProtocolInfo::protocolClass(localUrl.scheme()) == QLatin1String(":local")) {
        return plugin.ignoresMaximumSize || size <= m_maximumLocalSize;
    }
    // Remote files are copied to be previewed; by default the limit is 0 bytes: none are.
    if (size > m_maximumRemoteSize) {
        return false;
    }
    return !item.isDir() || m_remoteFolders;
}
