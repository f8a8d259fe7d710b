// The language catalogue and the keyboard layouts the program records.
#include <QSet>

#include "lang/keyboard_layouts.h"
#include "lang/lang_catalogue.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

TEST(LangCatalogue, OffersEveryTableEntryInTableOrderWithItsLineNumber) {
    LangCatalogue c;
    FillLangPageHeads(c);
    ASSERT_EQ(c.size(), LangTableSize);
    for (QStringList* l : {&c.EngNames, &c.CodePages, &c.LayoutIds, &c.Abbrevs, &c.NativeNames, &c.Charsets, &c.IsoNames})
        ASSERT_EQ(l->size(), c.size());
    QSet<QString> names, abbrevs;
    for (int i = 0; i < c.size(); ++i) {
        const std::uint32_t h = LangLayoutTable[std::size_t(i)];
        EXPECT_EQ(c.Handles[std::size_t(i)], h) << i;
        // The identifier is "0000" followed by the handle's low 16 bits as four upper-case hex
        // digits, so a handle of 0x04190419 gives 0x0419 and then "00000419".
        EXPECT_EQ(c.LayoutIds[i], QStringLiteral("0000%1").arg(h & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper()) << i;
        EXPECT_EQ(c.Charsets[i].toInt(), LangCharsetTable[std::size_t(i)]) << i;
        EXPECT_FALSE(c.Names[i].isEmpty()) << i;
        // Each abbreviation must be exactly three characters and already upper case.
        EXPECT_TRUE(c.Abbrevs[i].size() == 3 && c.Abbrevs[i] == c.Abbrevs[i].toUpper()) << i;
        names.insert(c.Names[i]);
        abbrevs.insert(c.Abbrevs[i]);
        // LangPageHeads() is filled by the same call, one head per catalogue line in the same
        // order, so each head mirrors its line's name, layout, abbreviation and table charset.
        const TLangPageHead& p = LangPageHeads()[std::size_t(i)];
        EXPECT_EQ(p.NameLang, c.Names[i]);
        EXPECT_EQ(p.KeyboardLayout, c.LayoutIds[i]);
        EXPECT_EQ(p.Abbrev, c.Abbrevs[i]);
        EXPECT_EQ(p.Charset, LangCharsetTable[std::size_t(i)]);
    }
    // Abbreviations name files: two languages never share one.
    EXPECT_EQ(names.size(), LangTableSize);
    EXPECT_EQ(abbrevs.size(), LangTableSize);
    // Lines the table fixes, worked out from the table by hand.
    struct Row {
        int line;
        const char16_t* name;
        const char* eng;
        const char* cp;
        const char* id;
        const char* abbrev;
        const char16_t* native;
        int charset;
        const char* iso;
    };
    // Each row pins one catalogue line field by field; the Hungarian row shows that the charset
    // column follows the charset table and not the code page: 1250 with 204.
    const Row rows[] = {
        {0, u"Русский (Россия)", "Russian", "1251", "00000419", "RUS", u"Русский", 204, "ru_RU"},
        {1, u"Английский (США)", "English", "1252", "00000409", "ENU", u"English", 0, "en_US"},
        {7, u"Английский (Карибский бассейн)", "English", "1252", "00002409", "ENB", u"English", 0, "en_029"},
        {15, u"Венгерский (Венгрия)", "Hungarian", "1250", "0000040E", "HUN", u"Magyar", 204, "hu_HU"},
        {18, u"Греческий (Греция)", "Greek", "1253", "00000408", "ELL", u"Ελληνικά", 161, "el_GR"},
        {46, u"Литовский (Литва)", "Lithuanian", "1257", "00000427", "LTH", u"Lietuvių", 186, "lt_LT"},
        {62, u"Турецкий (Турция)", "Turkish", "1254", "0000041F", "TRK", u"Türkçe", 162, "tr_TR"},
        {75, u"Китайский (упрощенное письмо, КНР)", "Chinese (Simplified)", "936", "00000804", "CHS", u"中文(简体)", 134,
         "zh_CN"},
        {76, u"Китайский (традиционное письмо, Тайвань)", "Chinese (Traditional)", "950", "00000404", "CHT", u"中文(繁體)",
         136, "zh_TW"},
    };
    // Names and native names are compared through S() because they hold non-Latin text, while the
    // other fields are Latin-1.
    for (const Row& r : rows) {
        EXPECT_EQ(c.Names[r.line], S(r.name)) << r.line;
        EXPECT_EQ(c.EngNames[r.line], QString::fromLatin1(r.eng)) << r.line;
        EXPECT_EQ(c.CodePages[r.line], QString::fromLatin1(r.cp)) << r.line;
        EXPECT_EQ(c.LayoutIds[r.line], QString::fromLatin1(r.id)) << r.line;
        EXPECT_EQ(c.Abbrevs[r.line], QString::fromLatin1(r.abbrev)) << r.line;
        EXPECT_EQ(c.NativeNames[r.line], S(r.native)) << r.line;
        EXPECT_EQ(c.Charsets[r.line], QString::number(r.charset)) << r.line;
        EXPECT_EQ(c.IsoNames[r.line], QString::fromLatin1(r.iso)) << r.line;
    }
    // The character sets of the table: every line not named here is ANSI.
    const QSet<int> cyrillic = {0, 13, 14, 15, 58, 59, 60, 61, 63, 71, 72};
    // Every entry of the charset table is checked: lines in the set expect 204, a few single lines
    // expect their own value, and each remaining line expects 0.
    for (int i = 0; i < LangTableSize; ++i) {
        const int want = cyrillic.contains(i) ? 204
                         : i == 18            ? 161
                         : i == 45 || i == 46 ? 186
                         : i == 62            ? 162
                         : i == 75            ? 134
                         : i == 76            ? 136
                                              : 0;
        EXPECT_EQ(LangCharsetTable[std::size_t(i)], want) << i;
    }
}

TEST(LangCatalogue, DuplicateTurkishUnknownAndNativeNameRules) {
    // Builds a locale record with a placeholder abbreviation "XXX" only when the name is not
    // empty, so a blank entry stays blank in every field.
    auto info = [](const char16_t* name, const char16_t* native) {
        LocaleInfo e;
        e.Name = S(name);
        e.NameNative = S(native);
        if (!e.Name.isEmpty()) e.Abbrev = QStringLiteral("XXX");
        return e;
    };
    // Seven entries: Turkish, German, Turkish again with a trailing blank, German again, two blank
    // records and Russian, each paired by index with a handle and a charset.
    const std::vector<LocaleInfo> infos = {
        info(u"Турецкий", u"türkçe"), info(u"Немецкий", u"deutsch"), info(u"Турецкий ", u"türkçe"),
        info(u"Немецкий", u"deutsch"), LocaleInfo{},                  LocaleInfo{},
        info(u"Русский", u"русский"),
    };
    const std::vector<std::uint32_t> handles = {10, 11, 12, 13, 14, 15, 16};
    const std::vector<std::int32_t> charsets = {162, 0, 162, 0, 0, 0, 204};
    LangCatalogue c;
    // A stale line placed beforehand must not survive: the six expected names show the fill
    // replaces the lists instead of appending to them.
    c.Names << QStringLiteral("stale");
    // Expected result: the repeated German at index 3 and its handle 13 drop out, and the trailing
    // blank still makes the second Turkish name a repeat, so it gains " F" in place of the blank.
    FillLangPageHeadsFrom(c, infos, handles, charsets);
    // The second Turkish entry comes again with "F"; a repeated other name
    // is skipped, so the lines after it no longer match the table's numbers.
    EXPECT_EQ(c.Names, (QStringList{S(u"Турецкий"), S(u"Немецкий"), S(u"Турецкий F"), QString(), QString(), S(u"Русский")}));
    // The two blank records both stay, with handles 14 and 15, so empty names are not treated as
    // repeats of each other.
    EXPECT_EQ(c.Handles, (std::vector<std::uint32_t>{10, 11, 12, 14, 15, 16}));
    EXPECT_EQ(c.Charsets, (QStringList{"162", "0", "162", "0", "0", "204"}));
    // Native names come back with an upper-case first letter: "türkçe" becomes "Türkçe" and
    // "deutsch" becomes "Deutsch".
    EXPECT_EQ(c.NativeNames, (QStringList{S(u"Türkçe"), S(u"Deutsch"), S(u"Türkçe"), QString(), QString(), S(u"Русский")}));
    EXPECT_EQ(c.IsoNames[3], QStringLiteral("_"));
    EXPECT_EQ(c.LayoutIds[3], QStringLiteral("0000"));
    // The page heads follow the filtered list, so there are six and the renamed Turkish line keeps
    // its charset 162.
    ASSERT_EQ(LangPageHeads().size(), 6u);
    EXPECT_EQ(LangPageHeads()[2].NameLang, S(u"Турецкий F"));
    EXPECT_EQ(LangPageHeads()[2].Charset, 162);
}

TEST(LangCatalogue, TextHelpers) {
    // Zero units are dropped wherever they stand, at the start, in the middle or at the end, so
    // seven units give "RUS".
    const char16_t units[] = {0, u'R', 0, u'U', u'S', 0, 0};
    EXPECT_EQ(WStrFromUnitArray(units, 7), QStringLiteral("RUS"));
    // A count of zero reads nothing and gives an empty string.
    EXPECT_EQ(WStrFromUnitArray(units, 0), QString());

    const QStringList list = {S(u"Русский  "), S(u"Türkçe")};
    // An empty text is never found, not even in a list whose only entry is empty.
    EXPECT_FALSE(ListHasText(QString(), {QString()}));
    EXPECT_TRUE(ListHasText(S(u"Русский"), list));   // trailing blanks do not count
    EXPECT_FALSE(ListHasText(S(u" Русский"), list));  // leading ones do
    // The list goes through the 8-bit code page, which has no "ü".
    EXPECT_FALSE(ListHasText(S(u"Türkçe"), list));

    // The low word of each handle is the identifier's number; "00000C09" gets 0x0409 as its high
    // word, so the high word is not always a copy of the low one.
    EXPECT_EQ(layoutHandleFromId(QStringLiteral("00000409")), 0x04090409u);
    EXPECT_EQ(layoutHandleFromId(QStringLiteral("00000C09")), 0x04090C09u);
    EXPECT_EQ(layoutHandleFromId(QStringLiteral("00000444")), 0x04440444u);
    // Four zeros with nothing after them, or text that is not hex, give the handle 0.
    EXPECT_EQ(layoutHandleFromId(QStringLiteral("0000")), 0u);
    EXPECT_EQ(layoutHandleFromId(QStringLiteral("junk")), 0u);
}

// The console finds a language by the code page and abbreviation of its
// section: every line the catalogue offers is taken, anything else is named by
// field and value.
TEST(LangCatalogue, AHeaderOutsideTheCatalogueIsNamedByField) {
    LangCatalogue c;
    FillLangPageHeads(c);
    // Every head the catalogue fills must pass the check, with an empty fault text.
    for (const TLangPageHead& h : LangPageHeads()) EXPECT_EQ(langHeadFault(h), QString()) << h.Abbrev.toStdString();
    const struct {
        const char* page;
        const char* abbrev;
        // When this is set, a test passes if the fault contains it, so only the telling part of
        // the message needs to be given.
        const char16_t* says;  // nullptr: taken
    } cases[] = {
        {"1251", "RUS", nullptr},
        {"936", "CHS", nullptr},
        // Each known, but Russian is shown in 1251: the console would garble it.
        {"1252", "RUS", u"кодовая страница (CodPageAnsi) \"1252\" не того языка: у RUS (Acronym) она 1251"},
        {"1251", "ENU", u"не того языка: у ENU (Acronym) она 1252"},
        {"xxxx", "ENU", u"кодовая страница (CodPageAnsi) \"xxxx\" не известна (известны 1251, 1252, 1250"},
        {"7000", "ENU", u"кодовая страница (CodPageAnsi) \"7000\" не известна"},
        {"", "ENU", u"кодовая страница (CodPageAnsi) \"\" не известна"},
        {" 1252", "ENU", u"кодовая страница (CodPageAnsi) \" 1252\" не известна"},
        {"1252", "xxx", u"сокращение языка (Acronym) \"xxx\" не из каталога языков"},
        {"1252", "enu", u"сокращение языка (Acronym) \"enu\" не из каталога языков"},
        {"1252", "EN", u"сокращение языка (Acronym) \"EN\""},
        {"7000", "xxx", u"\"7000\" не известна (известны 1251, 1252, 1250, 1253, 1257, 1254, 936, 950); "
                        u"сокращение языка (Acronym) \"xxx\""},
    };
    // SCOPED_TRACE labels each failure with the code page and abbreviation of its case.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.page) + " / " + k.abbrev);
        TLangPageHead h;
        h.CodePageAnsi = QString::fromLatin1(k.page);
        h.Abbrev = QString::fromLatin1(k.abbrev);
        const QString fault = langHeadFault(h);
        // A null expectation requires no fault at all, while any other case checks only for a
        // substring, so a longer message still passes.
        if (!k.says) EXPECT_EQ(fault, QString());
        else EXPECT_TRUE(fault.contains(QString::fromUtf16(k.says))) << fault.toStdString();
    }
}

