// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

/// An application that can open an entry, as an "Open With" entry names it.
struct OpenWithService {
    QString menuId; ///< KService's menu id ("org.kde.kate.desktop"), what trigger() looks up
    QString name;
    QString icon;
};

/**
 * The applications that handle a MIME type, in KService's preferred order (the user's
 * default first), at most a handful. Kept per type until KService's database changes, since
 * the list of a row is built every time a view asks for it.
 */
class OpenWithServices : public QObject
{
    Q_OBJECT

public:
    /// How many applications a row lists at most.
    static constexpr int maxServices = 5;

    explicit OpenWithServices(QObject *parent = nullptr);

    QVector<OpenWithService> servicesFor(const QString &mimeType) const;

private:
    mutable QHash<QString, QVector<OpenWithService>> m_services;
};
