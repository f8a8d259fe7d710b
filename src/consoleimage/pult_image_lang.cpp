/*
 * Builds the multilingual console image. The image starts with a header of PultLangHeaderSize
 * bytes filled with 0xFF. After it come the parameter descriptors (ordinary ones, then journal
 * references), the number arrays, the group and journal menu descriptors and the console message
 * index. The SPO forms then add their special-parameter and console-software blocks. Next come the
 * language sections, and last the length and both CRCs. The public CreatePultMemLang* entries
 * choose a layout and SPO member and go through createPultMemLang or createPultMemLangSpo. These
 * check the menu structure, get the firmware facts, call buildImage, accept its result and write
 * the files. Header fields are patched through put16/put32 only once the part they point at has
 * been placed, so the order of steps in buildImage matters. A once-per-build warning flag and an
 * optional capacity override are the state shared across calls.
 */
#include "consoleimage/pult_image_lang.h"
#include "core/project_session.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "compiler/component_model.h"
#include "consoleimage/pult_lang_sections.h"
#include "consoleimage/spo_block.h"
#include "consoleimage/spo_data.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "core/value_format.h"
#include "gen/build_output.h"
#include "gen/mem_image.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "platform/modbus_crc.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// A no-break space and word joiners keep "заполнены `-`!" on one line
// wherever the box wraps the text.
QString emptyPositionsText() {
    return QStringLiteral(u"В языковых данных есть пустые позиции! Они будут заполнены\u00A0`\u2060-\u2060`!");
}

// Sentinel for a 32-bit text or list pointer that no first language filled; a descriptor without
// languages keeps it.
constexpr std::uint32_t kNoPointer = 0xFFFFFFFFu;
// Sentinel help number kept when there is no first language to take a help index from.
constexpr std::uint16_t kNoHelp = 0xFFFF;
// Protocol number written at header offset 144 only by images without SPO blocks; SPO images write
// 3 or 5 at offset 134 instead.
constexpr std::uint16_t kNomProtocol = 2;

// One process-wide flag so the empty-positions box appears at most once per build;
// resetLangEmptyTextWarning clears it, and the registrar at the end of the file ties that reset to
// the session order.
bool& emptyWarningShown() {
    static bool shown = false;
    return shown;
}

// Word offset of a byte position: 16-bit words for target 1, 4-byte units for target 2.
std::uint32_t wordOffset(qsizetype pos, int target) { return roundHalfEven(pos, 2 * std::int64_t(target)); }

// A parameter descriptor of the multilingual image.
struct PrmLng {
    // Group and number-in-group copied from the parameter; they stay 0 for a record past the
    // firmware descriptors.
    std::uint8_t IDGR = 0, IDPRM = 0;
    // Written only when hasId(layout); journal references always carry 0.
    std::uint32_t ID = 0;
    // Held in 32 bits so describe can reject a units word above 0xFFFF before it is written as a
    // 16-bit field.
    std::uint32_t EdIzm = 0;
    std::uint32_t FLGPRM = 0;
    std::uint16_t LowLim = 0, HighLim = 0;
    // Both pointers keep kNoPointer unless pointFirstLanguage fills them from the first language's
    // tables.
    std::uint32_t PntList = kNoPointer;
    std::uint16_t DefVal = 0;
    std::uint32_t PntName = kNoPointer;
    std::uint16_t NumHelp = kNoHelp;
    std::uint16_t VER = 0;
    // Held in 32 bits and written as 16 or 32 bits depending on isAdr32(layout); journal
    // references leave it 0.
    std::uint32_t AdrPrm = 0;
    std::uint16_t AdrVisible = 0;
};

// The field order here is the record layout. A record is 32 bytes, 4 more when hasId(layout) and 2
// more when isAdr32(layout), so all descriptors of one image share one size.
void writePrmLng(PultStream& s, const PrmLng& d, PrmLayout layout) {
    s.u8(d.IDGR, "IDGR");
    s.u8(d.IDPRM, "IDPRM");
    if (hasId(layout)) s.u32(d.ID, "ID");
    s.u16(d.EdIzm, "EdIzm");
    s.u32(d.FLGPRM, "FLGPRM");
    s.u16(d.LowLim, "LowLim");
    s.u16(d.HighLim, "HighLim");
    s.u32(d.PntList, "PntList");
    s.u16(d.DefVal, "DefVal");
    s.u32(d.PntName, "PntName");
    s.u16(d.NumHelp, "NumHelp");
    s.u16(d.VER, "VER");
    if (isAdr32(layout)) s.u32(d.AdrPrm, "AdrPrm");
    else s.u16(d.AdrPrm, "AdrPrm");
    s.u16(d.AdrVisible, "AdrVisible");
    // A trailing zero word closes each record.
    s.u16(0, "Reserv");
}

// A menu descriptor of the multilingual image (group and journal menus alike).
struct MenuLng {
    std::uint8_t Num = 0;
    // Set by writeArray to the array length; a menu that gets no array keeps 0 here and 0 in
    // PntMass.
    std::uint8_t Count = 0;
    // Word offset (see wordOffset) of the menu's number array.
    std::uint32_t PntMass = 0;
    // Group flags plus 16 for journal groups and plus 8 for other groups; journal menus also add 8
    // to their own flags.
    std::uint16_t TypeMenu = 0;
    std::uint32_t PntName = kNoPointer;
    std::uint16_t NumHelp = kNoHelp;
    // Taken from the group's NUMFILE; journal menus leave it 0.
    std::uint16_t NumFile = 0;
};

// A fixed 20-byte record in every layout: 1+1+4+2+4+2+2 bytes of fields and a 4-byte reserve.
void writeMenuLng(PultStream& s, const MenuLng& m) {
    s.u8(m.Num, "Num");
    s.u8(m.Count, "Count");
    s.u32(m.PntMass, "PntMass");
    s.u16(m.TypeMenu, "TypeMenu");
    s.u32(m.PntName, "PntName");
    s.u16(m.NumHelp, "NumHelp");
    s.u16(m.NumFile, "NumFile");
    s.u32(0, "Reserv");
}

// A number array at the stream's end, then alignment to 4.
void writeArray(PultStream& s, MenuLng& m, const std::vector<std::uint16_t>& items, int target) {
    // Count is a single byte, so more than 255 numbers cannot be described and the build fails.
    if (items.size() > 255) failImage(QStringLiteral(u"Меню %1: больше 255 элементов").arg(m.Num));
    // PntMass is taken before the numbers are written, so it points at the first one; the caller
    // must write menu descriptors only after all arrays so the patched MenuLng is complete.
    m.PntMass = wordOffset(s.pos(), target);
    m.Count = std::uint8_t(items.size());
    for (std::uint16_t v : items) s.u16(v, "number array");
    // Each array is padded so the next array or the descriptors start on a 4-byte boundary; an
    // empty list still sets PntMass with Count 0.
    AlignStream4(s);
}

