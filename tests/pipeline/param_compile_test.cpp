// The parameter, formula and constant stages as the net compiler runs them:
// a netlist read from a file and compiled against the simulated firmware,
// with the build's ECO list applied on top.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <QTemporaryDir>

#include <algorithm>
#include <bit>

#include "core/project_session.h"
#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "pipeline/generation_pass.h"
#include "gen/mem_image.h"
#include "netlist_writer.h"
#include "core/base_id_lists.h"
#include "test_support.h"

namespace movra {
namespace {

using test::NetlistWriter;


class ParamCompile : public ::testing::Test {
protected:
    static void resetState() {
        resetProjectSession();
    }
    void SetUp() override {
        resetState();
        projectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        projectFileState().ProjectPath = projectPath;
        netCompilerHooks().resetProject = [](bool) { return true; };
    }
    void TearDown() override {
        ReleaseDllIFace(PluginRelease::Reset);
        netCompilerHooks() = NetCompilerHooks{};
        resetState();
    }
    bool compile(NetlistWriter& w, bool adr32 = false) {
        model().ProjectNastr.CodAdrShbln = adr32 ? 1 : 0;
        w.netsFromPins();
        const QString path = dir.filePath(QStringLiteral("drive.net"));
        w.save(path);
        model().ProjectNastr.LengthName = 32;  // long enough for the state constants' names
        EXPECT_TRUE(ReadNetList(path));
        ui.sink.clear();
        if (adr32) {
            EXPECT_TRUE(LoadDllIFaceAdr32(QStringLiteral(MOVRA_SIMFW_PATH)));
            return PrepareStructAdr32(0);
        }
        EXPECT_TRUE(LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH)));
        return PrepareStructAdr16(0);
    }
    QStringList order() const {
        QStringList out;
        for (const TParam& p : model().TblParam) out << p.Name + u'/' + QString::number(flgFormat(p.FLGPRM));
        return out;
    }
    const TParam& param(const QString& name) const {
        for (const TParam& p : model().TblParam)
            if (p.Name == name) return p;
        ADD_FAILURE() << name.toStdString();
        static TParam none;
        return none;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
    QString projectPath;
};

TEST_F(ParamCompile, ParametersFromANetlistWithEcoChanges) {
    NetlistWriter w;
    w.header();
    w.component(S(u"UST1"), S(u"UST")).value(S(u"Скорость")).attr("IDGR", "1").attr("IDPRM", "1").pin(1, "N1");
    w.component(S(u"TEK1"), S(u"TEK")).attr("IDGR", "2").attr("IDPRM", "1").pin(1, "N1");
    w.component(S(u"UST2"), S(u"UST_4BYTE")).attr("IDGR", "1").attr("IDPRM", "2").attr("LOWLIM", "70000")
        .attr("HIGHLIM", "200000").pin(1, "N2");
    w.component(S(u"TEK2"), S(u"TEK_4BYTE")).attr("IDGR", "2").attr("IDPRM", "2").pin(1, "N2");
    w.component(S(u"UST4"), S(u"UST_TEXT")).attr("IDGR", "1").attr("IDPRM", "5").pin(1, "N4").pin(2, "T1");
    w.component(S(u"TEK3"), S(u"TEK")).attr("IDGR", "2").attr("IDPRM", "5").pin(1, "N4");
    w.component(S(u"TEXT1"), S(u"TEXT")).value(S(u"1-Ручной")).pin(1, "T1");
    w.component(S(u"TEXT2"), S(u"TEXT")).value(S(u"0-Авто")).pin(1, "T1");

    // The ECO file renames UST1 and changes its high limit; the renaming
    // goes before the checks, so UST7 keeps its place by group and number.
    buildState().EcoListLoaded = true;
    buildState().EcoList = QStringList{
        QStringLiteral(";  UST1 ----------------------"),
        QStringLiteral("RefdesChange \"UST1\" \"UST7\""),
        QStringLiteral("CompAttrModify \"UST7\" \"HIGHLIM\" \"900\""),
        QStringLiteral("CompAttrAdd \"UST2\" \"DEFAULTSET\" \"131073\""),
    };
    ASSERT_TRUE(compile(w)) << ui.sink.logLines().join('\n').toStdString();

    EXPECT_EQ(order(), (QStringList{"UST7/3", "UST4/1", "UST2/7", "UST2/0", "TEK1/3", "TEK3/3", "TEK2/7", "TEK2/0"}));
    EXPECT_EQ(param("UST7").HIGHLIM, 900);
    EXPECT_EQ(param("UST7").FullName, S(u"Скорость"));
    EXPECT_EQ(param("UST7").FLGPRM, 0x287E3u);
    EXPECT_EQ(param("TEK1").FLGPRM, 0x2A3u);

    const auto& t = model().TblParam;
    EXPECT_EQ(t[2].LOWLIM, 4464);
    EXPECT_EQ(t[3].LOWLIM, 1);
    EXPECT_EQ(t[2].DEFAULTSET, 1);
    EXPECT_EQ(t[3].DEFAULTSET, 2);
    EXPECT_EQ(t[3].IDGR, 1);
    EXPECT_EQ(t[3].IDPRM, 3);

    // The list parameter: its input pin's text components, by their numbers.
    const TParam& list = param("UST4");
    EXPECT_EQ(list.TextNet, "T1");
    EXPECT_EQ(list.Texts, (std::vector<QString>{S(u"Авто"), S(u"Ручной")}));
    EXPECT_EQ(list.HIGHLIM, 1);
    EXPECT_EQ(list.FLGPRM, 0x287E1u);

    // Second entries have no help text and no text net after the compilation.
    EXPECT_TRUE(t[3].OFSHLP.isEmpty());
    EXPECT_TRUE(t[3].TextNet.isEmpty());

    ASSERT_EQ(baseID().BaseIDNet.size(), t.size());
    EXPECT_EQ(baseID().BaseIDNet[0].Name, S(u"Скорость"));

    // UST3 is missing among the components' names (the ECO renaming is not a gap).
    EXPECT_EQ(buildState().PrmNumGapsText, "UST3");
    EXPECT_EQ(buildState().PrmNumGaps, 1);
}

TEST_F(ParamCompile, ListTextsInA32BitProject) {
    NetlistWriter w;
    w.header();
    w.component(S(u"TEK1"), S(u"TEK_TEXT")).attr("IDGR", "2").attr("IDPRM", "1").pin(1, "N1").pin(2, "T1");
    w.component(S(u"UST1"), S(u"UST")).attr("IDGR", "1").attr("IDPRM", "1").pin(1, "N1");
    w.component(S(u"TEXT1"), S(u"TEXT")).value(S(u"2-Авария")).pin(1, "T1");
    w.component(S(u"TEXT2"), S(u"TEXT")).value(S(u"1-Работа")).pin(1, "T1");
    w.component(S(u"TEXT3"), S(u"TEXT")).value(S(u"0-Стоп")).pin(1, "T1");
    ASSERT_TRUE(compile(w, true)) << ui.sink.logLines().join('\n').toStdString();
    EXPECT_EQ(order(), (QStringList{"UST1/3", "TEK1/1"}));
    EXPECT_EQ(param("TEK1").Texts, (std::vector<QString>{S(u"Стоп"), S(u"Работа"), S(u"Авария")}));
    EXPECT_EQ(param("TEK1").HIGHLIM, 2);
    EXPECT_EQ(param("TEK1").FLGPRM, 0x2A1u);
}

TEST_F(ParamCompile, FormulasAndConstantPools) {
    NetlistWriter w;
    w.header();
    w.component(S(u"FRM1"), S(u"FRM")).value(S(u"((A-B)*C)/A")).pin(1, "F1");
    w.component(S(u"FRM2"), S(u"FRM")).value(S(u"!(A==B)")).pin(1, "F2");
    w.component(S(u"FRM3"), S(u"FRM")).value(S(u"((B-C)*D)/A")).pin(1, "F3");
    w.component(S(u"TYPE1"), S(u"TYPE_FLOAT")).pin(1, "F1");
    w.component(S(u"TYPE2"), S(u"TYPE_S16")).pin(1, "F2");
    w.component(S(u"TYPE3"), S(u"TYPE_FLOAT")).pin(1, "F3");
    w.component(S(u"CONST1"), S(u"CONST")).value(S(u"ARasm(5)")).pin(1, "C1");
    w.component(S(u"CONST2"), S(u"CONST")).value(S(u"3")).pin(1, "C2");
    w.component(S(u"CONST3"), S(u"CONST")).value(S(u"REQUEST_STOP_MASK")).pin(1, "C3");
    w.component(S(u"CONST4"), S(u"CONST")).value(S(u"2,5")).pin(1, "C4");
    w.component(S(u"CONST5"), S(u"CONST")).value(S(u"-1")).pin(1, "C5");
    w.component(S(u"CONST6"), S(u"CONST")).value(S(u"0.5")).pin(1, "C6");
    w.component(S(u"TYPE4"), S(u"TYPE_S16")).pin(1, "C1");
    w.component(S(u"TYPE5"), S(u"TYPE_S16")).pin(1, "C2");
    w.component(S(u"TYPE6"), S(u"TYPE_S32")).pin(1, "C3");
    w.component(S(u"TYPE7"), S(u"TYPE_FLOAT")).pin(1, "C4");
    w.component(S(u"TYPE8"), S(u"TYPE_S32")).pin(1, "C5");
    w.component(S(u"TYPE9"), S(u"TYPE_FLOAT")).pin(1, "C6");
    ASSERT_TRUE(compile(w)) << ui.sink.logLines().join('\n').toStdString();

    const NetCompilerState& st = netCompiler();
    ASSERT_EQ(st.FormulaCode.size(), 3u);
    const auto bytes = [](std::initializer_list<int> b) {
        QByteArray out;
        for (int x : b) out.append(static_cast<char>(x));
        return out;
    };
    EXPECT_EQ(st.FormulaCode[0], bytes({0x00, 0x05, 0x01, 0x08, 0x01, 0x02, 0x09, 0x02, 0x00, 0xFF}));
    EXPECT_EQ(st.FormulaCode[1], bytes({0x00, 0x0B, 0x01, 0x08, 0x12, 0x08, 0xFF}));
    EXPECT_EQ(st.FormulaCode[2], bytes({0x01, 0x05, 0x02, 0x08, 0x01, 0x03, 0x09, 0x02, 0x00, 0xFF}));
    EXPECT_EQ(st.FormulaCodeTMS[1], bytes({0x00, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x08, 0x00, 0x12, 0x00, 0x08, 0x00, 0xFF, 0xFF}));

    // Pools ascending: S16 3 before ARasm(5) = 0x0505; S32 1 before -1;
    // FLOAT 0.5 before 2.5.
    EXPECT_EQ(st.PoolConstS16, (std::vector<std::uint32_t>{3, 0x0505}));
    EXPECT_EQ(st.PoolConstS32, (std::vector<std::uint32_t>{1, 0xFFFFFFFF}));
    EXPECT_EQ(st.PoolConstFloat,
              (std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(0.5f), std::bit_cast<std::uint32_t>(2.5f)}));
}

