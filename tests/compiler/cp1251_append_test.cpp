#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <vector>

#include "compiler/cp1251_append.h"
#include "compiler/sort_orders.h"
#include "platform/cp1251.h"

namespace movra {
namespace {

// The appending form must give the bytes of the plain conversion, whatever
// the text holds: ASCII, Cyrillic, signs beyond the code page, surrogate
// pairs (one "?"), lone surrogates and a pair cut at the end.
TEST(Cp1251Append, GivesTheBytesOfThePlainConversion) {
    const QString texts[] = {
        QString(),
        QStringLiteral("#define defB_X 17"),
        QStringLiteral(u"// распределение kolvState №5 — «x»"),
        QStringLiteral(u"a\U0001F600b"),
        QString(QChar(0xD83D)) + QStringLiteral("x") + QString(QChar(0xDE00)),
        QStringLiteral("end") + QChar(0xD83D),
        QStringLiteral(u"\u4E2D\u00A0\u0098\u007F"),
    };
    QByteArray joined = "head";
    QByteArray expected = "head";
    for (const QString& t : texts) {
        QByteArray one;
        appendCp1251(one, t);
        EXPECT_EQ(one, toCp1251(t)) << t.toStdString();
        appendCp1251(joined, t);
        expected += toCp1251(t);
    }
    EXPECT_EQ(joined, expected);
}

// The sort of many names by instance order keeps the order of the pairwise
// comparison: trailing numbers by value under a common prefix, else the
// code-page bytes (Cyrillic after Latin, a surrogate pair as one "?"), equal
// names in their first order.
TEST(Cp1251Append, SortByInstanceNamesMatchesThePairwiseOrder) {
    const QStringList names = {
        QStringLiteral("U10_2"), QStringLiteral("U2_10"), QStringLiteral("U2_9"), QStringLiteral("U10_2"),
        QStringLiteral(u"Б1"), QStringLiteral(u"А12"), QStringLiteral(u"А3"), QStringLiteral("U2_009"),
        QStringLiteral(u"X😀"), QStringLiteral("X?"), QStringLiteral(u"X😀1"), QStringLiteral("X?2"),
        QStringLiteral("U"), QStringLiteral("U2_"), QStringLiteral("7"), QStringLiteral("07"), QString(),
        QStringLiteral(u"中5"), QStringLiteral(u"丮5"), QStringLiteral("?5"),
    };
    std::vector<int> expected(static_cast<std::size_t>(names.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] = static_cast<int>(k);
    std::vector<int> sorted = expected;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return CompareCompInstNames(names[a], names[b]) < 0; });
    StableSortByCompInstNames(sorted, [&](int i) -> const QString& { return names[i]; });
    EXPECT_EQ(sorted, expected);
}

}  // namespace
}  // namespace movra
