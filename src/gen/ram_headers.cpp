/*
 * Writes the work-memory and non-volatile headers of one generator run and lays out both memories
 * while doing so. WriteRamHeader streams its text into the build output writer. As it goes it
 * writes AdrNet into the net table of the run's width and AdrRam into the components, and it
 * stores the area offsets and sizes in the WorkMemLayout and the image header. WriteNvRamHeader
 * must follow on the same layout: it reads setpointCount from it and reuses its cached state
 * order. All offsets are counted in bytes and converted to target units by run.units only where
 * they are stored or printed.
 */
#include "gen/ram_headers.h"
#include "gen/build_output.h"

#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "gen/gen_run.h"
#include "gen/header_text.h"
#include "gen/header_writer.h"
#include "gen/mem_image.h"
#include "gen/work_memory.h"
#include "platform/modbus_crc.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

bool startsWithDigit(const QString& s) {
    return !s.isEmpty() && s.front() >= QLatin1Char('0') && s.front() <= QLatin1Char('9');
}

// An include guard: the file name with every character that cannot stand in
// a C identifier made "_" (and "_" before a leading digit). Names that are
// identifiers already stay as they are.
QString guardName(const QString& fileName) {
    QString g = fileName;
    for (QChar& c : g) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) c = QLatin1Char('_');
    }
    // A name that is empty or starts with a digit gets a leading "_". For example "2x-b_RAM_h"
    // becomes "_2x_b_RAM_h". Non-ASCII letters are replaced by "_" too, because only ASCII
    // letters, digits and "_" pass the test above.
    if (startsWithDigit(g) || g.isEmpty()) g.prepend(QLatin1Char('_'));
    return g;
}

const std::vector<int>& listOf(const std::vector<int>* l) {
    // The static empty vector keeps the returned reference valid when the compiler did not supply
    // that list.
    static const std::vector<int> empty;
    return l ? *l : empty;
}

// By reference: a conditional with an empty temporary would copy the table.
const std::vector<OpisComponent_type>& componentsOf(const WorkMemSources& src) {
    // The static fallback also gives a fixed address when there is no table, and that address is
    // the key stateOrderTable is compared against.
    static const std::vector<OpisComponent_type> none;
    return src.components ? *src.components : none;
}

// The net table of the run's width.
class Nets {
public:
    // Keeps a reference to the sources, so a Nets must not outlive them. adr32 decides whether
    // netVar32 or netVar16 is read and written.
    Nets(const WorkMemSources& s, bool adr32) : s_(s), adr32_(adr32) {}

    const QString& name(int i) const {
        check(i);
        return adr32_ ? (*s_.netVar32)[std::size_t(i)].NameNet : (*s_.netVar16)[std::size_t(i)].NameNet;
    }
    void setAdr(int i, std::int64_t v) const {
        check(i);
        // The address must fit the AdrNet field of the width: 0 to 0xFFFF, or 0 to 0xFFFFFFFF. For
        // example, 70000 in a 16-bit run throws. name(i) is safe in the message because check has
        // already passed.
        if (v < 0 || v > (adr32_ ? 0xFFFFFFFFll : 0xFFFFll))
            throw GenError(QStringLiteral(u"Адрес %1 переменной %2 вне поля AdrNet").arg(v).arg(name(i)));
        if (adr32_) (*s_.netVar32)[std::size_t(i)].AdrNet = std::uint32_t(v);
        else (*s_.netVar16)[std::size_t(i)].AdrNet = std::uint16_t(v);
    }

private:
    void check(int i) const {
        // A missing table counts as size 0, so any index into it throws GenError instead of
        // dereferencing null.
        const std::size_t n = adr32_ ? (s_.netVar32 ? s_.netVar32->size() : 0) : (s_.netVar16 ? s_.netVar16->size() : 0);
        if (i < 0 || std::size_t(i) >= n) throw GenError(QStringLiteral(u"Нет переменной сети с индексом %1").arg(i));
    }
    const WorkMemSources& s_;
    bool adr32_;
};

