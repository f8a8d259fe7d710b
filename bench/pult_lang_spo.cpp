// Peak memory and time of a console image with the console software's blocks
// in the later protocol (32-bit addresses, no Base ID): the multilingual
// image with three languages beside the single-language image of the same
// project. The stream grows with the data; the figure to compare with is
// what a fixed reservation per language would cost (languages + 2 units of
// 33,554,788 bytes, shown as reserve_MB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench_timing.h"
#include "consoleimage/pult_image.h"
#include "consoleimage/pult_image_lang.h"
#include "core/project_model.h"
#include "gen/mem_image.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "test_support.h"

namespace {

using namespace movra;
using bench::cpuSeconds;
using bench::procStatusKb;

// The single-language image has 16-bit offsets (at most about 128 KiB), so
// the pair compared is small; a larger multilingual project is measured too.
constexpr int kSmall = 400;
constexpr int kLarge = 8000;
constexpr int kPerGroup = 100;
constexpr int kLangs = 3;

// The project: `params` parameters in groups of kPerGroup, names and help texts in
// every language; 16-character names, 128-character help texts.
FirmwareFacts project(int languages, int params) {
    const int kGroups = params / kPerGroup;
    ProjectModel& m = model();
    m.reset();
    langTables().reset();
    TProjectNastr& n = m.ProjectNastr;
    n.LengthName = 16;
    n.LengthMess = 32;
    n.LengthHelp = 128;
    n.LengthEdIzm = 8;
    n.IndexProj = 3;
    n.CodAdrShbln = 1;
    FirmwareFacts fw;
    fw.sign = 0x1234;
    for (int i = 0; i < params; ++i) {
        TParam p;
        p.FLGPRM = 3;
        p.IDGR = std::uint8_t(i / kPerGroup);
        p.IDPRM = std::uint8_t(i % kPerGroup);
        p.Name = QStringLiteral("P%1").arg(i);
        p.FullName = QStringLiteral(u"Параметр %1").arg(i);
        m.TblParam.push_back(p);
        fw.descriptors.push_back({0x1000u + std::uint32_t(i), 0, 100, 0});
    }
    for (int g = 0; g < kGroups; ++g) {
        TGroup gr;
        gr.Gr = std::uint8_t(g);
        gr.Name = QStringLiteral(u"Группа %1").arg(g);
        m.TblGroup.push_back(gr);
    }
    for (int l = 0; l < languages; ++l) {
        TListLang r;
        r.LenPrmName = r.LenName = 16;
        r.PageHead.NameLang = r.PageHead.NameNative = QStringLiteral("Lang%1").arg(l);
        r.PageHead.Abbrev = QStringLiteral("L%1X").arg(l);
        r.PageHead.CodePageAnsi = QStringLiteral("1251");
        r.PageHead.IsoName = QStringLiteral("l%1_LL").arg(l);
        r.CountPrm = params;
        r.PrmUni.resize(params);
        for (int i = 0; i < params; ++i) {
            r.PrmUni[std::size_t(i)].FullName = QStringLiteral("Name %1 %2").arg(l).arg(i);
            r.PrmUni[std::size_t(i)].OFSHLP = QStringLiteral("Help text of parameter %1 in language %2").arg(i).arg(l);
        }
        r.CountGrp = kGroups;
        for (int g = 0; g < kGroups; ++g) {
            TGroupUni u;
            u.Gr = std::uint8_t(g);
            u.Name = QStringLiteral("Group %1").arg(g);
            u.Help = QStringLiteral("Group help %1").arg(g);
            r.GrpUni.push_back(u);
        }
        langTables().ListLang.push_back(r);
    }
    return fw;
}

struct Measure {
    double peakMb = 0;
    double ms = 0;
    qsizetype bytes = 0;
};

template <class Build>
Measure measure(Build build) {
    malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";  // resets the peak resident size
    }
    const long baseKb = procStatusKb("VmRSS:");
    const double t0 = cpuSeconds();
    const QByteArray image = build();
    Measure r;
    r.ms = (cpuSeconds() - t0) * 1e3;
    r.peakMb = double(procStatusKb("VmHWM:") - baseKb) / 1024.0;  // MiB
    r.bytes = image.size();
    return r;
}

void BM_Proto5ImagePeakMemory(benchmark::State& state) {
    NullSink sink;
    setMainSink(&sink);
    test::ScopedUi ui;
    Measure multi, single, large;
    auto multilingual = [](int params) {
        const FirmwareFacts fw = project(kLangs, params);
        LayoutLangSections(1);
        return measure([&] {
            QString step;
            PultLangSpoRun run;
            run.member = LangSpoMember::Proto5;
            return buildPultImageLangSpo(PrmLayout::Adr32, 1, false, fw, step, run).image;
        });
    };
    for (auto _ : state) {
        multi = multilingual(kSmall);
        const FirmwareFacts fwSingle = project(0, kSmall);
        single = measure([&] {
            PultSpoRun run;
            return buildPultImage(PrmLayout::Adr32, 1, fwSingle, &run);
        });
        large = multilingual(kLarge);
    }
    state.counters["multi3_peak_MB"] = multi.peakMb;
    state.counters["multi3_image_MB"] = double(multi.bytes) / 1048576.0;
    state.counters["multi3_ms"] = multi.ms;
    state.counters["single_peak_MB"] = single.peakMb;
    state.counters["single_image_MB"] = double(single.bytes) / 1048576.0;
    state.counters["single_ms"] = single.ms;
    state.counters["large_multi3_peak_MB"] = large.peakMb;
    state.counters["large_multi3_image_MB"] = double(large.bytes) / 1048576.0;
    state.counters["large_multi3_ms"] = large.ms;
    state.counters["reserve_MB"] = double((kLangs + 2) * PultLangProto5UnitBytes) / 1048576.0;
    model().reset();
    langTables().reset();
}
BENCHMARK(BM_Proto5ImagePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
