// The workbook reader on a file with the input: `.xlsx` (zip + XML) or old
// `.xls` content, chosen by the first bytes. The first sheet as the message
// workbook reads it, then every sheet found by position and by name, with
// blocks from a corner taken from the input's last bytes. An `.xls` goes
// through the tool movra-xlsread, several processes an input;
// fuzz_xls_output feeds the reader the tool's answers at speed.
#include "fuzz_support.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const QString path = fuzz::writeScratch(QStringLiteral("book.xls"), fuzz::bytesOf(data, size));
    const int row0 = size > 0 ? 1 + data[size - 1] % 8 : 1;
    const int col0 = size > 1 ? 1 + data[size - 2] % 8 : 1;
    fuzz::walkWorkbook(path, row0, col0);
    return 0;
}
