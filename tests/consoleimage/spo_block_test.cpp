// The console-software block and the single-language images that carry it.
// Places and bytes are worked out by hand and read back by the independent
// decoder spo_decode.py.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/netlist_events.h"
#include "consoleimage/console_image.h"
#include "consoleimage/pult_image.h"
#include "consoleimage/spo_block.h"
#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "image_bytes.h"
#include "image_fixture.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

QJsonArray ints(std::initializer_list<int> v) {
    QJsonArray a;
    for (int x : v) a.append(x);
    return a;
}

class SpoBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleBuildState();
        langTables().ListLang.clear();
        model().ProjectNastr.LengthName = 4;
        model().ProjectNastr.IndexProj = 1;
        netlist().VendorName = QStringLiteral("V");
        netlist().ProductCode = QStringLiteral("P");
    }
    void TearDown() override {
        firmwareFactsSource() = nullptr;
        langTables().ListLang.clear();
        resetProjectSession();
    }
    TParam& param(int gr, int num, int id, QStringList texts) {
        TParam p;
        p.FLGPRM = texts.isEmpty() ? 3 : 1;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        p.ID = id;
        p.FullName = QStringLiteral("P%1").arg(num);
        for (const QString& t : texts) p.Texts.push_back(t);
        model().TblParam.push_back(p);
        fw.descriptors.push_back({0x1000u + std::uint32_t(fw.descriptors.size()), 0, 0, 0});
        return model().TblParam.back();
    }
    // Fifteen bases; the first four with parameter texts of every kind.
    void bases() {
        for (int i = 0; i < 15; ++i) model().BaseNames.push_back({QStringLiteral("B%1").arg(i + 1), 100 + i});
        derivedTables().BasePrmList = QStringList(15, QString());
        // The lists as the netlist holds them: four-digit codes, two digits of
        // group and two of number; the first code is the base's parameter.
        derivedTables().BasePrmList[0] = QStringLiteral("0102");       // group 1, number 2: three texts
        derivedTables().BasePrmList[1] = QStringLiteral("0103");       // two texts: too few for four values
        derivedTables().BasePrmList[2] = QStringLiteral(" 0205 , 0102,");  // a list: its first code
        derivedTables().BasePrmList[3] = QStringLiteral("0100");       // the first parameter of the table
        param(1, 0, 70, {QStringLiteral("a"), QStringLiteral("b")});
        param(1, 2, 71, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        param(1, 3, 72, {QStringLiteral("u"), QStringLiteral("v")});
        param(2, 5, 73, {});
    }
    void languages() {
        langTables().ListLang.resize(2);
        langTables().ListLang[0].PageHead.IsoName = QStringLiteral(" ru_RU\t");
        langTables().ListLang[0].SectionLang.Head.Acronym = QStringLiteral("RUS");
        langTables().ListLang[1].PageHead.IsoName = QStringLiteral("en_US_and_a_long_tail");
    }
    void events() {
        TSumEventNet& e = eventTables().SumEventNet;
        e.Count = 1;
        e.EventGroupListAdr = 0x0105;
        TGroupEvent g;
        g.PrmAdr = 0x0181;
        g.CountValue = 2;
        g.EventNum = 7;
        g.Values = {TEventTree{0, 1, {{0, 3, 4, 0.0f}}}, TEventTree{1, 0, {}}};
        e.Events = {g};
    }
    FirmwareFacts fw;
    ScopedUi ui;
};

