// The multilingual console image and its language sections: bytes worked out
// by hand for one language (8-bit texts) and two languages (16-bit texts, the
// message index), both targets; the four descriptor layouts; a project
// without languages; the build entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "core/console_tables.h"
#include "consoleimage/console_image.h"
#include "consoleimage/pult_image_lang.h"
#include "consoleimage/pult_lang_sections.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/mem_image.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "platform/cp1251.h"
#include "console_walker.h"
#include "image_bytes.h"
#include "image_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

// A 16-bit text field of n characters.
QByteArray utxt(const char* t, int n) {
    QByteArray b;
    for (const char* p = t; *p; ++p) b.append(*p).append('\0');
    b.append(2 * n - b.size(), '\0');
    return b;
}
// The 150-byte header: 0xFF where no field is set, the fields given by
// offset, the two checksums over the finished image.
struct HeaderField {
    int at;
    std::uint32_t v;
    int n;
};
QByteArray withHeader(std::initializer_list<HeaderField> fields, const QByteArray& body) {
    QByteArray img(150, char(0xFF));
    img += body;
    for (const HeaderField& f : fields) put(img, f.at, f.v, f.n);
    img.replace(28, 32, txt("V", 32));
    img.replace(60, 32, txt("P", 32));
    put(img, 92, 37000, 4);
    put(img, 144, 2, 2);
    put(img, 0, crc16(img, 150, img.size()), 4);
    put(img, 146, crc16(img, 0, 146), 4);
    return img;
}

class PultImageLangTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetNetlist();
        resetProjectFileState();
        langTables().reset();
        consoleImageSettings() = ConsoleImageSettings{};
        resetLangEmptyTextWarning();
        netlist().VendorName = QStringLiteral("V");
        netlist().ProductCode = QStringLiteral("P");
        netlist().VerNumber = 37000;
        TProjectNastr& n = model().ProjectNastr;
        n.LengthName = 4;
        n.LengthMess = 4;
        n.LengthHelp = 4;
        n.LengthEdIzm = 2;
        n.IndexProj = 3;
        fw.sign = 0xA5A5A5A5u;
        fw.quantityUst = 1;
    }
    TParam& param(std::uint32_t flg, int gr, int num) {
        TParam p;
        p.FLGPRM = flg;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        model().TblParam.push_back(p);
        fw.descriptors.push_back({0x1234u + std::uint32_t(fw.descriptors.size()), 0, 0, 0});
        return model().TblParam.back();
    }
    // Two parameters (an ordinary one in group 1 and a reference to journal
    // 3), a group, a journal group and journal 3 in it.
    void smallProject() {
        TParam& p = param(3, 1, 2);
        p.UNITRAZM = 5;
        p.LOWLIM = 0xFFF6;
        p.HIGHLIM = 100;
        p.DEFAULTSET = 50;
        p.VER = 7;
        p.AdrVisible = 1;
        p.ID = 0x11223344;
        param(14, 3, 1);
        TGroup g;
        g.Gr = 1;
        g.Flags = 0;
        g.NUMFILE = 9;
        model().TblGroup.push_back(g);
        g = TGroup{};
        g.Gr = 2;
        g.Flags = 0x18;  // kind 3: a journal group
        g.IsMenu = 1;
        model().TblGroup.push_back(g);
        TJrnRecN j;
        j.Num = 3;
        j.Group = 1;
        model().TblJrnRecN.push_back(j);
    }
    // The language of smallProject, with two empty help texts.
    void english() { langTables().ListLang.push_back(smallLanguage("English", "Eng")); }
    QByteArray build(int target, PrmLayout layout = PrmLayout::Plain16, bool skip = false, bool* empty = nullptr) {
        LayoutLangSections(target);
        QString step;
        const PultLangResult r = buildPultImageLang(layout, target, skip, fw, step);
        if (empty) *empty = r.emptyText;
        return r.image;
    }
    FirmwareFacts fw;
    ScopedUi ui;
};

