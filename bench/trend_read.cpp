// Reading the event list (<project>_Trend.ini) of 1,000 and 10,000 events
// of four parameters each, as the console editor and every build read it:
// the time per event (per_entry) must not grow with the file.
//   build/bench_trend_read
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/console_ini.h"
#include "core/console_tables.h"
#include "test_support.h"

namespace {

using namespace movra;

// Builds an event list in the file's layout: a MassTrend_type section whose count line gives the
// number of events, eight keys per event suffixed by its index, four MassAdrPrm keys per
// parameter, CRLF line ends, then a closing FiltrMexSPO section. Events fall into groups of 16, so
// event 37 gets nGr 2 and InGr 5.
QByteArray trendFile(int events, int params) {
    QByteArray text = "[MassTrend_type]\r\ncount=" + QByteArray::number(events) + "\r\n";
    for (int i = 0; i < events; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "ID" + n + "=" + n + "\r\nnGr" + n + "=" + QByteArray::number(i / 16) + "\r\nInGr" + n + "=" +
                QByteArray::number(i % 16) + "\r\nName" + n + "=Event " + n + "\r\nTyp" + n + "=13\r\nTypIndEvent" + n +
                "=3\r\nMaskFiltr" + n + "=0\r\nCountPrm" + n + "=" + QByteArray::number(params) + "\r\n";
        for (int j = 0; j < params; ++j) {
            const QByteArray b = "MassAdrPrm" + n, m = QByteArray::number(j);
            text += b + "Gr" + m + "=" + QByteArray::number(j + 1) + "\r\n" + b + "InGr" + m + "=" +
                    QByteArray::number(i % 100) + "\r\n" + b + "ID" + m + "=" + QByteArray::number(100 + j) + "\r\n" + b +
                    "NamCool" + m + "=C" + m + "\r\n";
        }
    }
    text += "[FiltrMexSPO]\r\nValue=0\r\n";
    return text;
}

void BM_ReadTrendFile(benchmark::State& state) {
    test::ScopedUi ui;
    const int events = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("big_Trend.ini"));
    {
        QFile f(path);
        // A failed open or a negative write count ends the benchmark with an error and no timing.
        if (!f.open(QIODevice::WriteOnly) || f.write(trendFile(events, 4)) < 0) {
            state.SkipWithError("cannot write the event list");
            return;
        }
    }
    for (auto _ : state) {
        ReadIniTrend(path);
        // Touching the table's data keeps the read from being optimised away.
        benchmark::DoNotOptimize(consoleTables().DMassTrend_type.data());
    }
    // Checked once after the loop: the table must hold one entry per event, or the timings
    // measured a partial read.
    if (consoleTables().DMassTrend_type.size() != std::size_t(events)) state.SkipWithError("the list did not read whole");
    // The event count as an inverted rate gives time per event: 10,000 events in 20 ms per
    // iteration reads as 2 µs per entry.
    state.counters["per_entry"] =
        benchmark::Counter(double(events), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The two sizes are tenfold apart, so equal per_entry figures show the read stays linear.
BENCHMARK(BM_ReadTrendFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
