#pragma once
// The generation pass: the firmware images, their listings and the headers of
// the build, for the TMS320 target and then the generic target, and the image
// of the last run (MicroProgStream) that the plug-in and the online tools
// read.
//
// Until the generators are written, the pass makes the least image the
// plug-in can start on: a header with the work-memory sizes and no tables.
#include <QByteArray>

#include <cstdint>

namespace movra {

// The whole pass. False when a generator failed (after its message).
bool CreateSections();

// The image of the last pass (the generic target's); empty before a pass and
// after ReleaseMicroProgStream. It begins with its header (MemHeader16 or
// MemHeader32 by the project's address width).
const QByteArray& MicroProgStream();
void ReleaseMicroProgStream();

// Work-memory size (SizeAllPrm) and bit-area size (SizeBit) in bytes from the
// image header of the given width. False when there is no image.
bool imageWorkMemSizes(bool adr32, std::uint32_t& workMemSize, std::uint32_t& bitAreaSize);

}  // namespace movra
