/*
 * Provides the fixed source-language labels and the housekeeping of language records in the shared
 * LangTables. ReserveListLang sizes a record's text arrays from its counts and from the project's
 * tables, so the counts must be set before it runs. copyLangTexts and copyLangTextsInto copy the
 * texts field by field, and the two length functions set the seven limits. The snapshot functions
 * fill ListLangSaved from ListLang. ResetLangData empties both tables, the name lists and the
 * project's text lists.
 */
#include "lang/lang_data.h"

#include <stdexcept>

#include "core/console_tables.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

// Built on the first call and kept, so every call returns a reference to the same array.
const std::array<QString, DopInfCount>& DopInfDefault() {
    static const std::array<QString, DopInfCount> texts = [] {
        static const char16_t* const raw[DopInfCount] = {
            u"Адрес", u"compInst", u"Наименование", u"Min", u"Max", u"Размерность", u"Степень", u"№ базы",
            u"Энергонез.", u"Перем. пред. ", u"Перем. ст/ед.из", u"Тип редак.", u"Тип", u"Возм.знач", u"DefVal",
            u"Help", u"originalName", u"Группа", u"В группе", u"ID", u"Просм. Master", u"Редакт. Master",
            u"Просм. Techn", u"Редакт. Techn", u"Просм. User", u"Редакт. User", u"Флаги", u"DefVal-число",
            u"Кратк. имя", u"DefVal", u"Min", u"Max", u"Функционал", u"Доступ АСУ", u"Доступ USB",
            u"Адрес 16с/c(10с/с)", u"NameFunc16", u"Перем.видимость", u"Да", u"Нет", u"TEK", u"Не редактир",
            u"Ред в остан", u"Ред всегда", u"Ред в остан без авар", u"Номер", u"Название и описание параметра",
            u"Диапазон настройки/ отображения, единицы измерения", u"Заводское значение",
            u"Уровень доступа/просмотра/ редактир.", u"Возможн. Редактир", u"Да", u"Нет", u"Баз. / Польз.",
            u"Баз. / Техн.", u"Техн. / Техн.", u"Техн. / Маст.", u"Маст. / Маст.", u"Маст. / -", u"Техн. / -",
            u"Баз. / Баз.", u"- / -", u"Не редактир", u"Информ.", u"Ред в остан", u"Останов", u"Ред всегда",
            u"Всегда", u"Ред в остан без авар", u"группа", u"Ур.доступа:", u"Ур.доступа к просмотру:",
            u"Возможность редактир.:", u"Мин. ", u"Мах. ", u"По умолч.", u"Описание: ", u"Примечание: ",
            u"Значение\rпараметра:", u"Руководство: ", u"Функц.схемы ", u"Состояние СУ", u"Напр. вращения ",
            u"Цвет фона ", u"Цвет шрифта ", u"Пользов.тренд ", u"Adress DEC", u"Adress HEX", u"Колич. Reg",
            u"Чтение/запись", u"Наименование", u"Мин", u"Мах", u"Ед.Изм", u"Степень", u"Формат",
            u"Значение(Прилож.Б)", u"Help", u"ПРИЛОЖЕНИЕ A", u"Списки параметров", u"ПРИЛОЖЕНИЕ Б",
            u"Списки значений параметров", u"Текущее значение", u"(*) - Переменный предел",
            u"(**) - Переменная единица измерения", u"(***) - Переменная степень", u"{...} - База",
            u"Преобразование из относительных единиц в абсолютные единицы: ",
            u"QValue := 1000000 Значение параметра в относительных единицах (безразмерное)",
            u"(value := IQvalue - Base)/IQ", u"Преобразование из абсолютных единиц в относительные: ",
            u"Value := 550 В, Значение параметра в абсолютных единицах ", u"iq_Value := (Value-IQ)/Base",
            u"Base := 380 В, Базовое значение напряжения ",
            u"IQ := 16777216 Коэффициент пересчета из абсолютных в относительные и наборот - безразмерная "
            u"величина ",
            u"Value := 22.65 В, Значение параметра в абсолютных ",
            u"iq_Value := 24282813. Значение параметра в относительных единицах (безразмерное) ",
            u"Пример преобразований:", u""};
        std::array<QString, DopInfCount> a;
        // fromUtf16 with no length reads each literal up to its terminating zero.
        for (int i = 0; i < DopInfCount; ++i) a[std::size_t(i)] = QString::fromUtf16(raw[i]);
        return a;
    }();
    return texts;
}

namespace {

// A negative count gives an empty vector; growing keeps existing entries and shrinking drops the
// tail.
template <class T>
void sizeTo(std::vector<T>& v, std::int32_t count) {
    v.resize(std::size_t(std::max<std::int32_t>(count, 0)));
}

// Returns the count as a byte and throws std::range_error with what as the message outside 0..255:
// 255 gives 255, while 256 or -1 throws.
std::uint8_t countByte(std::int32_t count, const char* what) {
    if (count < 0 || count > 255) throw std::range_error(what);
    return std::uint8_t(count);
}

}  // namespace

