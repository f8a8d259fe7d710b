// The generation pass on the project's tables: the parameter check, the
// choice of generator, the order of the two targets, the stage messages and
// what a failed run leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "pipeline/generation_pass.h"
#include "../gen/gen_fixture.h"
#include "test_support.h"

namespace movra {
namespace {

using test::GenProject;

// Builds a setpoint parameter of kind "UST" with display format 10 in FLGPRM, the given low and
// high limits and default, and a unit index (default 0). The cases below treat format 10 as the
// case that gets the limit and default checks.
TParam refParam(const char* name, std::uint16_t lo, std::uint16_t hi, std::uint16_t def, std::uint16_t unit = 0) {
    TParam p;
    p.Name = QString::fromLatin1(name);
    p.Kind = QStringLiteral("UST");
    p.FLGPRM = flgWithFormat(0, 10);
    p.LOWLIM = lo;
    p.HIGHLIM = hi;
    p.DEFAULTSET = def;
    p.UNITRAZM = unit;
    return p;
}

// Each case runs paramSystemProblems on a one-parameter table with 4 units and compares the joined
// problem lines. An empty list means the parameter passes. A has equal limits and default and
// passes. B reports only its upper limit. C has low 5 above high 3, so it gets a range line and a
// default-outside line. D reports low, high and default, then the default-outside line. E uses
// unit 3 of 4 and passes.
TEST(ParamCheck, ReferenceLimitsAndUnits) {
    const QString pre = QStringLiteral(u"Для параметра ");
    struct Case {
        TParam p;
        QStringList lines;
    };
    // Low 9 above high 3 and default 20000 would fail the checks that A–D exercise. Yet only the
    // unit line is expected, because format 3 leaves limits and default unchecked. Unit 4 equals
    // the count of 4 and is reported for every format.
    TParam plain = refParam("P", 9, 3, 20000, 4);  // not a reference: only its units count
    plain.FLGPRM = flgWithFormat(0, 3);
    const Case cases[] = {
        {refParam("A", 12771, 12771, 12771), {}},
        {refParam("B", 12771, 12772, 12771), {pre + QStringLiteral(u"B не корректен верхний предел!")}},
        {refParam("C", 5, 3, 4),
         {pre + QStringLiteral(u"C не корректен диапазон пределов!"),
          QStringLiteral(u"Для праметра C значение по умолчанию лежит вне диапазона!")}},
        {refParam("D", 12772, 12773, 12780),
         {pre + QStringLiteral(u"D не корректен нижний предел!"), pre + QStringLiteral(u"D не корректен верхний предел!"),
          pre + QStringLiteral(u"D не корректно значение по умолчанию!"),
          QStringLiteral(u"Для праметра D значение по умолчанию лежит вне диапазона!")}},
        {refParam("E", 0, 10, 3, 3), {}},
        // Units: 4 entries; index 4 is past the end and reported.
        {refParam("F", 0, 10, 3, 4), {pre + QStringLiteral(u"F не корректные единицы измерения!")}},
        {plain, {pre + QStringLiteral(u"P не корректные единицы измерения!")}},
    };
    // Joining with '|' puts a whole mismatch into one readable string in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(paramSystemProblems({c.p}, 4).join(QLatin1Char('|')).toStdString(), c.lines.join(QLatin1Char('|')).toStdString());
    // Lines follow the table order.
    EXPECT_EQ(paramSystemProblems({cases[5].p, cases[1].p}, 4), cases[5].lines + cases[1].lines);
}

// SetUp clears the netlist, compiler, model and UI hooks and records each enableCommand call into
// enabled. It also points the project path at demo.pjk in a temporary folder, so every generated
// header lands there. TearDown resets the same globals plus the function order and project-file
// state, so no table leaks into the next test.
class GenerationPass : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetlist();
        resetNetCompiler();
        model().reset();
        resetBuildUiHooks();
        // Only the last state per command is kept. A command never touched reads as false through
        // the map's default, which is how a test checks that EnableDebug was not turned on.
        buildUiHooks().enableCommand = [this](const QString& c, bool on) { enabled[c] = on; };
        project = dir.filePath(QStringLiteral("demo.pjk"));
        projectFileState().ProjectPath = project;
    }
    void TearDown() override {
        resetFuncOrder();
        resetBuildUiHooks();
        resetNetlist();
        resetNetCompiler();
        model().reset();
        resetProjectFileState();
    }
    // The worked example put into the project's tables.
    void install(bool adr32) {
        // Copies the worked example, with 16- or 32-bit addresses, into the global tables the pass
        // reads. The example must be installed before CreateSections.
        p = GenProject::example(adr32);
        NetlistTables& t = netlist();
        t.TblOpisComponentAll = p.components;
        t.TblNetVar16 = p.net16;
        t.TblNetVar32 = p.net32;
        NetCompilerState& c = netCompiler();
        c.ListNetBit = p.bits;
        c.ListNetFloat = p.floats;
        c.ListNetS32 = p.s32s;
        c.ListNetS16 = p.s16s;
        model().TblParam = p.params;
        // Three default units make unit indexes 0 to 2 valid. FailedParameterCheckWritesNothing
        // sets index 3 to fail the units check.
        model().TblEdIzm.assign(3, TEdIzm{});
        // CodAdrShbln 1 selects the 32-bit address layout and its expected fixtures; 0 selects the
        // 16-bit one.
        model().ProjectNastr.CodAdrShbln = adr32 ? 1 : 0;
        funcOrder().ListFuncNum = p.funcNum;
    }
    // For example, "_RAM.h" gives demo_RAM.h inside the temporary folder.
    QString file(const char* suffix) const { return dir.filePath(QStringLiteral("demo") + QLatin1String(suffix)); }