OpisComponent_type& component(const WorkMemSources& s, int i) {
    // Returns a mutable component through const sources: the pointer is const, the table it points
    // to is not. The AdrRam and AdrNV writes go through here.
    if (!s.components || i < 0 || std::size_t(i) >= s.components->size())
        throw GenError(QStringLiteral(u"Нет компонента с индексом %1").arg(i));
    return (*s.components)[std::size_t(i)];
}

// Goes through OutputRule::KeepIfSame, the same rule the RAM header's streaming writer uses.
void save(const QString& path, const QByteArray& bytes) { writeRunOutput(path, bytes, OutputRule::KeepIfSame); }

// A #define name padded to its column; a name that reaches the column still
// gets one blank before the value.
HeaderText& defineHead(HeaderText& h, qsizetype n) { return h.column() < n ? h.padTo(n) : h.add(' '); }

}  // namespace

QString noCurrentParamText() {
    return QStringLiteral(u"Новое распределение памяти не создано, проблемы системы параметров!") +
           QStringLiteral("\n\r") + QStringLiteral(u" В системе параметров нет ни одного текущего параметра!");
}

bool WriteRamHeader(GenRun& run, const WorkMemSources& src, WorkMemLayout& out) {
    const bool a32 = run.adr32();
    const Nets nets(src, a32);
    static const std::vector<TParam> noParams;
    // The static empty table keeps the reference valid when no parameter table is given;
    // firstCurrentParam then returns -1.
    const std::vector<TParam>& params = src.params ? *src.params : noParams;

    run.step(GenStep::FirstTek);
    const int tek = firstCurrentParam(params);
    // Returns before any output is opened, so a failed run leaves the previous headers in place.
    if (tek < 0) {
        dialogs().messageBox(noCurrentParamText(), projectCaption(), mb::IconError);
        return false;
    }
    // Entries before the first current value are setpoints. A TEK entry at index 5 gives 5
    // setpoints, and one at index 0 gives none.
    out.setpointCount = tek;

    run.step(GenStep::AreaSizes);
    const std::vector<int>& bits = listOf(src.listNetBit);
    const std::vector<int>& floats = listOf(src.listNetFloat);
    const std::vector<int>& s32s = listOf(src.listNetS32);
    const std::vector<int>& s16s = listOf(src.listNetS16);
    const std::vector<int>& funcs = listOf(src.listFuncNum);
    out.nBit = int(bits.size());
    out.nFloat = int(floats.size());
    out.nS32 = int(s32s.size());
    out.nS16 = int(s16s.size());
    const int nBit = out.nBit;
    const int B = firstBitNumber(a32);
    const int W = a32 ? 32 : 16;
    // Example: 10 bits in a 16-bit run give 4 * ((10 + 1 + 31) / 32) = 4 bytes, and in a 32-bit
    // run 4 * (0 + 2) = 8 bytes.
    const std::int64_t bitUnits = run.units(bitAreaBytes(nBit, a32));
    out.sizeBit = std::uint32_t(bitUnits);
    // Bits are numbered from B, so 10 bits in a 16-bit run are numbered 16 to 25 and the
    // fictitious bit is 26.
    out.fictBit = std::uint32_t(nBit + B);
    out.pntFloat = 0;
    // Each area ends with one fictitious 4-byte entry, hence the + 1. Example: nFloat 3 puts s32
    // at 16 bytes, and nS32 2 then puts s16 at 16 + 12 = 28 bytes. netLines below walks the same
    // sizes, so the printed offsets agree with these.
    out.pntS32 = std::uint32_t(run.units(std::int64_t(out.nFloat + 1) * 4));
    out.pntS16 = std::uint32_t(run.units(std::int64_t(out.nFloat + 1) * 4 + std::int64_t(out.nS32 + 1) * 4));
    setMemHeaderField(run, MemField::SizeBit, out.sizeBit);
    setMemHeaderField(run, MemField::PntFloat, out.pntFloat);
    setMemHeaderField(run, MemField::PntS32, out.pntS32);
    setMemHeaderField(run, MemField::PntS16, out.pntS16);

    const QString guard = guardName(changeFileExt(extractFileName(run.projectPath()), QStringLiteral("_RAM_h")));
    // The header holds a line per block function, bit and net, and one more
    // per block for its state array: on a large project ten megabytes, which
    // go to the file a piece at a time as they are made.
    BuildOutputWriter file(run.targetFile(QStringLiteral("_RAM.h"), QStringLiteral("_TMS_RAM.h")), OutputRule::KeepIfSame);
    HeaderText h;
    // Each piece goes to the file as soon as HeaderText produces it, so the whole header is never
    // held in memory.
    h.streamTo([&file](QByteArrayView piece) { file.append(piece); });
    h.add("#ifndef ").add(guard).end();
    h.add("#define ").add(guard).end();
    h.line(" ");

    run.step(GenStep::FuncEnum);
    h.line("typedef enum{ ");
    // C has no empty enumeration: without any ordered block one placeholder
    // stands in the list.
    if (funcs.empty()) h.line("  nameFuncExe_none  =  -1");
    // Each entry's value is its position k in execution order. The instance name is padded to
    // column 15 and the value to column 25.
    for (std::size_t k = 0; k < funcs.size(); ++k) {
        const OpisComponent_type& c = component(src, funcs[k]);
        h.add("  ").add(c.compInst).padTo(15).add("  =  ").number(std::int64_t(k)).padTo(25);
        // The last entry gets blanks instead of a comma, so its comment still lines up with the
        // others.
        if (k + 1 == funcs.size()) h.add("      ");
        else h.add(",     ");
        h.add("//").add(c.originalName).end();
    }
    h.line("}nameFuncExe_type; ").line(" ");

    run.step(GenStep::BitDefines);
    for (int k = 0; k < nBit; ++k) {
        const int net = bits[std::size_t(k)];
        // A bit net's AdrNet is its bit number, k + B, and not a byte offset.
        nets.setAdr(net, k + B);
        defineHead(h.add("  #define defB_").add(nets.name(net)), 45).number(k + B).end();
    }

    run.step(GenStep::FictBitHead);
    defineHead(h.add("  #define defNet_Fict_bit"), 45).number(out.fictBit).end();
    h.line(" ").line(" typedef struct {");
    const char* wordType = a32 ? "               u32  " : "               u16  ";
    // Always present in 32-bit runs. In 16-bit runs it is present when nBit / 16 is even. With 10
    // bits: padding 16 + 10 bits + fictitious 6 = 32 bits, the 4 bytes of bitAreaBytes. With 20
    // bits there is no padding: 4 bits + fictitious 12 + one full word = 32 bits.
    if (bitAreaHasPadding(nBit, a32))
        h.add(QLatin1StringView(wordType)).add("Net_Fict1_bit").padTo(50).add(": ").number(W).add(" ;   //--").end();
    const auto bitLine = [&](int k) {
        h.add(QLatin1StringView(wordType));
        h.add(HeaderPrefixedName(nets.name(bits[std::size_t(k)]), true)).padTo(50).add(": 1  ;   //").number(k + B).end();
    };

    run.step(GenStep::PartialBitWord);
    // The bits past the last full word come first. With W 16 and nBit 20 these are k 16 to 19.
    for (int k = nBit / W * W; k < nBit; ++k) bitLine(k);

    run.step(GenStep::FictBitField);
    // The fictitious field fills the rest of that word, W - nBit % W bits: 12 for nBit 20. When
    // nBit is a multiple of W it takes a whole word.
    h.add(QLatin1StringView(wordType)).add("Net_Fict_bit").padTo(50).add(": ").number(W - nBit % W).add("  ;   //");
    h.number(out.fictBit).end();

    run.step(GenStep::FullBitWords);
    // Full words follow from the highest to the lowest, with their bits ascending inside each
    // word. With nBit 40 and W 16 that is bits 16 to 31, then bits 0 to 15.
    for (int w = nBit / W - 1; w >= 0; --w)
        for (int k = w * W; k < w * W + W; ++k) bitLine(k);

    // The word areas: a running byte offset from the start of the float area.
    const int hexDigits = a32 ? 8 : 4;
    std::int64_t off = 0;
    const auto where = [&]() -> HeaderText& {
        // The printed address counts from the start of AllPrm_Type, so the bit area size is added
        // to the float-relative offset.
        return h.add("/* 0x").hex(std::uint64_t(run.units(off) + bitUnits), hexDigits).add("*/");
    };
    const auto netLines = [&](const std::vector<int>& list, const char* type, int size) {
        for (int net : list) {
            // A word net's AdrNet counts from the start of the float area, without the bit area,
            // unlike the printed address.
            nets.setAdr(net, run.units(off));
            where().add(QLatin1StringView(type));
            h.add(HeaderPrefixedName(nets.name(net), false)).add(';').end();
            off += size;
        }
    };
    const char* tFloat = "    float              ";
    const char* tS32 = "    s32                ";
    const char* tS16 = "    s16                ";

    run.step(GenStep::FloatNets);
    netLines(floats, tFloat, 4);
    // Equals nFloat * 4 bytes, the same offset that pntS32 reserves for Fict_Float.
    out.fictFloat = std::uint32_t(run.units(off));
    where().add(QLatin1StringView(tFloat)).add("Fict_Float;").end();
    off += 4;

    run.step(GenStep::S32Nets);
    netLines(s32s, tS32, 4);
    out.fictS32 = std::uint32_t(run.units(off));
    where().add(QLatin1StringView(tS32)).add("Fict_S32;").end();
    off += 4;

    run.step(GenStep::S16Nets);
    netLines(s16s, tS16, 2);

    run.step(GenStep::FictS16);
    out.fictS16 = std::uint32_t(run.units(off));
    // fictS16Count gives 2 for an odd nS16 and 3 for an even one. For example nS16 3 leaves 2
    // entries and nS16 4 leaves 3.
    for (int n = 1; n <= fictS16Count(out.nS16); ++n) {
        where().add(QLatin1StringView(tS16)).add("Fict_S16_").number(n).add(';').end();
        off += 2;
    }
    h.line(" ").line(u"// распределение kolvState").line(" ");
    const int align = a32 ? 8 : 4;
    // Rounds up to 8 bytes in 32-bit runs and 4 in 16-bit runs. For example off 58 with align 4
    // becomes 60.
    off = (off + align - 1) / align * align;
    // Unlike the word-area addresses, pntState counts from the start of AllPrm_Type.
    out.pntState = std::uint32_t(run.units(off) + bitUnits);
    setMemHeaderField(run, MemField::PntState, out.pntState);

    run.step(GenStep::StateArrays);
    // A layout handed in with the order of these very blocks keeps it.
    if (out.stateOrderTable != &componentsOf(src) || out.stateOrderOf != funcs) {
        // The cache key is the identity of the component table plus a copy of the execution order.
        // A different table, or any change in that order, sorts again.
        out.stateOrder = stateOrder(funcs, componentsOf(src));
        out.stateOrderOf = funcs;
        out.stateOrderTable = &componentsOf(src);
    }
    const std::vector<int>& order = out.stateOrder;
    const char* tState = a32 ? "    s32                State_" : "    s16                State_";
    for (int ci : order) {
        OpisComponent_type& c = component(src, ci);
        // A block with no work memory gets no array and keeps its previous AdrRam.
        if (c.SizeRam == 0) continue;
        c.AdrRam = std::int32_t(run.units(off));
        // Example: SizeRam 6 gives 2 * 2 = 4 s16 values (8 bytes) in a 16-bit run, and 2 * 1 = 2
        // s32 values (8 bytes) in a 32-bit run.
        const int count = stateArrayCount(c.SizeRam, a32);
        where().add(QLatin1StringView(tState)).add(c.compInst).add('[').number(count).add("];").padTo(63);
        h.add("//").add(c.originalName).end();
        off += std::int64_t(count) * (a32 ? 4 : 2);
    }

    run.step(GenStep::EndAllPrm);
    // The whole structure in target units, bit area included.
    const std::int64_t ramSize = run.units(off) + bitUnits;
    h.line(" } AllPrm_Type;");
    h.add("// ").number(ramSize).end();
    h.add("#endif //").add(guard).end();

    run.step(GenStep::SaveRam);
    // Pushes the last buffered text to the writer before finish.
    h.flush();
    // The sizes are stored only after the file is complete, so a failed write leaves SizeAllPrm
    // untouched.
    if (QString error; !file.finish(&error)) throw GenError(error);
    setMemHeaderField(run, MemField::SizeAllPrm, std::uint64_t(ramSize));
    out.sizeAllPrm = std::uint32_t(ramSize);
    return true;
}

