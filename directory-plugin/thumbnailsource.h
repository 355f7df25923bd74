// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class KFileItem;
class PreviewScheduler;

/**
 * The "thumbnail" role of one model: the URL of an entry's preview, or an empty URL where no
 * preview can be made, so that QML shows the entry's icon instead.
 *
 * Reading the role makes nothing: it looks the entry up in the user's preview settings and
 * builds a URL. The first read adds the image provider to the model's QML engine; previews are
 * made only when an Image loads the URL.
 */
class ThumbnailSource : public QObject
{
    Q_OBJECT

public:
    /// @p model is the QObject whose QML engine serves the previews.
    explicit ThumbnailSource(QObject *model);

    QUrl thumbnail(const KFileItem &item);

    /// Reads the user's preview settings again (a folder is opened).
    void reloadSettings();

Q_SIGNALS:
    /// The preview of @p url failed: its thumbnail is empty now.
    void thumbnailChanged(const QUrl &url);

private:
    PreviewScheduler *scheduler();

    QObject *m_model;
    QPointer<PreviewScheduler> m_scheduler;
    bool m_noEngine = false;
};