    test::ScopedUi ui;
    QTemporaryDir dir;
    QString project;
    GenProject p;
    std::map<QString, bool> enabled;
};

// Four layouts, YesBaseID by CodAdrShbln. The progress maximum is 35 without a base ID and 30 with
// one. The generic RAM size is 56 bytes with 16-bit addresses and 64 with 32-bit ones, whichever
// generator runs.
TEST_F(GenerationPass, EachLayoutWritesBothTargetsAndEndsWithTheGeneric) {
    struct Case {
        std::uint8_t baseId, adr32;
        int progressMax;
        std::uint32_t genericRam;
    };
    for (const Case& c : {Case{0, 0, 35, 56}, Case{0, 1, 35, 64}, Case{1, 0, 30, 56}, Case{1, 1, 30, 64}}) {
        SCOPED_TRACE(testing::Message() << "YesBaseID " << int(c.baseId) << " CodAdrShbln " << int(c.adr32));
        // Empties the folder so that headers left by the previous case cannot satisfy this case's
        // comparisons.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(f));
        install(c.adr32 != 0);
        model().ProjectNastr.YesBaseID = c.baseId;
        ui.sink.clear();
        enabled.clear();
        // On failure, the dialog texts are printed to show which stage stopped.
        ASSERT_TRUE(CreateSections()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        const QString fixture = c.adr32 ? QStringLiteral("gen/example32/") : QStringLiteral("gen/example16/");
        for (const char* f : {"_RAM.h", "_NVRAM.h", "_TMS_RAM.h", "_TMS_NVRAM.h"})
            EXPECT_EQ(test::readAll(file(f)), test::readAll(test::fixturePath(fixture + QStringLiteral("demo") + QLatin1String(f)))) << f;
        // The image and the addresses are the generic run's (bytes).
        std::uint32_t size = 0, bits = 0;
        // Reads the work-memory size back from the image. Matching the generic figure shows the
        // generic target ran last and its layout is the one kept.
        ASSERT_TRUE(imageWorkMemSizes(c.adr32 != 0, size, bits));
        EXPECT_EQ(size, c.genericRam);
        // p.floats[2] is a row index into the net table of the chosen width. Its address 8 and
        // component 1's RAM address 40 must also be the generic run's.
        const int torque = p.floats[2];
        EXPECT_EQ(c.adr32 ? netlist().TblNetVar32[std::size_t(torque)].AdrNet : netlist().TblNetVar16[std::size_t(torque)].AdrNet, 8u);
        EXPECT_EQ(netlist().TblOpisComponentAll[1].AdrRam, 40);
        // Progress under the pass's text with the generator's maximum; debugging enabled.
        const auto progress = ui.sink.progress();
        ASSERT_FALSE(progress.empty());
        // The first progress entry carries the pass's text and the generator's step count as its
        // maximum.
        EXPECT_EQ(progress.front().text, QStringLiteral(u"Выделение памяти MemoMicroProgram"));
        EXPECT_EQ(progress.front().maximum, c.progressMax);
        EXPECT_TRUE(enabled[cmd::EnableDebug]);
        EXPECT_TRUE(ui.dialogs.records().empty());
        // No *TMP.h file may remain in the folder after a successful run.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*TMP.h")}, QDir::Files), QStringList{});
    }
}

TEST_F(GenerationPass, FailedParameterCheckWritesNothing) {
    // Unit index 3 equals the three units that install creates. The check fails before any
    // generator runs, the line goes to the log pane in color 0xFF000000, and the folder stays
    // empty.
    install(false);
    model().TblParam[0].UNITRAZM = 3;  // equals the number of units
    EXPECT_FALSE(CreateSections());
    EXPECT_TRUE(ui.sink.logPanelShown());
    EXPECT_EQ(ui.sink.logColor(), 0xFF000000u);
    EXPECT_EQ(ui.sink.logLines(), QStringList{QStringLiteral(u"Для параметра Ust1 не корректные единицы измерения!")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(GenerationPass, NoCurrentValueStopsBeforeTheFirstHeader) {
    install(false);
    // Keeping only the first two parameters leaves setpoints but no current parameter. The pass
    // then shows one dialog with the project caption, writes no TMS header and leaves debugging
    // disabled.
    model().TblParam.resize(2);  // setpoints only
    EXPECT_FALSE(CreateSections());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Новое распределение памяти не создано, проблемы системы параметров!\n\r"
                                                             u" В системе параметров нет ни одного текущего параметра!")});
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].caption, projectCaption());
    EXPECT_FALSE(QFileInfo::exists(file("_TMS_RAM.h")));
    EXPECT_FALSE(enabled[cmd::EnableDebug]);
}

