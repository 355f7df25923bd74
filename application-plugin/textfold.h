// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>

/**
 * The form in which texts are searched: every code point case folded as a case-insensitive
 * QString search folds it (simple folding, so "ß" stays "ß"), and with @p ignoreAccents the
 * text first decomposed (NFD) and the marks that belong to no script of their own dropped.
 *
 * Those marks (Unicode script "Inherited": the combining diacritics, the kana voicing marks,
 * the Arabic vowel points) are what a reader calls accents; a script's own signs, such as the
 * Devanagari vowel signs, are part of its letters and stay. A letter without a decomposition
 * stays what it is: "ß" is not "ss", "ø" is not "o".
 */
QString foldText(const QString &text, bool ignoreAccents);
