/*
 * Writes the console-software block at the stream's end in up to four sections: the base slots,
 * the language acronyms, the netlist's event groups and, if the project asks for one, a data area.
 * Each section writer builds its section in a PultStream of its own and checks it against `limit`.
 * Only when the whole section succeeds does it copy the section into the image at `pos`. A
 * ConsoleImageError becomes a false return. WriteSPOBlock records each section's pointer in the
 * summary before calling its writer, and PrepareBaseSpo refills MassBaseSpo before the base
 * section is serialized.
 */
#include "consoleimage/spo_block.h"

#include <cstring>

#include "compiler/derived_tables.h"
#include "compiler/netlist_events.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "lang/lang_tables.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The limit applies to the section's own buffer, not the image. A section of exactly `limit` bytes
// passes, and one byte more fails.
void checkLimit(const PultStream& b, qsizetype limit) {
    if (b.pos() > limit) failImage(QStringLiteral(u"Секция блока СПО больше %1 байт").arg(limit));
}

// Trimmed as the console software's texts are: characters of code 32 or less
// at both ends.
QString trimControl(const QString& t) {
    // Two indices close in from both ends. For example, "\t ab \n" gives "ab", and a string made
    // only of control characters and spaces gives an empty string.
    qsizetype a = 0, z = t.size();
    while (a < z && t[a].unicode() <= 32) ++a;
    while (z > a && t[z - 1].unicode() <= 32) --z;
    return t.mid(a, z - a);
}

// The fixed values of the first two bases' tables.
const std::vector<std::uint16_t> kBase0Values = {800, 5780, 5780};
const std::vector<std::uint16_t> kBase1Values = {380, 380, 480, 500};

}  // namespace

QList<QByteArray> spoLangAcronyms() {
    QList<QByteArray> out;
    // The acronyms keep ListLang's order, so the n-th acronym belongs to the n-th language.
    for (const TListLang& l : langTables().ListLang) out << toCp1251(trimControl(l.PageHead.IsoName));
    return out;
}

void PrepareBaseSpo() {
    ProjectModel& m = model();
    // Without base names the slots keep whatever they held before.
    if (m.BaseNames.empty()) return;
    // Extra names beyond BaseSlotCount are accepted and ignored, because the loop only visits the
    // first BaseSlotCount.
    if (m.BaseNames.size() < std::size_t(BaseSlotCount))
        failImage(QStringLiteral(u"Баз в списке %1, нужно %2").arg(m.BaseNames.size()).arg(BaseSlotCount));
    const QStringList& prmList = derivedTables().BasePrmList;
    for (int i = 0; i < BaseSlotCount; ++i) {
        TBaseSpo_type& b = m.MassBaseSpo[std::size_t(i)];
        const TBaseName& name = m.BaseNames[std::size_t(i)];
        b.Name = name.Text;
        // Koef is a 16-bit field. A value of 70000 or -1 fails the image instead of being
        // truncated.
        if (name.Value < 0 || name.Value > 0xFFFF)
            failImage(QStringLiteral(u"Значение базы %1 (%2) больше 65535").arg(i + 1).arg(name.Value));
        b.Koef = std::uint16_t(name.Value);
        b.Count = 0;
        // A slot without an entry in BasePrmList resolves from an empty text.
        const QString t = i < prmList.size() ? prmList[i] : QString();
        // The base's parameter is the first code of its list, resolved as the
        // build checked it (two digits of group, two of number): its address
        // is group × 128 + number, its ID the parameter's own. A base without
        // parameters carries none, not an earlier project's.
        b.AdrPrm = 0;
        b.ID = 0;
        b.Gr = 0;
        b.Num = 0;
        b.Values.clear();
        QString why;
        const int p = BaseListParam(t, &why);
        if (p < 0) {
            // An empty `why` with a negative index means the list names no parameter. The base
            // then keeps the zeroed address, ID and table set above.
            if (why.isEmpty()) continue;
            failImage(QStringLiteral(u"База %1, список параметров «%2»: %3").arg(i + 1).arg(t, why));
        }
        const TParam& prm = m.TblParam[std::size_t(p)];
        b.Gr = prm.IDGR;
        b.Num = prm.IDPRM;
        // For example, group 3 and number 5 give the address 3 × 128 + 5 = 389.
        b.AdrPrm = std::uint16_t(prm.IDGR * 128 + prm.IDPRM);
        b.ID = prm.ID;
        // The value table follows the parameter's value texts; the first two
        // bases carry fixed values, so a parameter with fewer texts than those
        // gets no table (the base keeps its parameter).
        const std::size_t v = prm.Texts.size();
        const std::vector<std::uint16_t>* fixed = i == 0 ? &kBase0Values : i == 1 ? &kBase1Values : nullptr;
        // Example for the second base, whose fixed list has four values: a parameter with 3 texts
        // gets no table and Count 0. One with 6 texts gets six words, the first four fixed and the
        // last two zero.
        if (v == 0 || v > 0xFFFF || (fixed && fixed->size() > v)) continue;
        b.Values.assign(v, 0);
        b.Count = std::uint16_t(v);
        if (fixed) std::copy(fixed->begin(), fixed->end(), b.Values.begin());
    }
}

