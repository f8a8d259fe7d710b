/*
 * Writes a run's image listing and its define header. MemListingText turns an image into text in
 * fixed 1 MiB pieces and hands each piece to a sink, so a large listing is never held whole; the
 * QByteArray overload only joins the pieces. WriteMemListing streams the listing of
 * MicroProgStream into "_Mem.h" or "_TMS_Mem.h". It then builds "_define.h" from the run's
 * components and the plug-in interface.
 */
#include "gen/mem_listing.h"
#include "gen/build_output.h"

#include <cstdint>
#include <cstring>

#include "compiler/hex_text.h"
#include "compiler/plugin_loader.h"
#include "gen/define_header.h"
#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "gen/mem_image.h"
#include "gen/work_memory.h"
#include "platform/delphi_numerics.h"

namespace movra {

void MemListingText(const QByteArray& image, bool adr32, int target, const std::function<void(QByteArrayView)>& sink) {
    const int digits = adr32 ? 8 : 4;
    const qsizetype step = adr32 ? 4 : 2;
    // Offsets are byte positions divided by the target and rounded. With target 2, the item at
    // byte 6 is listed as offset 3; with target 1 the byte position is used as it stands.
    const auto offsetOf = [target](qsizetype pos) -> std::int64_t {
        return target == 1 ? pos : Round(double(pos) / double(target));
    };
    static constexpr char head16[] = "const u16 MicroProgTabl[] = {\r\n";
    static constexpr char head32[] = "const u32 MicroProgTabl[] = {\r\n";
    static constexpr char tail[] = " };\r\n";
    // A large image has a line per word: the text is made in pieces of a
    // fixed size, written through a pointer, each handed on when full.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    // This is the longest line one item can add, 44 bytes: " 0x", up to 16 value digits, the
    // 7-character separator, up to 16 offset digits and CR LF. Checking it before each line keeps
    // every write inside the piece.
    constexpr qsizetype kLineMax = 3 + 16 + 7 + 16 + 2;
    QByteArray piece(kPiece, Qt::Uninitialized);
    char* const begin = piece.data();
    char* d = begin;
    const auto put = [&d](const char* s, std::size_t n) {
        std::memcpy(d, s, n);
        d += n;
    };
    const auto handOn = [&] {
        if (d != begin) sink(QByteArrayView(begin, d - begin));
        d = begin;
    };
    // Both headings are the same length, so the size of head16 fits either one.
    put(adr32 ? head32 : head16, sizeof head16 - 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.constData());
    for (qsizetype pos = 0; pos < image.size(); pos += step) {
        if (d - begin > kPiece - kLineMax) handOn();
        std::uint32_t value = 0;
        // Bytes are joined little-endian, and bytes past the end stay zero. A 6-byte image with
        // 32-bit items lists bytes 4 and 5 as the low half of its last item.
        for (qsizetype k = 0; k < step; ++k)
            if (pos + k < image.size()) value |= std::uint32_t(bytes[pos + k]) << (8 * k);
        put(" 0x", 3);
        appendUpperHex(d, value, digits);
        // The last item has no comma after it.
        put(pos + step < image.size() ? ",  //0x" : "   //0x", 7);
        appendUpperHex(d, std::uint64_t(offsetOf(pos)), digits);
        put("\r\n", 2);
    }
    if (d - begin > kPiece - qsizetype(sizeof tail)) handOn();
    put(tail, sizeof tail - 1);
    // Hands on whatever remains; handOn skips a piece that is empty.
    handOn();
}

QByteArray MemListingText(const QByteArray& image, bool adr32, int target) {
    QByteArray out;
    MemListingText(image, adr32, target, [&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

void WriteMemListing(GenRun& run, const WorkMemSources& src, const WorkMemLayout&) {
    run.step(GenStep::ListingFirstLine);
    run.step(GenStep::ListingLines);
    {
        // Made and written a piece at a time (megabytes on a large project).
        BuildOutputWriter file(run.targetFile(QStringLiteral("_Mem.h"), QStringLiteral("_TMS_Mem.h")), OutputRule::KeepIfSame);
        MemListingText(MicroProgStream(), run.adr32(), run.target(), [&file](QByteArrayView piece) { file.append(piece); });
        run.step(GenStep::ListingSave);
        // A file that cannot be finished ends the run with the writer's message as a GenError.
        if (QString error; !file.finish(&error)) throw GenError(error);
    }

    run.step(GenStep::DefineCandidates);
    static const std::vector<OpisComponent_type> none;
    // A run without components still gets a define header, built from an empty list.
    const std::vector<OpisComponent_type>& comps = src.components ? *src.components : none;
    QByteArray defines;
    {
        // The lock is held while the interface is looked up and while DefineHeaderText uses it.
        // The table of the run's width comes first, and the loaded interface is the fallback when
        // that table is null.
        PluginCallLock lock;
        const PluginState& ps = pluginState();
        const TRIFaceGUI* iface = run.adr32() ? ps.IFaceGUIAdr32 : ps.IFaceGUI;
        if (!iface) iface = loadedIFace();
        run.step(GenStep::DefineSave);
        defines = DefineHeaderText(comps, iface);
    }
    writeRunOutput(run.projectFile(QStringLiteral("_define.h")), defines, OutputRule::KeepIfSame);
}

}  // namespace movra