TEST_F(SpoBlockTest, BlockWithBasesLanguagesEventsAndPcToolArea) {
    bases();
    languages();
    events();
    model().ProjectNastr.YesVelmar = 1;
    projectSettings().PrmVelmarEdit = {0x101};
    projectSettings().PrmVelmarMonitor = {0x202, 0x203};
    TSpezPrmRV57& r = model().SpezPrmRV57;
    r.SwapDan = 1;
    r.numLogFile = 2;
    r.KodPuskStop = 3;
    r.KodBeginEndLog1 = 4;
    r.MaskLogN = 5;
    r.KodBeginEndLog2 = 6;
    r.KodBeginEndLog3 = 7;
    r.KodBeginEndLog4 = 8;
    r.KodBeginEndLog5 = 9;

    for (int target : {1, 2}) {
        SCOPED_TRACE(target);
        PultStream s;
        s.fill(8, char(0xEE));
        TSpoBlockHead head;
        QStringList log;
        ASSERT_TRUE(WriteSPOBlock(s, head, spoLangAcronyms(), kPultMemReserve, target, log));
        // Bases: 16 bytes each plus their tables (3 + 2 words) = 250, padded
        // to 252 from B = 8; acronyms 40 at 260; events 26 at 300; the PC
        // tool's area 180 at 326, the image then aligned to 508.
        ASSERT_EQ(s.pos(), 508);
        TSpoBlockHead want;
        want.CountSection = 4;
        want.CountBase = 15;
        want.PBase = target == 1 ? 4 : 2;
        want.CountLang = 2;
        want.PLangAcronym = target == 1 ? 130 : 65;
        want.YesSectionTrend = 1;
        want.PntSectionTrend = target == 1 ? 150 : 75;
        want.YesDataArea = 1;
        want.PntAdrPrmVelmar = target == 1 ? 163 : 82;  // 81.5 rounds to even
        EXPECT_EQ(head, want);
        const bool t1 = target == 1;
        EXPECT_EQ(log, QStringList({QStringLiteral(u"---------Начало блока СПО----"),
                                    QStringLiteral(u"CountSection: 4(0x0004) слов"),
                                    QStringLiteral(u"CountBase: 15(0x000F) слов"),
                                    t1 ? QStringLiteral("PBase: 4(0x0004)") : QStringLiteral("PBase: 2(0x0002)"),
                                    t1 ? QStringLiteral("PLangAcronym: 130(0x0082)") : QStringLiteral("PLangAcronym: 65(0x0041)"),
                                    QStringLiteral("CountLang: 2(0x0002)"),
                                    QStringLiteral("YesSectionTrend: 1(0x0001)"),
                                    t1 ? QStringLiteral("PntSectionTrend:: 150(0x0096)")
                                       : QStringLiteral("PntSectionTrend:: 75(0x004B)"),
                                    QStringLiteral(u"---------Конец блока СПО----")}));
        // The event section by hand.
        EXPECT_EQ(s.bytes().mid(300, 26).toHex(' '),
                  hex("0501 0100" "8101 0200 0700" "0000 0100" "0000 03 04 00000000" "0100 0000").toHex(' '));
        EXPECT_EQ(s.bytes().left(8), QByteArray(8, char(0xEE)));

        const QJsonObject b = decode(s.bytes(), {QStringLiteral("block"), QStringLiteral("8"), QString::number(target),
                                                 QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2"),
                                                 QStringLiteral("velmar"), QStringLiteral("0")});
        REQUIRE_DECODED(b);
        EXPECT_EQ(b["end"].toInt(), 508);
        const QJsonArray bs = b["Bases"].toArray();
        ASSERT_EQ(bs.size(), 15);
        const auto base = [&](int i) { return bs[i].toObject(); };
        EXPECT_EQ(base(0)["Name"].toString(), QStringLiteral("B1"));
        EXPECT_EQ(base(0)["Value"].toInt(), 100);
        EXPECT_EQ(base(0)["AdrPrm"].toInt(), 130);
        EXPECT_EQ(base(0)["ID"].toInt(), 71);
        EXPECT_EQ(base(0)["Gr"].toInt(), 1);
        EXPECT_EQ(base(0)["Num"].toInt(), 2);
        EXPECT_EQ(base(0)["Table"].toArray(), ints({800, 5780, 5780}));
        // Too few texts for the second base's four values: no table, but the
        // base still names its parameter (1 × 128 + 3).
        EXPECT_EQ(base(1)["AdrPrm"].toInt(), 131);
        EXPECT_EQ(base(1)["n"].toInt(), 0);
        EXPECT_EQ(base(1)["ID"].toInt(), 72);
        EXPECT_EQ(base(1)["Gr"].toInt(), 1);
        EXPECT_EQ(base(1)["Num"].toInt(), 3);
        // A list's first code: 2 × 128 + 5, without value texts.
        EXPECT_EQ(base(2)["AdrPrm"].toInt(), 261);
        EXPECT_EQ(base(2)["ID"].toInt(), 73);
        EXPECT_EQ(base(2)["n"].toInt(), 0);
        // A base without a list names no parameter.
        EXPECT_EQ(base(4)["AdrPrm"].toInt(), 0);
        EXPECT_EQ(base(4)["ID"].toInt(), 0);
        // The first parameter of the table is a parameter like any other.
        EXPECT_EQ(base(3)["AdrPrm"].toInt(), 128);
        EXPECT_EQ(base(3)["Table"].toArray(), ints({0, 0}));
        EXPECT_EQ(base(14)["Name"].toString(), QStringLiteral("B15"));
        EXPECT_EQ(base(14)["Value"].toInt(), 114);
        EXPECT_EQ(b["Acronyms"].toArray(), QJsonArray({QStringLiteral("ru_RU"), QStringLiteral("en_US_and_a_long_tai")}));
        const QJsonObject a = b["Area"].toObject();
        EXPECT_EQ(a["Planned"].toInt(), 90);
        EXPECT_EQ(a["SwapDan"].toInt(), 1);
        EXPECT_EQ(a["CountLang"].toInt(), 2);
        EXPECT_EQ(a["numLogFile"].toInt(), 2);
        EXPECT_EQ(a["KodPuskStop"].toInt(), 3);
        EXPECT_EQ(a["KodBeginEndLog1"].toInt(), 4);
        EXPECT_EQ(a["Edit"].toArray(), ints({0x101}));
        EXPECT_EQ(a["Monitor"].toArray(), ints({0x202, 0x203}));
        EXPECT_EQ(a["Acronyms3"].toArray(), QJsonArray({QStringLiteral("RUS"), QStringLiteral("   ")}));
        EXPECT_EQ(a["Log"].toArray(), ints({5, 6, 7, 8, 9}));
        EXPECT_EQ(a["BaseRow"].toArray(), ints({1, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}));
        EXPECT_EQ(a["Iso"].toArray(), QJsonArray({QStringLiteral("ru_RU"), QStringLiteral("en_US_and_a_long_tai")}));
        EXPECT_EQ(a["counted"].toInt(), 56);  // 8 + 3 + 4 + 5 + 16 + 20; 112 bytes need no alignment
        EXPECT_EQ(a["align"].toInt(), 0);
        EXPECT_EQ(a["fill"].toArray().size(), 34);
    }
}