bool WriteBaseSection(PultStream& s, qsizetype pos, qsizetype limit) {
    // The call sits outside the try block, so its exceptions reach the caller instead of turning
    // into false.
    PrepareBaseSpo();
    const TProjectNastr& n = model().ProjectNastr;
    try {
        PultStream b;
        for (const TBaseSpo_type& base : model().MassBaseSpo) {
            // Each slot is written as a name field of LengthName, then Koef, AdrPrm and Count as
            // words, ID as a double word, Gr and Num as bytes, and finally Count table words.
            WriteFixText(b, base.Name, n.LengthName, n.YesUnicod != 0);
            b.u16(base.Koef, "base value");
            b.u16(base.AdrPrm, "base AdrPrm");
            b.u16(base.Count, "base count");
            b.u32(std::uint32_t(base.ID), "base ID");
            b.u8(base.Gr, "base Gr");
            b.u8(base.Num, "base Num");
            if (base.Count != 0)
                for (std::uint16_t w : base.Values) b.u16(w, "base value table");
            // Checking after each slot stops an oversized section early rather than after building
            // all of it.
            checkLimit(b, limit);
        }
        AlignStream4(b);
        checkLimit(b, limit);
        copyInto(s, pos, b.bytes());
        return true;
    } catch (const ConsoleImageError&) {
        return false;
    }
}

bool WriteLangAcronyms(PultStream& s, qsizetype pos, const QList<QByteArray>& acronyms, qsizetype limit) {
    try {
        PultStream b;
        for (const QByteArray& a : acronyms) {
            // Each acronym takes a fixed 20-byte field. For example, "ENG" is written as 3 bytes
            // followed by 17 zero bytes, and anything longer than 20 bytes is cut.
            const QByteArray t = a.left(20);
            b.raw(t);
            b.fill(int(20 - t.size()), 0);
            checkLimit(b, limit);
        }
        AlignStream4(b);
        // Without acronyms nothing is copied and the image is left unchanged.
        if (b.pos() > 0) copyInto(s, pos, b.bytes());
        return true;
    } catch (const ConsoleImageError&) {
        return false;
    }
}

bool WriteTrendSection(PultStream& s, qsizetype pos, qsizetype limit) {
    const TSumEventNet& sum = eventTables().SumEventNet;
    try {
        PultStream b;
        b.u16(sum.EventGroupListAdr, "EventGroupList");
        b.u16(sum.Count, "event group count");
        // Events beyond Count are never written, while a Count larger than the list fails the
        // section.
        if (sum.Events.size() < sum.Count) failImage(QStringLiteral(u"Групп событий меньше, чем указано"));
        for (std::size_t g = 0; g < sum.Count; ++g) {
            const TGroupEvent& e = sum.Events[g];
            b.u16(e.PrmAdr, "event group address");
            b.u16(e.Values.size(), "event count");
            b.u16(e.EventNum, "event group word");
            for (const TEventTree& v : e.Values) {
                b.u16(v.Code, "event code");
                b.u16(v.Prm.size(), "event parameter count");
                for (const TEventTreeEntry& p : v.Prm) {
                    b.u16(p.Pos, "trend entry word");
                    b.u8(p.Gr, "trend Gr");
                    b.u8(p.InGr, "trend InGr");
                    // The entry's last four bytes are what the net compiler
                    // keeps there, stored as they lie in memory.
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &p.Koef, sizeof bits);
                    b.u32(bits, "trend entry");
                }
            }
            // The limit is checked once per event group, after all its events have been written.
            checkLimit(b, limit);
        }
        checkLimit(b, limit);
        copyInto(s, pos, b.bytes());
        return true;
    } catch (const ConsoleImageError&) {
        return false;
    }
}

