// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "namefilter.h"

#include <algorithm>

namespace
{
// Sorts wildcard patterns into lookup structures and tests file names against them, ignoring case.
// setPatterns() has parse() cut each pattern into segments of tokens; add() then files it as a
// plain text or as a general pattern, which index() groups by a run of literals. matches() folds
// the name as the patterns were folded and tries the plain lookups before the general patterns.
// Whole names, prefixes and suffixes are measured in UTF-16 units, parts and general patterns in
// code points, so the two lengths must not be mixed.
void appendCodePoint(QString &text, uint c)
{
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(ushort(c)));
    }
}

// The code points of @p text, each folded on its own (so that a name and a pattern fold alike
// and keep their lengths), as UTF-16 and as code points.
void fold(const QString &text, QString *folded, QVector<uint> *codePoints)
{
    const QChar *data = text.constData();
    const int size = text.size();
    if (folded) {
        folded->reserve(size);
    }
    if (codePoints) {
        codePoints->reserve(size);
    }
    for (int i = 0; i < size; ++i) {
        uint c = data[i].unicode();
        // A surrogate without its partner goes through as a code point of its own, so no input is
        // dropped.
        if (QChar::isHighSurrogate(c) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ushort(c), data[++i].unicode());
        }
        // One code point folds to exactly one: "ß" stays one character and does not become "ss",
        // which would upset "?" and the fixed offsets.
        c = QChar::toCaseFolded(c);
        if (codePoints) {
            codePoints->append(c);
        }
        if (folded) {
            appendCodePoint(*folded, c);
        }
    }
}

QString foldedText(const QVector<uint> &codePoints)
{
    QString text;
    text.reserve(codePoints.size());
    for (const uint c : codePoints) {
        appendCodePoint(text, c);
    }
    return text;
}

// Both ends of a range belong to it, so a single member is stored as a range from itself to
// itself.
bool inRanges(const QVector<QPair<uint, uint>> &ranges, uint c)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [c](const QPair<uint, uint> &range) {
        return c >= range.first && c <= range.second;
    });
}
}

void NameFilter::setPatterns(const QStringList &patterns)
{
    *this = NameFilter();
    for (const QString &text : patterns) {
        if (text.isEmpty()) {
            continue;
        }
        // Set before parsing, so a list holding only unreadable patterns, such as "[", rejects
        // every name instead of passing them all.
        m_empty = false;
        Pattern pattern;
        // One that cannot be read matches nothing.
        if (parse(text, pattern)) {
            add(pattern);
        }
    }
    // Must follow the last add(), and must run even when no part was added to keep this the single
    // place that completes the matcher.
    m_parts.finish();
    for (QVector<LengthGroup> *groups : {&m_prefixes, &m_suffixes}) {
        // matches() stops at the first group longer than the name, which is right only while the
        // groups are in ascending order of length.
        std::sort(groups->begin(), groups->end(), [](const LengthGroup &a, const LengthGroup &b) {
            return a.length < b.length;
        });
    }
}

bool NameFilter::isEmpty() const
{
    return m_empty;
}

// Returns false when the pattern cannot be read. Sets already appended to m_sets then stay there,
// but no stored token refers to them.
bool NameFilter::parse(const QString &text, Pattern &pattern)
{
    QVector<uint> characters;
    fold(text, nullptr, &characters);
    // The set's own characters are kept as written: a range is compared with each case of a character.
    const QVector<uint> written = text.toUcs4();
    const int size = written.size();
    Segment segment;
    // A star at an end frees that end: "a*" is anchored at the start only, "*a" at the end only,
    // "*a*" at neither.
    pattern.anchoredStart = size == 0 || written.first() != '*';
    for (int i = 0; i < size; ++i) {
        const uint c = written.at(i);
        if (c == '*') {
            pattern.hasStar = true;
            // Stars in a row, or a leading one, add no empty segment, so "a**b" gives the same two
            // segments as "a*b".
            if (!segment.isEmpty()) {
                pattern.segments.append(segment);
                segment.clear();
            }
            continue;
        }
        if (c == '?') {
            segment.append({Token::AnyCharacter, 0});
            continue;
        }
        if (c != '[') {
            // The folded and the written characters share the index i, because folding keeps the
            // number of code points.
            segment.append({Token::Literal, characters.at(i)});
            continue;
        }
        CharacterSet set;
        int j = i + 1;
        if (j < size && (written.at(j) == '!' || written.at(j) == '^')) {
            set.negated = true;
            ++j;
        }
        bool first = true;
        bool closed = false;
        while (j < size) {
            const uint member = written.at(j);
            // A "]" right after the opening one is a member.
            if (member == ']' && !first) {
                closed = true;
                break;
            }
            first = false;
            if (member == '/') {
                return false;
            }
            // A "-" makes a range only with a member on each side: "[a-]" holds "a" and "-", while
            // "[a-c]" holds a to c.
            if (j + 2 < size && written.at(j + 1) == '-' && written.at(j + 2) != ']') {
                const uint last = written.at(j + 2);
                if (last == '/' || last < member) {
                    return false;
                }
                set.ranges.append({member, last});
                j += 3;
                continue;
            }
            set.ranges.append({member, member});
            ++j;
        }
        if (!closed) {
            return false;
        }
        // The token keeps the index the set is about to get, so this line must come before the
        // append, and m_sets may only grow while tokens refer to it.
        segment.append({Token::Set, uint(m_sets.size())});
        m_sets.append(set);
        // Now at the closing "]"; the loop's own increment steps past it.
        i = j;
    }
    if (!segment.isEmpty()) {
        pattern.segments.append(segment);
    }
    pattern.anchoredEnd = size == 0 || written.last() != '*';
    // Stars count as nothing here: "ab*c?" needs at least 4 characters.
    for (const Segment &part : std::as_const(pattern.segments)) {
        pattern.minimumLength += part.size();
    }
    return true;
}