// The TMS320 run fails while saving its work-memory header: each generator
// names the stage its own way, and the generic files are not written.
TEST_F(GenerationPass, FailedTmsRunLeavesTheGenericFilesAlone) {
    struct Case {
        std::uint8_t baseId, adr32;
        QString text;
    };
    // One expected stage text per generator. Each starts the dialog text, followed by a newline,
    // and the log line, followed by a space. Both must also name the header that could not be
    // saved.
    const Case cases[] = {
        {0, 0, QStringLiteral(u"Ошибка распределения памяти 12!")},
        {0, 1, QStringLiteral(u"CreateTheSectionAdr32 Error распределения памяти(13)!")},
        {1, 0, QStringLiteral(u"Ошибка распределения памяти 10!")},
        {1, 1, QStringLiteral(u"CreateTheSectionIDAdr32 -шаг № 12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The tables are installed again each round so that every layout starts from the same
        // worked example.
        install(c.adr32 != 0);
        model().ProjectNastr.YesBaseID = c.baseId;
        // A folder at the header's path makes the save fail. Its survival and the absence of
        // demo_RAM.h and demo_NVRAM.h show that the TMS run comes first and that a failure stops
        // the generic run. The folder is removed at the end of the loop so the next case starts
        // clean.
        QDir().mkpath(file("_TMS_RAM.h"));  // a folder in the header's place: it cannot be replaced
        ui.dialogs.clear();
        ui.sink.clear();
        EXPECT_FALSE(CreateSections());
        // The box names the stage and what went wrong there (the file), as the log pane does.
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(c.text + QLatin1Char('\n'))) << ui.dialogs.texts()[0].toStdString();
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral("_TMS_RAM.h"))) << ui.dialogs.texts()[0].toStdString();
        EXPECT_TRUE(ui.sink.logPanelShown());
        ASSERT_EQ(ui.sink.logLines().size(), 1);
        EXPECT_TRUE(ui.sink.logLines()[0].startsWith(c.text + QLatin1Char(' '))) << ui.sink.logLines()[0].toStdString();
        EXPECT_TRUE(ui.sink.logLines()[0].contains(QStringLiteral("_TMS_RAM.h"))) << ui.sink.logLines()[0].toStdString();
        EXPECT_TRUE(QFileInfo(file("_TMS_RAM.h")).isDir());
        EXPECT_FALSE(QFileInfo::exists(file("_RAM.h")));
        EXPECT_FALSE(QFileInfo::exists(file("_NVRAM.h")));
        QDir(file("_TMS_RAM.h")).removeRecursively();
    }
}

}  // namespace
}  // namespace movra