// Section of smallProject's language. Five help entries and no message:
// the header is 88 + 60 + 30 = 178 bytes; every slot is 4 bytes but the
// unit's 2. Target 1 (words): texts from 178 = 89, names 2 x 4, group 4,
// megagroup 4, helps 5 x 4 to 214 = 107, the unit to 216 = 108, the journal
// name to 220 = 110. Target 2 (4-byte units): the header padded to 180 = 45,
// then 188 = 47, 192 = 48, 196 = 49, helps to 216 = 54, the unit to 218 padded
// to 220 = 55, the journal name to 224 = 56.
QByteArray englishSection(int target) {
    const bool t1 = target == 1;
    QByteArray s = hex(t1 ? "6E000000" : "38000000");
    s += txt("English", 32) + txt("English", 32) + txt("Eng", 8) + txt("1252", 16);
    // Prm, Grp, MGrp, Txt, EdIzm, Help, Jrn, MessP, ColumnHead, ColumnSymName, CheckBox, SostStatus.
    s += t1 ? hex("59000000 5D000000 5F000000 6B000000 6B000000 61000000 6C000000 6E000000 6E000000 6E000000 6E000000 "
                  "6E000000")
            : hex("2D000000 2F000000 30000000 36000000 36000000 31000000 37000000 38000000 38000000 38000000 38000000 "
                  "38000000");
    s += hex("0500 0500");
    // Help entries: two parameters, two groups, the journal; lengths 1, 0, 2, 0, 2.
    s += t1 ? hex("00000000 0100 02000000 0000 04000000 0200 06000000 0000 08000000 0200")
            : hex("00000000 0100 01000000 0000 02000000 0200 03000000 0000 04000000 0200");
    s += hex(t1 ? "6E000000" : "38000000");  // route-window texts: none, at the end
    if (!t1) s += hex("0000");                 // the header to a whole unit
    s += txt("Spd", 4) + txt("Log", 4);                                            // block 1
    s += txt("Grp", 4) + txt("Jr", 4);                                             // blocks 2, 3
    s += txt("h", 4) + txt("-", 4) + txt("gh", 4) + txt("-", 4) + txt("jh", 4);  // block 4
    s += txt("V", 2);                                                              // block 6
    if (!t1) s += hex("0000");                                                     // block 7 on a whole unit
    s += txt("J", 4);                                                              // block 7
    return s;
}

TEST_F(PultImageLangTest, OneLanguageBothTargetsByteForByte) {
    smallProject();
    english();
    struct Case {
        int target;
        std::uint32_t prmStart, jrnStart, menuStart, messStart, g0Mass, g1Mass, j0Mass, logName, imageSize;
    };
    // 178 header bytes and 42 of texts: SectSize 110 words; for target 2 two
    // pad bytes after the header and two before the journal name: 56 units.
    EXPECT_EQ(englishSection(1).size(), 220);
    EXPECT_EQ(englishSection(2).size(), 224);
    // The image: 150 + 64 descriptors + 10 bytes of arrays + 60 of menus = 284,
    // then the section: 504 bytes (252 words) or 508 (254).
    for (const Case& c : {Case{1, 75, 91, 112, 142, 107, 108, 110, 2, 252}, Case{2, 38, 46, 56, 71, 54, 54, 55, 1, 254}}) {
        SCOPED_TRACE(c.target);
        QByteArray body;
        // The parameter: limits and default unscaled, help index 0, list and name pointers 0.
        body += hex("01 02 0500 03000000 F6FF 6400 00000000 3200 00000000 0000 0700 3412 0100 0000");
        // The journal reference: name pointer 4 bytes on (2 words, 1 unit),
        // help index 1, no version, address or visibility.
        QByteArray jref = hex("03 01 0000 0E000000 0000 0000 00000000 0000 00000000 0100 0000 0000 0000 0000");
        put(jref, 18, c.logName, 4);
        body += jref;
        body += hex("0000");            // group 1: its parameter
        body += hex("0200 0000");       // the journal group: the journal's menu (index 2), aligned
        body += hex("0000 0000");       // journal 3: its reference, aligned
        QByteArray menus = hex("01 01 00000000 0800 00000000 0200 0900 00000000"
                               "02 01 00000000 2800 00000000 0300 0000 00000000"
                               "03 01 00000000 3F00 00000000 0400 0000 00000000");
        put(menus, 2, c.g0Mass, 4);
        put(menus, 22, c.g1Mass, 4);
        put(menus, 42, c.j0Mass, 4);
        body += menus + englishSection(c.target);
        const QByteArray want = withHeader({{4, 0xA5A5A5A5u, 4},
                                            {8, c.imageSize, 4},
                                            {12, 0x02040404, 4},
                                            {16, c.menuStart, 4},
                                            {20, c.prmStart, 4},
                                            {24, 2, 2},
                                            {26, 1, 2},
                                            {108, 1, 2},
                                            {110, c.jrnStart, 4},
                                            {114, 1, 2},
                                            {116, 1, 2},
                                            {118, c.messStart, 4},
                                            {124, c.messStart, 4},
                                            {128, 1, 4},
                                            {132, 0, 1},
                                            {143, 3, 1}},
                                           body);
        bool empty = false;
        const QByteArray img = build(c.target, PrmLayout::Plain16, false, &empty);
        EXPECT_EQ(img.toHex(' '), want.toHex(' '));
        EXPECT_TRUE(empty);  // the second parameter and the journal group have no help
    }
}

