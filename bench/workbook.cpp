// Workbook reading and writing at the sizes the workbook routines meet: every
// sheet read as a block of 6,500 rows x 100 columns, up to twenty sheets, over
// 20,000 filled cells in all; and one sheet of 20,000 rows x 40 text columns
// with a fill on every cell, written and saved: again and again, and once in
// a fresh process (run it alone: --benchmark_filter=WriteFilledSheetFresh),
// where the first touch of every page counts, with the memory the workbook
// takes beyond its input.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>

#include "bench_timing.h"

#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"

namespace {

using namespace movra;

// Twenty sheets of 1,000 filled cells each, spread over the block's rows and columns.
QString sparseWorkbook(const QTemporaryDir& dir) {
    WorkbookWriter book;
    for (int s = 1; s < 20; ++s) book.addSheet();
    for (int s = 1; s <= 20; ++s) {
        book.setSheetName(s, QStringLiteral(u"Лист данных %1").arg(s));
        for (int k = 0; k < 1000; ++k) {
            const int row = 1 + k * 6, col = 1 + (k * 7) % 100;
            book.writeTextBlock(s, row, col, {{QStringLiteral(u"Текст %1/%2").arg(s).arg(k)}}, 1);
        }
    }
    const QString path = dir.filePath(QStringLiteral("sparse.xlsx"));
    if (!book.save(path)) return QString();
    return path;
}

void BM_ReadTwentySheetBlocks(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = sparseWorkbook(dir);
    if (path.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    std::size_t cells = 0;
    for (auto _ : state) {
        WorkbookReader book;
        if (!book.open(path)) {
            state.SkipWithError("the workbook could not be read");
            return;
        }
        cells = 0;
        for (int s = 1; s <= book.sheetCount(); ++s) {
            SheetBlock block;
            book.readBlock(book.findSheet(book.sheetName(s)), 1, 1, 6500, 100, block);
            cells += block.cells().size();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_ReadTwentySheetBlocks)->Unit(benchmark::kMillisecond);

std::vector<QStringList> filledBlock(int rows, int cols) {
    std::vector<QStringList> block(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) block[std::size_t(r)] << QStringLiteral("%1-%2").arg(r).arg(c);
    return block;
}

bool writeFilled(const std::vector<QStringList>& block, int cols, const QString& path) {
    const int rows = int(block.size());
    const int fills[] = {ColorIndexLightYellow, ColorIndexBrightGreen, ColorIndexLightGreen};
    WorkbookWriter book;
    book.writeTextBlock(1, 1, 1, block, cols);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) book.setFill(1, r, c, fills[(r + c) % 3]);
    book.setThinBorders(1, 1, 1, rows, cols);
    FormatSheetHeader(book, 1);
    return book.save(path);
}

void BM_WriteFilledSheet(benchmark::State& state) {
    QTemporaryDir dir;
    const int rows = 20000, cols = 40;
    const std::vector<QStringList> block = filledBlock(rows, cols);
    for (auto _ : state) {
        if (!writeFilled(block, cols, dir.filePath(QStringLiteral("filled.xlsx")))) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
    }
}
BENCHMARK(BM_WriteFilledSheet)->Unit(benchmark::kMillisecond);

// One write, the first of the process: its processor time, and the peak of
// the process's resident memory during it above what it held before, per cell.
void BM_WriteFilledSheetFresh(benchmark::State& state) {
    QTemporaryDir dir;
    const int rows = 20000, cols = 40;
    const std::vector<QStringList> block = filledBlock(rows, cols);
    double cpu = 0;
    long before = 0, peak = 0;
    for (auto _ : state) {
        // The peak starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        before = bench::procStatusKb("VmRSS:");
        const double t0 = bench::cpuSeconds();
        if (!writeFilled(block, cols, dir.filePath(QStringLiteral("filled.xlsx")))) {
            state.SkipWithError("the workbook could not be written");
            return;
        }
        cpu += bench::cpuSeconds() - t0;
        peak = bench::procStatusKb("VmHWM:");
    }
    state.counters["write_s"] = cpu;
    state.counters["bytes_per_cell"] = double(peak - before) * 1024.0 / (double(rows) * cols);
}
BENCHMARK(BM_WriteFilledSheetFresh)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