// Every identity field of a header agrees with the language its
// abbreviation names: a name of another language (the source language's
// «Русский» above all, which makes the build take the source texts), an ISO
// name or a keyboard layout of another language is named by field. Blank
// fields (an older file) and the catalogue's own spellings pass.
TEST(LangCatalogue, AHeaderNamingAnotherLanguageIsNamedByField) {
    // Builds a header that sets only the abbreviation and the code page and leaves every name, the
    // ISO name and the layout blank.
    const auto head = [](const char* abbrev, const char* page) {
        TLangPageHead h;
        h.Abbrev = QString::fromLatin1(abbrev);
        h.CodePageAnsi = QString::fromLatin1(page);
        return h;
    };
    struct Case {
        const char* what;
        std::function<void(TLangPageHead&)> edit;
        const char16_t* says;  // nullptr: taken
    };
    // A name counts as another language's only when it names a known language: "АНГЛИЙСКИЙ" passes
    // with a different case and no country, "Plant English" names none and passes, and "Русский
    // язык" fails because it begins with a language name.
    const Case cases[] = {
        {"blank", [](TLangPageHead&) {}, nullptr},
        {"English names", [](TLangPageHead& h) { h.NameLang = h.NameEng = h.NameNative = QStringLiteral("English"); }, nullptr},
        {"the catalogue's name", [](TLangPageHead& h) { h.NameLang = QStringLiteral(u"Английский (США)"); }, nullptr},
        {"the name without its country, in capitals", [](TLangPageHead& h) { h.NameLang = QStringLiteral(u"АНГЛИЙСКИЙ"); }, nullptr},
        {"ISO and layout of its own", [](TLangPageHead& h) { h.IsoName = QStringLiteral("en_US"); h.KeyboardLayout = QStringLiteral("00000409"); }, nullptr},
        {"a name no language bears", [](TLangPageHead& h) { h.NameLang = QStringLiteral("Plant English"); }, nullptr},
        {"the source language's name", [](TLangPageHead& h) { h.NameLang = QStringLiteral(u"Русский"); },
         u"название (NameLang) \"Русский\" — это язык RUS, а сокращение (Acronym) ENU"},
        {"the source language's name with more", [](TLangPageHead& h) { h.NameLang = QStringLiteral(u"Русский язык"); },
         u"название (NameLang) \"Русский язык\" — это язык RUS"},
        {"German's English name", [](TLangPageHead& h) { h.NameEng = QStringLiteral("German"); },
         u"название (NameEng) \"German\" — это язык DE"},
        {"German's native name", [](TLangPageHead& h) { h.NameNative = QStringLiteral("Deutsch"); },
         u"название (NameNative) \"Deutsch\" — это язык DE"},
        {"another ISO name", [](TLangPageHead& h) { h.IsoName = QStringLiteral("ru_RU"); },
         u"ISO-имя (IsoName) \"ru_RU\" не того языка: у ENU (Acronym) оно en_US"},
        {"another layout", [](TLangPageHead& h) { h.KeyboardLayout = QStringLiteral("00000419"); },
         u"раскладка (KeyboardLayout) \"00000419\" не того языка: у ENU (Acronym) она 00000409"},
        {"a layout not a number", [](TLangPageHead& h) { h.KeyboardLayout = QStringLiteral("x"); },
         u"раскладка (KeyboardLayout) \"x\""},
    };
    // Every case starts from a fresh ENU/1252 header, so one case's edits never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLangPageHead h = head("ENU", "1252");
        c.edit(h);
        const QString fault = langHeadFault(h);
        // Faults are matched by substring, so "язык DE" also matches a message that names a longer
        // abbreviation.
        if (!c.says) EXPECT_EQ(fault, QString());
        else EXPECT_TRUE(fault.contains(QString::fromUtf16(c.says))) << fault.toStdString();
    }
    // German with English names: the names are another language's.
    TLangPageHead deu = head("DEU", "1252");
    deu.NameLang = deu.NameEng = deu.NameNative = QStringLiteral("English");
    EXPECT_TRUE(langHeadFault(deu).contains(QStringLiteral(u"название (NameLang) \"English\" — это язык ENU, а сокращение (Acronym) DEU")))
        << langHeadFault(deu).toStdString();
    // The source language names itself.
    TLangPageHead rus = head("RUS", "1251");
    rus.NameLang = QStringLiteral(u"Русский");
    rus.IsoName = QStringLiteral("ru_RU");
    EXPECT_EQ(langHeadFault(rus), QString());
}

