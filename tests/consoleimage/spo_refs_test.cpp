// The references of the console files, one table over every kind: each
// parameter reference of <project>_SPO.ini that reaches the console image is
// pointed at nothing, at another parameter, at a parameter renumbered under
// it and at blanks; each case is refused naming both ends, or is in order and
// goes into the record exactly as the file says.
#include <gtest/gtest.h>

#include <functional>

#include "consoleimage/spo_data.h"
#include "consoleimage/spo_refs.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "lang/lang_tables.h"

namespace movra::test {
namespace {

// A reference as the file writes it.
struct Ref {
    QString name;
    std::uint32_t id;
    int group;
    int number;
};

// One kind of reference: how to write it into the tables, whether the
// section writes a name beside the numbers, its keys, and what the record
// holds for it afterwards.
struct Kind {
    QString section;
    QString nameKey;  // empty: no name
    QString idKey;
    QString pairKeys;
    std::function<void(ConsoleTables&, const Ref&)> write;
    std::function<TPrmRefSPO(const TPrmSPOZURO07&)> built;
    bool required = false;
};

TPrmRefSPO plain(const TPrmRefSPO& r) { return r; }

template <typename Row>
void grnRow(Row& g, const Ref& r) {
    g.NameSym = r.name;
    g.ID = r.id;
    g.InGrp = r.group;
    g.InOfGrp = r.number;
}

std::vector<Kind> kinds() {
    std::vector<Kind> k;
    k.push_back({"DopPrmSPOZur07", "NameSym_7", "ID_7", "InGrp_7, InOfGrp_7",
                 [](ConsoleTables& t, const Ref& r) { grnRow(t.DopPrmSPOZur07[7], r); },
                 [](const TPrmSPOZURO07& s) { return plain(s.DopSpPrm[7]); }});
    k.push_back({"ErrGPrmSPOZur07", "NameSym_0", "ID_0", "InGrp_0, InOfGrp_0",
                 [](ConsoleTables& t, const Ref& r) { grnRow(t.ErrGPrmSPOZur07[0], r); },
                 [](const TPrmSPOZURO07& s) { return plain(s.MasParLEv[0]); }});
    k.push_back({"PuskGPrmSPOZur07", "NameSym_5", "ID_5", "InGrp_5, InOfGrp_5",
                 [](ConsoleTables& t, const Ref& r) { grnRow(t.PuskGPrmSPOZur07[5], r); },
                 [](const TPrmSPOZURO07& s) { return plain(s.MasParPEv[5]); }});
    k.push_back({"PrmUF_SPOZur07", "NameSym_3", "ID_3", "InGrp_3, InOfGrp_3",
                 [](ConsoleTables& t, const Ref& r) { grnRow(t.PrmUF_SPOZur07[3], r); },
                 [](const TPrmSPOZURO07& s) { return plain(s.MassPrmUF[3]); }});
    k.push_back({"MassPlotter", "SymNamePar_1", "IDprm_1", "InGrpPrm_1, InOfGrpPrm_1",
                 [](ConsoleTables& t, const Ref& r) {
                     TPlotter07& p = t.MassPlotter[1];
                     p.SymNamePar = r.name;
                     p.IDprm = r.id;
                     p.InGrpPrm = r.group;
                     p.InOfGrpPrm = r.number;
                 },
                 [](const TPrmSPOZURO07& s) { return s.masParPlotter[1].Prm; }});
    k.push_back({"MassPlotter", "SymNameUst_4", "IDust_4", "InGrpUst_4, InOfGrpUst_4",
                 [](ConsoleTables& t, const Ref& r) {
                     TPlotter07& p = t.MassPlotter[4];
                     p.SymNameUst = r.name;
                     p.IDust = r.id;
                     p.InGrpUst = r.group;
                     p.InOfGrpUst = r.number;
                 },
                 [](const TPrmSPOZURO07& s) { return s.masParPlotter[4].Ust; }});
    // Not in the console image's record: what the file says is checked alone.
    k.push_back({"MassLimitPrmASU_z", "Sym_0", "ID_0", "Gr_0, InGr_0",
                 [](ConsoleTables& t, const Ref& r) {
                     t.MassLimitPrmASU_z.resize(1);
                     TPrmDop_type& p = t.MassLimitPrmASU_z[0];
                     p.Sym = r.name;
                     p.ID = r.id;
                     p.Gr = r.group;
                     p.InGr = r.number;
                 },
                 nullptr});
    const auto setup = [&](const char* section, const char* key, TProtSetup& (*of)(ConsoleTables&), TPrmRef TProtSetup::*m,
                           int slot, bool tmc) {
        const QString name = QString::fromLatin1(key);
        k.push_back({QString::fromLatin1(section), QString(), name + QStringLiteral("_ID"),
                     name + QStringLiteral("_Gr, ") + name + QStringLiteral("_InGr"),
                     [of, m](ConsoleTables& t, const Ref& r) { (of(t).*m) = {r.id, r.group, r.number}; },
                     [slot, tmc](const TPrmSPOZURO07& s) { return (tmc ? s.ProtTMC : s.ProtASU)[std::size_t(slot)]; }});
    };
    const auto asu = [](ConsoleTables& t) -> TProtSetup& { return t.NastrPolzProtASU; };
    const auto tmc = [](ConsoleTables& t) -> TProtSetup& { return t.NastrPolzProtTMC; };
    setup("NastrPolzProtASU", "PrmAdr", asu, &TProtSetup::PrmAdr, 0, false);
    setup("NastrPolzProtASU", "PrmSpeed", asu, &TProtSetup::PrmSpeed, 1, false);
    setup("NastrPolzProtASU", "PrmStopByte", asu, &TProtSetup::PrmStopByte, 2, false);
    setup("NastrPolzProtASU", "PrmEdIzm", asu, &TProtSetup::PrmEdIzm, 3, false);
    setup("NastrPolzProtTMC", "PrmAdr", tmc, &TProtSetup::PrmAdr, 0, true);
    setup("NastrPolzProtTMC", "PrmEdIzm", tmc, &TProtSetup::PrmEdIzm, 3, true);
    k.push_back({"MassPrmIsxPolzProtASU", QString(), "ID_1", "Gr_1, InGr_1",
                 [](ConsoleTables& t, const Ref& r) {
                     t.MassPrmIsxPolzProtASU.resize(2, TPrmIsxPolzProt{101, 1, 1});
                     t.MassPrmIsxPolzProtASU[1] = {r.id, r.group, r.number};
                 },
                 [](const TPrmSPOZURO07& s) { return s.PolzProtASU[1]; }});
    k.push_back({"MassPolzProtTMC", QString(), "PrmIst_ID_0", "PrmIst_Gr_0, PrmIst_InGr_0",
                 [](ConsoleTables& t, const Ref& r) {
                     t.MassPolzProtTMC.Rows.resize(1, TPolzProtTMCRow{101, 1, 1, 101, 1, 1});
                     TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[0];
                     p.PrmIst_ID = r.id;
                     p.PrmIst_Gr = r.group;
                     p.PrmIst_InGr = r.number;
                 },
                 [](const TPrmSPOZURO07& s) { return s.PolzProtTMC.Ist[0]; }});
    k.push_back({"MassPolzProtTMC", QString(), "PrmValue_ID_0", "PrmValue_Gr_0, PrmValue_InGr_0",
                 [](ConsoleTables& t, const Ref& r) {
                     t.MassPolzProtTMC.Rows.resize(1, TPolzProtTMCRow{101, 1, 1, 101, 1, 1});
                     TPolzProtTMCRow& p = t.MassPolzProtTMC.Rows[0];
                     p.PrmValue_ID = r.id;
                     p.PrmValue_Gr = r.group;
                     p.PrmValue_InGr = r.number;
                 },
                 [](const TPrmSPOZURO07& s) { return s.PolzProtTMC.Value[0]; }});
    k.push_back({"SlowSostSU", "compInst_0", "ID_0", "IDGr_0, IDPrm_0",
                 [](ConsoleTables& t, const Ref& r) {
                     t.SlowSostSU.resize(1);
                     TStructSlowSost& w = t.SlowSostSU[0];
                     w.compInst = r.name;
                     w.ID = std::uint16_t(r.id);
                     w.IDGr = r.group;
                     w.IDPrm = r.number;
                 },
                 [](const TPrmSPOZURO07& s) { return plain(s.MassPrmStatus[0]); }, true});
    return k;
}

class SpoRefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        keptPath = projectFileState().ProjectPath;
        resetProjectSession();
        projectFileState().ProjectPath = QStringLiteral("/tmp/p/demo.pjk");
    }
    void TearDown() override {
        resetProjectSession();
        projectFileState().ProjectPath = keptPath;
    }
    // The console demo's first parameters, and a table with nothing in it.
    static void project(bool baseId) {
        model().reset();
        resetConsoleTables();
        langTables().ListLang.clear();
        PrmSPOZur07() = TPrmSPOZURO07{};
        model().ProjectNastr.LengthName = 4;
        model().ProjectNastr.YesBaseID = baseId ? 1 : 0;
        for (const auto& [name, id, g, n] : {std::tuple{"UST1", 101, 1, 1}, std::tuple{"UST2", 102, 1, 2},
                                             std::tuple{"TEK1", 201, 2, 1}}) {
            TParam p;
            p.Name = QString::fromLatin1(name);
            p.ID = id;
            p.IDGR = std::uint8_t(g);
            p.IDPRM = std::uint8_t(n);
            model().TblParam.push_back(p);
        }
        // A 32-bit parameter: its second register is a record of its own at 1/6.
        TParam lo;
        lo.Name = QStringLiteral("UST5");
        lo.Kind = QStringLiteral("UST_4BYTE");
        lo.FullName = QStringLiteral("Wide");
        lo.ID = 105;
        lo.CompIndex = 5;
        lo.IDGR = 1;
        lo.IDPRM = 5;
        model().TblParam.push_back(lo);
        TParam hi = lo;
        hi.FullName.clear();
        hi.IDPRM = 6;
        model().TblParam.push_back(hi);
    }
    QString keptPath;
};

