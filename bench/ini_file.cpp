// Key-by-key reads of an INI file with many sections, as the drive-file list
// reads up to 65535 numbered sections of a project's settings file; and one
// section of many keys, as the console readers load, index and read the
// troubleshooting routes (48 keys an entry) at 1,000, 10,000 and 50,000
// entries: the cost per key must not grow with the file.
//   build/bench_ini_file
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <memory>

#include "platform/ini_file.h"
#include "platform/strict_field.h"

namespace {

using namespace movra;

QByteArray manySections(int count) {
    QByteArray text = "[FileData]\r\nCountNumFile=65535\r\n";
    for (int i = 0; i < count; ++i) text += "[Other" + QByteArray::number(i) + "]\r\nKolWord=1\r\n";
    return text;
}

// Five keys from each of 65535 sections that are missing from the file.
void BM_ReadNumberedSections(benchmark::State& state) {
    const IniFile ini = IniFile::fromBytes(manySections(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::int64_t sum = 0;
        FieldReport report;
        StrictIni strict(ini, report);
        for (int n = 0; n < 65535; ++n) {
            const QString s = QStringLiteral("FileData") + QString::number(n);
            sum += ini.readString(s, QStringLiteral("NameFileForWrite"), QString()).size();
            for (const char* key : {"KolWord", "NumFile", "YesFileIndex", "BlocUserFunc"}) {
                std::int64_t v = 0;
                strict.optional(s, QString::fromLatin1(key), kField32, v);
                sum += v;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadNumberedSections)->Arg(10)->Arg(3000)->Unit(benchmark::kMillisecond);

constexpr int kKeysPerEntry = 48;
constexpr const char* kKeyNames[] = {"NameWind", "countCharHelp", "NomWindYes", "ColorBrush"};

QString keyName(int entry, int k) {
    return QString::number(entry) + QStringLiteral("MassWind") + QString::number(k / 4) +
           QString::fromLatin1(kKeyNames[k % 4]);
}

// One section of `entries` entries of 48 keys, CP1251 with a Cyrillic value
// in every fourth key, as the troubleshooting file holds its routes.
QByteArray routeSection(int entries) {
    QByteArray text = "[EventU]\r\nCount=" + QByteArray::number(entries) + "\r\n";
    for (int i = 0; i < entries; ++i)
        for (int k = 0; k < kKeysPerEntry; ++k)
            text += keyName(i, k).toLatin1() + (k % 4 == 0 ? QByteArray("=\xcf\xf0\xee\xe2\xe5\xf0\xfc\xf2\xe5\r\n")
                                                           : "=" + QByteArray::number(k) + "\r\n");
    return text;
}

void perEntry(benchmark::State& state) {
    state.counters["per_entry"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

// The text split into lines and sections.
void BM_RoutesParse(benchmark::State& state) {
    const QByteArray bytes = routeSection(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const IniFile ini = IniFile::fromBytes(bytes);
        benchmark::DoNotOptimize(ini.sectionExists(QStringLiteral("EventU")));
    }
    perEntry(state);
}

// The section's key index (built at the first look-up), counted.
void BM_RoutesIndex(benchmark::State& state) {
    const QByteArray bytes = routeSection(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto ini = std::make_unique<IniFile>(IniFile::fromBytes(bytes));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ini->keyCount(QStringLiteral("EventU")));
        state.PauseTiming();  // the file is freed outside the time
        ini.reset();
        state.ResumeTiming();
    }
    perEntry(state);
}

// Every key looked up once, in file order, as a reader takes them.
void BM_RoutesLookup(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const IniFile ini = IniFile::fromBytes(routeSection(entries));
    const QString sec = QStringLiteral("EventU");
    ini.keyCount(sec);
    for (auto _ : state) {
        qsizetype sum = 0;
        for (int i = 0; i < entries; ++i)
            for (int k = 0; k < kKeysPerEntry; ++k) sum += ini.lookup(sec, keyName(i, k)).value().size();
        benchmark::DoNotOptimize(sum);
    }
    perEntry(state);
}

BENCHMARK(BM_RoutesParse)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutesIndex)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutesLookup)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
