// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "textfold.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace
{
bool isAccent(uint codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) && QChar::script(codePoint) == QChar::Script_Inherited;
}

void appendCodePoint(QString &text, uint codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text.append(QChar(QChar::highSurrogate(codePoint)));
        text.append(QChar(QChar::lowSurrogate(codePoint)));
        return;
    }
    text.append(QChar(ushort(codePoint)));
}

struct Mark {
    uint codePoint;
    uchar combiningClass;
};

/**
 * Builds the folded text code point by code point: a canonical decomposition as Unicode's NFD
 * gives it (full decomposition, then the marks of each run put in the order of their
 * combining classes), without the accents, each code point case folded.
 *
 * QString::normalized() inserts every decomposition in place and bubble-sorts the marks,
 * both quadratic in a long pasted text; here each code point is handled once and a run of
 * marks is put in order by counting.
 */
class Folder
{
public:
    Folder(const QString &text, bool ignoreAccents)
        : m_text(text)
        , m_ignoreAccents(ignoreAccents)
    {
        m_folded.reserve(text.size());
    }

    QString fold()
    {
        for (int i = 0, size = m_text.size(); i < size; ++i) {
            uint codePoint = m_text.at(i).unicode();
            if (QChar::isHighSurrogate(codePoint) && i + 1 < size && m_text.at(i + 1).isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(m_text.at(i), m_text.at(i + 1));
                ++i;
            }
            if (!m_ignoreAccents) {
                appendFolded(codePoint);
            } else if (codePoint < 0xC0) {
                // Nothing below U+00C0 decomposes canonically or combines.
                endRun();
                appendFolded(codePoint);
            } else {
                decompose(codePoint, 0);
            }
        }
        endRun();
        // An unchanged text shares the caller's copy: most keywords are lower case already.
        return m_changed ? m_folded : m_text;
    }

private:
    void decompose(uint codePoint, int depth)
    {
        // Canonical decompositions nest at most a few levels (U+1E09 -> U+00E7 U+0301 -> c
        // U+0327 U+0301); the bound only guards against a broken table.
        if (depth < 8 && QChar::decompositionTag(codePoint) == QChar::Canonical) {
            m_changed = true;
            const QString parts = QChar::decomposition(codePoint);
            for (int i = 0, size = parts.size(); i < size; ++i) {
                uint part = parts.at(i).unicode();
                if (QChar::isHighSurrogate(part) && i + 1 < size && parts.at(i + 1).isLowSurrogate()) {
                    part = QChar::surrogateToUcs4(parts.at(i), parts.at(i + 1));
                    ++i;
                }
                decompose(part, depth + 1);
            }
            return;
        }
        const int combiningClass = QChar::combiningClass(codePoint);
        // An accent is dropped, but one of class 0 still ends a run of marks, as in NFD.
        if (isAccent(codePoint)) {
            m_changed = true;
            if (combiningClass == 0) {
                endRun();
            }
            return;
        }
        if (combiningClass == 0) {
            endRun();
            appendFolded(codePoint);
            return;
        }
        m_run.append({codePoint, uchar(combiningClass)});
    }

    void endRun()
    {
        if (m_run.isEmpty()) {
            return;
        }
        const auto byClass = [](const Mark &left, const Mark &right) {
            return left.combiningClass < right.combiningClass;
        };
        if (!std::is_sorted(m_run.cbegin(), m_run.cend(), byClass)) {
            m_changed = true;
            sortRun();
        }
        for (const Mark &mark : std::as_const(m_run)) {
            appendFolded(mark.codePoint);
        }
        m_run.clear();
    }

    // A stable sort by combining class, in time linear in the run's length.
    void sortRun()
    {
        if (m_run.size() < 32) {
            // Short runs, the real ones: insertion sort, stable.
            for (int i = 1; i < m_run.size(); ++i) {
                const Mark mark = m_run.at(i);
                int j = i;
                for (; j > 0 && m_run.at(j - 1).combiningClass > mark.combiningClass; --j) {
                    m_run[j] = m_run.at(j - 1);
                }
                m_run[j] = mark;
            }
            return;
        }
        std::array<int, 257> starts{};
        for (const Mark &mark : std::as_const(m_run)) {
            ++starts[mark.combiningClass + 1];
        }
        for (int i = 1; i < int(starts.size()); ++i) {
            starts[i] += starts[i - 1];
        }
        QVarLengthArray<Mark, 32> sorted(m_run.size());
        for (const Mark &mark : std::as_const(m_run)) {
            sorted[starts[mark.combiningClass]++] = mark;
        }
        m_run = sorted;
    }

    void appendFolded(uint codePoint)
    {
        const uint folded = QChar::toCaseFolded(codePoint);
        m_changed = m_changed || folded != codePoint;
        appendCodePoint(m_folded, folded);
    }

    const QString &m_text;
    const bool m_ignoreAccents;
    QString m_folded;
    QVarLengthArray<Mark, 32> m_run;
    bool m_changed = false;
};
}

QString foldText(const QString &text, bool ignoreAccents)
{
    return Folder(text, ignoreAccents).fold();
}
