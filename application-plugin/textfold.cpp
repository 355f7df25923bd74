// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "textfold.h"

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
}

QString foldText(const QString &text, bool ignoreAccents)
{
    const QString source = ignoreAccents ? text.normalized(QString::NormalizationForm_D) : text;
    QString folded;
    folded.reserve(source.size());
    bool changed = ignoreAccents && source != text;
    for (int i = 0, size = source.size(); i < size; ++i) {
        uint codePoint = source.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < size && source.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(source.at(i), source.at(i + 1));
            ++i;
        }
        if (ignoreAccents && isAccent(codePoint)) {
            changed = true;
            continue;
        }
        const uint foldedPoint = QChar::toCaseFolded(codePoint);
        changed = changed || foldedPoint != codePoint;
        appendCodePoint(folded, foldedPoint);
    }
    // An unchanged text shares the caller's copy: most keywords are lower case already.
    return changed ? folded : text;
}