TEST_F(ParamCompile, UnknownFormulaAndConstantAreReported) {
    NetlistWriter w;
    w.header();
    w.component(S(u"FRM1"), S(u"FRM")).value(S(u"((A-B) *C)/A")).pin(1, "F1");
    w.component(S(u"TYPE1"), S(u"TYPE_FLOAT")).pin(1, "F1");
    EXPECT_FALSE(compile(w));
    EXPECT_EQ(ui.sink.logLines(), (QStringList{S(u"Файл %1: Не расшифрована формула: ((A-B) *C)/A (компонент FRM1)!")
                                                   .arg(QFileInfo(netlist().SourcePath).fileName())}));

    resetNetlist();
    resetNetCompiler();
    NetlistWriter v;
    v.header();
    v.component(S(u"CONST9"), S(u"CONST")).value(S(u"Volts(3)")).pin(1, "C1");
    v.component(S(u"TYPE1"), S(u"TYPE_S16")).pin(1, "C1");
    EXPECT_FALSE(compile(v));
    EXPECT_EQ(ui.sink.logLines(), QStringList{S(u"Файл drive.net: Не расшифровано значение константы CONST9 = \"Volts(3)\"!")});

    // A number its net cannot hold is refused, naming the net and its type.
    resetNetlist();
    resetNetCompiler();
    NetlistWriter u;
    u.header();
    u.component(S(u"CONST9"), S(u"CONST")).value(S(u"70000")).pin(1, "C1");
    u.component(S(u"TYPE1"), S(u"TYPE_S16")).pin(1, "C1");
    EXPECT_FALSE(compile(u));
    EXPECT_EQ(ui.sink.logLines(),
              QStringList{S(u"Файл drive.net: Константа CONST9 = \"70000\" не помещается в цепь C1 (S16_PIN_TYPE): "
                            u"число вне пределов, допустимо -32768..65535!")});
}

