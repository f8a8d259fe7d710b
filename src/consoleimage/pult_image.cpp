/*
 * Builds the console memory image for one target and writes it, with its listing, next to the
 * project file. The eight CreatePultMem entry points differ only in parameter layout and in
 * whether the console-software blocks are added. Each goes through createPultMem, which takes
 * firmware facts from firmwareFactsSource when one is set, or else from the last firmware pass,
 * and passes them to buildPultImage. buildPultImage writes help texts, value-text lists,
 * descriptors, menu arrays and menu descriptors into a PultStream. It then patches the 128-byte
 * header at fixed offsets. Image-level failures go to failImage, while a failed block only sets
 * the shared pultImageIncomplete flag.
 */
#include "consoleimage/pult_image.h"

#include <QMap>

#include <algorithm>
#include <array>

#include "compiler/component_model.h"
#include "consoleimage/spo_block.h"
#include "consoleimage/spo_data.h"
#include "core/param_lookup.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "gen/build_output.h"
#include "gen/mem_image.h"
#include "platform/modbus_crc.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// FLGPRM format value (under kFormatMask) of a parameter shown as a list of texts; only such
// parameters with non-empty Texts get a PntList.
constexpr std::uint32_t kListFormat = 1;
// The header comes first in the stream, is pre-filled with 0xFF, and is patched field by field as
// offsets become known; the data checksum covers only the bytes after it.
constexpr int kHeaderSize = 128;

// Reads an unsigned little-endian value of n bytes (n up to 4); for example, bytes 0x34 0x12 with
// n=2 give 0x1234. It has no bounds check, so firmwareFactsFromLastPass tests the record's range
// before calling it.
std::uint32_t le(const QByteArray& b, qsizetype at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return v;
}

// A help or menu text: its bytes, the stored length (bytes + 1) and the text
// offset of its start, followed by padding to 4.
struct WrittenText {
    // Byte count plus one; stays 0 for an empty text.
    std::uint16_t len = 0;
    // 0xFFFF means no text, which is what an empty text returns.
    std::uint16_t pnt = 0xFFFF;
};
// Writes the CP1251 bytes and pads the stream to 4. A 3-byte text gives len 4 and one padding
// byte. A text of 0xFFFF bytes or more is refused because len must fit 16 bits.
WrittenText writeHelp(PultStream& s, const QString& text, int target) {
    if (text.isEmpty()) return {};
    const QByteArray b = toCp1251(text);
    if (b.size() >= 0xFFFF) failImage(QStringLiteral(u"Текст подсказки длиной %1 байт не помещается в образ пульта").arg(b.size()));
    WrittenText w{std::uint16_t(b.size() + 1), textOffset(s.pos(), target)};
    s.raw(b);
    AlignStream4(s);
    return w;
}

// Writes a number array at the position (structure offset into the entry).
void writeArray(PultStream& s, TDescriptorMenuPult& m, const std::vector<std::uint16_t>& items, int target) {
    // Count is one byte, hence the limit of 255.
    if (items.size() > 255) failImage(QStringLiteral(u"Меню %1: больше 255 элементов").arg(QString::fromLatin1(m.Name)));
    // PntMass points at the current position, where the words are about to go.
    m.PntMass = structOffset(s.pos(), target);
    m.Count = std::uint8_t(items.size());
    for (std::uint16_t v : items) s.u16(v, "number array");
    AlignStream4(s);
}

