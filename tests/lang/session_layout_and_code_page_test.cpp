// Which session keyboard layout serves a language, and which characters an
// 8-bit console image cannot hold.
#include "lang/code_page_check.h"
#include "lang/keyboard_layouts.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

TEST(SessionLayoutTest, ByCountryThenLanguage) {
    const struct {
        const char* id;
        QStringList session;
        int group;
    } cases[] = {
        {"0000041F", {"us", "ru"}, -1},        // Turkish: the session lacks it
        {"0000041F", {"us", "tr"}, 1},
        {"00000409", {"ru", "us(intl)"}, 1},   // a variant still serves its layout
        {"00000408", {"us", "gr"}, 1},         // Greek by its country
        {"00000804", {"us", "cn"}, 1},
        {"00000419", {"us", "ru"}, 1},
        {"", {"us"}, -1},
        {"xyz", {"us"}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionLayoutFor(QString::fromLatin1(c.id), c.session), c.group) << c.id << " in "
                                                                                    << c.session.join(',').toStdString();
    EXPECT_EQ(sessionLayoutName(QStringLiteral("0000041F")), QStringLiteral("tr"));
    EXPECT_EQ(sessionLayoutName(QString()), QString());
}

TEST(CodePageTest, CharactersOutsideCp1251AreNamedOnce) {
    EXPECT_EQ(charsOutsideCp1251(S(u"Уставк中Ω€")), S(u"中Ω"));
    EXPECT_EQ(charsOutsideCp1251(S(u"ΩaΩ")), S(u"Ω"));
    EXPECT_EQ(charsOutsideCp1251(S(u"Arıza ışığı")), S(u"ışğ"));
    EXPECT_EQ(charsOutsideCp1251(QString::fromUtf8("x\xF0\x9F\x94\xA5")), QString::fromUtf8("\xF0\x9F\x94\xA5"));
    EXPECT_EQ(charsOutsideCp1251(S(u"Частота, Гц")), QString());
}

}  // namespace
}  // namespace movra::test
