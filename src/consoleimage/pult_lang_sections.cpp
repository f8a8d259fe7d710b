#include "consoleimage/pult_lang_sections.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"

namespace movra {

namespace {

std::size_t upTo(std::int32_t count, std::size_t size) { return std::min(std::size_t(std::max(count, 0)), size); }

// The number of list values the layout gave slots: only the lists that a
// parameter names are laid out, the other entries of TxtTxt stay unused.
std::size_t laidOutListValues(const TListLang& r, std::size_t nPrm) {
    QSet<QString> carried;
    for (std::size_t i = 0; i < nPrm; ++i) carried.insert(r.PrmUni[i].TextNet);
    std::size_t n = 0;
    for (const TTextUni& t : r.ListTextUni.MListUni)
        if (carried.contains(t.Name)) n += t.Texts.size();
    return n;
}

}  // namespace

bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, int target,
                      QString& step) {
    const bool unicode = n.YesUnicod != 0;
    const std::int64_t cs = unicode ? 2 : 1;
    const std::int64_t unit = 2 * std::int64_t(target);
    const TSectionLanguage& sect = lang.SectionLang;
    const THeadOfLanguage& h = sect.Head;
    const QString num = QString::number(index);
    const qsizetype start = s.pos();

    // A record laid out for another target, or by other rules, would give the
    // console pointers into the wrong texts: refuse it rather than write it.
    auto expect = [&](std::uint32_t pointer, const char* name) {
        const qsizetype at = s.pos() - start;
        if (roundHalfEven(at, unit) != pointer)
            throw ConsoleImageError(QStringLiteral(u"Секция языка %1: %2 = %3 не совпадает с записанной позицией %4")
                                        .arg(num, QString::fromLatin1(name))
                                        .arg(pointer)
                                        .arg(at));
    };

    step = QStringLiteral(u"Формирование заголовка секции языка ") + num;
    s.u32(h.SectSize, "SectSize");
    WriteFixText(s, h.Name, 32, unicode);
    WriteFixText(s, h.NameLocal, 32, unicode);
    WriteFixText(s, h.Acronym, 8, unicode);
    WriteFixText(s, h.CodPageAnsi, 16, unicode);
    // The four pointers of the console's tables follow the eight text
    // pointers directly in the image, unlike their place in the record.
    for (std::uint32_t p : {h.PntTxtPrm, h.PntTxtGrp, h.PntTxtMGrp, h.PntTxtTxt, h.PntTxtEdIzm, h.PntTxtHelp, h.PntTxtJrn,
                            h.PntTxtMessP, h.PntTextColumnHead, h.PntTextColumnSymName, h.PntTextCheckBox,
                            h.PntTextSostStatus})
        s.u32(p, "block pointer");
    s.u16(h.LengthPntHelpMass, "LengthPntHelpMass");
    s.u16(5, "Reserv");
    for (const TPntLen& e : h.PntHelpMass) {
        s.u32(e.Pnt, "PntHelpMass");
        s.u16(e.Len, "PntHelpMass");
    }
    for (const TPntLen& e : h.PntMessPultMass) {
        s.u32(e.Pnt, "PntMessPultMass");
        s.u16(e.Len, "PntMessPultMass");
    }
    // The layout counts a thirteenth pointer in every header; it closes the
    // header, after the tables whose places the console already knows.
    s.u32(h.PntTextNameEventUL, "PntTextNameEventUL");

    // The counts the layout gave slots to (it skips what its record lacks).
    const std::size_t nPrm = upTo(lang.CountPrm, lang.PrmUni.size());
    const std::size_t nGrp = upTo(lang.CountGrp, lang.GrpUni.size());
    const std::size_t nHead = lang.CountHeadTab > 0 ? lang.HeadTab.Items.size() : 0;
    const ConsoleTables& c = consoleTables();

    // Slot size in bytes of text k of a block.
    using SlotOf = std::function<std::int64_t(std::size_t)>;
    auto fixed = [cs](std::int64_t chars) { return SlotOf([b = chars * cs](std::size_t) { return b; }); };
    std::int32_t groupHelp = std::int32_t(std::int64_t(n.LengthHelp) * cs);
    AlignUp4(groupHelp);
    const SlotOf helpSlot = [&](std::size_t k) {
        return (k >= nPrm && k < nPrm + nGrp) ? std::int64_t(groupHelp) : std::int64_t(n.LengthHelp) * cs;
    };
    const SlotOf routeSlot = [&](std::size_t k) {
        const std::size_t p = k % 5;
        return std::int64_t(p == 0 ? c.DlNameWind : p == 1 ? c.DlHelpWind : c.DlNameKnWind) * cs;
    };

    struct Block {
        const char16_t* label;  // nullptr: no step of its own
        std::uint32_t pointer;
        const char* pointerName;
        const std::vector<QString>* texts;
        std::size_t count;
        int chars;  // field width in characters; the slot may be longer
        SlotOf slot;
        bool dashEmpty;
    };
    const Block blocks[] = {
        {u"Формирование текстов параметров языка ", h.PntTxtPrm, "PntTxtPrm", &sect.TxtPrm, nPrm, lang.LenPrmName,
         fixed(lang.LenPrmName), true},
        {u"Формирование текстов групп языка ", h.PntTxtGrp, "PntTxtGrp", &sect.TxtGrp, sect.TxtGrp.size(), lang.LenName,
         fixed(lang.LenName), true},
        {u"Формирование текстов мегагрупп языка ", h.PntTxtMGrp, "PntTxtMGrp", &sect.TxtMGrp, sect.TxtMGrp.size(),
         lang.LenName, fixed(lang.LenName), true},
        {u"Формирование текстов Help языка ", h.PntTxtHelp, "PntTxtHelp", &sect.TxtHelp, h.PntHelpMass.size(),
         n.LengthHelp, helpSlot, true},
        {u"Формирование списков текстов языка ", h.PntTxtTxt, "PntTxtTxt", &sect.TxtTxt, laidOutListValues(lang, nPrm),
         n.LengthName, fixed(n.LengthName), true},
        {u"Формирование единиц измерения языка ", h.PntTxtEdIzm, "PntTxtEdIzm", &sect.TxtEdIzm, sect.TxtEdIzm.size(),
         n.LengthEdIzm, fixed(n.LengthEdIzm), true},
        {u"Формирование сообщений языка ", h.PntTxtJrn, "PntTxtJrn", &sect.TxtJrn, upTo(lang.CountJrn, lang.JrnUni.size()),
         n.LengthMess, fixed(n.LengthMess), true},
        {nullptr, h.PntTxtMessP, "PntTxtMessP", &sect.TxtMessP, h.PntMessPultMass.size(), n.LengthMess,
         fixed(n.LengthMess), false},
        {nullptr, h.PntTextColumnHead, "PntTextColumnHead", &sect.TxtColumnHead, nHead, n.LengthName,
         fixed(n.LengthName), false},
        {nullptr, h.PntTextColumnSymName, "PntTextColumnSymName", &sect.TxtColumnSymName, nHead, n.LengthName,
         fixed(n.LengthName), false},
        {nullptr, h.PntTextCheckBox, "PntTextCheckBox", &sect.TxtCheckBox,
         lang.CountFiltr > 0 ? lang.FiltrName.size() : 0, n.LengthName, fixed(n.LengthName), false},
        {nullptr, h.PntTextSostStatus, "PntTextSostStatus", &sect.TxtSostStatus,
         lang.CountSlowSost > 0 ? lang.SlowSostName.size() : 0, 2 * n.LengthMess, fixed(2 * std::int64_t(n.LengthMess)),
         false},
        // Route-window texts: title, help and three buttons per window, each
        // its own width; the field is the slot.
        {nullptr, h.PntTextNameEventUL, "PntTextNameEventUL", &sect.TxtNameEventUL,
         lang.CountTrShut > 0 ? lang.TrShutText.size() : 0, -1, routeSlot, false},
    };
    bool emptyMet = false;
    const QString dash = QStringLiteral("-");
    for (const Block& b : blocks) {
        if (b.label) step = QString::fromUtf16(b.label) + num;
        expect(b.pointer, b.pointerName);
        if (b.count > b.texts->size())
            throw ConsoleImageError(QStringLiteral(u"Секция языка %1: в блоке %2 нет %3 текстов")
                                        .arg(num, QString::fromLatin1(b.pointerName))
                                        .arg(b.count));
        for (std::size_t k = 0; k < b.count; ++k) {
            const QString& t = (*b.texts)[k];
            const std::int64_t slot = b.slot(k);
            const int chars = b.chars >= 0 ? b.chars : int(slot / cs);
            if (b.dashEmpty && t.isEmpty()) {
                emptyMet = true;
                WriteFixText(s, dash, chars, unicode);
            } else {
                WriteFixText(s, t, chars, unicode);
            }
            if (slot > chars * cs) s.fill(int(slot - chars * cs), '\0');  // a rounded group help slot
        }
    }
    // The section ends on a whole pointer unit where the layout made it so.
    const qsizetype written = s.pos() - start;
    if (target == LangTargetGeneric && written % 2 != 0) s.fill(1, '\0');
    if (target == LangTargetTms && written % 4 != 0) s.fill(2, '\0');
    expect(h.SectSize, "SectSize");
    return emptyMet;
}

}  // namespace movra
