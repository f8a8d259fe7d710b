// The language file: bytes, refusals, and the merge of a file into a project.
#include <QTemporaryDir>

#include <functional>

#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/text_lists.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// One parameter, no other table: worked out field by field.
TListLang smallLanguage() {
    TListLang r;
    r.FileName = QStringLiteral("F");
    r.PageHead.NameLang = QStringLiteral("E");
    r.PageHead.Abbrev = QStringLiteral("EN");
    r.PageHead.Charset = 1;
    r.CountPrm = 1;
    r.LenPrmName = 16;
    r.LenSymbol = 50;
    r.LenName = 16;
    r.LenHelp = 128;
    r.LenText = 128;
    r.LenEdIzm = 8;
    r.LenMess = 32;
    r.PrmUni.resize(1);
    r.PrmUni[0].Name = QStringLiteral("P");
    r.PrmUni[0].IDGR = 2;
    r.PrmUni[0].IDPRM = 3;
    r.PrmUni[0].FullName = QStringLiteral("A") + QChar(0) + QStringLiteral("B");  // U+0000 is not stored
    r.PrmNameSrc = {S(u"Я")};
    r.PrmHelpSrc = {QString()};
    r.DopInf[0] = S(u"Ω");  // outside the 8-bit code page
    return r;
}

QByteArray smallLanguageBytes() {
    QByteArray b;
    b += hex("4600 0000");              // file path "F"
    b += hex("4500 0000");              // NameLang "E"
    b += hex("0000 0000 0000 0000");    // NameEng, NameNative, KeyboardLayout, CodePageAnsi
    b += hex("4500 4e00 0000");         // Abbrev "EN"
    b += hex("0000");                   // IsoName
    b += hex("01000000");               // Charset
    b += hex("01000000");               // CountPrm
    for (int i = 0; i < 10; ++i) b += hex("00000000");  // units .. troubleshooting counts
    b += hex("10000000 32000000 10000000 80000000 80000000 08000000 20000000");  // limits
    b += hex("5000 0000");              // Name "P"
    b += hex("2f04 0000");              // PrmNameSrc "Я"
    b += hex("02 03");                  // IDGR, IDPRM
    b += hex("4100 4200 0000");         // FullName "AB"
    b += hex("0000 0000");              // Help, PrmHelpSrc
    b += hex("00000000 00000000 00000000 00000000");  // messages, source messages, heads, source heads
    b += hex("a903 0000");              // DopInf[0] "Ω"
    for (int i = 1; i < 119; ++i) b += hex("0000");
    return b;
}

class LangFileTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        model().TblParam = {makeParam(QStringLiteral("P"), S(u"Я"), 2, 3)};
    }
};

TEST_F(LangFileTest, WritesTheBytesOfASmallLanguage) {
    EXPECT_EQ(langFileBytes(smallLanguage()).toHex(' '), smallLanguageBytes().toHex(' '));
}

TEST_F(LangFileTest, ReadsTheBytesBack) {
    TListLang s;
    QString why;
    ASSERT_TRUE(parseLangFile(smallLanguageBytes(), s, &why)) << why.toStdString();
    EXPECT_EQ(s.FileName, QStringLiteral("F"));
    EXPECT_EQ(s.PageHead.Abbrev, QStringLiteral("EN"));
    EXPECT_EQ(s.PageHead.Charset, 1);
    EXPECT_EQ(s.LenHelp, 128);
    ASSERT_EQ(s.PrmUni.size(), 1u);
    EXPECT_EQ(s.PrmUni[0].FullName, QStringLiteral("AB"));  // shorter by the U+0000
    EXPECT_EQ(s.PrmUni[0].IDPRM, 3);
    EXPECT_EQ(s.PrmNameSrc[0], S(u"Я"));
    EXPECT_EQ(s.DopInf[0], S(u"Ω"));
}