// Drops the sort keys and keeps the descriptor numbers in the order sortGroups left them.
std::vector<std::uint16_t> indexes(const std::vector<std::pair<QString, std::uint16_t>>& list) {
    std::vector<std::uint16_t> v;
    v.reserve(list.size());
    for (const auto& [key, index] : list) v.push_back(index);
    return v;
}

// The record's pointers into the first language's section.
void pointFirstLanguage(PrmLng& d, const TParam& p, std::size_t x, const TListLang& first) {
    // x is the parameter's row in TblParam, the same row that indexes the first language's pointer
    // and help tables; a row past either table fails the image instead of reading past it.
    if (x >= first.SectPntPrm.size() || x >= first.SectHelpPrm.size())
        failImage(QStringLiteral(u"Параметр %1 (№%2) вне таблиц указателей первого языка").arg(p.Name).arg(x));
    d.PntList = first.SectPntPrm[x].List;
    d.PntName = first.SectPntPrm[x].Text;
    d.NumHelp = first.SectHelpPrm[x];
}

// Builds one parameter record. Firmware data is used for journal references, or for any parameter
// when skipFw is false. With firmware data, FlgFormat takes the units word and FlgLim takes the
// limits from the firmware descriptor; otherwise units come from UNITRAZM and limits from
// ScalePrmValue of the project values. For example, with skipFw true, an ordinary parameter with
// FlgLim gets its limits from ScalePrmValue.
PrmLng describe(const TParam& p, std::size_t x, const FirmwareFacts& fw, const TListLang* first, bool journalRef,
                bool skipFw, bool zeroBeyond = false) {
    PrmLng d;
    // A parameter with no firmware descriptor fails the image unless zeroBeyond is set; buildImage
    // sets it only for the protocol-5 member.
    if (x >= fw.descriptors.size()) {
        if (!zeroBeyond) failImage(QStringLiteral(u"Нет описателя микропрограммы для параметра %1").arg(p.Name));
        // The later protocol writes such a record whole: what the tables
        // would give stays 0, the language's pointers are filled as usual.
        if (first) pointFirstLanguage(d, p, x, *first);
        return d;
    }
    const FirmwareDescriptor& f = fw.descriptors[x];
    // Journal references ignore skipFw and always take firmware data where their flags ask for it.
    const bool useFw = journalRef || !skipFw;
    d.IDGR = p.IDGR;
    d.IDPRM = p.IDPRM;
    d.ID = journalRef ? 0 : std::uint32_t(p.ID);
    const std::uint32_t units = (useFw && (p.FLGPRM & FlgFormat)) ? f.units : p.UNITRAZM;
    // Checked here because EdIzm is written as a 16-bit field.
    if (units > 0xFFFF) failImage(QStringLiteral(u"Параметр %1: слово единиц %2 больше 0xFFFF").arg(p.Name).arg(units));
    d.EdIzm = units;
    d.FLGPRM = p.FLGPRM;
    if (useFw && (p.FLGPRM & FlgLim)) {
        d.LowLim = f.low;
        d.HighLim = f.high;
    } else {
        d.LowLim = ScalePrmValue(p.LOWLIM, int(x));
        d.HighLim = ScalePrmValue(p.HIGHLIM, int(x));
    }
    // The default value always comes from the project, never from the firmware descriptor.
    d.DefVal = ScalePrmValue(p.DEFAULTSET, int(x));
    if (first) pointFirstLanguage(d, p, x, *first);
    // Journal references keep VER, AdrPrm and AdrVisible at 0; only ordinary parameters carry the
    // firmware address.
    if (!journalRef) {
        d.VER = p.VER;
        d.AdrPrm = f.address;
        d.AdrVisible = p.AdrVisible;
    }
    return d;
}

// Bits 3..5 of Flags equal to 3 on a menu group mark a journal group; for example Flags 0x18 gives
// (0x18>>3)&7 = 3.
bool isJournalGroup(const TGroup& g) { return g.IsMenu && ((g.Flags >> 3) & 7) == 3; }

}  // namespace

// Returns an empty string when there are no languages or when every nested group's text is found
// (FindGroupTextPnt32 returns -1 when it is not). Otherwise it describes the first group that
// fails. The caller only shows the text; the build goes on.
QString langMenuStructureProblem() {
    if (langTables().ListLang.empty()) return {};
    for (const TGroup& g : model().TblGroup) {
        if (g.Parent == -1) continue;
        // Parent is narrowed to one byte for the lookup, as buildImage also does when it reads
        // group texts.
        if (FindGroupTextPnt32(g.Gr, std::uint8_t(g.Parent), g.IsMenu, false) != -1) continue;
        return QStringLiteral(u"Номер группы=") + QString::number(g.Gr) + QStringLiteral(u", номер в группе = ") +
               QString::number(g.Parent) +
               (g.IsMenu ? QStringLiteral(u", группа групп") : QStringLiteral(u", не группа групп")) +
               QStringLiteral(u"\nОбнаружено несоответствие структуры меню! Необходимо пересоздать языковые файлы и "
                              u"перекомпилировать проект! ");
    }
    return {};
}

// The same check as langMenuStructureProblem, but the message sets the netlist group beside the
// first language's GrpUni record of the same row.
QString langMenuStructureProblemSpo() {
    const auto& langs = langTables().ListLang;
    if (langs.empty()) return {};
    const auto& groups = model().TblGroup;
    for (std::size_t r = 0; r < groups.size(); ++r) {
        const TGroup& g = groups[r];
        if (g.Parent == -1) continue;
        if (FindGroupTextPnt32(g.Gr, std::uint8_t(g.Parent), g.IsMenu, false) != -1) continue;
        // A language that lacks the record is shown as a record of its own defaults.
        static const TGroup none;
        const TGroup& l = r < langs.front().GrpUni.size() ? langs.front().GrpUni[r] : none;
        auto line = [](const QString& source, const TGroup& x) {
            const QString G = QStringLiteral(u"Группа=") + QString::number(x.Gr) + QStringLiteral(u"- не мегогруппа,");
            return source + G +
                   (x.IsMenu ? QStringLiteral(u" группа групп, ")
                             : QStringLiteral(u" не группа групп, находится в группе ") + QString::number(x.Parent));
        };
        return line(QStringLiteral("NetList  "), g) + QLatin1Char('\n') + line(QStringLiteral("Lang  "), l) +
               QStringLiteral(u"\n\nОбнаружено несоответствие структуры меню! Необходимо пересоздать языковые файлы и "
                              u"перекомпилировать проект! ");
    }
    return {};
}

