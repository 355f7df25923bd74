// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QStringList>

/**
 * The three searched values of one source row in their folded form (see foldText), and the
 * row's rank for the search text it was last ranked against.
 */
struct FoldedRow {
    QString display;
    QString description;
    QStringList keywords;
    // The search generation that rank belongs to; 0 for none.
    quint64 rankGeneration = 0;
    int rank = -1;
    bool isFolded = false;
};
