// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "entrycomparator.h"
#include "namefilter.h"

#include <QSortFilterProxyModel>
#include <QUrl>
#include <QVector>

class KDirModel;
class KFileItem;
class KFileItemList;
class ThumbnailSource;

namespace KIO
{
class Job;
}

/**
 * The entries of one directory as a flat list model for QML, each with its file actions.
 *
 * The listing is done by a KDirModel owned by the wrapper; the wrapper adds the url
 * property, its roles and trigger(), which runs one of a row's actions (see fileactions.h).
 *
 * Sorting, the filters, the listing's status and the error dialogs are opt-in: with none of
 * their properties set, the rows are the lister's in the lister's order.
 */
class DirModelWrapper : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(bool showErrorDialogs READ showErrorDialogs WRITE setShowErrorDialogs NOTIFY showErrorDialogsChanged)
    Q_PROPERTY(SortField sortField READ sortField WRITE setSortField NOTIFY sortFieldChanged)
    Q_PROPERTY(bool sortReversed READ sortReversed WRITE setSortReversed NOTIFY sortReversedChanged)
    Q_PROPERTY(bool showDirsFirst READ showDirsFirst WRITE setShowDirsFirst NOTIFY showDirsFirstChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(bool showDirs READ showDirs WRITE setShowDirs NOTIFY showDirsChanged)
    Q_PROPERTY(bool showFiles READ showFiles WRITE setShowFiles NOTIFY showFilesChanged)

public:
    enum Roles {
        UrlRole = Qt::UserRole + 1,
        MimeTypeRole,
        IsDirRole,
        ActionListRole,
        SizeRole,
        ModifiedRole,
        IsHiddenRole,
        IsLinkRole,
        // Numbered explicitly: "path" takes Qt::UserRole + 9.
        ThumbnailRole = Qt::UserRole + 10,
    };

    enum Status {
        Null,
        Loading,
        Ready,
        Error,
    };
    Q_ENUM(Status)

    // Of a fixed type: QML can write any number into the property, which setSortField refuses.
    enum SortField : int {
        Unsorted,
        Name,
        Time,
        Size,
        Type,
    };
    Q_ENUM(SortField)

    explicit DirModelWrapper(QObject *parent = nullptr);
    ~DirModelWrapper() override;

    QUrl url() const;
    void setUrl(const QUrl &url);

    int count() const;
    Status status() const;
    QString errorString() const;

    bool showErrorDialogs() const;
    void setShowErrorDialogs(bool show);

    SortField sortField() const;
    void setSortField(SortField field);
    bool sortReversed() const;
    void setSortReversed(bool reversed);
    bool showDirsFirst() const;
    void setShowDirsFirst(bool first);

    bool showHidden() const;
    void setShowHidden(bool show);
    QStringList nameFilters() const;
    void setNameFilters(const QStringList &filters);
    bool showDirs() const;
    void setShowDirs(bool show);
    bool showFiles() const;
    void setShowFiles(bool show);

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

    /// The model's own roles of @p row by name; an empty map for a row the model does not hold.
    Q_INVOKABLE QVariantMap get(int row) const;
    /// The row that shows @p url, or -1.
    Q_INVOKABLE int indexOf(const QUrl &url) const;

Q_SIGNALS:
    void urlChanged();
    void countChanged();
    void statusChanged();
    void errorStringChanged();
    void showErrorDialogsChanged();
    void sortFieldChanged();
    void sortReversedChanged();
    void showDirsFirstChanged();
    void showHiddenChanged();
    void nameFiltersChanged();
    void showDirsChanged();
    void showFilesChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

private:
    KFileItem itemForSourceIndex(const QModelIndex &sourceIndex) const;
    void updateCount();
    void updateErrorHandling();
    void applySorting();
    void setStatus(Status status, const QString &errorString);
    void listingFailed(KIO::Job *job);
    void listingCanceled();
    void listingCompleted();
    void itemsDeleted(const KFileItemList &items);

    KDirModel *m_dirModel;
    QUrl m_url;
    int m_count = 0;
    Status m_status = Null;
    QString m_errorString;
    bool m_showErrorDialogs = true;
    SortField m_sortField = Unsorted;
    bool m_sortReversed = false;
    bool m_showDirsFirst = true;
    bool m_showHidden = false;
    QStringList m_nameFilters;
    NameFilter m_nameFilter;
    bool m_showDirs = true;
    bool m_showFiles = true;
    EntryComparator m_comparator;
    ThumbnailSource *m_thumbnails;
};