TEST_F(PultImageLangTest, TwoLanguagesWideTextsAndMessageIndex) {
    TProjectNastr& n = model().ProjectNastr;
    n.YesUnicod = 1;
    TMasMessPult& mp = langTables().MasMessPult;
    mp.Flag = 1;
    mp.Count = 3;
    mp.Items = {{5, QStringLiteral("a")}, {7, QStringLiteral("b")}, {5, QStringLiteral("c")}};
    for (const auto& [name, abbrev, texts] :
         {std::tuple{"English", "Eng", QStringList{"a", "", "ccccccc"}}, std::tuple{"Deutsch", "Deu", QStringList{"x", "y", "z"}}}) {
        TListLang r;
        r.LenPrmName = r.LenName = 4;
        r.PageHead.NameLang = r.PageHead.NameNative = QString::fromLatin1(name);
        r.PageHead.Abbrev = QString::fromLatin1(abbrev);
        r.PageHead.CodePageAnsi = QStringLiteral("1252");
        r.CountMess = 3;
        r.MessPult.Count = 3;
        for (int i = 0; i < 3; ++i) r.MessPult.Items.push_back({mp.Items[std::size_t(i)].Code, texts[i]});
        langTables().ListLang.push_back(r);
    }
    auto section = [](int target, const char* name, const char* abbrev) {
        const bool t1 = target == 1;
        QByteArray s = hex(t1 ? "8B000000" : "46000000");
        s += utxt(name, 32) + utxt(name, 32) + utxt(abbrev, 8) + utxt("1252", 16);
        for (int i = 0; i < 8; ++i) s += hex(t1 ? "7F000000" : "40000000");
        for (int i = 0; i < 4; ++i) s += hex(t1 ? "8B000000" : "46000000");
        s += hex("0000 0500");
        return s;
    };
    struct Case {
        int target;
        std::uint32_t start, langs, imageSize;
        const char* messMass;  // the same pointers in both languages, lengths per language
        const char* messMass2;
    };
    for (const Case& c : {Case{1, 75, 80, 358, "00000000 0100 04000000 0000 08000000 0700", "00000000 0100 04000000 0100 08000000 0100"},
                          Case{2, 38, 40, 360, "00000000 0100 02000000 0000 04000000 0700", "00000000 0100 02000000 0100 04000000 0100"}}) {
        SCOPED_TRACE(c.target);
        QByteArray body = hex("05 0000 02 07 0100 01 0000");  // codes 5 (twice, from 0) and 7, aligned
        // After the message entries the route-window pointer closes the
        // header at 176 + 60 + 18 = 254 bytes; target 2 pads it to 256, where
        // the message texts start (64 units), and 256 + 24 = 280 ends the
        // section on a unit (70).
        const QByteArray tail = hex(c.target == 1 ? "8B000000" : "46000000");
        const QByteArray pad(c.target == 1 ? 0 : 2, '\0');
        body += section(c.target, "English", "Eng") + hex(c.messMass) + tail + pad + utxt("a", 4) + utxt("", 4) +
                utxt("cccc", 4);
        body += section(c.target, "Deutsch", "Deu") + hex(c.messMass2) + tail + pad + utxt("x", 4) + utxt("y", 4) +
                utxt("z", 4);
        ASSERT_EQ(body.size(), 10 + 2 * (c.target == 1 ? 278 : 280));
        const QByteArray want = withHeader({{4, 0xA5A5A5A5u, 4},
                                            {8, c.imageSize, 4},
                                            {12, 0x02040404, 4},
                                            {16, c.start, 4},
                                            {20, c.start, 4},
                                            {24, 0, 2},
                                            {26, 0, 2},
                                            {108, 1, 2},
                                            {110, c.start, 4},
                                            {114, 0, 2},
                                            {116, 0, 2},
                                            {118, c.start, 4},
                                            {122, 2, 2},
                                            {124, c.langs, 4},
                                            {128, 2, 4},
                                            {132, 1, 1},
                                            {143, 3, 1}},
                                           body);
        bool empty = true;
        EXPECT_EQ(build(c.target, PrmLayout::Plain16, false, &empty).toHex(' '), want.toHex(' '));
        EXPECT_FALSE(empty);  // an empty console message is no empty text
    }
}

