#pragma once
// The image listing "_Mem.h" / "_TMS_Mem.h": the bytes of a firmware memory
// image as the C array MicroProgTabl, so the firmware can be built with the
// image compiled in. One line per 16-bit item (32-bit in the 32-bit layouts),
// each with its offset in target units as a comment.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace movra {

// The text of the listing of `image` in the code page, each line ended by CR
// LF: "const u16 MicroProgTabl[] = {" (u32 with 32-bit items), one line
// " 0x" + value + ",  //0x" + offset per item (the last without its comma),
// then " };". Values and offsets have 4 (8 for 32-bit items) upper-case
// hexadecimal digits at least. adr32 selects 32-bit items; target is the
// offset divisor (1 generic, 2 TMS320). An item that reaches beyond the
// image's end (the 32-bit plain layout need not end on a multiple of 4) takes
// zeros for the missing bytes.
QByteArray MemListingText(const QByteArray& image, bool adr32, int target);
// The same text handed to `sink` in pieces, never whole in memory.
void MemListingText(const QByteArray& image, bool adr32, int target, const std::function<void(QByteArrayView)>& sink);

}  // namespace movra
