/*
 * Keeps the console's XML journal list, MassPrmXML_Mass, and the page that edits it through a
 * six-column grid plus spins and text fields. An edit is written into the grid first and reaches
 * the list only through GridToPrmXML. RefrPrmXML then rewrites every row from the list and the
 * controls are reloaded, so data row r always stands for list entry r - 1. The file also holds the
 * run-long auto-adaptation and dynamogram records and the grid set-up and event-ID list of the
 * auto-adaptation page.
 */
#include "console/console_xml.h"

#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"

namespace movra {

const char16_t* const kAskXmlName = u"Введите символьное обозначение параметра для файла XML!";
const char16_t* const kAlreadyChosen = u"Параметр уже выбран!";

namespace {

TMasPrmDop_type& xmlList() { return consoleTables().MassPrmXML_Mass; }

}  // namespace

void InitGridPrmXML(ConsoleGridModel& grid) {
    grid.setColCount(6);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Наименование Prm"), QStringLiteral("Gr Prm"),
                         QStringLiteral("InGr Prm"), QStringLiteral("Sym Prm"), QStringLiteral(u"Наим. Prm для XML")});
    grid.clearRow(1);
}

void RefrPrmXML(ConsoleGridModel& grid) {
    const TMasPrmDop_type& list = xmlList();
    const int n = int(list.size());
    // There is always at least one data row below the header: an empty list shows one cleared row,
    // and a list of three fills rows 1 to 3.
    grid.setRowCount(std::max(n, 1) + 1);
    if (n == 0) grid.clearRow(1);
    for (int i = 0; i < n; ++i) {
        const TPrmDop_type& e = list[std::size_t(i)];
        grid.setRowTexts(i + 1, {QString::number(i), e.Name, QString::number(e.Gr), QString::number(e.InGr), e.Sym,
                                 e.NameSearchPrm});
    }
}

void GridToPrmXML(const ConsoleGridModel& grid) {
    TMasPrmDop_type list;
    // The empty row of an empty list is no entry.
    for (int r = 1; r <= grid.entryRows(); ++r) {
        TPrmDop_type e;
        std::int32_t g = 0, n = 0;
        // Both the group and the number cells must parse. A row that fails still becomes an entry,
        // at 0/0 with empty texts, so every row read gives exactly one entry.
        if (TryStrToInt(grid.cell(r, 2), g) && TryStrToInt(grid.cell(r, 3), n)) {
            e.Gr = g;
            e.InGr = n;
            e.Name = grid.cell(r, 1);
            e.Sym = grid.cell(r, 4);
            e.NameSearchPrm = grid.cell(r, 5);
        } else {
            e.Gr = 0;
            e.InGr = 0;
        }
        list.push_back(e);
    }
    // The list is replaced as a whole, so a row missing from the grid is gone from the list too.
    xmlList() = std::move(list);
}

// ---------------------------------------------------------------------------

