#include "consoleimage/pult_lang_sections.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/lang_layout.h"
#include "lang/lang_tables.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

std::size_t upTo(std::int32_t count, std::size_t size) { return std::min(std::size_t(std::max(count, 0)), size); }

// Per text of a block: the pointer (from the block start) of a text that has
// one; such a text starts on a unit boundary. Texts found by their index have
// none and follow the one before directly.
using TextStarts = std::vector<std::optional<std::uint32_t>>;
// A text that starts on a unit boundary but whose pointer is not kept per text.
constexpr std::uint32_t OnUnit = 0xFFFFFFFFu;

template <class V>
const typename V::value_type& pointerRecord(const V& v, std::size_t k, const QString& lang, const char* table) {
    if (k >= v.size())
        throw ConsoleImageError(QStringLiteral(u"Секция языка %1: в таблице %2 нет записи %3")
                                    .arg(lang, QString::fromLatin1(table))
                                    .arg(k));
    return v[k];
}

// The cuts already told in this build (each image is written for two targets
// and by two passes: a text is told once).
QSet<QString>& toldCuts() {
    static QSet<QString> told;
    return told;
}

// A translation longer than its console field keeps the field's length; the
// log says so, once per build, naming the item, its language and the length kept.
void noteCut(const char16_t* item, std::size_t k, const TListLang& lang, const QString& text, int chars) {
    if (!item || chars < 0 || text.size() <= chars) return;
    const QString language = lang.PageHead.NameLang;
    const QString key = QString::fromUtf16(item) + QChar(1) + QString::number(k) + QChar(1) + language + QChar(1) + text;
    if (toldCuts().contains(key)) return;
    toldCuts().insert(key);
    mainSink().addLogLine(QStringLiteral(u"Текст обрезан до %1 символов поля пульта: %2 %3, язык %4: \"%5\"")
                              .arg(chars)
                              .arg(QString::fromUtf16(item))
                              .arg(k + 1)
                              .arg(language, text),
                          LogBlack);
}

}  // namespace

void resetLangTextCutLog() { toldCuts().clear(); }

bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, int target,
                      QString& step) {
    return WriteLangSection(s, lang, index, n, target, step, LangHeaderForm::Full);
}