// Two languages with a text in every block, both targets, 8- and 16-bit
// texts, 16- and 32-bit addresses and an odd help width, read back as the
// console reads them: every section where SectSize of the one before leads,
// every block where its pointer says and right after the one before it (by
// the slot sizes, each pointed text and each block on a whole unit), every
// text exactly where its pointers say. The odd variant has an odd number of
// help plus message entries (the header ends 2 bytes off a 4-byte unit),
// names and messages of odd widths, units of an odd width and route-window
// buttons that make the section length odd.
TEST_F(PultImageLangTest, ConsoleFindsEveryTextWhereItsPointersSay) {
    resetConsoleTables();
    ConsoleTables& ct = consoleTables();
    ct.DlNameWind = 8;
    ct.DlHelpWind = 10;
    TProjectNastr& n = model().ProjectNastr;
    n.LengthHelp = 5;  // odd: help slots are padded to a unit, group help slots rounded up to 4 bytes
    param(3, 1, 1).UNITRAZM = 1;
    param(3, 1, 2);
    param(14, 3, 1);  // a reference to journal 3
    TGroup g;
    g.Gr = 1;
    model().TblGroup.push_back(g);
    g.Gr = 2;
    g.Flags = 0x18;  // a journal group
    g.IsMenu = 1;
    model().TblGroup.push_back(g);
    TJrnRecN j;
    j.Num = 3;
    j.Group = 1;
    model().TblJrnRecN.push_back(j);
    TMasMessPult& mp = langTables().MasMessPult;
    mp.Flag = 1;
    const QString tags[2] = {QStringLiteral("E"), QStringLiteral("D")};
    for (const QString& t : tags) {
        TListLang r;
        r.PageHead.NameLang = r.PageHead.NameNative = t == u"E" ? QStringLiteral("English") : QStringLiteral("Deutsch");
        r.PageHead.Abbrev = t == u"E" ? QStringLiteral("ENU") : QStringLiteral("DEU");
        r.PageHead.CodePageAnsi = QStringLiteral("1252");
        r.CountPrm = 3;
        r.PrmUni.resize(3);
        for (int i = 0; i < 3; ++i) r.PrmUni[std::size_t(i)].FullName = t + QStringLiteral("p%1").arg(i);
        r.PrmUni[0].OFSHLP = t + QStringLiteral("help-long");  // cut to 5 characters, length kept
        r.PrmUni[2].OFSHLP = t + QStringLiteral("h2");          // the second parameter has none: "-"
        r.PrmUni[0].TextNet = r.PrmUni[1].TextNet = QStringLiteral("L1");
        // A list no parameter names comes first: it gets no slots.
        r.ListTextUni.MListUni = {{QStringLiteral("L2"), {t + "x0", t + "x1"}, {}, 0, 0},
                                  {QStringLiteral("L1"), {t + "v0", t + "v1", t + "v2"}, {}, 0, 0}};
        r.CountEdIzm = 2;
        r.EdIzmText = {t + "V", t + "A"};
        r.CountGrp = 2;
        TGroupUni u;
        u.Gr = 1;
        u.Name = t + "g1";
        u.Help = t + "gh1";
        r.GrpUni.push_back(u);
        u.Gr = 2;
        u.IsMenu = 1;
        u.Name = t + "g2";
        u.Help = t + "gh2";
        r.GrpUni.push_back(u);
        r.CountJrn = 1;
        r.JrnUni.resize(1);
        r.JrnUni[0].Name = t + "j3";
        r.JrnUni[0].Help = t + "jh";
        r.CountHeadTab = 1;
        r.HeadTab.Count = 1;
        r.HeadTab.Items = {{t + "K", t + "Hd", t + "Full"}};
        r.CountFiltr = 2;
        r.FiltrName = {t + "f0", t + "f1"};
        r.CountSlowSost = 1;
        r.SlowSostName = {t + "status"};
        r.CountTrShut = 5;
        r.TrShutText = {t + "title", t + "route", t + "b1", t + "b2", QString()};
        langTables().ListLang.push_back(r);
    }
    // Messages: two (even) or three (odd) of distinct codes.
    auto setMessages = [&](int count) {
        const std::vector<TDescriptorMessPultUni> all = {{5, QStringLiteral("m5")}, {7, QStringLiteral("m7")}, {9, QStringLiteral("m9")}};
        mp.Count = std::uint8_t(count);
        mp.Items.assign(all.begin(), all.begin() + count);
        for (std::size_t li = 0; li < 2; ++li) {
            TListLang& r = langTables().ListLang[li];
            const QString& t = tags[li];
            r.CountMess = count;
            r.MessPult.Count = std::uint8_t(count);
            r.MessPult.Items = {{5, t + "m5"}, {7, t + "m7-is-long"}, {9, t + "m9"}};
            r.MessPult.Items.resize(std::size_t(count));
        }
    };

    for (bool odd : {false, true})
        for (int target : {1, 2})
            for (int unicode : {0, 1})
                for (PrmLayout layout : {PrmLayout::Plain16, PrmLayout::Adr32}) {
                    SCOPED_TRACE(testing::Message() << (odd ? "odd widths" : "even widths") << ", target " << target
                                                    << ", Unicode " << unicode << ", Adr32 " << isAdr32(layout));
                    const int nameW = odd ? 7 : 8, messW = odd ? 7 : 8, edIzmW = odd ? 3 : 4, knW = odd ? 3 : 4;
                    const int nMess = odd ? 3 : 2;  // with 6 help entries
                    n.LengthName = nameW;
                    n.LengthMess = messW;
                    n.LengthEdIzm = edIzmW;
                    ct.DlNameKnWind = knW;
                    for (TListLang& r : langTables().ListLang) r.LenPrmName = r.LenName = nameW;
                    setMessages(nMess);
                    n.YesUnicod = unicode;
                    bool empty = false;
                    const QByteArray img = build(target, layout, false, &empty);
                    ASSERT_FALSE(img.isEmpty());
                    EXPECT_TRUE(empty);  // the second parameter's help
                    const ConsoleWalker w(img, target);
                    const int cs = w.cs();
                    const int u = w.unit();
                    ASSERT_EQ(cs, unicode ? 2 : 1);
                    ASSERT_EQ(w.messages(), nMess);
                    ASSERT_EQ(w.sections().size(), 2u);
                    EXPECT_EQ(w.end(), img.size());  // SectSize of the last section leads to the image end
                    auto up = [u](int bytes) { return (bytes + u - 1) / u * u; };
                    // Block sizes in bytes from the slot rules: a text with a
                    // pointer of its own (names, helps, journal names, messages)
                    // takes its slot padded to a whole unit; texts found by
                    // their index follow each other directly.
                    const int name = nameW * cs, help = 5 * cs, groupHelp = (help + 3) / 4 * 4, mess = messW * cs;
                    const int sizes[WBlockCount] = {3 * up(name),
                                                    up(name),
                                                    up(name),
                                                    3 * up(help) + 2 * up(groupHelp) + up(help),
                                                    3 * name,
                                                    2 * edIzmW * cs,
                                                    up(mess),
                                                    nMess * up(mess),
                                                    name,
                                                    name,
                                                    2 * name,
                                                    2 * mess,
                                                    (8 + 10 + 3 * knW) * cs};
                    // The descriptors follow the 150-byte header, the journal
                    // references the two others (for target 2 their start offsets
                    // name a neighbouring unit); the menus start aligned.
                    const int rec = isAdr32(layout) ? 34 : 32;
                    const qsizetype prmAt = 150, jrnAt = 150 + 2 * rec;
                    EXPECT_EQ(le(img, 20, 4), roundHalfEven(prmAt, u));
                    EXPECT_EQ(le(img, 110, 4), roundHalfEven(jrnAt, u));
                    const qsizetype menuAt = qsizetype(le(img, 16, 4)) * u;
                    for (std::size_t li = 0; li < 2; ++li) {
                        const ConsoleWalker::Section& s = w.sections()[li];
                        const QString& t = tags[li];
                        SCOPED_TRACE(t.toStdString());
                        EXPECT_EQ(s.name, li == 0 ? QStringLiteral("English") : QStringLiteral("Deutsch"));
                        EXPECT_EQ(s.acronym, li == 0 ? QStringLiteral("ENU") : QStringLiteral("DEU"));
                        EXPECT_EQ(s.codePage, QStringLiteral("1252"));
                        EXPECT_EQ(s.reserv, 5);
                        ASSERT_EQ(s.help.size(), 6u);
                        ASSERT_EQ(s.mess.size(), std::size_t(nMess));
                        // Section-relative positions.
                        auto rel = [&](qsizetype at) { return int(at - s.start); };
                        auto zeros = [&](qsizetype from, qsizetype to) {
                            EXPECT_EQ(img.mid(from, to - from), QByteArray(int(to - from), '\0')) << "pad at " << from;
                        };
                        // The texts follow the header on the next whole unit (zero
                        // bytes between), each block follows the one before, and
                        // zero bytes to a whole unit end the section.
                        const int headerBytes = 88 * cs + 60 + 6 * (6 + nMess);
                        EXPECT_EQ(rel(s.headerEnd), headerBytes);
                        EXPECT_EQ(rel(w.at(s, WPrm)), up(headerBytes));
                        zeros(s.headerEnd, w.at(s, WPrm));
                        for (int b = 0; b + 1 < WBlockCount; ++b)
                            EXPECT_EQ(rel(w.at(s, WalkBlock(b + 1))), up(rel(w.at(s, WalkBlock(b))) + sizes[b]))
                                << "block " << b + 1;
                        const int textsEnd = rel(w.at(s, WNameEventUL)) + sizes[WNameEventUL];
                        EXPECT_EQ(qsizetype(s.size) * u, up(textsEnd));
                        zeros(s.start + textsEnd, s.start + qsizetype(s.size) * u);
                        if (odd) {
                            // The cases the variant is for: a header and a section
                            // length that are not whole 4-byte units, and a section
                            // length that is not whole units of either target
                            // (16-bit texts always fill whole words).
                            EXPECT_NE(headerBytes % 4, 0);
                            if (u > cs) EXPECT_NE(textsEnd % u, 0);
                        }

                        auto exact = [&](qsizetype at, const QString& text, int chars) {
                            EXPECT_EQ(img.mid(at, chars * cs), w.fieldBytes(text, chars)) << text.toStdString() << " at " << at;
                        };
                        // A help entry: exactly where its pointer says, its
                        // length that of the whole text.
                        auto helpText = [&](std::uint32_t index, const QString& text, int length) {
                            ASSERT_LT(index, s.help.size());
                            const PntLen e = s.help[index];
                            exact(w.at(s, WHelp, e.pnt), text, 5);
                            EXPECT_EQ(e.len, length) << text.toStdString();
                        };
                        // Parameter descriptors: names, value lists, help texts, units.
                        for (int k = 0; k < 3; ++k) {
                            const qsizetype d = k < 2 ? prmAt + k * rec : jrnAt;
                            exact(w.at(s, WPrm, le(img, d + 18, 4)), t + QStringLiteral("p%1").arg(k), nameW);
                            if (k < 2)
                                for (int v = 0; v < 3; ++v)
                                    exact(w.at(s, WTxt, le(img, d + 12, 4)) + v * name, t + QStringLiteral("v%1").arg(v),
                                          nameW);
                        }
                        helpText(le(img, prmAt + 22, 2), t + "help", 10);
                        helpText(le(img, prmAt + rec + 22, 2), QStringLiteral("-"), 0);
                        helpText(le(img, jrnAt + 22, 2), t + "h2", 3);
                        exact(w.at(s, WEdIzm) + qsizetype(le(img, prmAt + 2, 2)) * edIzmW * cs, t + "A", edIzmW);
                        // Menus: the group, the journal group (a group of groups), the journal.
                        exact(w.at(s, WGrp, le(img, menuAt + 8, 4)), t + "g1", nameW);
                        exact(w.at(s, WMGrp, le(img, menuAt + 20 + 8, 4)), t + "g2", nameW);
                        exact(w.at(s, WJrn, le(img, menuAt + 40 + 8, 4)), t + "j3", messW);
                        helpText(le(img, menuAt + 12, 2), t + "gh1", 4);
                        helpText(le(img, menuAt + 20 + 12, 2), t + "gh2", 4);
                        helpText(le(img, menuAt + 40 + 12, 2), t + "jh", 3);
                        // Messages, column heads, filters, status words, route window.
                        exact(w.at(s, WMessP, s.mess[0].pnt), t + "m5", messW);
                        exact(w.at(s, WMessP, s.mess[1].pnt), t + "m7-is-long", messW);
                        EXPECT_EQ(s.mess[1].len, 11);
                        if (odd) exact(w.at(s, WMessP, s.mess[2].pnt), t + "m9", messW);
                        exact(w.at(s, WColumnHead), t + "Hd", nameW);
                        exact(w.at(s, WColumnSymName), t + "K", nameW);
                        exact(w.at(s, WCheckBox) + name, t + "f1", nameW);
                        exact(w.at(s, WSostStatus), t + "status", 2 * messW);
                        const qsizetype route = w.at(s, WNameEventUL);
                        exact(route, t + "title", 8);
                        exact(route + 8 * cs, t + "route", 10);
                        exact(route + 18 * cs, t + "b1", knW);
                        exact(route + (18 + 2 * knW) * cs, QString(), knW);
                    }
                }
    resetConsoleTables();
}