ConsoleXmlPage::ConsoleXmlPage(ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : locks_(locks),
      grid_(6, 2),
      // The XML grid is a pair list without a purpose column.
      refs_(RefTableKind::PairList, {&grid_, &group_, &number_, nullptr, &fullName_, &symbol_, nullptr, nullptr},
            locks, std::move(bounded), 0) {
    InitGridPrmXML(grid_);
}

// A header row or no row gives index -1, which lands in the clearing branch.
void ConsoleXmlPage::ShowPrmXMLEntry(int index) {
    const TMasPrmDop_type& list = xmlList();
    if (index < 0 || index >= int(list.size())) {
        group_.setValue(0);
        number_.setValue(0);
        fullName_.clear();
        symbol_.clear();
        xmlName_.clear();
        return;
    }
    const TPrmDop_type e = list[std::size_t(index)];
    group_.setValue(e.Gr);
    number_.setValue(e.InGr);
    fullName_ = e.Name;
    symbol_ = e.Sym;
    xmlName_ = e.NameSearchPrm;
}

void ConsoleXmlPage::Refresh() {
    RefrPrmXML(grid_);
    ShowPrmXMLEntry(grid_.row() - 1);
}

bool ConsoleXmlPage::taken(int except) const {
    const TMasPrmDop_type& list = xmlList();
    for (int i = 0; i < int(list.size()); ++i) {
        if (i == except) continue;
        const TPrmDop_type& e = list[std::size_t(i)];
        // Either match is enough. With entry 0 at 5/3 named "Ua", the spins at 5/3 are refused
        // whatever the name, and the name "Ua" is refused at any pair.
        if ((e.Gr == group_.value() && e.InGr == number_.value()) || e.NameSearchPrm == xmlName_) return true;
    }
    return false;
}

void ConsoleXmlPage::writeRow(int r) {
    const int g = group_.value();
    const int n = number_.value();
    // The symbol column comes from the parameter lookup for the spins' current pair, not from the
    // symbol field. The first column is r - 1, the same numbering RefrPrmXML uses.
    grid_.setRowTexts(r, {QString::number(r - 1), fullName_, QString::number(g), QString::number(n),
                          ConsoleParamLookup().name(g, n), xmlName_});
}

void ConsoleXmlPage::reselect(int r) {
    // Grid to list, then list back to grid: the row just written becomes an entry and every row is
    // renumbered. RowSelect then reloads the controls from it.
    GridToPrmXML(grid_);
    RefrPrmXML(grid_);
    grid_.setRow(r);
    ShowPrmXMLEntry(r - 1);
    RowSelect();
}

bool ConsoleXmlPage::Add() {
    if (xmlName_.isEmpty()) {
        dialogs().showMessage(QString::fromUtf16(kAskXmlName));
        return false;
    }
    if (taken(-1)) {
        dialogs().showMessage(QString::fromUtf16(kAlreadyChosen));
        return false;
    }
    const int n = int(xmlList().size());
    // An empty list's grid keeps one empty data row: the new entry takes it.
    const int r = n + 1;
    // With n entries the grid already has n + 1 rows, so it grows only when there was an entry.
    // For example, with n = 2 the new row is 3 and the row count becomes 4.
    if (n > 0) grid_.setRowCount(r + 1);
    writeRow(r);
    // While the lock is set, any RowSelect during the row change returns at once and leaves the
    // controls as they are.
    locks_.grids = true;
    grid_.setRow(r);
    locks_.grids = false;
    reselect(r);
    return true;
}

bool ConsoleXmlPage::Edit() {
    // Only an entry can be edited: the empty row of an empty list is none.
    if (!grid_.hasCurrentRow() || grid_.row() - 1 >= int(xmlList().size())) return false;
    const int r = grid_.row();
    // taken skips the edited entry itself, so an entry may keep its own pair or XML name.
    if (taken(r - 1)) {
        dialogs().showMessage(QString::fromUtf16(kAlreadyChosen));
        return false;
    }
    writeRow(r);
    reselect(r);
    return true;
}

bool ConsoleXmlPage::Delete() {
    TMasPrmDop_type& list = xmlList();
    if (list.empty() || !grid_.hasCurrentRow()) return false;
    const int r = grid_.row();
    const int last = int(list.size());
    if (r - 1 >= last) return false;
    // The entry is removed from the list directly, not through the grid; the grid is then rebuilt
    // from the list.
    list.erase(list.begin() + (r - 1));
    RefrPrmXML(grid_);
    // Up one row from the middle, else to the last row.
    grid_.setRow(r > 1 && r < last ? r - 1 : grid_.rowCount() - 1);
    ShowPrmXMLEntry(grid_.row() - 1);
    // RowClick reloads the spins and the full name from the new current row. The symbol and XML
    // name keep what ShowPrmXMLEntry set.
    RowClick();
    return true;
}

void ConsoleXmlPage::RowClick() {
    if (!grid_.hasCurrentRow()) return;
    const int r = grid_.row();
    group_.setValue(grid_.ownCellInt(r, 2, 0));
    number_.setValue(grid_.ownCellInt(r, 3, 0));
    // The full name is looked up from the pair, not taken from the grid's name column; a cell that
    // does not parse is read as the fallback 0.
    fullName_ = ConsoleParamLookup().text(grid_.ownCellInt(r, 2, 0), grid_.ownCellInt(r, 3, 0));
    // Lets the reference page follow the number spin just set.
    refs_.InGrSpinChanged();
}

void ConsoleXmlPage::RowSelect() {
    // Does nothing while the grids are being filled or when no row is current.
    if (locks_.grids || !grid_.hasCurrentRow()) return;
    const int r = grid_.row();
    group_.setValue(grid_.ownCellInt(r, 2, 0));
    number_.setValue(grid_.ownCellInt(r, 3, 0));
    fullName_ = ConsoleParamLookup().text(grid_.ownCellInt(r, 2, 0), grid_.ownCellInt(r, 3, 0));
    symbol_ = grid_.cell(r, 4);
    xmlName_ = grid_.cell(r, 5);
}

// ---------------------------------------------------------------------------

TAutoadapt_type& autoadapt() {
    // Function-local statics: one record each, starting from their member defaults.
    static TAutoadapt_type a;
    return a;
}

TDinamogr_type& dinamogr() {
    static TDinamogr_type d;
    return d;
}

void InitGridAutoAEvents(ConsoleGridModel& grid) {
    grid.setColCount(3);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Наименование тренда"), QStringLiteral(u"ID тренда")});
    grid.clearRow(1);
}

void InitGridAutoAPrm(ConsoleGridModel& grid) {
    grid.setColCount(5);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Наименование Prm"), QStringLiteral("Gr Prm"),
                         QStringLiteral("InGr Prm"), QStringLiteral("Sym Prm")});
    grid.clearRow(1);
}

QStringList FillAutoAEventList() {
    QStringList ids;
    for (const TTrend_type& e : consoleTables().MassTrend_type) {
        // Only events of these kinds with a non-empty MassAdrPrm contribute their ID, as decimal
        // text.
        const bool kind = e.Typ == 8 || e.Typ == 9 || e.Typ == 10 || e.Typ == 11 || e.Typ == 13;
        if (kind && !e.MassAdrPrm.empty()) ids << QString::number(e.ID);
    }
    return ids;
}

}  // namespace movra
