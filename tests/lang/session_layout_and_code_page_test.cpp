// Which session keyboard layout serves a language, and which characters an
// 8-bit console image cannot hold.
#include <QFile>
#include <QSet>

#include "lang/code_page_check.h"
#include "lang/lang_catalogue.h"
#include "lang/keyboard_layouts.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

TEST(SessionLayoutTest, FirstListedLayoutTheSessionHas) {
    const struct {
        const char* id;
        QStringList session;
        int group;
    } cases[] = {
        {"0000041F", {"us", "ru"}, -1},        // Turkish: the session lacks it
        {"0000041F", {"us", "tr"}, 1},
        {"00000409", {"ru", "us(intl)"}, 1},   // a variant still serves its layout
        {"00000408", {"us", "gr"}, 1},         // Greek
        {"00000804", {"us", "cn"}, 1},         // Chinese: its Latin layout for the input method
        {"00000804", {"ru", "us"}, 1},
        {"00000419", {"us", "ru"}, 1},
        {"00000C1A", {"us", "rs"}, 1},         // Serbian is rs, not the country code of the locale
        {"00001009", {"ca", "us"}, 1},         // English (Canada) is not typed on French (Canada)
        {"00001009", {"us", "ca(eng)"}, 1},
        {"00000C0C", {"us", "ca"}, 1},         // French (Canada)
        {"0000100C", {"ch", "ch(fr)"}, 1},     // French (Switzerland) before German (Switzerland)
        {"0000100C", {"ch", "fr"}, 1},
        {"00000C0C", {"us", "ca(eng)", "ca"}, 2},  // the exact layout, though a variant of it stands first
        {"00000807", {"ch(fr)", "ch"}, 1},         // German (Switzerland) is "ch" itself, not French
        {"00000409", {"us(intl)", "ru", "us"}, 2},
        {"0000080A", {"us", "es", "latam"}, 2},  // Mexico: Latin American Spanish first
        {"00002409", {"ru", "us"}, 1},         // English (Caribbean)
        {"00000403", {"es(cat)"}, 0},
        {"00000403", {"es(winkeys)"}, 0},      // any Spanish layout before none
        {"", {"us"}, -1},
        {"xyz", {"us"}, -1},
        {"00000401", {"us", "ara"}, -1},       // outside the catalogue: no layout known
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionLayoutFor(QString::fromLatin1(c.id), c.session), c.group) << c.id << " in "
                                                                                    << c.session.join(',').toStdString();
    EXPECT_EQ(sessionLayoutName(QStringLiteral("0000041F")), QStringLiteral("tr"));
    EXPECT_EQ(sessionLayoutName(QStringLiteral("00000C1A")), QStringLiteral("rs"));
    EXPECT_EQ(sessionLayoutName(QString()), QString());
    EXPECT_EQ(sessionLayoutName(QStringLiteral("00000401")), QString());
    EXPECT_EQ(languageScript(204), S(u"кириллица"));
    EXPECT_EQ(languageScript(0), S(u"латиница"));
}

// The layout and variant names the XKB rules of this machine list.
QSet<QString> xkbRuleNames() {
    QSet<QString> names;
    for (const char* file : {"/usr/share/X11/xkb/rules/base.lst", "/usr/share/X11/xkb/rules/evdev.lst"}) {
        QFile f(QString::fromLatin1(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString section;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1Char('!'))) {
                section = line.mid(1).trimmed();
                continue;
            }
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            if (words.size() < 2) continue;
            if (section == QLatin1String("layout")) names << words[0];
            // "  eng  ca: English (Canada)"
            if (section == QLatin1String("variant") && words[1].endsWith(QLatin1Char(':')))
                names << words[1].chopped(1) + QLatin1Char('(') + words[0] + QLatin1Char(')');
        }
    }
    return names;
}