TEST_F(PultImageLangTest, DescriptorLayouts) {
    smallProject();
    english();
    model().ProjectNastr.YesBaseID = 1;
    struct Case {
        PrmLayout layout;
        const char* prm;
        std::uint32_t jrnStart;
        int idAt;  // where the journal reference's ID would be; -1 without IDs
    };
    for (const Case& c : {
             Case{PrmLayout::Adr32, "01 02 0500 03000000 F6FF 6400 00000000 3200 00000000 0000 0700 34120000 0100 0000", 92, -1},
             Case{PrmLayout::Id16, "01 02 44332211 0500 03000000 F6FF 6400 00000000 3200 00000000 0000 0700 3412 0100 0000", 93, 2},
             Case{PrmLayout::IdAdr32, "01 02 44332211 0500 03000000 F6FF 6400 00000000 3200 00000000 0000 0700 34120000 0100 0000", 94, 2}}) {
        const QByteArray img = build(1, c.layout);
        const QByteArray prm = hex(c.prm);
        EXPECT_EQ(img.mid(150, prm.size()).toHex(' '), prm.toHex(' '));
        EXPECT_EQ(std::uint8_t(img[110]), c.jrnStart);
        EXPECT_EQ(img[132], 2);  // Unicode off, parameter IDs on
        if (c.idAt >= 0) EXPECT_EQ(img.mid(150 + prm.size() + c.idAt, 4), QByteArray(4, '\0'));
    }
}

