/*
 * Implements the status-word page over the shared list consoleTables().SlowSostSU: grid sost_
 * shows one word per row (row r is word r - 1, row 0 the header), and grid mask_ shows the
 * decoding rows of the selected word. Edits flow from grid to list through GridToSlowSostSU and
 * MaskGridToSlowSost, each of which ends by rebuilding NameSlowSostSU; RefrSlowSostSU and
 * RefrMaskGrid redraw the grids from the list. Most buttons change the grid or the list, store it,
 * redraw, then run the row click so that the reference controls and the mask grid follow the
 * selected row. While rows are filled from code, locks_.grids is set so that storing and selection
 * handling do nothing.
 */
#include "console/console_slow_sost.h"

#include "console/param_refs.h"

#include <algorithm>

#include "console/console_events.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kSlowSostIdUndefined = u"ID неопределен !!!";
const char16_t* const kSlowSostTaken = u"Параметр уже выбран!";

namespace {

// The status word's ID key holds 16 bits in the file. A parameter whose ID
// is longer cannot be written into a word without becoming another ID, so
// the word is refused, naming the parameter and its ID.
bool slowSostIdFits(std::uint32_t id, const QString& sym) {
    // The limit is the 16-bit key: 65535 passes, while 65536 shows the message and returns false,
    // and the callers then return before touching the grid.
    if (id <= 0xFFFF) return true;
    dialogs().showMessage(QStringLiteral(u"Параметр %1: ID %2 не помещается в поле ID слова состояния (0…65535); "
                                         u"слово не изменено")
                              .arg(sym.isEmpty() ? QStringLiteral(u"без имени") : sym)
                              .arg(id));
    return false;
}

// Every function here works on this one list, so a change is at once what the ini writer and the
// name list see.
std::vector<TStructSlowSost>& words() { return consoleTables().SlowSostSU; }
// The project setting chooses how a word names its parameter: by ID when non-zero, otherwise by
// group and number.
bool baseId() { return model().ProjectNastr.YesBaseID != 0; }

// Returns true only so that the duplicate tests can end with "return taken()".
bool taken() {
    dialogs().showMessage(QString::fromUtf16(kSlowSostTaken));
    return true;
}

// Grid row 0 gives position -1, so the header or an absent selection never counts as a word.
bool inList(int position) { return position >= 0 && std::size_t(position) < words().size(); }

// The three arrays of a word take CountRash elements; new rows are mask 0
// with empty texts.
void sizeRows(TStructSlowSost& w) {
    // A negative CountRash counts as 0; resize keeps the entries that fit and drops the rest, e.g.
    // CountRash 3 over 5 entries leaves 3.
    const auto n = std::size_t(std::max(w.CountRash, 0));
    w.CombByte.resize(n, 0);
    w.CombNamSost0.resize(n);
    w.CombNamSost1.resize(n);
}

// A mask cell: hexadecimal digits only (any number of them; a value above
// FFFF is reported as such). False for anything else, the empty text included.
bool parseMask(const QString& text, std::uint32_t& out) {
    // Surrounding blanks are ignored, so " 0F " reads as 15.
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    std::uint32_t v = 0;
    for (QChar c : t) {
        if (!slowSostMaskKey(c)) return false;
        // The value is capped at 0x10000 after each digit, so a long text cannot wrap: "12345"
        // gives 0x1234, then 0x12345 capped to 0x10000, and later digits keep it there.
        v = std::min<std::uint32_t>(v * 16 + std::uint32_t(QString(c).toUInt(nullptr, 16)), 0x10000);
    }
    out = v;
    return true;
}

// One default decoding row: its mask and the texts of its states 0 and 1.
struct DefaultRow {
    std::uint16_t mask;
    const char16_t* state0;
    const char16_t* state1;
};

// The default decoding of the two default words. The trailing blanks of two
// texts belong to them.
const DefaultRow kDefaultMasks[2][9] = {
    {
        {0x00FF, u"-", u"Текущая авария - первопричина останова"},
        {0x0100, u"Нет готовности СУ", u"Готовность СУ"},
        {0x0200, u"Нет заряда (Ud)", u"Заряд (Ud)"},
        {0x0400, u"Останов", u"Работа"},
        {0x0800, u"Нет аварии", u"Авария"},
        {0x1000, u"-", u"измерение параметров "},
        {0x2000, u"-", u"Динамическое торможение"},
        {0x4000, u"Направление вращения прямое", u"Направление вращения обратное"},
        {0x8000, u"Нет подхвата", u"Подхват"},
    },
    {
        {0x00FF, u"-", u"Номер текущей аварии"},
        {0x0100, u"-", u"Всегда"},
        {0x0200, u"Вращение вперёд", u"Вращение назад"},
        {0x0400, u"Нет торможения", u"Торможение"},
        {0x0800, u"Нет разгона", u"Разгон"},
        {0x1000, u"Не готов ", u"Готов"},
        {0x2000, u"Нет аварии", u"Авария"},
        {0x4000, u"Нет дополнительного режима", u"Дополнительный режим"},
        {0x8000, u"Останов", u"Работа"},
    },
};

// The default words by group and number.
constexpr int kDefaultPairs[2][2] = {{1, 21}, {90, 40}};

}  // namespace

