#include "gen/ram_headers.h"


#include "compiler/ram_var_name.h"
#include "core/project_file.h"
#include "gen/gen_run.h"
#include "gen/header_writer.h"
#include "gen/mem_image.h"
#include "gen/work_memory.h"
#include "platform/modbus_crc.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

QString blanks(qsizetype n) { return QString(n, QLatin1Char(' ')); }

// The text followed by blanks up to n characters (unchanged when longer).
QString padded(const QString& s, qsizetype n) { return s.size() < n ? s + blanks(n - s.size()) : s; }

// A #define name padded to its column; a name that reaches the column still
// gets one blank before the value.
QString defineHead(const QString& s, qsizetype n) { return s.size() < n ? padded(s, n) : s + QLatin1Char(' '); }

bool startsWithLatinLetter(const QString& s) {
    if (s.isEmpty()) return false;
    const QChar c = s.front();
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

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
    if (startsWithDigit(g) || g.isEmpty()) g.prepend(QLatin1Char('_'));
    return g;
}

const std::vector<int>& listOf(const std::vector<int>* l) {
    static const std::vector<int> empty;
    return l ? *l : empty;
}

// By reference: a conditional with an empty temporary would copy the table.
const std::vector<OpisComponent_type>& componentsOf(const WorkMemSources& src) {
    static const std::vector<OpisComponent_type> none;
    return src.components ? *src.components : none;
}

// The net table of the run's width.
class Nets {
public:
    Nets(const WorkMemSources& s, bool adr32) : s_(s), adr32_(adr32) {}

    const QString& name(int i) const {
        check(i);
        return adr32_ ? (*s_.netVar32)[std::size_t(i)].NameNet : (*s_.netVar16)[std::size_t(i)].NameNet;
    }
    void setAdr(int i, std::int64_t v) const {
        check(i);
        if (v < 0 || v > (adr32_ ? 0xFFFFFFFFll : 0xFFFFll))
            throw GenError(QStringLiteral(u"Адрес %1 переменной %2 вне поля AdrNet").arg(v).arg(name(i)));
        if (adr32_) (*s_.netVar32)[std::size_t(i)].AdrNet = std::uint32_t(v);
        else (*s_.netVar16)[std::size_t(i)].AdrNet = std::uint16_t(v);
    }

private:
    void check(int i) const {
        const std::size_t n = adr32_ ? (s_.netVar32 ? s_.netVar32->size() : 0) : (s_.netVar16 ? s_.netVar16->size() : 0);
        if (i < 0 || std::size_t(i) >= n) throw GenError(QStringLiteral(u"Нет переменной сети с индексом %1").arg(i));
    }
    const WorkMemSources& s_;
    bool adr32_;
};

OpisComponent_type& component(const WorkMemSources& s, int i) {
    if (!s.components || i < 0 || std::size_t(i) >= s.components->size())
        throw GenError(QStringLiteral(u"Нет компонента с индексом %1").arg(i));
    return (*s.components)[std::size_t(i)];
}

void save(const QString& path, const QStringList& lines) {
    QString error;
    if (saveHeaderLines(path, lines, &error) == HeaderSave::Failed) throw GenError(error);
}

}  // namespace

QString noCurrentParamText() {
    return QStringLiteral(u"Новое распределение памяти не создано, проблемы системы параметров!") +
           QStringLiteral("\n\r") + QStringLiteral(u" В системе параметров нет ни одного текущего параметра!");
}

