// The register-map workbook of a map of 20 tables holding 5,000 entries in
// all over a parameter system of 5,000 records: both sheets built and saved.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_tables.h"
#include "office/regmap_workbook.h"
#include "params/regmap_model.h"
#include "test_support.h"

namespace {

using namespace movra;

// Entries are dealt round-robin by i % kTables, so each of the 20 tables gets 250.
constexpr int kTables = 20;
constexpr int kEntries = 5000;

void fillMap(const QString& folder) {
    projectFileState().ProjectPath = folder + QStringLiteral("/Drive.pjk");
    ProjectModel& m = model();
    m.reset();
    langTables().reset();
    m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
    auto& tables = regMap().MassStrTab;
    tables.assign(kTables, TStr_tab{});
    for (int t = 0; t < kTables; ++t) tables[std::size_t(t)].NameTab = QStringLiteral(u"Таблица %1").arg(t);
    for (int i = 0; i < kEntries; ++i) {
        TParam p;
        p.Name = QStringLiteral("Prm_%1").arg(i);
        p.Kind = i % 4 == 0 ? QStringLiteral("TEK_INT16") : QStringLiteral("UST_INT16");
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        // Groups run from 1 to 50 and numbers from 0 to 99. The register address is group * 128 +
        // number, so i = 250 gives group 3, number 50, address 434.
        p.IDGR = std::uint8_t(i / 100 + 1);
        p.IDPRM = std::uint8_t(i % 100);
        p.UNITRAZM = 1;
        p.LOWLIM = 0;
        p.HIGHLIM = 1000;
        const bool list = i % 10 == 0;
        // The flags combine the value format with VarLimits and an edit type of 1 shifted into its
        // field.
        p.FLGPRM = (list ? NtxtFrmt : int16Frmt) | flg::VarLimits | (1u << flg::EditTypeShift);
        m.TblParam.push_back(p);

        TSpisParam e;
        e.Gr = p.IDGR;
        e.NGr = p.IDPRM;
        e.IndexPrm = i;
        e.TextPrm = p.FullName;
        e.EdIzm = QStringLiteral(u"В");
        e.Frmt = std::uint8_t(list ? NtxtFrmt : int16Frmt);
        e.AdrReg = p.IDGR * 128 + p.IDPRM;
        // Every 4th entry, the TEK parameters, is marked as not a setpoint.
        e.YesUst = i % 4 == 0 ? 0 : 1;
        e.HelpPrm = QStringLiteral(u"Справка к параметру %1").arg(i);
        if (list) {
            // Every fifth list is long and shared by name with others.
            const int n = i % 50 == 0 ? 12 : 3;
            e.CountText = n;
            for (int k = 0; k < n; ++k) e.MassText.push_back(QStringLiteral(u"Значение %1").arg(k));
            // List names repeat every 400 indices: i = 10 and i = 410 both use List10. Names that
            // are multiples of 400, such as List0, always belong to 12-text lists.
            e.NameText = QStringLiteral("List%1").arg(i % 400);
        }
        tables[std::size_t(i % kTables)].SpisParam.push_back(std::move(e));
    }
    regMap().CountStrTab = kTables;
}

void BM_RegMapWorkbook(benchmark::State& state) {
    movra::test::ScopedUi ui;
    QTemporaryDir dir;
    fillMap(dir.path());
    const bool frame = state.range(0) != 0;
    for (auto _ : state) {
        // range(0) is passed as the frame flag. A workbook that fails to write marks the run as
        // skipped rather than timing a partial one.
        if (!CreateMapRegExcel(nullptr, -1, frame)) state.SkipWithError("the workbook was not written");
    }
}
BENCHMARK(BM_RegMapWorkbook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