TEST_F(LangFileTest, RefusesBrokenOrOversizedFiles) {
    const QByteArray good = smallLanguageBytes();
    auto patched = [&](int offset, std::uint32_t v) {
        QByteArray b = good;
        for (int k = 0; k < 4; ++k) b[offset + k] = char((v >> (8 * k)) & 0xFF);
        return b;
    };
    // Each refusal says what is wrong and where (the byte, the count's name).
    struct Case {
        const char* what;
        QByteArray bytes;
        const char16_t* names;
    } cases[] = {
        {"cut inside a text", good.left(good.size() - 1), u"обрывается на байте"},
        {"cut inside the header", good.left(30), u"обрывается на байте 30"},
        {"empty", QByteArray(), u"обрывается на байте 0"},
        {"more parameters than twice the project's", patched(28, 3), u"число параметров = 3 (байт 28)"},
        {"count of 2^31", patched(28, 0x80000000u), u"число параметров = 2147483648 (байт 28)"},
        {"units without project units", patched(32, 1), u"число единиц измерения = 1 (байт 32)"},
        {"eleven filters", patched(56, 11), u"число фильтров = 11 (байт 56)"},
        {"help length 255", patched(84, 255), u"длина текста = 255"},
        {"messages beyond the project's", patched(48, 1), u"число сообщений = 1 (байт 48)"},
        // No limit while the project has no register maps: the file must hold them.
        {"2^31 - 1 register-map names announced", patched(64, 0x7FFFFFFFu), u"обрывается на байте"},
    };
    for (const Case& c : cases) {
        TListLang s;
        QString why;
        EXPECT_FALSE(parseLangFile(c.bytes, s, &why)) << c.what;
        EXPECT_TRUE(why.contains(QString::fromUtf16(c.names))) << c.what << ": " << why.toStdString();
    }
    TListLang s;
    EXPECT_TRUE(parseLangFile(patched(84, 254), s));
    EXPECT_TRUE(parseLangFile(patched(28, 2), s) == false);  // two parameters announced, one stored: cut
}

TEST_F(LangFileTest, NegativeCharacterSetRoundTrips) {
    TListLang r = smallLanguage();
    r.PageHead.Charset = -1;
    const QByteArray b = langFileBytes(r);
    EXPECT_EQ(b.mid(24, 4), hex("ffffffff"));
    TListLang s;
    ASSERT_TRUE(parseLangFile(b, s));
    EXPECT_EQ(s.PageHead.Charset, -1);
}

TEST_F(LangFileTest, AbbreviationMustBeOneToThreeLetters) {
    for (const QString& a : {QStringLiteral("../x"), QStringLiteral("ENGL"), QString(), QStringLiteral("E1")}) {
        TListLang r = smallLanguage();
        r.PageHead.Abbrev = a;
        TListLang s;
        QString why;
        EXPECT_FALSE(parseLangFile(langFileBytes(r), s, &why)) << a.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral(u"сокращение языка"))) << why.toStdString();
    }
    EXPECT_TRUE(isValidLangAbbrev(QStringLiteral("enu")));
}

TEST_F(LangFileTest, TenFiltersPassAndTheMessageCountIsCheckedAgain) {
    TListLang r = smallLanguage();
    r.CountFiltr = 10;
    r.FiltrName.assign(10, QStringLiteral("f"));
    r.FiltrNameSrc.assign(10, QStringLiteral("g"));
    TListLang s;
    ASSERT_TRUE(parseLangFile(langFileBytes(r), s));
    EXPECT_EQ(s.FiltrNameSrc[9], QStringLiteral("g"));

    // A message section of 256 entries is refused even where the header allowed it.
    langTables().MasMessPult.Count = 255;
    r.CountMess = 0;
    QByteArray b = langFileBytes(r);
    const QByteArray sect6 = hex("00000000 00000000 00000000 00000000");
    const qsizetype at = b.indexOf(sect6, 100);
    ASSERT_GT(at, 0);
    b.replace(at, 4, hex("00010000"));
    EXPECT_FALSE(parseLangFile(b, s));
}

