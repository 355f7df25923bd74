// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "actionplaces.h"
#include "actionrunner.h"
#include "entrycomparator.h"
#include "heldrows.h"
#include "namefilter.h"

#include <QSortFilterProxyModel>
#include <QUrl>
#include <QVector>

class KDirModel;
class KFileItem;
class KFileItemList;
class OpenWithServices;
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
    // File actions: opt-in entries, the outcome of each action, undo, the folder above.
    Q_PROPERTY(bool openWithActions READ openWithActions WRITE setOpenWithActions NOTIFY openWithActionsChanged)
    Q_PROPERTY(bool permanentDeleteAction READ permanentDeleteAction WRITE setPermanentDeleteAction NOTIFY permanentDeleteActionChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QUrl parentUrl READ parentUrl NOTIFY parentUrlChanged)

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
        PathRole,
        ThumbnailRole,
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

    /// "Open With" entries in the action lists (see fileactions.h); off by default.
    bool openWithActions() const;
    void setOpenWithActions(bool enabled);
    /// A "Delete" entry that deletes for good, where the protocol deletes; off by default.
    bool permanentDeleteAction() const;
    void setPermanentDeleteAction(bool enabled);

    /// Whether KIO's process-wide undo manager has something to undo, and its text for it.
    bool canUndo() const;
    QString undoText() const;
    /// The folder above url (KIO's rule, also for remote URLs); empty at the top.
    QUrl parentUrl() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// A new name for a row's entry (the edit role) renames it through KIO, recorded for undo.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// Refuses (keeping the previous source) a model that is this one or reaches it through proxies.
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    /**
     * Runs the action @p actionId on the entry in @p row. @p actionArgument is the entry's
     * "actionArgument" map; its "url", when present, names the target instead of the row.
     * Returns true when a job was started (open, open containing folder, trash, and the
     * restore, delete and open-with actions); its outcome comes in actionFinished().
     */
    Q_INVOKABLE bool trigger(int row, const QString &actionId, const QVariant &actionArgument);

    /// The model's own roles of @p row by name; an empty map for a row the model does not hold.
    Q_INVOKABLE QVariantMap get(int row) const;
    /// The row that shows @p url, or -1.
    Q_INVOKABLE int indexOf(const QUrl &url) const;

    /// Undoes the newest operation of KIO's undo manager; its outcome comes in actionFinished().
    Q_INVOKABLE bool undo();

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
    void openWithActionsChanged();
    void permanentDeleteActionChanged();
    void canUndoChanged();
    void undoTextChanged();
    void parentUrlChanged();
    /// The outcome of an action that trigger() ran or refused, of a rename through setData() and of undo().
    void actionFinished(const QString &actionId, const QUrl &url, bool success, const QString &errorString);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

private:
    KFileItem itemForSourceIndex(const QModelIndex &sourceIndex) const;
    void updateCount();
    void updateErrorHandling();
    void applySorting();
    void updateHeldRows();
    // Ranks the rows for the proxy's sort, when most of them are new to the order.
    void rankRows();
    void refilterRows();
    void setStatus(Status status, const QString &errorString);
    void listingFailed(KIO::Job *job);
    void listingCanceled();
    void listingCompleted();
    void itemsDeleted(const KFileItemList &items);
    ActionRunner::Settings actionSettings() const;
    void actionListsChanged();
    void updateUndo();
    void updateParentUrl();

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
    // Rows of a sorted listing held back while it arrives.
    HeldRows m_heldRows;
    ThumbnailSource *m_thumbnails;
    ActionRunner *m_actions = nullptr;
    ActionPlaces m_places;
    OpenWithServices *m_services = nullptr;
    bool m_openWithActions = false;
    bool m_permanentDeleteAction = false;
    bool m_canUndo = false;
    QString m_undoText;
    QUrl m_parentUrl;
};