class KeyboardLayoutsTest : public LangTest {
protected:
    // The layout state is reset before the stub is installed, so each test starts with nothing
    // saved, loaded or active.
    void SetUp() override {
        LangTest::SetUp();
        resetKeyboardLayouts();
        // The stub lists the test's installed vector and, like the real query, returns at most max
        // entries; asked counts the calls.
        keyboardLayouts().installedLayouts = [this](int max) {
            ++asked;
            std::vector<std::uint32_t> v = installed;
            if (int(v.size()) > max) v.resize(std::size_t(max));
            return v;
        };
    }
    // The state is reset again after each test so the stub, which captures this fixture, cannot
    // outlive it.
    void TearDown() override {
        resetKeyboardLayouts();
        LangTest::TearDown();
    }
    // Handles the stub reports as installed, in order; the tests edit it to act as the user adding
    // or removing layouts.
    std::vector<std::uint32_t> installed;
    int asked = 0;
};

TEST_F(KeyboardLayoutsTest, RemembersAtMostTenAndRestoresTheFirstStillInstalled) {
    for (std::uint32_t h = 1; h <= 12; ++h) installed.push_back(h);
    // Twelve layouts are installed but only ten are saved, and the tenth saved one is handle 10,
    // so the first ten are kept in order.
    EXPECT_EQ(SaveKeyboardLayouts(), 10);
    EXPECT_EQ(keyboardLayouts().SavedKeyboardLayouts[9], 10u);
    // A choice asks for two layouts; the user removes layout 1 meanwhile.
    LoadKeyboardLayout(QStringLiteral("00000407"));
    LoadKeyboardLayout(QStringLiteral("0000040C"));
    // Each load activates the layout it asks for, so the later one, 0x040C040C from "0000040C", is
    // active.
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x040C040Cu);
    installed.erase(installed.begin());
    langTables().ListLang.resize(2);
    // Layout 1 is gone, so restoring activates saved layout 2, forgets both program loads and
    // clears the language list that was resized just before.
    RestoreKeyboardLayouts();
    // Layouts beyond the ten remembered are the user's too: they stay.
    EXPECT_EQ(installed.size(), 11u);
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 2u);
    EXPECT_TRUE(keyboardLayouts().LoadedLayouts.empty());
    EXPECT_TRUE(langTables().ListLang.empty());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(KeyboardLayoutsTest, NothingSavedOrNothingInstalled) {
    // With nothing installed none is saved, and the one message this shows ends with the count "0
    // языка".
    EXPECT_EQ(SaveKeyboardLayouts(), 0);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].endsWith(S(u"0 языка")));
    installed = {5, 6};
    keyboardLayouts().ActiveLayout = 6;
    // With nothing saved, a restore activates no layout and active layout 6 stays.
    RestoreKeyboardLayouts();
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 6u);  // none activated

    installed = {7};
    ASSERT_EQ(SaveKeyboardLayouts(), 1);
    installed = {8};
    // The only saved layout, 7, is no longer installed, so nothing is activated.
    RestoreKeyboardLayouts();
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 6u);  // the remembered one is gone
    installed.clear();
    RestoreKeyboardLayouts();
    // A restore with nothing installed shows one more message, the second in this test.
    EXPECT_EQ(ui.dialogs.texts().size(), 2);
}

TEST_F(KeyboardLayoutsTest, UnloadForgetsOnlyWhatTheProgramAskedFor) {
    installed = {0x04190419};
    SaveKeyboardLayouts();
    LoadKeyboardLayout(QStringLiteral("00000407"));
    // Asking for the same layout twice records it only once.
    LoadKeyboardLayout(QStringLiteral("00000407"));
    // A layout the program never asked for, here the user's saved one, is not in the loaded list,
    // so unloading it changes nothing there.
    UnloadKeyboardLayout(0x04190419);
    EXPECT_EQ(keyboardLayouts().LoadedLayouts, (std::vector<std::uint32_t>{0x04070407}));
    UnloadKeyboardLayout(0x04070407);
    EXPECT_TRUE(keyboardLayouts().LoadedLayouts.empty());
    // The first saved layout, the user's 0x04190419, becomes active again.
    ActivateFirstSavedLayout();
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04190419u);
}

}  // namespace
}  // namespace movra::test
