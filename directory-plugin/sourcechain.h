// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class QAbstractItemModel;

/**
 * Whether @p source is @p model or reaches it through a chain of proxy models (each one's
 * source model). Made the source of @p model, such a chain would have every call go round in
 * a circle until the stack overflows. A loop among the other proxies ends the walk too.
 */
bool reachesModel(const QAbstractItemModel *source, const QAbstractItemModel *model);