void WriteNvRamHeader(GenRun& run, const WorkMemSources& src, WorkMemLayout& out) {
    static const std::vector<TParam> noParams;
    const std::vector<TParam>& params = src.params ? *src.params : noParams;

    run.step(GenStep::NvGuard);
    const QString guard =
        guardName(changeFileExt(changeFileExt(extractFileName(run.projectPath()), QStringLiteral("_NVRAM.h")), QStringLiteral("_h")));
    HeaderText h;
    h.add("#ifndef ").add(guard).end();
    h.add("#define ").add(guard).end();
    h.line(" ").line(" ").line(" typedef struct {");

    run.step(GenStep::NvSetpoints);
    std::int64_t nv = 0;
    const auto where = [&]() -> HeaderText& { return h.add("/* 0x").hex(std::uint64_t(run.units(nv)), 4).add("*/"); };
    // Capped by the table size. With a layout that WriteRamHeader did not fill, setpointCount is 0
    // and no setpoint line is written.
    const int count = std::min<int>(out.setpointCount, int(params.size()));
    for (int i = 0; i < count; ++i) {
        const TParam& p = params[std::size_t(i)];
        where().add("    s32   ").add(p.Name);
        // Each setpoint is a 4-byte s32. Format 0 writes the name with the suffix "_Sec" and no
        // comment; any other format writes the name followed by the full name as a comment.
        if (flgFormat(p.FLGPRM) == 0) h.add("_Sec;").end();
        else h.add(";  //").add(p.FullName).end();
        nv += 4;
    }
    h.line("//-------------------- ");

    run.step(GenStep::NvStateSave);
    const std::vector<int>& funcs = listOf(src.listFuncNum);
    const bool known = out.stateOrderTable == &componentsOf(src) && out.stateOrderOf == funcs;
    // The same cache test as in the RAM header. A miss sorts a local copy and leaves
    // out.stateOrder as it was.
    const std::vector<int> order = known ? out.stateOrder : stateOrder(funcs, componentsOf(src));
    for (int ci : order) {
        OpisComponent_type& c = component(src, ci);
        if (c.SizeNV == 0) continue;
        c.AdrNV = std::int32_t(run.units(nv));
        // Example: SizeNV 5 gives 2 * 2 = 4 s16 values, that is 8 bytes.
        const int n = nvStateArrayCount(c.SizeNV);
        where().add("    s16   kolvNVState_").add(c.compInst).add('[').number(n).add("];").padTo(50);
        h.add("//").add(c.originalName).end();
        nv += std::int64_t(n) * 2;
    }
    const std::int64_t nvSize = run.units(nv);
    h.line(" } AllNV_Type;");
    h.add("// ").number(nvSize).end();
    h.add("#endif //").add(guard).end();
    const QString path = run.targetFile(QStringLiteral("_NVRAM.h"), QStringLiteral("_TMS_NVRAM.h"));
    // Unlike the RAM header, this text is built whole in memory and saved in one call.
    save(path, h.bytes());

    // The header on disk now holds exactly these bytes.
    run.step(GenStep::NvCrcSize);
    const QByteArray& saved = h.bytes();
    // The checksum covers exactly the bytes passed to save.
    out.crcNV = ModbusCRC16(reinterpret_cast<const std::uint8_t*>(saved.constData()), std::size_t(saved.size()));
    setMemHeaderField(run, MemField::CrcNV, out.crcNV);
    out.sizeAllNV = std::uint32_t(nvSize);
    setMemHeaderField(run, MemField::SizeAllNV, out.sizeAllNV);
}

}  // namespace movra