bool WriteRamHeader(GenRun& run, const WorkMemSources& src, WorkMemLayout& out) {
    const bool a32 = run.adr32();
    const Nets nets(src, a32);
    static const std::vector<TParam> noParams;
    const std::vector<TParam>& params = src.params ? *src.params : noParams;

    run.step(GenStep::FirstTek);
    const int tek = firstCurrentParam(params);
    if (tek < 0) {
        dialogs().messageBox(noCurrentParamText(), projectCaption(), mb::IconError);
        return false;
    }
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
    const std::int64_t bitUnits = run.units(bitAreaBytes(nBit, a32));
    out.sizeBit = std::uint32_t(bitUnits);
    out.fictBit = std::uint32_t(nBit + B);
    out.pntFloat = 0;
    out.pntS32 = std::uint32_t(run.units(std::int64_t(out.nFloat + 1) * 4));
    out.pntS16 = std::uint32_t(run.units(std::int64_t(out.nFloat + 1) * 4 + std::int64_t(out.nS32 + 1) * 4));
    setMemHeaderField(run, MemField::SizeBit, out.sizeBit);
    setMemHeaderField(run, MemField::PntFloat, out.pntFloat);
    setMemHeaderField(run, MemField::PntS32, out.pntS32);
    setMemHeaderField(run, MemField::PntS16, out.pntS16);

    const QString guard = guardName(changeFileExt(extractFileName(run.projectPath()), QStringLiteral("_RAM_h")));
    QStringList lines;
    lines << QStringLiteral("#ifndef ") + guard << QStringLiteral("#define ") + guard << QStringLiteral(" ");

    run.step(GenStep::FuncEnum);
    lines << QStringLiteral("typedef enum{ ");
    // C has no empty enumeration: without any ordered block one placeholder
    // stands in the list.
    if (funcs.empty()) lines << QStringLiteral("  nameFuncExe_none  =  -1");
    for (std::size_t k = 0; k < funcs.size(); ++k) {
        const OpisComponent_type& c = component(src, funcs[k]);
        QString l = padded(QStringLiteral("  ") + c.compInst, 15) + QStringLiteral("  =  ") + QString::number(k);
        l = padded(l, 25) + (k + 1 == funcs.size() ? blanks(6) : QStringLiteral(",     "));
        lines << l + QStringLiteral("//") + c.originalName;
    }
    lines << QStringLiteral("}nameFuncExe_type; ") << QStringLiteral(" ");

    run.step(GenStep::BitDefines);
    for (int k = 0; k < nBit; ++k) {
        const int net = bits[std::size_t(k)];
        nets.setAdr(net, k + B);
        lines << defineHead(QStringLiteral("  #define defB_") + nets.name(net), 45) + QString::number(k + B);
    }

    run.step(GenStep::FictBitHead);
    lines << defineHead(QStringLiteral("  #define defNet_Fict_bit"), 45) + QString::number(out.fictBit);
    lines << QStringLiteral(" ") << QStringLiteral(" typedef struct {");
    const QString wordType = a32 ? QStringLiteral("               u32  ") : QStringLiteral("               u16  ");
    if (bitAreaHasPadding(nBit, a32))
        lines << padded(wordType + QStringLiteral("Net_Fict1_bit"), 50) + QStringLiteral(": ") + QString::number(W) +
                     QStringLiteral(" ;   //--");
    const auto bitLine = [&](int k) {
        const QString& name = nets.name(bits[std::size_t(k)]);
        const QString head = startsWithLatinLetter(name) ? wordType + name : wordType + QStringLiteral("B_") + name;
        return padded(head, 50) + QStringLiteral(": 1  ;   //") + QString::number(k + B);
    };

    run.step(GenStep::PartialBitWord);
    for (int k = nBit / W * W; k < nBit; ++k) lines << bitLine(k);

    run.step(GenStep::FictBitField);
    lines << padded(wordType + QStringLiteral("Net_Fict_bit"), 50) + QStringLiteral(": ") +
                 QString::number(W - nBit % W) + QStringLiteral("  ;   //") + QString::number(out.fictBit);

    run.step(GenStep::FullBitWords);
    for (int w = nBit / W - 1; w >= 0; --w)
        for (int k = w * W; k < w * W + W; ++k) lines << bitLine(k);

    // The word areas: a running byte offset from the start of the float area.
    const int hexDigits = a32 ? 8 : 4;
    std::int64_t off = 0;
    const auto where = [&]() {
        return ramAddressComment(std::uint64_t(run.units(off) + bitUnits), hexDigits);
    };
    // One line per net: built in one text rather than by a chain of sums.
    const auto netLines = [&](const std::vector<int>& list, const QString& type, int size) {
        for (int net : list) {
            nets.setAdr(net, run.units(off));
            const QString& name = nets.name(net);
            QString line = where();
            line.reserve(line.size() + type.size() + 4 + name.size() + 1);
            line += type;
            if (startsWithDigit(name)) line += QLatin1String("Net_");
            line += name;
            line += QLatin1Char(';');
            lines << line;
            off += size;
        }
    };
    const QString tFloat = QStringLiteral("    float              ");
    const QString tS32 = QStringLiteral("    s32                ");
    const QString tS16 = QStringLiteral("    s16                ");

    run.step(GenStep::FloatNets);
    netLines(floats, tFloat, 4);
    out.fictFloat = std::uint32_t(run.units(off));
    lines << where() + tFloat + QStringLiteral("Fict_Float;");
    off += 4;

    run.step(GenStep::S32Nets);
    netLines(s32s, tS32, 4);
    out.fictS32 = std::uint32_t(run.units(off));
    lines << where() + tS32 + QStringLiteral("Fict_S32;");
    off += 4;

    run.step(GenStep::S16Nets);
    netLines(s16s, tS16, 2);

    run.step(GenStep::FictS16);
    out.fictS16 = std::uint32_t(run.units(off));
    for (int n = 1; n <= fictS16Count(out.nS16); ++n) {
        lines << where() + tS16 + QStringLiteral("Fict_S16_") + QString::number(n) + QStringLiteral(";");
        off += 2;
    }
    lines << QStringLiteral(" ") << QStringLiteral(u"// распределение kolvState") << QStringLiteral(" ");
    const int align = a32 ? 8 : 4;
    off = (off + align - 1) / align * align;
    out.pntState = std::uint32_t(run.units(off) + bitUnits);
    setMemHeaderField(run, MemField::PntState, out.pntState);

    run.step(GenStep::StateArrays);
    out.stateOrder = stateOrder(funcs, componentsOf(src));
    out.stateOrderOf = funcs;
    out.stateOrderTable = &componentsOf(src);
    const std::vector<int>& order = out.stateOrder;
    const QString tState = a32 ? QStringLiteral("    s32                State_") : QStringLiteral("    s16                State_");
    for (int ci : order) {
        OpisComponent_type& c = component(src, ci);
        if (c.SizeRam == 0) continue;
        c.AdrRam = std::int32_t(run.units(off));
        const int count = stateArrayCount(c.SizeRam, a32);
        QString line = where();
        line.reserve(64 + c.compInst.size() + c.originalName.size() + 2);
        line += tState;
        line += c.compInst;
        line += QLatin1Char('[');
        line += QString::number(count);
        line += QLatin1String("];");
        if (line.size() < 63) line.resize(63, QLatin1Char(' '));
        line += QLatin1String("//");
        line += c.originalName;
        lines << line;
        off += std::int64_t(count) * (a32 ? 4 : 2);
    }

    run.step(GenStep::EndAllPrm);
    const std::int64_t ramSize = run.units(off) + bitUnits;
    lines << QStringLiteral(" } AllPrm_Type;") << QStringLiteral("// ") + QString::number(ramSize)
          << QStringLiteral("#endif //") + guard;

    run.step(GenStep::SaveRam);
    save(run.targetFile(QStringLiteral("_RAM.h"), QStringLiteral("_TMS_RAM.h")), lines);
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
    QStringList lines;
    lines << QStringLiteral("#ifndef ") + guard << QStringLiteral("#define ") + guard << QStringLiteral(" ")
          << QStringLiteral(" ") << QStringLiteral(" typedef struct {");

    run.step(GenStep::NvSetpoints);
    std::int64_t nv = 0;
    const auto where = [&]() { return ramAddressComment(std::uint64_t(run.units(nv)), 4); };
    const int count = std::min<int>(out.setpointCount, int(params.size()));
    for (int i = 0; i < count; ++i) {
        const TParam& p = params[std::size_t(i)];
        if (flgFormat(p.FLGPRM) == 0)
            lines << where() + QStringLiteral("    s32   ") + p.Name + QStringLiteral("_Sec;");
        else
            lines << where() + QStringLiteral("    s32   ") + p.Name + QStringLiteral(";  //") + p.FullName;
        nv += 4;
    }
    lines << QStringLiteral("//-------------------- ");

    run.step(GenStep::NvStateSave);
    const std::vector<int>& funcs = listOf(src.listFuncNum);
    const bool known = out.stateOrderTable == &componentsOf(src) && out.stateOrderOf == funcs;
    const std::vector<int> order = known ? out.stateOrder : stateOrder(funcs, componentsOf(src));
    for (int ci : order) {
        OpisComponent_type& c = component(src, ci);
        if (c.SizeNV == 0) continue;
        c.AdrNV = std::int32_t(run.units(nv));
        const int n = nvStateArrayCount(c.SizeNV);
        lines << padded(where() + QStringLiteral("    s16   kolvNVState_") + c.compInst + QStringLiteral("[") +
                            QString::number(n) + QStringLiteral("];"),
                        50) +
                     QStringLiteral("//") + c.originalName;
        nv += std::int64_t(n) * 2;
    }
    const std::int64_t nvSize = run.units(nv);
    lines << QStringLiteral(" } AllNV_Type;") << QStringLiteral("// ") + QString::number(nvSize)
          << QStringLiteral("#endif //") + guard;
    const QString path = run.targetFile(QStringLiteral("_NVRAM.h"), QStringLiteral("_TMS_NVRAM.h"));
    save(path, lines);

    run.step(GenStep::NvCrcSize);
    QByteArray saved;
    QString error;
    if (!readFileBytes(path, saved, &error)) throw GenError(error);
    out.crcNV = ModbusCRC16(reinterpret_cast<const std::uint8_t*>(saved.constData()), std::size_t(saved.size()));
    setMemHeaderField(run, MemField::CrcNV, out.crcNV);
    out.sizeAllNV = std::uint32_t(nvSize);
    setMemHeaderField(run, MemField::SizeAllNV, out.sizeAllNV);
}

}  // namespace movra