bool WriteVelmarDataArea(PultStream& s, qsizetype pos, int target, qsizetype limit, TSpoBlockHead& summary) {
    // Both summary fields are set before writing, so they hold even when the area fails.
    summary.YesDataArea = 1;
    summary.PntAdrPrmVelmar = spoPointer(pos, target);
    const TSpezPrmRV57& r = model().SpezPrmRV57;
    const ProjectSettingsState& ps = projectSettings();
    const auto& langs = langTables().ListLang;
    constexpr int kPlanned = 90;
    try {
        PultStream b;
        // `remaining` counts words still owed to the planned 90. For example: 8 head words, 3 edit
        // and 2 monitor entries, two languages at 2 words each, 5 log words and a 16-word base row
        // leave 52. The two 20-byte ISO names take 10 words each, leaving 32 zero words of fill.
        int remaining = kPlanned;
        for (std::uint64_t w : {std::uint64_t(kPlanned), std::uint64_t(r.SwapDan), std::uint64_t(langs.size()),
                                std::uint64_t(r.numLogFile), std::uint64_t(r.KodPuskStop),
                                std::uint64_t(r.KodBeginEndLog1), std::uint64_t(ps.PrmVelmarEdit.size()),
                                std::uint64_t(ps.PrmVelmarMonitor.size())})
            b.u16(w, "PC tool head");
        remaining -= 8;
        for (std::uint16_t a : ps.PrmVelmarEdit) b.u16(a, "edit list");
        for (std::uint16_t a : ps.PrmVelmarMonitor) b.u16(a, "monitor list");
        remaining -= int(ps.PrmVelmarEdit.size() + ps.PrmVelmarMonitor.size());
        for (const TListLang& l : langs) {
            QString acr = trimControl(l.SectionLang.Head.Acronym);
            // An empty acronym becomes three spaces, while one of one or two characters fails the
            // area.
            if (acr.isEmpty()) acr = QStringLiteral("   ");
            if (acr.size() < 3) failImage(QStringLiteral(u"Акроним языка короче трёх символов: ") + acr);
            b.raw(toCp1251(acr.left(3)));
            // Three acronym bytes plus this zero byte make 4 bytes, which is the 2 words
            // subtracted.
            b.fill(1, 0);
            remaining -= 2;
        }
        for (std::uint16_t w : {r.MaskLogN, r.KodBeginEndLog2, r.KodBeginEndLog3, r.KodBeginEndLog4, r.KodBeginEndLog5})
            b.u16(w, "log codes");
        remaining -= 5;
        // The base row is written only while planned words remain, so long lists can push it out
        // of the area.
        if (remaining > 0) {
            b.u16(1, "base row");
            const auto& names = model().BaseNames;
            for (int i = 0; i < BaseSlotCount; ++i) {
                // Slots beyond BaseNames are written as 1.
                const std::int64_t v = std::size_t(i) < names.size() ? names[std::size_t(i)].Value : 1;
                if (v < 0) failImage(QStringLiteral(u"Значение базы %1 отрицательно").arg(i + 1));
                b.u16(std::uint64_t(v), "base value");
            }
            remaining -= 16;
        }
        for (const TListLang& l : langs) {
            b.raw(fixText8(trimControl(l.PageHead.IsoName), 20));
            remaining -= 10;
        }
        AlignStream4(b);
        // When the lists overrun the plan, `remaining` is negative, no fill is written and the
        // area ends up longer than 90 words.
        for (; remaining > 0; --remaining) b.u16(0, "fill");
        checkLimit(b, limit);
        copyInto(s, pos, b.bytes());
        return true;
    } catch (const ConsoleImageError&) {
        return false;
    }
}