TEST_F(LangFileTest, LoadShowsTheRefusalAndKeepsTheRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LanguageEN.lng"));
    writeAll(path, smallLanguageBytes().left(50));
    langTables().ListLang.resize(1);
    langTables().ListLang[0].PageHead.NameLang = QStringLiteral("kept");
    EXPECT_FALSE(LoadLangFile(path, 0));
    EXPECT_EQ(langTables().ListLang[0].PageHead.NameLang, QStringLiteral("kept"));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text,
              S(u"Ошибка открытия языкового файла ") + path + S(u" !\n\rНедопустимая структура данных, сформируйте языковой файл в проекте!"
                                                                  u"\nфайл обрывается на байте 50, внутри значения: файл обрезан или поврежден"));
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::IconMask, mb::IconError);
    EXPECT_THROW(LoadLangFile(dir.filePath(QStringLiteral("none.lng")), 0), std::runtime_error);
}

TEST_F(LangFileTest, SaveGoesThroughATemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LanguageEN.lng"));
    langTables().ListLang = {smallLanguage()};
    SaveLangFile(path, 0);
    EXPECT_EQ(readAll(path), smallLanguageBytes());
    // A write that cannot happen leaves the old file whole.
    EXPECT_THROW(SaveLangFile(dir.filePath(QStringLiteral("no/such/dir/x.lng")), 0), std::runtime_error);
    EXPECT_EQ(readAll(path), smallLanguageBytes());
}

// A language file another program (a second copy) saved after this one
// loaded it is replaced only when the user says so.
TEST_F(LangFileTest, ASaveAsksBeforeReplacingAFileAnotherProgramChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LanguageEN.lng"));
    writeAll(path, smallLanguageBytes());
    ASSERT_TRUE(LoadLangFile(path, 0)) << ui.dialogs.texts().join(u'|').toStdString();
    SaveLangFile(path, 0);  // unchanged: no question
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    const QByteArray other = smallLanguageBytes() + "x";
    writeAll(path, other);
    ui.dialogs.queue(id::Cancel);
    EXPECT_THROW(SaveLangFile(path, 0), std::runtime_error);
    EXPECT_EQ(readAll(path), other);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral("LanguageEN.lng")));
}