// Merges a table row with firmware descriptor `index`. Units come from the firmware when FlgFormat
// is set, and limits when FlgLim is set; otherwise both come from the table. Journal references
// get ID 0 and AdrVisible 0. `index` must be the TblParam row, because firmware descriptors follow
// the table's order.
TDescriptorPrmRec describe(const TParam& p, std::size_t index, const FirmwareFacts& fw, PrmLayout layout, int nameWidth,
                           bool journalRef) {
    if (index >= fw.descriptors.size())
        failImage(QStringLiteral(u"Нет описателя микропрограммы для параметра %1").arg(p.Name));
    const FirmwareDescriptor& f = fw.descriptors[index];
    TDescriptorPrmRec d;
    d.IDGR = p.IDGR;
    d.IDPRM = p.IDPRM;
    // Only the ID layouts carry an ID.
    d.ID = hasId(layout) && !journalRef ? std::uint32_t(p.ID) : 0;
    const std::uint32_t units = (p.FLGPRM & FlgFormat) ? f.units : p.UNITRAZM;
    if (units > 0xFFFF) failImage(QStringLiteral(u"Параметр %1: слово единиц %2 больше 0xFFFF").arg(p.Name).arg(units));
    d.EdIzm = std::uint16_t(units);
    d.FLGPRM = p.FLGPRM;
    const bool fwLimits = (p.FLGPRM & FlgLim) != 0;
    // Limits are truncated to 16 signed bits.
    d.LowLim = std::int16_t(fwLimits ? f.low : p.LOWLIM);
    d.HighLim = std::int16_t(fwLimits ? f.high : p.HIGHLIM);
    d.DefVal = std::int16_t(ScalePrmValue(p.DEFAULTSET, int(index)));
    d.Name = fixText8(p.FullName, nameWidth);
    d.VER = p.VER;
    d.AdrPrm = f.address;
    d.AdrVisible = journalRef ? 0 : p.AdrVisible;
    return d;
}

// The special-parameter block right after the menu descriptors, then the
// console-software block on the next multiple of 4, and the header tail.
void writeSpoBlocks(PultStream& s, int target, PultSpoRun& run) {
    // Offset 114 receives the special-parameter block's start before the block is written at that
    // position.
    s.put32(114, spoPointer(s.pos(), target));  // SpecialPrm
    int count = 0;  // stays 0 when the block cannot be written
    // A failed block marks the run incomplete; createPultMem then discards the whole image.
    if (!WriteSpezPrm(s, s.pos(), target, count)) {
        run.incomplete = true;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки специальных символов в ФОП! "));
    }
    // The count is stored at 118 in 16 bits.
    if (count > 0xFFFF) failImage(QStringLiteral(u"Специальных параметров %1 слов, больше 0xFFFF").arg(count));
    s.put16(118, std::uint16_t(count));  // QuantitySpecialPrm
    AlignStream4(s);
    // Offset 120 points at the console-software block, which starts on the next multiple of 4.
    s.put32(120, spoPointer(s.pos(), target));  // AdrPrmVelmar
    TSpoBlockHead summary;
    if (!WriteSPOBlock(s, summary, spoLangAcronyms(), kPultMemReserve, target, run.log)) {
        run.incomplete = true;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки данных ФОП для СПО! "));
    }
}

}  // namespace

// Keys are IDPRM padded to two digits, so text order matches numeric order below 100; 7 becomes
// "07" and sorts before "12". `index` is the descriptor's position in its own list, not the
// TblParam row.
void addToGroup(GroupLists& lists, const TParam& p, std::size_t index) {
    if (p.IDGR > 99) failImage(QStringLiteral(u"Параметр %1: номер группы %2 больше 99").arg(p.Name).arg(p.IDGR));
    if (index > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 описателей параметров"));
    lists[p.IDGR].emplace_back(QStringLiteral("%1").arg(p.IDPRM, 2, 10, QLatin1Char('0')), std::uint16_t(index));
}
// The stable sort keeps table order for equal IDPRM.
void sortGroups(GroupLists& lists) {
    for (auto& l : lists)
        std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}
// Menu and journal numbers outside 0..99 are refused before indexing.
const std::vector<std::pair<QString, std::uint16_t>>& groupList(const GroupLists& lists, int num, const QString& what) {
    if (num < 0 || num > 99) failImage(QStringLiteral(u"%1: номер %2 больше 99").arg(what).arg(num));
    return lists[std::size_t(num)];
}

// Reads one firmware descriptor per TblParam row from the last firmware image, which must have
// been built with the same address width. Target 2 counts PntUst in 16-bit units, so PntUst 0x100
// starts at byte 0x200. In 16-bit layouts the address is at +0, low at +2, high at +4 and units at
// +6.
FirmwareFacts firmwareFactsFromLastPass(PrmLayout layout) {
    const bool adr32 = isAdr32(layout);
    const QByteArray& img = MicroProgStream();
    if (img.isEmpty() || MicroProgAdr32() != adr32)
        failImage(QStringLiteral(u"Нет образа микропрограммы для формирования образа пульта"));
    const int unit = MicroProgTarget() == 2 ? 2 : 1;
    const int size = adr32 ? (hasId(layout) ? MemDescriptorPrmIdAdr32Size : MemDescriptorPrmAdr32Size)
                           : (hasId(layout) ? MemDescriptorPrmIdSize : MemDescriptorPrmSize);
    FirmwareFacts fw;
    fw.quantityUst = memHeaderField(adr32, MemField::QuantityUst);
    fw.sign = memHeaderField(adr32, MemField::Sign);
    const qsizetype start = qsizetype(memHeaderField(adr32, MemField::PntUst)) * unit;
    const std::size_t count = model().TblParam.size();
    fw.descriptors.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const qsizetype at = start + qsizetype(i) * size;
        // A firmware image shorter than the parameter table stops the build.
        if (at + size > img.size()) failImage(QStringLiteral(u"Образ микропрограммы короче таблицы описателей"));
        FirmwareDescriptor& d = fw.descriptors[i];
        if (adr32) {
            d.address = le(img, at, 4);
            d.low = std::uint16_t(le(img, at + 4, 2));
            d.high = std::uint16_t(le(img, at + 6, 2));
            d.units = le(img, at + 8, 4);
        } else {
            d.address = le(img, at, 2);
            d.low = std::uint16_t(le(img, at + 2, 2));
            d.high = std::uint16_t(le(img, at + 4, 2));
            d.units = le(img, at + 6, 2);
        }
    }
    return fw;
}

