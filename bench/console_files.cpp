// Reading and writing the console event list (<project>_Trend.ini) and the
// troubleshooting routes (<project>TroublShuting.ini) at 1,000, 10,000 and
// 50,000 events; per_entry is the time per event or route entry, which must
// not grow with the file. BM_TrendRead4 reads events of four parameters each. BM_TrendReadBySectionScan repeats, on the same file, the
// look-ups the reader made when every key was found by scanning its section
// and every event's parameter count was checked against a fresh key list:
// run both in one invocation for the before/after ratio, e.g.
//   build/bench_console_files --benchmark_filter='TrendRead/(100|200)/'
#include <benchmark/benchmark.h>

#include <QSet>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "test_support.h"

namespace {

using namespace movra;

// The folder of the benchmark's project, with its sink and message boxes.
struct BenchProject {
    BenchProject() {
        setMainSink(&sink);
        setDialogs(&dialogs);
        projectFileState().ProjectPath = dir.path() + QStringLiteral("/Pump.pjk");
    }
    ~BenchProject() {
        setMainSink(nullptr);
        setDialogs(nullptr);
    }
    QString file(const char* suffix) const { return dir.path() + QStringLiteral("/Pump") + QString::fromLatin1(suffix); }
    QTemporaryDir dir;
    RecordingSink sink;
    ScriptedDialogs dialogs;
};

// n events of `params` parameters each, as the event page leaves them.
void fillEvents(int n, int params = 2) {
    auto& list = consoleTables().MassTrend_type;
    list.assign(static_cast<std::size_t>(n), TTrend_type{});
    for (int i = 0; i < n; ++i) {
        TTrend_type& e = list[static_cast<std::size_t>(i)];
        e.ID = static_cast<std::uint16_t>(i);
        e.nGr = static_cast<std::uint16_t>(i / 16);
        e.InGr = static_cast<std::uint16_t>(i % 16);
        e.Name = QStringLiteral(u"Событие %1").arg(i);
        e.Typ = 13;
        e.TypIndEvent = 3;
        e.CountPrm = static_cast<std::uint16_t>(params);
        e.MassAdrPrm = {TPrm_type{1, 2, 130, {}, {}, QStringLiteral("Ud")}, TPrm_type{3, 4, 388, {}, {}, QStringLiteral("Id")},
                        TPrm_type{5, 6, 17, {}, {}, QStringLiteral("Fr")}, TPrm_type{7, 8, 99, {}, {}, QStringLiteral("Tm")}};
        e.MassAdrPrm.resize(static_cast<std::size_t>(params));
    }
    consoleTables().CountMassTrend = n;
}

// n alarm words of seven alarms, every alarm with a route of two windows.
void fillRoutes(int n) {
    auto& list = consoleTables().EventU;
    list.clear();
    for (int w = 0; static_cast<int>(list.size()) < n; ++w) {
        // A word's name is its event group's text: empty without one.
        list.push_back(TEventU{QString(), 0, 0, w / 128, w % 128, std::uint16_t(w), 0, true, false, 0, {}});
        for (int k = 0; k < 7 && static_cast<int>(list.size()) < n; ++k) {
            TWindTr a;
            a.NameWind = QStringLiteral(u"Проверьте");
            a.NomWindYes = 1;
            a.NomWindNot = 1;
            TWindTr b;
            b.IndWind = 1;
            b.WindEnd = true;
            list.push_back(TEventU{QStringLiteral("A%1").arg(k), std::uint16_t(k), std::uint8_t(k), -1, -1, std::uint16_t(w), k,
                                   false, true, 2, {a, b}});
        }
    }
}

// The time per entry as a counter.
// The page faults of the process so far: memory touched for the first time.
long pageFaults() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt + use.ru_majflt;
}

// The page faults of the timed runs per entry, as a counter: a reader that
// makes more memory per entry at 50,000 than at 1,000 shows it here even
// when the machine's load hides it in the times.
void faultsPerEntry(benchmark::State& state, long before) {
    state.counters["faults_per_entry"] =
        double(pageFaults() - before) / double(std::max<std::int64_t>(1, state.iterations() * state.range(0)));
}

