// The ECO change file: every section worked out line by line for a small
// project, the two variants, the save dialog, and refusals.
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "eco/eco_line.h"
#include "compiler/derived_tables.h"
#include "compiler/func_order.h"
#include "compiler/param_builder.h"
#include "core/project_session.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "eco/eco_file.h"
#include "platform/cp1251.h"
#include "platform/workstation.h"
#include "../gen/journal_fixture.h"
#include "test_support.h"

namespace movra {
namespace {


OpisComponent_type comp(const char* inst, std::uint8_t kind, QStringList attrs = {}, const QString& value = {}) {
    OpisComponent_type c;
    c.compInst = QString::fromLatin1(inst);
    c.KindComp = kind;
    c.ListAttr = attrs;
    c.compValue = value;
    return c;
}

TParam prm(const char* name, const char* kindText, int gr, int num, std::uint32_t flg, int compIndex) {
    TParam p;
    p.Name = QString::fromLatin1(name);
    p.Kind = QString::fromLatin1(kindText);
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = flg;
    p.CompIndex = compIndex;
    return p;
}

class EcoFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        setWorkstation(Workstation::pinned());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
    }
    void TearDown() override { reset(); }
    static void reset() {
        resetProjectSession();
    }

    // The small project: a 32-bit setpoint UST5 (1/5), setpoint UST2 (1/2),
    // current value TEK7 (2/1), journal reference UST8 (format 14), one
    // block function, the attribute component, a group, a journal with two
    // parameters out of order.
    void install() {
        resetEcoNetlistState();
        NetlistTables& n = netlist();
        n.TblOpisComponentAll = {
            comp("UST5", kind::Param, {S(u"\"IDGR\" \"1\""), S(u"\"IDPRM\" \"4\"")}, S(u"Скорость")),
            comp("UST2", kind::Param),
            comp("TEK7", kind::Param, {QStringLiteral("\"LOWLIM\" \"0\"")}),
            comp("ATR1", kind::Attr, {QStringLiteral("\"Producer\" \"ACME\""), QStringLiteral("\"Version\" \"37.000\"")}),
            comp("U1", kind::Function, {QStringLiteral("\"NUM\" \"3\"")}),
            comp("GRP1", kind::Group, {}, S(u"Привод")),
            comp("JRN1", kind::Journal),
            // Told apart by their descriptions: two journal parameters the
            // netlist holds alike are refused as several.
            comp("JPRM3", kind::JrnParam, {}, S(u"Напряжение")),
            comp("JPRM1", kind::JrnParam),
            comp("UST8", kind::Param, {}, QStringLiteral("J")),
        };
        n.TblOpisComponentAll[6].setPinNet(1, QStringLiteral("TXT_ALARM"));  // the journal's link to its group
        n.VendorName = QStringLiteral("ACME");
        n.ProductCode = QStringLiteral("PCH");
        n.VerNumber = 37000;
        n.VerDigits = 3;
        n.VerSubNumber = 2;

        ProjectModel& m = model();
        TParam ust5 = prm("UST5", "UST_4BYTE", 1, 5, 7, 0);
        ust5.LOWLIM = 1;
        ust5.DEFAULTSET = 5;
        ust5.FullName = S(u"Скорость");
        ust5.OFSHLP = QStringLiteral("Help;x");
        ust5.ADDRPAR = QStringLiteral("0x10");
        ust5.UNITRAZM = 1;
        TParam ust5hi = prm("UST5", "UST_4BYTE", 1, 6, 0, 0);
        ust5hi.HIGHLIM = 2;
        TParam ust2 = prm("UST2", "UST", 1, 2, 3 | (2u << 11), 1);
        ust2.HIGHLIM = 1000;
        ust2.DEFAULTSET = 50;
        ust2.ID = 7;
        ust2.VER = 65535;
        ust2.UNITRAZM = 1;
        ust2.FullName = S(u"Момент");
        TParam tek7 = prm("TEK7", "TEK", 2, 1, 12 | flg::VarPowUnit | (1u << 20) | (2u << 24), 2);
        tek7.HIGHLIM = 65535;
        tek7.ID = -1;
        tek7.SHORTNAME = 3;
        tek7.VER = 1;
        tek7.UNITRAZM = 7;
        tek7.FullName = S(u"Ток");
        TParam ust8 = prm("UST8", "UST", 1, 1, 14, 9);
        ust8.FullName = QStringLiteral("J");
        m.TblParam = {ust5, ust5hi, ust2, tek7, ust8};
        m.TblEdIzm = {TEdIzm{QStringLiteral("pc"), QStringLiteral("%")}, TEdIzm{QStringLiteral("V"), S(u"В")}};
        m.BaseNames = {TBaseName{QStringLiteral("Unom"), 380}};
        derivedTables().BasePrmList = {QStringLiteral("0105")};
        derivedTables().FunctTextList.clear();
        for (int i = 0; i < 16; ++i) derivedTables().FunctTextList << QStringLiteral("Func") + QString::number(i);
        funcOrder().ListFuncNum = {4};

        TGroup g;
        g.Name = S(u"Привод");
        g.HasComp = 1;
        g.Gr = 1;
        g.NUMFILE = 3;
        g.CompIndex = 5;
        g.Order = 0;
        TGroup refsOnly;  // built from parameter references: no lines
        refsOnly.Gr = 2;
        m.TblGroup = {g, refsOnly};

        TJrnRec r;
        r.Num = 1;
        r.Name = S(u"Аварии");
        r.CompIndex = 6;
        m.TblJrnRec = {r};
        TJrnPrm j3;
        j3.Name = QStringLiteral("JPRM3");
        j3.IDJRN = 1;
        j3.IDPRM = 2;
        j3.UNITRAZM = 1;
        j3.FLGPRM = 3 | (1u << 11) | flg::Journal;
        j3.FullName = S(u"Ток");
        j3.K = 0.5f;
        j3.CompIndex = 7;
        TJrnPrm j1;
        j1.Name = QStringLiteral("JPRM1");
        j1.IDJRN = 1;
        j1.IDPRM = 1;
        j1.UNITRAZM = 5;
        j1.FLGPRM = 3 | flg::Journal;
        j1.FullName = QStringLiteral("U");
        j1.K = 1.0f;
        j1.CompIndex = 8;
        m.TblJrnPrm = {j3, j1};
        m.SpezPrmRV57.ADR_WORK = {prmCode(1, 5), NoPrmCode};
        m.SpezPrmRV57.CountWork = 2;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
};

// `identity`: what the record says the component is, where it has no ID
// (' "VALUE" "…" "NUM" "…"').
QStringList adds(const char* compName, std::initializer_list<std::pair<const char*, QString>> attrs,
                 const QString& identity = QString()) {
    QStringList out;
    // Each after the value it replaces: none, the netlist had no such
    // attribute (a name's value text is the component's own, empty here).
    for (const auto& [a, v] : attrs)
        out << QStringLiteral(";# was \"") + QString::fromLatin1(compName) + QStringLiteral("\" \"") + QString::fromLatin1(a) +
                   (QString::fromLatin1(a).compare(u"VALUE", Qt::CaseInsensitive) == 0 ? QStringLiteral("\" \"\"")
                                                                                       : QStringLiteral("\"")) +
                   identity
            << QStringLiteral("CompAttrAdd \"") + QString::fromLatin1(compName) + QStringLiteral("\" \"") +
                   QString::fromLatin1(a) + QStringLiteral("\" \"") + v + QLatin1Char('"');
    return out;
}
QString line(const char* s) { return QString::fromUtf8(s); }

const QString Sep = QStringLiteral(";  ----------------------");

QStringList expectedPlain() {
    QStringList e;
    // Renames first, from the netlist's names: +60000, then setpoints and
    // current values numbered in their sorted order, the journal reference
    // after the setpoints.
    // Each first renaming after the identity of its component, as the
    // netlist gives it (the full name, ID, group and number; "" none).
    e << line(";# Movra ECO");
    e << line(";# id \"UST5\" \"VALUE\" \"Скорость\" \"ID\" \"\" \"IDGR\" \"1\" \"IDPRM\" \"4\"")
      << line("RefdesChange \"UST5\" \"UST60005\"")
      << line(";# id \"UST2\" \"VALUE\" \"\" \"ID\" \"\" \"IDGR\" \"\" \"IDPRM\" \"\"")
      << line("RefdesChange \"UST2\" \"UST60002\"")
      << line(";# id \"TEK7\" \"VALUE\" \"\" \"ID\" \"\" \"IDGR\" \"\" \"IDPRM\" \"\"")
      << line("RefdesChange \"TEK7\" \"TEK60007\"")
      << line(";# id \"UST8\" \"VALUE\" \"J\" \"ID\" \"\" \"IDGR\" \"\" \"IDPRM\" \"\"")
      << line("RefdesChange \"UST8\" \"UST60008\"");
    e << Sep << Sep;
    e << line("RefdesChange \"UST60005\" \"UST2\"") << line("RefdesChange \"UST60002\" \"UST1\"")
      << line("RefdesChange \"TEK60007\" \"TEK1\"") << line("RefdesChange \"UST60008\" \"UST3\"");
    e << Sep << Sep;
    // Parameters under their final names; without a build's own table the
    // component's attribute lines tell what differs (UST5's group and name
    // are the netlist's).
    e << line(";  UST2 ----------------------");
    e << adds("UST2", {{"LOWLIM", "1"}, {"HIGHLIM", "131072"}, {"DEFAULTSET", "5"}, {"ID", "0"}});
    e << line(";# was \"UST2\" \"IDPRM\" \"4\"") << line("CompAttrModify \"UST2\" \"IDPRM\" \"5\"");
    e << adds("UST2", {{"UNITRAZM", "1"}, {"OFSHLP", "Help;x"}, {"ADDRPAR", "0x10"}, {"SHORTNAME", "0"}, {"FLGPRM", "7"},
                       {"VER", "0"}, {"FORMAT", S(u"XX В")}, {"BASE", ""}, {"FUNC", "Func0"}});
    e << Sep << line(";  UST1 ----------------------");
    e << adds("UST1", {{"LOWLIM", "0"}, {"HIGHLIM", "1000"}, {"DEFAULTSET", "50"}, {"ID", "7"}, {"IDGR", "1"},
                       {"IDPRM", "2"}, {"UNITRAZM", "1"}, {"OFSHLP", ""}, {"ADDRPAR", ""}, {"SHORTNAME", "0"},
                       {"FLGPRM", "4099"}, {"VALUE", S(u"Момент")}, {"VER", "65535"}, {"FORMAT", S(u"XX_XX В")},
                       {"BASE", ""}, {"FUNC", "Func0"}});
    e << Sep << line(";  TEK1 ----------------------");
    e << adds("TEK1", {{"HIGHLIM", "65535"}, {"DEFAULTSET", "0"}, {"ID", "4294967295"}, {"IDGR", "2"}, {"IDPRM", "1"},
                       {"UNITRAZM", "7"}, {"OFSHLP", ""}, {"ADDRPAR", ""}, {"SHORTNAME", "3"}, {"FLGPRM", "35127308"},
                       {"VALUE", S(u"Ток")}, {"VER", "1"}, {"FORMAT", "YY ZZ"}, {"BASE", "Unom"}, {"FUNC", "Func2"}});
    e << Sep << line(";  UST3 ----------------------");
    e << adds("UST3", {{"LOWLIM", "0"}, {"HIGHLIM", "0"}, {"DEFAULTSET", "0"}, {"ID", "0"}, {"IDGR", "1"}, {"IDPRM", "1"},
                       {"UNITRAZM", "0"}, {"OFSHLP", ""}, {"ADDRPAR", ""}, {"SHORTNAME", "0"}, {"FLGPRM", "14"},
                       {"VER", "0"}, {"FORMAT", "XX %"}, {"BASE", ""}, {"FUNC", "Func0"}});
    e << Sep;
    // Function numbers.
    e << Sep << Sep << line(";# was \"U1\" \"NUM\" \"3\" \"ORIGINALNAME\" \"\" \"NUM\" \"3\"")
      << line("CompAttrModify \"U1\" \"NUM\" \"0\"");
    // Bases and identity (Producer and Version unchanged).
    e << adds("ATR1", {{"Base0_Val", "380"}, {"Base0_Prm", "0105"}, {"Product", "PCH"}, {"SubVersion", "2"}});
    // The group with a component; its name is the netlist's, its flags, help
    // and version the build's own without an attribute.
    // The group alone in its list keeps its place: no NUM line.
    // A component without an ID is recorded by what it is: of a group its
    // description and NUM, of a journal its description and the net on its
    // pin 1, of a journal parameter its description, journal and number, as
    // the netlist has them.
    e << adds("GRP1", {{"NUMFILE", "3"}}, S(u" \"VALUE\" \"Привод\" \"NUM\" \"\""));
    // The journal, the journal parameters' renames (sorted positions; JPRM1
    // keeps its name), then their attributes under the final names.
    e << adds("JRN1", {{"Value", S(u"Аварии")}}, line(" \"VALUE\" \"\" \"NET1\" \"TXT_ALARM\""));
    e << Sep << Sep << S(u";# id \"JPRM3\" \"VALUE\" \"Напряжение\" \"IDJRN\" \"\" \"IDPRM\" \"\"")
      << line("RefdesChange \"JPRM3\" \"JPRM60003\"");
    e << Sep << Sep << line("RefdesChange \"JPRM60003\" \"JPRM2\"");
    e << Sep;
    e << adds("JPRM1", {{"Value", "U"}, {"IDJRN", "1"}, {"IDPRM", "1"}, {"UNITRAZM", "5"}, {"FLGPRM", "268435459"},
                        {"K", "1,000"}, {"FORMAT", "XX"}},
                line(" \"VALUE\" \"\" \"IDJRN\" \"\" \"IDPRM\" \"\""));
    e << Sep;
    // JPRM2 is the netlist's JPRM3: the description it held is recorded.
    const QString jprm3 = S(u" \"VALUE\" \"Напряжение\" \"IDJRN\" \"\" \"IDPRM\" \"\"");
    e << S(u";# was \"JPRM2\" \"Value\" \"Напряжение\"") + jprm3 << S(u"CompAttrAdd \"JPRM2\" \"Value\" \"Ток\"");
    e << adds("JPRM2", {{"IDJRN", "1"}, {"IDPRM", "2"}, {"UNITRAZM", "1"}, {"FLGPRM", "268437507"}, {"K", "0,500"},
                        {"FORMAT", S(u"XX_X В")}},
              jprm3);
    e << Sep;
    // Special parameters: a code the build has as none (12771) without an
    // attribute gives no line; the work entry 12771 names no parameter.
    e << adds("ATR1", {{"ADR_Work0", "133"}});
    e << Sep;
    // The end line the build requires of the program's own file.
    e << line(";# end");
    return e;
}

// The writer's own file: the build applies every line of it; none is
// unknown, cut or on a missing component.
void expectOnlySchematicLines(const EcoCheck& check) {
    EXPECT_TRUE(check.refused.isEmpty()) << check.refused.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EcoFile, EverySectionOfASmallProject) {
    install();
    const QStringList got = BuildEcoLines(false);
    const QStringList want = expectedPlain();
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i;
    EXPECT_EQ(got.size(), want.size());
    // The build's check takes the file as it is (UST5 is a 32-bit setpoint),
    // the help text with its semicolon included.
    netlist().TblOpisComponentAll[0].originalName = QStringLiteral("UST_4BYTE");
    const EcoCheck own = checkEcoLines(got, QStringLiteral("drive.eco"));
    expectOnlySchematicLines(own);
    EXPECT_TRUE(own.damage.clean()) << own.damage.summary().toStdString();
    // The journal-parameter table is left sorted.
    EXPECT_EQ(model().TblJrnPrm[0].Name, QStringLiteral("JPRM1"));
    EXPECT_EQ(model().TblJrnPrm[1].Name, QStringLiteral("JPRM3"));
}

TEST_F(EcoFile, MultilingualVariantReadsTheNTablesAndDropsAddrPar) {
    install();
    ProjectModel& m = model();
    test::moveJournalsToMultilingual(m);
    QStringList want = expectedPlain();
    want.removeIf([](const QString& l) { return l.contains(QLatin1String("\"ADDRPAR\"")); });
    EXPECT_EQ(BuildEcoLines(true), want);
    EXPECT_EQ(m.TblJrnPrmN[0].Name, QStringLiteral("JPRM1"));
}

TEST_F(EcoFile, SpecialParametersOfProjectTypesFiveAndSix) {
    install();
    model().ProjectNastr.IndexProj = 5;
    model().SpezPrmU07.STATUSZURO = prmCode(2, 1);
    const QStringList got = BuildEcoLines(false);
    // Only the code that is not the build's own "none".
    EXPECT_FALSE(got.join(QLatin1Char('\n')).contains(QLatin1String("RECORDTYPELIST")));
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got[got.size() - 3], line("CompAttrAdd \"ATR1\" \"STATUSZURO\" \"257\""));
    EXPECT_EQ(got[got.size() - 2], Sep);  // an empty work list
    EXPECT_EQ(got.last(), ecoEndMark());
}