bool WriteSPOBlock(PultStream& s, TSpoBlockHead& summary, const QList<QByteArray>& acronyms, qsizetype limit,
                   int target, QStringList& log) {
    const ProjectModel& m = model();
    const TProjectNastr& n = m.ProjectNastr;
    const TSumEventNet& events = eventTables().SumEventNet;
    bool ok = true;
    log << QStringLiteral(u"---------Начало блока СПО----");

    // The base section is always counted. Each of the others counts once if present. For example,
    // no events, two languages and Velmar give 3.
    summary.CountSection = std::uint16_t(1 + (events.Count != 0 ? 1 : 0) + (langTables().ListLang.empty() ? 0 : 1) +
                                         ((n.YesSPO_Zuro07 || n.YesVelmar) ? 1 : 0));
    if (m.BaseNames.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 баз"));
    summary.CountBase = std::uint16_t(m.BaseNames.size());
    log << spoLogLine(QStringLiteral("CountSection: "), summary.CountSection) + QStringLiteral(u" слов")
        << spoLogLine(QStringLiteral("CountBase: "), summary.CountBase) + QStringLiteral(u" слов");

    // The pointer is taken before writing. If the section fails, the next one starts at the same
    // position this pointer names.
    summary.PBase = spoPointer(s.pos(), target);
    log << spoLogLine(QStringLiteral("PBase: "), summary.PBase);
    if (!WriteBaseSection(s, s.pos(), limit)) {
        ok = false;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки секции баз в ФОП! "));
    }
    // The alignment puts the next section's pointer on a 4-byte boundary.
    AlignStream4(s);

    summary.PLangAcronym = spoPointer(s.pos(), target);
    log << spoLogLine(QStringLiteral("PLangAcronym: "), summary.PLangAcronym);
    if (acronyms.size() > 0xFFFF) failImage(QStringLiteral(u"Больше 65535 языков"));
    summary.CountLang = std::uint16_t(acronyms.size());
    log << spoLogLine(QStringLiteral("CountLang: "), summary.CountLang);
    if (!WriteLangAcronyms(s, s.pos(), acronyms, limit)) {
        ok = false;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки секции баз в ФОП! "));
    }
    AlignStream4(s);

    // This field holds the group count itself, not a 0/1 flag. The trend section is written even
    // when the count is 0, in which case it carries just its two head words.
    summary.YesSectionTrend = events.Count;
    log << spoLogLine(QStringLiteral("YesSectionTrend: "), summary.YesSectionTrend);
    summary.PntSectionTrend = spoPointer(s.pos(), target);
    log << spoLogLine(QStringLiteral("PntSectionTrend:: "), summary.PntSectionTrend);
    if (!WriteTrendSection(s, s.pos(), limit)) {
        ok = false;
        dialogs().showMessage(QStringLiteral(u"Ошибка подготовки секции трендов в ФОП! "));
    }

    // When both flags are set, the console software's area wins and the PC tool's area is not
    // written. Any exception from that writer counts as a failed area.
    if (n.YesSPO_Zuro07) {
        bool area = false;
        try {
            area = WriteSPODataArea(s, s.pos(), target, limit, summary, log);
        } catch (...) {
            area = false;
        }
        if (!area) {
            ok = false;
            dialogs().showMessage(QStringLiteral(u"Ошибка подготовки данных ФОП для СПО! "));
        }
    } else if (n.YesVelmar) {
        if (!WriteVelmarDataArea(s, s.pos(), target, limit, summary)) {
            ok = false;
            dialogs().showMessage(QStringLiteral(u"Ошибка подготовки данных ФОП для Velmar! "));
        }
        // Only the PC tool's area is followed by alignment here.
        AlignStream4(s);
    }

    log << QStringLiteral(u"---------Конец блока СПО----");
    return ok;
}

}  // namespace movra