void ReserveListLang(TListLang& r, bool fromListText) {
    const QString text = QStringLiteral(u"Загрузка подключенного языка. Резервирование памяти под языковую структуру");
    int step = 0;
    // Each call advances the shown step by one, against a total of 16.
    auto progress = [&] { mainSink().showProgress(text, ++step, 16); };
    sizeTo(r.PrmUni, r.CountPrm);
    sizeTo(r.PrmUniRes, r.CountPrm);
    progress();
    sizeTo(r.PrmNameSrc, r.CountPrm);
    sizeTo(r.PrmHelpSrc, r.CountPrm);
    progress();
    const auto& src = langTables().ListText.MListUni;
    // With fromListText and a matching list in ListText, both arrays take that list's source
    // count, so Texts of 4 and a source of 6 both become 6. Otherwise TextsSrc follows the
    // record's own Texts.
    for (std::size_t k = 0; k < r.ListTextUni.MListUni.size(); ++k) {
        TTextUni& t = r.ListTextUni.MListUni[k];
        if (fromListText && k < src.size()) {
            t.Texts.resize(src[k].TextsSrc.size());
            t.TextsSrc.resize(src[k].TextsSrc.size());
        }
        t.TextsSrc.resize(t.Texts.size());
    }
    progress();
    sizeTo(r.EdIzmText, r.CountEdIzm);
    sizeTo(r.EdIzmTextSrc, r.CountEdIzm);
    sizeTo(r.EdIzmCode, r.CountEdIzm);
    progress();
    sizeTo(r.GrpUni, r.CountGrp);
    sizeTo(r.GrpNameSrc, r.CountGrp);
    sizeTo(r.GrpHelpSrc, r.CountGrp);
    progress();
    sizeTo(r.JrnUni, r.CountJrn);
    sizeTo(r.JrnNameSrc, r.CountJrn);
    sizeTo(r.JrnHelpSrc, r.CountJrn);
    progress();
    // The byte check comes before any message array is resized, so an oversized count throws
    // without touching them.
    r.MessPult.Count = countByte(r.CountMess, "message count above 255");
    sizeTo(r.MessPult.Items, r.CountMess);
    sizeTo(r.MessPultSrc.Items, r.CountMess);
    progress();
    const std::uint8_t heads = countByte(r.CountHeadTab, "column head count above 255");
    r.HeadTab.Count = heads;
    r.HeadTabSrc.Count = heads;
    sizeTo(r.HeadTab.Items, r.CountHeadTab);
    sizeTo(r.HeadTabSrc.Items, r.CountHeadTab);
    progress();
    sizeTo(r.FiltrName, r.CountFiltr);
    sizeTo(r.FiltrNameSrc, r.CountFiltr);
    progress();
    const ConsoleTables& c = consoleTables();
    // These three pairs follow the project's current tables, not the record's Count fields.
    r.SlowSostName.resize(c.NameSlowSostSU.size());
    r.SlowSostNameSrc.resize(c.NameSlowSostSU.size());
    r.MapeRegName.resize(langTables().NameStrTabW.size());
    r.MapeRegNameSrc.resize(langTables().NameStrTabW.size());
    r.TrShutText.resize(c.NameWindLng.size());
    r.TrShutTextSrc.resize(c.NameWindLng.size());
    while (step < 14) progress();
}

void CopyLangTextLengths(TListLang& dst, const TListLang& src) {
    dst.LenPrmName = src.LenPrmName;
    dst.LenSymbol = src.LenSymbol;
    dst.LenName = src.LenName;
    dst.LenHelp = src.LenHelp;
    dst.LenText = src.LenText;
    dst.LenEdIzm = src.LenEdIzm;
    dst.LenMess = src.LenMess;
}

void SetLangTextLengths(TListLang& r) {
    const TProjectNastr& n = model().ProjectNastr;
    // LenPrmName and LenName both come from LengthName, and LenSymbol comes from LengthPrmName.
    r.LenPrmName = n.LengthName;
    r.LenSymbol = n.LengthPrmName;
    r.LenName = n.LengthName;
    r.LenHelp = n.LengthHelp;
    r.LenText = n.LengthPrmText;
    r.LenEdIzm = n.LengthEdIzm;
    r.LenMess = n.LengthMess;
}

// Destroys every record, together with all its text arrays.
void FreeListLang(std::vector<TListLang>& table) { table.clear(); }

void ClearListText(TListText& t) { t.MListUni.clear(); }

