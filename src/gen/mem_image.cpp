#include "gen/mem_image.h"

#include <array>

#include "gen/gen_run.h"
#include "gen/work_memory.h"

namespace movra {

namespace {

QByteArray& image() {
    static QByteArray stream;
    return stream;
}

struct FieldPlace {
    int off16, width16, off32;
};
// In the order of MemField.
constexpr std::array<FieldPlace, std::size_t(MemField::LengthIdent) + 1> kFields{{
    {0, 4, 0},    // CrcImage
    {4, 2, 4},    // Sign
    {6, 2, 8},    // SizeImage
    {8, 2, 12},   // SizeAllPrm
    {10, 2, 16},  // SizeAllNV
    {12, 2, 20},  // PntFloat
    {14, 2, 24},  // PntS32
    {16, 2, 28},  // PntS16
    {18, 2, 32},  // SizeBit
    {20, 2, 36},  // AdrRamMB1
    {22, 2, 40},  // CountFuncMB
    {24, 2, 44},  // PntConstFloat
    {26, 2, 48},  // QuantityConstFloat
    {28, 2, 52},  // PntConstS32
    {30, 2, 56},  // QuantityConstS32
    {32, 2, 60},  // PntConstS16
    {34, 2, 64},  // QuantityConstS16
    {36, 2, 68},  // PntState
    {38, 4, 72},  // VerNumber
    {-1, 0, 76},  // VerNumberHigh
    {68, 2, 132}, // PntGroup
    {70, 2, 136}, // QuantityGroup
    {72, 2, 140}, // PntUst
    {74, 2, 144}, // QuantityUst
    {76, 2, 148}, // PntTek
    {78, 2, 152}, // QuantityTek
    {80, 2, 156}, // PntFunc
    {82, 2, 160}, // QuantityFunc
    {84, 2, 164}, // PntDefault
    {86, 2, 168}, // CrcNV
    {88, 2, 172}, // PntIdent
    {90, 2, 176}, // LengthIdent
}};

}  // namespace

int memFieldOffset(MemField f, bool adr32) {
    const FieldPlace& p = kFields[std::size_t(f)];
    return adr32 ? p.off32 : p.off16;
}

int memFieldWidth(MemField f, bool adr32) { return adr32 ? 4 : kFields[std::size_t(f)].width16; }

const QByteArray& MicroProgStream() { return image(); }

void ReleaseMicroProgStream() { image() = QByteArray(); }

std::uint32_t memHeaderField(bool adr32, MemField f) {
    const QByteArray& b = image();
    const int off = memFieldOffset(f, adr32), n = memFieldWidth(f, adr32);
    if (off < 0 || b.size() < off + n) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(b[off + i])) << (8 * i);
    return v;
}

bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize) {
    if (image().size() < (adr32 ? MemHeader32Size : MemHeader16Size)) return false;
    workMemSize = memHeaderField(adr32, MemField::SizeAllPrm);
    bitAreaSize = memHeaderField(adr32, MemField::SizeBit);
    return true;
}

void setMemHeaderField(const GenRun& run, MemField f, std::uint64_t value) {
    const bool adr32 = run.adr32();
    const int off = memFieldOffset(f, adr32), n = memFieldWidth(f, adr32);
    if (off < 0) return;
    if (n < 8 && value >> (8 * n))
        throw GenError(QStringLiteral(u"Значение %1 не помещается в поле заголовка образа").arg(value));
    QByteArray& b = image();
    if (b.size() < off + n) throw GenError(QStringLiteral(u"Нет заголовка образа"));
    for (int i = 0; i < n; ++i) b[off + i] = char((value >> (8 * i)) & 0xFF);
}

void BeginMemImage(GenRun& run) {
    run.step(GenStep::NewImage);
    image() = QByteArray();
    run.step(GenStep::HeaderPrefill);
    image() = QByteArray(run.adr32() ? MemHeader32Size : MemHeader16Size, char(0xFF));
}

void FinishMemImage(GenRun& run, const WorkMemSources&, const WorkMemLayout& layout) {
    // Least image: no tables after the header; every table offset points at
    // the image's end and every count is 0, so readers find empty tables.
    run.step(GenStep::UstFields);
    const auto size = std::uint64_t(run.units(image().size()));
    setMemHeaderField(run, MemField::PntUst, size);
    setMemHeaderField(run, MemField::QuantityUst, 0);
    (void)layout;
    run.step(GenStep::TekFields);
    setMemHeaderField(run, MemField::PntTek, size);
    setMemHeaderField(run, MemField::QuantityTek, 0);
    run.step(GenStep::FuncTableFields);
    setMemHeaderField(run, MemField::PntFunc, size);
    setMemHeaderField(run, MemField::QuantityFunc, 0);
    run.step(GenStep::PntDefault);
    setMemHeaderField(run, MemField::PntDefault, size);
    run.step(GenStep::IdentBlock);
    setMemHeaderField(run, MemField::PntIdent, size);
    setMemHeaderField(run, MemField::LengthIdent, 0);
    run.step(GenStep::CloseImage);
    setMemHeaderField(run, MemField::SizeImage, size);
}

void WriteMemListing(GenRun& run, const WorkMemSources&, const WorkMemLayout&) {
    run.step(GenStep::ListingFirstLine);
    run.step(GenStep::DefineSave);
}

}  // namespace movra
