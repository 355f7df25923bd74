// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "partmatcher.h"

#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

/**
 * Wildcard patterns for file names, matched case-insensitively against the whole name:
 * "*" any run of characters, "?" one character, "[abc]", "[a-z]" and "[!abc]" ("[^abc]") one
 * character of (or not of) a set; every other character stands for itself.
 *
 * Each pattern is read once, when set. One that cannot be read (an unclosed "[", a range
 * that runs backwards, "/" in a set) matches nothing; the others still match. Matching never
 * takes a choice back: a name costs at most its length times the pattern's.
 * Patterns that are plain names, prefixes ("report*"), suffixes ("*.png") or parts ("*draft*")
 * are looked up in sets, and the others by a run of plain characters they have at a fixed
 * place, so that thousands of them cost a few lookups per name.
 */
class NameFilter
{
public:
    void setPatterns(const QStringList &patterns);

    /// No pattern to match (empty strings do not count): every name passes.
    bool isEmpty() const;

    bool matches(const QString &name) const;

private:
    struct Token {
        enum Kind : quint8 {
            Literal,
            AnyCharacter,
            Set,
        };
        Kind kind;
        // The folded character of a literal, the index of a set.
        uint value;
    };
    struct CharacterSet {
        QVector<QPair<uint, uint>> ranges;
        bool negated = false;
    };
    // The tokens between two stars.
    using Segment = QVector<Token>;
    struct Pattern {
        QVector<Segment> segments;
        int minimumLength = 0;
        bool hasStar = false;
        bool anchoredStart = true;
        bool anchoredEnd = true;
    };
    // Plain strings of one length, for prefix, suffix and part lookups.
    struct LengthGroup {
        int length;
        QSet<QString> texts;
    };

    bool parse(const QString &text, Pattern &pattern);
    void add(const Pattern &pattern);
    static void addToGroup(QVector<LengthGroup> &groups, const QString &text);
    bool tokenMatches(const Token &token, uint character) const;
    bool segmentAt(const Segment &segment, const uint *text, int position) const;
    bool patternMatches(const Pattern &pattern, const uint *text, int length) const;
    bool anyMatches(const QVector<int> &patterns, const uint *text, int length) const;

    bool m_empty = true;
    QSet<QString> m_names;
    QVector<LengthGroup> m_prefixes;
    QVector<LengthGroup> m_suffixes;
    PartMatcher m_parts;
    QVector<CharacterSet> m_sets;
    QVector<Pattern> m_patterns;
    using KeyHash = decltype(qHashBits(nullptr, 0));
    // General patterns by the longest run of plain characters at a fixed place (counted from
    // the start, or from the end for a pattern that starts with a star): a name is tried only
    // against the patterns whose run it has there.
    struct KeyGroup {
        int offset;
        int length;
        bool fromEnd;
        QHash<KeyHash, QVector<int>> patterns;
    };
    void index(int pattern);

    QVector<KeyGroup> m_keyGroups;
    QVector<int> m_unindexed;
};
