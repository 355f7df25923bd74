// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KDirLister>
#include <KDirModel>

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

/// A DirModel made by @p engine as QML makes it, with @p properties, that has listed @p url to
/// its end; null when it could not be made or its listing did not complete within @p timeout ms.
inline std::unique_ptr<QObject> createListedDirModel(QQmlEngine *engine, const QUrl &url, const QByteArray &properties, int timeout)
{
    QQmlComponent component(engine);
    component.setData("import org.corvanta 1.0\nDirModel { " + properties + " }\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *dirModel = object ? object->findChild<KDirModel *>() : nullptr;
    if (!dirModel) {
        return nullptr;
    }
    QSignalSpy completed(dirModel->dirLister(), qOverload<>(&KCoreDirLister::completed));
    object->setProperty("url", url);
    if (completed.isEmpty() && !completed.wait(timeout)) {
        return nullptr;
    }
    return object;
}
