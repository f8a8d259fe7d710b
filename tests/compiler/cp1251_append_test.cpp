#include <gtest/gtest.h>

#include "compiler/cp1251_append.h"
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

}  // namespace
}  // namespace movra