bool slowSostMaskKey(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// Stops at the first match, so the message shows once.
bool SlowSostHasID(std::uint32_t id) {
    for (const TStructSlowSost& w : words())
        if (w.ID == id) return taken();
    return false;
}

bool SlowSostHasPair(int group, int number) {
    for (const TStructSlowSost& w : words())
        if (w.IDGr == group && w.IDPrm == number) return taken();
    return false;
}

// position is a list index (grid row minus 1); skipping it lets an edit keep the word's own
// parameter.
bool SlowSostHasOtherID(int position, std::uint32_t id) {
    for (std::size_t i = 0; i < words().size(); ++i)
        if (int(i) != position && words()[i].ID == id) return taken();
    return false;
}

bool SlowSostHasOtherPair(int position, int group, int number) {
    for (std::size_t i = 0; i < words().size(); ++i)
        if (int(i) != position && words()[i].IDGr == group && words()[i].IDPrm == number) return taken();
    return false;
}

// The names are flattened across all words in order, one per decoding row; e.g. a word with 9 rows
// and one with 2 give 11 names. A state list shorter than CountRash gives an empty text, so the
// count still follows CountRash.
void RebuildNameSlowSostSU() {
    std::vector<QString>& names = consoleTables().NameSlowSostSU;
    names.clear();
    for (const TStructSlowSost& w : words())
        for (std::size_t j = 0; j < std::size_t(std::max(w.CountRash, 0)); ++j)
            names.push_back((j < w.CombNamSost0.size() ? w.CombNamSost0[j] : QString()) + QStringLiteral("  /  ") +
                            (j < w.CombNamSost1.size() ? w.CombNamSost1[j] : QString()));
}

// The list becomes exactly two words, each reset to a fresh record, with group and number from
// kDefaultPairs and the symbol from the parameter lookup.
void SetDefaultSlowSostSU() {
    const ConsoleParamLookup look;
    words().resize(2);
    for (int i = 0; i < 2; ++i) {
        TStructSlowSost& w = words()[std::size_t(i)];
        w = TStructSlowSost{};
        w.IDGr = kDefaultPairs[i][0];
        w.IDPrm = kDefaultPairs[i][1];
        w.compInst = baseId() ? look.nameById(0) : look.name(w.IDGr, w.IDPrm);
    }
}

// Only words 0 and 1 have defaults, and only when the list holds that word; the word's rows are
// replaced by the 9 rows of its table.
void SetDefaultSlowSostMasks(int word) {
    if (word < 0 || word > 1 || !inList(word)) return;
    TStructSlowSost& w = words()[std::size_t(word)];
    w.CountRash = 9;
    sizeRows(w);
    for (std::size_t j = 0; j < 9; ++j) {
        const DefaultRow& r = kDefaultMasks[word][j];
        w.CombByte[j] = r.mask;
        w.CombNamSost0[j] = QString::fromUtf16(r.state0);
        w.CombNamSost1[j] = QString::fromUtf16(r.state1);
    }
}

// Each word is tested in turn; a failing word adds its symbol, else "ID =n", else "(IDGr =g,IDPrm
// =n),". For example, a word with no symbol, ID 0, group 5 and number 7 adds "(IDGr =5,IDPrm
// =7),". A failing word with ID 0 and both parts -1 adds nothing, yet still makes the result true.
bool CheckSlowSostSU(QString& text) {
    const bool ids = baseId();
    const ConsoleParamLookup look;
    bool found = false;
    QString collected;
    for (const TStructSlowSost& w : words()) {
        bool inOrder;
        if (ids)
            inOrder = w.ID != 0 && look.groupById(w.ID) != -1 && !w.compInst.isEmpty();
        else
            inOrder = look.index(w.IDGr, w.IDPrm) >= 0 && w.IDGr != -1 && w.IDPrm != -1 && !w.compInst.isEmpty();
        if (inOrder) continue;
        found = true;
        if (!w.compInst.isEmpty())
            collected += w.compInst;
        else if (w.ID != 0)
            collected += QStringLiteral("ID =") + QString::number(w.ID);
        else if (!(w.IDGr == -1 && w.IDPrm == -1))
            collected += QStringLiteral("(IDGr =") + QString::number(w.IDGr) + QStringLiteral(",IDPrm =") +
                         QString::number(w.IDPrm) + QStringLiteral("),");
    }
    // With nothing collected, text keeps what the caller put there.
    if (found && !collected.isEmpty())
        text = QStringLiteral(u"Несоответствие  в параметрах:") + QStringLiteral("\n\r") + collected;
    return found;
}

// ---------------------------------------------------------------------------

ConsoleSlowSostPage::ConsoleSlowSostPage(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : locks_(locks),
      refs_(RefTableKind::SlowSost, ConsoleRefControls{&sost_, &group_, &number_, &id_, &fullName_, &symbol_, &grNum_},
            locks, std::move(bounded)) {
    InitGridsSlowSost();
}

void ConsoleSlowSostPage::InitGridsSlowSost() {
    // Each grid keeps its header row and one cleared row below it, so there is a row to select
    // even for an empty list.
    sost_.setColCount(6);
    sost_.setRowCount(2);
    sost_.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral("ID"), QStringLiteral(u"Группа"),
                          QStringLiteral(u"В группе"), QStringLiteral(u"Симв.обозначение"),
                          QStringLiteral(u"Наименование")});
    sost_.clearRow(1);
    mask_.setColCount(4);
    mask_.setRowCount(2);
    mask_.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Маска <16>"),
                          QStringLiteral(u"Наименование состояния \"0\""),
                          QStringLiteral(u"Наименование состояния \"1\"")});
    mask_.clearRow(1);
}

