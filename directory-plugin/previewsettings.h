// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KPluginMetaData>

#include <QHash>
#include <QStringList>

class KFileItem;

/**
 * The user's preview settings as KIO's preview jobs read them (the "PreviewSettings" group of
 * the application's configuration, which falls back to kdeglobals), and the answer whether a
 * preview job could make a preview of an entry at all.
 *
 * The answer follows the rules of KIO::PreviewJob, so that an entry gets a "thumbnail" exactly
 * when a job would not turn it down at once: an enabled plugin for its type (or a plugin for
 * its protocol), the maximum file sizes, and no folder previews of remote folders unless the
 * user allows them. Only regular files and folders qualify: FIFOs, sockets, device nodes and
 * dangling links never reach a thumbnailer.
 */
class PreviewSettings
{
public:
    PreviewSettings();

    /// Reads the settings again from the application's configuration.
    void reload();

    /// The plugins a job may use, as the settings name them.
    QStringList enabledPlugins() const;

    bool canPreview(const KFileItem &item) const;

private:
    struct Plugin {
        bool found = false;
        bool ignoresMaximumSize = false;
    };

    void indexPlugins();
    Plugin pluginFor(const KFileItem &item) const;
    Plugin pluginForMimeType(const QString &mimeType) const;

    bool m_workerInstalled = false;
    QStringList m_enabledPlugins;
    quint64 m_maximumLocalSize = 0;
    quint64 m_maximumRemoteSize = 0;
    bool m_remoteFolders = false;
    QVector<KPluginMetaData> m_available;
    QHash<QString, Plugin> m_byMimeType;
    QHash<QString, QHash<QString, Plugin>> m_byProtocol;
    // Each MIME type's answer once resolved through its ancestors and wildcards.
    mutable QHash<QString, Plugin> m_resolved;
};
