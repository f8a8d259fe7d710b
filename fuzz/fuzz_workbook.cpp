// The workbook reader on a file with the input: `.xlsx` (zip + XML) or old
// `.xls` content, chosen by the first bytes. The first sheet as the message
// workbook reads it, then every sheet found by position and by name, with
// blocks from a corner taken from the input's last bytes.
#include "fuzz_support.h"

#include "office/workbook_reader.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"), fuzz::bytesOf(data, size));
    SheetCells cells;
    if (readFirstSheet(path, 65002, 3, cells)) {
        for (const auto& [at, cell] : cells) {
            FUZZ_CHECK(at.first >= 1 && at.first <= 65002 && at.second >= 1 && at.second <= 3);
            long long v = 0;
            sheetCellToInt(cell, v);
            sheetCellText(cell);
        }
    }
    WorkbookReader book;
    if (!book.open(path)) return 0;
    const int row0 = size > 0 ? 1 + data[size - 1] % 8 : 1;
    const int col0 = size > 1 ? 1 + data[size - 2] % 8 : 1;
    for (int i = 1; i <= book.sheetCount() && i <= 20; ++i) {
        const int found = book.findSheet(book.sheetName(i));
        FUZZ_CHECK(found >= 1 && found <= i);
        SheetBlock block;
        if (!book.readBlock(found, row0, col0, 6500, 100, block)) continue;
        for (const auto& [at, cell] : block.cells()) {
            FUZZ_CHECK(at.first >= 1 && at.first <= 6500 && at.second >= 1 && at.second <= 100);
            FUZZ_CHECK(cell.kind != SheetCell::Empty);
            FUZZ_CHECK(!block.isEmpty(at.first, at.second));
        }
    }
    SheetBlock none;
    FUZZ_CHECK(!book.readBlock(book.sheetCount() + 1, 1, 1, 1, 1, none));
    return 0;
}