TEST_F(SpoBlockTest, PcToolAreaPlannedSizeAndOverflow) {
    // No lists, no languages: 29 counted words, one alignment word, 61 zero words.
    PultStream s;
    TSpoBlockHead head;
    ASSERT_TRUE(WriteVelmarDataArea(s, 0, 1, kPultMemReserve, head));
    ASSERT_EQ(s.pos(), 182);
    EXPECT_EQ(s.bytes().left(26), hex("5A00") + QByteArray(24, '\0'));
    EXPECT_EQ(s.bytes().mid(26, 32), hex("0100") + QByteArray(hex("0100")).repeated(15));  // bases BaseNames lacks: 1
    EXPECT_EQ(s.bytes().mid(58), QByteArray(124, '\0'));
    EXPECT_EQ(head.YesDataArea, 1);
    // Lists longer than the plan: no base row, no fill, only the alignment.
    projectSettings().PrmVelmarEdit.assign(80, 0x0102);
    PultStream big;
    ASSERT_TRUE(WriteVelmarDataArea(big, 0, 1, kPultMemReserve, head));
    EXPECT_EQ(big.pos(), 188);  // 93 words, then 2 bytes to a multiple of 4
    EXPECT_EQ(big.bytes().left(2), hex("5A00"));
    EXPECT_EQ(big.bytes().mid(174, 14), hex("0201") + QByteArray(12, '\0'));
    // An acronym shorter than three characters stops the area.
    langTables().ListLang.resize(1);
    langTables().ListLang[0].SectionLang.Head.Acronym = QStringLiteral("EN");
    PultStream bad;
    EXPECT_FALSE(WriteVelmarDataArea(bad, 0, 1, kPultMemReserve, head));
    EXPECT_EQ(bad.pos(), 0);
}

