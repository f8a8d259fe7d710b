/*
 * Reads the function table's start and block count from the image header, then lets the plug-in
 * walk the table one block at a time, each block handing back the offset of the block after it.
 * The constructor puts a block look-up into its own copy of the project: `listFuncNum` points at
 * `order_`, and the look-up lambda reads `offsets_` through `this`, so the object must stay at one
 * address. `pass()` fills `offsets_` as it goes, so an offset past the first is known only once a
 * pass has reached that block. `stopped_` and `quiet_` carry a failed table's state from one pass
 * to the next.
 */
#include "firmware_cycle.h"

#include "gen/mem_image.h"

namespace movra::drivesim {
namespace {

// Reads a little-endian header field whose offset and width depend on the address form, and gives
// 0 when the offset is negative. Example: bytes 0x34 0x12 at a 2-byte field give 0x1234.
std::uint32_t field(const std::uint8_t* image, bool adr32, MemField f) {
    const int off = memFieldOffset(f, adr32), n = memFieldWidth(f, adr32);
    std::uint32_t v = 0;
    for (int i = 0; off >= 0 && i < n; ++i) v |= std::uint32_t(image[off + i]) << (8 * i);
    return v;
}

}  // namespace

FirmwareCycle::FirmwareCycle(const PluginProject& project, std::uint32_t imageSize,
                             std::function<void(const QString&)> note)
    : project_(project), imageSize_(imageSize), note_(std::move(note)) {
    const auto* image = static_cast<const std::uint8_t*>(project.imageHeader);
    firstBlock_ = field(image, project.adr32, MemField::PntFunc);
    const std::uint32_t count = field(image, project.adr32, MemField::QuantityFunc);
    // Blocks lie one after another in the table, each at least its function's
    // word long: a count the image cannot hold names no table.
    const std::uint32_t width = project.adr32 ? 4 : 2;
    // Each block takes at least one word, so the count is bounded by the bytes left after the
    // start. Example: with imageSize 1000, start 900 and width 2, at most 50 blocks fit. On return
    // `order_` stays empty, so `blocks()` is 0 and no cycle is set.
    if (firstBlock_ >= imageSize_ || count > (imageSize_ - firstBlock_) / width) return;
    order_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) order_[i] = int(i);
    // The first block is where the table begins; every block gives the offset
    // of the one after it, as the firmware's blocks do.
    offsets_.assign(count, 0);
    if (count) offsets_[0] = firstBlock_;
    project_.listFuncNum = &order_;
    // Until a pass has reached block i, `offsets_[i]` is 0. The block's first word is used as an
    // index into the plug-in's function table, and it names the block only while that index is
    // below `CountFunc`.
    project_.block = [this](int i) {
        PluginBlock b;
        b.adrMicroProg = offsets_[std::size_t(i)];
        b.compInst = QStringLiteral(u"№%1").arg(i);
        const auto* image = static_cast<const std::uint8_t*>(project_.imageHeader);
        const std::uint32_t at = b.adrMicroProg;
        const std::uint32_t width = project_.adr32 ? 4 : 2;
        if (at + width <= imageSize_) {
            std::uint32_t k = 0;
            for (std::uint32_t n = 0; n < width; ++n) k |= std::uint32_t(image[at + n]) << (8 * n);
            PluginCallLock lock;
            if (const TRIFaceGUI* rec = loadedIFace(); rec && rec->TblFunc && k < rec->CountFunc)
                b.originalName = pluginLibraryText(rec->TblFunc[k].NameFunc);
        }
        return b;
    };
}

bool FirmwareCycle::pass() {
    // While a stopped table is retried, the loader's dialogs stay silent; a table that was running
    // still reports them.
    quiet_ = stopped_;
    bool ranThrough = true;
    QString why;
    {
        PluginCallLock lock;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            std::int32_t next = 0;
            if (!CallOpisPrmFunction(int(i), next, project_)) {
                ranThrough = false;
                why = QStringLiteral("block %1 failed").arg(i);
                break;
            }
            // The last block's return value is not checked, since no block follows it.
            if (i + 1 == order_.size()) break;
            // The next block lies after this one, inside the image.
            if (next <= std::int32_t(offsets_[i]) || std::uint32_t(next) >= imageSize_) {
                ranThrough = false;
                why = QStringLiteral("block %1 returned %2, not the address of the block after it").arg(i).arg(next);
                break;
            }
            offsets_[i + 1] = std::uint32_t(next);
        }
    }
    quiet_ = false;
    // A message goes out only when the state changes, so a table that keeps failing is reported
    // once.
    if (!ranThrough && !stopped_) {
        stopped_ = true;
        if (note_) note_(QStringLiteral("the function table stopped: %1; it is tried again at every cycle").arg(why));
    } else if (ranThrough && stopped_) {
        stopped_ = false;
        if (note_) note_(QStringLiteral("the function table runs through again"));
    }
    return ranThrough;
}

}  // namespace movra::drivesim
