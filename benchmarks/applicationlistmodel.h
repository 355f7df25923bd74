// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

/**
 * A list of applications as a launcher's model offers it: roles "display" (the name),
 * "description" (the comment), "keywords" (a string list) and "genericName"; "searchText"
 * holds the first three in one text, for a filter that searches a single role.
 */
class ApplicationListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        DescriptionRole = Qt::UserRole + 1,
        KeywordsRole,
        GenericNameRole,
        SearchTextRole,
    };

    struct Application {
        QString name;
        QString genericName;
        QString comment;
        QStringList keywords;
    };

    explicit ApplicationListModel(const QVector<Application> &applications, QObject *parent = nullptr);
    ~ApplicationListModel() override;

    /** @p count made-up applications, the same for every run: 0-8 keywords, some non-ASCII texts. */
    static QVector<Application> generate(int count);

    /** The applications installed on this machine, as the desktop's menu lists them. */
    static QVector<Application> installed();

    /** A row's name, description and keywords in one text, one per line: no typed text spans two. */
    static QString searchText(const QString &name, const QString &description, const QStringList &keywords);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVector<Application> m_applications;
    QVector<QString> m_searchTexts;
};
