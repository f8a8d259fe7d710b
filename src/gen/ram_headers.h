#pragma once
// The two headers of the firmware's memory that each generator run writes
// beside the project file, by the compare-and-replace rule:
// - the work-memory header ("_RAM.h", "_TMS_RAM.h"): the enumeration of the
//   block functions, one define per bit variable and the structure
//   AllPrm_Type;
// - the non-volatile header ("_NVRAM.h", "_TMS_NVRAM.h"): the structure
//   AllNV_Type of the setpoints and the non-volatile state arrays.
// While writing them the run assigns every net variable its AdrNet and every
// block function its AdrRam and AdrNV, and stores the sizes, the area
// offsets and the checksum of the non-volatile header into the image header.
#include <QString>
#include <QStringList>

namespace movra {

class GenRun;
struct WorkMemSources;
struct WorkMemLayout;

// The work-memory header and the layout. False, after the message box, when
// no parameter is a current value (nothing is written then). Other failures
// throw GenError.
bool WriteRamHeader(GenRun& run, const WorkMemSources& src, WorkMemLayout& layout);
// The non-volatile header, after WriteRamHeader of the same run (it needs the
// number of setpoint entries). Failures throw GenError.
void WriteNvRamHeader(GenRun& run, const WorkMemSources& src, WorkMemLayout& layout);

// The message when the parameter table holds no current value.
QString noCurrentParamText();

}  // namespace movra
