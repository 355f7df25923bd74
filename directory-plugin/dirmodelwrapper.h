// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QSortFilterProxyModel>
#include <QUrl>

class KDirModel;

/**
 * The entries of one directory as a flat list model for QML, each with its file actions.
 *
 * The listing is done by a KDirModel owned by the wrapper; the wrapper adds the url
 * property, its roles and trigger(), which runs one of a row's actions.
 */
class DirModelWrapper : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)

public:
    enum Roles {
        UrlRole = Qt::UserRole + 1,
        MimeTypeRole,
        IsDirRole,
        ActionListRole,
    };

    explicit DirModelWrapper(QObject *parent = nullptr);
    ~DirModelWrapper() override;

    QUrl url() const;
    void setUrl(const QUrl &url);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Refuses (keeping the previous source) a model that is this one or reaches it through proxies.
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    /**
     * Runs the action @p actionId on the entry in @p row. @p actionArgument is the entry's
     * "actionArgument" map; its "url", when present, names the target instead of the row.
     * Returns true when an open or a trash job was started.
     */
    Q_INVOKABLE bool trigger(int row, const QString &actionId, const QVariant &actionArgument);

Q_SIGNALS:
    void urlChanged();

private:
    KDirModel *m_dirModel;
    QUrl m_url;
};
