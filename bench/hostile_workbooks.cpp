// Workbooks from elsewhere that are small on disk but costly to read: each is
// read as the import that meets it reads it, once, with the process's peak
// memory as a counter. The files are made by bench/make_hostile_workbooks.py
// into the folder MOVRA_HOSTILE_DIR names (by default a folder under the build
// tree, made on first use). bench/hostile_workbooks.sh runs each case in a
// process of its own, so the peak belongs to that case, and can put two
// builds side by side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "office/dopflag_workbook.h"
#include "office/message_workbook.h"
#include "office/office_conventions.h"
#include "office/param_workbook.h"
#include "office/workbook_reader.h"
#include "bench_teardown.h"
#include "test_support.h"

namespace {

using namespace movra;

// The reader finds its `.xls` tool next to the program.
void coreApp() {
    static int argc = 1;
    static char name[] = "bench_hostile_workbooks";
    static char* argv[] = {name, nullptr};
    bench::untilEnd<QCoreApplication>(argc, argv);
}

QString hostileDir() {
    static const QString dir = [] {
        QString d = qEnvironmentVariable("MOVRA_HOSTILE_DIR");
        if (d.isEmpty()) d = QStringLiteral(MOVRA_BINARY_DIR "/hostile-workbooks");
        // Its listing must not mix with the benchmark's own output.
        QProcess make;
        make.setStandardOutputFile(QProcess::nullDevice());
        make.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(MOVRA_SOURCE_DIR "/bench/make_hostile_workbooks.py"), d});
        make.waitForFinished(-1);
        return d;
    }();
    return dir;
}

QString hostileFile(benchmark::State& state, const char* name) {
    const QString path = QDir(hostileDir()).filePath(QString::fromLatin1(name));
    if (!QFileInfo::exists(path)) state.SkipWithError("the workbook could not be made");
    return path;
}