TEST_F(EcoFile, WithoutAttributeComponentSectionsSevenAndTwelveAreEmpty) {
    install();
    netlist().TblOpisComponentAll[3].KindComp = kind::Function;
    const QStringList got = BuildEcoLines(false);
    EXPECT_FALSE(got.join(QLatin1Char('\n')).contains(QLatin1String("\"ATR1\"")));
    EXPECT_EQ(got[got.size() - 2], Sep);
    EXPECT_EQ(got[got.size() - 3], line("CompAttrAdd \"JPRM2\" \"FORMAT\" \"XX_X В\""));
}

TEST_F(EcoFile, NamesWithoutANumericTailAreNotRenamed) {
    install();
    // The names are the netlist's.
    netlist().TblOpisComponentAll[1].compInst = QStringLiteral("USTX");
    netlist().TblOpisComponentAll[2].compInst = QStringLiteral("TEK7a");
    const QStringList got = BuildEcoLines(false);
    QStringList renames;
    for (const QString& l : got)
        if (l.startsWith(QLatin1String("RefdesChange")) && !l.contains(QLatin1String("JPRM"))) renames << l;
    // They still count in the sorted positions: UST5 is second, UST8 third.
    EXPECT_EQ(renames, (QStringList{line("RefdesChange \"UST5\" \"UST60005\""), line("RefdesChange \"UST8\" \"UST60008\""),
                                    line("RefdesChange \"UST60005\" \"UST2\""), line("RefdesChange \"UST60008\" \"UST3\"")}));
}

// "UST05" and "UST5" would both be UST60005: each temporary name is one no
// component has and no other renaming gives, and the build takes the file.
TEST_F(EcoFile, TwoParametersNeverShareATemporaryName) {
    install();
    netlist().TblOpisComponentAll[1].compInst = QStringLiteral("UST05");
    model().TblParam[2].Name = QStringLiteral("UST05");
    netlist().TblOpisComponentAll[8].compInst = QStringLiteral("JPRM03");  // beside JPRM3
    const QStringList got = BuildEcoLines(false);
    QStringList temporaries;
    for (const QString& l : got) {
        const EcoLine e = parseEcoLine(l);
        if (e.kind == EcoLine::Kind::Rename && e.fields[1].contains(QLatin1String("600"))) temporaries << e.fields[1];
    }
    EXPECT_EQ(temporaries, (QStringList{QStringLiteral("UST60005"), QStringLiteral("UST60006"), QStringLiteral("TEK60007"),
                                        QStringLiteral("UST60008"), QStringLiteral("JPRM60003"), QStringLiteral("JPRM60004")}));
    netlist().TblOpisComponentAll[0].originalName = QStringLiteral("UST_4BYTE");
    const EcoCheck c = checkEcoLines(got, QStringLiteral("drive.eco"));
    expectOnlySchematicLines(c);
    EXPECT_TRUE(c.damage.clean()) << c.damage.summary().toStdString();
}

// An attribute is written as the schematic holds it, or as the build reads
// it when the schematic has none: the maker is the netlist's PRODECER (the
// build reads no "Producer"), so the line taken in changes what the build
// reads; a base value the schematic spells in capitals is modified so.
TEST_F(EcoFile, AnAttributeIsSpelledAsTheNetlistReadsIt) {
    struct Case {
        QStringList atr1;
        QStringList want;
    };
    const Case cases[] = {
        {{QStringLiteral("\"PRODECER\" \"MERVA\""), QStringLiteral("\"BASE0_VAL\" \"100\"")},
         {line("CompAttrModify \"ATR1\" \"BASE0_VAL\" \"380\""), line("CompAttrModify \"ATR1\" \"PRODECER\" \"ACME\"")}},
        {{}, {line("CompAttrAdd \"ATR1\" \"Base0_Val\" \"380\""), line("CompAttrAdd \"ATR1\" \"PRODECER\" \"ACME\"")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.atr1.join(QLatin1Char(' ')).toStdString());
        install();
        netlist().TblOpisComponentAll[3].ListAttr = k.atr1;
        QStringList got;
        for (const QString& l : BuildEcoLines(false))
            if (l.startsWith(QLatin1String("Comp")) && l.contains(QLatin1String("\"ATR1\"")) &&
                (l.contains(QLatin1String("PROD"), Qt::CaseInsensitive) || l.contains(QLatin1String("0_VAL"), Qt::CaseInsensitive)) &&
                !l.contains(QLatin1String("Product")))
                got << l;
        EXPECT_EQ(got, k.want);
    }
}

// The value record before an attribute line: the name, the attribute, the
// value when there was one (an odd count of fields), then pairs saying what
// the component is. Files of earlier versions (no pairs, or only the ID)
// read as they did; a record with an empty key or an empty ID is no record.
TEST(EcoValueRecord, ReadsWhatTheComponentIsBesideTheValueAndEarlierForms) {
    using Pairs = QList<std::pair<QString, QString>>;
    struct Case {
        QString text;
        EcoMark::Kind kind;
        QStringList fields;
        QString id;
        Pairs identity;
    };
    const QString current = QStringLiteral(u"Текущие");
    const Case cases[] = {
        {QStringLiteral(";# was \"UST3\" \"HIGHLIM\""), EcoMark::Kind::Was, {"UST3", "HIGHLIM"}, {}, {}},
        {QStringLiteral(";# was \"UST3\" \"HIGHLIM\" \"800\" \"ID\" \"103\""), EcoMark::Kind::Was,
         {"UST3", "HIGHLIM", "800"}, "103", {}},
        {QStringLiteral(u";# was \"GRP2\" \"FLAGS\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""), EcoMark::Kind::Was,
         {"GRP2", "FLAGS"}, {}, {{"VALUE", current}, {"NUM", "2"}}},
        // A value that reads like a key is still the value: the count tells.
        {QStringLiteral(u";# was \"GRP2\" \"HELP\" \"VALUE\" \"VALUE\" \"Текущие\" \"NUM\" \"\""), EcoMark::Kind::Was,
         {"GRP2", "HELP", "VALUE"}, {}, {{"VALUE", current}, {"NUM", ""}}},
        {QStringLiteral(";# was \"UST3\" \"HIGHLIM\" \"800\" \"ID\" \"\""), EcoMark::Kind::None, {}, {}, {}},
        {QStringLiteral(";# was \"UST3\" \"HIGHLIM\" \"800\" \"\" \"5\""), EcoMark::Kind::None, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const EcoMark m = parseEcoMark(c.text);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.fields, c.fields);
        EXPECT_EQ(m.id, c.id);
        EXPECT_EQ(m.identity, c.identity);
    }
    EXPECT_EQ(ecoWasMark(QStringLiteral("GRP2"), QStringLiteral("FLAGS"), std::nullopt, QString(),
                         {{QStringLiteral("VALUE"), current}, {QStringLiteral("NUM"), QStringLiteral("2")}}),
              cases[2].text);
}

TEST(EcoValueForms, VersionAndIntegers) {
    EXPECT_EQ(ecoVersionText(37000, 3), QStringLiteral("37.000"));
    EXPECT_EQ(ecoVersionText(37, 0), QStringLiteral("37."));
    EXPECT_EQ(ecoVersionText(5, 3), QStringLiteral("0.005"));
    EXPECT_EQ(ecoIntText(std::uint32_t(-2)), QStringLiteral("4294967294"));
}

TEST_F(EcoFile, SaveDialogProposesTheNetlistNameAndWritesCp1251) {
    install();
    PultTreeChanged() = true;
    projectFileState().ProjectFileList = {QStringLiteral("Upper.NET"), QStringLiteral("sub/drive.net")};
    EXPECT_EQ(proposedEcoPath(), QDir(dir.path()).filePath(QStringLiteral("drive.eco")));
    projectFileState().ProjectFileList = {QStringLiteral("Upper.NET")};
    EXPECT_EQ(proposedEcoPath(), QDir(dir.path()).filePath(QStringLiteral("Test.eco")));

    // Cancelled: nothing written, the tree mark stays.
    EXPECT_FALSE(WriteEcoFile(false));
    EXPECT_TRUE(PultTreeChanged());
    EXPECT_EQ(model().TblJrnPrm[0].Name, QStringLiteral("JPRM3"));  // nothing collected, nothing sorted
    const auto rec = ui.dialogs.records();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].kind, QStringLiteral("saveFileName"));

    const QString path = dir.filePath(QStringLiteral("out"));  // the default extension is added
    ui.dialogs.queue(path);
    CreateProjectEcoFile();
    EXPECT_FALSE(PultTreeChanged());
    const QByteArray bytes = test::readAll(path + QStringLiteral(".eco"));
    EXPECT_EQ(fromCp1251(bytes).toStdString(), (expectedPlain().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString());
}

TEST_F(EcoFile, EmptyParameterTableAsksNothing) {
    EXPECT_FALSE(WriteEcoFile(false));
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(EcoFile, AValueWithADoubleQuoteIsRefusedNamingTheParameter) {
    install();
    model().TblParam[2].OFSHLP = QStringLiteral("say \"hi\"");
    ui.dialogs.queue(dir.filePath(QStringLiteral("x.eco")));
    EXPECT_FALSE(WriteEcoFile(false));
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    EXPECT_EQ(ui.dialogs.records()[1].text,
              S(u"ECO файл не создан: значение атрибута OFSHLP параметра UST1 содержит двойную кавычку."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.eco"))));
}

// Every text the writer writes reads back as it was, through the file, the
// build's check and the compiler's application of the lines; a text the file
// cannot carry is refused, naming it, and no file is written.
TEST_F(EcoFile, EveryTextWrittenReadsBackWhole) {
    const char16_t* const kept[] = {
        u"a;b", u";", u"; at the start", u"at the end;", u"  blanks at both ends  ", u"\ttab",
        u"Справка; с точкой с запятой", u"", u"'single' quotes", u"see RefdesChange \\ CompAttrAdd",
        u"ёЁ №5 «угловые» — €",
    };
    for (const char16_t* raw : kept) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(text.toStdString());
        install();
        model().TblParam[2].OFSHLP = text;
        model().TblParam[2].ADDRPAR = text;
        const QString path = dir.filePath(QStringLiteral("round.eco"));
        // The last text's file would hold a value this one does not carry over.
        QFile::remove(path);
        ui.dialogs.queue(path);
        ASSERT_TRUE(WriteEcoFile(false));
        QStringList lines;
        QString error;
        ASSERT_TRUE(readEcoFile(path, lines, &error)) << error.toStdString();
        netlist().TblOpisComponentAll[0].originalName = QStringLiteral("UST_4BYTE");
        const EcoCheck check = checkEcoLines(lines, path);
        expectOnlySchematicLines(check);
        EXPECT_TRUE(check.damage.clean()) << check.damage.summary().toStdString();
        // Applied to the netlist, UST2's attributes hold the texts, read as
        // the netlist's own attribute values are (blanks at the ends trimmed).
        applyEcoToNetlist(check.lines, path);
        const AttrLines& attrs = netlist().TblOpisComponentAll[1].ListAttr;
        EXPECT_EQ(GetAttrStr(QStringLiteral("OFSHLP"), attrs), text.trimmed());
        EXPECT_EQ(GetAttrStr(QStringLiteral("ADDRPAR"), attrs), text.trimmed());
        EXPECT_EQ(netlist().TblOpisComponentAll[1].compInst, QStringLiteral("UST1"));
    }

    const std::pair<const char16_t*, const char16_t*> refused[] = {
        {u"say \"hi\"", u"двойную кавычку"},
        {u"two\nlines", u"перевод строки"},
        {u"cr\rhere", u"перевод строки"},
        {u"Ω and ✓", u"знаки «Ω✓», которых нет в кодировке Windows-1251"},
    };
    for (const auto& [raw, fault] : refused) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(text.toStdString());
        install();
        ui.dialogs.clear();
        model().TblParam[2].OFSHLP = text;
        const QString path = dir.filePath(QStringLiteral("refused.eco"));
        ui.dialogs.queue(path);
        EXPECT_FALSE(WriteEcoFile(false));
        ASSERT_EQ(ui.dialogs.records().size(), 2u);
        EXPECT_EQ(ui.dialogs.records()[1].text,
                  QStringLiteral(u"ECO файл не создан: значение атрибута OFSHLP параметра UST1 содержит ") +
                      QString::fromUtf16(fault) + QLatin1Char('.'));
        EXPECT_FALSE(QFile::exists(path));
    }
    // A name is held to the same rule.
    install();
    ui.dialogs.clear();
    netlist().TblOpisComponentAll[1].compInst = QStringLiteral("UST\n2");
    ui.dialogs.queue(dir.filePath(QStringLiteral("refused.eco")));
    EXPECT_FALSE(WriteEcoFile(false));
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    EXPECT_EQ(ui.dialogs.records()[1].text, QStringLiteral(u"ECO файл не создан: имя UST\n2 содержит перевод строки."));
}

}  // namespace
}  // namespace movra

