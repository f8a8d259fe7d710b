#pragma once
// The firmware memory image of a generator run (MicroProgStream) and its
// header (MemHeader16 in the 16-bit layouts, MemHeader32 in the 32-bit ones).
// After a build the image in memory is the generic target's.
//
// The image is begun at the start of each run (header and constant tables),
// the work-memory headers store their sizes into the header, and the run then
// finishes it (descriptors, micro-program, identification, the .mem file)
// and lists it (_Mem.h, _define.h). The image body and the listing are still
// the least a build needs: a header whose sizes the plug-in can run on.
#include <QByteArray>

#include <cstdint>

namespace movra {

class GenRun;
struct WorkMemSources;
struct WorkMemLayout;

// Header sizes in bytes.
inline constexpr int MemHeader16Size = 92;
inline constexpr int MemHeader32Size = 180;

// The fields of the image header; both forms hold them in this order.
enum class MemField {
    CrcImage, Sign, SizeImage, SizeAllPrm, SizeAllNV, PntFloat, PntS32, PntS16, SizeBit, AdrRamMB1,
    CountFuncMB, PntConstFloat, QuantityConstFloat, PntConstS32, QuantityConstS32, PntConstS16,
    QuantityConstS16, PntState, VerNumber, VerNumberHigh, PntGroup, QuantityGroup, PntUst, QuantityUst,
    PntTek, QuantityTek, PntFunc, QuantityFunc, PntDefault, CrcNV, PntIdent, LengthIdent,
};
// Byte offset and width of a field. VerNumber is one 32-bit field in the
// 16-bit header (VerNumberHigh has no place there) and its low half in the
// 32-bit header.
int memFieldOffset(MemField f, bool adr32);
int memFieldWidth(MemField f, bool adr32);

// The image of the last run; empty before a run and after a release.
const QByteArray& MicroProgStream();
void ReleaseMicroProgStream();
// Work-memory size (SizeAllPrm) and bit-area size (SizeBit) from the header
// of the given width. False when there is no image.
bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize);

// Stores a header field of the run's width, little-endian. A value wider than
// the field throws GenError.
void setMemHeaderField(const GenRun& run, MemField f, std::uint64_t value);
std::uint32_t memHeaderField(bool adr32, MemField f);

// Stage one of a run: the previous image discarded, a new header filled with
// 0xFF, the plug-in's signature, the constant tables and the formula pointers.
void BeginMemImage(GenRun& run);
// After the non-volatile header: descriptors, group tables, formula codes,
// function table, defaults, identification block, closing fields; saves
// ".mem" / "_TMS.mem".
void FinishMemImage(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout);
// The image listing "_Mem.h" / "_TMS_Mem.h" and the define header "_define.h".
void WriteMemListing(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout);

}  // namespace movra