// Lengths are UTF-16 units, as in the folded name that matches() cuts its prefixes and suffixes
// from.
void NameFilter::addToGroup(QVector<LengthGroup> &groups, const QString &text)
{
    for (LengthGroup &group : groups) {
        if (group.length == text.size()) {
            group.texts.insert(text);
            return;
        }
    }
    groups.append({int(text.size()), {text}});
}

void NameFilter::add(const Pattern &pattern)
{
    // Plain texts between at most two stars go into the sets.
    if (pattern.segments.size() <= 1) {
        // A pattern of stars alone has no segment; value(0) then gives an empty one, which counts
        // as plain and ends up as an empty part that is in every name.
        const Segment segment = pattern.segments.value(0);
        const bool plain = std::all_of(segment.cbegin(), segment.cend(), [](const Token &token) {
            return token.kind == Token::Literal;
        });
        if (plain) {
            QVector<uint> characters;
            for (const Token &token : segment) {
                characters.append(token.value);
            }
            const QString text = foldedText(characters);
            if (!pattern.hasStar) {
                m_names.insert(text);
            } else if (pattern.anchoredStart) {
                addToGroup(m_prefixes, text);
            } else if (pattern.anchoredEnd) {
                addToGroup(m_suffixes, text);
            } else {
                // Open at both ends, as "*draft*": the part matcher takes code points, so the text
                // is not needed here.
                m_parts.add(characters);
            }
            return;
        }
    }
    m_patterns.append(pattern);
    index(m_patterns.size() - 1);
}

// Files a general pattern under its longest literal run at a fixed distance from one end of the
// name. Patterns without such a run go to m_unindexed, which is tried for each name that nothing
// else matched.
void NameFilter::index(int patternIndex)
{
    const Pattern &pattern = m_patterns.at(patternIndex);
    const bool fromEnd = !pattern.anchoredStart;
    if (fromEnd && !pattern.anchoredEnd) {
        m_unindexed.append(patternIndex);
        return;
    }
    // The segment at a fixed place: the first, or the last one when the pattern starts with a star.
    const Segment &segment = fromEnd ? pattern.segments.constLast() : pattern.segments.constFirst();
    int bestStart = 0;
    int bestLength = 0;
    // Finds the longest run of literals, the first one on a tie. In "ab?cde*" the runs are "ab" at
    // 0 and "cde" at 3, so the key is "cde" at offset 3.
    for (int start = 0; start < segment.size();) {
        int end = start;
        while (end < segment.size() && segment.at(end).kind == Token::Literal) {
            ++end;
        }
        if (end - start > bestLength) {
            bestStart = start;
            bestLength = end - start;
        }
        start = end + 1;
    }
    if (bestLength == 0) {
        m_unindexed.append(patternIndex);
        return;
    }
    QVector<uint> run;
    for (int i = bestStart; i < bestStart + bestLength; ++i) {
        run.append(segment.at(i).value);
    }
    // From the end, the offset is the distance from the run's start to the end of the name. For
    // "*?x.txt" the segment has 6 tokens and the run starts at 1, giving 5; in "abx.txt" the run
    // is then sought at 7 - 5 = 2.
    const int offset = fromEnd ? segment.size() - bestStart : bestStart;
    const KeyHash key = qHashBits(run.constData(), size_t(run.size()) * sizeof(uint));
    // Patterns whose runs share place and length share a group, so a name costs one hash lookup
    // per group, not per pattern.
    for (KeyGroup &group : m_keyGroups) {
        if (group.offset == offset && group.length == bestLength && group.fromEnd == fromEnd) {
            group.patterns[key].append(patternIndex);
            return;
        }
    }
    KeyGroup group{offset, bestLength, fromEnd, {}};
    group.patterns[key].append(patternIndex);
    m_keyGroups.append(group);
}