namespace movra {
namespace eco_check_test {

// The build's check of the project's ECO file, by mutation of a good one. The
// netlist: UST2 a 16-bit setpoint, UST5 a 32-bit one, GRP1 a group.
class EcoCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        auto component = [](const char* inst, const char* proto, std::uint8_t kind) {
            OpisComponent_type c;
            c.compInst = QString::fromLatin1(inst);
            c.originalName = QString::fromLatin1(proto);
            c.KindComp = kind;
            return c;
        };
        netlist().TblOpisComponentAll = {component("UST2", "UST", kind::Param),
                                         component("UST5", "UST_4BYTE", kind::Param),
                                         component("GRP1", "GRP", kind::Group),
                                         component("U1", "ADD", kind::Function),
                                         component("CONST1", "CONST", kind::Const)};
    }
    void TearDown() override { resetProjectSession(); }
    static EcoCheck check(const QStringList& lines) { return checkEcoLines(lines, QStringLiteral("/p/drive.eco")); }
};

// Each line a value the build applies: its number, the attribute's field, a
// value just past that field and one just inside it at the other end.
struct ValueLine {
    int number;  // 1-based line of kGood
    const char* place;
    const char* past;
    const char* inside;
};

const QStringList kGood = {
    QStringLiteral(";  UST2 ----------------------"),
    QStringLiteral("CompAttrModify \"UST2\" \"IDGR\" \"1\""),
    QStringLiteral("CompAttrModify \"UST2\" \"IDPRM\" \"2\""),
    QStringLiteral("CompAttrModify \"UST2\" \"UNITRAZM\" \"1\""),
    QStringLiteral("CompAttrModify \"UST2\" \"FLGPRM\" \"4099\"  ; the format word"),
    QStringLiteral("CompAttrAdd \"UST2\" \"SHORTNAME\" \"3\""),
    QStringLiteral("CompAttrModify \"UST2\" \"LOWLIM\" \"0\""),
    QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"65535\""),
    QStringLiteral("CompAttrModify \"UST2\" \"DEFAULTSET\" \"50\""),
    QStringLiteral("CompAttrModify \"UST5\" \"LOWLIM\" \"-1\""),
    QStringLiteral("CompAttrModify \"UST5\" \"HIGHLIM\" \"4294967295\""),
    QStringLiteral("CompAttrModify \"UST2\" \"OFSHLP\" \"\""),
    QStringLiteral("CompAttrModify \"GRP1\" \"FLAGS\" \"7\""),
    QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
    QStringLiteral("CompAttrModify \"UST60002\" \"VER\" \"60\""),
    QStringLiteral("RefdesChange \"UST60002\" \"UST2\""),
    QString(),
};

const ValueLine kValueLines[] = {
    {2, "UST2 IDGR", "256", "255"},
    {3, "UST2 IDPRM", "-1", "0"},
    {4, "UST2 UNITRAZM", "65536", "0"},
    {5, "UST2 FLGPRM", "4294967296", "0"},
    {6, "UST2 SHORTNAME", "-1", "4294967295"},
    // A 16-bit limit takes a value written signed or unsigned, as the netlist does.
    {7, "UST2 LOWLIM", "-32769", "-100"},
    {8, "UST2 HIGHLIM", "70000", "-32768"},
    {9, "UST2 DEFAULTSET", "65536", "65535"},
    {10, "UST5 LOWLIM", "-2147483649", "-2147483648"},
    {11, "UST5 HIGHLIM", "99999999999", "0"},
    {11, "UST5 HIGHLIM", "$FFFFFFFFFFFFFFFF", "$FFFFFFFF"},  // 64 bits of hex are not -1
    {15, "UST60002 VER", "65536", "1"},
};

// The line with its value (the last quoted field) replaced.
QString withValue(const QString& line, const QString& value) {
    const qsizetype end = line.lastIndexOf(QLatin1Char('"'));
    const qsizetype start = line.lastIndexOf(QLatin1Char('"'), end - 1);
    return line.left(start + 1) + value + line.mid(end);
}

TEST_F(EcoCheckTest, AGoodFileAndTheWritersOwnFileGiveNothing) {
    const EcoCheck good = check(kGood);
    // Every line is applied, the group's too.
    EXPECT_TRUE(good.refused.isEmpty()) << good.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(good.damage.clean()) << good.damage.summary().toStdString();
    // Values inside their fields at the other end are good too.
    for (const ValueLine& v : kValueLines) {
        QStringList lines = kGood;
        lines[v.number - 1] = withValue(lines[v.number - 1], QString::fromLatin1(v.inside));
        EXPECT_TRUE(check(lines).damage.clean()) << v.place << " " << v.inside;
    }
    // A group's number is checked too, naming the file's line, not the netlist.
    QStringList group = kGood;
    group[12] = withValue(group[12], QStringLiteral("abc"));
    const EcoCheck bad = check(group);
    ASSERT_EQ(bad.damage.size(), 1u);
    EXPECT_EQ(bad.damage.damages()[0].place, QStringLiteral(u"строка 13: GRP1 FLAGS"));
}

TEST_F(EcoCheckTest, EveryValueNotANumberOrPastItsFieldIsDamageNamingLineAndPlace) {
    for (const ValueLine& v : kValueLines) {
        const std::pair<const char*, FieldFault> mutations[] = {{"abc", FieldFault::NotANumber},
                                                                {"1200.5", FieldFault::NotANumber},
                                                                {"", FieldFault::NotANumber},
                                                                {"12 34", FieldFault::NotANumber},
                                                                {v.past, FieldFault::OutOfRange}};
        for (const auto& [value, fault] : mutations) {
            QStringList lines = kGood;
            lines[v.number - 1] = withValue(lines[v.number - 1], QString::fromLatin1(value));
            const EcoCheck c = check(lines);
            SCOPED_TRACE(std::string(v.place) + " = \"" + value + "\"");
            EXPECT_TRUE(c.refused.isEmpty());
            ASSERT_EQ(c.damage.size(), 1u);
            const FieldDamage& d = c.damage.damages()[0];
            EXPECT_EQ(d.place, QStringLiteral(u"строка %1: %2").arg(v.number).arg(QString::fromLatin1(v.place)));
            EXPECT_EQ(d.value, QString::fromLatin1(value));
            EXPECT_EQ(d.fault, fault);
            EXPECT_EQ(d.file, QStringLiteral("/p/drive.eco"));
        }
    }
}

TEST_F(EcoCheckTest, EveryLineNotAppliedIsToldWithItsNumberAndReason) {
    const QString head = QStringLiteral(u"Файл drive.eco: строка %1: ");
    for (qsizetype k = 0; k < kGood.size(); ++k) {
        const QString& good = kGood[k];
        if (!good.contains(QLatin1Char('"'))) continue;
        const int n = int(k) + 1;
        SCOPED_TRACE(good.toStdString());
        // A misspelt command.
        QStringList misspelt = kGood;
        misspelt[k] = QString(good).replace(QStringLiteral("CompAttr"), QStringLiteral("CompAtr"))
                          .replace(QStringLiteral("RefdesChange"), QStringLiteral("RefdesChang"));
        // The line refused for line n.
        const auto toldFor = [&](const EcoCheck& c) {
            for (const QString& t : c.refused)
                if (t.startsWith(head.arg(n))) return t;
            return QString();
        };
        EcoCheck c = check(misspelt);
        EXPECT_TRUE(toldFor(c).startsWith(head.arg(n) + QStringLiteral(u"неизвестная команда: "))) << toldFor(c).toStdString();
        // Text beside the command, a field too many, or the next line run
        // into this one: not a line the writer makes, never applied.
        const QString next = k + 1 < kGood.size() ? kGood[k + 1] : QString();
        const std::pair<QString, QString> strays[] = {
            {QStringLiteral("x ") + good, QStringLiteral("x")},
            {good.left(good.lastIndexOf(QLatin1Char('"')) + 1) + QStringLiteral(" x"), QStringLiteral("x")},
            {good.left(good.lastIndexOf(QLatin1Char('"')) + 1) + QStringLiteral(" \"x\""), QStringLiteral("\"x\"")},
            {QString(good).replace(QStringLiteral("CompAttrAdd"), QStringLiteral("CompAttrAdd CompAttrAdd")),
             QStringLiteral("CompAttrAdd")},
        };
        for (const auto& [line, stray] : strays) {
            if (line == good) continue;
            QStringList lines = kGood;
            lines[k] = line;
            c = check(lines);
            EXPECT_EQ(toldFor(c), head.arg(n) + QStringLiteral(u"лишний текст «%1» в строке команды: %2")
                                                    .arg(stray, parseEcoLine(line).text));
            EXPECT_TRUE(c.damage.clean()) << line.toStdString();
        }
        if (!good.contains(QLatin1Char(';')) &&
            (next.startsWith(QStringLiteral("Comp")) || next.startsWith(QStringLiteral("Refdes")))) {
            QStringList joined = kGood;
            joined[k] = good + QLatin1Char(' ') + next;
            joined.removeAt(k + 1);
            EXPECT_TRUE(toldFor(check(joined)).startsWith(head.arg(n) + QStringLiteral(u"лишний текст «")))
                << joined[k].toStdString();
        }
        // The line cut before its last field ends: damage, the file lost
        // what followed.
        QStringList cut = kGood;
        cut[k] = good.left(good.lastIndexOf(QLatin1Char('"')));
        c = check(cut);
        ASSERT_EQ(c.damage.size(), 1u);
        EXPECT_EQ(c.damage.damages()[0].place, QStringLiteral(u"строка %1").arg(n));
        EXPECT_EQ(c.damage.damages()[0].value, cut[k].trimmed());
        // A component the netlist lacks.
        QStringList unknown = kGood;
        const qsizetype open = good.indexOf(QLatin1Char('"'));
        const qsizetype close = good.indexOf(QLatin1Char('"'), open + 1);
        unknown[k] = good.left(open + 1) + QStringLiteral("UST99") + good.mid(close);
        c = check(unknown);
        EXPECT_EQ(toldFor(c), head.arg(n) + QStringLiteral(u"компонент UST99 не найден"));
    }
}

// Every line on a component the netlist has is applied: a function's
// number, a constant's value, a renaming of a block. A renaming to a name
// another component has then is refused, and so is an attribute a
// parameter's kind does not have (a misspelt one: it would change nothing);
// the number of a parameter's ID or VER that does not fit is damage naming
// the line.
TEST_F(EcoCheckTest, LinesOnEveryComponentAreAppliedOrRefusedNamingTheLine) {
    const char* const appended[] = {
        "CompAttrModify \"U1\" \"NUM\" \"5\"",
        "CompAttrModify \"CONST1\" \"VALUE\" \"abc\"",  "RefdesChange \"U1\" \"U7\"",
        "CompAttrModify \"U7\" \"NUM\" \"5\"",
    };
    QStringList lines = kGood;
    for (const char* a : appended) lines << QString::fromLatin1(a);
    EcoCheck c = check(lines);
    EXPECT_TRUE(c.damage.clean()) << c.damage.summary().toStdString();
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();

    lines = kGood;
    lines << QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIMX\" \"abc\"");
    c = check(lines);
    ASSERT_EQ(c.refused.size(), 1) << c.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.refused[0].startsWith(QStringLiteral(u"Файл drive.eco: строка %1: «CompAttrModify \"UST2\" \"HIGHLIMX\" "
                                                       u"\"abc\"»: атрибут HIGHLIMX у компонента UST2 сборка не читает")
                                            .arg(kGood.size() + 1)))
        << c.refused[0].toStdString();

    lines = kGood;
    lines << QStringLiteral("RefdesChange \"U1\" \"GRP1\"") << QStringLiteral("CompAttrModify \"UST2\" \"ID\" \"abc\"")
          << QStringLiteral("CompAttrModify \"UST5\" \"VER\" \"70000\"");
    c = check(lines);
    EXPECT_EQ(c.refused, QStringList{QStringLiteral(u"Файл drive.eco: строка %1: компонент U1 не переименован: имя GRP1 "
                                                    u"уже есть у другого компонента")
                                         .arg(kGood.size() + 1)});
    ASSERT_EQ(c.damage.size(), 2u);
    EXPECT_EQ(c.damage.damages()[0].place, QStringLiteral(u"строка %1: UST2 ID").arg(kGood.size() + 2));
    EXPECT_EQ(c.damage.damages()[1].place, QStringLiteral(u"строка %1: UST5 VER").arg(kGood.size() + 3));
}

