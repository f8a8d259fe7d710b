#pragma once
// The firmware memory image of a generator run (MicroProgStream) and its
// header (MemHeader16 in the 16-bit layouts, MemHeader32 in the 32-bit ones).
// After a build the image in memory is the generic target's.
//
// The image is begun at the start of each run (header and constant tables),
// the work-memory headers store their sizes into the header, and the run then
// finishes it (descriptors, group tables, formula codes, micro-program,
// defaults, identification block, checksum, the ".mem" file) and lists it
// ("_Mem.h", "_define.h").
//
// Byte layout, little-endian throughout:
//   header (92 or 180 bytes), float constants, s32 constants, s16 constants,
//   formula pointers, [align 4] setpoint and current-value descriptors, group
//   number tables, [align 4] group table, formula codes (each padded to an
//   even length), function table, setpoint defaults, [align 4 in the 32-bit
//   plain layout] identification block, end padding to 4 (not in the 32-bit
//   plain layout).
// Offsets and sizes are in target units: bytes for the generic target,
// 16-bit words for the TMS320 target.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace movra {

class GenRun;
struct WorkMemSources;
struct WorkMemLayout;
struct TParam;

// Header sizes in bytes.
inline constexpr int MemHeader16Size = 92;
inline constexpr int MemHeader32Size = 180;
// The most an image may hold (the firmware tool's fixed buffer).
inline constexpr qsizetype MemImageMaxBytes = 16 * 1024 * 1024 + 91;

// Descriptor record sizes: TMemDescriptorPrm, TMemDescriptorPrm_ID,
// TMemDescriptorPrmAdr32, TMemDescriptorPrm_IDAdr32.
inline constexpr int MemDescriptorPrmSize = 20;
inline constexpr int MemDescriptorPrmIdSize = 24;
inline constexpr int MemDescriptorPrmAdr32Size = 24;
inline constexpr int MemDescriptorPrmIdAdr32Size = 28;
// Group records: TMemGroupPrm, TMemGroupPrmAdr32.
inline constexpr int MemGroupPrmSize = 12;
inline constexpr int MemGroupPrmAdr32Size = 16;

// FLGPRM flags the image reads.
inline constexpr std::uint32_t FlgLim = 0x40000u;         // limits from variables
inline constexpr std::uint32_t FlgFormat = 0x80000u;      // units word from a variable
inline constexpr std::uint32_t FlgVisible = 0x20000000u;  // visibility from a variable

// The fields of the image header; both forms hold them in this order.
enum class MemField {
    CrcImage, Sign, SizeImage, SizeAllPrm, SizeAllNV, PntFloat, PntS32, PntS16, SizeBit, AdrRamMB1,
    CountFuncMB, PntConstFloat, QuantityConstFloat, PntConstS32, QuantityConstS32, PntConstS16,
    QuantityConstS16, PntState, VerNumber, VerNumberHigh, PntGroup, QuantityGroup, PntUst, QuantityUst,
    PntTek, QuantityTek, PntFunc, QuantityFunc, PntDefault, CrcNV, PntIdent, LengthIdent,
};
// Byte offset and width of a field. VerNumber is one 32-bit field in the
// 16-bit header (VerNumberHigh has no place there, offset -1) and its low
// half in the 32-bit header.
int memFieldOffset(MemField f, bool adr32);
int memFieldWidth(MemField f, bool adr32);

// The image of the last run; empty before a run and after a release.
const QByteArray& MicroProgStream();
void ReleaseMicroProgStream();
// The offset of a block's entry in the function table of MicroProgStream, by
// its instance name; 0 when the image has no such block.
std::uint32_t MicroProgFuncEntry(const QString& compInst);
// Whether the image in memory has the 32-bit header, and its target number.
bool MicroProgAdr32();
int MicroProgTarget();
// The first byte of the image when its header has that width, else null.
// Valid until the next run or release.
const std::uint8_t* MemHeader16();
const std::uint8_t* MemHeader32();

// Work-memory size (SizeAllPrm) and bit-area size (SizeBit) from the header
// of the given width. False when there is no image.
bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize);

// Stores a header field of the run's width, little-endian. A value wider than
// the field throws GenError.
void setMemHeaderField(const GenRun& run, MemField f, std::uint64_t value);
std::uint32_t memHeaderField(bool adr32, MemField f);

// What the image reads besides the work-memory sources: the compiler's
// constant pools and formula codes, the plug-in's signature, the settings and
// the firmware identity. projectMemImageSources fills it from the project.
struct MemImageSources {
    std::vector<std::uint32_t> poolConstFloat;
    std::vector<std::uint32_t> poolConstS32;
    std::vector<std::uint32_t> poolConstS16;
    std::vector<QByteArray> formulaCode;     // generic form; its size is the number of formulas
    std::vector<QByteArray> formulaCodeTMS;  // TMS320 form
    std::uint64_t sign = 0;                  // the plug-in record's signature field
    bool yesLedName = false;
    QString vendorName;
    QString productCode;
    std::int32_t verNumber = 0;
    std::int32_t verDigits = 0;
    std::uint16_t countFuncMB = 0;
    // The parameter table that receives AdrVisible (the one the work-memory
    // sources read); none: AdrVisible is not stored.
    std::vector<TParam>* paramsOut = nullptr;
};
MemImageSources projectMemImageSources(bool adr32);

// The version object of the identification block: "ver " and the version in
// 6 characters with VerDigits decimals and a "." whatever the locale.
QByteArray identVersionText(std::int32_t verNumber, std::int32_t verDigits);
// The identification block (the answer to Modbus 0x2B / 0x0E, basic), as
// sent. Texts longer than 255 bytes or a block over 256 bytes throw GenError.
// `beforeVersion`, when given, is called before the version object is added,
// so a run can enter the stage that a failure from there on is reported at.
QByteArray buildIdentBlock(const QString& vendorName, const QString& productCode, std::int32_t verNumber,
                           std::int32_t verDigits, const std::function<void()>& beforeVersion = {});

// Stage one of a run: the previous image discarded, a new header filled with
// 0xFF, the plug-in's signature, the constant tables and the formula pointers.
void BeginMemImage(GenRun& run);
void BeginMemImage(GenRun& run, const MemImageSources& img);
// After the non-volatile header: descriptors, group tables, formula codes,
// function table, defaults, identification block, closing fields; saves
// ".mem" / "_TMS.mem". Writes AdrVisible into the parameters and AdrMicroProg
// into the function blocks.
void FinishMemImage(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout);
void FinishMemImage(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout, const MemImageSources& img);
// The image listing "_Mem.h" / "_TMS_Mem.h" and the define header "_define.h"
// (mem_listing.cpp).
void WriteMemListing(GenRun& run, const WorkMemSources& src, const WorkMemLayout& layout);

// Lines the last run added to the log pane about parameters it could not
// describe as the table says (a float or 4-byte parameter without its second
// record); empty when there were none.
const std::vector<QString>& memImageWarnings();

}  // namespace movra
