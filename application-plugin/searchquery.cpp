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
// How seldom a character comes in names and descriptions: the letters by their frequency in
// English, anything else (digits, other scripts) rarer still, the space and "e" commonest.
int rarity(QChar c)
{
    static constexpr char byFrequency[] = " etaoinsrhldcumfpgwybvkxjqz";
    const ushort unit = c.unicode();
    const char *found = unit != 0 && unit < 128 ? std::strchr(byFrequency, char(unit)) : nullptr;
    return found ? int(found - byFrequency) : int(sizeof byFrequency);
}
}

SearchQuery::Needle SearchQuery::needleOf(const QString &text)
{
    Needle needle;
    needle.text = text;
    needle.characters = characterBits(text);
    for (int i = 1; i < text.size(); ++i) {
        if (rarity(text.at(i)) > rarity(text.at(needle.anchor))) {
            needle.anchor = i;
        }
    }
    return needle;
}

void SearchQuery::set(const QString &text, bool ignoreAccents, bool everyWord)
{
    const QString folded = foldText(text, ignoreAccents);
    QStringList words;
    if (!everyWord) {
        if (!folded.isEmpty()) {
            words.append(folded);
        }
        m_phrase = needleOf(folded);
    } else {
        words = folded.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        m_phrase = needleOf(words.join(QLatin1Char(' ')));
    }
    m_hasSeparator = m_phrase.text.contains(QChar(0));
    // A letter, digit or space alone has a bit of its own, which tells without reading a text.
    const ushort unit = m_phrase.text.size() == 1 ? m_phrase.text.at(0).unicode() : 0;
    m_byCharacters = (unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9') || unit == ' ';
    m_words.clear();
    m_wordCharacters = 0;
    for (const QString &word : std::as_const(words)) {
        m_words.append(needleOf(word));
        m_wordCharacters |= m_words.constLast().characters;
    }
}

SearchQuery::Relations SearchQuery::relationTo(const SearchQuery &previous) const
{
    // A word that occurs in a value takes every part of it along. Many words are compared
    // pairwise, so a pasted text of thousands is left unrelated.
    constexpr int maxWords = 16;
    if (m_words.isEmpty() || previous.m_words.isEmpty() || m_words.size() > maxWords || previous.m_words.size() > maxWords) {
        return Unrelated;
    }
    const auto eachWithin = [](const QVector<Needle> &parts, const QVector<Needle> &wholes) {
        return std::all_of(parts.cbegin(), parts.cend(), [&wholes](const Needle &part) {
            return std::any_of(wholes.cbegin(), wholes.cend(), [&part](const Needle &whole) {
                return whole.text.contains(part.text);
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
    if (isOneWord() && previous.isOneWord() && m_phrase.text.startsWith(previous.m_phrase.text)) {
        relation |= Extends;
    }
    return relation;
}

bool SearchQuery::isEmpty() const
{
    return m_words.isEmpty();
}

bool SearchQuery::isOneWord() const
{
    return m_words.size() == 1;
}

bool SearchQuery::hasSeparator() const
{
    return m_hasSeparator;
}

int SearchQuery::find(const FoldedRow &row, const Needle &needle, int from)
{
    const QString &text = row.text;
    const int last = int(text.size() - needle.text.size());
    from = std::max(from, 0);
    if (needle.text.isEmpty() || last < from) {
        return needle.text.isEmpty() && from <= text.size() ? from : -1;
    }
    // Most rows are answered without reading their text.
    if ((row.characters & needle.characters) != needle.characters) {
        return -1;
    }
    // Found by its rarest character, which QString finds many at a time, then compared whole.
    const QChar anchor = needle.text.at(needle.anchor);
    const auto size = size_t(needle.text.size()) * sizeof(QChar);
    for (int at = from + needle.anchor;; ++at) {
        at = int(text.indexOf(anchor, at));
        const int start = at - needle.anchor;
        if (at < 0 || start > last) {
            return -1;
        }
        if (std::memcmp(text.constData() + start, needle.text.constData(), size) == 0) {
            return start;
        }
    }
}

int SearchQuery::find(const FoldedRow &row, int from) const
{
    return find(row, m_phrase, from);
}

int SearchQuery::findBound(const FoldedRow &row, int from) const
{
    if (m_byCharacters) {
        return (row.characters & m_phrase.characters) ? std::max(from, 0) : -1;
    }
    return find(row, m_phrase, from);
}

bool SearchQuery::matches(const FoldedRow &row) const
{
    if ((row.characters & m_wordCharacters) != m_wordCharacters) {
        return false;
    }
    return std::all_of(m_words.cbegin(), m_words.cend(), [&row](const Needle &word) {
        return find(row, word, 0) >= 0;
    });
}

// Whether the needle, found first at @p first in the display value, also occurs there where a
// word starts, not at the start of the value.
bool SearchQuery::startsLaterWord(const FoldedRow &row, const Needle &needle, int first)
{
    for (int at = first; at > 0 && at < row.displayEnd; at = find(row, needle, at + 1)) {
        if (!row.text.at(at - 1).isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}

int SearchQuery::tier(const FoldedRow &row, const Needle &needle)
{
    // A needle without a NUL lies within one value: where it is first found tells which.
    const int at = find(row, needle, 0);
    if (at < 0) {
        return -1;
    }
    if (at == 0) {
        return needle.text.size() == row.displayEnd ? DisplayEquals : DisplayStarts;
    }
    if (at < row.displayEnd) {
        return startsLaterWord(row, needle, at) ? DisplayWordStarts : DisplayContains;
    }
    return at < row.descriptionEnd ? DescriptionContains : KeywordContains;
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
    for (const Needle &word : m_words) {
        const int wordTier = tier(row, word);
        if (wordTier < 0) {
            return wholeRank;
        }
        weakest = std::max(weakest, wordTier);
    }
    const int wordsRank = 2 * weakest + 1;
    return wholeRank >= 0 ? std::min(wholeRank, wordsRank) : wordsRank;
}
