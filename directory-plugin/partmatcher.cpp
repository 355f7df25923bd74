// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "partmatcher.h"

#include <utility>

// Finds whether a text contains one of many parts, using a tree of shared beginnings with suffix
// links. Call add() for each part, then finish() once, then containsAny(); finish() discards the
// child lists that add() writes to, so no part can follow it.
void PartMatcher::add(const QVector<uint> &part)
{
    m_empty = false;
    int node = 0;
    for (const uint c : part) {
        const auto it = m_edges.constFind(edge(node, c));
        if (it != m_edges.constEnd()) {
            node = *it;
            continue;
        }
        // A node's number is its index in m_fail, m_ends and m_children, so all three must grow
        // together.
        const int child = m_fail.size();
        m_edges.insert(edge(node, c), child);
        m_children[node].append({c, child});
        m_fail.append(0);
        m_ends.append(false);
        m_children.append(QVector<QPair<uint, int>>());
        node = child;
    }
    m_ends[node] = true;
}

void PartMatcher::finish()
{
    // Breadth first: a node's suffix link comes from its parent's, which is already known.
    QVector<int> queue;
    for (const auto &child : std::as_const(m_children.at(0))) {
        m_fail[child.second] = 0;
        queue.append(child.second);
    }
    for (int head = 0; head < queue.size(); ++head) {
        const int node = queue.at(head);
        for (const auto &child : std::as_const(m_children.at(node))) {
            // With "abc" and "bd", node "ab" links to "b", so the text "abd" goes on from there to
            // "bd".
            int fallback = m_fail.at(node);
            while (fallback != 0 && !m_edges.contains(edge(fallback, child.first))) {
                fallback = m_fail.at(fallback);
            }
            const auto it = m_edges.constFind(edge(fallback, child.first));
            const int link = it != m_edges.constEnd() && *it != child.second ? *it : 0;
            m_fail[child.second] = link;
            // With "abcd" and "bc", node "abc" must report the "bc" it ends with. The link is a
            // shorter string, so its own flag is already complete.
            m_ends[child.second] = m_ends.at(child.second) || m_ends.at(link);
            queue.append(child.second);
        }
    }
    m_children.clear();
}

bool PartMatcher::isEmpty() const
{
    return m_empty;
}

// Each link leads to a shorter string, so the loop ends at the root at the latest.
int PartMatcher::next(int node, uint c) const
{
    while (true) {
        const auto it = m_edges.constFind(edge(node, c));
        if (it != m_edges.constEnd()) {
            return *it;
        }
        if (node == 0) {
            return 0;
        }
        node = m_fail.at(node);
    }
}

bool PartMatcher::containsAny(const uint *text, int length) const
{
    if (m_empty) {
        return false;
    }
    // The empty string is in every text.
    if (m_ends.at(0)) {
        return true;
    }
    // The node stands for the longest end of the text read so far that begins some part.
    int node = 0;
    for (int i = 0; i < length; ++i) {
        node = next(node, text[i]);
        if (m_ends.at(node)) {
            return true;
        }
    }
    return false;
}