void ConsoleSlowSostPage::RefrSlowSostSU() {
    const auto& list = words();
    // An empty list still gets one row, which is cleared; column 0 numbers the words from 0, as
    // the file does.
    sost_.setRowCount(std::max<int>(int(list.size()), 1) + 1);
    sost_.clearRow(1);
    const ConsoleParamLookup look;
    const bool ids = baseId();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TStructSlowSost& w = list[i];
        sost_.setRowTexts(int(i) + 1, {QString::number(i), QString::number(w.ID), QString::number(w.IDGr),
                                       QString::number(w.IDPrm), w.compInst,
                                       ids ? look.textById(w.ID) : look.text(w.IDGr, w.IDPrm)});
    }
}

void ConsoleSlowSostPage::RefrMaskGrid(int word) {
    // With no words the mask grid is left as it is.
    if (words().empty()) return;
    // A selection outside the list shows one blank row under the plain caption.
    const TStructSlowSost* w = inList(word) ? &words()[std::size_t(word)] : nullptr;
    const int rows = w ? w->CountRash : 0;
    mask_.setRowCount(std::max(rows, 1) + 1);
    for (int c = 1; c <= 3; ++c) mask_.setCell(1, c, QString());
    maskCaption_ = QStringLiteral(u"Настройки масок");
    if (!w) return;
    // The caption takes the name from column 5 of the word's row, so sost_ must already show the
    // list.
    maskCaption_ = QStringLiteral(u"Настройки масок ") + sost_.cell(word + 1, 5);
    for (int i = 0; i < rows; ++i) {
        const auto j = std::size_t(i);
        // The mask is shown as four hexadecimal digits, e.g. 255 as 00FF; a row missing from a
        // short list shows as 0 with empty texts.
        mask_.setRowTexts(i + 1, {QString::number(i), IntToHex(j < w->CombByte.size() ? w->CombByte[j] : 0, 4),
                                  j < w->CombNamSost0.size() ? w->CombNamSost0[j] : QString(),
                                  j < w->CombNamSost1.size() ? w->CombNamSost1[j] : QString()});
    }
}

