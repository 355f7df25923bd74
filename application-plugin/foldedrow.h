// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>

/**
 * A bit for each character of @p text: one for each ASCII letter and digit and the space, the
 * others sharing the rest. A text holds another only if it has every bit of the other's.
 */
quint64 characterBits(const QString &text);

/**
 * The three searched values of one source row in their folded form (see foldText), and the
 * row's rank for the search text it was last matched against.
 *
 * The values are kept in one text, apart by NUL characters: the display value up to
 * displayEnd, the description up to descriptionEnd, then each keyword after a NUL. A text
 * without a NUL is found in it exactly when it is found in one of the values, and where it is
 * found first tells in which.
 */
struct FoldedRow {
    QString text;
    int displayEnd = 0;
    int descriptionEnd = 0;
    // The characters of text (see characterBits): a needle with another one is not in it.
    quint64 characters = 0;
    // The search generation that rank belongs to; 0 for none.
    quint64 rankGeneration = 0;
    // Without ranking, where the text was found first or a place before it (0 for a match of
    // several words), or -1.
    int rank = -1;
    bool isFolded = false;
};