// A float parameter is 32 bits wide: as a 4-byte prototype on a FLOAT net it
// takes two entries (float format, then the high word of format 0), and the
// image gives it two descriptors one word apart, with nothing reported.
TEST_F(ParamCompile, FloatFourByteParameterTakesTwoRegisters) {
    NetlistWriter w;
    w.header();
    w.component(S(u"UST1"), S(u"UST_4BYTE")).value(S(u"Усиление")).attr("IDGR", "1").attr("IDPRM", "1")
        .attr("UNITRAZM", "1").attr("HIGHLIM", "100").attr("DEFAULTSET", "10").pin(1, "FB");
    w.component(S(u"TYPE1"), S(u"TYPE_FLOAT")).pin(1, "FB");
    w.component(S(u"TEK1"), S(u"TEK_4BYTE")).attr("IDGR", "2").attr("IDPRM", "1").pin(1, "FA");
    w.component(S(u"TYPE2"), S(u"TYPE_FLOAT")).pin(1, "FA");
    ASSERT_TRUE(compile(w)) << ui.sink.logLines().join('\n').toStdString();

    // Both took the FLOAT overload of their prototype.
    for (const auto& c : netlist().TblOpisComponentAll) {
        if (c.KindComp != kind::Param) continue;
        ASSERT_GE(c.NumOpisFunc, 0) << c.compInst.toStdString();
        EXPECT_EQ(FuncFlagChar(c.NumOpisFunc, 1) & 0x0F, MOVRA_PIN_FLOAT) << c.compInst.toStdString();
    }
    EXPECT_EQ(order(), (QStringList{"UST1/6", "UST1/0", "TEK1/6", "TEK1/0"}));
    const auto& t = model().TblParam;
    EXPECT_EQ(t[0].FLGPRM, 0x287E6u);
    EXPECT_EQ(t[1].FLGPRM, 0u);
    EXPECT_EQ(t[1].IDGR, 1);
    EXPECT_EQ(t[1].IDPRM, 2);
    EXPECT_EQ(t[2].FLGPRM, 0x2A6u);
    EXPECT_EQ(t[3].IDGR, 2);
    EXPECT_EQ(t[3].IDPRM, 2);

    model().TblEdIzm.assign(2, TEdIzm{});
    ASSERT_TRUE(CreateTheSection(TargetGeneric)) << ui.dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(memImageWarnings().empty());
    for (const QString& line : ui.sink.logLines()) EXPECT_FALSE(line.contains(S(u"нет второй записи"))) << line.toStdString();

    // No constants or formulas: the descriptors follow the 92-byte header.
    // Float area: FA at 0, FB at 4 (names in order). 20-byte descriptors:
    // address, low, high, units (1 + 256 * power 0), FLGPRM, short name,
    // code, VER.
    const QByteArray image = MicroProgStream();
    EXPECT_EQ(memHeaderField(false, MemField::PntUst), 92u);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityUst), 2u);
    EXPECT_EQ(memHeaderField(false, MemField::PntTek), 132u);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityTek), 2u);
    const QByteArray expected = QByteArray::fromHex(
        "0400 0000 6400 0100 E6870200 00000000 0000 0000"   // 92 UST1
        "0600 0000 0000 0100 00000000 00000000 0000 0000"   // 112 its high word
        "0000 0000 0000 0000 A6020000 00000000 0000 0000"   // 132 TEK1
        "0200 0000 0000 0000 00000000 00000000 0000 0000"   // 152 its high word
        "FFFF 5C00 7000"                                    // 172 group 1: numbers 1, 2
        "FFFF 8400 9800");                                  // 178 group 2: numbers 1, 2
    EXPECT_EQ(image.mid(92, expected.size()).toHex(' '), expected.toHex(' '));
    // The defaults: the float's two words.
    const std::uint32_t def = memHeaderField(false, MemField::PntDefault);
    EXPECT_EQ(image.mid(qsizetype(def), 4).toHex(' '), QByteArray::fromHex("0A000000").toHex(' '));
}

