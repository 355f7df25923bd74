// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "sourcechain.h"

#include <QAbstractProxyModel>
#include <QVarLengthArray>

#include <algorithm>

bool reachesModel(const QAbstractItemModel *source, const QAbstractItemModel *model)
{
    QVarLengthArray<const QAbstractItemModel *, 8> visited;
    for (const QAbstractItemModel *current = source; current;) {
        if (current == model) {
            return true;
        }
        // Proxies that are not ours accept any source: a loop may exist among them already.
        if (std::find(visited.cbegin(), visited.cend(), current) != visited.cend()) {
            return false;
        }
        visited.append(current);
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(current);
        current = proxy ? proxy->sourceModel() : nullptr;
    }
    return false;
}
