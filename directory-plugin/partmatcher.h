// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QHash>
#include <QVector>

/**
 * Whether a text contains any of many strings of code points (an Aho-Corasick automaton):
 * one pass over the text, whatever the number and lengths of the strings.
 */
class PartMatcher
{
public:
    void add(const QVector<uint> &part);
    /// Makes the automaton after the last add(); containsAny() needs it.
    void finish();

    bool isEmpty() const;
    bool containsAny(const uint *text, int length) const;

private:
    static quint64 edge(int node, uint c)
    {
        return (quint64(uint(node)) << 32) | c;
    }
    int next(int node, uint c) const;

    // Node 0 is the root; each node's longest proper suffix that is also a node, and whether a
    // string ends there or at one of its suffixes.
    QHash<quint64, int> m_edges;
    QVector<int> m_fail{0};
    QVector<bool> m_ends{false};
    QVector<QVector<QPair<uint, int>>> m_children{{}};
    bool m_empty = true;
};
