// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationcatalog.h"

#include <QAbstractListModel>
#include <QUrl>

class ApplicationLauncher;
class CatalogRefresher;

/**
 * The applications a desktop menu shows, as a list model for QML, each with its desktop
 * actions and trigger(), which starts the application or one of its actions through KIO.
 *
 * The rows come from KService, sorted by name the way people read it (the locale's rules,
 * natural numbers, case ignored). They follow the installed applications while the model
 * lives, as row inserts, removals, moves and data changes, never a reset, also where no
 * desktop daemon rebuilds KService's database. One menu category at a time can be shown
 * instead of all applications (category, categories).
 *
 * KService is read on first use (the first rowCount(), count, get()...), not when the model
 * is made, and off the GUI thread: the rows arrive as one insert, and status turns from
 * Loading to Ready.
 */
class ApplicationsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(bool showErrorDialogs READ showErrorDialogs WRITE setShowErrorDialogs NOTIFY showErrorDialogsChanged)

public:
    enum Roles {
        DescriptionRole = Qt::UserRole + 1,
        KeywordsRole,
        StorageIdRole,
        GenericNameRole,
        CommentRole,
        CategoriesRole,
        UrlRole,
        ActionListRole,
        DesktopEntryNameRole,
    };

    enum Status {
        Loading,
        Ready,
    };
    Q_ENUM(Status)

    explicit ApplicationsModel(QObject *parent = nullptr);
    ~ApplicationsModel() override;

    int count() const;
    /// Loading until the first reading of KService has arrived, Ready from then on.
    Status status() const;

    /// The id of the menu category shown ("Development/"); empty for all applications.
    QString category() const;
    void setCategory(const QString &category);

    /// The menu's top-level categories that hold an application, in the menu's order, each a
    /// map with "id", "name" and, when set, "icon" and "comment". Read when first asked for:
    /// empty until then, with categoriesChanged() when they arrive.
    QVariantList categories() const;

    bool showErrorDialogs() const;
    void setShowErrorDialogs(bool show);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /**
     * Starts the application in @p row (@p actionId empty) or one of its desktop actions
     * (@p actionId "_fenndorival_desktop_action"). @p actionArgument is an "actionArgument" of
     * the row's actionList, or a map with any of "storageId" (the application to start instead
     * of the row's), "desktopAction" and "urls" (what the application opens).
     *
     * Answers true when the start began; launchFinished() then follows. Answers false, starting
     * nothing, for a row the model does not hold, an unknown action id or desktop action, an
     * application the model does not list, or an argument's URL that is not absolute or not in
     * normal form.
     */
    Q_INVOKABLE bool trigger(int row, const QString &actionId, const QVariant &actionArgument);

    /// The roles of @p row by name; an empty map for a row the model does not hold.
    Q_INVOKABLE QVariantMap get(int row) const;
    /// The row that shows the application @p storageId, or -1.
    Q_INVOKABLE int indexOf(const QString &storageId) const;

Q_SIGNALS:
    void countChanged();
    void statusChanged();
    void categoryChanged();
    void categoriesChanged();
    void showErrorDialogsChanged();
    /**
     * A start that trigger() began has ended: the application (or its @p desktopAction) runs,
     * or it failed with @p errorString.
     */
    void launchFinished(const QString &storageId, const QString &desktopAction, bool success, const QString &errorString);

private:
    void ensureLoaded() const;
    void load();
    void requestMenu() const;
    void applyCatalog(const ApplicationCatalog &catalog);
    void applyRows(const ApplicationEntryList &target);
    ApplicationEntryList shownEntries() const;
    void updateCount();

    bool m_loaded = false;
    bool m_wantsMenu = false;
    Status m_status = Loading;
    ApplicationCatalog m_catalog;
    ApplicationEntryList m_rows;
    QString m_category;
    bool m_showErrorDialogs = true;
    int m_count = 0;
    CatalogRefresher *m_refresher = nullptr;
    ApplicationLauncher *m_launcher;
};