bool WriteLangSection(PultStream& s, const TListLang& lang, int index, const TProjectNastr& n, int target,
                      QString& step, LangHeaderForm form, const LangBlockHook& beforeBlock) {
    const bool unicode = n.YesUnicod != 0;
    const std::int64_t cs = unicode ? 2 : 1;
    const std::int64_t unit = langPointerUnit(target);
    const TSectionLanguage& sect = lang.SectionLang;
    const THeadOfLanguage& h = sect.Head;
    const QString num = QString::number(index);
    const qsizetype start = s.pos();

    // Zero bytes up to the next unit boundary, where the layout put the text
    // that `pointer` (in units from `from`) names. A record laid out for
    // another target, or by other rules, would give the console pointers into
    // the wrong texts: refuse it rather than write it.
    auto alignTo = [&](qsizetype from, std::uint32_t pointer, const char* name) {
        const qsizetype at = s.pos() - start;
        const qsizetype aligned = qsizetype(alignToUnit(at, unit));
        s.fill(int(aligned - at), '\0');
        if (pointer != OnUnit && aligned - from != qsizetype(pointer) * unit)
            throw ConsoleImageError(QStringLiteral(u"Секция языка %1: %2 = %3 не совпадает с записанной позицией %4")
                                        .arg(num, QString::fromLatin1(name))
                                        .arg(pointer)
                                        .arg(aligned - from));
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
                            h.PntTxtMessP})
        s.u32(p, "block pointer");
    const std::uint32_t tablePointers[4] = {h.PntTextColumnHead, h.PntTextColumnSymName, h.PntTextCheckBox,
                                            h.PntTextSostStatus};
    if (form == LangHeaderForm::Full)
        for (std::uint32_t p : tablePointers) s.u32(p, "block pointer");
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
    if (form == LangHeaderForm::Trailing)
        for (std::uint32_t p : tablePointers) s.u32(p, "block pointer");
    if (form == LangHeaderForm::Short) s.fill(20, '\0');  // the console of this form reads no table pointers
    else s.u32(h.PntTextNameEventUL, "PntTextNameEventUL");

    // The counts the layout gave slots to (it skips what its record lacks).
    const std::size_t nPrm = upTo(lang.CountPrm, lang.PrmUni.size());
    const std::size_t nGrp = upTo(lang.CountGrp, lang.GrpUni.size());
    const std::size_t nJrn = upTo(lang.CountJrn, lang.JrnUni.size());
    const std::size_t nHead = lang.CountHeadTab > 0 ? lang.HeadTab.Items.size() : 0;
    const ConsoleTables& c = consoleTables();

    // Where each pointed text starts, from the pointers the layout left.
    TextStarts prmStarts, grpStarts, mgrpStarts, helpStarts, txtStarts, jrnStarts, messStarts;
    for (std::size_t i = 0; i < nPrm; ++i) prmStarts.push_back(pointerRecord(lang.SectPntPrm, i, num, "SectPntPrm").Text);
    for (std::size_t g = 0; g < nGrp; ++g)
        (lang.GrpUni[g].IsMenu ? mgrpStarts : grpStarts).push_back(pointerRecord(lang.SectPntGrp, g, num, "SectPntGrp").Text);
    for (const TPntLen& e : h.PntHelpMass) helpStarts.push_back(e.Pnt);
    for (std::size_t j = 0; j < nJrn; ++j) jrnStarts.push_back(pointerRecord(lang.SectPntJrn, j, num, "SectPntJrn").Text);
    for (const TPntLen& e : h.PntMessPultMass) messStarts.push_back(e.Pnt);
    // Only the lists that a parameter names have slots; each starts on a unit
    // (its pointer sits with its parameters), its values follow packed.
    {
        QSet<QString> carried;
        for (std::size_t i = 0; i < nPrm; ++i) carried.insert(lang.PrmUni[i].TextNet);
        for (const TTextUni& t : lang.ListTextUni.MListUni) {
            if (!carried.contains(t.Name)) continue;
            for (std::size_t v = 0; v < t.Texts.size(); ++v)
                txtStarts.push_back(v == 0 ? std::optional<std::uint32_t>(OnUnit) : std::nullopt);
        }
    }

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
        const TextStarts* starts;  // nullptr: every text found by its index
        // The item as the log names a text cut to the field, for the pages
        // whose editor sets no limit; nullptr where the editor keeps the limit.
        const char16_t* cutItem = nullptr;
    };
    const Block blocks[] = {
        {u"Формирование текстов параметров языка ", h.PntTxtPrm, "PntTxtPrm", &sect.TxtPrm, nPrm, lang.LenPrmName,
         fixed(lang.LenPrmName), true, &prmStarts},
        {u"Формирование текстов групп языка ", h.PntTxtGrp, "PntTxtGrp", &sect.TxtGrp, grpStarts.size(), lang.LenName,
         fixed(lang.LenName), true, &grpStarts},
        {u"Формирование текстов мегагрупп языка ", h.PntTxtMGrp, "PntTxtMGrp", &sect.TxtMGrp, mgrpStarts.size(),
         lang.LenName, fixed(lang.LenName), true, &mgrpStarts},
        {u"Формирование текстов Help языка ", h.PntTxtHelp, "PntTxtHelp", &sect.TxtHelp, helpStarts.size(),
         n.LengthHelp, helpSlot, true, &helpStarts},
        {u"Формирование списков текстов языка ", h.PntTxtTxt, "PntTxtTxt", &sect.TxtTxt, txtStarts.size(),
         n.LengthName, fixed(n.LengthName), true, &txtStarts},
        {u"Формирование единиц измерения языка ", h.PntTxtEdIzm, "PntTxtEdIzm", &sect.TxtEdIzm, sect.TxtEdIzm.size(),
         n.LengthEdIzm, fixed(n.LengthEdIzm), true, nullptr},
        {u"Формирование сообщений языка ", h.PntTxtJrn, "PntTxtJrn", &sect.TxtJrn, nJrn, n.LengthMess,
         fixed(n.LengthMess), true, &jrnStarts},
        {nullptr, h.PntTxtMessP, "PntTxtMessP", &sect.TxtMessP, messStarts.size(), n.LengthMess, fixed(n.LengthMess),
         false, &messStarts, u"сообщение"},
        {nullptr, h.PntTextColumnHead, "PntTextColumnHead", &sect.TxtColumnHead, nHead, n.LengthName,
         fixed(n.LengthName), false, nullptr, u"заголовок столбца"},
        {nullptr, h.PntTextColumnSymName, "PntTextColumnSymName", &sect.TxtColumnSymName, nHead, n.LengthName,
         fixed(n.LengthName), false, nullptr, u"обозначение столбца"},
        {nullptr, h.PntTextCheckBox, "PntTextCheckBox", &sect.TxtCheckBox,
         lang.CountFiltr > 0 ? lang.FiltrName.size() : 0, n.LengthName, fixed(n.LengthName), false, nullptr,
         u"фильтр"},
        {nullptr, h.PntTextSostStatus, "PntTextSostStatus", &sect.TxtSostStatus,
         lang.CountSlowSost > 0 ? lang.SlowSostName.size() : 0, 2 * n.LengthMess, fixed(2 * std::int64_t(n.LengthMess)),
         false, nullptr, u"слово состояния"},
        // Route-window texts: title, help and three buttons per window, each
        // its own width; the field is the slot.
        {nullptr, h.PntTextNameEventUL, "PntTextNameEventUL", &sect.TxtNameEventUL,
         lang.CountTrShut > 0 ? lang.TrShutText.size() : 0, -1, routeSlot, false, nullptr,
         u"текст окна устранения неисправностей"},
    };
    bool emptyMet = false;
    const QString dash = QStringLiteral("-");
    int blockNo = 0;
    for (const Block& b : blocks) {
        if (b.label) step = QString::fromUtf16(b.label) + num;
        alignTo(0, b.pointer, b.pointerName);
        if (beforeBlock) beforeBlock(blockNo, b.pointer, s.pos());
        ++blockNo;
        const qsizetype blockStart = s.pos() - start;
        if (b.count > b.texts->size())
            throw ConsoleImageError(QStringLiteral(u"Секция языка %1: в блоке %2 нет %3 текстов")
                                        .arg(num, QString::fromLatin1(b.pointerName))
                                        .arg(b.count));
        for (std::size_t k = 0; k < b.count; ++k) {
            if (b.starts && (*b.starts)[k]) alignTo(blockStart, *(*b.starts)[k], b.pointerName);
            const QString& t = (*b.texts)[k];
            const std::int64_t slot = b.slot(k);
            const int chars = b.chars >= 0 ? b.chars : int(slot / cs);
            if (b.dashEmpty && t.isEmpty()) {
                emptyMet = true;
                WriteFixText(s, dash, chars, unicode);
            } else {
                noteCut(b.cutItem, k, lang, t, chars);
                WriteFixText(s, t, chars, unicode);
            }
            if (slot > chars * cs) s.fill(int(slot - chars * cs), '\0');  // a rounded group help slot
        }
    }
    // The section ends on a unit boundary, where SectSize leads.
    alignTo(0, h.SectSize, "SectSize");
    return emptyMet;
}

}  // namespace movra
