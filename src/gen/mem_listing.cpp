#include "gen/mem_listing.h"

#include <cstdint>

#include "compiler/hex_text.h"
#include "compiler/plugin_loader.h"
#include "gen/define_header.h"
#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "gen/mem_image.h"
#include "gen/work_memory.h"
#include "platform/delphi_numerics.h"

namespace movra {

QString memListingItemLine(std::uint32_t value, std::int64_t offset, bool adr32) {
    const int digits = adr32 ? 8 : 4;
    // One line per word of the image: written straight into a buffer.
    QChar buf[3 + 16 + 7 + 16];
    QChar* d = buf;
    for (char c : {' ', '0', 'x'}) *d++ = QLatin1Char(c);
    appendUpperHex(d, value, digits);
    for (char c : {',', ' ', ' ', '/', '/', '0', 'x'}) *d++ = QLatin1Char(c);
    appendUpperHex(d, std::uint64_t(offset), digits);
    return QString(buf, d - buf);
}

QStringList MemListingLines(const QByteArray& image, bool adr32, int target) {
    QStringList lines;
    lines.reserve(image.size() / (adr32 ? 4 : 2) + 2);
    lines << (adr32 ? QStringLiteral("const u32 MicroProgTabl[] = {") : QStringLiteral("const u16 MicroProgTabl[] = {"));
    const qsizetype step = adr32 ? 4 : 2;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.constData());
    for (qsizetype pos = 0; pos < image.size(); pos += step) {
        std::uint32_t value = 0;
        for (qsizetype k = 0; k < step; ++k)
            if (pos + k < image.size()) value |= std::uint32_t(bytes[pos + k]) << (8 * k);
        const std::int64_t offset = target == 1 ? pos : Round(double(pos) / double(target));
        lines << memListingItemLine(value, offset, adr32);
    }
    // The last item has no comma after it.
    QString& last = lines.last();
    const qsizetype comma = last.indexOf(QLatin1Char(','));
    if (comma >= 0) last[comma] = QLatin1Char(' ');
    lines << QStringLiteral(" };");
    return lines;
}

namespace {

void saveHeader(const QString& path, const QStringList& lines) {
    QString error;
    if (saveHeaderLines(path, lines, &error) == HeaderSave::Failed) throw GenError(error);
}

}  // namespace

void WriteMemListing(GenRun& run, const WorkMemSources& src, const WorkMemLayout&) {
    run.step(GenStep::ListingFirstLine);
    run.step(GenStep::ListingLines);
    const QStringList listing = MemListingLines(MicroProgStream(), run.adr32(), run.target());
    run.step(GenStep::ListingSave);
    saveHeader(run.targetFile(QStringLiteral("_Mem.h"), QStringLiteral("_TMS_Mem.h")), listing);

    run.step(GenStep::DefineCandidates);
    static const std::vector<OpisComponent_type> none;
    const std::vector<OpisComponent_type>& comps = src.components ? *src.components : none;
    QStringList defines;
    {
        PluginCallLock lock;
        const PluginState& ps = pluginState();
        const TRIFaceGUI* iface = run.adr32() ? ps.IFaceGUIAdr32 : ps.IFaceGUI;
        if (!iface) iface = loadedIFace();
        run.step(GenStep::DefineSave);
        defines = DefineHeaderLines(comps, iface);
    }
    saveHeader(run.projectFile(QStringLiteral("_define.h")), defines);
}

}  // namespace movra
