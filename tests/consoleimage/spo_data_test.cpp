// The console software's data: the record the build fills from the console
// tables, the special-parameter block and the data area. Bytes and places are
// worked out by hand for a small console project and read back by the
// independent decoder spo_decode.py.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <tuple>

#include "consoleimage/spo_data.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "image_bytes.h"
#include "image_fixture.h"
#include "lang/lang_tables.h"
#include "test_support.h"

namespace movra::test {
namespace {

QJsonObject ref(int id, int gr, int inGr) {
    return {{"ID", id}, {"Gr", gr}, {"InGr", inGr}};
}

// Every test here works on process-wide state reached through accessors: the project model, the
// console tables, the language list, the SPO record and the session. SetUp resets all of them
// before each test, and TearDown clears the languages and the session so the next test does not
// inherit them.
class SpoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetConsoleTables();
        langTables().ListLang.clear();
        PrmSPOZur07() = TPrmSPOZURO07{};
        // With a name length of 4, the appended parameter section cuts each name to four
        // characters. That is why " Fout " reads back as " Fou".
        model().ProjectNastr.LengthName = 4;
    }
    void TearDown() override {
        langTables().ListLang.clear();
        resetProjectSession();
    }
    // Appends a parameter to TblParam. Its position there is what FindParamByName returns: in the
    // small project Ud is 0 and " Fout " is 1.
    static TParam& param(const QString& name, int id) {
        TParam p;
        p.Name = name;
        p.ID = id;
        model().TblParam.push_back(p);
        return model().TblParam.back();
    }
    // The small console project of the tests.
    static void smallProject() {
        TParam& ud = param(QStringLiteral("Ud"), 7);
        ud.SHORTNAME = 1;
        // These raw words come back from the decoder unchanged, apart from LOWLIM: 0xFFF6 is read
        // as a signed 16-bit value, -10.
        ud.FLGPRM = 0x0203;
        ud.UNITRAZM = 5;
        ud.LOWLIM = 0xFFF6;
        ud.HIGHLIM = 100;
        ud.DEFAULTSET = 50;
        param(QStringLiteral(" Fout "), 0x01020304);
        // Two languages give the head's CountLangSPO, the bytes 0200.
        langTables().ListLang.resize(2);

        ConsoleTables& t = consoleTables();
        t.DopPrmSPOZur07[0].ID = 9;
        t.DopPrmSPOZur07[0].InGrp = 2;
        t.DopPrmSPOZur07[0].InOfGrp = 3;
        // Mechanisms 0-2, and two option bits whose options are off.
        t.FiltrMexSPO = 0x7 | 0x800 | 0x2000;
        t.Options.YesModbusRTU_TCP = true;
        t.Options.YesReadFileUsr_FSF = true;
        t.Options.YesDopHead = true;
        // Two trend filters are ticked at index 14, which is the event's Typ. The recomputed
        // MaskFiltr is 0x201, bits 0 and 9.
        t.FiltrTrend[9].CheckFiltr[14] = true;
        t.FiltrTrend[0].CheckFiltr[14] = true;

        t.HeadTable.resize(2);
        t.HeadTable[0].ID = 11;
        t.HeadTable[0].Gr = -1;  // no parameter: group and number 0 whatever the number says
        t.HeadTable[0].InGr = 5;
        t.HeadTable[0].NameColumn = QStringLiteral("Ud, V");
        t.HeadTable[1].ID = 12;
        t.HeadTable[1].Gr = 258;  // low byte only
        t.HeadTable[1].InGr = 3;
        t.HeadTable[1].NameColumn = QStringLiteral("Fout Hz");
        t.HeadTable[1].TypColumn = 2;
        t.HeadTable[1].TypDopColumn = 1;
        t.ErrGPrmSPOZur07[0].ID = 21;
        t.ErrGPrmSPOZur07[0].InGrp = 4;
        t.ErrGPrmSPOZur07[0].InOfGrp = 5;
        t.ErrGPrmSPOZur07[0].NameColumn = QStringLiteral(" Fout ");  // a part of "Fout Hz"
        t.ErrGPrmSPOZur07[1].NameColumn = QStringLiteral("Ud");
        t.ErrGPrmSPOZur07[2].NameColumn = QStringLiteral("  ");
        t.ErrGPrmSPOZur07[3].NameColumn = QString();
        // These names are trimmed and matched against parameter names. "Fout" finds " Fout "
        // (index 1) and "Ud\t" finds Ud (index 0).
        t.PrmUF_SPOZur07[0].NameSym = QStringLiteral("Fout");
        t.PrmUF_SPOZur07[1].NameSym = QStringLiteral("Ud\t");
        t.MassPlotter[0] = {};
        t.MassPlotter[0].IDprm = 61;
        t.MassPlotter[0].InGrpPrm = 1;
        t.MassPlotter[0].InOfGrpPrm = 2;
        t.MassPlotter[0].IDust = 62;
        t.MassPlotter[0].InGrpUst = 3;
        t.MassPlotter[0].InOfGrpUst = 4;

        TStructSlowSost w1;
        w1.ID = 0x8001;
        w1.IDGr = 3;
        w1.IDPrm = 4;
        w1.CountRash = 2;
        w1.CombByte = {0x0001, 0x0300};
        TStructSlowSost w2;  // no decoding rows
        w2.ID = 2;
        t.SlowSostSU = {w1, w2};

        t.MassPrmIsxPolzProtASU = {{31, 1, 2}};
        t.NastrPolzProtASU.PrmAdr = {41, 1, 1};
        t.NastrPolzProtASU.PrmSpeed = {42, 1, 2};
        t.NastrPolzProtASU.PrmStopByte = {43, 1, 3};
        t.NastrPolzProtASU.PrmEdIzm = {44, 1, 4};
        t.MassPolzProtTMC.Rows = {{51, 2, 3, 52, 4, 5}};

        // The MaskFiltr set here is replaced by preparation, so 0xABCD never reaches the image.
        TTrend_type ev;
        ev.ID = 100;
        ev.nGr = 7;
        ev.InGr = 8;
        ev.Typ = 14;
        ev.TypIndEvent = 2;
        ev.MaskFiltr = 0xABCD;
        t.MassTrend_type = {ev};

        // A route takes 7 bytes for its head and 47 for each window. YesMarsh 7 and YesNorm 2 are
        // each written as 1.
        TEventULng route;
        route.AdrPrm = 0x0185;
        route.index = 3;
        route.YesMarsh = 7;
        route.contWind = 1;
        TWindLng w;
        w.IdxNameWind = 0;
        w.IdxNameHelp = 1;
        w.IdxNameKnYes = 2;
        w.IdxNameKnNot = 3;
        w.IdxNameKnESC = 4;
        w.NomWindYes = 1;
        w.NomWindNot = 2;
        w.countCharNameWind = 10;
        w.countCharHelp = 20;
        w.countCharNameKnYes = 3;
        w.countCharNameKnNot = 4;
        w.countCharNameKnESC = 5;
        w.WindEnd = 1;
        w.YesNorm = 2;
        w.IndWind = 6;
        w.ColorBrush = clWindow;
        w.ColorFont = 0x00FF00;
        route.Wind = {w};
        t.EventULng = {route};

        t.DefaultASU.CountTek = 3;  // counts that differ from the lists
        t.DefaultASU.AdrPrmTek = {0x0081};
        t.DefaultASU.CountUst = 0;
        t.DefaultASU.AdrPrmUst = {0x0102, 0x0203};
    }
    // The area written at byte S of an image whose first S bytes are 0xEE.
    static QByteArray area(int S, int target, bool* ok = nullptr, TSpoBlockHead* head = nullptr,
                           QStringList* log = nullptr) {
        // The first S bytes are 0xEE so a test can check that the area leaves everything before
        // its start untouched.
        PultStream s;
        s.fill(S, char(0xEE));
        TSpoBlockHead h;
        QStringList l;
        // This limit is large enough for every area here; FailuresWriteNothing tries smaller ones.
        // Callers that pass no head or log get local ones.
        const bool r = WriteSPODataArea(s, S, target, 33554558, head ? *head : h, log ? *log : l);
        if (ok) *ok = r;
        return s.bytes();
    }
};

