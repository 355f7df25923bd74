// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QStringList>

/**
 * The three searched values of one source row in their folded form (see foldText), and the
 * row's rank for the search text it was last ranked against.
 *
 * The search options rank by where a text matched and keep the values apart. The plain
 * search keeps them in one text, joined by a NUL character: a text without one is found in it
 * exactly when it is found in one of the values, and its rank is where it was found first.
 */
struct FoldedRow {
    QString display;
    QString description;
    QStringList keywords;
    QString joined;
    // The search generation that rank belongs to; 0 for none.
    quint64 rankGeneration = 0;
    int rank = -1;
    bool isFolded = false;
};