// The demo project shows every parameter kind, formula and constant form.
TEST_F(ParamCompile, DemoProjectHasEveryKind) {
    model().ProjectNastr.CodAdrShbln = 0;
    ASSERT_TRUE(ReadNetList(QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/demo.net")));
    ASSERT_TRUE(LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH)));
    ASSERT_TRUE(PrepareStructAdr16(0)) << ui.sink.logLines().join('\n').toStdString();

    // The float parameters are 4-byte ones: each with its high-word entry.
    EXPECT_EQ(order(), (QStringList{"UST1/3", "UST4/3", "UST5/3", "UST3/1", "UST6/3", "UST8/3", "UST2/7", "UST2/0",
                                    "UST7/6", "UST7/0", "TEK1/3", "TEK4/1", "TEK2/7", "TEK2/0", "TEK3/6", "TEK3/0",
                                    "TEK5/6", "TEK5/0"}));
    EXPECT_EQ(param("UST4").FLGPRM, 0x200003u);  // referred to base 2
    EXPECT_EQ(param("UST6").FLGPRM, 0x687E3u);   // variable limits
    EXPECT_EQ(param("UST7").FLGPRM, 0x297E6u);   // float, two decimals
    EXPECT_EQ(param("UST8").FLGPRM, 0x1287E3u);  // plain 32-bit value on base 1
    EXPECT_EQ(param("UST3").Texts, (std::vector<QString>{S(u"Авто"), S(u"Ручной")}));
    EXPECT_EQ(param("TEK4").Texts, (std::vector<QString>{S(u"Стоп"), S(u"Работа")}));
    EXPECT_EQ(model().TblParam[6].DEFAULTSET, 70000 - 65536);
    EXPECT_EQ(model().TblParam[7].DEFAULTSET, 1);
    EXPECT_EQ(model().TblParam[9].IDPRM, 9);  // UST7's high word, below UST8 (10)

    const NetCompilerState& st = netCompiler();
    ASSERT_EQ(st.FormulaCode.size(), 3u);
    for (const QByteArray& code : st.FormulaCode) EXPECT_FALSE(code.isEmpty());
    // kHzRasm(2): 2 shifted by 8 plus position 8; FAIL_MODE_STOP: 1 shifted by 8 plus row 6.
    EXPECT_NE(std::find(st.PoolConstS16.begin(), st.PoolConstS16.end(), 0x0208u), st.PoolConstS16.end());
    EXPECT_NE(std::find(st.PoolConstS16.begin(), st.PoolConstS16.end(), 0x0106u), st.PoolConstS16.end());
    EXPECT_TRUE(std::is_sorted(st.PoolConstS16.begin(), st.PoolConstS16.end()));
}

}  // namespace
}  // namespace movra
