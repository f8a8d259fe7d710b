/*
 * Checks conversion between Unicode text and single-byte Windows-1251: every byte survives a round
 * trip, chosen letters map both ways, and characters outside the code page become '?'.
 */
#include <gtest/gtest.h>

#include "platform/cp1251.h"

using namespace movra;

TEST(Cp1251, RoundTripsEveryByte) {
    QByteArray all;
    // All 256 byte values, so the round trip fails if any two bytes decode to the same character.
    for (int b = 0; b < 256; ++b) all.append(char(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
}

TEST(Cp1251, KnownLetters) {
    struct Case { char16_t u; unsigned char b; };
    const Case cases[] = {{u'А', 0xC0}, {u'я', 0xFF}, {u'Ё', 0xA8}, {u'ё', 0xB8}, {u'№', 0xB9},
                          {u'€', 0x88}, {u'—', 0x97}, {u'«', 0xAB}, {u'»', 0xBB}, {u'Ў', 0xA1},
                          {0x00A0, 0xA0}, {u'A', 0x41}, {u'\r', 0x0D}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(toCp1251Char(QChar(c.u))), c.b) << int(c.u);
        EXPECT_EQ(fromCp1251Char(char(c.b)).unicode(), c.u) << int(c.b);
    }
}

TEST(Cp1251, UnrepresentableBecomesQuestionMark) {
    EXPECT_EQ(toCp1251(u"ä中"), QByteArray("??"));
    EXPECT_EQ(toCp1251(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));  // one pair, one '?'
    EXPECT_FALSE(fitsCp1251(u"Ω"));
    EXPECT_TRUE(fitsCp1251(u"Привет"));
}