// A project with parameters, a list, units, groups, journals, messages, heads,
// filters and the other text pairs, and a translated language of it.
class LangMergeTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        ProjectModel& m = model();
        m.TblParam = {makeParam(QStringLiteral("F"), S(u"Частота"), 1, 0, S(u"Частота на выходе"), 1),
                      makeParam(QStringLiteral("U"), S(u"Напряжение"), 1, 1, S(u"Напряжение звена")),
                      listParam(QStringLiteral("M"), QStringLiteral("Mode"), {S(u"Стоп"), S(u"Пуск")}, 2, 0)};
        m.TblEdIzm = {{QStringLiteral("NONE"), S(u"Нет")}, {QStringLiteral("HZ"), S(u"Гц")}};
        m.TblGroup = {makeGroup(S(u"Привод"), 1, 0, 0, S(u"Группа привода")), makeGroup(S(u"Меню"), 4, 1, -1)};
        TJrnRecN j;
        j.Num = 0x1234;
        j.Name = S(u"Авария");
        j.Help = S(u"Журнал аварий");
        m.TblJrnRecN = {j};
        ConsoleTables& c = consoleTables();
        for (int i = 0; i < kFiltrCount; ++i) c.FiltrTrend[std::size_t(i)].Name = S(u"Фильтр ") + QString::number(i);
        c.HeadTable = {THeadTable{0, 1, 0, QStringLiteral("F"), S(u"Частота, Гц"), S(u"Частота")}};
        c.NameSlowSostSU = {S(u"Готов")};
        c.NameWindLng = {S(u"Окно")};
        langTables().NameStrTabW = {S(u"Карта")};
        langTables().MasMessPult = {1, 1, {{9, S(u"Пуск")}}};
        langTables().DopInfSrc = DopInfDefault();
        BuildListTextFromStr(false, S(u"Русский"), langTables().ListText, m.TblParam);
    }
    // The file of a translated language: every text gets "en:" before its
    // source (a blank source has nothing to translate).
    TListLang translated() {
        langTables().ListLang.resize(1);
        TListLang s;
        s.PageHead.NameLang = QStringLiteral("English");
        s.PageHead.Abbrev = QStringLiteral("ENU");
        s.FileName = QStringLiteral("/old/LanguageENU.lng");
        s.LenPrmName = 16;
        s.LenHelp = 128;
        langTables().ListLang[0] = s;
        mergeLangRow(s, 0);  // the source texts, translations empty
        TListLang r = langTables().ListLang[0];
        auto tr = [](QString& x, const QString& src) {
            x = src.trimmed().isEmpty() ? QString() : QStringLiteral("en:") + src;
        };
        for (std::size_t i = 0; i < r.PrmUni.size(); ++i) {
            tr(r.PrmUni[i].FullName, r.PrmNameSrc[i]);
            tr(r.PrmUni[i].OFSHLP, r.PrmHelpSrc[i]);
        }
        for (TTextUni& t : r.ListTextUni.MListUni)
            for (std::size_t v = 0; v < t.Texts.size(); ++v) tr(t.Texts[v], t.TextsSrc[v]);
        for (std::size_t i = 0; i < r.EdIzmText.size(); ++i) tr(r.EdIzmText[i], r.EdIzmTextSrc[i]);
        for (std::size_t i = 0; i < r.GrpUni.size(); ++i) {
            tr(r.GrpUni[i].Name, r.GrpNameSrc[i]);
            tr(r.GrpUni[i].Help, r.GrpHelpSrc[i]);
        }
        for (std::size_t i = 0; i < r.JrnUni.size(); ++i) {
            tr(r.JrnUni[i].Name, r.JrnNameSrc[i]);
            tr(r.JrnUni[i].Help, r.JrnHelpSrc[i]);
        }
        for (std::size_t i = 0; i < r.MessPult.Items.size(); ++i) tr(r.MessPult.Items[i].Text, r.MessPultSrc.Items[i].Text);
        for (std::size_t i = 0; i < r.HeadTab.Items.size(); ++i) tr(r.HeadTab.Items[i].Heading, r.HeadTabSrc.Items[i].Heading);
        for (std::size_t i = 0; i < r.FiltrName.size(); ++i) tr(r.FiltrName[i], r.FiltrNameSrc[i]);
        for (std::size_t i = 0; i < r.SlowSostName.size(); ++i) tr(r.SlowSostName[i], r.SlowSostNameSrc[i]);
        for (std::size_t i = 0; i < r.MapeRegName.size(); ++i) tr(r.MapeRegName[i], r.MapeRegNameSrc[i]);
        for (std::size_t i = 0; i < r.TrShutText.size(); ++i) tr(r.TrShutText[i], r.TrShutTextSrc[i]);
        r.DopInf[5] = S(u"Ωunit");
        r.ListTextUni.MListUni[0].Texts[0] = S(u"Στοπ");  // outside the 8-bit code page: kept as it is
        return r;
    }
    // Writes r, reads the bytes and merges them into row 0.
    TListLang reload(const TListLang& r, const QString& name = QStringLiteral("English")) {
        TListLang s;
        QString why;
        EXPECT_TRUE(parseLangFile(langFileBytes(r), s, &why)) << why.toStdString();
        langTables().ListLang.assign(1, TListLang{});
        s.PageHead.NameLang = name;
        mergeLangRow(s, 0);
        return langTables().ListLang[0];
    }
};

