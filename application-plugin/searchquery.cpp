// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "searchquery.h"

#include "foldedrow.h"
#include "textfold.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace
{
// Whether @p needle occurs in @p text where a word starts, not at the start of the text.
bool startsLaterWord(const QString &text, const QString &needle)
{
    for (int from = text.indexOf(needle, 1); from > 0; from = text.indexOf(needle, from + 1)) {
        if (!text.at(from - 1).isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}
}

void SearchQuery::set(const QString &text, bool ignoreAccents, bool everyWord)
{
    const QString folded = foldText(text, ignoreAccents);
    if (!everyWord) {
        m_phrase = folded;
        m_words = folded.isEmpty() ? QStringList() : QStringList{folded};
        return;
    }
    m_words = folded.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    m_phrase = m_words.join(QLatin1Char(' '));
}

SearchQuery::Relations SearchQuery::relationTo(const SearchQuery &previous) const
{
    // A word that occurs in a value takes every part of it along. Many words are compared
    // pairwise, so a pasted text of thousands is left unrelated.
    constexpr int maxWords = 16;
    if (m_words.isEmpty() || previous.m_words.isEmpty() || m_words.size() > maxWords || previous.m_words.size() > maxWords) {
        return Unrelated;
    }
    const auto eachWithin = [](const QStringList &parts, const QStringList &wholes) {
        return std::all_of(parts.cbegin(), parts.cend(), [&wholes](const QString &part) {
            return std::any_of(wholes.cbegin(), wholes.cend(), [&part](const QString &whole) {
                return whole.contains(part);
            });
        });
    };
    Relations relation = Unrelated;
    if (eachWithin(previous.m_words, m_words)) {
        relation |= Narrower;
    }
    if (eachWithin(m_words, previous.m_words)) {
        relation |= Wider;
    }
    if (m_words.size() == 1 && previous.m_words.size() == 1 && m_phrase.startsWith(previous.m_phrase)) {
        relation |= Extends;
    }
    return relation;
}

int SearchQuery::findJoined(const FoldedRow &row, int from) const
{
    // Found by its first character, which QString finds many at a time, then compared whole.
    const QString &text = row.joined;
    const int last = int(text.size() - m_phrase.size());
    if (m_phrase.isEmpty() || last < 0) {
        return m_phrase.isEmpty() ? 0 : -1;
    }
    const QChar first = m_phrase.at(0);
    const auto rest = size_t(m_phrase.size() - 1) * sizeof(QChar);
    for (int at = std::max(from, 0); at <= last; ++at) {
        at = int(text.indexOf(first, at));
        if (at < 0 || at > last) {
            return -1;
        }
        if (std::memcmp(text.constData() + at + 1, m_phrase.constData() + 1, rest) == 0) {
            return at;
        }
    }
    return -1;
}

bool SearchQuery::isEmpty() const
{
    return m_words.isEmpty();
}

bool SearchQuery::contains(const FoldedRow &row, const QString &needle)
{
    if (row.display.contains(needle) || row.description.contains(needle)) {
        return true;
    }
    return std::any_of(row.keywords.cbegin(), row.keywords.cend(), [&needle](const QString &keyword) {
        return keyword.contains(needle);
    });
}

bool SearchQuery::matches(const FoldedRow &row) const
{
    return std::all_of(m_words.cbegin(), m_words.cend(), [&row](const QString &word) {
        return contains(row, word);
    });
}

int SearchQuery::tier(const FoldedRow &row, const QString &needle)
{
    const int at = row.display.indexOf(needle);
    if (at == 0) {
        return row.display.size() == needle.size() ? DisplayEquals : DisplayStarts;
    }
    if (at > 0) {
        return startsLaterWord(row.display, needle) ? DisplayWordStarts : DisplayContains;
    }
    if (row.description.contains(needle)) {
        return DescriptionContains;
    }
    const bool inKeyword = std::any_of(row.keywords.cbegin(), row.keywords.cend(), [&needle](const QString &keyword) {
        return keyword.contains(needle);
    });
    return inKeyword ? KeywordContains : -1;
}

int SearchQuery::rank(const FoldedRow &row) const
{
    // Twice the tier, so that at one tier the whole text comes before its words apart.
    const int whole = tier(row, m_phrase);
    const int wholeRank = whole >= 0 ? 2 * whole : -1;
    if (m_words.size() < 2) {
        return wholeRank;
    }
    // Word by word a row is as strong as its weakest word: "edit text" finds "Text Editor"
    // by its name, which is stronger than a description holding the very words.
    int weakest = DisplayEquals;
    for (const QString &word : m_words) {
        const int wordTier = tier(row, word);
        if (wordTier < 0) {
            return wholeRank;
        }
        weakest = std::max(weakest, wordTier);
    }
    const int wordsRank = 2 * weakest + 1;
    return wholeRank >= 0 ? std::min(wholeRank, wordsRank) : wordsRank;
}