// Each language of the catalogue: its layout id and the layouts listed for it.
struct CatalogueLanguage {
    QString id;
    QStringList layouts;
    std::string name;  // for the trace
};
std::vector<CatalogueLanguage> catalogueLanguages() {
    std::vector<CatalogueLanguage> out;
    for (std::size_t i = 0; i < LangLayoutTable.size(); ++i) {
        const auto locale = std::uint16_t(LangLayoutTable[i] & 0xFFFF);
        const QString id = QStringLiteral("0000%1").arg(locale, 4, 16, QLatin1Char('0')).toUpper();
        out.push_back({id, sessionLayoutNames(id), QStringLiteral("%1 %2").arg(i).arg(localeInfo(locale).Name).toStdString()});
    }
    return out;
}

TEST(SessionLayoutTest, EveryCatalogueLanguageNamesLayoutsXkbHas) {
    const QSet<QString> xkb = xkbRuleNames();
    if (xkb.isEmpty()) GTEST_SKIP() << "the XKB rules (xkb-data) are not installed";
    for (const CatalogueLanguage& l : catalogueLanguages()) {
        const QString& id = l.id;
        const QStringList& names = l.layouts;
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(names.isEmpty());
        for (const QString& n : names) EXPECT_TRUE(xkb.contains(n)) << n.toStdString();
        // A session holding only that layout serves the language.
        for (const QString& n : names) EXPECT_EQ(sessionLayoutFor(id, {QStringLiteral("xx"), n}), 1) << n.toStdString();
    }
}

// Every language of the catalogue against a session that lists a variant of
// each of its layouts before the layout itself: the layout itself is taken,
// as an exact match; without it, the variant, said to be one.
TEST(SessionLayoutTest, AnExactLayoutWinsOverAVariantWhereverItStands) {
    for (const CatalogueLanguage& l : catalogueLanguages()) {
        const QString& id = l.id;
        const QStringList& names = l.layouts;
        SCOPED_TRACE(l.name);
        ASSERT_FALSE(names.isEmpty());
        const QString want = names.front();
        const QString layout = want.section(QLatin1Char('('), 0, 0);
        // A variant of the wanted layout first, then the layout as listed.
        const QString variant = layout + QStringLiteral("(zz)");
        const QStringList session{QStringLiteral("xx"), variant, want};
        const SessionLayoutMatch m = matchSessionLayout(id, session);
        EXPECT_EQ(m.index, 2) << want.toStdString();
        EXPECT_TRUE(m.exact);
        EXPECT_EQ(m.wanted, want);
        // Without the layout itself, a variant serves only a layout listed without one.
        const SessionLayoutMatch v = matchSessionLayout(id, {QStringLiteral("xx"), variant});
        bool someWithoutVariant = false;
        for (const QString& n : names) someWithoutVariant |= !n.contains(QLatin1Char('(')) && n == layout;
        EXPECT_EQ(v.index, someWithoutVariant ? 1 : -1) << want.toStdString();
        EXPECT_FALSE(v.exact);
    }
}

TEST(CodePageTest, CharactersOutsideCp1251AreNamedOnce) {
    EXPECT_EQ(charsOutsideCp1251(S(u"Уставк中Ω€")), S(u"中Ω"));
    EXPECT_EQ(charsOutsideCp1251(S(u"ΩaΩ")), S(u"Ω"));
    EXPECT_EQ(charsOutsideCp1251(S(u"Arıza ışığı")), S(u"ışğ"));
    EXPECT_EQ(charsOutsideCp1251(QString::fromUtf8("x\xF0\x9F\x94\xA5")), QString::fromUtf8("\xF0\x9F\x94\xA5"));
    EXPECT_EQ(charsOutsideCp1251(S(u"Частота, Гц")), QString());
}

// The build's line counts the console messages in the project's own
// language, not only their translations.
TEST(CodePageTest, SourceConsoleMessagesCount) {
    model().reset();
    langTables().reset();
    TDescriptorMessPultUni good, lost;
    good.Text = S(u"Насос №5 включен");
    lost.Text = S(u"Насос №5 ✓");
    langTables().MasMessPult.Items = {good, lost};
    const CodePageLoss loss = textsOutsideCp1251();
    EXPECT_EQ(loss.count, 1);
    EXPECT_EQ(loss.text, lost.Text);
    EXPECT_EQ(loss.where, S(u"сообщения"));
    EXPECT_TRUE(codePageLossLogLine().contains(S(u"«✓»")));
    langTables().reset();
}

}  // namespace
}  // namespace movra::test
