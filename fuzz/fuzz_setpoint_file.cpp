// Setpoint files (.dtu, .STTL): the first byte chooses the table (how many
// setpoints, which are based or pairs, a console project), the rest is the
// file. A file that loads must be as long as its header says; a refused file
// leaves the table as it was.
#include "fuzz_support.h"

#include "core/project_model.h"
#include "online/ust_image.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    if (size < 2) return 0;
    fuzz::clearRecords();
    const std::uint8_t shape = data[0];
    model().reset();
    const int n = 1 + shape % 8;
    for (int i = 0; i < n; ++i) {
        TParam p;
        p.Name = QStringLiteral("UST");
        p.FLGPRM = ((shape >> 3) & 1) && i % 3 == 1 ? 0u : flgWithBase(3u, (shape >> 4) & 1 ? i % 3 : 0);
        model().TblParam.push_back(p);
    }
    model().TblParamRes = model().TblParam;
    model().ProjectNastr.VerForZuro07 = (shape >> 5) & 1;
    model().BaseSpoValue.fill(1000);
    const QByteArray file = fuzz::bytesOf(data + 1, size - 1);
    const std::uint16_t count = file.size() >= 6 ? std::uint16_t((std::uint8_t(file[4]) << 8) | std::uint8_t(file[5])) : 0;
    overrideUstFirmwareIdent(UstFirmwareIdent{file.size() >= 4 ? std::uint32_t((std::uint8_t(file[2]) << 8) | std::uint8_t(file[3])) : 0, count});
    const std::vector<TParam> before = model().TblParam;
    const bool loaded = ReadUstImage(fuzz::writeScratch(QStringLiteral("f.dtu"), file), (shape >> 6) & 1);
    if (loaded) {
        FUZZ_CHECK(file.size() >= UstHeaderSize + UstSlotSize * qsizetype(count));
    } else {
        FUZZ_CHECK(model().TblParam == before);
    }
    return 0;
}
