// The parameter pickers over a parameter system of 20,000 records: opening a
// picker window (lists, present marks, the grid over its list), adding 5,000
// selected parameters to a register-map table, and decoding a map of 5,000
// entries.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_tables.h"
#include "params/regmap_pickers.h"
#include "params/ui/pickers_window.h"
#include "bench_app.h"

namespace {

using namespace movra;

constexpr int kParams = 20000;
constexpr int kAdded = 5000;

// Builds the 20,000 parameters and one table from scratch. Every 4th parameter is a current value
// (TEK) and the rest are setpoints (UST). Every 10th uses a two-text list named List(i % 200). The
// table holds every 7th index.
void fillProject() {
    ProjectModel& m = model();
    m.reset();
    m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
    m.TblParam.reserve(kParams);
    // The list texts are cleared here because the loop below only appends, so a second call would
    // otherwise register another 200 lists.
    langTables().ListText.MListUni.clear();
    for (int i = 0; i < kParams; ++i) {
        TParam p;
        p.Name = QStringLiteral(u"Prm_%1").arg(i);
        p.Kind = i % 4 == 0 ? QStringLiteral("TEK_INT16") : QStringLiteral("UST_INT16");
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        // Group and number come from the index: i = 12345 gives group 123, number 45, and the
        // largest index, 19999, gives group 199, which still fits in the uint8_t.
        p.IDGR = std::uint8_t(i / 100);
        p.IDPRM = std::uint8_t(i % 100);
        p.UNITRAZM = 1;
        p.FLGPRM = i % 10 == 0 ? NtxtFrmt : int16Frmt;
        if (i % 10 == 0) {
            p.TextNet = QStringLiteral("List%1").arg(i % 200);
            p.Texts = {QStringLiteral(u"Выкл"), QStringLiteral(u"Вкл")};
        }
        m.TblParam.push_back(std::move(p));
    }
    for (int l = 0; l < 200; ++l)
        langTables().ListText.MListUni.push_back(
            {QStringLiteral("List%1").arg(l), {QStringLiteral(u"Выкл"), QStringLiteral(u"Вкл")}, {}, 0, 0});
    // A table already holding every 7th setpoint.
    TStr_tab t{0, QStringLiteral("Map"), {}};
    // Indices 1, 8, 15, … 19994 give 2,857 entries, each with the same Gr/NGr as its parameter.
    for (int i = 1; i < kParams; i += 7)
        t.SpisParam.push_back(TSpisParam{.Gr = i / 100, .NGr = i % 100, .IndexPrm = i, .YesUst = 1});
    regMap().MassStrTab = {t};
    regMap().CountStrTab = 1;
}

// The window is made once, so each iteration times only prepare() and one cell read. DoNotOptimize
// keeps that read from being dropped.
void BM_OpenSetpointPicker(benchmark::State& state) {
    bench::benchApp();
    fillProject();
    auto w = std::make_unique<ParamPickerWindow>(PickerKind::Ust);
    for (auto _ : state) {
        w->prepare();
        benchmark::DoNotOptimize(w->cellText(1, 5));
    }
    state.counters["rows"] = double(regMap().SpisParamUst.size());
}
BENCHMARK(BM_OpenSetpointPicker)->Unit(benchmark::kMillisecond);

void BM_Add5000ToTable(benchmark::State& state) {
    bench::benchApp();
    fillProject();
    const TStr_tab original = regMap().MassStrTab[0];
    for (auto _ : state) {
        // Restoring the table and rebuilding the picker rows and their present marks happen with
        // the timer paused, so only AddSelectedToTable is measured. Each pass starts again from
        // the same 2,857-entry table.
        state.PauseTiming();
        regMap().MassStrTab[0] = original;
        BuildSpisParamR(-1);
        MarkPresentUst(0, 0);
        int n = 0;
        // Only rows not already in the table are selected, up to kAdded.
        for (TSpisParamR& r : regMap().SpisParamUst)
            if (r.YesIs == 0 && n < kAdded) {
                r.YesSel = 1;
                ++n;
            }
        state.ResumeTiming();
        AddSelectedToTable(PickerKind::Ust, 0, -1);
    }
    state.counters["added"] = double(regMap().MassStrTab[0].SpisParam.size() - original.SpisParam.size());
}
BENCHMARK(BM_Add5000ToTable)->Unit(benchmark::kMillisecond);

void BM_Decode5000(benchmark::State& state) {
    fillProject();
    TStr_tab t{0, QStringLiteral("Map"), {}};
    // Entries carry only group and number, for every 4th parameter index: i = 4999 gives 19996,
    // which is group 199, number 96.
    for (int i = 0; i < kAdded; ++i) t.SpisParam.push_back(TSpisParam{.Gr = (i * 4) / 100, .NGr = (i * 4) % 100});
    regMap().MassStrTab = {t};
    for (auto _ : state) DecodeKonfigMapeReg(-1);
}
BENCHMARK(BM_Decode5000)->Unit(benchmark::kMillisecond);

}  // namespace