void peakCounter(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

// Every sheet as the troubleshooting, SCADA and trend imports read it.
void readSheets(benchmark::State& state, const char* name) {
    coreApp();
    const QString path = hostileFile(state, name);
    if (path.isEmpty()) return;
    std::size_t cells = 0;
    bool ok = true;
    for (auto _ : state) {
        WorkbookReader book;
        cells = 0;
        ok = book.open(path);
        for (int s = 1; ok && s <= book.sheetCount(); ++s) {
            SheetBlock b;
            ok = book.readBlock(s, 1, 1, 6500, 100, b);
            cells += b.cells().size();
        }
    }
    state.counters["cells"] = double(cells);
    state.counters["read"] = ok ? 1 : 0;
    peakCounter(state);
}

void BM_BlanksSheet(benchmark::State& state) { readSheets(state, "blanks_400mb.xlsx"); }
BENCHMARK(BM_BlanksSheet)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CellBlanks(benchmark::State& state) { readSheets(state, "cell_blanks_400mb.xlsx"); }
BENCHMARK(BM_CellBlanks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StringBlanks(benchmark::State& state) { readSheets(state, "string_blanks_400mb.xlsx"); }
BENCHMARK(BM_StringBlanks)->Iterations(1)->Unit(benchmark::kMillisecond);

// One cell's text in 62 runs of a million characters: refused once the
// whole passes what a cell holds, before the rest is gathered.
void BM_StringRuns(benchmark::State& state) { readSheets(state, "string_runs_62m.xlsx"); }
BENCHMARK(BM_StringRuns)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InlineRuns(benchmark::State& state) { readSheets(state, "inline_runs_62m.xlsx"); }
BENCHMARK(BM_InlineRuns)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StringEntityBomb(benchmark::State& state) { readSheets(state, "strings_entity_bomb.xlsx"); }
BENCHMARK(BM_StringEntityBomb)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MillionStrings(benchmark::State& state) { readSheets(state, "strings_million.xlsx"); }
BENCHMARK(BM_MillionStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

// Twenty sheets wanting strings near the end of one long list: read once.
void BM_SheetsLateStrings(benchmark::State& state) { readSheets(state, "sheets_late_strings.xlsx"); }
BENCHMARK(BM_SheetsLateStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

// Three million strings, the last two used: read or refused within its caps.
void BM_ThreeMillionStrings(benchmark::State& state) { readSheets(state, "strings_3m_last.xlsx"); }
BENCHMARK(BM_ThreeMillionStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UnderstatedSize(benchmark::State& state) { readSheets(state, "understated_size.xlsx"); }
BENCHMARK(BM_UnderstatedSize)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_XlsFullRows(benchmark::State& state) { readSheets(state, "rows_65536.xls"); }
BENCHMARK(BM_XlsFullRows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_XlsCodepageOverread(benchmark::State& state) { readSheets(state, "codepage_overread.xls"); }
BENCHMARK(BM_XlsCodepageOverread)->Iterations(1)->Unit(benchmark::kMillisecond);

// The console message workbook as a build of a multilingual project reads
// it: the project's "<name>MessagePult" book, its first sheet's 65,002 rows x
// 3 read, its refusals logged; with the messages taken, the lines the log
// got, and whether the step let the build go on.
void messageImport(benchmark::State& state, const char* name) {
    coreApp();
    const QString path = hostileFile(state, name);
    if (path.isEmpty()) return;
    test::ScopedUi ui;
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
    model().ProjectNastr.YesMessPult = 1;
    // A copy, as the reader takes no link.
    if (!QFile::copy(path, dir.filePath(QStringLiteral("driveMessagePult.xlsx")))) {
        state.SkipWithError("the workbook could not be copied");
        return;
    }
    bool ok = true;
    for (auto _ : state) ok = ImportMessagePultXls();
    state.counters["read"] = ok ? 1 : 0;
    state.counters["messages"] = double(langTables().MasMessPult.Count);
    state.counters["log_lines"] = double(ui.sink.logLines().size());
    peakCounter(state);
}

// The benchmark's own 19.8 MB book: a million rows whose codes are mostly
// past 255, so some 64,700 cells of the rows read are refused.
void BM_MillionMessageRows(benchmark::State& state) { messageImport(state, "messages_million_rows.xlsx"); }
BENCHMARK(BM_MillionMessageRows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MessageNotes(benchmark::State& state) { messageImport(state, "message_notes_2mb.xlsx"); }
BENCHMARK(BM_MessageNotes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MessageOneLongString(benchmark::State& state) { messageImport(state, "message_one_long_string.xlsx"); }
BENCHMARK(BM_MessageOneLongString)->Iterations(1)->Unit(benchmark::kMillisecond);

// The extra-flags import of the parameter window on a project of 100
// parameters, with the lines the log got.
void dopFlagImport(benchmark::State& state, const char* name) {
    coreApp();
    const QString path = hostileFile(state, name);
    if (path.isEmpty()) return;
    test::ScopedUi ui;
    model().TblParam.assign(100, TParam{});
    bool ok = true;
    for (auto _ : state) {
        try {
            ok = ImportDopFlagPrmExcel(path);
        } catch (const DopFlagImportError& e) {
            ok = false;
            logWorkbookFailure(e.reason());
        }
    }
    state.counters["read"] = ok ? 1 : 0;
    state.counters["log_lines"] = double(ui.sink.logLines().size());
    peakCounter(state);
}

void BM_DopFlagRefusedRows(benchmark::State& state) { dopFlagImport(state, "dopflag_refused_3mb.xlsx"); }
BENCHMARK(BM_DopFlagRefusedRows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DopFlagOneLongString(benchmark::State& state) { dopFlagImport(state, "dopflag_one_long_string.xlsx"); }
BENCHMARK(BM_DopFlagOneLongString)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DopFlagDocumentType(benchmark::State& state) { dopFlagImport(state, "dopflag_document_type.xlsx"); }
BENCHMARK(BM_DopFlagDocumentType)->Iterations(1)->Unit(benchmark::kMillisecond);

// The parameter import on a workbook whose parameter sheet has every row.
void BM_ParamMillionRows(benchmark::State& state) {
    coreApp();
    const QString path = hostileFile(state, "param_million_rows.xlsx");
    if (path.isEmpty()) return;
    test::ScopedUi ui;
    QTemporaryDir dir;
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    model().TblParam.assign(10, TParam{});
    for (auto _ : state) {
        try {
            ImportParamFromExcel(path);
        } catch (const ParamImportError&) {
            state.SkipWithError("the import was refused");
        }
    }
    peakCounter(state);
}
BENCHMARK(BM_ParamMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
