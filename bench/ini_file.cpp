// Key-by-key reads of an INI file with many sections, as the drive-file list
// reads up to 65535 numbered sections of a project's settings file.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "platform/ini_file.h"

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
        int sum = 0;
        for (int n = 0; n < 65535; ++n) {
            const QString s = QStringLiteral("FileData") + QString::number(n);
            sum += ini.readString(s, QStringLiteral("NameFileForWrite"), QString()).size();
            sum += ini.readInteger(s, QStringLiteral("KolWord"), 0);
            sum += ini.readInteger(s, QStringLiteral("NumFile"), 0);
            sum += ini.readInteger(s, QStringLiteral("YesFileIndex"), 0);
            sum += ini.readInteger(s, QStringLiteral("BlocUserFunc"), 0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadNumberedSections)->Arg(10)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
