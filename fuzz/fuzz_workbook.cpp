// readFirstSheet on a file with the input: `.xlsx` (zip + XML) or old `.xls`
// content, chosen by the first bytes as for the message workbook.
#include "fuzz_support.h"

#include "lang/sheet_reader.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"), fuzz::bytesOf(data, size));
    SheetCells cells;
    if (!readFirstSheet(path, 65002, 3, cells)) return 0;
    for (const auto& [at, cell] : cells) {
        FUZZ_CHECK(at.first >= 1 && at.first <= 65002 && at.second >= 1 && at.second <= 3);
        long long v = 0;
        sheetCellToInt(cell, v);
        sheetCellText(cell);
    }
    return 0;
}