TEST_F(LangMergeTest, UnchangedProjectReadsBackEveryText) {
    const TListLang r = translated();
    const TListLang back = reload(r);
    EXPECT_EQ(back.PrmUni, r.PrmUni);
    EXPECT_EQ(back.ListTextUni, r.ListTextUni);
    EXPECT_EQ(back.ListTextUni.MListUni[0].Texts[0], S(u"Στοπ"));
    EXPECT_EQ(back.EdIzmText, r.EdIzmText);
    EXPECT_EQ(back.GrpUni[0].Name, S(u"en:Привод"));
    EXPECT_EQ(back.GrpUni[1].Name, S(u"en:Меню"));
    EXPECT_EQ(back.GrpUni[1].Parent, -1);  // a megagroup's number in group survives the file
    EXPECT_EQ(back.JrnUni[0].Name, S(u"en:Авария"));
    EXPECT_EQ(back.JrnUni[0].Help, S(u"en:Журнал аварий"));
    EXPECT_EQ(back.MessPult, r.MessPult);
    EXPECT_EQ(back.HeadTab, r.HeadTab);
    EXPECT_EQ(back.FiltrName, r.FiltrName);
    EXPECT_EQ(back.SlowSostName, r.SlowSostName);
    EXPECT_EQ(back.MapeRegName, r.MapeRegName);
    EXPECT_EQ(back.TrShutText, r.TrShutText);
    EXPECT_EQ(back.DopInf[5], S(u"Ωunit"));
    EXPECT_EQ(back.FileName, QStringLiteral("/old/LanguageENU.lng"));  // the path stored in the file
    EXPECT_EQ(back.PageHead.RowLang, 0);
}

TEST_F(LangMergeTest, ChangedProjectKeepsWhatStillMatches) {
    const TListLang r = translated();
    ProjectModel& m = model();
    m.TblParam[0].FullName = S(u"Частота вых.");  // renamed: its name is lost, its help is kept
    std::swap(m.TblGroup[0], m.TblGroup[1]);         // groups moved: found again by number and kind
    m.TblGroup.push_back(makeGroup(S(u"Новая"), 1, 1, -1));  // same number, other kind
    m.TblParam.insert(m.TblParam.begin(), makeParam(QStringLiteral("N"), S(u"Новый"), 3, 0));
    const TListLang back = reload(r);
    ASSERT_EQ(back.PrmUni.size(), 4u);
    EXPECT_EQ(back.PrmUni[0].FullName, QString());  // no match in the file
    EXPECT_EQ(back.PrmUni[1].FullName, QString());
    EXPECT_EQ(back.PrmUni[1].OFSHLP, S(u"en:Частота на выходе"));
    EXPECT_EQ(back.PrmNameSrc[1], S(u"Частота вых."));
    EXPECT_EQ(back.PrmUni[2].FullName, S(u"en:Напряжение"));
    EXPECT_EQ(back.GrpUni[0].Name, S(u"en:Меню"));
    EXPECT_EQ(back.GrpUni[1].Name, S(u"en:Привод"));
    EXPECT_EQ(back.GrpUni[1].Help, S(u"en:Группа привода"));
    EXPECT_EQ(back.GrpUni[2].Name, QString());
}

TEST_F(LangMergeTest, SourceRowTakesOnlyTheHeadAndLimits) {
    TListLang r = translated();
    r.PageHead.NameLang = S(u"Русский (Россия)");
    r.LenHelp = 200;
    const TListLang back = reload(r, S(u"Русский (Россия)"));
    EXPECT_EQ(back.PrmUni[0].FullName, S(u"Частота"));
    EXPECT_EQ(back.GrpUni[0].Name, S(u"Привод"));
    EXPECT_EQ(back.ListTextUni.MListUni[0].Texts[1], S(u"Пуск"));
    EXPECT_EQ(back.MessPult.Items[0].Text, S(u"Пуск"));
    EXPECT_EQ(back.DopInf[5], DopInfDefault()[5]);
    EXPECT_EQ(back.EdIzmText[1], S(u"Гц"));
    EXPECT_EQ(back.LenHelp, 200);
}