void ConsoleSlowSostPage::GridToSlowSostSU() {
    // Set while buttons fill rows, so that a half-written row is never stored.
    if (locks_.grids) return;
    auto& list = words();
    // The empty row of an empty list is no word: a page visit, a check or an
    // import leaves an empty list empty.
    list.resize(std::size_t(sost_.entryRows()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        TStructSlowSost& w = list[i];
        const int r = int(i) + 1;
        // An empty cell reads as 0; one that is not a number empties the
        // word's reference.
        bool ok = true;
        // Any text that is not an integer in the 32-bit signed range makes ok false; the returned
        // value is then not used.
        const auto number = [&](int col) -> std::int64_t {
            const QString t = sost_.cell(r, col);
            if (t.isEmpty()) return 0;
            std::int64_t v = 0;
            if (!TryStrToInt64(t, v) || v < INT32_MIN || v > INT32_MAX) ok = false;
            return v;
        };
        const std::int64_t id = number(1), group = number(2), prm = number(3);
        // An ID past the file's 16 bits would become another ID: the word
        // keeps what it holds (the buttons refuse such a parameter).
        if (ok && (id < 0 || id > 0xFFFF)) continue;
        if (ok) {
            w.ID = std::uint16_t(id);
            w.IDGr = std::int32_t(group);
            w.IDPrm = std::int32_t(prm);
            w.compInst = sost_.cell(r, 4);
        } else {
            w.ID = 0;
            w.IDGr = w.IDPrm = 0;
            w.compInst.clear();
        }
    }
    // The number of words may have changed, and the names follow the words.
    RebuildNameSlowSostSU();
}

void ConsoleSlowSostPage::MaskGridToSlowSost(int word) {
    if (!inList(word)) return;
    TStructSlowSost& w = words()[std::size_t(word)];
    // The grid is given the word's row count (at least one row) before it is read back.
    mask_.setRowCount(std::max(w.CountRash, 1) + 1);
    // A word without decoding rows shows one empty row; it becomes a row only
    // when something was typed into it.
    w.CountRash = w.CountRash > 0 ? mask_.dataRows() : mask_.entryRows();
    sizeRows(w);
    for (int i = 0; i < w.CountRash; ++i) {
        const auto j = std::size_t(i);
        const QString cell = mask_.cell(i + 1, 1);
        std::uint32_t m = 0;
        // A mask that is not hexadecimal empties the row; an empty mask cell gives mask 0 and
        // keeps the row's texts.
        if (!cell.isEmpty() && !parseMask(cell, m)) {
            w.CombByte[j] = 0;
            w.CombNamSost0[j].clear();
            w.CombNamSost1[j].clear();
            continue;
        }
        // The parser reports too large a value as 0x10000, which is stored as FFFF.
        w.CombByte[j] = std::uint16_t(std::min<std::uint32_t>(m, 0xFFFF));
        w.CombNamSost0[j] = mask_.cell(i + 1, 2);
        w.CombNamSost1[j] = mask_.cell(i + 1, 3);
    }
    // The state names follow the words at once, so that what Apply writes
    // and what the languages take agree.
    RebuildNameSlowSostSU();
}

void ConsoleSlowSostPage::fillSostRow(int r, std::uint32_t id, int group, int number, const QString& sym,
                                      const QString& name) {
    sost_.setCell(r, 1, QString::number(id));
    sost_.setCell(r, 2, QString::number(group));
    sost_.setCell(r, 3, QString::number(number));
    sost_.setCell(r, 4, sym);
    sost_.setCell(r, 5, name);
}

// The row selected afterwards is the new row when one was added, otherwise the row that was
// current.
void ConsoleSlowSostPage::ButtonSaddClick() {
    int remembered = sost_.row();
    const ConsoleParamLookup look;
    const auto append = [&](auto fill) {
        locks_.grids = true;
        // When the grid shows only its placeholder (one row with column 0 empty), the new word
        // takes that row instead of a new one.
        const bool emptyRow = sost_.rowCount() == 2 && sost_.cell(1, 0).isEmpty();
        if (!emptyRow) sost_.setRowCount(sost_.rowCount() + 1);
        sost_.setRow(sost_.rowCount() - 1);
        fill(sost_.row());
        locks_.grids = false;
        remembered = sost_.rowCount() - 1;
    };
    if (baseId()) {
        const auto id = std::uint32_t(id_.value());
        if (id == 0) {
            dialogs().showMessage(QString::fromUtf16(kSlowSostIdUndefined));
            return;
        }
        // The 16-bit check runs before the duplicate test, so a parameter too large is refused
        // even when it is not taken.
        if (!slowSostIdFits(id, look.nameById(id))) return;
        if (!SlowSostHasID(id))
            append([&](int r) { fillSostRow(r, id, look.groupById(id), look.numberById(id), look.nameById(id),
                                            look.textById(id)); });
    } else {
        const int g = group_.value(), n = number_.value();
        if (!slowSostIdFits(look.id(g, n), look.name(g, n))) return;
        if (!SlowSostHasPair(g, n))
            append([&](int r) { fillSostRow(r, look.id(g, n), g, n, look.name(g, n), look.text(g, n)); });
    }
    // Runs even when the parameter was taken, so the list always matches the grid before the row
    // is reselected.
    GridToSlowSostSU();
    selectSostRow(remembered);
    StrGrid_SostClick();
}

// Row current holds word current - 1, which the "Other" tests skip; the scroll position and
// current row are put back before the grid is redrawn.
void ConsoleSlowSostPage::ButtonSEditClick() {
    if (words().empty()) return;
    const int current = sost_.row();
    const int top = sost_.topRow();
    const ConsoleParamLookup look;
    if (baseId()) {
        const auto id = std::uint32_t(id_.value());
        if (id == 0) {
            // The edit asks for an ID with kAskChooseId, while adding shows kSlowSostIdUndefined.
            dialogs().showMessage(QString::fromUtf16(kAskChooseId));
            return;
        }
        if (!slowSostIdFits(id, look.nameById(id))) return;
        if (!SlowSostHasOtherID(current - 1, id)) {
            fillSostRow(current, id, look.groupById(id), look.numberById(id), look.nameById(id), look.textById(id));
            GridToSlowSostSU();
        }
    } else {
        const int g = group_.value(), n = number_.value();
        if (!slowSostIdFits(look.id(g, n), look.name(g, n))) return;
        if (!SlowSostHasOtherPair(current - 1, g, n)) {
            fillSostRow(current, look.id(g, n), g, n, look.name(g, n), look.text(g, n));
            GridToSlowSostSU();
        }
    }
    sost_.setTopRow(top);
    sost_.setRow(current);
    RefrSlowSostSU();
    RefrSlowSostLng();
    StrGrid_SostClick();
}

void ConsoleSlowSostPage::ButtonSDelClick() {
    auto& list = words();
    if (list.empty()) return;
    const int w = selectedWord();
    // Out of range, nothing is erased, but the grids are still redrawn.
    if (inList(w)) list.erase(list.begin() + w);
    RebuildNameSlowSostSU();
    RefrSlowSostSU();
    // After the erase the same grid row shows the next word, whose rows the mask grid then shows.
    RefrMaskGrid(sost_.row() - 1);
    RefrSlowSostLng();
    StrGrid_SostClick();
}

void ConsoleSlowSostPage::ButtonSDefClick() {
    SetDefaultSlowSostSU();
    RebuildNameSlowSostSU();
    RefrSlowSostSU();
    // Row 1 is selected through selectSostRow, so the selection handler redraws the mask grid for
    // word 0.
    selectSostRow(1);
    StrGrid_SostClick();
}

QStringList ConsoleSlowSostPage::ButtonSUbdClick() {
    // With no words there is no row to update: filling the empty row would
    // make it a word at the next rebuild.
    if (words().empty()) return {};
    const int r = sost_.row();
    ParamRefSite site;
    // Named as the grid numbers its words (from 0), as the file does.
    site.section = QStringLiteral(u"слово %1").arg(r - 1);
    // The key names come from the header texts of row 0.
    site.nameKey = sost_.cell(0, 4);
    site.idKey = sost_.cell(0, 1);
    site.groupKey = sost_.cell(0, 2);
    site.numberKey = sost_.cell(0, 3);
    site.name = sost_.cell(r, 4);
    site.id = sost_.ownCellId(r, 1, 0);
    // Read as the word takes the row: an empty cell is 0.
    site.group = sost_.ownCellInt(r, 2, 0);
    site.number = sost_.ownCellInt(r, 3, 0);
    site.required = true;
    const ParamRefTable refs(model().TblParam);
    QString why;
    const int found = refs.resolveRenamed(site, sost_.cell(r, 5), why);  // a missing ID is filled in here
    // A word whose parts name different parameters, or nothing, is stale:
    // it stays as it is and is shown, and the user picks its parameter.
    if (found < 0) {
        if (why.isEmpty()) why = QStringLiteral(u"[%1]: не назван параметр").arg(site.section);
        dialogs().showMessage(staleReferencesText({why}));
        return {why};
    }
    const TParam& p = refs.param(found);
    // Same 16-bit limit as for the buttons: a parameter found with a larger ID leaves the word as
    // it was.
    if (std::uint32_t(p.ID) > 0xFFFF) {
        const QString line = QStringLiteral(u"[%1] %2: ID %3 не помещается в поле ID слова состояния (0…65535); "
                                            u"слово не изменено")
                                 .arg(site.section, p.Name)
                                 .arg(std::uint32_t(p.ID));
        dialogs().showMessage(staleReferencesText({line}));
        return {line};
    }
    // The lock keeps the cell writes from being stored or treated as a selection until the row is
    // complete.
    locks_.grids = true;
    fillSostRow(r, std::uint32_t(p.ID), p.IDGR, p.IDPRM, p.Name, p.FullName);
    locks_.grids = false;
    // What the row shows is what the word holds, and so what Apply writes.
    GridToSlowSostSU();
    RefrSlowSostSU();
    selectSostRow(r);
    StrGrid_SostClick();
    return {};
}

void ConsoleSlowSostPage::Button29Click() {
    auto& list = words();
    if (list.empty()) return;
    const int r = sost_.row();
    // Only rows 1 and 2 (words 0 and 1) have defaults, and only when the word has a symbol;
    // otherwise the list is left alone and only redrawn.
    if ((r == 1 || r == 2) && inList(r - 1) && !list[std::size_t(r - 1)].compInst.isEmpty())
        SetDefaultSlowSostMasks(r - 1);
    RebuildNameSlowSostSU();
    RefrSlowSostSU();
    RefrMaskGrid(selectedWord());
    selectSostRow(1);
    StrGrid_SostClick();
    // Row 1 is selected above, so word 0's mask grid is read back into it and redrawn.
    MaskGridToSlowSost(0);
    RefrMaskGrid(0);
}

void ConsoleSlowSostPage::Button31Click() {
    const int word = selectedWord();
    if (!inList(word)) return;
    TStructSlowSost& w = words()[std::size_t(word)];
    // The empty row a word without decoding rows shows is not one of them:
    // the first "Добавить" gives the word one row.
    w.CountRash = (w.CountRash > 0 ? mask_.dataRows() : mask_.entryRows()) + 1;
    // One header row plus one row per decoding row, so the new last row appears empty before it is
    // read back.
    mask_.setRowCount(w.CountRash + 1);
    sizeRows(w);
    // The grid is read back into the word, then both grids are redrawn from the list.
    MaskGridToSlowSost(word);
    RefrSlowSostSU();
    RefrMaskGrid(word);
}

void ConsoleSlowSostPage::Button32Click() {
    const int word = selectedWord();
    if (!inList(word)) return;
    TStructSlowSost& w = words()[std::size_t(word)];
    if (w.CountRash <= 0) return;
    const int row = mask_.row() - 1;
    if (row >= 0 && row < w.CountRash) {
        // sizeRows first makes each state list hold CountRash entries, so the erase at row is
        // within every list.
        sizeRows(w);
        w.CombByte.erase(w.CombByte.begin() + row);
        w.CombNamSost0.erase(w.CombNamSost0.begin() + row);
        w.CombNamSost1.erase(w.CombNamSost1.begin() + row);
        --w.CountRash;
    }
    RefrSlowSostSU();
    RefrMaskGrid(word);
    // The grid was redrawn from the shortened word, and is then stored back into it.
    MaskGridToSlowSost(word);
}

void ConsoleSlowSostPage::StrGrid_SostClick() {
    // The reference controls follow the row first, then the mask grid shows the word of that row.
    refs_.RowClick();
    RefrMaskGrid(sost_.row() - 1);
}

void ConsoleSlowSostPage::StrGrid_SostSelectCell() {
    // A selection made while rows are filled from code is ignored.
    if (locks_.grids) return;
    refs_.RowSelect();
    RefrSlowSostSU();
    if (sost_.row() > 0) RefrMaskGrid(sost_.row() - 1);
}

void ConsoleSlowSostPage::selectSostRow(int row) {
    sost_.setRow(row);
    StrGrid_SostSelectCell();
}

bool ConsoleSlowSostPage::StrGrid_RashSostKeyPress(int col, QChar key) const {
    // Only column 1, the mask, filters keys; the name columns take any key.
    return col != 1 || slowSostMaskKey(key);
}

void ConsoleSlowSostPage::StrGrid_RashSostSetEditText(int row, int col, const QString& text) {
    mask_.setCell(row, col, text);
    const int r = mask_.row();
    std::uint32_t m = 0;
    // The check is made on the current row's mask, so typing "1FFFF" leaves "FFFF" in the cell.
    if (parseMask(mask_.cell(r, 1), m) && m > 0xFFFF) mask_.setCell(r, 1, QStringLiteral("FFFF"));
    // Each edit is stored into the selected word at once, which also rebuilds the names.
    MaskGridToSlowSost(selectedWord());
}

void ConsoleSlowSostPage::SubPageEntered() {
    // The row click comes first, so the references and the mask grid follow the row before the
    // word table is stored into the list.
    StrGrid_SostClick();
    GridToSlowSostSU();
}

}  // namespace movra
