// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel's wildcard matcher, against Qt's own wildcard expressions: the names each pattern
// picks, patterns that cannot be read, and many patterns of every kind at once.

#include "../directory-plugin/namefilter.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace
{
// What DirModel matched with before: Qt's wildcard expression, case-insensitive.
QRegularExpression reference(const QString &pattern)
{
    // The generated expression is anchored at both ends, so it has to match the whole name, as a
    // file pattern does.
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The length is drawn too, from 0 up to and including maximumLength, as bounded() leaves out its
// upper limit. Taking the generator by reference lets one seeded sequence run on through all the
// calls.
QString randomText(QRandomGenerator &random, const QString &alphabet, int maximumLength)
{
    const int length = int(random.bounded(maximumLength + 1));
    QString text;
    for (int i = 0; i < length; ++i) {
        text.append(alphabet.at(int(random.bounded(alphabet.size()))));
    }
    return text;
}
}

// Fixed tables cover the cases worth naming; the last two tests compare NameFilter with
// reference() over generated input, where no expected value is written down.
class NameFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void unreadablePatterns_data();
    void unreadablePatterns();
    void sameAsWildcardExpressions();
    void manyPatternsOfEveryKind();
};

void NameFilterTest::matches_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    // Five a's and a b with stars between them: on 200 a's without a b, a matcher that backtracks
    // through every placement has about 2.5 billion ways to try (200 choose 5), and its row below
    // would seem to hang.
    const QStringList crafted{QStringLiteral("*a*a*a*a*a*b")};
    QTest::newRow("no pattern") << QStringList() << QStringLiteral("any.txt") << true;
    QTest::newRow("empty patterns are ignored") << QStringList{QString(), QString()} << QStringLiteral("any.txt") << true;
    QTest::newRow("plain name") << QStringList{QStringLiteral("Notes.TXT")} << QStringLiteral("notes.txt") << true;
    QTest::newRow("plain name, longer") << QStringList{QStringLiteral("notes.txt")} << QStringLiteral("notes.txt~") << false;
    QTest::newRow("suffix") << QStringList{QStringLiteral("*.png")} << QStringLiteral("Photo.PNG") << true;
    QTest::newRow("suffix, not at the end") << QStringList{QStringLiteral("*.png")} << QStringLiteral("photo.png.bak") << false;
    QTest::newRow("prefix") << QStringList{QStringLiteral("report*")} << QStringLiteral("REPORT-2024.pdf") << true;
    QTest::newRow("part") << QStringList{QStringLiteral("*draft*")} << QStringLiteral("a Draft copy") << true;
    QTest::newRow("part, absent") << QStringList{QStringLiteral("*draft*")} << QStringLiteral("a drift copy") << false;
    // After "abc" fails to go on to "abcd", "bce" must still be found in "abce".
    const QStringList overlapping{QStringLiteral("*abcd*"), QStringLiteral("*bce*"), QStringLiteral("*cex*")};
    QTest::newRow("overlapping parts") << overlapping << QStringLiteral("xabcex") << true;
    // "xab" breaks off at the space after "xa"; the lone b behind it still has to be found for the
    // second pattern.
    QTest::newRow("overlapping parts, a suffix of one") << QStringList{QStringLiteral("*xab*"), QStringLiteral("*b*")} << QStringLiteral("xxa b") << true;
    // Each part fails by one letter: abc is followed by x, bc by d, and ce by the end of the name.
    QTest::newRow("overlapping parts, none") << overlapping << QStringLiteral("xabcxbcdce") << false;
    QTest::newRow("star alone") << QStringList{QStringLiteral("*")} << QStringLiteral("x") << true;
    QTest::newRow("question mark") << QStringList{QStringLiteral("report-??.txt")} << QStringLiteral("report-07.txt") << true;
    QTest::newRow("question mark, one short") << QStringList{QStringLiteral("report-??.txt")} << QStringLiteral("report-7.txt") << false;
    // The emoji takes two UTF-16 units in a QString, yet one '?' has to cover both.
    QTest::newRow("question mark, a pair of surrogates") << QStringList{QStringLiteral("?.txt")} << QStringLiteral("\U0001F600.txt") << true;
    QTest::newRow("set") << QStringList{QStringLiteral("[ab]*")} << QStringLiteral("Beta") << true;
    QTest::newRow("set, no member") << QStringList{QStringLiteral("[ab]*")} << QStringLiteral("gamma") << false;
    QTest::newRow("range, other case") << QStringList{QStringLiteral("[A-C]x")} << QStringLiteral("bX") << true;
    // The set is compared without case too: 'A' counts as the excluded 'a'.
    QTest::newRow("negated set") << QStringList{QStringLiteral("[!a]*")} << QStringLiteral("Apple") << false;
    QTest::newRow("negated set, caret") << QStringList{QStringLiteral("[^a]*")} << QStringLiteral("pear") << true;
    // A ']' right after the opening bracket is a member of the set; the second one closes it.
    QTest::newRow("bracket first in a set") << QStringList{QStringLiteral("[]]x")} << QStringLiteral("]x") << true;
    QTest::newRow("backslash is a character") << QStringList{QStringLiteral("a\\b")} << QStringLiteral("a\\b") << true;
    // É against é is a difference of case, not of accent; the row says nothing about a plain e.
    QTest::newRow("accents fold") << QStringList{QStringLiteral("ÉTÉ*")} << QStringLiteral("été.txt") << true;
    QTest::newRow("second pattern matches") << QStringList{QStringLiteral("*.pdf"), QStringLiteral("n?tes*")} << QStringLiteral("notes.md") << true;
    QTest::newRow("crafted, no b") << crafted << QString(200, QLatin1Char('a')) << false;
    QTest::newRow("crafted, b at the end") << crafted << QString(200, QLatin1Char('a')) + QLatin1Char('b') << true;
    QTest::newRow("crafted, too few a") << crafted << QStringLiteral("aaaab") << false;
    QTest::newRow("dashes") << QStringList{QStringLiteral("*-*-*-*.jpg")} << QStringLiteral("a-b-c-d.jpg") << true;
    // The name is an x, 119 dashes and "jpg" without a dot, so ".jpg" fails at the end however the
    // three dashes of the pattern are placed.
    QTest::newRow("dashes, missing one") << QStringList{QStringLiteral("*-*-*-*.jpg")}
                                         << QString(120, QLatin1Char('-')).replace(0, 1, QStringLiteral("x")) + QStringLiteral("jpg") << false;
}