TEST_F(PultImageLangTest, WithoutLanguagesAndFirmwareValues) {
    smallProject();
    TParam& p = model().TblParam[0];
    p.FLGPRM |= FlgLim | FlgFormat;
    fw.descriptors[0] = {0x1234, 0xFF00, 0x0200, 0x33};
    model().TblParam[1].FLGPRM |= FlgLim;
    fw.descriptors[1] = {0, 0x0001, 0x0002, 0};
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        const QByteArray img = build(1, PrmLayout::Plain16, skip);
        ASSERT_EQ(img.size(), 284);
        // Without languages every pointer is 0xFFFFFFFF and every help index 0xFFFF.
        EXPECT_EQ(img.mid(150, 32).toHex(' '),
                  (skip ? hex("01 02 0500 03000C00 F6FF 6400 FFFFFFFF 3200 FFFFFFFF FFFF 0700 3412 0100 0000")
                        : hex("01 02 3300 03000C00 00FF 0002 FFFFFFFF 3200 FFFFFFFF FFFF 0700 3412 0100 0000"))
                      .toHex(' '));
        // The journal reference takes the firmware limits whatever the flag.
        EXPECT_EQ(img.mid(182, 32).toHex(' '),
                  hex("03 01 0000 0E000400 0100 0200 FFFFFFFF 0000 FFFFFFFF FFFF 0000 0000 0000 0000").toHex(' '));
        for (int m = 0; m < 3; ++m) EXPECT_EQ(img.mid(224 + 20 * m + 8, 6), hex("FFFFFFFF FFFF")) << m;
        EXPECT_EQ(img.mid(124, 8), hex("8E000000 00000000"));  // sections would start at the aligned end
    }
    EXPECT_TRUE(langMenuStructureProblem().isEmpty());
}