bool NameFilter::tokenMatches(const Token &token, uint character) const
{
    switch (token.kind) {
    case Token::Literal:
        return token.value == character;
    case Token::AnyCharacter:
        return true;
    case Token::Set:
        break;
    }
    const CharacterSet &set = m_sets.at(int(token.value));
    // The character is folded; the set is as written, so each case of the character is tried.
    const bool member = inRanges(set.ranges, character) || inRanges(set.ranges, QChar::toUpper(character)) || inRanges(set.ranges, QChar::toLower(character))
        || inRanges(set.ranges, QChar::toTitleCase(character));
    // Negation comes after all cases were tried, so "[!A]" refuses "a" as well as "A".
    return member != set.negated;
}

// The caller must make sure that the whole segment fits in the text from position on; there is no
// bounds check here.
bool NameFilter::segmentAt(const Segment &segment, const uint *text, int position) const
{
    for (int i = 0, size = segment.size(); i < size; ++i) {
        if (!tokenMatches(segment.at(i), text[position + i])) {
            return false;
        }
    }
    return true;
}

bool NameFilter::patternMatches(const Pattern &pattern, const uint *text, int length) const
{
    // Keeps the reads at both ends within the name, and keeps head and tail from sharing
    // characters: "ab*bc" needs 4, so "abc" fails.
    if (length < pattern.minimumLength) {
        return false;
    }
    // Without a star there is exactly one segment, and it must cover the whole name.
    if (!pattern.hasStar) {
        return length == pattern.minimumLength && segmentAt(pattern.segments.constFirst(), text, 0);
    }
    int first = 0;
    int last = pattern.segments.size();
    int position = 0;
    int end = length;
    // The anchored ends are settled first; the segments left over must then fit in order between
    // position and end.
    if (pattern.anchoredStart) {
        const Segment &head = pattern.segments.at(first++);
        if (!segmentAt(head, text, 0)) {
            return false;
        }
        position = head.size();
    }
    if (pattern.anchoredEnd && last > first) {
        const Segment &tail = pattern.segments.at(--last);
        end -= tail.size();
        if (end < position || !segmentAt(tail, text, end)) {
            return false;
        }
    }
    // Between stars the leftmost place of each segment leaves the most room for the rest, so
    // no earlier choice is ever taken back.
    for (int i = first; i < last; ++i) {
        const Segment &segment = pattern.segments.at(i);
        const int size = segment.size();
        // For "a*bc*d" and "abxbcd", position starts at 1 and end is 5; "bc" fails at 1 and 2,
        // fits at 3, and leaves position at 5.
        while (position + size <= end && !segmentAt(segment, text, position)) {
            ++position;
        }
        if (position + size > end) {
            return false;
        }
        position += size;
    }
    return true;
}

bool NameFilter::anyMatches(const QVector<int> &patterns, const uint *text, int length) const
{
    return std::any_of(patterns.cbegin(), patterns.cend(), [&](int index) {
        return patternMatches(m_patterns.at(index), text, length);
    });
}

bool NameFilter::matches(const QString &name) const
{
    if (m_empty) {
        return true;
    }
    QString folded;
    QVector<uint> codePoints;
    // Code points are made only if parts or general patterns will read them; otherwise the list
    // stays empty and the steps below return before using it.
    fold(name, &folded, m_patterns.isEmpty() && m_parts.isEmpty() ? nullptr : &codePoints);
    if (m_names.contains(folded)) {
        return true;
    }
    const int size = folded.size();
    const QChar *data = folded.constData();
    // Raw views of the folded name: no copies for the lookups.
    for (const LengthGroup &group : m_prefixes) {
        if (group.length > size) {
            break;
        }
        // The raw view borrows the data of folded, which must stay alive and unchanged during the
        // lookups.
        if (group.texts.contains(QString::fromRawData(data, group.length))) {
            return true;
        }
    }
    for (const LengthGroup &group : m_suffixes) {
        if (group.length > size) {
            break;
        }
        if (group.texts.contains(QString::fromRawData(data + size - group.length, group.length))) {
            return true;
        }
    }
    const uint *text = codePoints.constData();
    const int length = codePoints.size();
    if (m_parts.containsAny(text, length)) {
        return true;
    }
    if (m_patterns.isEmpty()) {
        return false;
    }
    for (const KeyGroup &group : m_keyGroups) {
        // A name shorter than the offset from the end gives a negative start: length 3 and offset
        // 5 give -2, so the group is skipped.
        const int start = group.fromEnd ? length - group.offset : group.offset;
        if (start < 0 || start + group.length > length) {
            continue;
        }
        // Equal hashes only pick candidates: each is matched in full.
        const auto it = group.patterns.constFind(qHashBits(text + start, size_t(group.length) * sizeof(uint)));
        if (it != group.patterns.constEnd() && anyMatches(*it, text, length)) {
            return true;
        }
    }
    // Patterns with no usable run are the costly ones, so they come last.
    return anyMatches(m_unindexed, text, length);
}