void NameFilterTest::matches()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, name);
    QFETCH(bool, matches);

    NameFilter filter;
    filter.setPatterns(patterns);
    QCOMPARE(filter.matches(name), matches);
}

void NameFilterTest::unreadablePatterns_data()
{
    QTest::addColumn<QString>("pattern");

    QTest::newRow("unclosed set") << QStringLiteral("report[2024.txt");
    QTest::newRow("unclosed negated set") << QStringLiteral("[!abc");
    QTest::newRow("bracket alone") << QStringLiteral("[");
    // The brackets are closed here; what cannot be read is a range whose start comes after its
    // end.
    QTest::newRow("range backwards") << QStringLiteral("[z-a]*");
    QTest::newRow("slash in a set") << QStringLiteral("[a/b]");
}

void NameFilterTest::unreadablePatterns()
{
    QFETCH(QString, pattern);

    // Qt's expression for it is no valid expression either.
    QVERIFY(!reference(pattern).isValid());
    NameFilter filter;
    filter.setPatterns({pattern});
    // Not empty, and matches nothing, not even a name spelt like the pattern.
    QVERIFY(!filter.isEmpty());
    QVERIFY(!filter.matches(pattern));
    // This is the name that "report[2024.txt" would pick if the stray bracket were simply skipped.
    QVERIFY(!filter.matches(QStringLiteral("report2024.txt")));
    // The other patterns still match.
    filter.setPatterns({pattern, QStringLiteral("*.txt")});
    QVERIFY(filter.matches(QStringLiteral("report2024.txt")));
}