TEST_F(LangMergeTest, TranslationsOfBlankSourceTextsStayWithTheirPosition) {
    for (TFiltr& f : consoleTables().FiltrTrend) f.Name.clear();
    model().TblParam[1].OFSHLP.clear();
    model().TblParam.push_back(makeParam(QStringLiteral("I"), S(u"Ток"), 1, 2));  // no help either
    langTables().MasMessPult = {1, 2, {{9, S(u"Пуск")}, {10, QString()}}};
    TListLang r = translated();
    r.FiltrName[0] = QStringLiteral("Filter A");
    r.PrmUni[1].OFSHLP = QStringLiteral("Voltage help");
    r.MessPult.Items[1].Text = QStringLiteral("Message 10");
    // Saved and loaded again (as the next save or build does): each stays
    // with its own item, and no other blank item takes it.
    const TListLang back = reload(r);
    EXPECT_EQ(back.FiltrName[0], QStringLiteral("Filter A"));
    for (std::size_t i = 1; i < back.FiltrName.size(); ++i) EXPECT_EQ(back.FiltrName[i], QString()) << i;
    EXPECT_EQ(back.PrmUni[1].OFSHLP, QStringLiteral("Voltage help"));
    EXPECT_EQ(back.PrmUni[3].OFSHLP, QString());
    EXPECT_EQ(back.MessPult.Items[1].Text, QStringLiteral("Message 10"));
    // Texts with a source still find their translation.
    EXPECT_EQ(back.PrmUni[0].OFSHLP, S(u"en:Частота на выходе"));
    EXPECT_EQ(back.PrmUni[3].FullName, S(u"en:Ток"));
    EXPECT_EQ(back.MessPult.Items[0].Text, S(u"en:Пуск"));

    // A blank item whose place now holds an item with a source text, or one
    // of another group or code, does not take the translation.
    model().TblParam.insert(model().TblParam.begin(), makeParam(QStringLiteral("N"), S(u"Новый"), 3, 0));
    std::swap(langTables().MasMessPult.Items[1].Code, langTables().MasMessPult.Items[0].Code);
    const TListLang moved = reload(r);
    for (const TParamUni& p : moved.PrmUni) EXPECT_NE(p.OFSHLP, QStringLiteral("Voltage help")) << p.Name.toStdString();
    for (const auto& m : moved.MessPult.Items) EXPECT_NE(m.Text, QStringLiteral("Message 10"));
}

TEST_F(LangMergeTest, RepeatedSourceTextsKeepTheirOwnTranslations) {
    // Two parameters of one group with one name and one help, each translated
    // on its own; a third one later of the same name and group.
    ProjectModel& m = model();
    m.TblParam.push_back(makeParam(QStringLiteral("CA"), S(u"Ток огр."), 1, 2, S(u"Ограничение тока")));
    m.TblParam.push_back(makeParam(QStringLiteral("CB"), S(u"Ток огр."), 1, 3, S(u"Ограничение тока")));
    TListLang r = translated();
    r.PrmUni[3].FullName = QStringLiteral("curlima");
    r.PrmUni[4].FullName = QStringLiteral("curlimb");
    r.PrmUni[3].OFSHLP = QStringLiteral("help a");
    r.PrmUni[4].OFSHLP = QStringLiteral("help b");
    const TListLang back = reload(r);
    EXPECT_EQ(back.PrmUni[3].FullName, QStringLiteral("curlima"));
    EXPECT_EQ(back.PrmUni[4].FullName, QStringLiteral("curlimb"));
    EXPECT_EQ(back.PrmUni[3].OFSHLP, QStringLiteral("help a"));
    EXPECT_EQ(back.PrmUni[4].OFSHLP, QStringLiteral("help b"));
    // The next save and load (as a build does) keeps both.
    const TListLang again = reload(back);
    EXPECT_EQ(again.PrmUni[4].FullName, QStringLiteral("curlimb"));
    // Moved in the table, each is found again by its component.
    m.TblParam.insert(m.TblParam.begin(), makeParam(QStringLiteral("N"), S(u"Новый"), 3, 0));
    std::swap(m.TblParam[4], m.TblParam[5]);
    const TListLang moved = reload(r);
    EXPECT_EQ(moved.PrmUni[4].FullName, QStringLiteral("curlimb"));
    EXPECT_EQ(moved.PrmUni[5].FullName, QStringLiteral("curlima"));
    EXPECT_EQ(moved.PrmUni[5].OFSHLP, QStringLiteral("help a"));

}