QString at(const Kind& k, const QString& keys, const QString& values) {
    return QStringLiteral(u"Файл demo_SPO.ini: [%1] %2 = \"%3\"").arg(k.section, keys, values);
}

TEST_F(SpoRefsTest, EveryReferenceKindIsRefusedNamingBothEndsOrBuiltAsTheFileSays) {
    struct Case {
        const char* what;
        Ref ref;
        bool needsName;  // the case is about the name: only where the section writes one
        // The fault's text after the file's keys; empty: in order.
        std::function<QString(const Kind&)> fault;
    };
    const auto nameKey = [](const Kind& k) { return k.nameKey; };
    const auto idKey = [](const Kind& k) { return k.idKey; };
    const auto pairKeys = [](const Kind& k) { return k.pairKeys; };
    const std::vector<Case> cases = {
        {"in order", {QStringLiteral("UST1"), 101, 1, 1}, false, nullptr},
        {"in order without a name", {QString(), 102, 1, 2}, false, nullptr},
        {"in order by pair alone", {QString(), 0, 2, 1}, false, nullptr},
        {"a name of blanks is no name", {QStringLiteral("   "), 101, 1, 1}, true, nullptr},
        {"a name that finds nothing", {QStringLiteral("NOSUCH"), 101, 1, 1}, true,
         [&](const Kind& k) { return at(k, nameKey(k), QStringLiteral("NOSUCH")) +
                                      QStringLiteral(u": нет параметра с таким именем (ID 101 — это UST1 (1/1))"); }},
        {"an ID that finds nothing", {QStringLiteral("UST1"), 4294967295u, 1, 1}, true,
         [&](const Kind& k) {
             // A status word's ID field holds 16 bits.
             return at(k, idKey(k), k.required ? QStringLiteral("65535") : QStringLiteral("4294967295")) +
                    QStringLiteral(u": нет параметра с таким ID (в файле UST1)");
         }},
        {"a pair that finds nothing", {QStringLiteral("UST1"), 101, 9, 99}, true,
         [&](const Kind& k) {
             return at(k, pairKeys(k), QStringLiteral("9, 99")) +
                    QStringLiteral(u": нет параметра с такой группой и номером (в файле UST1)");
         }},
        {"a pair of another parameter", {QStringLiteral("UST1"), 101, 1, 2}, true,
         [&](const Kind& k) {
             return at(k, nameKey(k) + QStringLiteral(", ") + idKey(k) + QStringLiteral(", ") + pairKeys(k),
                       QStringLiteral("UST1, 101, 1, 2")) +
                    QStringLiteral(u": UST1 в файле, 1/2 — это UST2");
         }},
        // The parameters renumbered: UST1 now bears UST2's ID and pair.
        {"numbers gone stale after a renumbering", {QStringLiteral("UST1"), 102, 1, 2}, true,
         [&](const Kind& k) {
             return at(k, nameKey(k) + QStringLiteral(", ") + idKey(k) + QStringLiteral(", ") + pairKeys(k),
                       QStringLiteral("UST1, 102, 1, 2")) +
                    QStringLiteral(u": UST1 в файле, ID 102 — это UST2, 1/2 — это UST2");
         }},
        {"an ID and a pair of two parameters", {QString(), 201, 1, 2}, false,
         [&](const Kind& k) {
             return at(k, idKey(k) + QStringLiteral(", ") + pairKeys(k), QStringLiteral("201, 1, 2")) +
                    QStringLiteral(u": ID 201 — это TEK1, 1/2 — это UST2");
         }},
        // The image holds the file's ID, group and number: a reference that
        // names a parameter without its pair would reach it as no parameter.
        {"a name alone", {QStringLiteral("UST1"), 0, -1, -1}, true,
         [&](const Kind& k) {
             return at(k, pairKeys(k), QStringLiteral("-1, -1")) +
                    QStringLiteral(u": группа и номер не заданы, а ссылка называет UST1 (у него 1/1)");
         }},
        {"an ID alone", {QString(), 102, -1, -1}, false,
         [&](const Kind& k) {
             return at(k, pairKeys(k), QStringLiteral("-1, -1")) +
                    QStringLiteral(u": группа и номер не заданы, а ссылка называет UST2 (у него 1/2)");
         }},
        // The second register of a 32-bit parameter is half of one: by its
        // numbers it names no parameter, and beside the name it is told as such.
        {"the second register of a 32-bit parameter by its pair", {QString(), 0, 1, 6}, false,
         [&](const Kind& k) {
             return at(k, pairKeys(k), QStringLiteral("1, 6")) +
                    QStringLiteral(u": 1/6 — это второй регистр 32-битного параметра UST5 (его группа и номер 1/5)");
         }},
        {"a 32-bit parameter's name with its second register's pair", {QStringLiteral("UST5"), 105, 1, 6}, true,
         [&](const Kind& k) {
             return at(k, nameKey(k) + QStringLiteral(", ") + idKey(k) + QStringLiteral(", ") + pairKeys(k),
                       QStringLiteral("UST5, 105, 1, 6")) +
                    QStringLiteral(u": UST5 в файле, 1/6 — это второй регистр 32-битного параметра UST5 (его группа и "
                                   u"номер 1/5)");
         }},
        {"blank", {QStringLiteral(" "), 0, -1, -1}, false,
         [&](const Kind& k) -> QString {
             if (!k.required) return {};
             return QStringLiteral(u"Файл demo_SPO.ini: [%1] %2, %3, %4: не назван параметр")
                 .arg(k.section, nameKey(k), idKey(k), pairKeys(k));
         }},
    };
    for (const Kind& k : kinds()) {
        for (const Case& c : cases) {
            if (c.needsName && k.nameKey.isEmpty()) continue;
            SCOPED_TRACE((k.section + QLatin1Char(' ') + k.idKey).toStdString() + ": " + c.what);
            project(false);
            k.write(consoleTables(), c.ref);
            const QString expected = c.fault ? c.fault(k) : QString();
            const QStringList faults = SpoReferenceFaults();
            if (expected.isEmpty()) {
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'|').toStdString();
                EXPECT_NO_THROW(PrepareSPOData());
                // Built exactly as the file says.
                if (k.built && !(c.ref.id == 0 && c.ref.group == -1)) {
                    const TPrmRefSPO b = k.built(PrmSPOZur07());
                    EXPECT_EQ(std::uint32_t(b.ID), k.required ? std::uint16_t(c.ref.id) : c.ref.id);
                    EXPECT_EQ(b.Gr, c.ref.group);
                    EXPECT_EQ(b.InGr, c.ref.number);
                }
                continue;
            }
            ASSERT_EQ(faults.size(), 1) << faults.join(u'|').toStdString();
            EXPECT_EQ(faults[0].toStdString(), expected.toStdString());
        }
    }
}