namespace {

// Reads a little-endian value back from the stream for the layout log. get16 still reads four
// bytes and masks, so all four bytes from `at` on must lie inside the buffer.
std::uint32_t get32(const PultStream& s, qsizetype at) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(s.bytes().constData()) + at;
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint32_t get16(const PultStream& s, qsizetype at) { return get32(s, at) & 0xFFFF; }
std::uint32_t get8(const PultStream& s, qsizetype at) { return std::uint8_t(s.bytes()[at]); }

// Upper-case hexadecimal of at least four digits.
QString hex4(std::uint64_t v) { return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0')); }
// A value as the layout log shows it: decimal, then the hexadecimal in brackets.
QString dv(std::uint64_t v) { return QString::number(v) + QStringLiteral("(0x") + hex4(v) + QLatin1Char(')'); }

// The header tail, the special-parameter block and the console-software
// block after the message index, and the header part of the layout log. The
// block's sections may each grow to `capacity`, the size the image may take.
void writeSpoBlocks(PultStream& s, int target, PultLangSpoRun& run, std::uint32_t endStart, bool messInUse,
                    qsizetype capacity) {
    // Protocol 5 adds EndStart and a 26-byte block summary; the plain member adds word units to
    // some log lines.
    const bool proto5 = run.member == LangSpoMember::Proto5;
    const bool plain = run.member == LangSpoMember::Plain;
    // Header offset 136 gets the word offset where the special-parameter block starts, before it
    // is written.
    s.put32(136, wordOffset(s.pos(), target));  // SpecialPrm
    int count = 0;  // stays 0 when the block cannot be written
    // A failed special-parameter block marks the run incomplete and shows a message, but the build
    // goes on so the length check and log still run.
    if (!WriteSpezPrm(s, s.pos(), target, count)) {
        run.incomplete = true;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки специальных символов в ФОП! "));
    }
    // The count goes into the 16-bit header field at offset 140.
    if (count < 0 || count > 0xFFFF) failImage(QStringLiteral(u"Специальных параметров %1 слов, больше 0xFFFF").arg(count));
    s.put16(140, std::uint16_t(count));  // QuantitySpecialPrm
    if (run.advance) run.advance();
    AlignStream4(s);
    // Offset 142 points at the console-software block after 4-byte alignment.
    s.put32(142, wordOffset(s.pos(), target));  // AdrPrmVelmar

    QStringList& log = run.log;
    const QString rule(34, QLatin1Char('-'));
    log << rule << QStringLiteral(u"Заголовок ФОП") << rule;
    log << QStringLiteral("Sign: ") + dv(get32(s, 4)) << QStringLiteral("NomProtocol: ") + dv(get16(s, 134))
        << QStringLiteral("Flag: ") + dv(get8(s, 132)) << QStringLiteral("MaxLengthName: ") + dv(get8(s, 12))
        << QStringLiteral("MaxLengthMess: ") + dv(get8(s, 13)) << QStringLiteral("MaxLengthHelp: ") + dv(get8(s, 14))
        << QStringLiteral("MaxLengthEdIzm: ") + dv(get8(s, 15))
        << QStringLiteral("PrmStart: ") + dv(get32(s, 20)) + (plain ? QStringLiteral(u"  cлов") : QString())
        << QStringLiteral("QuantityPrm: ") + dv(get16(s, 26)) << QStringLiteral("JrnStart: ") + dv(get32(s, 110))
        << QStringLiteral("QuantityFildJrn: ") + dv(get16(s, 116)) << QStringLiteral("QuantityMenu: ") + dv(get16(s, 24))
        << QStringLiteral("QuantityJrn: ") + dv(get16(s, 114))
        << QStringLiteral("MenuStart: ") + dv(get32(s, 16)) + (plain ? QStringLiteral(u"cлов") : QString());
    // Word offset where the journal menu descriptors begin, as buildImage computed it.
    if (proto5) log << QStringLiteral("EndStart: ") + dv(endStart);
    log << QStringLiteral("DeviceType: ") + dv(get32(s, 92)) << QStringLiteral("QuantityUst: ") + dv(get16(s, 108));
    // Matches buildImage, which writes offset 122 unless the message flag is off on the Base ID
    // member; in that case the field holds no count.
    if (messInUse || run.member != LangSpoMember::BaseId) log << QStringLiteral("QuantityMessPult: ") + dv(get16(s, 122));
    log << QStringLiteral("MessPultStart: ") + dv(get32(s, 118))
        << QStringLiteral("SpecialPrm: ") + dv(get32(s, 136)) + QStringLiteral(u" слов")
        << QStringLiteral("QuantitySpecialPrm: ") + dv(get16(s, 140))
        << QStringLiteral("AdrPrmVelmar: ") + dv(get32(s, 142)) + QStringLiteral(u" слов");

    TSpoBlockHead summary;
    const qsizetype at = s.pos();
    // Reserves exactly the 26 bytes the summary below takes (2+2+4+2+4+2+4+2+4), so the later
    // replace does not move the block.
    if (proto5) s.fill(26, '\0');  // the block summary, filled once the block is written
    // `capacity` is the limit buildImage computed, possibly overridden by pultLangCapacityLimit.
    bool ok = WriteSPOBlock(s, summary, spoLangAcronyms(), capacity, target, log);
    AlignStream4(s);
    if (proto5) {
        PultStream head;
        head.u16(summary.CountSection, "CountSection");
        head.u16(summary.CountBase, "CountBase");
        head.u32(summary.PBase, "PBase");
        head.u16(summary.CountLang, "CountLang");
        head.u32(summary.PLangAcronym, "PLangAcronym");
        head.u16(summary.YesSectionTrend, "YesSectionTrend");
        head.u32(summary.PntSectionTrend, "PntSectionTrend");
        head.u16(summary.YesDataArea, "YesDataArea");
        head.u32(summary.PntAdrPrmVelmar, "PntAdrPrmVelmar");
        // The summary is serialized into its own stream and copied over the reserved zeros,
        // because its values are known only after WriteSPOBlock.
        s.bytes().replace(at, head.pos(), head.bytes());
    }
    // As with the special block, a failure marks the run and shows a message; the image is still
    // finished so its length can be checked.
    if (!ok) {
        run.incomplete = true;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки данных ФОП для СПО! "));
    }
}

// The language sections of an image with the console software's blocks, their
// lines of the layout log and, for target 1 of the protocol-5 image, the
// console's own checks of the section lengths and block positions.
bool writeSpoSections(PultStream& s, int target, PultLangSpoRun& run, QString& step) {
    const TProjectNastr& n = model().ProjectNastr;
    const auto& langs = langTables().ListLang;
    const bool proto5 = run.member == LangSpoMember::Proto5;
    const bool plain = run.member == LangSpoMember::Plain;
    // Bytes per character: 2 for Unicode projects, 1 otherwise.
    const std::int64_t c = n.YesUnicod ? 2 : 1;
    const std::int64_t t = target;
    // Pnt1LngTxt, which buildImage writes at offset 124 before calling here.
    const std::int64_t pnt1 = get32(s, 124);
    // The header form of each section: Short for the plain member, Trailing for protocol 5, Full
    // for Base ID.
    const LangHeaderForm form = plain    ? LangHeaderForm::Short
                                : proto5 ? LangHeaderForm::Trailing
                                         : LangHeaderForm::Full;
    QStringList& log = run.log;
    bool emptyMet = false;
    qsizetype previousStart = -1;
    for (std::size_t i = 0; i < langs.size(); ++i) {
        const TListLang& lang = langs[i];
        const THeadOfLanguage& h = lang.SectionLang.Head;
        const std::int64_t sect = h.SectSize;
        // A section start for the log only. With pnt1=0x400, sect=0x100, c=2, t=1 and i=1, the
        // plain member gives 0x400+0x200=0x600 and the others give 0x800+0x200=0xA00.
        const std::int64_t S = plain ? pnt1 + sect * c * std::int64_t(i) * t : pnt1 * t * c + sect * c * std::int64_t(i) * t;
        // The approximate byte address of a section-relative pointer shown after a log value; the
        // Base ID member shows none.
        auto E = [&](std::int64_t x) {
            if (plain) return QStringLiteral(" ~=0x") + hex4(std::uint64_t(2 * (x + pnt1)));
            if (proto5) return QStringLiteral(" ~=0x") + hex4(std::uint64_t(2 * x + S));
            return QString();
        };
        auto F = [&](std::int64_t d, std::int64_t base) {
            if (plain) return QStringLiteral(" ~=0x") + hex4(std::uint64_t(2 * (d + base + pnt1)));
            if (proto5) return QStringLiteral(" ~=0x") + hex4(std::uint64_t(2 * d + 2 * base + S));
            return QString();
        };
        const QString words = plain ? QStringLiteral(u") слов") : QStringLiteral(")");
        // Replaces dv's closing bracket, so 26 becomes "26(0x001A) слов" for the plain member.
        auto dvw = [&](std::uint64_t v) { return dv(v).chopped(1) + words; };
        log << QString(28, QLatin1Char('-')) << QStringLiteral(u"Заголовок секции языка") + QString::number(i + 1)
            << QStringLiteral(u"Начало секции: ") + dvw(std::uint64_t(S))
            << QStringLiteral("SectSize: ") + dvw(std::uint64_t(sect * t * c))
            << QStringLiteral("Name:  ") + h.Name << QStringLiteral("NameLocal: ") + h.NameLocal;
        // Only protocol 5 logs this pointer, taken 4+64*c bytes after the current position.
        if (proto5)
            log << QStringLiteral("Pnt_Acronym: ") + dv(wordOffset(s.pos() + 4 + 64 * c, target));
        log << QStringLiteral("Acronym: ") + h.Acronym << QStringLiteral("CodPageAnsi: ") + h.CodPageAnsi;
        const std::pair<const char*, std::uint32_t> textPointers[] = {
            {"PntTxtPrm", h.PntTxtPrm}, {"PntTxtGrp", h.PntTxtGrp},   {"PntTxtMGrp", h.PntTxtMGrp},
            {"PntTxtTxt", h.PntTxtTxt}, {"PntTxtEdIzm", h.PntTxtEdIzm}, {"PntTxtHelp", h.PntTxtHelp},
            {"PntTxtJrn", h.PntTxtJrn}, {"PntTxtMessP", h.PntTxtMessP}};
        for (const auto& [name, p] : textPointers) log << QString::fromLatin1(name) + QStringLiteral(": ") + dv(p) + E(p);
        const std::pair<const char*, std::uint32_t> tablePointers[] = {
            {"PntTextColumnHead", h.PntTextColumnHead}, {"PntTextColumnSymName", h.PntTextColumnSymName},
            {"PntTextCheckBox", h.PntTextCheckBox},     {"PntTextSostStatus", h.PntTextSostStatus},
            {"PntTextNameEventUL", h.PntTextNameEventUL}};
        // Base ID logs the first four table pointers here, without PntTextNameEventUL. Protocol 5
        // logs all five after the help and message arrays.
        if (run.member == LangSpoMember::BaseId)
            for (int k = 0; k < 4; ++k)
                log << QString::fromLatin1(tablePointers[k].first) + QStringLiteral(": ") + dv(tablePointers[k].second);
        log << QStringLiteral("LengthPntHelpMass: ") + dv(h.LengthPntHelpMass) + E(h.LengthPntHelpMass);
        if (proto5) log << QStringLiteral("Reserv: ") + dv(5);
        for (std::size_t k = 0; k < h.PntHelpMass.size(); ++k)
            log << QStringLiteral("PntHelpMass_Pnt ") + QString::number(k) + QStringLiteral(": ") +
                       dv(h.PntHelpMass[k].Pnt) + F(h.PntHelpMass[k].Pnt, h.PntTxtHelp);
        for (std::size_t k = 0; k < h.PntMessPultMass.size(); ++k)
            log << QStringLiteral("PntMessPultMass_Pnt ") + QString::number(k) + QStringLiteral(": ") +
                       dv(h.PntMessPultMass[k].Pnt) + F(h.PntMessPultMass[k].Pnt, h.PntTxtMessP);
        if (proto5)
            for (const auto& [name, p] : tablePointers) log << QString::fromLatin1(name) + QStringLiteral(": ") + dv(p) + E(p);

        // The console's checks measure every section by the size of the one
        // being started; they report and change nothing.
        const bool check = proto5 && target == 1;
        // There is no previous section for the first language, and the last section is never
        // measured.
        if (check && previousStart >= 0) {
            const std::int64_t written = s.pos() - previousStart;
            const std::int64_t expected = 2 * sect;
            if (written != expected)
                dialogs().showMessage(QStringLiteral(u"Реальный размер языковой секции (") + QString::number(i) +
                                      QStringLiteral(") ") + hex4(std::uint64_t(written)) +
                                      QStringLiteral(u" не совпадает с расчетным: ") + hex4(std::uint64_t(expected)) +
                                      QStringLiteral(u" на ") + QString::number(expected - written));
        }
        // Remembers where this section starts so the next pass can measure it.
        previousStart = s.pos();
        LangBlockHook hook;
        // Only the first language's blocks are checked, through the hook WriteLangSection calls
        // with a block index 0..12, the block's pointer and its actual position.
        if (check && i == 0)
            hook = [&](int block, std::uint32_t pointer, qsizetype pos) {
                static const char* const names[13] = {
                    "PntTxtPrm", "PntTxtGrp", "PntTxtMGrp", "PntTxtHelp", "PntTxtTxt", "PntTxtEdIzm", "PntTxtJrn",
                    "PntTxtMessP", "PntTextColumnHead", "PntTextColumnSymName", "PntTextCheckBox",
                    "PntTextSostStatus", "PntTextNameEventUL"};
                // Where the pointer puts the block: the section start plus
                // the pointer in 16-bit words (this check runs for target 1).
                const std::int64_t computed = 2 * pnt1 + 2 * std::int64_t(pointer);
                if (pos != computed)
                    dialogs().showMessage(QString::fromLatin1(names[block]) + hex4(std::uint64_t(pos)) +
                                          QStringLiteral("--") + hex4(std::uint64_t(computed)) +
                                          QStringLiteral(u" язык ") + QString::number(i));
            };
        // WriteLangSection returns true when the section had empty positions; any such section
        // sets the result flag.
        if (WriteLangSection(s, lang, int(i), n, target, step, form, hook)) emptyMet = true;
    }
    return emptyMet;
}

// Writes the image in stream order and patches header offsets as each part is placed. `step` holds
// the last label reached so a failure can name it. A null `spo` gives the image without
// console-software blocks.
PultLangResult buildImage(PrmLayout layout, int target, bool skipFwDescr, const FirmwareFacts& fw, QString& step,
                          PultLangSpoRun* spo) {
    const ProjectModel& m = model();
    const TProjectNastr& n = m.ProjectNastr;
    const auto& params = m.TblParam;
    const auto& langs = langTables().ListLang;
    const TListLang* first = langs.empty() ? nullptr : &langs.front();
    // Each step label moves the progress of a member that shows its steps.
    auto tick = [spo] {
        if (spo && spo->advance) spo->advance();
    };
    auto label = [&](const QString& text) {
        step = text;
        tick();
    };

    // The capacity the console reserves for the image: one unit per language and one more.
    const bool proto5 = spo && spo->member == LangSpoMember::Proto5;
    const bool plainSpo = spo && spo->member == LangSpoMember::Plain;
    // For example three languages give 5 proto-5 units or 4 ordinary units.
    const std::int64_t capacity = proto5 ? (std::int64_t(langs.size()) + 2) * PultLangProto5UnitBytes
                                         : (std::int64_t(langs.size()) + 1) * PultLangUnitBytes;
    if (capacity > std::numeric_limits<std::int32_t>::max())
        failImage(QStringLiteral(u"Слишком много языков для образа пульта: %1").arg(langs.size()));
    // A positive pultLangCapacityLimit() replaces the computed capacity both for the SPO block and
    // for the final length check.
    const std::int64_t limit = pultLangCapacityLimit() > 0 ? pultLangCapacityLimit() : capacity;

    PultStream s;
    // Header bytes that no step writes keep 0xFF.
    s.fill(PultLangHeaderSize, char(0xFF));

    // Header fields known at the start.
    label(QStringLiteral(u"Формирование DescriptorPrm"));
    s.put32(4, fw.sign);
    // A null `spo` also means proto5 is false, so `small` always holds the byte the non-SPO branch
    // reads.
    PultStream small;
    if (!proto5) small.u8(std::uint64_t(n.IndexProj), "IndexProj");
    if (!spo) {
        s.bytes()[143] = small.bytes()[0];
        s.put16(144, kNomProtocol);
    } else {
        if (!proto5) s.bytes()[133] = small.bytes()[0];
        s.put16(134, proto5 ? 5 : 3);
    }
    // Flag byte at 132: bit 0 Unicode, bit 1 Base ID, bit 2 CodAdrShbln but only on protocol 5;
    // Unicode with Base ID gives 3.
    s.bytes()[132] = char((n.YesUnicod ? 1 : 0) | (n.YesBaseID ? 2 : 0) | (proto5 && n.CodAdrShbln ? 4 : 0));
    const std::int32_t widths[4] = {n.LengthName, n.LengthMess, n.LengthHelp, n.LengthEdIzm};
    const char* widthNames[4] = {"MaxLengthName", "MaxLengthMess", "MaxLengthHelp", "MaxLengthEdIzm"};
    // Header bytes 12..15 take the four text widths, each of which must fit in 0..255.
    for (int i = 0; i < 4; ++i) {
        if (widths[i] < 0 || widths[i] > 255)
            failImage(QStringLiteral(u"Значение %1 не помещается в поле %2 образа пульта").arg(widths[i]).arg(QString::fromLatin1(widthNames[i])));
        s.bytes()[12 + i] = char(widths[i]);
    }

    // First descriptor set: every parameter that is not a journal reference.
    label(QStringLiteral(u"Формирование DescriptorPrm-1-всех параметров, кроме ссылок на журнальные записи"));
    std::vector<std::size_t> prmIndex, jrnIndex;
    // Both lists keep TblParam rows, since describe and the group lists index the tables by row.
    for (std::size_t i = 0; i < params.size(); ++i)
        ((params[i].FLGPRM & kFormatMask) == kJournalRefFormat ? jrnIndex : prmIndex).push_back(i);
    label(QStringLiteral(u"Формирование DescriptorPrm - кроме ссылок на журнальные записи"));
    std::vector<PrmLng> prm;
    for (std::size_t x : prmIndex) prm.push_back(describe(params[x], x, fw, first, false, skipFwDescr, proto5));
    label(QStringLiteral(u"Формирование DescriptorPrm-запись параметров"));
    if (prm.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 описателей параметров"));
    // PrmStart (20) is taken before the records so it points at the first one; QuantityPrm goes to
    // 26.
    s.put32(20, wordOffset(s.pos(), target));
    s.put16(26, std::uint16_t(prm.size()));
    for (const PrmLng& d : prm) writePrmLng(s, d, layout);

    // Second set: the journal references.
    label(QStringLiteral(u"Формирование DescriptorPrm-номерочки всех параметров-ссылок на журнальные записи"));
    std::vector<PrmLng> jrn;
    for (std::size_t x : jrnIndex) jrn.push_back(describe(params[x], x, fw, first, true, skipFwDescr, proto5));
    if (jrn.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 описателей ссылок на журнальные записи"));
    // JrnStart (110) and QuantityFildJrn (116) describe the journal-reference records that follow.
    s.put32(110, wordOffset(s.pos(), target));
    s.put16(116, std::uint16_t(jrn.size()));
    label(QStringLiteral(u"Формирование DescriptorPrm-запись параметров ссылок на журнальные записи"));
    for (const PrmLng& d : jrn) writePrmLng(s, d, layout);

    // Group menus: top-level first, then nested, each in table order.
    label(QStringLiteral(u"Формирование DescriptorMenuPult массива с номерами группы в порядке их записи в файл"));
    std::vector<MenuLng> groups;
    std::vector<std::size_t> groupRecord;
    std::size_t quantityJrn = 0;
    // Top-level groups are placed first, so they take descriptor numbers 0..N-1; groupRecord maps
    // each descriptor number back to its TblGroup row.
    for (int pass = 0; pass < 2; ++pass) {
        const bool top = pass == 0;
        for (std::size_t r = 0; r < m.TblGroup.size(); ++r) {
            const TGroup& g = m.TblGroup[r];
            if ((g.Parent == -1) != top) continue;
            MenuLng e;
            e.Num = g.Gr;
            e.NumFile = g.NUMFILE;
            if (isJournalGroup(g)) {
                e.TypeMenu = std::uint16_t(g.Flags + 16);
                ++quantityJrn;
            } else {
                e.TypeMenu = std::uint16_t(g.Flags + 8);
            }
            if (first) {
                // A -1 lookup result becomes 0xFFFFFFFF, the same value as kNoPointer.
                e.PntName = std::uint32_t(FindGroupTextPnt32(g.Gr, std::uint8_t(g.Parent), g.IsMenu, top));
                e.NumHelp = FindGroupTextPnt(g.Gr, std::uint8_t(g.Parent), top);
            }
            groups.push_back(e);
            groupRecord.push_back(r);
        }
        if (top) {
            label(QStringLiteral(u"Формирование DescriptorMenuPult"));
            if (groups.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 меню верхнего уровня"));
            // Written right after the first pass, so QuantityMenu counts only the top-level
            // groups.
            s.put16(24, std::uint16_t(groups.size()));
        }
    }
    if (quantityJrn > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 журнальных групп"));
    s.put16(114, std::uint16_t(quantityJrn));

    // Journal menus.
    label(QStringLiteral(u"Формирование DescriptorMenuPult1 для журнальных записей"));
    std::vector<MenuLng> journals;
    // Journal menus follow TblJrnRecN order; row r also indexes the first language's journal
    // pointer and help tables.
    for (std::size_t r = 0; r < m.TblJrnRecN.size(); ++r) {
        const TJrnRecN& j = m.TblJrnRecN[r];
        if (j.Num > 255) failImage(QStringLiteral(u"Номер журнала %1 больше 255").arg(j.Num));
        MenuLng e;
        e.Num = std::uint8_t(j.Num);
        e.TypeMenu = std::uint16_t(j.Flags + 8);
        if (first) {
            if (r >= first->SectPntJrn.size() || r >= first->SectHelpJrn.size())
                failImage(QStringLiteral(u"Журнал %1 вне таблиц указателей первого языка").arg(j.Num));
            e.PntName = first->SectPntJrn[r].Text;
            e.NumHelp = first->SectHelpJrn[r];
        }
        journals.push_back(e);
    }

    // Parameter lists by group number.
    label(QStringLiteral(u"Формирование номеров параметров и ссылок на другие группы"));
    GroupLists byGroup;
    // The numbers stored are positions in the first descriptor set, not TblParam rows.
    for (std::size_t k = 0; k < prm.size(); ++k) addToGroup(byGroup, params[prmIndex[k]], k);
    sortGroups(byGroup);

    label(QStringLiteral(u"запись номеров описателей групп"));
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const TGroup& g = m.TblGroup[groupRecord[k]];
        // A menu of groups lists the descriptor numbers of the groups whose Parent equals its
        // TblGroup row, and it gets an array even when empty. Other groups list the parameters of
        // their group number and get no array when the list is empty.
        if (((g.Flags >> 3) & 7) != 3 && g.IsMenu) {
            std::vector<std::uint16_t> children;
            for (std::size_t j = 0; j < groups.size(); ++j)
                if (j != k && m.TblGroup[groupRecord[j]].Parent == std::int32_t(groupRecord[k]))
                    children.push_back(std::uint16_t(j));
            writeArray(s, groups[k], children, target);
        } else {
            const auto& list = groupList(byGroup, groups[k].Num, QStringLiteral(u"Группа меню"));
            if (!list.empty()) writeArray(s, groups[k], indexes(list), target);
        }
    }
    label(QStringLiteral(u"запись  номеров журнальных записей для групп"));
    // Journal menu descriptors are written right after the group descriptors, so journal row r is
    // descriptor groups.size()+r; with 5 groups, row 2 is number 7. This array replaces any
    // parameter list a journal group got above, because writeArray sets PntMass and Count again.
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (!isJournalGroup(m.TblGroup[groupRecord[k]])) continue;
        std::vector<std::uint16_t> items;
        for (std::size_t r = 0; r < m.TblJrnRecN.size(); ++r)
            if (m.TblJrnRecN[r].Group == std::int32_t(groupRecord[k]))
                items.push_back(std::uint16_t(groups.size() + r));
        writeArray(s, groups[k], items, target);
    }
    label(QStringLiteral(u"Формирование списка параметров-ссылок на журнальные записи"));
    // Journal-reference descriptors are grouped by group number and looked up by each journal's
    // Num.
    GroupLists byJournal;
    for (std::size_t k = 0; k < jrn.size(); ++k) addToGroup(byJournal, params[jrnIndex[k]], k);
    sortGroups(byJournal);
    label(QStringLiteral(u"запись массива номеров для конкретного меню "));
    for (MenuLng& e : journals) {
        const auto& list = groupList(byJournal, e.Num, QStringLiteral(u"Журнал"));
        if (!list.empty()) writeArray(s, e, indexes(list), target);
    }

    // Menu descriptors.
    label(QStringLiteral(u"запись DescriptorMenuPult, DescriptorMenuPult1(~~DescriptorMess)"));
    // MenuStart (16) is written after all arrays, so the descriptors, now patched with their array
    // offsets, follow them.
    s.put32(16, wordOffset(s.pos(), target));
    for (const MenuLng& e : groups) writeMenuLng(s, e);
    // The journal menus start here; protocol 5 logs this value as EndStart.
    const std::uint32_t endStart = wordOffset(s.pos(), target);
    for (const MenuLng& e : journals) writeMenuLng(s, e);

    // Identity.
    const NetlistTables& nt = netlist();
    label(QStringLiteral(u"Формирование VendorName"));
    // VendorName fills bytes 28..59 and DeviceName bytes 60..91, each text cut to 31 characters in
    // 32 bytes.
    s.bytes().replace(28, 32, fixText8(nt.VendorName.left(31), 32));
    label(QStringLiteral(u"Формирование DeviceName"));
    s.bytes().replace(60, 32, fixText8(nt.ProductCode.left(31), 32));
    label(QStringLiteral(u"Формирование DeviceType, QuantityUst,Pnt1LngTxt,QuantityLng:"));
    s.put32(92, std::uint32_t(nt.VerNumber));
    if (fw.quantityUst > 0xFFFF) failImage(QStringLiteral(u"Число описателей уставок %1 больше 0xFFFF").arg(fw.quantityUst));
    s.put16(108, std::uint16_t(fw.quantityUst));

    // Console message index: one entry per code, in order of first appearance.
    const TMasMessPult& mess = langTables().MasMessPult;
    struct MessEntry {
        std::uint8_t code;
        std::uint16_t first;
        std::uint32_t count;
    };
    // Codes are kept in order of first appearance, with the row of their first message and how
    // many messages they have; codes 5,5,7,5 give {5,0,3} and {7,2,1}.
    std::vector<MessEntry> index;
    if (mess.Flag) {
        // Count is capped at the number of stored items.
        const std::size_t count = std::min<std::size_t>(mess.Count, mess.Items.size());
        for (std::size_t r = 0; r < count; ++r) {
            const std::uint8_t code = mess.Items[r].Code;
            auto it = std::find_if(index.begin(), index.end(), [&](const MessEntry& e) { return e.code == code; });
            if (it == index.end()) index.push_back({code, std::uint16_t(r), 1});
            else ++it->count;
        }
        s.put16(122, std::uint16_t(index.size()));
    } else if (spo && spo->member != LangSpoMember::BaseId) {
        // SPO members other than Base ID always carry a count, 0 when there are no console
        // messages; Base ID without messages leaves the 0xFF bytes.
        s.put16(122, 0);
    }
    if (spo) AlignStream4(s);
    // MessPultStart (118) is written even for an empty index; each entry then takes 4 bytes.
    s.put32(118, wordOffset(s.pos(), target));
    for (const MessEntry& e : index) {
        s.u8(e.code, "code");
        s.u16(e.first, "first message");
        s.u8(e.count, "message count");
    }
    AlignStream4(s);

    tick();
    if (spo) {
        writeSpoBlocks(s, target, *spo, endStart, mess.Flag, qsizetype(limit));
        tick();
    }

    // Language sections.
    s.put32(124, wordOffset(s.pos(), target));
    s.put32(128, std::uint32_t(langs.size()));
    tick();
    PultLangResult result;
    if (!spo) {
        for (std::size_t i = 0; i < langs.size(); ++i)
            if (WriteLangSection(s, langs[i], int(i), n, target, step)) result.emptyText = true;
    } else {
        spo->log << QStringLiteral("Pnt1LngTxt: ") + dv(get32(s, 124)) + (plainSpo ? QStringLiteral(u" слов") : QString())
                 << QStringLiteral("QuantityLng: ") + dv(get32(s, 128));
        if (writeSpoSections(s, target, *spo, step)) result.emptyText = true;
    }

    tick();
    result.length = s.pos();
    // A stream longer than the limit returns only its length with an empty image, and
    // acceptLangResult reports it.
    if (s.pos() > limit) return result;  // no image: the caller reports the length
    tick();
    // The total length at offset 8 is given in 16-bit words.
    s.put32(8, roundHalfEven(s.pos(), 2));
    tick();
    const auto* data = reinterpret_cast<const std::uint8_t*>(s.bytes().constData());
    // The body CRC over everything after the header goes to offset 0. The header CRC over bytes
    // 0..145 is computed after it, so it covers the body CRC and the length.
    s.put32(0, SwapWord(ModbusCRC16(data + PultLangHeaderSize, std::size_t(s.pos() - PultLangHeaderSize))));
    tick();
    s.put32(146, SwapWord(ModbusCRC16(data, 146)));
    tick();
    result.image = s.bytes();
    return result;
}

}  // namespace

PultLangResult buildPultImageLang(PrmLayout layout, int target, bool skipFwDescr, const FirmwareFacts& fw, QString& step) {
    return buildImage(layout, target, skipFwDescr, fw, step, nullptr);
}

PultLangResult buildPultImageLangSpo(PrmLayout layout, int target, bool skipFwDescr, const FirmwareFacts& fw,
                                     QString& step, PultLangSpoRun& spo) {
    return buildImage(layout, target, skipFwDescr, fw, step, &spo);
}

// Cleared per build so the empty-positions box can be shown again.
void resetLangEmptyTextWarning() { emptyWarningShown() = false; }

// 0 means the capacity computed from the language count is used.
std::int64_t& pultLangCapacityLimit() {
    static std::int64_t limit = 0;
    return limit;
}

namespace {

// What both forms of the image do with a finished build: an image past the
// console's memory is told with its length and not written; empty positions
// are told once per build.
bool acceptLangResult(const PultLangResult& r) {
    // An empty image is the over-capacity case from buildImage: the box shows the length and the
    // caller writes nothing.
    if (r.image.isEmpty()) {
        dialogs().messageBox(QStringLiteral(u"Превышение памяти отведенной под данные пульта -") + QString::number(r.length),
                             mainCaption(), mb::Ok);
        return false;
    }
    // Empty positions only inform; the image is still accepted.
    if (r.emptyText && !emptyWarningShown()) {
        dialogs().messageBox(emptyPositionsText(), mainCaption(), mb::IconInformation);
        emptyWarningShown() = true;
    }
    return true;
}

// Runs one image of a target: a failure inside it goes to the log pane with
// the step it reached, and the image counts as not made.
template <class Make>
bool makeLangImage(QString& step, Make&& make) {
    // Only ConsoleImageError and std::exception are caught and logged with the step reached; any
    // other exception passes on to the caller.
    try {
        return make();
    } catch (const ConsoleImageError& e) {
        mainSink().addLogLine(QStringLiteral(u"Образ пульта не сформирован (%1): ").arg(step) + e.text(), LogBlack);
    } catch (const std::exception& e) {
        mainSink().addLogLine(QStringLiteral(u"Образ пульта не сформирован (%1): ").arg(step) + QString::fromLocal8Bit(e.what()),
                              LogBlack);
    }
    return false;
}

bool createPultMemLang(PrmLayout layout, int target, bool skipFwDescr, QString& step) {
    mainSink().showProgress(QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem"), 1, 1);
    // The structure problem is only shown; the image is built whatever the answer.
    const QString problem = langMenuStructureProblem();
    if (!problem.isEmpty()) dialogs().messageBox(problem, mainCaption(), mb::IconQuestion);
    return makeLangImage(step, [&] {
        // Firmware facts come only from the last firmware pass here, unlike the SPO path; a
        // missing image throws and is logged by makeLangImage.
        const PultLangResult r = buildPultImageLang(layout, target, skipFwDescr, firmwareFactsFromLastPass(layout), step);
        if (!acceptLangResult(r)) return false;
        writePultImage(r.image, target, isAdr32(layout));
        return true;
    });
}

// Besides the image and listing, this path writes the SPO copy for non-Base-ID members and the
// layout log.
bool createPultMemLangSpo(PrmLayout layout, LangSpoMember member, int target, bool skipFwDescr, QString& step) {
    if (layout != PrmLayout::Id16)
        mainSink().showProgress(QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem"), 1, 1);
    const QString problem = langMenuStructureProblemSpo();
    if (!problem.isEmpty()) dialogs().messageBox(problem, mainCaption(), mb::IconQuestion);
    PultLangSpoRun run;
    run.member = member;
    // The Base ID member with 16-bit addresses shows its steps on a bar of 40.
    int position = 1;
    if (layout == PrmLayout::Id16) {
        mainSink().showProgress(QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem"), position, 40);
        // `position` lives in this frame, which outlives the build that calls run.advance.
        run.advance = [&position] {
            mainSink().showProgress(QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem"), ++position, 40);
        };
    }
    auto tick = [&run] {
        if (run.advance) run.advance();
    };
    return makeLangImage(step, [&] {
        // An installed firmwareFactsSource replaces the last firmware pass.
        const FirmwareFacts fw = firmwareFactsSource() ? firmwareFactsSource()(layout) : firmwareFactsFromLastPass(layout);
        const PultLangResult r = buildPultImageLangSpo(layout, target, skipFwDescr, fw, step, run);
        if (!acceptLangResult(r)) return false;
        tick();
        // An image whose block failed (it said so) is no image: nothing of it
        // is written, so no drive write can start from it.
        if (run.incomplete) {
            pultImageIncomplete() = true;
            return false;
        }
        writePultOutput(pultImagePath(target), r.image);
        tick();
        // Only the plain and protocol-5 members save the SPO copy.
        if (member != LangSpoMember::BaseId) writePultOutput(pultSpoCopyPath(target), r.image);
        tick();
        writePultOutput(pultListingPath(target), pultListing(r.image, target, isAdr32(layout)));
        tick();
        // The log only helps compare layouts: a failed write changes nothing.
        QByteArray text;
        // The log is written as CP1251 lines ending in CR LF.
        for (const QString& line : run.log) text += toCp1251(line) + "\r\n";
        tick();
        // Written through writeBuildOutput like the other outputs, and its outcome does not change
        // the result.
        writeBuildOutput(debugLangPath(), text, nullptr);
        tick();
        return true;
    });
}

}  // namespace

bool CreatePultMemLang(int target, bool skipFwDescr, QString& step) {
    return createPultMemLang(PrmLayout::Plain16, target, skipFwDescr, step);
}
bool CreatePultMemLangAdr32(int target, bool skipFwDescr, QString& step) {
    return createPultMemLang(PrmLayout::Adr32, target, skipFwDescr, step);
}
bool CreatePultMemLangID(int target, bool skipFwDescr, QString& step) {
    return createPultMemLang(PrmLayout::Id16, target, skipFwDescr, step);
}
bool CreatePultMemLangIDAdr32(int target, bool skipFwDescr, QString& step) {
    return createPultMemLang(PrmLayout::IdAdr32, target, skipFwDescr, step);
}

// Plain16 maps to the plain member, Adr32 to protocol 5, and both ID layouts to Base ID.
bool CreatePultMemLangSPO(int target, bool skipFwDescr, QString& step) {
    return createPultMemLangSpo(PrmLayout::Plain16, LangSpoMember::Plain, target, skipFwDescr, step);
}
bool CreatePultMemLangSPOAdr32(int target, bool skipFwDescr, QString& step) {
    return createPultMemLangSpo(PrmLayout::Adr32, LangSpoMember::Proto5, target, skipFwDescr, step);
}
bool CreatePultMemLangSPOID(int target, bool skipFwDescr, QString& step) {
    return createPultMemLangSpo(PrmLayout::Id16, LangSpoMember::BaseId, target, skipFwDescr, step);
}
bool CreatePultMemLangSPOIDAdr32(int target, bool skipFwDescr, QString& step) {
    return createPultMemLangSpo(PrmLayout::IdAdr32, LangSpoMember::BaseId, target, skipFwDescr, step);
}

// The suffix and the firmware version number are passed to changeFileExt with the project path;
// for example target 2 and VerNumber 12 give "_TMS_SPO_12.mem".
QString pultSpoCopyPath(int target) {
    return changeFileExt(projectFileState().ProjectPath,
                         (target == 2 ? QStringLiteral("_TMS_SPO_") : QStringLiteral("_SPO_")) +
                             QString::number(netlist().VerNumber) + QStringLiteral(".mem"));
}

QString debugLangPath() {
    // Takes the directory through the last '/'; a path without a slash gives just "DebugLang.txt".
    const QString path = projectFileState().ProjectPath;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QStringLiteral("DebugLang.txt");
}

namespace {
// Registers the warning flag's reset and reports the unit as clean when the flag is clear.
const ProjectStateRegistrar kLangWarningUnit{"consoleimage.langEmptyTextWarning",
                                             session_order::LangEmptyTextWarning, resetLangEmptyTextWarning,
                                             [] { return !emptyWarningShown(); }};
}  // namespace

}  // namespace movra