void perEntry(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_entry"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

void BM_TrendWrite(benchmark::State& state) {
    BenchProject p;
    fillEvents(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SaveIniTrend());
    perEntry(state);
}

void trendRead(benchmark::State& state, int params) {
    BenchProject p;
    fillEvents(static_cast<int>(state.range(0)), params);
    SaveIniTrend();
    const long faults = pageFaults();
    for (auto _ : state) {
        ReadIniTrend();
        benchmark::DoNotOptimize(consoleTables().DMassTrend_type.size());
    }
    faultsPerEntry(state, faults);
    const auto& read = consoleTables().DMassTrend_type;
    if (read.size() != static_cast<std::size_t>(state.range(0)) || read.back().MassAdrPrm.size() != std::size_t(params))
        state.SkipWithError("short read");
    perEntry(state);
}

void BM_TrendRead(benchmark::State& state) { trendRead(state, 2); }
void BM_TrendRead4(benchmark::State& state) { trendRead(state, 4); }

void BM_TroublWrite(benchmark::State& state) {
    BenchProject p;
    fillRoutes(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SaveIniTroublShuting());
    perEntry(state);
}

void BM_TroublRead(benchmark::State& state) {
    BenchProject p;
    fillRoutes(static_cast<int>(state.range(0)));
    SaveIniTroublShuting();
    const long faults = pageFaults();
    for (auto _ : state) {
        ReadIniTroublShuting();
        benchmark::DoNotOptimize(consoleTables().EventU.size());
    }
    faultsPerEntry(state, faults);
    if (consoleTables().EventU.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("short read");
    perEntry(state);
}

// The troubleshooting file loaded and its section's keys indexed, without
// the reader: what of BM_TroublRead the INI file itself costs.
void BM_TroublIniLoad(benchmark::State& state) {
    BenchProject p;
    fillRoutes(static_cast<int>(state.range(0)));
    SaveIniTroublShuting();
    for (auto _ : state) {
        const IniFile ini(p.file("TroublShuting.ini"));
        benchmark::DoNotOptimize(ini.keyCount(QStringLiteral("EventU")));
    }
    perEntry(state);
}

// --- the look-ups of the section-scanning reader, for the ratio -------------

// A section's lines, every key found by walking them from the top.
class ScannedSection {
public:
    explicit ScannedSection(QStringList lines) : lines_(std::move(lines)) {}
    QString read(const QString& key) const {
        for (const QString& line : lines_) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && QString::compare(line.left(eq).trimmed(), key, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1).trimmed();
        }
        return QStringLiteral("?");
    }
    // The key list, each key checked against those already listed.
    qsizetype keyCount() const {
        QStringList out;
        for (const QString& line : lines_) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            const QString k = line.left(eq).trimmed();
            if (!out.contains(k, Qt::CaseInsensitive)) out.append(k);
        }
        return out.size();
    }

private:
    QStringList lines_;
};

void BM_TrendReadBySectionScan(benchmark::State& state) {
    BenchProject p;
    const int n = static_cast<int>(state.range(0));
    fillEvents(n);
    SaveIniTrend();
    for (auto _ : state) {
        const IniFile ini(p.file("_Trend.ini"));
        const ScannedSection sec(ini.readSectionRaw(QStringLiteral("MassTrend_type")));
        std::int64_t sum = sec.keyCount();
        const int count = sec.read(QStringLiteral("count")).toInt();
        for (int i = 0; i < count; ++i) {
            const QString s = QString::number(i);
            const int prm = sec.read(QStringLiteral("CountPrm") + s).toInt();
            sum += sec.keyCount();  // the count checked against the section, per event
            for (const char* k : {"ID", "nGr", "InGr", "Typ", "TypIndEvent", "MaskFiltr"})
                sum += sec.read(QString::fromLatin1(k) + s).size();
            for (int j = 0; j < prm; ++j)
                for (const char* k : {"Gr", "InGr", "ID", "NamCool"})
                    sum += sec.read(QStringLiteral("MassAdrPrm") + s + QString::fromLatin1(k) + QString::number(j)).size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// The section-scanning reader is cubic: 200 events already take seconds.
BENCHMARK(BM_TrendRead)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrendRead4)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrendReadBySectionScan)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrendWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TroublRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TroublIniLoad)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TroublWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