// With Base IDs the console finds a parameter by its ID: a reference that
// names one by its pair alone is refused; with the ID it is in order.
TEST_F(SpoRefsTest, WithBaseIdsAReferenceCarriesItsId) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE((k.section + QLatin1Char(' ') + k.idKey).toStdString());
        project(true);
        k.write(consoleTables(), {QString(), 0, 1, 2});
        const QStringList faults = SpoReferenceFaults();
        ASSERT_EQ(faults.size(), 1) << faults.join(u'|').toStdString();
        EXPECT_EQ(faults[0], at(k, k.idKey, QStringLiteral("0")) +
                                 QStringLiteral(u": нет параметра с таким ID (1/2 — это UST2)"));
        k.write(consoleTables(), {QString(), 102, 1, 2});
        EXPECT_TRUE(SpoReferenceFaults().isEmpty()) << SpoReferenceFaults().join(u'|').toStdString();
    }
}

// A status word's pair of 0/0 is read by the console like any other: with
// an ID beside it, the word is refused unless a parameter bears 0/0.
TEST_F(SpoRefsTest, AStatusWordPairOfZerosIsAPair) {
    project(false);
    ConsoleTables& t = consoleTables();
    t.SlowSostSU.resize(1);
    t.SlowSostSU[0] = TStructSlowSost{101, 0, 0, QString()};
    EXPECT_EQ(SpoReferenceFaults(),
              QStringList{QStringLiteral(u"Файл demo_SPO.ini: [SlowSostSU] IDGr_0, IDPrm_0 = \"0, 0\": нет параметра с "
                                         u"такой группой и номером (ID 101 — это UST1 (1/1))")});
    model().TblParam[0].IDGR = 0;
    model().TblParam[0].IDPRM = 0;
    EXPECT_TRUE(SpoReferenceFaults().isEmpty()) << SpoReferenceFaults().join(u'|').toStdString();
}

