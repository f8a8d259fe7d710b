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

QByteArray MemListingText(const QByteArray& image, bool adr32, int target) {
    const int digits = adr32 ? 8 : 4;
    const qsizetype step = adr32 ? 4 : 2;
    const qsizetype items = (image.size() + step - 1) / step;
    const auto offsetOf = [target](qsizetype pos) -> std::int64_t {
        return target == 1 ? pos : Round(double(pos) / double(target));
    };
    // One block of exactly the text's size, written through a pointer (a large
    // image has a line per word, and the build holds the text until it ends):
    // an offset takes `digits` digits, more once it passes them.
    const auto offsetWidth = [digits](std::uint64_t v) {
        int w = digits;
        while (w < 16 && (v >> (4 * w)) != 0) ++w;
        return w;
    };
    static constexpr char head16[] = "const u16 MicroProgTabl[] = {\r\n";
    static constexpr char head32[] = "const u32 MicroProgTabl[] = {\r\n";
    static constexpr char tail[] = " };\r\n";
    qsizetype size = qsizetype(sizeof head16 - 1 + sizeof tail - 1) + items * (3 + digits + 7 + 2);
    for (qsizetype pos = 0; pos < image.size(); pos += step) size += offsetWidth(std::uint64_t(offsetOf(pos)));
    QByteArray out;
    out.resize(size);
    char* const begin = out.data();
    char* d = begin;
    const auto put = [&d](const char* s, std::size_t n) {
        std::memcpy(d, s, n);
        d += n;
    };
    put(adr32 ? head32 : head16, sizeof head16 - 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.constData());
    char* lastComma = nullptr;
    for (qsizetype pos = 0; pos < image.size(); pos += step) {
        std::uint32_t value = 0;
        for (qsizetype k = 0; k < step; ++k)
            if (pos + k < image.size()) value |= std::uint32_t(bytes[pos + k]) << (8 * k);
        put(" 0x", 3);
        appendUpperHex(d, value, digits);
        lastComma = d;
        put(",  //0x", 7);
        appendUpperHex(d, std::uint64_t(offsetOf(pos)), digits);
        put("\r\n", 2);
    }
    // The last item has no comma after it.
    if (lastComma) *lastComma = ' ';
    put(tail, sizeof tail - 1);
    out.truncate(d - begin);
    return out;
}

void WriteMemListing(GenRun& run, const WorkMemSources& src, const WorkMemLayout&) {
    run.step(GenStep::ListingFirstLine);
    run.step(GenStep::ListingLines);
    {
        const QByteArray listing = MemListingText(MicroProgStream(), run.adr32(), run.target());
        run.step(GenStep::ListingSave);
        writeRunOutput(run.targetFile(QStringLiteral("_Mem.h"), QStringLiteral("_TMS_Mem.h")), listing, OutputRule::KeepIfSame);
    }

    run.step(GenStep::DefineCandidates);
    static const std::vector<OpisComponent_type> none;
    const std::vector<OpisComponent_type>& comps = src.components ? *src.components : none;
    QByteArray defines;
    {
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