// A file the schematic has taken in: the netlist already holds its values
// under the new names; applied again, the renamings would move them. Refused,
// saying to take the file out of the project.
// A line for a group is applied to the group its record describes
// (description and NUM), whatever name the schematic gives it now: followed
// to the one group that is it whole (the file's own NUM and description
// count, as the schematic may have taken those lines in); kept on the named
// group when only its NUM changed and no other group has the description or
// NUM the file records or sets; never kept by its NUM alone (a place in the
// order, which a reordering gives another group); refused naming the
// candidates otherwise. A record of an earlier version, without the pairs,
// leaves the line on the name. Journal parameters (description, IDJRN,
// IDPRM) and journal records (description, pin-1 net) alike: two journals of
// one description are told apart by their net, or refused as several.
TEST_F(EcoCheckTest, AGroupLineGoesToTheGroupItsRecordDescribes) {
    auto group = [](const char* inst, const QString& text, const char* num) {
        OpisComponent_type c;
        c.compInst = QString::fromLatin1(inst);
        c.originalName = QStringLiteral("GRP");
        c.KindComp = kind::Group;
        c.compValue = CountedText(text);
        c.ListAttr = QStringList{QStringLiteral("\"NUM\" \"%1\"").arg(QLatin1String(num))};
        return c;
    };
    const QString a = QStringLiteral(u"Уставки"), b = QStringLiteral(u"Текущие");
    const QStringList file = {
        QStringLiteral(u";# was \"GRP1\" \"NUM\" \"1\" \"VALUE\" \"Уставки\" \"NUM\" \"1\""),
        QStringLiteral("CompAttrModify \"GRP1\" \"NUM\" \"2\""),
        QStringLiteral(u";# was \"GRP2\" \"NUM\" \"2\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral("CompAttrModify \"GRP2\" \"NUM\" \"1\""),
    };
    // Lines that set no NUM of their own.
    const QStringList flags = {
        QStringLiteral(u";# was \"GRP1\" \"FLAGS\" \"VALUE\" \"Уставки\" \"NUM\" \"1\""),
        QStringLiteral("CompAttrAdd \"GRP1\" \"FLAGS\" \"27\""),
        QStringLiteral(u";# was \"GRP2\" \"FLAGS\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral("CompAttrAdd \"GRP2\" \"FLAGS\" \"27\""),
    };
    QStringList oldFile = file;
    oldFile[0] = QStringLiteral(";# was \"GRP1\" \"NUM\" \"1\"");
    oldFile[2] = QStringLiteral(";# was \"GRP2\" \"NUM\" \"2\"");
    // The tree's two edits of «Текущие»: a new description and its kind.
    const QStringList described = {
        QStringLiteral(u";# was \"GRP2\" \"Value\" \"Текущие\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral(u"CompAttrModify \"GRP2\" \"Value\" \"Текущие значения\""),
        QStringLiteral(u";# was \"GRP2\" \"FLAGS\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral("CompAttrAdd \"GRP2\" \"FLAGS\" \"27\""),
    };
    // A tree edit that gives each group the other's description and place.
    const QStringList traded = {
        QStringLiteral(u";# was \"GRP1\" \"Value\" \"Уставки\" \"VALUE\" \"Уставки\" \"NUM\" \"1\""),
        QStringLiteral(u"CompAttrModify \"GRP1\" \"Value\" \"Текущие\""),
        QStringLiteral(u";# was \"GRP1\" \"NUM\" \"1\" \"VALUE\" \"Уставки\" \"NUM\" \"1\""),
        QStringLiteral("CompAttrModify \"GRP1\" \"NUM\" \"2\""),
        QStringLiteral(u";# was \"GRP2\" \"Value\" \"Текущие\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral(u"CompAttrModify \"GRP2\" \"Value\" \"Уставки\""),
        QStringLiteral(u";# was \"GRP2\" \"NUM\" \"2\" \"VALUE\" \"Текущие\" \"NUM\" \"2\""),
        QStringLiteral("CompAttrModify \"GRP2\" \"NUM\" \"1\""),
    };
    auto jprm = [](const char* inst, const QString& text, const char* idprm) {
        return comp(inst, kind::JrnParam,
                    {QStringLiteral("\"IDJRN\" \"1\""), QStringLiteral("\"IDPRM\" \"%1\"").arg(QLatin1String(idprm)),
                     QStringLiteral("\"K\" \"1\"")},
                    text);
    };
    const QString starts = QStringLiteral(u"Счетчик пусков"), sum = QStringLiteral(u"Сумма при пуске");
    const QStringList coefficient = {
        QStringLiteral(u";# was \"JPRM2\" \"Value\" \"Счетчик пусков\" \"VALUE\" \"Счетчик пусков\" \"IDJRN\" \"1\" "
                       u"\"IDPRM\" \"2\""),
        QStringLiteral(u"CompAttrModify \"JPRM2\" \"Value\" \"Пуски\""),
        QStringLiteral(u";# was \"JPRM2\" \"K\" \"1\" \"VALUE\" \"Счетчик пусков\" \"IDJRN\" \"1\" \"IDPRM\" \"2\""),
        QStringLiteral("CompAttrModify \"JPRM2\" \"K\" \"2\""),
    };
    auto jrn = [](const char* inst, const char* net) {
        OpisComponent_type c = comp(inst, kind::Journal, {QStringLiteral("\"FLAGS\" \"7\"")}, QStringLiteral(u"Журнал пусков"));
        c.setPinNet(1, QString::fromLatin1(net));
        return c;
    };
    // The journal's edit as an earlier version recorded it (its description
    // alone), then as written now (with the net of its pin 1).
    const QStringList journal = {
        QStringLiteral(u";# was \"JRN1\" \"FLAGS\" \"7\" \"VALUE\" \"Журнал пусков\""),
        QStringLiteral("CompAttrModify \"JRN1\" \"FLAGS\" \"6\""),
        QStringLiteral(u";# was \"JRN1\" \"FLAGS\" \"7\" \"VALUE\" \"Журнал пусков\" \"NET1\" \"TXT_GRP2\""),
        QStringLiteral("CompAttrModify \"JRN1\" \"FLAGS\" \"6\""),
    };
    const QString twoJournals = QStringLiteral(u"журналов с этим описанием в схеме несколько: «Журнал пусков» (JRN1), "
                                               u"«Журнал пусков» (JRN2), а имя цепи вывода 1 схема меняет свободно");
    struct Case {
        const char* name;
        std::vector<OpisComponent_type> groups;  // components 5, 6 (groups, or journals, or their parameters)
        const QStringList* lines;
        int line2, line4;  // the component each NUM line reaches (-1: refused)
        QString refusal;   // part of the refusal of line 4
        QString note = {};  // part of the notes (none: no note)
    };
    const Case cases[] = {
        {"as written", {group("GRP1", a, "1"), group("GRP2", b, "2")}, &file, 5, 6, {}},
        {"taken in", {group("GRP1", a, "2"), group("GRP2", b, "1")}, &file, 5, 6, {}},
        {"names swapped", {group("GRP2", a, "1"), group("GRP1", b, "2")}, &file, 5, 6, {}},
        {"taken in, then names swapped", {group("GRP2", a, "2"), group("GRP1", b, "1")}, &file, 5, 6, {}},
        // Kept by its NUM alone while GRP1 holds the NUM the file gives it.
        {"description changed", {group("GRP1", a, "1"), group("GRP2", b + QStringLiteral(" X"), "2")}, &file, 5, -1,
         QStringLiteral(u"строка 4: «CompAttrModify \"GRP2\" \"NUM\" \"1\"» написана для «Текущие» (NUM 2), а GRP2 в "
                        u"схеме — «Текущие X» (NUM 2); целиком таким компонента в схеме нет, но его описание или номера "
                        u"(как записаны или как их задает сам файл) есть у нескольких: GRP1 — «Уставки» (NUM 1), GRP2 — "
                        u"«Текущие X» (NUM 2)")},
        {"description changed, nothing else recorded", {group("GRP1", a, "1"), group("GRP2", b + QStringLiteral(" X"), "2")},
         &flags, 5, -1, QStringLiteral(u"компонента с этим описанием и номерами в схеме нет")},
        // The schematic took in the new description, then put that group
        // first by names and NUMs: GRP2 keeps only the NUM, GRP1 has the
        // description the file gives.
        {"description taken in, then names and NUMs swapped",
         {group("GRP2", a, "2"), group("GRP1", QStringLiteral(u"Текущие значения"), "1")}, &described, -1, -1,
         QStringLiteral(u"строка 4: «CompAttrAdd \"GRP2\" \"FLAGS\" \"27\"» написана для «Текущие» (NUM 2), а GRP2 в "
                        u"схеме — «Уставки» (NUM 2); целиком таким компонента в схеме нет, но его описание или номера (как "
                        u"записаны или как их задает сам файл) есть у нескольких: GRP2 — «Уставки» (NUM 2), GRP1 — "
                        u"«Текущие значения» (NUM 1)")},
        // Swapped, NUMs kept by name, one redescribed: only the NUM says
        // GRP2, which proves nothing.
        {"swapped, NUMs kept, one redescribed", {group("GRP2", a, "2"), group("GRP1", QStringLiteral(u"Текущие значения"), "1")},
         &flags, -1, -1,
         QStringLiteral(u"строка 4: «CompAttrAdd \"GRP2\" \"FLAGS\" \"27\"» написана для «Текущие» (NUM 2), а GRP2 в "
                        u"схеме — «Уставки» (NUM 2); компонента с этим описанием и номерами в схеме нет")},
        // Each group holds what the other's lines set: the named one, as
        // recorded, is it; taken in (or swapped after), which is meant
        // nothing tells.
        {"descriptions and NUMs traded, as written", {group("GRP1", a, "1"), group("GRP2", b, "2")}, &traded, 5, 5, {}},
        {"descriptions and NUMs traded, taken in", {group("GRP1", b, "2"), group("GRP2", a, "1")}, &traded, -1, -1,
         QStringLiteral(u"строка 4: «CompAttrModify \"GRP1\" \"NUM\" \"2\"» написана для «Уставки» (NUM 1), а GRP1 в "
                        u"схеме — «Текущие» (NUM 2); таких компонентов в схеме несколько: «Текущие» (GRP1), «Уставки» "
                        u"(GRP2)")},
        {"journal parameter as written", {jprm("JPRM2", starts, "2"), jprm("JPRM1", sum, "1")}, &coefficient, 5, 5, {}},
        // The new description taken in, then put first by name and IDPRM:
        // the coefficient must not land on «Сумма при пуске».
        {"journal parameter described, then swapped", {jprm("JPRM2", sum, "2"), jprm("JPRM1", QStringLiteral(u"Пуски"), "1")},
         &coefficient, -1, -1,
         QStringLiteral(u"строка 4: «CompAttrModify \"JPRM2\" \"K\" \"2\"» написана для «Счетчик пусков» (IDJRN 1, "
                        u"IDPRM 2), а JPRM2 в схеме — «Сумма при пуске» (IDJRN 1, IDPRM 2); целиком таким компонента в "
                        u"схеме нет")},
        {"journal parameter renumbered by name", {jprm("JPRM2", sum, "2"), jprm("JPRM1", starts, "1")}, &coefficient, -1, -1,
         QStringLiteral(u"целиком таким компонента в схеме нет")},
        // Two journals of one description: the named one as the file
        // recorded it, net and all, keeps the line (the program's own line
        // for one of them, nothing changed; an earlier record without the
        // net is refused); otherwise neither record tells
        // them apart, since the schematic renames nets at will (the net of
        // pin 1 moving to the other journal's name must not move the edit).
        {"two journals of one description", {jrn("JRN1", "TXT_GRP2"), jrn("JRN2", "TXT_GRP1")}, &journal, -1, 5,
         twoJournals},
        {"two journals of one description, swapped", {jrn("JRN1", "TXT_GRP1"), jrn("JRN2", "TXT_GRP2")}, &journal, -1, -1,
         twoJournals},
        {"two journals of one description, nets renamed", {jrn("JRN1", "TXT_GRP3"), jrn("JRN2", "TXT_GRP2")}, &journal, -1,
         -1, twoJournals},
        // One journal of the description: a renamed net keeps it, told; the
        // same holds where the schematic deleted the journal the file was
        // written for and gave its name to another one, which the note
        // names.
        {"one journal, net renamed", {jrn("JRN1", "TXT_GRP1"), group("GRP2", b, "2")}, &journal, 5, 5, {},
         QStringLiteral(u"строка 4: «CompAttrModify \"JRN1\" \"FLAGS\" \"6\"» написана для «Журнал пусков» (вывод 1 на "
                        u"цепи TXT_GRP2), а JRN1 в схеме — «Журнал пусков» (вывод 1 на цепи TXT_GRP1); другого журнала с "
                        u"этим описанием в схеме нет")},
        // The named journal gone: the one left of the description is it
        // only on the recorded net too.
        // (The earlier record, with no net, does not follow.)
        {"journal renamed", {jrn("JRN2", "TXT_GRP2"), group("GRP2", b, "2")}, &journal, -1, 5,
         QStringLiteral(u"строка 2: «CompAttrModify \"JRN1\" \"FLAGS\" \"6\"» написана для «Журнал пусков», а "
                        u"компонента JRN1 в схеме нет; журнал с этим описанием в схеме один — «Журнал пусков» (JRN2)"),
         QStringLiteral(u"а компонента JRN1 в схеме нет; этот компонент теперь называется JRN2")},
        {"journal removed, another on another net", {jrn("JRN2", "TXT_GRP1"), group("GRP2", b, "2")}, &journal, -1, -1,
         QStringLiteral(u"а компонента JRN1 в схеме нет; журнал с этим описанием в схеме один — «Журнал пусков» (JRN2)")},
        {"names swapped and one redescribed", {group("GRP2", a, "1"), group("GRP1", b + QStringLiteral(" X"), "2")},
         &file, 5, -1,
         QStringLiteral(u"строка 4: «CompAttrModify \"GRP2\" \"NUM\" \"1\"» написана для «Текущие» (NUM 2), а GRP2 в "
                        u"схеме — «Уставки» (NUM 1); компонента с этим описанием и номерами в схеме нет")},
        {"group removed", {group("GRP1", a, "1"), group("GRP9", b, "9")}, &file, 5, -1,
         QStringLiteral(u"строка 4: «CompAttrModify \"GRP2\" \"NUM\" \"1\"» написана для «Текущие» (NUM 2), а "
                        u"компонента GRP2 в схеме нет")},
        {"old record, names swapped", {group("GRP2", a, "1"), group("GRP1", b, "2")}, &oldFile, 6, 5, {}},
        // Each group's NUM is on the other: the description and the NUM
        // point at two groups.
        {"names swapped, NUMs kept", {group("GRP2", a, "2"), group("GRP1", b, "1")}, &flags, -1, -1,
         QStringLiteral(u"строка 4: «CompAttrAdd \"GRP2\" \"FLAGS\" \"27\"» написана для «Текущие» (NUM 2), а GRP2 в "
                        u"схеме — «Уставки» (NUM 2); целиком таким компонента в схеме нет, но его описание или номера "
                        u"(как записаны или как их задает сам файл) есть у нескольких: GRP2 — «Уставки» (NUM 2), GRP1 — "
                        u"«Текущие» (NUM 1)")},
    };
    netlist().TblOpisComponentAll[2].compInst = QStringLiteral("GRP0");  // the fixture's own group, out of the way
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& comps = netlist().TblOpisComponentAll;
        comps.resize(5);
        comps.insert(comps.end(), c.groups.begin(), c.groups.end());
        const EcoCheck got = check(*c.lines);
        EXPECT_EQ(got.lines[1].comp, c.line2);
        EXPECT_EQ(got.lines[3].comp, c.line4);
        const QString refused = got.refused.join(QLatin1Char('\n'));
        if (c.refusal.isEmpty()) EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        else EXPECT_TRUE(refused.contains(c.refusal)) << refused.toStdString();
        const QString notes = got.notes.join(QLatin1Char('\n'));
        if (c.note.isEmpty()) EXPECT_FALSE(notes.contains(QStringLiteral(u"журнал"))) << notes.toStdString();
        else EXPECT_TRUE(notes.contains(c.note)) << notes.toStdString();
    }
}

TEST_F(EcoCheckTest, AFileTheSchematicHasTakenInIsRefused) {
    netlist().TblOpisComponentAll[0].ListAttr = QStringList{QStringLiteral("\"HIGHLIM\" \"900\"")};
    const QStringList taken = {QStringLiteral("RefdesChange \"UST5\" \"UST60005\""),
                               QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
                               QStringLiteral("RefdesChange \"UST60005\" \"UST2\""),
                               QStringLiteral("RefdesChange \"UST60002\" \"UST5\""),
                               QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"900\"")};
    const EcoCheck c = check(taken);
    EXPECT_FALSE(c.refused.isEmpty());
    EXPECT_FALSE(c.verdict.isEmpty());
    // Not taken in (UST5's value differs): its renamings still carry no
    // identity, and are never applied on a guess.
    netlist().TblOpisComponentAll[0].ListAttr = QStringList{QStringLiteral("\"HIGHLIM\" \"1000\"")};
    EXPECT_FALSE(check(taken).verdict.isEmpty());
}