// A status word's ID is 16 bits: a parameter whose ID does not fit is not
// found by the ID the file can hold.
TEST_F(SpoRefsTest, AStatusWordIdIsComparedWhole) {
    project(false);
    model().TblParam[0].ID = 0x10065;  // 65637: the file's 16-bit field would hold 101
    ConsoleTables& t = consoleTables();
    t.SlowSostSU.resize(1);
    t.SlowSostSU[0] = TStructSlowSost{101, 1, 1, QStringLiteral("UST1")};
    const QStringList faults = SpoReferenceFaults();
    ASSERT_EQ(faults.size(), 1) << faults.join(u'|').toStdString();
    EXPECT_EQ(faults[0], QStringLiteral(u"Файл demo_SPO.ini: [SlowSostSU] ID_0 = \"101\": нет параметра с таким ID (в "
                                        u"файле UST1)"));
}

// A U/f point's index in the image is the parameter its reference resolves
// to, as the check resolved it: a point given by its ID and pair with an
// empty name is that parameter, not "no parameter" (0xFFFF).
TEST_F(SpoRefsTest, AUfPointsIndexIsTheResolvedParameter) {
    for (const auto& [name, id, g, n, index] :
         {std::tuple{"", 102u, 1, 2, 1}, std::tuple{"UST2", 102u, 1, 2, 1}, std::tuple{" UST1 ", 0u, 1, 1, 0},
          std::tuple{"", 0u, -1, -1, 0xFFFF}}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(id));
        project(false);
        grnRow(consoleTables().PrmUF_SPOZur07[2], Ref{QString::fromLatin1(name), id, g, n});
        ASSERT_TRUE(SpoReferenceFaults().isEmpty()) << SpoReferenceFaults().join(u'|').toStdString();
        PrepareSPOData();
        EXPECT_EQ(PrmSPOZur07().MassPrmUF[2].Index, index);
    }
}