// A value the file holds past its field is refused naming it, never cut to
// the field; a count lowered by hand is refused, not read shifted; bytes after
// the end are refused. Each mutation from a good file the writer made.
TEST_F(LangMergeTest, ValuesPastTheirFieldsAndBytesAfterTheEndAreRefused) {
    const TListLang r = translated();
    const QByteArray good = langFileBytes(r);
    // Where a field stands: the first byte two files differing in it differ at.
    auto offsetOf = [&](const std::function<void(TListLang&)>& change) {
        TListLang o = r;
        change(o);
        const QByteArray b = langFileBytes(o);
        qsizetype i = 0;
        while (i < b.size() && i < good.size() && b[i] == good[i]) ++i;
        return i;
    };
    auto patched = [&](qsizetype at, std::uint32_t v) {
        QByteArray b = good;
        for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (8 * k)) & 0xFF);
        return b;
    };
    const qsizetype group = offsetOf([](TListLang& o) { o.GrpUni[0].Gr ^= 1; });
    const qsizetype menu = offsetOf([](TListLang& o) { o.GrpUni[0].IsMenu ^= 1; });
    const qsizetype journal = offsetOf([](TListLang& o) { o.JrnUni[0].Num ^= 1; });
    const qsizetype code = offsetOf([](TListLang& o) { o.MessPult.Items[0].Code ^= 1; });
    const qsizetype filters = offsetOf([](TListLang& o) { o.CountFiltr -= 1; });
    const struct {
        const char* what;
        QByteArray bytes;
        const char16_t* named;  // in the refusal; null: the file is read
    } cases[] = {
        {"group number 255", patched(group, 255), nullptr},
        {"group number 256", patched(group, 256), u"группа 0: номер группы = 256"},
        {"group number 2^32-1", patched(group, 0xFFFFFFFFu), u"группа 0: номер группы = 4294967295"},
        {"menu mark 2", patched(menu, 2), u"группа 0: признак меню = 2"},
        {"journal number 65535", patched(journal, 65535), nullptr},
        {"journal number 65536", patched(journal, 65536), u"запись журнала 0: номер = 65536"},
        {"message code 256", patched(code, 256), u"сообщение 0: код = 256"},
        {"filter count lowered", patched(filters, std::uint32_t(r.CountFiltr - 1)), u"после конца данных"},
        {"two bytes after the end", good + QByteArray(2, '\0'), u"после конца данных еще 2 байт"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LanguageENU.lng"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.dialogs.clear();
        writeAll(path, c.bytes);
        langTables().ListLang.assign(1, TListLang{});
        langTables().ListLang[0].PageHead.NameLang = QStringLiteral("kept");
        const bool read = LoadLangFile(path, 0);
        EXPECT_EQ(read, c.named == nullptr);
        if (read) continue;
        EXPECT_EQ(langTables().ListLang[0].PageHead.NameLang, QStringLiteral("kept"));
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QString::fromUtf16(c.named)))
            << ui.dialogs.records()[0].text.toStdString();
    }
}

TEST_F(LangMergeTest, FewerParametersInTheFileLoad) {
    TListLang r = translated();
    r.CountPrm = 1;
    r.PrmUni.resize(1);
    const TListLang back = reload(r);
    EXPECT_EQ(back.PrmUni[0].FullName, S(u"en:Частота"));
    EXPECT_EQ(back.PrmUni[1].FullName, QString());
    EXPECT_EQ(back.CountPrm, 3);
}

}  // namespace
}  // namespace movra::test