// Texts and lists are written before the descriptors that point at them, and each header pointer
// takes the position where its section starts. A non-null `spo` adds NomProtocol and the
// console-software blocks.
QByteArray buildPultImage(PrmLayout layout, int target, const FirmwareFacts& fw, PultSpoRun* spo) {
    const ProjectModel& m = model();
    const auto& params = m.TblParam;
    const int nameWidth = m.ProjectNastr.LengthName;
    const int nameWidthGr = m.ProjectNastr.LengthName;  // the nested width is loaded from the same key
    PultStream s;
    // Header bytes no step writes keep 0xFF.
    s.fill(kHeaderSize, char(0xFF));
    s.put32(4, fw.sign);
    // The images with the console software's blocks use 112..123 for their
    // tail; the others hold a zero word at 122.
    if (spo) s.put16(112, 1);  // NomProtocol
    else s.put16(122, 0);
    // Byte 106 is 2 for the ID layouts and 0 otherwise.
    s.bytes()[106] = char(hasId(layout) ? 2 : 0);

    // Ordinary parameters: help texts, value-text lists, descriptors.
    std::vector<TDescriptorPrmRec> prm;
    // Maps each descriptor position to its TblParam row.
    std::vector<std::size_t> prmIndex;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const TParam& p = params[i];
        // Journal-reference parameters go into the second descriptor table.
        if ((p.FLGPRM & kFormatMask) == kJournalRefFormat) continue;
        TDescriptorPrmRec d = describe(p, i, fw, layout, nameWidth, false);
        const WrittenText h = writeHelp(s, p.OFSHLP, target);
        d.LenHelp = h.len;
        d.PntHelp = h.pnt;
        prm.push_back(d);
        prmIndex.push_back(i);
    }
    // Identical text lists are stored once. If parameters A and C have the same Texts and B a
    // different one, lists gets two entries and listOf becomes {0,1,0}.
    std::vector<std::vector<QString>> lists;
    std::vector<int> listOf(prm.size(), -1);
    for (std::size_t k = 0; k < prm.size(); ++k) {
        const TParam& p = params[prmIndex[k]];
        if ((p.FLGPRM & kFormatMask) != kListFormat || p.Texts.empty()) continue;
        const auto it = std::find(lists.begin(), lists.end(), p.Texts);
        if (it == lists.end()) {
            listOf[k] = int(lists.size());
            lists.push_back(p.Texts);
        } else {
            listOf[k] = int(it - lists.begin());
        }
    }
    for (std::size_t l = 0; l < lists.size(); ++l) {
        // Every parameter using list l points to its first text; each text takes 16 bytes, so
        // entry n is at at+16n.
        const std::uint16_t at = textOffset(s.pos(), target);
        for (std::size_t k = 0; k < prm.size(); ++k)
            if (listOf[k] == int(l)) prm[k].PntList = at;
        for (const QString& t : lists[l]) s.raw(fixText8(t, 16));
    }
    // Offset 12 holds the ordinary descriptor table's start, and offset 16 its count.
    if (prm.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 описателей параметров"));
    s.put16(12, structOffset(s.pos(), target));
    s.put16(16, std::uint16_t(prm.size()));
    for (const TDescriptorPrmRec& d : prm) WriteDescriptor(s, d, layout);

    // Journal-reference parameters.
    std::vector<TDescriptorPrmRec> jrn;
    // Maps each journal-reference descriptor to its TblParam row.
    std::vector<std::size_t> jrnIndex;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const TParam& p = params[i];
        if ((p.FLGPRM & kFormatMask) != kJournalRefFormat) continue;
        TDescriptorPrmRec d = describe(p, i, fw, layout, nameWidth, true);
        const WrittenText h = writeHelp(s, p.OFSHLP, target);
        d.LenHelp = h.len;
        d.PntHelp = h.pnt;
        jrn.push_back(d);
        jrnIndex.push_back(i);
    }
    if (jrn.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 описателей журналов"));
    // Offset 100 holds the journal-reference table's start, and offset 104 its count.
    s.put16(100, structOffset(s.pos(), target));
    s.put16(104, std::uint16_t(jrn.size()));
    for (const TDescriptorPrmRec& d : jrn) WriteDescriptor(s, d, layout);

    // Menu entries with their help texts: top-level groups, nested groups, journals.
    struct GroupEntry {
        TDescriptorMenuPult menu;
        int record = -1;  // index in TblGroup
    };
    std::vector<GroupEntry> groups;
    int quantityJrn = 0;
    // A menu group whose kind (Flags bits 3..5) is 3 holds journals; for example, Flags 24 is kind
    // 3.
    const auto isJournalMega = [](const TGroup& g) { return g.IsMenu && ((g.Flags >> 3) & 7) == 3; };
    // Pass 0 takes top-level groups (Parent -1) and pass 1 nested ones, so top-level groups get
    // the lowest menu indexes. Their count is stored at 14 after pass 0.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t r = 0; r < m.TblGroup.size(); ++r) {
            const TGroup& g = m.TblGroup[r];
            if ((g.Parent == -1) != (pass == 0)) continue;
            const int width = pass == 0 ? nameWidth : nameWidthGr;
            const QByteArray name = toCp1251(g.Name);
            if (name.size() > width)
                failImage(QStringLiteral(u"Имя группы %1 длиннее %2 символов").arg(g.Name).arg(width));
            GroupEntry e;
            e.record = int(r);
            e.menu.Num = g.Gr;
            e.menu.NumFile = g.NUMFILE;
            if (isJournalMega(g)) {
                // Journal groups store Flags+16 and other groups Flags+8; Flags 24 gives 40.
                e.menu.TypeMenu = std::uint16_t(g.Flags + 16);
                ++quantityJrn;
            } else {
                e.menu.TypeMenu = std::uint16_t(g.Flags + 8);
            }
            e.menu.Name = fixText8(g.Name, width);
            const WrittenText h = writeHelp(s, g.Help, target);
            e.menu.PntText = h.pnt;
            // A top-level group with help stores length 1, a nested one stores the full stored
            // length, and a group without help stores 0.
            e.menu.LenText = h.len == 0 ? 0 : (pass == 0 ? 1 : h.len);
            groups.push_back(e);
        }
        if (pass == 0) s.put16(14, std::uint16_t(groups.size()));
    }
    std::vector<TDescriptorMenuPult> journals;
    for (const TJrnRec& j : m.TblJrnRec) {
        // The journal number is stored in one byte.
        if (j.Num > 255) failImage(QStringLiteral(u"Номер журнала %1 больше 255").arg(j.Num));
        TDescriptorMenuPult e;
        e.Num = std::uint8_t(j.Num);
        e.TypeMenu = std::uint16_t(j.Flags + 8);
        e.NumFile = 0;
        e.Name = fixText8(j.Name, nameWidthGr);
        const WrittenText h = writeHelp(s, j.Help, target);
        e.PntText = h.pnt;
        e.LenText = h.len;
        journals.push_back(e);
    }
    if (groups.size() + journals.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 пунктов меню"));

    // Parameter lists by group.
    GroupLists byGroup;
    // Group arrays list positions in the ordinary descriptor table, keyed by the parameter's IDGR.
    for (std::size_t k = 0; k < prm.size(); ++k) addToGroup(byGroup, params[prmIndex[k]], k);
    sortGroups(byGroup);

    // Number arrays of the group entries.
    for (GroupEntry& e : groups) {
        const TGroup& g = m.TblGroup[std::size_t(e.record)];
        // Menu groups list their child groups by menu index; other groups list their parameters
        // sorted by IDPRM. An empty list leaves the entry without an array.
        if (g.IsMenu && !isJournalMega(g)) {
            std::vector<std::uint16_t> children;
            // A child is any group whose Parent equals this group's TblGroup row.
            for (std::size_t c = 0; c < groups.size(); ++c)
                if (groups[c].record != e.record && m.TblGroup[std::size_t(groups[c].record)].Parent == e.record)
                    children.push_back(std::uint16_t(c));
            writeArray(s, e.menu, children, target);
        } else {
            const auto& list = groupList(byGroup, e.menu.Num, QStringLiteral(u"Группа меню"));
            if (list.empty()) continue;
            std::vector<std::uint16_t> items;
            for (const auto& [key, index] : list) items.push_back(index);
            writeArray(s, e.menu, items, target);
        }
    }
    // Journal arrays of the groups of groups of kind 3.
    for (GroupEntry& e : groups) {
        // Journals are written after all groups, so journal j is menu entry groups.size()+j; with
        // 5 groups, journal 0 is entry 5.
        if (!isJournalMega(m.TblGroup[std::size_t(e.record)])) continue;
        std::vector<std::uint16_t> items;
        for (std::size_t j = 0; j < m.TblJrnRec.size(); ++j)
            if (m.TblJrnRec[j].Group == e.record) items.push_back(std::uint16_t(groups.size() + j));
        writeArray(s, e.menu, items, target);
    }
    // Journal-reference descriptors by journal number.
    GroupLists byJournal;
    // Journal-reference descriptors are grouped by their IDGR and looked up by the journal's Num.
    for (std::size_t k = 0; k < jrn.size(); ++k) addToGroup(byJournal, params[jrnIndex[k]], k);
    sortGroups(byJournal);
    for (TDescriptorMenuPult& e : journals) {
        const auto& list = groupList(byJournal, e.Num, QStringLiteral(u"Журнал"));
        if (list.empty()) continue;
        std::vector<std::uint16_t> items;
        for (const auto& [key, index] : list) items.push_back(index);
        writeArray(s, e, items, target);
    }

    // Menu descriptors.
    s.put16(10, structOffset(s.pos(), target));
    // Groups first, then journals, in the same order the menu indexes above assumed.
    for (const GroupEntry& e : groups) WriteDescriptorMenuPult(s, e.menu);
    for (const TDescriptorMenuPult& e : journals) WriteDescriptorMenuPult(s, e);
    // Offset 102 counts the journal groups, not the journal records.
    s.put16(102, std::uint16_t(quantityJrn));

    if (spo) writeSpoBlocks(s, target, *spo);

    // Identity.
    const NetlistTables& n = netlist();
    // Vendor name and product code are cut to 31 characters and fill 32-byte fields at 18 and 50.
    s.bytes().replace(18, 32, fixText8(n.VendorName.left(31), 32));
    s.bytes().replace(50, 32, fixText8(n.ProductCode.left(31), 32));
    s.put32(82, std::uint32_t(n.VerNumber));
    if (fw.quantityUst > 0xFFFF) failImage(QStringLiteral(u"Число описателей уставок %1 больше 0xFFFF").arg(fw.quantityUst));
    s.put16(98, std::uint16_t(fw.quantityUst));

    // Size and checksums.
    AlignStream4(s);
    // The size is stored at 8 in 16-bit words, so a 4096-byte image stores 2048.
    if (s.pos() / 2 > 0xFFFF) failImage(QStringLiteral(u"Образ пульта %1 байт больше допустимого").arg(s.pos()));
    s.put16(8, std::uint16_t(s.pos() / 2));
    const auto* data = reinterpret_cast<const std::uint8_t*>(s.bytes().constData());
    // The data checksum covers everything after the header, byte-swapped, or is 0xFFFF when there
    // is no data. The header checksum at 124 is computed last, over bytes 0..123, so it includes
    // the data checksum and the size.
    const std::uint16_t crcData = s.pos() > kHeaderSize ? SwapWord(ModbusCRC16(data + kHeaderSize, std::size_t(s.pos() - kHeaderSize)))
                                                        : std::uint16_t(0xFFFF);
    s.put32(0, crcData);
    s.put32(124, SwapWord(ModbusCRC16(data, 124)));
    return s.bytes();
}

