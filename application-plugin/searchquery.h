// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QStringList>
#include <QVector>

struct FoldedRow;

/**
 * A typed search text in folded form, matched and ranked against folded rows.
 *
 * Either the whole text must occur in one of the row's values, or, with every word, each
 * white-space separated word somewhere among them.
 */
class SearchQuery
{
public:
    /**
     * Where a text matched, strongest first. A row's rank comes from its best match: the whole
     * text's tier, or, with several words, the tier of its weakest word, which ranks just
     * after the whole text at that tier.
     */
    enum Tier {
        DisplayEquals,
        DisplayStarts,
        DisplayWordStarts,
        DisplayContains,
        DescriptionContains,
        KeywordContains,
    };

    /**
     * How the rows that match one query relate to those that matched another, as far as the
     * words tell without looking at a row.
     */
    enum Relation {
        Unrelated = 0,
        // Every row that matches this query matched the other one.
        Narrower = 1,
        // Every row that matched the other query matches this one.
        Wider = 2,
        // The text goes on from the other one's (one more letter typed): it is found first
        // where the other one was found first, or later.
        Extends = 4,
    };
    Q_DECLARE_FLAGS(Relations, Relation)

    void set(const QString &text, bool ignoreAccents, bool everyWord);

    /** What the words alone say about this query's matches against those of @p previous. */
    Relations relationTo(const SearchQuery &previous) const;

    /** No text left to search for (only white space or marks): every row matches. */
    bool isEmpty() const;

    /** Whether the text is one word, the whole text. */
    bool isOneWord() const;

    /** Whether the text has a NUL character, which only keeps a row's values apart. */
    bool hasSeparator() const;

    /** Where the whole text is found first in the values of @p row, from @p from on; -1 if not. */
    int find(const FoldedRow &row, int from = 0) const;

    /**
     * As find, but may answer a position before the one where the text is found first (and
     * not before @p from): a letter, digit or space alone is found by the row's characters.
     */
    int findBound(const FoldedRow &row, int from) const;

    bool matches(const FoldedRow &row) const;

    /** The rank of a matching row, lower is better; -1 when the row does not match. */
    int rank(const FoldedRow &row) const;

private:
    // A text to find, with the character it is looked for by and the bits of its characters.
    struct Needle {
        QString text;
        int anchor = 0;
        quint64 characters = 0;
    };

    static Needle needleOf(const QString &text);
    static int find(const FoldedRow &row, const Needle &needle, int from);
    static bool startsLaterWord(const FoldedRow &row, const Needle &needle, int first);
    static int tier(const FoldedRow &row, const Needle &needle);

    Needle m_phrase;
    bool m_hasSeparator = false;
    // Whether the phrase is found by the characters' bits alone.
    bool m_byCharacters = false;
    QVector<Needle> m_words;
    // The characters of all the words.
    quint64 m_wordCharacters = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SearchQuery::Relations)