void NameFilterTest::sameAsWildcardExpressions()
{
    // Random short patterns and names over a small alphabet meet every construct often.
    QRandomGenerator random(20261222);
    // '*' stands in it twice, so it is drawn twice as often as any other character.
    const QString patternAlphabet = QStringLiteral("aAbé É.-*?*[]!^x");
    const QString nameAlphabet = QStringLiteral("aAbBéÉ.-[]!^x ");
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString pattern = randomText(random, patternAlphabet, 7);
        // PCRE reads "[." and "[=" as collating elements, which file patterns do not have.
        if (pattern.isEmpty() || pattern.contains(QLatin1String("[.")) || pattern.contains(QLatin1String("[="))) {
            continue;
        }
        const QRegularExpression expression = reference(pattern);
        NameFilter filter;
        filter.setPatterns({pattern});
        for (int n = 0; n < 12; ++n) {
            const QString name = randomText(random, nameAlphabet, 8);
            // An unreadable pattern is expected to match nothing, the same rule as in
            // unreadablePatterns().
            const bool expected = expression.isValid() && expression.match(name).hasMatch();
            if (filter.matches(name) != expected) {
                QFAIL(qPrintable(QStringLiteral("pattern \"%1\", name \"%2\": expected %3").arg(pattern, name).arg(expected)));
            }
            ++compared;
        }
    }
    // At most 4000 * 12 = 48000 comparisons are made; this bound fails the test if the skipping
    // above ever leaves too few of them to mean much.
    QVERIFY(compared > 10000);
}

void NameFilterTest::manyPatternsOfEveryKind()
{
    // Plain names, prefixes, suffixes, parts and general patterns together: the lookups that
    // serve the plain kinds give the same answers as trying every pattern in turn.
    QStringList patterns;
    for (int i = 0; i < 2000; ++i) {
        // i = 10 to 14 gives File10.txt, *.e11, pre12*, *mid13* and g?n14*.[ch], so each kind gets
        // 400 patterns with numbers of its own.
        switch (i % 5) {
        case 0:
            patterns.append(QStringLiteral("File%1.txt").arg(i));
            break;
        case 1:
            patterns.append(QStringLiteral("*.e%1").arg(i));
            break;
        case 2:
            patterns.append(QStringLiteral("pre%1*").arg(i));
            break;
        case 3:
            patterns.append(QStringLiteral("*mid%1*").arg(i));
            break;
        default:
            patterns.append(QStringLiteral("g?n%1*.[ch]").arg(i));
            break;
        }
    }
    QStringList names;
    // The steps 7 and 3 often land on a number that belongs to another kind of pattern. Even so,
    // pre126-suffix matches although there is no pre126*, through pre12*: a lookup of the full
    // number alone would miss it. The "other" names match nothing.
    for (int i = 0; i < 400; ++i) {
        names << QStringLiteral("file%1.TXT").arg(i * 5) << QStringLiteral("x.E%1").arg(i * 5 + 1) << QStringLiteral("pre%1-suffix").arg(i * 7)
              << QStringLiteral("a-mid%1-b").arg(i * 3) << QStringLiteral("gen%1-x.c").arg(i * 5 + 4) << QStringLiteral("other%1.md").arg(i);
    }
    // Compiled once up front, as each name may be tried against all 2000.
    QVector<QRegularExpression> expressions;
    for (const QString &pattern : std::as_const(patterns)) {
        expressions.append(reference(pattern));
    }
    NameFilter filter;
    filter.setPatterns(patterns);
    int matched = 0;
    for (const QString &name : std::as_const(names)) {
        const bool expected = std::any_of(expressions.cbegin(), expressions.cend(), [&name](const QRegularExpression &expression) {
            return expression.match(name).hasMatch();
        });
        QVERIFY2(filter.matches(name) == expected, qPrintable(name));
        matched += expected;
    }
    // Both answers occur.
    QVERIFY(matched > 0 && matched < names.size());
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(NameFilterTest)

#include "namefiltertest.moc"
