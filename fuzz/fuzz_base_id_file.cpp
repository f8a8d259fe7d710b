// Base ID files (they come from other projects): the input is the file of
// project type 1 beside a scratch project. A file that loads holds as many
// records as its header says, and its list written with the file's own name
// length reads back the same; a refused file leaves the list as it was.
#include "fuzz_support.h"

#include <QDir>

#include "core/base_id_lists.h"
#include "core/project_file.h"
#include "params/base_id.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    fuzz::clearRecords();
    projectFileState().ProjectPath = QDir(fuzz::scratchDir()).filePath(QStringLiteral("p.pjk"));
    BaseIDState& s = baseID();
    s.BaseIDFile.assign(1, TBaseIDParam{});
    s.BaseIDFile[0].ID = -7;
    const std::vector<TBaseIDParam> before = s.BaseIDFile;
    const QByteArray file = fuzz::bytesOf(data, size);
    fuzz::writeScratch(QStringLiteral("RV57_BaseID_Prm.bin"), file);
    LoadBaseIDFile(1);
    if (!fuzz::messages().isEmpty()) {
        FUZZ_CHECK(s.BaseIDFile == before);
        return 0;
    }
    FUZZ_CHECK(file.size() >= BaseIDHeaderSize);
    const auto word = [&](int at) {
        return std::uint32_t(std::uint8_t(file[at])) | std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 16 | std::uint32_t(std::uint8_t(file[at + 3])) << 24;
    };
    const std::uint32_t n = word(8), L = word(12);
    FUZZ_CHECK(s.BaseIDFile.size() == n);
    for (const TBaseIDParam& e : s.BaseIDFile) FUZZ_CHECK(std::uint32_t(e.Name.size()) <= L);
    std::vector<TBaseIDParam> again;
    FUZZ_CHECK(DecodeBaseIDFile(EncodeBaseIDFile(s.BaseIDFile, 1, int(L)), again) == BaseIDDecode::Ok);
    FUZZ_CHECK(again == s.BaseIDFile);
    return 0;
}