// Target 2 gets _PultTMS.mem and any other target _Pult.mem, beside the project file.
QString pultImagePath(int target) {
    return changeFileExt(projectFileState().ProjectPath, target == 2 ? QStringLiteral("_PultTMS.mem") : QStringLiteral("_Pult.mem"));
}

QString pultListingPath(int target) {
    return changeFileExt(projectFileState().ProjectPath,
                         target == 2 ? QStringLiteral("_PultTMS_Mem.h") : QStringLiteral("_Pult_Mem.h"));
}

// A failed write goes to failImage with the writer's error text.
void writePultOutput(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!writeBuildOutput(path, bytes, &error)) failImage(error);
}

// Writes the image, then the listing made from the same bytes.
void writePultImage(const QByteArray& image, int target, bool adr32) {
    writePultOutput(pultImagePath(target), image);
    writePultOutput(pultListingPath(target), pultListing(image, target, adr32));
}

namespace {

// Facts come from firmwareFactsSource when it is set, else from the last firmware pass. The image
// is written only when no block failed; otherwise the shared flag tells the caller to stop.
bool createPultMem(PrmLayout layout, int target, bool withBlocks) {
    mainSink().showProgress(QStringLiteral(u"Формирование файлов _Pult.mem, _Pult_Mem.mem"), 1, 1);
    PultSpoRun run;
    const QByteArray image =
        buildPultImage(layout, target, firmwareFactsSource() ? firmwareFactsSource()(layout) : firmwareFactsFromLastPass(layout),
                       withBlocks ? &run : nullptr);
    // An image one of whose blocks failed (each said so) is no image: it is
    // not written, and the other target is not tried to say it again.
    if (run.incomplete) {
        pultImageIncomplete() = true;
        return false;
    }
    writePultImage(image, target, isAdr32(layout));
    return true;
}

}  // namespace