TEST_F(PultImageLangTest, MenuStructureCheckAndLimits) {
    smallProject();
    english();
    TGroup nested;
    nested.Gr = 4;
    nested.Parent = 0;
    model().TblGroup.push_back(nested);
    EXPECT_EQ(langMenuStructureProblem(),
              QStringLiteral(u"Номер группы=4, номер в группе = 0, не группа групп\nОбнаружено несоответствие структуры "
                             u"меню! Необходимо пересоздать языковые файлы и перекомпилировать проект! "));
    model().TblGroup.pop_back();
    QString step;
    model().TblParam[0].IDGR = 100;
    LayoutLangSections(1);
    EXPECT_THROW(buildPultImageLang(PrmLayout::Plain16, 1, false, fw, step), ConsoleImageError);
    EXPECT_EQ(step, QStringLiteral(u"Формирование номеров параметров и ссылок на другие группы"));
    model().TblParam[0].IDGR = 1;
    model().TblJrnRecN[0].Num = 256;
    EXPECT_THROW(buildPultImageLang(PrmLayout::Plain16, 1, false, fw, step), ConsoleImageError);
    model().TblJrnRecN[0].Num = 3;
    model().ProjectNastr.LengthHelp = 256;
    EXPECT_THROW(buildPultImageLang(PrmLayout::Plain16, 1, false, fw, step), ConsoleImageError);
    model().ProjectNastr.LengthHelp = 4;
    langTables().ListLang.front().SectPntPrm.resize(1);  // the tables of another project
    EXPECT_THROW(buildPultImageLang(PrmLayout::Plain16, 1, false, fw, step), ConsoleImageError);
    // An empty project: the alignment after the (empty) message index leaves
    // two zero bytes after the header, so the data checksum has bytes.
    model().reset();
    langTables().reset();
    const QByteArray img = buildPultImageLang(PrmLayout::Plain16, 1, false, fw, step).image;
    ASSERT_EQ(img.size(), 152);
    EXPECT_EQ(img.mid(118, 14), hex("4B000000 FFFF 4C000000 00000000"));
}

