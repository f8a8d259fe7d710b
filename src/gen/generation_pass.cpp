/*
 * Builds a header-only image in the 16- or 32-bit form that the project's address width selects,
 * and keeps it in one function-local byte array. CreateSections replaces that array,
 * MicroProgStream returns a reference to it, ReleaseMicroProgStream empties it and
 * imageWorkMemSizes reads two sizes back from it.
 */
#include "gen/generation_pass.h"

#include "build/component_model.h"
#include "core/project_model.h"

namespace movra {

namespace {

QByteArray& image() {
    static QByteArray stream;
    return stream;
}

// Header sizes and field offsets of the two header forms.
constexpr int Header16 = 92, Header32 = 180;
struct Field {
    int off16, off32;
};
constexpr Field SizeImage{6, 8}, SizeAllPrm{8, 12}, SizeBit{18, 32}, PntState{36, 68}, PntGroup{68, 132},
    PntUst{72, 140}, PntTek{76, 148}, PntFunc{80, 156}, PntDefault{84, 164}, PntIdent{88, 172};
constexpr int Reserved16 = 42, Reserved16Len = 26, Reserved32 = 80, Reserved32Len = 52;

// Writes v little-endian at the field's offset for the chosen width: 2 bytes in the 16-bit form,
// so any higher bits of v are dropped, and 4 bytes in the 32-bit form.
void put(QByteArray& b, bool adr32, Field f, std::uint32_t v) {
    const int off = adr32 ? f.off32 : f.off16;
    const int n = adr32 ? 4 : 2;
    for (int i = 0; i < n; ++i) b[off + i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t get(const QByteArray& b, bool adr32, Field f) {
    const int off = adr32 ? f.off32 : f.off16;
    const int n = adr32 ? 4 : 2;
    // A buffer too short for the field reads as 0 rather than past its end.
    if (b.size() < off + n) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(b[off + i])) << (8 * i);
    return v;
}

}  // namespace

bool CreateSections() {
    const bool adr32 = model().ProjectNastr.CodAdrShbln != 0;
    const NetlistTables& t = netlist();
    const std::size_t nets = adr32 ? t.TblNetVar32.size() : t.TblNetVar16.size();
    // Room for every net: a bit each in the bit area, four bytes each above it.
    const std::uint32_t bitArea = std::uint32_t((nets + 15) / 16 * 2);
    const std::uint32_t workMem = bitArea + std::uint32_t(nets * 4);
    const int size = adr32 ? Header32 : Header16;
    QByteArray b(size, '\0');
    const int reserved = adr32 ? Reserved32 : Reserved16;
    const int reservedLen = adr32 ? Reserved32Len : Reserved16Len;
    for (int i = 0; i < reservedLen; ++i) b[reserved + i] = char(0xFF);
    put(b, adr32, SizeImage, std::uint32_t(size));
    put(b, adr32, SizeAllPrm, workMem);
    put(b, adr32, SizeBit, bitArea);
    // Each table pointer holds the header size, so every table starts right after the header and
    // is empty.
    for (Field f : {PntState, PntGroup, PntUst, PntTek, PntFunc, PntDefault, PntIdent})
        put(b, adr32, f, std::uint32_t(size));
    image() = b;
    return true;
}

const QByteArray& MicroProgStream() { return image(); }

void ReleaseMicroProgStream() { image().clear(); }

bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize) {
    const QByteArray& b = image();
    if (b.size() < (adr32 ? Header32 : Header16)) return false;
    workMemSize = get(b, adr32, SizeAllPrm);
    bitAreaSize = get(b, adr32, SizeBit);
    return true;
}

}  // namespace movra