// An older file (no header, no identity lines), or one whose identity lines
// were removed, with renamings that give a component a name another
// component holds: whether the schematic has done them cannot be told from
// the file, and applied again they would swap parameters. Refused whole,
// taken in or not, naming the file and the lines; an older file whose
// renamings swap nothing, or that renames nothing, is applied as before.
TEST_F(EcoCheckTest, AnOlderFilesSwappingRenamingsAreRefusedAsUncheckable) {
    const QStringList swap = {QStringLiteral("RefdesChange \"UST5\" \"UST60005\""),
                              QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
                              QString(),
                              QStringLiteral("RefdesChange \"UST60005\" \"UST2\""),
                              QStringLiteral("RefdesChange \"UST60002\" \"UST5\""),
                              QStringLiteral("CompAttrAdd \"UST5\" \"OFSHLP\" \"help\""),
                              QString()};
    struct Case {
        const char* what;
        QStringList lines;
        const char* why;
    };
    QStringList own = QStringList{QStringLiteral("; my note"), ecoHeaderMark()} + swap;
    own.insert(own.size() - 1, ecoEndMark());
    const Case cases[] = {
        {"older file", swap, "Файл записан прежней версией программы"},
        {"identity lines removed", own, "Перед этими строками нет строки «;# id»"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const EcoCheck c = check(k.lines);
        const int first = k.lines.indexOf(swap[0]) + 1;
        EXPECT_TRUE(c.verdict.startsWith(QStringLiteral(u"ECO файл drive.eco: его переименования нельзя проверить по "
                                                        u"схеме: строка %1 «RefdesChange \"UST5\" \"UST60005\"»: "
                                                        u"компонент UST5 получил бы имя UST2, которое в схеме носит "
                                                        u"другой компонент ()")
                                             .arg(first)))
            << c.verdict.toStdString();
        EXPECT_TRUE(c.verdict.contains(QString::fromUtf8(k.why))) << c.verdict.toStdString();
        EXPECT_TRUE(c.verdict.contains(QStringLiteral(u"исключите его из проекта"))) << c.verdict.toStdString();
        EXPECT_EQ(c.refused.size(), 2);
    }
    // Renamings that swap nothing: to a free name, and there and back.
    QStringList free = kGood;
    free.insert(free.size() - 1, QStringLiteral("RefdesChange \"U1\" \"U7\""));
    const EcoCheck c = check(free);
    EXPECT_TRUE(c.verdict.isEmpty()) << c.verdict.toStdString();
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
}

// A file cut mid-line lost the lines after the cut: the build must not go on
// without them. The program ends every line it writes, so a last line
// without its line end, a whole command or a comment, is where it was cut.
TEST_F(EcoCheckTest, AFileCutMidLineIsDamage) {
    const QString whole = QStringLiteral("CompAttrModify \"UST2\" \"DEFAULTSET\" \"12\"");
    struct Case {
        QString last;
        bool ended;
        bool damage;
    };
    const Case cases[] = {
        {QStringLiteral("CompAttrModify \"UST5\" \"DEFAULTSET\" \""), false, true},
        {QStringLiteral("CompAttrModify \"UST5\" \"DEFAULTSET\" \""), true, true},
        {QStringLiteral("CompAttrModify \"UST5\" \"DEFAU"), false, true},
        {QStringLiteral("CompAttrMo"), false, true},
        {QStringLiteral("RefdesChange \"UST2"), false, true},
        {QStringLiteral("CompAttrMo"), true, false},  // a whole line: an unknown command, refused
        {whole, false, true},
        {QStringLiteral(";  a comment cut sho"), false, true},
        {whole, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.last.toStdString() + (k.ended ? " (ended)" : ""));
        QStringList lines = kGood.mid(0, 10);
        lines << k.last;
        const EcoCheck c = checkEcoLines(lines, QStringLiteral("/p/drive.eco"), k.ended);
        if (!k.damage) {
            EXPECT_TRUE(c.damage.clean()) << c.damage.summary().toStdString();
            continue;
        }
        ASSERT_EQ(c.damage.size(), 1u);
        EXPECT_EQ(c.damage.damages()[0].message(),
                  QStringLiteral(u"Файл drive.eco: строка 11 = \"%1\": недопустимо (строка оборвана, файл обрезан или "
                                 u"поврежден)")
                      .arg(k.last));
    }
}

// The program's own file starts with its header line and ends with its end
// line: one cut at a line end elsewhere lacks the end, and is damage; lines
// after the end are refused. A file without the header (written before the
// program wrote one) is taken as it stands.
TEST_F(EcoCheckTest, TheProgramsOwnFileMustEndWithItsEndLine) {
    QStringList own = QStringList{ecoHeaderMark()} + kGood.mid(0, kGood.size() - 1);
    own << ecoEndMark() << QString();
    EcoCheck c = check(own);
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.damage.clean()) << c.damage.summary().toStdString();
    for (const qsizetype cutAt : {qsizetype(2), qsizetype(9), own.size() - 2}) {
        SCOPED_TRACE(cutAt);
        c = check(own.mid(0, cutAt) << QString());
        ASSERT_EQ(c.damage.size(), 1u);
        EXPECT_TRUE(c.damage.damages()[0].message().contains(QStringLiteral(u"нет последней строки «;# end»")))
            << c.damage.damages()[0].message().toStdString();
        // The same lines without the header: an older file, applied as before.
        QStringList old = own.mid(1, cutAt - 1);
        old << QString();
        if (cutAt < 15) EXPECT_TRUE(check(old).damage.clean()) << check(old).damage.summary().toStdString();
    }
    // A note the user put above the header keeps the file the program's: cut,
    // it lacks its end line all the same.
    QStringList noted = QStringList{QStringLiteral("; my note"), QString()} + own.mid(0, 9);
    noted << QString();
    c = check(noted);
    ASSERT_EQ(c.damage.size(), 1u);
    EXPECT_TRUE(c.damage.damages()[0].message().contains(QStringLiteral(u"нет последней строки «;# end»")));
    QStringList after = own;
    after.insert(after.size() - 1, QStringLiteral("CompAttrModify \"UST5\" \"IDGR\" \"3\""));
    c = check(after);
    ASSERT_EQ(c.refused.size(), 1);
    EXPECT_TRUE(c.refused[0].startsWith(QStringLiteral(u"Файл drive.eco: строка %1: строка после конца файла")
                                            .arg(after.size() - 1)))
        << c.refused[0].toStdString();
}

// One attribute of one component set twice with two values is refused,
// naming both lines; the same value twice is the same edit.
TEST_F(EcoCheckTest, AnAttributeSetTwiceWithTwoValuesIsRefused) {
    QStringList lines = kGood;
    lines.insert(lines.size() - 1, QStringLiteral("CompAttrModify \"UST2\" \"idgr\" \"1\""));
    EXPECT_TRUE(check(lines).refused.isEmpty()) << check(lines).refused.join(QLatin1Char('\n')).toStdString();
    lines.insert(lines.size() - 1, QStringLiteral("CompAttrModify \"UST2\" \"IDGR\" \"3\""));
    EXPECT_EQ(check(lines).refused,
              QStringList{QStringLiteral(u"Файл drive.eco: строка %1: атрибут IDGR компонента UST2 задан дважды: «1» в "
                                         u"строке 2 и «3»")
                              .arg(lines.size() - 1)});
}

// The schematic renamed a component after the file was written (UST2 is
// now UST12, same ID): the file's renamings follow it by its recorded ID and
// the edits under the name they give land on it, said in the log. Two
// components with that ID, or none, or no ID recorded: refused as before.
TEST_F(EcoCheckTest, ARenamingFollowsItsComponentRenamedInTheSchematicByItsId) {
    auto& comps = netlist().TblOpisComponentAll;
    comps[0].compInst = QStringLiteral("UST12");
    comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"102\"")});
    comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"105\"")});
    const QStringList lines = {ecoHeaderMark(),
                               QStringLiteral(";# id \"UST2\" \"VALUE\" \"\" \"ID\" \"102\" \"IDGR\" \"\" \"IDPRM\" \"\""),
                               QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
                               QStringLiteral("RefdesChange \"UST60002\" \"UST1\""),
                               QStringLiteral("CompAttrModify \"UST1\" \"HIGHLIM\" \"9\""),
                               ecoEndMark()};
    EcoCheck c = check(lines);
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(c.lines.size(), 6u);
    EXPECT_EQ(c.lines[2].comp, 0);
    EXPECT_EQ(c.lines[4].comp, 0);
    EXPECT_EQ(c.notes, QStringList{QStringLiteral(u"Файл drive.eco: строка 3: компонента UST2 в схеме нет; «» (ID 102, "
                                                  u"IDGR нет, IDPRM нет) с тем же ID теперь называется UST12: "
                                                  u"переименование применено к нему")});
    comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"102\"")});
    c = check(lines);
    EXPECT_FALSE(c.refused.isEmpty());
    EXPECT_EQ(c.lines[2].comp, -1);
    QStringList noId = lines;
    noId.removeAt(1);
    comps[1].ListAttr = AttrLines();
    EXPECT_EQ(check(noId).lines[1].comp, -1);
}

// One rule of "the same component" for the build's resolution and the
// classification: a renaming recorded for «Speed» (ID 102, IDGR 1, IDPRM 2)
// whose start name UST2 is gone. The build follows it to the schematic's
// UST12 only when UST12 is that component; the classification counts the
// renaming taken in (the component already under UST3, the name the file
// gives it) by the same answer. Before the two were one rule, the
// classification trusted the ID alone: the rows "another description and
// other numbers" and "no ID" were taken in there and not followed by the
// build.
TEST_F(EcoCheckTest, TheBuildAndTheClassificationKnowARecordedComponentByOneRule) {
    struct Row {
        const char* what;
        const char* value;
        const char* id;  // "" : no ID attribute
        const char* idprm;
        bool same;
    };
    const Row rows[] = {
        {"all as recorded", "Speed", "102", "2", true},
        {"another description", "Other", "102", "2", true},
        {"other numbers", "Speed", "102", "7", true},
        {"another description and other numbers", "Other", "102", "7", false},
        {"no ID", "Speed", "", "2", false},
        {"another ID", "Speed", "107", "2", false},
    };
    const QStringList file = {ecoHeaderMark(),
                              QStringLiteral(";# id \"UST2\" \"VALUE\" \"Speed\" \"ID\" \"102\" \"IDGR\" \"1\" "
                                             "\"IDPRM\" \"2\""),
                              QStringLiteral("RefdesChange \"UST2\" \"UST3\""), ecoEndMark()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        auto& comps = netlist().TblOpisComponentAll;
        QStringList attrs{QStringLiteral("\"IDGR\" \"1\""),
                          QStringLiteral("\"IDPRM\" \"%1\"").arg(QLatin1String(row.idprm))};
        if (*row.id) attrs << QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(row.id));
        comps[0].compValue = QString::fromUtf8(row.value);
        comps[0].ListAttr = AttrLines(attrs);
        // The build: the schematic renamed UST2 to UST12 since.
        comps[0].compInst = QStringLiteral("UST12");
        const std::vector<EcoResolved> resolved = resolveEcoLines(file);
        ASSERT_EQ(resolved.size(), 4u);
        EXPECT_EQ(resolved[2].comp == 0, row.same);
        EXPECT_EQ(isRecordedComponentById(0, resolved[2].identity), std::optional<bool>(row.same));
        // The classification: the schematic holds it under UST3 already.
        comps[0].compInst = QStringLiteral("UST3");
        const EcoCheck c = check(file);
        EXPECT_EQ(c.verdict.contains(QStringLiteral(u"схема уже приняла этот ECO файл")), row.same)
            << c.verdict.toStdString() << c.refused.join(QLatin1Char('\n')).toStdString();
    }
}

// The schematic renamed the component a renaming was written for and gave
// its old name to another one: the renaming follows its component by ID,
// naming in the log what now holds the name. The component already under the
// name the file gives it in the end is a take-in, refused as such.
TEST_F(EcoCheckTest, ARenamingFollowsItsComponentWhoseOldNameTheSchematicGaveAnother) {
    auto& comps = netlist().TblOpisComponentAll;
    comps[0].compInst = QStringLiteral("UST12");
    comps[0].compValue = QStringLiteral("Speed");
    comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"102\"")});
    comps[1].compInst = QStringLiteral("UST2");
    comps[1].compValue = QStringLiteral("Delay");
    comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"105\"")});
    const QStringList lines = {ecoHeaderMark(),
                               QStringLiteral(";# id \"UST2\" \"VALUE\" \"Speed\" \"ID\" \"102\""),
                               QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
                               QStringLiteral("RefdesChange \"UST60002\" \"UST7\""), ecoEndMark()};
    EcoCheck c = check(lines);
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.lines[2].comp, 0);
    EXPECT_EQ(c.lines[3].comp, 0);
    EXPECT_EQ(c.notes, QStringList{QStringLiteral(u"Файл drive.eco: строка 3: UST2 в схеме — «Delay» (UST2, ID 105); "
                                                  u"«Speed» (ID 102) с тем же ID теперь называется UST12: "
                                                  u"переименование применено к нему")});
    comps[0].compInst = QStringLiteral("UST7");
    c = check(lines);
    EXPECT_TRUE(c.verdict.contains(QStringLiteral(u"схема уже приняла этот ECO файл"))) << c.verdict.toStdString();
}

// What the schematic did with a renaming tells what the file's value lines
// are: a renaming taken in (even one the build follows by ID, the start name
// gone) shows the take-in, so a value as recorded is set back or not taken
// in, never applied unasked; a renaming still to be done, in whole or from
// the temporary name a take-in in part left (with a record, or plainly
// without one: start name there, final name nowhere), is named among the
// lines a file excluded would lose; one taken in is not.
TEST_F(EcoCheckTest, WhatTheSchematicDidWithARenamingIsToldApart) {
    auto& comps = netlist().TblOpisComponentAll;
    const QStringList withRecord = {ecoHeaderMark(),
                                    QStringLiteral(";# id \"UST2\" \"VALUE\" \"Speed\" \"ID\" \"102\""),
                                    QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
                                    QStringLiteral("RefdesChange \"UST60002\" \"UST7\""),
                                    ecoWasMark(QStringLiteral("UST5"), QStringLiteral("HIGHLIM"), QStringLiteral("200")),
                                    QStringLiteral("CompAttrModify \"UST5\" \"HIGHLIM\" \"250\""),
                                    ecoEndMark()};
    QStringList noRecord = withRecord;
    noRecord[1] = QStringLiteral(";  ----------------------");
    const QString first = QStringLiteral("RefdesChange \"UST2\" \"UST60002\"");
    const QString second = QStringLiteral("RefdesChange \"UST60002\" \"UST7\"");
    struct Case {
        const char* what;
        const QStringList* file;
        const char* name;   // the renamed component's name in the schematic
        const char* limit;  // UST5 HIGHLIM in the schematic
        bool asRecorded;    // the limit line said as set back or not taken in
        bool firstNamed, secondNamed;
    };
    const Case cases[] = {
        {"taken in whole, limit set back", &withRecord, "UST7", "200", true, false, false},
        {"taken in whole, limit changed", &withRecord, "UST7", "300", false, false, false},
        {"first renaming only, limit changed", &withRecord, "UST60002", "300", false, false, true},
        {"no renaming taken in, limit changed", &withRecord, "UST2", "300", false, true, true},
        {"no record, not taken in", &noRecord, "UST2", "300", false, true, true},
        {"no record, first renaming only", &noRecord, "UST60002", "300", false, false, true},
        {"no record, taken in", &noRecord, "UST7", "300", false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        comps[0].compInst = QString::fromLatin1(k.name);
        comps[0].compValue = QStringLiteral("Speed");
        comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"102\"")});
        comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"105\""),
                                                  QStringLiteral("\"HIGHLIM\" \"%1\"").arg(QLatin1String(k.limit))});
        const EcoCheck c = check(*k.file);
        EXPECT_EQ(c.asRecorded == std::vector<int>{6}, k.asRecorded) << c.refused.join('\n').toStdString();
        if (k.asRecorded) EXPECT_EQ(c.superseded, std::vector<int>{6});
        const QString note = ecoNotTakenInNote(c, *k.file, QStringLiteral("/p/drive.eco"), nullptr);
        EXPECT_EQ(note.contains(first), k.firstNamed) << note.toStdString();
        EXPECT_EQ(note.contains(second), k.secondNamed) << note.toStdString();
    }
}

