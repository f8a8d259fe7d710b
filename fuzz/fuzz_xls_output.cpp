// The program's side of an old `.xls`: the reader on the answers of the tool
// movra-xlsread, given without starting it. The input is the tool's answers,
// one a run, split by NUL bytes; the low two bits of an answer's first byte say
// how that run ended (0, 1: code 0; 2: code 2; 3: no end of its own, as a crash
// or a time-out; the seeds use the digits 0 to 3), the rest is what it wrote. The first answer is the sheet list,
// the others go to the block reads in turn. Blocks start from a corner taken
// from the input's last bytes, as in fuzz_workbook.
#include "fuzz_support.h"

#include <QStringList>

#include <vector>

#include "office/workbook_reader.h"

using namespace movra;

namespace {

std::vector<XlsToolRun> answers;
std::size_t runs = 0;

XlsToolRun answer(const QStringList& arguments) {
    // The file, then nothing (the sheet list) or the sheet and the block's corners.
    FUZZ_CHECK(arguments.size() == 1 || arguments.size() == 6);
    if (arguments.size() == 6) {
        bool ok = false;
        const long long sheet = arguments[1].toLongLong(&ok);
        FUZZ_CHECK(ok && sheet >= 1);
        for (int i = 2; i < 6; ++i) {
            FUZZ_CHECK(arguments[i].toLongLong(&ok) >= 1 && ok);
        }
    }
    if (answers.empty()) return {};
    const std::size_t k = arguments.size() == 1 || answers.size() == 1 ? 0 : 1 + runs++ % (answers.size() - 1);
    return answers[k];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    static const QString path = [] {
        setXlsToolRunner(answer);
        // The reader tells the formats apart by the first bytes: these are an `.xls`'s.
        return fuzz::writeScratch(QStringLiteral("book.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    }();
    answers.clear();
    runs = 0;
    for (const QByteArray& piece : fuzz::bytesOf(data, size).split('\0')) {
        XlsToolRun run;
        const int how = piece.isEmpty() ? 0 : static_cast<unsigned char>(piece[0]) & 3;
        run.ended = how != 3;
        run.exitCode = how == 2 ? 2 : how == 3 ? -1 : 0;
        run.output = piece.mid(1);
        answers.push_back(std::move(run));
    }
    const int row0 = size > 0 ? 1 + data[size - 1] % 8 : 1;
    const int col0 = size > 1 ? 1 + data[size - 2] % 8 : 1;
    fuzz::walkWorkbook(path, row0, col0);
    return 0;
}