// Plain16, Adr32, Id16 and IdAdr32 each come with and without the console-software blocks;
// MakePultMemFiles picks one by the project settings.
bool CreatePultMem(int target) { return createPultMem(PrmLayout::Plain16, target, false); }
bool CreatePultMemAdr32(int target) { return createPultMem(PrmLayout::Adr32, target, false); }
bool CreatePultMemID(int target) { return createPultMem(PrmLayout::Id16, target, false); }
bool CreatePultMemIDAdr32(int target) { return createPultMem(PrmLayout::IdAdr32, target, false); }
bool CreatePultMemSPO(int target) { return createPultMem(PrmLayout::Plain16, target, true); }
bool CreatePultMemSPOAdr32(int target) { return createPultMem(PrmLayout::Adr32, target, true); }
bool CreatePultMemSPOID(int target) { return createPultMem(PrmLayout::Id16, target, true); }
bool CreatePultMemSPOIDAdr32(int target) { return createPultMem(PrmLayout::IdAdr32, target, true); }

// Empty unless set; while empty, createPultMem reads the last firmware pass.
std::function<FirmwareFacts(PrmLayout)>& firmwareFactsSource() {
    static std::function<FirmwareFacts(PrmLayout)> source;
    return source;
}

// Set when a block failed; the callers in console_image clear it before each run.
bool& pultImageIncomplete() {
    static bool flag = false;
    return flag;
}

}  // namespace movra