TEST_F(PultImageLangTest, SectionStepsAndEmptyTexts) {
    english();
    model().ProjectNastr.YesUnicod = 1;
    LayoutLangSections(1);
    PultStream s;
    QString step;
    EXPECT_TRUE(WriteLangSection(s, langTables().ListLang[0], 7, model().ProjectNastr, 1, step));
    EXPECT_EQ(step, QStringLiteral(u"Формирование сообщений языка 7"));
    // Wide character fields: 64 + 64 + 16 + 32 bytes of names.
    EXPECT_EQ(s.bytes().mid(4, 14), utxt("English", 7));
    EXPECT_EQ(s.bytes().mid(132, 6), utxt("Eng", 3));
    EXPECT_EQ(s.bytes().mid(148, 8), utxt("1252", 4));
    // 4 + 176 + 56 fixed bytes, 5 help entries of 6, blocks 16 + 8 + 8 + 40 + 4 + 8.
    EXPECT_EQ(s.pos(), 350);
    // A record laid out for the other target is refused, not written wrong;
    // so is one whose help pointer names another place than its text.
    PultStream other;
    EXPECT_THROW(WriteLangSection(other, langTables().ListLang[0], 0, model().ProjectNastr, 2, step), ConsoleImageError);
    TListLang moved = langTables().ListLang[0];
    moved.SectionLang.Head.PntHelpMass[1].Pnt += 1;
    PultStream third;
    EXPECT_THROW(WriteLangSection(third, moved, 0, model().ProjectNastr, 1, step), ConsoleImageError);
}

TEST_F(PultImageLangTest, EntryRunsBothTargetsAndReportsOnce) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    smallProject();
    consoleImageSettings().NoMemFiles = true;
    EXPECT_TRUE(MakePultMemFilesLang(0, 0));
    EXPECT_TRUE(ui.dialogs.records().empty());
    consoleImageSettings().NoMemFiles = false;
    // No firmware pass ran: the first target fails and says why in the log,
    // the second is not tried to say it again, and the message comes once;
    // no constants header without languages.
    EXPECT_FALSE(MakePultMemFilesLang(0, 0));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Ошибка создания файла описателя параметров"));
    EXPECT_EQ(ui.sink.logLines().size(), 1);
    EXPECT_TRUE(langImageStep().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // With the console software's data: both images, the version-numbered
    // copies byte for byte, the listing and the layout log.
    model().ProjectNastr.YesAddAttr = 1;
    netlist().VerNumber = 37000;
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    ui.dialogs.clear();
    EXPECT_TRUE(MakePultMemFilesLang(0, 0));
    EXPECT_TRUE(ui.dialogs.records().empty());
    auto read = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray generic = read("p_Pult.mem"), tms = read("p_PultTMS.mem");
    ASSERT_FALSE(generic.isEmpty());
    ASSERT_FALSE(tms.isEmpty());
    EXPECT_EQ(read("p_SPO_37000.mem"), generic);
    EXPECT_EQ(read("p_TMS_SPO_37000.mem"), tms);
    EXPECT_EQ(quint8(generic[134]), 3u);  // NomProtocol
    EXPECT_TRUE(read("DebugLang.txt").startsWith(QByteArray(34, '-') + "\r\n"));
    EXPECT_TRUE(read("DebugLang.txt").endsWith("QuantityLng: 0(0x0000)\r\n"));
    firmwareFactsSource() = nullptr;
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// A translation on a page without a limit (a filter name, a status word)
// longer than its console field keeps the field's length in the image, and
// the log says so once per build for all targets and passes; a text that
// fits says nothing.
TEST_F(PultImageLangTest, TranslationsCutToTheirFieldAreLoggedOncePerBuild) {
    english();
    TListLang& r = langTables().ListLang[0];
    const QString filter = QStringLiteral(u"Фильтр событий по группе аварий и предупреждений");  // 48 characters
    r.CountFiltr = 2;
    r.FiltrName = {filter, QStringLiteral("F")};
    r.CountSlowSost = 1;
    r.SlowSostName = {QStringLiteral("S")};
    const int width = model().ProjectNastr.LengthName;
    ASSERT_LT(width, filter.size());
    resetLangTextCutLog();
    for (int pass = 0; pass < 2; ++pass)
        for (int target : {2, 1}) {
            LayoutLangSections(target);
            PultStream s;
            QString step;
            WriteLangSection(s, r, 0, model().ProjectNastr, target, step);
            // The cut text is in the section, its field's length and no more.
            EXPECT_TRUE(s.bytes().contains(toCp1251(filter.left(width))));
            EXPECT_FALSE(s.bytes().contains(toCp1251(filter.left(width + 1))));
        }
    const QString line = QStringLiteral(u"Текст обрезан до %1 символов поля пульта: фильтр 1, язык English: \"%2\"")
                             .arg(width)
                             .arg(filter);
    EXPECT_EQ(ui.sink.logLines(), QStringList{line});
    // The next build tells it again.
    resetLangTextCutLog();
    LayoutLangSections(1);
    PultStream s;
    QString step;
    WriteLangSection(s, r, 0, model().ProjectNastr, 1, step);
    EXPECT_EQ(ui.sink.logLines(), (QStringList{line, line}));
}

}  // namespace
}  // namespace movra::test
