// The parameter workbook at the sizes a large drive brings: the export of a
// table of 20,000 parameters (both sheets built, coloured, bordered and saved)
// and the import of a full block (2,198 data rows) into that table.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "office/param_workbook.h"
#include "test_support.h"

namespace {

using namespace movra;

constexpr int kParams = 20000;

void fillLargeProject(const QTemporaryDir& dir) {
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("big.pjk"));
    ProjectModel& m = model();
    m.TblParam.assign(kParams, TParam{});
    const int formats[] = {int16Frmt, NtxtFrmt, uns16Frmt, int32Frmt, Hex16Frmt, HourMinFrmt};
    for (int i = 0; i < kParams; ++i) {
        TParam& p = m.TblParam[std::size_t(i)];
        int f = formats[i % 6];
        // A 32-bit value's second record follows it.
        if (i > 0 && flgFormat(m.TblParam[std::size_t(i - 1)].FLGPRM) == int32Frmt) f = sec2Frmt;
        p.Name = QStringLiteral("PRM%1").arg(i);
        p.Kind = i % 10 == 0 ? QStringLiteral("TEK") : QStringLiteral("UST");
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        p.FLGPRM = flgWithFormat(flgWithDecimals(0x7E0, i % 3), f);
        p.LOWLIM = std::uint16_t(i);
        p.HIGHLIM = std::uint16_t(i + 1000);
        p.DEFAULTSET = 1;
        p.IDGR = std::uint8_t(i / 128 % 100);
        p.IDPRM = std::uint8_t(i % 128);
        p.OFSHLP = QStringLiteral(u"Справка");
        if (f == NtxtFrmt) {
            p.TextNet = QStringLiteral("NET%1").arg(i % 50);
            p.Texts = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        }
    }
    m.TblEdIzm = {{QStringLiteral("none"), QString()}, {QStringLiteral("V"), QStringLiteral(u"В")}};
    auto& comps = netlist().TblOpisComponentAll;
    comps.clear();
    netCompiler().ListTextComp.clear();
    for (int i = 0; i < 150; ++i) {
        OpisComponent_type c;
        c.compInst = QStringLiteral("TEXT%1").arg(i);
        c.compValue = QStringLiteral("%1-T%1").arg(i % 3);
        c.KindComp = kind::Text;
        c.setPinNet(1, QStringLiteral("NET%1").arg(i / 3));
        comps.push_back(c);
        netCompiler().ListTextComp.push_back(i);
    }
}

void BM_ExportParamWorkbook(benchmark::State& state) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    fillLargeProject(dir);
    for (auto _ : state) {
        QString path;
        if (!ExportParamToExcel(&path)) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["params"] = kParams;
}
BENCHMARK(BM_ExportParamWorkbook)->Unit(benchmark::kMillisecond);

void BM_ImportFullBlock(benchmark::State& state) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    fillLargeProject(dir);
    // The export of the last 2,198 parameters fills the block; the rows match
    // parameters at the end of the table, the worst case of a scan.
    const auto all = model().TblParam;
    model().TblParam.assign(all.end() - 2198, all.end());
    QString path;
    if (!ExportParamToExcel(&path)) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        model().TblParam = all;
        state.ResumeTiming();
        ImportParamFromExcel(path);
    }
    state.counters["rows"] = 2198;
}
BENCHMARK(BM_ImportFullBlock)->Unit(benchmark::kMillisecond);

}  // namespace