// An attribute line after the value it replaced: the schematic holding the
// file's value or the replaced one applies (taken in, or not yet); a third
// value, or an attribute the schematic added or removed since, is refused
// naming the line and both values, and offered for dropping with its record.
// A line without a record, or with the record of another line, applies as
// it always did.
TEST_F(EcoCheckTest, AValueTheSchematicChangedSinceTheFileWasWrittenIsRefusedNamingBoth) {
    struct Case {
        const char* held;  // UST2's HIGHLIM in the netlist; nullptr: none
        const char* was;   // the record's value; nullptr: recorded as none
        bool applies;
        const char* schematic;  // as the refusal names it
    };
    const Case cases[] = {
        {"900", "800", true, nullptr},   // taken in
        {"800", "800", true, nullptr},   // not yet
        {"0800", "800", true, nullptr},  // the same number
        {"1000", "800", false, "«1000»"},
        {nullptr, "800", false, "нет атрибута"},
        {nullptr, nullptr, true, nullptr},
        {"1000", nullptr, false, "«1000»"},
        {"900", nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held ? c.held : "-") + " / " + (c.was ? c.was : "-"));
        netlist().TblOpisComponentAll[0].ListAttr =
            c.held ? AttrLines(QStringList{QStringLiteral("\"HIGHLIM\" \"%1\"").arg(QLatin1String(c.held))}) : AttrLines();
        const QStringList lines = {
            ecoHeaderMark(),
            ecoWasMark(QStringLiteral("UST2"), QStringLiteral("HIGHLIM"),
                       c.was ? std::optional<QString>(QLatin1String(c.was)) : std::nullopt),
            QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"900\""),
            ecoEndMark()};
        const EcoCheck got = check(lines);
        if (c.applies) {
            EXPECT_TRUE(got.refused.isEmpty()) << got.refused.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(got.refused,
                  QStringList{QStringLiteral(u"Файл drive.eco: строка 3: «CompAttrModify \"UST2\" \"HIGHLIM\" \"900\"»: "
                                             u"схема изменила HIGHLIM компонента UST2 после того, как файл был "
                                             u"записан: в файле «900», в схеме %1 (при записи файла в схеме было %2)")
                                  .arg(QString::fromUtf8(c.schematic),
                                       c.was ? QStringLiteral(u"«%1»").arg(QLatin1String(c.was)) : QStringLiteral(u"нет атрибута"))});
        EXPECT_EQ(got.superseded, std::vector<int>{3});
        EXPECT_EQ(ecoLinesNotApplying(got), (std::vector<int>{2, 3}));
        // The record of another attribute, or none: as before, applied.
        QStringList other = lines;
        other[1] = ecoWasMark(QStringLiteral("UST2"), QStringLiteral("LOWLIM"), QStringLiteral("800"));
        EXPECT_TRUE(check(other).refused.isEmpty());
        other.removeAt(1);
        EXPECT_TRUE(check(other).refused.isEmpty());
    }
}

// An attribute line whose record gives its component's ID is for that
// component, whatever name the schematic gives it since: a swap of names in
// the schematic moves the line with its component (said in the log), and
// never onto the parameter that now holds the name. No holder of the ID, or
// two, is refused naming what the schematic has. Without an ID recorded the
// line goes by its name, as it always did.
TEST_F(EcoCheckTest, AnAttributeLineFollowsItsComponentByTheRecordedId) {
    auto& comps = netlist().TblOpisComponentAll;
    struct Case {
        const char* name;  // the trace
        const char* first;  // comps[0]'s name and ID (written as UST2, ID 102)
        const char* firstId;
        const char* secondId;  // comps[1]'s ID; its name is the other one of UST2/UST5
        bool recorded;  // the record gives the ID
        int comp;       // the component the line applies to, -1: refused
        const char* message;  // the note, or the refusal, "" none
    };
    const Case cases[] = {
        {"as written", "UST2", "102", "105", true, 0, ""},
        {"names swapped", "UST5", "102", "105", true, 0,
         "Файл drive.eco: строка 3: строка написана для компонента с ID 102, а UST2 в схеме — «Delay» (UST2, ID 105); "
         "компонент с этим ID теперь называется UST5: строка применена к нему"},
        {"renamed, two with the ID", "UST12", "102", "102", true, -1,
         "Файл drive.eco: строка 3: «CompAttrModify \"UST2\" \"HIGHLIM\" \"900\"» написана для компонента с ID 102, а "
         "компонента UST2 в схеме нет; ID 102 в схеме у нескольких компонентов: «Speed» (UST12, ID 102), "
         "«Delay» (UST5, ID 102), какой из них имелся в виду, не узнать"},
        {"renamed", "UST12", "102", "105", true, 0,
         "Файл drive.eco: строка 3: строка написана для компонента с ID 102, а компонента UST2 в схеме нет; "
         "компонент с этим ID теперь называется UST12: строка применена к нему"},
        {"the ID gone", "UST2", "107", "105", true, -1,
         "Файл drive.eco: строка 3: «CompAttrModify \"UST2\" \"HIGHLIM\" \"900\"» написана для компонента с ID 102, а "
         "UST2 в схеме — «Speed» (UST2, ID 107); компонента с ID 102 в схеме нет: схема удалила его или изменила ему "
         "ID, и к какому компоненту строка, не доказать. Верните компоненту ID в схеме или впишите изменение заново в "
         "программе"},
        {"older file, names swapped", "UST5", "102", "105", false, 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool swapped = QLatin1String(k.first) == u"UST5";
        comps[0].compInst = QLatin1String(k.first);
        comps[0].compValue = QStringLiteral("Speed");
        comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(k.firstId)),
                                                  QStringLiteral("\"HIGHLIM\" \"800\"")});
        comps[1].compInst = swapped ? QStringLiteral("UST2") : QStringLiteral("UST5");
        comps[1].compValue = QStringLiteral("Delay");
        comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(k.secondId)),
                                                  QStringLiteral("\"HIGHLIM\" \"800\"")});
        const QStringList lines = {ecoHeaderMark(),
                                   ecoWasMark(QStringLiteral("UST2"), QStringLiteral("HIGHLIM"), QStringLiteral("800"),
                                              k.recorded ? QStringLiteral("102") : QString()),
                                   QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"900\""), ecoEndMark()};
        const EcoCheck c = check(lines);
        ASSERT_EQ(c.lines.size(), 4u);
        EXPECT_EQ(c.lines[2].comp, k.comp);
        const QString message = QString::fromUtf8(k.message);
        if (k.comp >= 0) {
            EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(c.notes, message.isEmpty() ? QStringList() : QStringList{message});
        } else {
            EXPECT_EQ(c.refused, QStringList{message});
            // Offered for dropping together with its record, unless the name
            // is still on a component with another ID: that may be the same
            // one with a new ID, not proven removed.
            EXPECT_EQ(ecoLinesNotApplying(c),
                      QLatin1String(k.first) == u"UST2" ? std::vector<int>{} : (std::vector<int>{2, 3}));
        }
    }
    // The file itself gives the component a new ID, which the schematic took
    // in: the same component.
    comps[0].compInst = QStringLiteral("UST2");
    comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"ID\" \"107\""), QStringLiteral("\"HIGHLIM\" \"900\"")});
    comps[1].compInst = QStringLiteral("UST5");
    const EcoCheck c = check({ecoHeaderMark(),
                              ecoWasMark(QStringLiteral("UST2"), QStringLiteral("HIGHLIM"), QStringLiteral("800"),
                                         QStringLiteral("102")),
                              QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"900\""),
                              ecoWasMark(QStringLiteral("UST2"), QStringLiteral("ID"), QStringLiteral("102")),
                              QStringLiteral("CompAttrModify \"UST2\" \"ID\" \"107\""), ecoEndMark()});
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.lines[2].comp, 0);
}

// A line whose value the schematic holds as it was when the file was
// written, while another line shows the schematic took the file in: the
// schematic may have set it back, and the line would undo that silently.
// Refused, naming the lines taken in and both values, and offered for
// dropping; with no line taken in the file applies as it always did.
TEST_F(EcoCheckTest, AValueAsItWasBesideALineTakenInIsRefused) {
    auto& comps = netlist().TblOpisComponentAll;
    const QStringList lines = {ecoHeaderMark(),
                               ecoWasMark(QStringLiteral("UST2"), QStringLiteral("HIGHLIM"), QStringLiteral("800")),
                               QStringLiteral("CompAttrModify \"UST2\" \"HIGHLIM\" \"900\""),
                               ecoWasMark(QStringLiteral("UST5"), QStringLiteral("HIGHLIM"), QStringLiteral("300")),
                               QStringLiteral("CompAttrModify \"UST5\" \"HIGHLIM\" \"301\""), ecoEndMark()};
    const auto held = [&](const char* ust2, const char* ust5) {
        comps[0].ListAttr = AttrLines(QStringList{QStringLiteral("\"HIGHLIM\" \"%1\"").arg(QLatin1String(ust2))});
        comps[1].ListAttr = AttrLines(QStringList{QStringLiteral("\"HIGHLIM\" \"%1\"").arg(QLatin1String(ust5))});
        return check(lines);
    };
    EXPECT_TRUE(held("800", "300").refused.isEmpty());  // not taken in
    EXPECT_TRUE(held("900", "301").refused.isEmpty());  // taken in whole
    const EcoCheck c = held("900", "300");               // UST5 set back, or not taken in
    EXPECT_EQ(c.refused,
              QStringList{QStringLiteral(u"Файл drive.eco: строка 5: «CompAttrModify \"UST5\" \"HIGHLIM\" \"301\"»: "
                                         u"схема приняла другие строки этого файла (строка 3), а здесь в схеме «300», "
                                         u"как при записи файла: схема вернула прежнее значение или не приняла эту "
                                         u"строку; примененная, строка заменила бы значение схемы значением файла «301»")});
    EXPECT_EQ(c.superseded, std::vector<int>{5});
    EXPECT_EQ(c.asRecorded, std::vector<int>{5});
    EXPECT_EQ(ecoLinesNotApplying(c), (std::vector<int>{4, 5}));
    // A third value is a change of the schematic's, not a value as recorded.
    const EcoCheck third = held("900", "305");
    EXPECT_EQ(third.superseded, std::vector<int>{5});
    EXPECT_TRUE(third.asRecorded.empty());
    // Only the third value is said as a change of the schematic's, with both values.
    EXPECT_TRUE(ecoLinesChangedBySchematic(c, QStringLiteral("/p/drive.eco")).isEmpty());
    EXPECT_EQ(ecoLinesChangedBySchematic(third, QStringLiteral("/p/drive.eco")),
              QStringList{QStringLiteral(u"строка 5: «CompAttrModify \"UST5\" \"HIGHLIM\" \"301\"»: схема изменила "
                                         u"HIGHLIM компонента UST5 после того, как файл был записан: в файле «301», в "
                                         u"схеме «305» (при записи файла в схеме было «300»)")});
    // Without records (an older file) nothing tells: applied as before.
    QStringList old = lines;
    old.removeAt(3);
    old.removeAt(1);
    EXPECT_TRUE(check(old).refused.isEmpty());
}

// The first of the two renamings without the second (a file cut between
// them, in any file) leaves a temporary name: refused, naming the line.
TEST_F(EcoCheckTest, ATemporaryNameLeftIsRefused) {
    QStringList lines = kGood;
    lines.removeAt(15);  // RefdesChange "UST60002" "UST2"
    const EcoCheck c = check(lines);
    EXPECT_EQ(c.refused, QStringList{QStringLiteral(u"Файл drive.eco: строка 14: компонент UST2 остался бы с временным "
                                                    u"именем UST60002: его второго переименования в файле нет, файл "
                                                    u"обрезан или поврежден")});
}