TEST_F(SpoDataTest, SmallProjectRecordAndAreaReadBack) {
    smallProject();
    PrepareSPOData();
    const TPrmSPOZURO07& r = PrmSPOZur07();
    // 848 for the fixed parts and empty lists, 2 x (22 + 2 x 4) for the
    // parameters, 18 + 10 status words, 6 + 12 protocol rows, 2 x 20 columns,
    // 12 for the event, 7 + 47 for the route, 3 x 2 SCADA words.
    EXPECT_EQ(r.SizeDataSPO, 1066u);
    // FiltrMexSPO gives 0x7. The two option bits 0x800 and 0x2000 are cleared because their flags
    // are off, and the three options plus the trend filter set 0x1000, 0x8000, 0x20000 and
    // 0x200000. Together that makes 0x229007.
    EXPECT_EQ(r.MaskBoolVar, 0x229007u);
    // The event list itself takes the recomputed filter mask.
    EXPECT_EQ(consoleTables().MassTrend_type[0].MaskFiltr, 0x201);

    TSpoBlockHead head;
    QStringList log;
    bool ok = false;
    // The area starts at byte 2 with target 1, and target 1 gives pointers in 2-byte units.
    const QByteArray img = area(2, 1, &ok, &head, &log);
    ASSERT_TRUE(ok);
    // Sections at area offsets 136, 588, 620, 668, 688, 748, 812, 840, 848,
    // 860, 896, 908, 956 and 1012; the area is 1024 bytes long.
    ASSERT_EQ(img.size(), 2 + 1024);
    EXPECT_EQ(img.left(2), hex("EEEE"));
    EXPECT_EQ(head.YesDataArea, 1);
    // With target 1 this is the start over two: 2 / 2 = 1. FailuresWriteNothing starts at 8 and
    // gets 4.
    EXPECT_EQ(head.PntAdrPrmVelmar, 1u);
    // The head as bytes: size, languages, reserve, 45, PDopSpPrm (138 / 2),
    // the mask, 4 and PMasParLEv (590 / 2).
    EXPECT_EQ(img.mid(2, 23), hex("2A040000 0200 0000 2D00 45000000 07902200 04 27010000"));
    // The route (AdrPrm, index, YesMarsh, contWind, one window) and its two
    // padding bytes, then the SCADA section written whole with its padding.
    EXPECT_EQ(img.mid(2 + 956, 56), hex("8501 0300 01 0100"
                                        "00000000 01000000 02000000 03000000 04000000"
                                        "0100 0200 0A00 1400 0300 0400 0500 01 00 01 0600 050000FF 00FF0000"
                                        "0000"));
    // CountTek 3 is written as stored even though one address follows, and CountUst 0 even though
    // two follow. A zero word pads the section to 12 bytes.
    EXPECT_EQ(img.mid(2 + 1012), hex("0300 8100 0000 0201 0302 0000"));

    const QJsonObject d = decode(img, {QStringLiteral("area"), QStringLiteral("2"), QStringLiteral("1"),
                                       QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2")});
    REQUIRE_DECODED(d);
    const QJsonObject h = d["head"].toObject();
    // Each pointer is (start + section offset) / 2. For example PMasParLEv is (2 + 588) / 2 = 295
    // and PDefaultASU is (2 + 1012) / 2 = 507.
    const QJsonObject expectHead = {
        {"SizeDataSPO", 1066}, {"CountLangSPO", 2}, {"ReservSPO", 0}, {"CountDopSpPrm", 45},
        {"PDopSpPrm", 69}, {"MaskBoolVar", 0x229007}, {"Count_ParLEv", 4}, {"PMasParLEv", 295},
        {"Count_ParPEv", 6}, {"PMasParPEv", 311}, {"CountFiltr", 10}, {"PCheckBoxFiltr", 335},
        {"CountParPlotter", 5}, {"PmasParPlotter", 345}, {"countPrmUF", 8}, {"PMassPrmUF", 375},
        {"CountPrmStatus", 2}, {"PMassPrmStatus", 407}, {"CountPrmPolzProtASU", 1}, {"PPolzProtASU", 421},
        {"CountPrmPolzProtTMC", 1}, {"PPolzProtTMC", 425}, {"Count_HeadTable", 2}, {"PHeadTable", 431},
        {"CountTrend", 1}, {"PMassTrend", 449}, {"PMassAppend", 455}, {"CountEventU", 1},
        {"PMassTroubl", 479}, {"PDefaultASU", 507}};
    for (auto it = expectHead.begin(); it != expectHead.end(); ++it)
        EXPECT_EQ(h[it.key()].toInt(), it.value().toInt()) << it.key().toStdString();
    const QJsonArray asuSetup = h["ProtASU"].toArray();
    EXPECT_EQ(asuSetup[0].toObject()["ID"].toInt(), 41);
    EXPECT_EQ(asuSetup[3].toObject()["InGr"].toInt(), 4);
    // An unset TMC reference keeps its -1 group as the byte 255.
    EXPECT_EQ(h["ProtTMC"].toArray()[2].toObject()["Gr"].toInt(), 255);

    const QJsonObject s = d["sections"].toObject();
    const QJsonArray dop = s["DopSpPrm"].toArray();
    EXPECT_EQ(dop[0].toObject(), QJsonObject({{"Name", "V_Nk"}, {"ID", 9}, {"Gr", 2}, {"InGr", 3}}));
    // The last of the 45 entries was never set, so it has ID 0 and group and number 255.
    EXPECT_EQ(dop[44].toObject(), QJsonObject({{"Name", "V_ca"}, {"ID", 0}, {"Gr", 255}, {"InGr", 255}}));
    // Graph columns matched by substring, blank and unknown names without one.
    const QJsonArray lev = s["MasParLEv"].toArray();
    // The name " Fout " is trimmed to "Fout", which is a substring of "Fout Hz", giving column 1.
    // "Ud" lies in "Ud, V", giving column 0. The blank name and the empty name both give 0xFFFF.
    EXPECT_EQ(lev[0].toObject(), QJsonObject({{"ID", 21}, {"Gr", 4}, {"InGr", 5}, {"Column", 1}}));
    EXPECT_EQ(lev[1].toObject()["Column"].toInt(), 0);
    EXPECT_EQ(lev[2].toObject()["Column"].toInt(), 0xFFFF);
    EXPECT_EQ(lev[3].toObject()["Column"].toInt(), 0xFFFF);
    EXPECT_EQ(s["CheckBoxFiltr"].toArray(), QJsonArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(s["masParPlotter"].toArray()[0].toObject(),
              QJsonObject({{"Prm", ref(61, 1, 2)}, {"Ust", ref(62, 3, 4)}}));
    const QJsonArray uf = s["MassPrmUF"].toArray();
    EXPECT_EQ(uf[0].toObject()["Param"].toInt(), 1);
    EXPECT_EQ(uf[1].toObject()["Param"].toInt(), 0);
    EXPECT_EQ(uf[2].toObject()["Param"].toInt(), 0xFFFF);
    const QJsonArray st = s["MassPrmStatus"].toArray();
    EXPECT_EQ(st[0].toObject(), QJsonObject({{"ID", 0x8001}, {"Gr", 3}, {"InGr", 4}, {"CountRash", 2},
                                             {"States", QJsonArray({QJsonArray({1, 0}), QJsonArray({0x300, 1})})}}));
    EXPECT_EQ(st[1].toObject(),
              QJsonObject({{"ID", 2}, {"Gr", 0}, {"InGr", 0}, {"CountRash", 0}, {"States", QJsonArray()}}));
    EXPECT_EQ(s["PolzProtASU"].toArray()[0].toObject(), ref(31, 1, 2));
    EXPECT_EQ(s["PolzProtTMC"].toArray()[0].toObject(), QJsonObject({{"Ist", ref(51, 2, 3)}, {"Value", ref(52, 4, 5)}}));
    const QJsonArray cols = s["HeadTable"].toArray();
    // Gr -1 writes group and number as 0 even though InGr is 5. Gr 258 keeps its low byte, 2.
    // Index is the column's position in HeadTable.
    EXPECT_EQ(cols[0].toObject(), QJsonObject({{"ID", 11}, {"Gr", 0}, {"InGr", 0}, {"Index", 0}, {"ColKind", 0},
                                               {"ColSubKind", 0}}));
    EXPECT_EQ(cols[1].toObject(), QJsonObject({{"ID", 12}, {"Gr", 2}, {"InGr", 3}, {"Index", 1}, {"ColKind", 2},
                                               {"ColSubKind", 1}}));
    EXPECT_EQ(s["MassTrend"].toArray()[0].toObject(),
              QJsonObject({{"ID", 100}, {"nGr", 7}, {"InGr", 8}, {"Typ", 14}, {"TypIndEvent", 2}, {"MaskFiltr", 0x201}}));
    const QJsonArray app = s["MassAppend"].toArray();
    EXPECT_EQ(app[0].toObject(), QJsonObject({{"ID", 7}, {"SHORTNAME", 1}, {"Name", "Ud"}, {"FLGPRM", 0x203},
                                              {"UNITRAZM", 5}, {"LOWLIM", -10}, {"HIGHLIM", 100}, {"DEFAULTSET", 50}}));
    EXPECT_EQ(app[1].toObject()["Name"].toString(), QStringLiteral(" Fou"));
    EXPECT_EQ(app[1].toObject()["ID"].toInt(), 0x01020304);
    const QJsonObject route = s["MassTroubl"].toArray()[0].toObject();
    // YesMarsh 7 and YesNorm 2 both come back as 1, while ColorBrush comes back as the word
    // 0xFF000005.
    EXPECT_EQ(route["YesMarsh"].toInt(), 1);
    EXPECT_EQ(route["Wind"].toArray()[0].toObject()["YesNorm"].toInt(), 1);
    EXPECT_EQ(route["Wind"].toArray()[0].toObject()["ColorBrush"].toInteger(), 0xFF000005);
    // The lists whole, then the padding word.
    EXPECT_EQ(s["DefaultASU"].toArray(), QJsonArray({3, 0x81, 0, 0x102, 0x203, 0}));
    // The area ends at its start plus 1024 bytes, not at start plus SizeDataSPO (1066).
    EXPECT_EQ(d["end"].toInt(), 2 + 1024);

    // The log: title, then label, decimal and hexadecimal per field.
    ASSERT_EQ(log.size(), 29);
    EXPECT_EQ(log[0], QStringLiteral(u">-------Область данных для СПО  "));
    EXPECT_EQ(log[1], QStringLiteral("PntAdrPrmVelmar:  1(0x0001)"));
    EXPECT_EQ(log[3], QStringLiteral("PDopSpPrm:  69(0x0045)"));
    EXPECT_EQ(log[4], QStringLiteral("MaskBoolVar:  2265095(0x229007)"));
    EXPECT_EQ(log[25], QStringLiteral("PMassAppend:  455(0x01C7)"));
    EXPECT_EQ(log[26], QStringLiteral("CountEventU:  1(0x0001)"));
    EXPECT_EQ(log[28], QStringLiteral("PDefaultASU:  507(0x01FB)"));

    // A second run gives the same record.
    const TPrmSPOZURO07 first = r;
    // Preparing again from the same tables gives an equal record, so each run rebuilds the lists
    // rather than adding to them.
    PrepareSPOData();
    EXPECT_EQ(PrmSPOZur07(), first);
}

// Unicode leaves SizeDataSPO at 848 + 30 but makes the area larger. The name section grows from
// 588 to 768 bytes and the appended parameter from 24 to 28.
TEST_F(SpoDataTest, EmptyConsoleConfigurationUnicodeAndTargetTwo) {
    param(QStringLiteral("P"), 1);
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        model().ProjectNastr.YesUnicod = unicode;
        PrepareSPOData();
        EXPECT_EQ(PrmSPOZur07().SizeDataSPO, 848u + 30u);
        bool ok = false;
        // The area starts at 0 with target 2, so each pointer is its section offset / 4.
        const QByteArray img = area(0, 2, &ok);
        ASSERT_TRUE(ok);
        // 136 + 45 names and references, padded; 32 + 48 + 20 + 60 + 64; one
        // parameter; the two zero counts.
        const int names = unicode ? 768 : 588;
        const int append = unicode ? 28 : 24;
        EXPECT_EQ(img.size(), names + 224 + append + 4);
        const QJsonObject d = decode(img, {QStringLiteral("area"), QStringLiteral("0"), QStringLiteral("2"),
                                           QStringLiteral("4"), unicode ? QStringLiteral("1") : QStringLiteral("0"),
                                           QStringLiteral("1")});
        REQUIRE_DECODED(d);
        const QJsonObject h = d["head"].toObject();
        // The empty sections share the pointer of the section after them.
        const int empty = (names + 224) / 4;
        for (const char* p : {"PMassPrmStatus", "PPolzProtASU", "PPolzProtTMC", "PHeadTable", "PMassTrend",
                              "PMassAppend"})
            EXPECT_EQ(h[QLatin1String(p)].toInt(), empty) << p;
        EXPECT_EQ(h["PMassTroubl"].toInt(), (names + 224 + append) / 4);
        // There are no routes, so the route pointer and the SCADA pointer fall on the same place.
        EXPECT_EQ(h["PDefaultASU"].toInt(), h["PMassTroubl"].toInt());
        EXPECT_EQ(h["PDopSpPrm"].toInt(), 34);  // 136 / 4
        EXPECT_EQ(d["sections"].toObject()["DopSpPrm"].toArray()[1].toObject()["Name"].toString(),
                  QStringLiteral("V_Ns"));
        EXPECT_EQ(d["sections"].toObject()["MassAppend"].toArray()[0].toObject()["Name"].toString(),
                  QStringLiteral("P"));
        EXPECT_EQ(d["sections"].toObject()["DefaultASU"].toArray(), QJsonArray({0, 0}));
    }
}

// The area stays 1024 bytes wherever it starts. Only the pointers change: they are divided by 4
// and rounded half to even.
TEST_F(SpoDataTest, AreaStartNotMultipleOfFourAndHalvesToEven) {
    smallProject();
    PrepareSPOData();
    for (int S : {1, 3, 6}) {
        bool ok = false;
        const QByteArray img = area(S, 2, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(img.size(), S + 1024);
        const QJsonObject d = decode(img, {QStringLiteral("area"), QString::number(S), QStringLiteral("2"),
                                           QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2")});
        REQUIRE_DECODED(d);
        // (6 + 136) / 4 = 35.5 goes to 36, (6 + 588) / 4 = 148.5 to 148.
        if (S == 6) {
            EXPECT_EQ(d["head"].toObject()["PDopSpPrm"].toInt(), 36);
            EXPECT_EQ(d["head"].toObject()["PMasParLEv"].toInt(), 148);
        }
    }
}

// The record is changed after preparation, so the writer meets the faulty route that preparation
// would have refused.
TEST_F(SpoDataTest, RouteCountInTheImageAndFailedEntriesKeepTheirSize) {
    smallProject();
    PrepareSPOData();
    TPrmSPOZURO07& r = PrmSPOZur07();
    r.CountEventU = 5;  // whatever the record holds, the image counts the routes written
    // A route that claims two windows but holds one fails half-written.
    TTroublShutNarshr bad = r.MassTroubl[0];
    bad.contWind = 2;
    bad.AdrPrm = 0x0999;
    // The bad route goes first, so the good route follows it at 956 + 101.
    r.MassTroubl.insert(r.MassTroubl.begin(), bad);
    ScopedUi ui;
    bool ok = false;
    const QByteArray img = area(0, 1, &ok);
    // The area as a whole still succeeds; only the bad route is reported.
    ASSERT_TRUE(ok);
    QStringList shown;
    for (const DialogRecord& d : ui.dialogs.records()) shown << d.text;
    // Exactly one dialog is raised, and its text is "0".
    EXPECT_EQ(shown, QStringList{QStringLiteral("0")});
    // The failed route takes its full 7 + 2 x 47 bytes: what was written of
    // it, then zeros.
    QByteArray failed = img.mid(956 + 101, 54);  // the good route's head and window
    // These patch bytes turn the copy of the good route into the bad one: AdrPrm becomes 0x0999
    // (little-endian) and byte 5 is the low byte of contWind.
    failed[0] = char(0x99);
    failed[1] = char(0x09);
    failed[5] = char(0x02);
    EXPECT_EQ(img.mid(956, 54), failed);
    EXPECT_EQ(img.mid(956 + 54, 47), QByteArray(47, '\0'));
    const QJsonObject d = decode(img, {QStringLiteral("area"), QStringLiteral("0"), QStringLiteral("1"),
                                       QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2")});
    REQUIRE_DECODED(d);
    // The head counts the two routes written, not the 5 stored in the record.
    EXPECT_EQ(d["head"].toObject()["CountEventU"].toInt(), 2);
    const QJsonArray routes = d["sections"].toObject()["MassTroubl"].toArray();
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[1].toObject()["AdrPrm"].toInt(), 0x0185);
    EXPECT_EQ(routes[1].toObject()["Wind"].toArray()[0].toObject()["IndWind"].toInt(), 6);
}

TEST_F(SpoDataTest, FailuresWriteNothing) {
    smallProject();
    PrepareSPOData();
    // A list shorter than its count, and an area beyond the allowed size.
    PrmSPOZur07().CheckBoxFiltr.pop_back();
    PultStream s;
    s.fill(8, 1);
    TSpoBlockHead h;
    QStringList log;
    // A check fails before any byte is written, so the stream keeps its 8 bytes of 1.
    EXPECT_FALSE(WriteSPODataArea(s, 8, 1, 33554558, h, log));
    EXPECT_EQ(s.bytes(), QByteArray(8, 1));
    // The head is filled even when the area fails, with PntAdrPrmVelmar = 8 / 2.
    EXPECT_EQ(h.YesDataArea, 1);
    EXPECT_EQ(h.PntAdrPrmVelmar, 4u);
    // Preparing again restores CheckBoxFiltr, so only the limit is tested next.
    PrepareSPOData();
    EXPECT_FALSE(WriteSPODataArea(s, 8, 1, 1000, h, log));
    EXPECT_EQ(s.bytes(), QByteArray(8, 1));
    // The area is 1024 bytes. A limit of 1000 fails and 1024 passes, even though the area ends at
    // byte 1032, so the limit is checked against the area's own length.
    EXPECT_TRUE(WriteSPODataArea(s, 8, 1, 1024, h, log));
}

// Each case starts from fresh console tables and must make PrepareSPOData throw ConsoleImageError.
TEST_F(SpoDataTest, RangeErrorsStopThePreparation) {
    const std::vector<std::pair<const char*, std::function<void(ConsoleTables&)>>> cases = {
        {"group above 255", [](ConsoleTables& t) { t.DopPrmSPOZur07[3].InGrp = 256; }},
        {"plotter number above 255", [](ConsoleTables& t) { t.MassPlotter[1].InOfGrpUst = 300; }},
        {"256 status words", [](ConsoleTables& t) { t.SlowSostSU.resize(256); }},
        {"256 SCADA protocol rows", [](ConsoleTables& t) { t.MassPrmIsxPolzProtASU.resize(256); }},
        {"256 TMC rows", [](ConsoleTables& t) { t.MassPolzProtTMC.Rows.resize(256); }},
        {"65536 journal columns", [](ConsoleTables& t) { t.HeadTable.resize(65536); }},
        {"route index above 65535", [](ConsoleTables& t) { t.EventULng.resize(1); t.EventULng[0].index = 70000; }},
        {"route with fewer windows than its count",
         [](ConsoleTables& t) { t.EventULng.resize(1); t.EventULng[0].contWind = 1; }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        resetConsoleTables();
        make(consoleTables());
        EXPECT_THROW(PrepareSPOData(), ConsoleImageError);
    }
    // A group that fits: 255 is the last.
    resetConsoleTables();
    consoleTables().DopPrmSPOZur07[3].InGrp = 255;
    EXPECT_NO_THROW(PrepareSPOData());
}

// A journal graph's column named but matching no journal column is refused
// naming the file, the key and the name; a blank name is "none". (The
// parameter references are walked kind by kind in spo_refs_test.)
TEST_F(SpoDataTest, AColumnMatchingNothingIsRefused) {
    // The message names a file built from the project's base name with "_SPO.ini". The path is
    // restored after the loop.
    const QString keptPath = projectFileState().ProjectPath;
    projectFileState().ProjectPath = QStringLiteral("/tmp/p/demo.pjk");
    const std::vector<std::tuple<const char*, std::function<void(ConsoleTables&)>, QStringList>> cases = {
        {"alarm journal", [](ConsoleTables& t) { t.ErrGPrmSPOZur07[3].NameColumn = QStringLiteral("xyz"); },
         {QStringLiteral(u"Файл demo_SPO.ini: [ErrGPrmSPOZur07] NameColumn_3 = \"xyz\": нет столбца журнала с таким именем")}},
        {"start journal, case counts", [](ConsoleTables& t) { t.PuskGPrmSPOZur07[5].NameColumn = QStringLiteral("fout"); },
         {QStringLiteral(u"Файл demo_SPO.ini: [PuskGPrmSPOZur07] NameColumn_5 = \"fout\": нет столбца журнала с таким именем")}},
        {"each of several, in the file's order",
         [](ConsoleTables& t) {
             t.ErrGPrmSPOZur07[1].NameColumn = QStringLiteral("A");
             t.PrmUF_SPOZur07[0].NameSym = QStringLiteral("B");
         },
         {QStringLiteral(u"Файл demo_SPO.ini: [ErrGPrmSPOZur07] NameColumn_1 = \"A\": нет столбца журнала с таким именем"),
          QStringLiteral(u"Файл demo_SPO.ini: [PrmUF_SPOZur07] NameSym_0 = \"B\": нет параметра с таким именем")}},
        {"blank names are none", [](ConsoleTables& t) { t.PuskGPrmSPOZur07[5].NameColumn = QStringLiteral(" \t"); }, {}},
    };
    for (const auto& [name, make, lines] : cases) {
        SCOPED_TRACE(name);
        resetConsoleTables();
        model().reset();
        model().ProjectNastr.LengthName = 4;
        smallProject();
        // The small project's references, made whole: only the case's fault stays.
        ConsoleTables& t = consoleTables();
        t.DopPrmSPOZur07 = {};
        for (auto& g : t.ErrGPrmSPOZur07) g = TPrmGrnSPOZur07{};
        for (auto& g : t.PuskGPrmSPOZur07) g = TPrmGrnSPOZur07{};
        for (auto& g : t.PrmUF_SPOZur07) g = TPrmGrnSPOZur07{};
        for (auto& p : t.MassPlotter) p = TPlotter07{};
        t.SlowSostSU.clear();
        t.MassLimitPrmASU_z.clear();
        t.NastrPolzProtASU = {};
        t.MassPrmIsxPolzProtASU.clear();
        t.NastrPolzProtTMC = {};
        t.MassPolzProtTMC = {};
        make(t);
        // Faults come back in the file's section order and name the section, the key with its
        // index, and the value. A blank name gives no fault.
        EXPECT_EQ(SpoReferenceFaults(), lines);
    }
    projectFileState().ProjectPath = keptPath;
}

// Eight option bits follow the stored flags, not FiltrMexSPO: 0x800, 0x1000, 0x2000, 0x4000,
// 0x8000, 0x10000, 0x20000 and 0x200000.
TEST_F(SpoDataTest, OptionBitsFollowTheStoredFlags) {
    // Every option ticked, then none: the editor window was never shown.
    ConsoleTables& t = consoleTables();
    t.FiltrMexSPO = 0xFFFFFFFF;
    PrepareSPOData();
    EXPECT_EQ(PrmSPOZur07().MaskBoolVar, 0xFFFFFFFFu & ~(0x800u | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 |
                                                          0x20000 | 0x200000));
    // Seven option flags plus the trend filter at index 14 set all eight bits, even with
    // FiltrMexSPO at 0.
    t.Options = {true, true, true, true, true, true, true};
    t.FiltrTrend[9].CheckFiltr[14] = true;
    t.FiltrMexSPO = 0;
    PrepareSPOData();
    EXPECT_EQ(PrmSPOZur07().MaskBoolVar, 0x800u | 0x1000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x200000);
}

TEST_F(SpoDataTest, LookUps) {
    param(QStringLiteral(" A "), 1);
    param(QStringLiteral("AB"), 2);
    // Both the query and the stored names are trimmed: "AB " matches AB at index 1, and "A"
    // matches " A " at index 0.
    EXPECT_EQ(spo::FindParamByName(QStringLiteral("AB ")), 1);
    EXPECT_EQ(spo::FindParamByName(QStringLiteral("A")), 0);
    EXPECT_EQ(spo::FindParamByName(QStringLiteral("a")), 0xFFFF);  // case counts
    EXPECT_EQ(FindHeadColumn(QStringLiteral("x")), 0xFFFF);     // no columns
    consoleTables().HeadTable.resize(2);
    consoleTables().HeadTable[0].NameColumn = QStringLiteral("Iu A");
    consoleTables().HeadTable[1].NameColumn = QStringLiteral("Iv A");
    // " A" lies in both columns, and the first match, index 0, is returned.
    EXPECT_EQ(FindHeadColumn(QStringLiteral(" A")), 0);
    EXPECT_EQ(FindHeadColumn(QStringLiteral("Iv")), 1);
    EXPECT_EQ(FindHeadColumn(QStringLiteral("iv")), 0xFFFF);
    EXPECT_EQ(FindHeadColumn(QStringLiteral(" \t")), 0xFFFF);
    // SetOptionBit clears the bit when the flag is false and sets it when true, leaving other bits
    // as they are.
    std::uint32_t mask = 0x800;
    SetOptionBit(false, 0x800, mask);
    SetOptionBit(true, 0x10, mask);
    EXPECT_EQ(mask, 0x10u);
}

TEST_F(SpoDataTest, ClearAtCloseAndResetWithTheProject) {
    smallProject();
    PrepareSPOData();
    // Clearing empties the record's lists and the SCADA defaults in the console tables, but leaves
    // the record's counts.
    ClearSPOExtras();
    const TPrmSPOZURO07& r = PrmSPOZur07();
    EXPECT_TRUE(r.DopSpPrm.empty() && r.MassAppend.empty() && r.MassTroubl.empty() && r.HeadTableSPO.empty());
    EXPECT_TRUE(r.MassPrmStatus[0].CombByte.empty());
    EXPECT_EQ(r.CountPrmStatus, 2);  // the counts stay
    EXPECT_TRUE(consoleTables().DefaultASU.AdrPrmUst.empty());
    EXPECT_EQ(consoleTables().DefaultASU.CountTek, 0);
    // Opening another project empties the record with the console tables.
    PrepareSPOData();
    // Resetting the session empties the prepared record together with the console tables.
    resetProjectSession();
    EXPECT_EQ(PrmSPOZur07(), TPrmSPOZURO07{});
}

// This test has no fixture, so it resets the model itself at the start and the end.
TEST(SpezPrmTest, BothRecordsReadBack) {
    model().reset();
    // Type 6 with three work addresses: 18 words, no padding.
    model().ProjectNastr.IndexProj = 6;
    TSpezPrmU07& u = model().SpezPrmU07;
    std::uint16_t v = 1;
    for (std::uint16_t* f : {&u.RECORDTYPELIST, &u.EVENTGROUPLIST, &u.EVENTCOLORLIST, &u.EDITSOURCELIST,
                             &u.EVENTCAUSELIST, &u.STATUSZURO, &u.VSDFULLCURRENT, &u.VSDACTIVECURRENT,
                             &u.OUTPUTFREQUENCY, &u.MOTORCURRENTU, &u.MOTORCURRENTV, &u.MOTORCURRENTW,
                             &u.OUTPUTVOLTAGE, &u.DCLINKVOLTAGE, &u.TRANSFORMERRATIO})
        *f = v++;
    u.CountWork = 3;
    u.ADR_WORK = {0x100, 0x101, 0x102, 0x999};
    PultStream s;
    s.fill(6, char(0xEE));
    int count = 0;
    // The record is written at byte 6 with target 2. The word count comes back through count.
    ASSERT_TRUE(WriteSpezPrm(s, 6, 2, count));
    EXPECT_EQ(count, 18);
    // The fields go out in list order, then three work addresses. The fourth, 0x999, lies beyond
    // CountWork and is left out.
    EXPECT_EQ(s.bytes().mid(6), hex("0100 0200 0300 0400 0500 0600 0700 0800 0900 0A00 0B00 0C00 0D00 0E00 0F00"
                                    "0001 0101 0201"));
    QJsonObject d = decode(s.bytes(), {QStringLiteral("spezprm"), QStringLiteral("6"), QStringLiteral("u07"),
                                       QStringLiteral("18")});
    REQUIRE_DECODED(d);
    EXPECT_EQ(d["fields"].toObject()["TransformerRatio"].toInt(), 15);
    EXPECT_EQ(d["work"].toArray(), QJsonArray({0x100, 0x101, 0x102}));

    // Type 3 without work addresses: 17 words with ADR_STATLOG last, 2 zero bytes.
    model().ProjectNastr.IndexProj = 3;
    TSpezPrmRV57& r = model().SpezPrmRV57;
    v = 0x11;
    for (std::uint16_t* f : {&r.ADR_STAT1, &r.ADR_STAT2, &r.ADR_STATLOG, &r.ADR_PassUser, &r.ADR_EPassUser,
                             &r.ADR_PassTexn, &r.ADR_EPassTexn, &r.ADR_PassMaster, &r.ADR_EPassMaster,
                             &r.ADR_Multilang, &r.ADR_ErrorTek, &r.ADR_ErrorFict, &r.NabParam, &r.SaveNab1,
                             &r.SaveNab2, &r.RecovNab1, &r.RecovNab2})
        *f = v++;
    r.ADR_WORK = {0x555};  // not counted: not written
    PultStream t;
    ASSERT_TRUE(WriteSpezPrm(t, 0, 1, count));
    EXPECT_EQ(count, 17);
    // ADR_STATLOG is third in the record but written last, 0x13. Two zero bytes then pad 34 bytes
    // to 36.
    EXPECT_EQ(t.bytes(), hex("1100 1200 1400 1500 1600 1700 1800 1900 1A00 1B00 1C00 1D00 1E00 1F00 2000 2100 1300"
                             "0000"));
    d = decode(t.bytes(), {QStringLiteral("spezprm"), QStringLiteral("0"), QStringLiteral("rv57"),
                           QStringLiteral("17")});
    REQUIRE_DECODED(d);
    EXPECT_EQ(d["fields"].toObject()["ADR_STATLOG"].toInt(), 0x13);
    EXPECT_EQ(d["fields"].toObject()["RECOVNAB2"].toInt(), 0x21);

    // With work addresses the type-3 block holds them after ADR_STATLOG.
    r.CountWork = 1;
    PultStream w;
    ASSERT_TRUE(WriteSpezPrm(w, 0, 1, count));
    EXPECT_EQ(count, 18);
    // Sixteen words fill bytes 0 to 31, then come ADR_STATLOG and the one work address 0x555.
    // Eighteen words need no padding.
    EXPECT_EQ(w.bytes().mid(32), hex("1300 5505"));

    // A count longer than its list: false, nothing written, the count kept.
    r.CountWork = 2;
    PultStream x;
    x.fill(2, 1);
    count = 77;
    // The count asks for two work addresses but the list holds one. The call returns false, writes
    // nothing and leaves count as it was.
    EXPECT_FALSE(WriteSpezPrm(x, 2, 1, count));
    EXPECT_EQ(count, 77);
    EXPECT_EQ(x.bytes(), QByteArray(2, 1));
    model().reset();
}

}  // namespace
}  // namespace movra::test