TEST_F(SpoBlockTest, BlockWithDataAreaAndFailingSections) {
    bases();
    model().ProjectNastr.YesSPO_Zuro07 = 1;
    model().ProjectNastr.YesVelmar = 1;  // the data area wins
    PrmSPOZur07().CountDopSpPrm = 0;
    PrmSPOZur07().DefaultASUSPO = {1, {0x0203}, 0, {}};
    PrmSPOZur07().MassAppend.resize(model().TblParam.size());
    PultStream s;
    TSpoBlockHead head;
    QStringList log;
    ASSERT_TRUE(WriteSPOBlock(s, head, {}, kPultMemReserve, 1, log));
    // Bases 250 + 2, no acronyms, events 4 (S = 256), then the area.
    EXPECT_EQ(head.CountSection, 2);
    EXPECT_EQ(head.PLangAcronym, 126u);
    EXPECT_EQ(head.PntSectionTrend, 126u);
    EXPECT_EQ(head.PntAdrPrmVelmar, 128u);
    EXPECT_TRUE(log.contains(QStringLiteral(u">-------Область данных для СПО  ")));
    const QJsonObject b = decode(s.bytes(), {QStringLiteral("block"), QStringLiteral("0"), QStringLiteral("1"),
                                             QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"),
                                             QStringLiteral("spo"), QStringLiteral("4")});
    REQUIRE_DECODED(b);
    EXPECT_EQ(b["starts"].toObject()["Area"].toInt(), 256);
    EXPECT_EQ(b["end"].toInt(), s.pos());
    EXPECT_EQ(b["Area"].toObject()["sections"].toObject()["DefaultASU"].toArray(), ints({1, 0x0203, 0}));

    // A data area that cannot be written and an unwritable trend section:
    // each says so once, the block goes on and reports failure.
    PrmSPOZur07().CountDopSpPrm = 5;  // a list shorter than its count
    eventTables().SumEventNet.Count = 2;  // more groups than the list holds
    PultStream f;
    TSpoBlockHead h2;
    QStringList log2;
    EXPECT_FALSE(WriteSPOBlock(f, h2, {}, kPultMemReserve, 1, log2));
    EXPECT_EQ(f.pos(), 252);  // the bases only
    QStringList texts;
    for (const auto& rec : ui.dialogs.records()) texts << rec.text;
    EXPECT_EQ(texts, QStringList({QStringLiteral(u"Ошибка подготовки секции трендов в ФОП! "),
                                  QStringLiteral(u"Ошибка подготовки данных ФОП для СПО! ")}));
    // Fewer than fifteen bases is not a section failure: it leaves the block.
    model().BaseNames.pop_back();
    PultStream e;
    EXPECT_THROW(WriteSPOBlock(e, h2, {}, kPultMemReserve, 1, log2), ConsoleImageError);
}