// A renaming the program wrote names its component by identity: the name on
// another component means the schematic has done it already. Refused whole,
// naming the line, what the schematic holds under the name, and where the
// component it was written for is now; never renamed a second time.
TEST_F(EcoCheckTest, ARenamingOfAnotherComponentIsRefusedAsTakenIn) {
    auto& comps = netlist().TblOpisComponentAll;
    comps[0].compValue = QStringLiteral("Speed");
    comps[0].ListAttr = QStringList{QStringLiteral("\"IDGR\" \"1\""), QStringLiteral("\"IDPRM\" \"2\"")};
    comps[1].compValue = QStringLiteral("Delay");
    comps[1].ListAttr = QStringList{QStringLiteral("\"IDGR\" \"1\""), QStringLiteral("\"IDPRM\" \"5\"")};
    const QStringList file = {
        ecoHeaderMark(),
        ecoIdentityMark(QStringLiteral("UST5"), {{QStringLiteral("VALUE"), QStringLiteral("Delay")},
                                                 {QStringLiteral("IDGR"), QStringLiteral("1")},
                                                 {QStringLiteral("IDPRM"), QStringLiteral("5")}}),
        QStringLiteral("RefdesChange \"UST5\" \"UST60005\""),
        ecoIdentityMark(QStringLiteral("UST2"), {{QStringLiteral("VALUE"), QStringLiteral("Speed")},
                                                 {QStringLiteral("IDGR"), QStringLiteral("1")},
                                                 {QStringLiteral("IDPRM"), QStringLiteral("2")}}),
        QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
        QStringLiteral("RefdesChange \"UST60005\" \"UST2\""),
        QStringLiteral("RefdesChange \"UST60002\" \"UST5\""),
        QStringLiteral("CompAttrModify \"UST2\" \"OFSHLP\" \"help\""),
        ecoEndMark(),
        QString(),
    };
    EcoCheck c = check(file);
    EXPECT_TRUE(c.verdict.isEmpty()) << c.verdict.toStdString();
    EXPECT_TRUE(c.refused.isEmpty()) << c.refused.join(QLatin1Char('\n')).toStdString();
    // The schematic took in the renamings (not the help): the names swapped.
    std::swap(comps[0].compValue, comps[1].compValue);
    std::swap(comps[0].ListAttr, comps[1].ListAttr);
    c = check(file);
    EXPECT_TRUE(c.verdict.startsWith(QStringLiteral(u"ECO файл drive.eco: схема уже приняла этот ECO файл (частично): "
                                                    u"строка 3 «RefdesChange \"UST5\" \"UST60005\"» написана для "
                                                    u"«Delay» (IDGR 1, IDPRM 5) (строка 2), а UST5 в схеме — «Speed» "
                                                    u"(IDGR 1, IDPRM 2); «Delay» (IDGR 1, IDPRM 5) в схеме называется "
                                                    u"UST2 (и еще переименований: 1")))
        << c.verdict.toStdString();
    EXPECT_TRUE(c.verdict.contains(QStringLiteral(u"Схема еще не приняла его строки (1): строка 8 «CompAttrModify \"UST2\" "
                                                   u"\"OFSHLP\" \"help\"»")))
        << c.verdict.toStdString();
    EXPECT_EQ(c.refused.size(), 2);
    // Written again for this schematic, the file keeps only the help: every
    // renaming is proven done (each identity is on the one component that
    // carries the final name), so the renamings and identity lines go.
    EXPECT_EQ(c.takenIn, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    // The help taken in as well: the whole file goes.
    comps[0].ListAttr << QStringLiteral("\"OFSHLP\" \"help\"");
    c = check(file);
    EXPECT_EQ(c.takenIn, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    // One renaming not proven done (its component has another name than the
    // file gives it): which lines the schematic holds is not guessed.
    comps[0].compInst = QStringLiteral("UST15");
    c = check(file);
    EXPECT_TRUE(c.takenIn.empty());
}

// After a partial take-in, the schematic renames or removes a component the
// file renamed. The renamings are still provably settled when each recorded
// ID is on one component (or on none: removed), so the offer lists them,
// saying what the schematic did; a line that would stay must reach a
// component known for sure, or nothing is offered and the refusal names the
// content of every line the schematic has not taken in.
TEST_F(EcoCheckTest, AComponentTheSchematicRenamedOrRemovedAfterATakeInIsNamedNotGuessed) {
    using Id = QList<std::pair<QString, QString>>;
    const auto identity = [](const char* value, const char* id, const char* num) {
        return Id{{QStringLiteral("VALUE"), QString::fromLatin1(value)},
                  {QStringLiteral("ID"), QString::fromLatin1(id)},
                  {QStringLiteral("IDGR"), QStringLiteral("1")},
                  {QStringLiteral("IDPRM"), QString::fromLatin1(num)}};
    };
    // The edit the schematic has not taken in, on a component the file does not rename.
    const QString withId = ecoWasMark(QStringLiteral("UST9"), QStringLiteral("HIGHLIM"), QStringLiteral("10"),
                                      QStringLiteral("109"));
    const QString edit = QStringLiteral("CompAttrModify \"UST9\" \"HIGHLIM\" \"20\"");
    // An edit of "Delay", under the name the file gives it.
    const QString onDelay = QStringLiteral("CompAttrModify \"UST7\" \"OFSHLP\" \"help\"");
    const QString onDelayId = ecoWasMark(QStringLiteral("UST7"), QStringLiteral("OFSHLP"), std::nullopt, QStringLiteral("105"));
    struct Case {
        const char* what;
        std::function<void(std::vector<OpisComponent_type>&)> schematic;  // after the take-in
        QString was, line;  // lines 11 and 12
        std::vector<int> takenIn;
        std::vector<int> marked;  // lines whose mark says `mark`
        const char* mark;
        const char* verdictHas;
        const char* rewritten;  // the edit line as the file written again holds it ("": as it stands)
        const char* rewrittenWas = nullptr;  // its record then (nullptr: the record's own, under the new name)
        const char* verdictLacks = nullptr;
    };
    const auto renameDelay = [](std::vector<OpisComponent_type>& c) { c[1].compInst = QStringLiteral("UST12"); };
    static const auto idAttrs = [](const char* num, const char* id) {
        return QStringList{QStringLiteral("\"IDGR\" \"1\""), QStringLiteral("\"IDPRM\" \"%1\"").arg(QLatin1String(num)),
                           QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(id))};
    };
    const std::vector<int> renamings{2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<int> all{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const QString delayId = ecoWasMark(QStringLiteral("UST7"), QStringLiteral("ID"), QStringLiteral("105"), QString());
    const QString delayIdEdit = QStringLiteral("CompAttrModify \"UST7\" \"ID\" \"150\"");
    // The writer's ID line of "Limit" (no renaming records it) records what
    // else it is; an earlier version's records only the ID.
    const QString limitIdWas = ecoWasMark(QStringLiteral("UST9"), QStringLiteral("ID"), QStringLiteral("109"), QString(),
                                          {{QStringLiteral("VALUE"), QStringLiteral("Limit")},
                                           {QStringLiteral("IDGR"), QStringLiteral("1")},
                                           {QStringLiteral("IDPRM"), QStringLiteral("9")}});
    const QString limitIdOld = ecoWasMark(QStringLiteral("UST9"), QStringLiteral("ID"), QStringLiteral("109"), QString());
    const QString limitIdEdit = QStringLiteral("CompAttrModify \"UST9\" \"ID\" \"150\"");
    // The schematic gives the freed ID 109 to a parameter of its own.
    static const auto giveFreed = [](std::vector<OpisComponent_type>& c) {
        c.push_back(c[6]);
        c.back().compInst = QStringLiteral("UST30");
        c.back().compValue = QStringLiteral("Other");
        c.back().ListAttr = idAttrs("30", "109");
    };
    // "Limit"'s ID line taken in (ID `id`), "Limit" renamed UST19, the
    // freed 109 given to another.
    static const auto limitTakenIn = [](const char* id) {
        return [id](std::vector<OpisComponent_type>& c) {
            c[6].ListAttr = idAttrs("9", id);
            c[6].ListAttr << QStringLiteral("\"HIGHLIM\" \"10\"");
            c[6].compInst = QStringLiteral("UST19");
            giveFreed(c);
        };
    };
    const QString limitIdOldThen = limitIdOld + QLatin1Char('\n') + limitIdEdit + QLatin1Char('\n') + withId;
    const QString delayHelp = delayId + QLatin1Char('\n') + delayIdEdit + QLatin1Char('\n') + onDelayId;
    const Case cases[] = {
        {"taken in, nothing since", [](auto&) {}, withId, edit, renamings, {}, "", "строка 12 «CompAttrModify", ""},
        {"renamed by the schematic, the only holder of its ID", renameDelay, withId, edit, renamings, {5, 9},
         "схема сама переименовала этот компонент («Delay», ID 105) в UST12", "строка 12 «CompAttrModify", ""},
        {"removed by the schematic", [](auto& c) { c.erase(c.begin() + 1); }, withId, edit, renamings, {5, 9},
         "компонента «Delay» (ID 105, IDGR 1, IDPRM 5) в схеме больше нет", "строка 12 «CompAttrModify", ""},
        // The edited component renumbered (its IDPRM 5 → 11: a number edit
        // taken in), its ID and description kept: the same component, so
        // its line is one to enter into the schematic, not an unprovable one.
        {"renumbered, its edit by ID kept", [](auto& c) { c[1].ListAttr = idAttrs("11", "105"); }, onDelayId, onDelay,
         renamings, {}, "", "строка 12 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"»", "", nullptr,
         "не доказать"},
        // The edited component itself removed: its edit has nowhere to go,
        // so the advice is not to enter it again.
        {"the edited component removed by the schematic", [](auto& c) { c.erase(c.begin() + 6); }, withId, edit,
         renamings, {}, "",
         "Компонентов этих строк (1) в схеме больше нет (сказано при строке): их изменения вносить некуда", ""},
        {"renamed, its edit kept by ID", renameDelay, onDelayId, onDelay, renamings, {5, 9}, "в UST12",
         "строка 12 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"»", "CompAttrModify \"UST12\" \"OFSHLP\" \"help\""},
        {"removed, its edit by ID left for the build to name", [](auto& c) { c.erase(c.begin() + 1); }, onDelayId,
         onDelay, renamings, {5, 9}, "в схеме больше нет", "строка 12 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"»", ""},
        {"renamed, its ID held twice", [](auto& c) {
             c[1].compInst = QStringLiteral("UST12");
             c[4].ListAttr << QStringLiteral("\"ID\" \"105\"");
         }, withId, edit, {}, {}, "", "а таких компонентов в схеме несколько", ""},
        {"renamed, its edit without an ID", renameDelay, QString(), onDelay, {}, {}, "",
         "имя UST7 файл давал компоненту, который схема с тех пор переименовала или удалила", ""},
        // The schematic swaps two names after the take-in: a kept line is
        // written under its component's name now, or the schematic, which
        // applies it by name, puts it on the other parameter.
        {"names swapped by the schematic, its edit kept by ID", [](auto& c) {
             c[1].compInst = QStringLiteral("UST9");
             c[6].compInst = QStringLiteral("UST7");
         }, onDelayId, onDelay, renamings, {5, 9}, "схема сама переименовала этот компонент («Delay», ID 105) в UST9",
         "строка 12 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"» (для «Delay» (UST9, ID 105): в схеме вносите ее под именем UST9)",
         "CompAttrModify \"UST9\" \"OFSHLP\" \"help\""},
        // A line without an ID under a name the schematic gave another
        // component: which parameter it is for, nothing proves.
        {"an edit without an ID, its name given to another", [](auto& c) {
             c[6].compInst = QStringLiteral("UST19");
             c[1].compInst = QStringLiteral("UST9");
         }, QString(), edit, {}, {}, "", "имя UST9 схема после записи файла дала другому компоненту", ""},
        // The refusal quotes such a line saying it cannot be put into the
        // schematic as it stands.
        {"an edit without an ID, quoted for what it is", [](auto& c) {
             c[6].compInst = QStringLiteral("UST19");
             c[1].compInst = QStringLiteral("UST9");
         }, QString(), edit, {}, {}, "",
         "строка 12 «CompAttrModify \"UST9\" \"HIGHLIM\" \"20\"» (имя UST9 в схеме теперь у «Delay» (UST9, ID 105), "
         "который файл называет UST7", ""},
        // An ID line is recorded for the ID its value replaces (109): it
        // follows that component under the name the schematic gives it now.
        {"an ID edit, its name given to another", [](auto& c) {
             c[6].compInst = QStringLiteral("UST19");
             c[1].compInst = QStringLiteral("UST9");
         }, limitIdWas,
         QStringLiteral("CompAttrModify \"UST9\" \"ID\" \"150\""), renamings, {5, 9}, "в UST9",
         "строка 12 «CompAttrModify \"UST9\" \"ID\" \"150\"» (для «Limit» (UST19, ID 109): в схеме вносите ее под "
         "именем UST19)", "CompAttrModify \"UST19\" \"ID\" \"150\""},
        // "Limit", which the file does not rename, given ID 150 by the file;
        // the schematic took that in, not the limit, and renamed "Limit"
        // since: the limit line, recorded for 109, follows the file's own new
        // ID and is written under the name and with the ID "Limit" has now.
        {"an ID edit taken in, the limit not, renamed since", [](auto& c) {
             c[6].ListAttr = idAttrs("9", "150");
             c[6].ListAttr << QStringLiteral("\"HIGHLIM\" \"10\"");
             c[6].compInst = QStringLiteral("UST19");
         }, ecoWasMark(QStringLiteral("UST9"), QStringLiteral("ID"), QStringLiteral("109"), QString()) +
                QStringLiteral("\nCompAttrModify \"UST9\" \"ID\" \"150\"\n") + withId,
         edit, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, "",
         "строка 14 «CompAttrModify \"UST9\" \"HIGHLIM\" \"20\"» (для «Limit» (UST19, ID 150): в схеме вносите ее под "
         "именем UST19)", "CompAttrModify \"UST19\" \"HIGHLIM\" \"20\"",
         ";# was \"UST19\" \"HIGHLIM\" \"10\" \"ID\" \"150\""},
        // The file gives "Delay" (ID 105), which it renames, the ID 150. A
        // schematic that took that in holds 150 on "Delay": the renamings
        // and the ID line are taken in, even after the schematic renamed it.
        {"an ID edit of a renamed component, taken in", [](auto& c) { c[1].ListAttr = idAttrs("5", "150"); },
         delayId, delayIdEdit, all, {}, "", "Все его изменения уже в схеме", ""},
        {"an ID edit of a renamed component, taken in, renamed since", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "150");
             c[1].compInst = QStringLiteral("UST12");
         }, delayId, delayIdEdit, all, {5, 9}, "схема сама переименовала этот компонент («Delay», ID 150) в UST12",
         "Все его изменения уже в схеме", ""},
        // The renamings taken in, the ID line at the ID it replaces: the
        // schematic may have set it back, so it is asked about, not said
        // as not taken in.
        {"an ID edit of a renamed component, not taken in", [](auto&) {}, delayId, delayIdEdit, renamings, {}, "",
         "О его строках (1) по файлу не узнать, приняла ли их схема: строка 12 «CompAttrModify \"UST7\" \"ID\" "
         "\"150\"»", ""},
        // The file swaps the IDs of "Delay" and "Gain" and the schematic took
        // that in: each holds the other's old ID, which alone proves nothing.
        {"IDs swapped by the file, taken in", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "107");
             c[5].ListAttr = idAttrs("7", "105");
         }, ecoWasMark(QStringLiteral("UST7"), QStringLiteral("ID"), QStringLiteral("105"), QString()) +
                QStringLiteral("\nCompAttrModify \"UST7\" \"ID\" \"107\"\n") +
                ecoWasMark(QStringLiteral("UST2"), QStringLiteral("ID"), QStringLiteral("107"), QString()),
         QStringLiteral("CompAttrModify \"UST2\" \"ID\" \"105\""), {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}, "",
         "Все его изменения уже в схеме", ""},
        // The schematic took "Delay"'s new ID in and gave the freed 105 to
        // "Limit": the help line, recorded for 105, stays with "Delay" (150,
        // its record's description and numbers); "Limit" is neither its
        // component nor a rival.
        {"an ID edit taken in, the freed ID given to another, renamed since", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "150");
             c[1].compInst = QStringLiteral("UST12");
             c[6].ListAttr = idAttrs("9", "105");
         }, delayHelp, onDelay, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {5, 9},
         "схема сама переименовала этот компонент («Delay», ID 150) в UST12",
         "строка 14 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"» (для «Delay» (UST12, ID 150): в схеме вносите ее под "
         "именем UST12)", "CompAttrModify \"UST12\" \"OFSHLP\" \"help\"", ";# was \"UST12\" \"OFSHLP\" \"ID\" \"150\""},
        // ... and the schematic gave "Limit" Delay's name as well: the name
        // and the freed ID together are still not "Delay".
        {"an ID edit taken in, its name and the freed ID given to another", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "150");
             c[1].compInst = QStringLiteral("UST12");
             c[6].ListAttr = idAttrs("9", "105");
             c[6].compInst = QStringLiteral("UST7");
         }, delayHelp, onDelay, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {5, 9},
         "схема сама переименовала этот компонент («Delay», ID 150) в UST12",
         "строка 14 «CompAttrModify \"UST7\" \"OFSHLP\" \"help\"» (для «Delay» (UST12, ID 150): в схеме вносите ее под "
         "именем UST12)", "CompAttrModify \"UST12\" \"OFSHLP\" \"help\"", ";# was \"UST12\" \"OFSHLP\" \"ID\" \"150\""},
        {"an ID edit and the help taken in, the freed ID given to another", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "150");
             c[1].ListAttr << QStringLiteral("\"OFSHLP\" \"help\"");
             c[6].ListAttr = idAttrs("9", "105");
         }, delayHelp, onDelay, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}, "", "Все его изменения уже в схеме", ""},
        // "Delay"'s ID line taken in and renumbered by the schematic since:
        // no holder of either ID, "Delay" as recorded under a third one. Its
        // lines are not said plainly as not taken in, nor "Delay" as absent.
        {"an ID edit taken in, renumbered since", [](auto& c) { c[1].ListAttr = idAttrs("5", "160"); }, delayHelp,
         onDelay, {}, {}, "",
         "Схема еще не приняла его строки или, приняв, сменила ID их компонента снова (2): строка 12 «CompAttrModify "
         "\"UST7\" \"ID\" \"150\"» (для «Delay» (ID 105, IDGR 1, IDPRM 5): ID 105 (и данного ему файлом 150) в схеме нет "
         "ни у кого, а «Delay» (UST7, ID 160) — с тем же описанием и номерами, но другим ID", ""},
        // "Limit"'s ID line taken in, "Limit" renamed since, the freed 109
        // given to "Gain": with the record, the limit line is "Limit"'s;
        // with an earlier version's record (the ID alone), which of the two
        // is meant is not proven, nor when "Limit" was renumbered again.
        {"an ID edit taken in, the freed ID given to another, with the record", limitTakenIn("150"),
         limitIdWas + QLatin1Char('\n') + limitIdEdit + QLatin1Char('\n') + withId, edit,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, "",
         "строка 14 «CompAttrModify \"UST9\" \"HIGHLIM\" \"20\"» (для «Limit» (UST19, ID 150): в схеме вносите ее под "
         "именем UST19)", "CompAttrModify \"UST19\" \"HIGHLIM\" \"20\"", ";# was \"UST19\" \"HIGHLIM\" \"10\" \"ID\" \"150\""},
        {"an ID edit taken in, the freed ID given to another, no record", limitTakenIn("150"), limitIdOldThen, edit, {}, {}, "",
         "ID 109 (или данный ему самим файлом ID 150) в схеме у «Limit» (UST19, ID 150), «Other» (UST30, ID 109): тот ли "
         "это компонент, по записям файла не доказать", ""},
        {"an ID edit taken in, the freed ID given to another, renumbered again, no record", limitTakenIn("160"),
         limitIdOldThen, edit, {}, {}, "",
         "ID 109 (или данный ему самим файлом ID 150) в схеме у «Other» (UST30, ID 109): тот ли это компонент, по "
         "записям файла не доказать", ""},
        // The file's new ID on another parameter (description and numbers
        // differ) is not the renamed component.
        {"an ID edit of a renamed component, the new ID on another", [](auto& c) {
             c[5].ListAttr = idAttrs("7", "150");
             c.erase(c.begin() + 1);
         }, delayId, delayIdEdit, {}, {}, "",
         "а ID 105 (или данный ему файлом 150) в схеме у «Gain» (UST2, ID 150), описание и номера которого другие", ""},
        // The ID alone proves nothing: the record's description and numbers
        // must be the holder's.
        {"removed, its ID given to another", [](auto& c) {
             c[6].ListAttr = idAttrs("9", "107");
             c.erase(c.begin() + 5);
         }, onDelayId, onDelay, {}, {}, "", "тот ли это компонент, не доказать", ""},
        {"two IDs swapped, the edit quoted for what it is", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "107");
             c[5].ListAttr = idAttrs("7", "105");
         }, onDelayId, onDelay, {}, {}, "",
         "(написана для «Delay» (ID 105, IDGR 1, IDPRM 5), а ID 105 в схеме у «Gain» (UST2, ID 105): тот ли это "
         "компонент, не доказать, и вносить ее в схему нельзя)", ""},
        {"two IDs swapped", [](auto& c) {
             c[1].ListAttr = idAttrs("5", "107");
             c[5].ListAttr = idAttrs("7", "105");
         }, onDelayId, onDelay, {}, {}, "", "тот ли это компонент, не доказать", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        auto& comps = netlist().TblOpisComponentAll;
        const auto param = [](OpisComponent_type& c, const char* name, const char* value, const char* id, const char* num) {
            c.compInst = QString::fromLatin1(name);
            c.compValue = QString::fromLatin1(value);
            c.ListAttr = QStringList{QStringLiteral("\"IDGR\" \"1\""), QStringLiteral("\"IDPRM\" \"%1\"").arg(QLatin1String(num)),
                                     QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(id))};
        };
        comps.push_back(comps[0]);
        comps.push_back(comps[0]);
        // The schematic took the renamings in (UST2 → UST5 → UST7 → UST2), not lines 11-12.
        param(comps[0], "UST5", "Speed", "102", "2");
        param(comps[1], "UST7", "Delay", "105", "5");
        param(comps[5], "UST2", "Gain", "107", "7");
        param(comps[6], "UST9", "Limit", "109", "9");
        comps[6].ListAttr << QStringLiteral("\"HIGHLIM\" \"10\"");
        k.schematic(comps);
        QStringList file = {
            ecoHeaderMark(),
            ecoIdentityMark(QStringLiteral("UST2"), identity("Speed", "102", "2")),
            QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
            ecoIdentityMark(QStringLiteral("UST5"), identity("Delay", "105", "5")),
            QStringLiteral("RefdesChange \"UST5\" \"UST60005\""),
            ecoIdentityMark(QStringLiteral("UST7"), identity("Gain", "107", "7")),
            QStringLiteral("RefdesChange \"UST7\" \"UST60007\""),
            QStringLiteral("RefdesChange \"UST60002\" \"UST5\""),
            QStringLiteral("RefdesChange \"UST60005\" \"UST7\""),
            QStringLiteral("RefdesChange \"UST60007\" \"UST2\""),
            k.was.isEmpty() ? QStringLiteral(";  ----------------------") : k.was,
            k.line,
            ecoEndMark(),
            QString(),
        };
        // Lines before the last edit, where a case has more than two.
        const QStringList before = file[10].split(QLatin1Char('\n'));
        file.removeAt(10);
        for (qsizetype b = before.size(); b-- > 0;) file.insert(10, before[b]);
        const EcoCheck c = check(file);
        // Refused whole: as a file the schematic took in, or, where even
        // that is not proven, as one written for other components. Line 12
        // holds the value it recorded: beside the renamings taken in, it
        // may have been set back, so it is not said as not taken in.
        const bool takenIn = c.verdict.contains(QStringLiteral(u"схема уже приняла этот ECO файл: ")) ||
                             c.verdict.contains(QStringLiteral(u"схема уже приняла этот ECO файл (частично)"));
        EXPECT_TRUE(takenIn || c.verdict.contains(QStringLiteral(u"его переименования написаны для других компонентов")))
            << c.verdict.toStdString();
        EXPECT_TRUE(c.verdict.contains(QString::fromUtf8(k.verdictHas))) << c.verdict.toStdString();
        if (k.verdictLacks) EXPECT_FALSE(c.verdict.contains(QString::fromUtf8(k.verdictLacks))) << c.verdict.toStdString();
        if (QString::fromUtf8(k.verdictHas).contains(QStringLiteral(u"вносить некуда")))
            EXPECT_FALSE(c.verdict.contains(QStringLiteral(u"заново в программе"))) << c.verdict.toStdString();
        EXPECT_EQ(c.takenIn, k.takenIn) << c.verdict.toStdString();
        std::vector<int> marked;
        for (const auto& [n, text] : c.takenInMarks) {
            marked.push_back(n);
            EXPECT_TRUE(text.contains(QString::fromUtf8(k.mark))) << text.toStdString();
        }
        EXPECT_EQ(marked, k.marked);
        if (*k.rewritten) {
            const int editLine = int(file.size()) - 2;
            ASSERT_EQ(c.takenInRewrites.count(editLine), 1u);
            EXPECT_EQ(c.takenInRewrites.at(editLine), QString::fromUtf8(k.rewritten));
            ASSERT_EQ(c.takenInRewrites.count(editLine - 1), 1u);
            const QString from = k.line.section(QLatin1Char('"'), 1, 1);
            const QString to = QString::fromUtf8(k.rewritten).section(QLatin1Char('"'), 1, 1);
            EXPECT_EQ(c.takenInRewrites.at(editLine - 1),
                      k.rewrittenWas ? QString::fromUtf8(k.rewrittenWas)
                                     : QString(k.was).replace(QLatin1Char('"') + from + QLatin1Char('"'),
                                                              QLatin1Char('"') + to + QLatin1Char('"')));
        } else {
            EXPECT_TRUE(c.takenInRewrites.empty());
        }
        // Where nothing is offered, the refusal says why.
        if (k.takenIn.empty() && takenIn)
            EXPECT_TRUE(c.verdict.contains(QStringLiteral(u"Записать файл заново без того, что схема приняла, сборка не "
                                                          u"может")))
                << c.verdict.toStdString();
    }
}