// The PC tool's lists reach its area of the image by address: an address of
// no parameter, of a 32-bit parameter's second register, a current value to
// edit and one parameter twice are refused naming file, section, key and value.
TEST_F(SpoRefsTest, ThePcToolListsNameParametersOfTheirKindOnce) {
    project(false);
    model().TblParam[0].Kind = QStringLiteral("UST");
    model().TblParam[1].Kind = QStringLiteral("UST");
    model().TblParam[2].Kind = QStringLiteral("TEK");
    projectSettings().PrmVelmarEdit = {129, 130, 257, 129, 9999, 0};
    projectSettings().PrmVelmarMonitor = {257, 134, 133};
    const QStringList faults = PcToolListFaults();
    const QString edit = QStringLiteral(u"Файл demo.ini: [PrmVelmarCountEditPrm] ");
    const QString mon = QStringLiteral(u"Файл demo.ini: [PrmVelmarCountMonitorPrm] ");
    EXPECT_EQ(faults, QStringList({edit + QStringLiteral(u"2 = \"257\": TEK1 — не уставка (TEK), а в список редактирования "
                                                         u"берутся уставки"),
                                   edit + QStringLiteral(u"3 = \"129\": UST1 уже в списке (строка 0)"),
                                   edit + QStringLiteral(u"4 = \"9999\": нет параметра с этим адресом (группа 78, номер 15)"),
                                   edit + QStringLiteral(u"5 = \"0\": нет параметра с этим адресом (группа 0, номер 0)"),
                                   mon + QStringLiteral(u"1 = \"134\": это второй регистр 32-битного параметра UST5 (его "
                                                        u"адрес 133)")}))
        << faults.join(u'|').toStdString();
    projectSettings().PrmVelmarEdit = {129, 130};
    projectSettings().PrmVelmarMonitor = {257, 129};
    EXPECT_TRUE(PcToolListFaults().isEmpty());
    projectSettings().PrmVelmarEdit.clear();
    projectSettings().PrmVelmarMonitor.clear();
}

}  // namespace
}  // namespace movra::test