TEST_F(SpoBlockTest, ImagesDifferFromTheirCounterpartsOnlyByTheBlocks) {
    model().ProjectNastr.LengthName = 16;
    param(1, 1, 5, {});
    // Per layout: where the menus end (header + one descriptor of 44, 46, 48
    // or 50 bytes), SpecialPrm and AdrPrmVelmar for targets 1 and 2 (halves
    // to even), and the image size: special parameters 17 words + 2 zero
    // bytes, the image aligned, bases 15 x 28, events 4.
    struct Case {
        PrmLayout layout;
        int menusEnd, special1, special2, block1, block2, size;
    };
    const Case cases[] = {{PrmLayout::Plain16, 172, 86, 43, 104, 52, 632},
                          {PrmLayout::Adr32, 174, 87, 44, 106, 53, 636},
                          {PrmLayout::Id16, 176, 88, 44, 106, 53, 636},
                          {PrmLayout::IdAdr32, 178, 89, 44, 108, 54, 640}};
    for (const Case& c : cases) {
        for (int target : {1, 2}) {
            SCOPED_TRACE(int(c.layout) * 10 + target);
            const QByteArray plain = buildPultImage(c.layout, target, fw);
            PultSpoRun run;
            const QByteArray img = buildPultImage(c.layout, target, fw, &run);
            ASSERT_EQ(img.size(), c.size);
            EXPECT_FALSE(run.incomplete);
            EXPECT_EQ(img.mid(128, c.menusEnd - 128), plain.mid(128, c.menusEnd - 128));
            for (int i = 4; i < 112; ++i)
                if (i != 8 && i != 9) EXPECT_EQ(img[i], plain[i]) << "header byte " << i;
            EXPECT_EQ(le(img, 8, 2), std::uint32_t(c.size / 2));
            EXPECT_EQ(img.mid(107, 7), hex("FFFFFFFFFF0100"));
            EXPECT_EQ(le(img, 114, 4), std::uint32_t(target == 1 ? c.special1 : c.special2));
            EXPECT_EQ(le(img, 118, 2), 17u);
            EXPECT_EQ(le(img, 120, 4), std::uint32_t(target == 1 ? c.block1 : c.block2));
            EXPECT_EQ(img.mid(c.menusEnd, 36), QByteArray(hex("E331")).repeated(17) + hex("0000"));
            EXPECT_EQ(img.right(4), QByteArray(4, '\0'));
            const QJsonObject h = decode(img, {QStringLiteral("header")});
            REQUIRE_DECODED(h);
            EXPECT_EQ(h["NomProtocol"].toInt(), 1);
            EXPECT_EQ(h["fill107"].toArray(), ints({255, 255, 255, 255, 255}));
        }
    }
}

TEST_F(SpoBlockTest, NameWidthNotAMultipleOfFour) {
    model().ProjectNastr.LengthName = 5;
    param(1, 1, 5, {});
    for (int target : {1, 2}) {
        PultSpoRun run;
        const QByteArray img = buildPultImage(PrmLayout::Plain16, target, fw, &run);
        // The descriptor ends at 161: the special parameters there, 36 bytes
        // to 197, aligned to 200; bases 15 x 17 = 255 padded to 256; events 4.
        ASSERT_EQ(img.size(), 460);
        EXPECT_EQ(le(img, 8, 2), 230u);
        EXPECT_EQ(le(img, 114, 4), target == 1 ? 80u : 40u);  // 80.5 rounds to even
        EXPECT_EQ(le(img, 120, 4), target == 1 ? 100u : 50u);
        EXPECT_EQ(img.mid(161, 2), hex("E331"));
        EXPECT_EQ(img.mid(197, 3), QByteArray(3, '\0'));
    }
}

TEST_F(SpoBlockTest, EntryWritesBothTargetsAndRefusesAnIncompleteBlock) {
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    model().ProjectNastr.LengthName = 16;
    model().ProjectNastr.YesAddAttr = 1;
    param(1, 1, 5, {});
    firmwareFactsSource() = [this](PrmLayout) { return fw; };
    ASSERT_TRUE(MakePultMemFiles(0));
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.sink.logLines().size(), 0);  // no refusal any more
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("p_Pult.mem"))).size(), 172 + 460);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p_PultTMS_Mem.h"))));

    // A work-address list shorter than its count: the block fails, its
    // message comes once (the TMS320 target's), no image of either target is
    // written, the entry fails.
    model().SpezPrmRV57.CountWork = 2;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    EXPECT_FALSE(MakePultMemFiles(0));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Ошибка подготовки специальных символов в ФОП! "));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The next call starts clean.
    model().SpezPrmRV57.CountWork = 0;
    EXPECT_TRUE(MakePultMemFiles(0));

    // Blocks that push the image past its limit: nothing of the TMS320 target
    // is saved and the generic one is not attempted.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    PrmSPOZur07().MassAppend.assign(4000, TPrmAppend{});
    model().ProjectNastr.YesSPO_Zuro07 = 1;
    EXPECT_THROW(MakePultMemFiles(0), ConsoleImageError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace movra::test