// A component is known by what the schematic does not change under it: its
// ID, where it has one, with its description or its numbers. A schematic
// that renumbers the parameter or gives it a new description has taken
// nothing in, and the renaming applies; a take-in is refused still. Both
// changed under the ID is not proven the same component (the schematic may
// have given a removed one's ID to another): refused, naming both. Without
// an ID, the description or the numbers may change, not both, and never
// where the component described whole is another one.
TEST_F(EcoCheckTest, ARenumberingOrANewDescriptionIsNotATakeIn) {
    using Id = QList<std::pair<QString, QString>>;
    const auto attrs = [](const char* id, const char* num) {
        QStringList a{QStringLiteral("\"IDGR\" \"1\""), QStringLiteral("\"IDPRM\" \"%1\"").arg(QLatin1String(num))};
        if (*id) a << QStringLiteral("\"ID\" \"%1\"").arg(QLatin1String(id));
        return a;
    };
    const auto identity = [](const char* value, const char* id, const char* num) {
        Id out{{QStringLiteral("VALUE"), QString::fromUtf8(value)}};
        if (*id) out.append({QStringLiteral("ID"), QString::fromLatin1(id)});
        out.append({QStringLiteral("IDGR"), QStringLiteral("1")});
        out.append({QStringLiteral("IDPRM"), QString::fromLatin1(num)});
        return out;
    };
    struct Case {
        const char* what;
        const char* id2;  // "" for a component without an ID
        const char* id5;
        const char* value2;
        const char* num2;
        bool swapped;  // the schematic took the renamings in
        bool refused;
    };
    const Case cases[] = {
        {"as written", "102", "105", "Speed", "2", false, false},
        {"renumbered", "102", "105", "Speed", "11", false, false},
        {"new description", "102", "105", "Speed, rpm", "2", false, false},
        {"renumbered with a new description", "102", "105", "Speed, rpm", "11", false, true},
        {"taken in", "102", "105", "Speed", "2", true, true},
        {"taken in, then renumbered", "102", "105", "Speed", "11", true, true},
        {"no ID, renumbered", "", "", "Speed", "11", false, false},
        {"no ID, new description", "", "", "Speed, rpm", "2", false, false},
        {"no ID, both changed", "", "", "Speed, rpm", "11", false, true},
        {"no ID, taken in", "", "", "Speed", "2", true, true},
        {"no ID, taken in, then renumbered", "", "", "Speed", "11", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto& comps = netlist().TblOpisComponentAll;
        // As the file was written: UST2 "Speed" number 2, UST5 "Delay" number 5.
        const QStringList file = {
            ecoHeaderMark(),
            ecoIdentityMark(QStringLiteral("UST5"), identity("Delay", k.id5, "5")),
            QStringLiteral("RefdesChange \"UST5\" \"UST60005\""),
            ecoIdentityMark(QStringLiteral("UST2"), identity("Speed", k.id2, "2")),
            QStringLiteral("RefdesChange \"UST2\" \"UST60002\""),
            QStringLiteral("RefdesChange \"UST60005\" \"UST2\""),
            QStringLiteral("RefdesChange \"UST60002\" \"UST5\""),
            QStringLiteral("CompAttrModify \"UST2\" \"OFSHLP\" \"help\""),
            ecoEndMark(),
            QString(),
        };
        // The schematic now: UST2's description and number as the case says.
        comps[0].compValue = QString::fromUtf8(k.value2);
        comps[0].ListAttr = attrs(k.id2, k.num2);
        comps[1].compValue = QStringLiteral("Delay");
        comps[1].ListAttr = attrs(k.id5, "5");
        if (k.swapped) {
            std::swap(comps[0].compValue, comps[1].compValue);
            std::swap(comps[0].ListAttr, comps[1].ListAttr);
        }
        const EcoCheck c = check(file);
        // "Taken in" only where a component has the name the file gives it;
        // else the names moved, and the verdict says only that.
        EXPECT_EQ(c.verdict.contains(QStringLiteral(u"схема уже приняла этот ECO файл")), k.refused && k.swapped)
            << c.verdict.toStdString();
        EXPECT_EQ(c.verdict.contains(QStringLiteral(u"его переименования написаны для других компонентов")),
                  k.refused && !k.swapped)
            << c.verdict.toStdString();
        EXPECT_EQ(c.refused.isEmpty(), !k.refused) << c.refused.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(EcoCheckTest, AFileSavedAsUtf8IsRefusedWithWhatToDo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.eco"));
    test::writeAll(path, QStringLiteral(u"CompAttrModify \"UST2\" \"OFSHLP\" \"Уставка\"\r\n").toUtf8());
    QStringList lines;
    QString error;
    EXPECT_FALSE(readEcoFile(path, lines, &error));
    EXPECT_EQ(error, foreignEncodingMessage(path, QStringLiteral("UTF-8")));
    // UTF-16 with its byte-order mark, as a text editor saves "Unicode".
    const QString text = QStringLiteral(u"CompAttrModify \"UST2\" \"HIGHLIM\" \"5\"\r\n");
    test::writeAll(path, QByteArray("\xFF\xFE") +
                             QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    error.clear();
    EXPECT_FALSE(readEcoFile(path, lines, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-16"))) << error.toStdString();
    test::writeAll(path, toCp1251(QStringLiteral(u"CompAttrModify \"UST2\" \"OFSHLP\" \"Уставка\"\r\n")));
    ASSERT_TRUE(readEcoFile(path, lines, &error));
    EXPECT_EQ(lines, QStringList{QStringLiteral(u"CompAttrModify \"UST2\" \"OFSHLP\" \"Уставка\"")});
}

// A list of lines in a question or a refusal is cut at ten, the rest counted,
// so the box and its buttons stay on the screen.
TEST(EcoListCappedTest, ShowsTheFirstTenAndCountsTheRest) {
    const auto items = [](int n) {
        QStringList out;
        for (int k = 1; k <= n; ++k) out << QStringLiteral(u"строка %1").arg(k);
        return out;
    };
    EXPECT_EQ(ecoListCapped({}), QString());
    EXPECT_EQ(ecoListCapped(items(2)), QStringLiteral(u"строка 1; строка 2"));
    EXPECT_EQ(ecoListCapped(items(10)), items(10).join(QStringLiteral("; ")));
    EXPECT_EQ(ecoListCapped(items(11)),
              items(10).join(QStringLiteral("; ")) + QStringLiteral(u" (и еще 1, все перечислены в журнале сборки)"));
    EXPECT_EQ(ecoListCapped(items(25)),
              items(10).join(QStringLiteral("; ")) + QStringLiteral(u" (и еще 15, все перечислены в журнале сборки)"));
}

}  // namespace eco_check_test
}  // namespace movra