void ResetLangData() {
    // The progress notice is shown before anything is cleared.
    mainSink().showProgress(QStringLiteral(u"сброс языковых структур данных "), 1, 1);
    LangTables& t = langTables();
    try {
        // Any exception while clearing is caught below and reported in a message box, and is not
        // rethrown.
        t.LangCount = 0;
        if (!t.ListLang.empty()) FreeListLang(t.ListLang);
        if (!t.ListLangSaved.empty()) FreeListLang(t.ListLangSaved);
        t.LangNamesExcluded.clear();
        t.LangSetSaved.clear();
        ClearListText(t.ListText);
    } catch (...) {
        dialogs().showMessage(QStringLiteral(u"Error заполнения структуры текстовых списков параметров реального "));
    }
}

void copyLangTextsInto(TListLang& d, const TListLang& s) {
    // Every text array is copied whole, together with the counts and limits, so a later
    // ReserveListLang on dst sizes the arrays consistently.
    d.FileName = s.FileName;
    // Whether the editor shows the language is the user's choice, not a
    // text: taking the texts back keeps it.
    const std::uint8_t shown = d.PageHead.Shown;
    // The whole head is copied and then Shown is put back, so dst keeps its own visibility.
    d.PageHead = s.PageHead;
    d.PageHead.Shown = shown;
    d.CountPrm = s.CountPrm;
    d.CountEdIzm = s.CountEdIzm;
    d.CountGrp = s.CountGrp;
    d.CountJrn = s.CountJrn;
    d.CountMess = s.CountMess;
    d.CountHeadTab = s.CountHeadTab;
    d.CountFiltr = s.CountFiltr;
    d.CountSlowSost = s.CountSlowSost;
    d.CountMapeReg = s.CountMapeReg;
    d.CountTrShut = s.CountTrShut;
    CopyLangTextLengths(d, s);
    d.PrmUni = s.PrmUni;
    d.PrmUniRes = s.PrmUniRes;
    d.PrmNameSrc = s.PrmNameSrc;
    d.PrmHelpSrc = s.PrmHelpSrc;
    d.ListTextUni = s.ListTextUni;
    d.EdIzmText = s.EdIzmText;
    d.EdIzmCode = s.EdIzmCode;
    d.EdIzmTextSrc = s.EdIzmTextSrc;
    d.GrpUni = s.GrpUni;
    d.GrpNameSrc = s.GrpNameSrc;
    d.GrpHelpSrc = s.GrpHelpSrc;
    d.JrnUni = s.JrnUni;
    d.JrnNameSrc = s.JrnNameSrc;
    d.JrnHelpSrc = s.JrnHelpSrc;
    d.MessPult = s.MessPult;
    d.MessPultSrc = s.MessPultSrc;
    d.HeadTab = s.HeadTab;
    d.HeadTabSrc = s.HeadTabSrc;
    d.FiltrName = s.FiltrName;
    d.FiltrNameSrc = s.FiltrNameSrc;
    d.SlowSostName = s.SlowSostName;
    d.SlowSostNameSrc = s.SlowSostNameSrc;
    d.MapeRegName = s.MapeRegName;
    d.MapeRegNameSrc = s.MapeRegNameSrc;
    d.TrShutText = s.TrShutText;
    d.TrShutTextSrc = s.TrShutTextSrc;
    d.DopInf = s.DopInf;
}

// Shown is preset from s, so copyLangTextsInto, which keeps dst's Shown, returns a record carrying
// the source's value.
TListLang copyLangTexts(const TListLang& s) {
    TListLang d;
    d.PageHead.Shown = s.PageHead.Shown;
    copyLangTextsInto(d, s);
    return d;
}

void SnapshotLangData(bool enabled, int count) {
    if (!enabled) return;
    LangTables& t = langTables();
    t.LangSetSaved.clear();
    // The names are always recorded, even when count leaves ListLangSaved alone.
    for (const TListLang& r : t.ListLang) t.LangSetSaved << r.PageHead.NameLang;
    // A count of zero or below keeps the existing ListLangSaved.
    if (count <= 0) return;
    // For example, a count of 5 with 3 rows in ListLang copies 3 rows.
    const std::size_t n = std::min(std::size_t(count), t.ListLang.size());
    std::vector<TListLang> saved;
    saved.reserve(n);
    for (std::size_t i = 0; i < n; ++i) saved.push_back(copyLangTexts(t.ListLang[i]));
    t.ListLangSaved = std::move(saved);
}

void SnapshotLangRow(bool enabled, int count, int row) {
    // The row must lie within count and within ListLang; otherwise nothing changes.
    if (!enabled || count < 1 || row < 0 || row >= count) return;
    LangTables& t = langTables();
    if (std::size_t(row) >= t.ListLang.size()) return;
    // Rows added by the resize are default-constructed records; existing rows are kept.
    t.ListLangSaved.resize(std::size_t(count));
    t.ListLangSaved[std::size_t(row)] = copyLangTexts(t.ListLang[std::size_t(row)]);
}

}  // namespace movra
