/*
 * Keeps the electricity meter's sub-tables in MassPrmElectr_z in step with their grids, one slot
 * per data row below the header. An edit is read back into the same fixed slots, without adding or
 * removing any. ConsoleElectrPage binds one sub-table to its grid, spins and labels through a
 * ConsoleRefPage, whose writeRow and refill hooks call GridToPrmElectr and RefrPrmElectrGrid. The
 * journal flags in GurnalElectr are read and set by index.
 */
#include "console/console_electr.h"

#include "core/console_tables.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

// Gives null for an index outside MassPrmElectr_z, so callers test the pointer instead of
// repeating the range check.
TMasPrmDop_type* subTable(int k) {
    auto& all = consoleTables().MassPrmElectr_z;
    return k >= 0 && k < int(all.size()) ? &all[std::size_t(k)] : nullptr;
}

}  // namespace

void InitGridPrmDop(ConsoleGridModel& grid) {
    grid.setColCount(6);
    grid.setRowCount(2);
    grid.setRowTexts(0, {QStringLiteral(u"№"), QStringLiteral(u"Назначение Prm"), QStringLiteral(u"Наименование Prm"),
                         QStringLiteral("Gr Prm"), QStringLiteral("InGr Prm"), QStringLiteral("Sym Prm")});
    grid.clearRow(1);
}

void RefrPrmElectrGrid(int k, ConsoleGridModel& grid) {
    const TMasPrmDop_type* t = subTable(k);
    const int n = t ? int(t->size()) : 0;
    // At least one data row stays below the header: three slots give 4 rows, and no slots give 2
    // rows with row 1 cleared.
    grid.setRowCount(std::max(n, 1) + 1);
    if (n == 0) grid.clearRow(1);
    for (int i = 0; i < n; ++i) {
        const TPrmDop_type& s = (*t)[std::size_t(i)];
        // Group and number as stored: a slot nobody assigned keeps its value
        // through a rebuild from the grid.
        grid.setRowTexts(i + 1, {QString::number(i), s.NameSearchPrm, s.Name, QString::number(s.Gr),
                                 QString::number(s.InGr), s.Sym});
    }
}

void GridToPrmElectr(int k, const ConsoleGridModel& grid) {
    TMasPrmDop_type* t = subTable(k);
    if (!t) return;
    // The slots are fixed: rows beyond them (the empty row of an empty
    // sub-table) add nothing.
    for (int i = 0; i < int(t->size()) && i + 1 < grid.rowCount(); ++i) {
        TPrmDop_type& s = (*t)[std::size_t(i)];
        const int r = i + 1;
        std::int32_t g = 0, n = 0;
        const bool numbers = TryStrToInt(grid.cell(r, 3), g) && TryStrToInt(grid.cell(r, 4), n);
        s.Gr = numbers ? g : 0;
        s.InGr = numbers ? n : 0;
        s.Name = numbers ? grid.cell(r, 2) : QString();
        s.Sym = numbers ? grid.cell(r, 5) : QString();
    }
}

bool gurnalElectr(int k) {
    const auto& f = consoleTables().GurnalElectr;
    return k >= 0 && k < int(f.size()) && f[std::size_t(k)];
}

void setGurnalElectr(int k, bool on) {
    auto& f = consoleTables().GurnalElectr;
    if (k >= 0 && k < int(f.size())) f[std::size_t(k)] = on;
}

// grid_, the spins and the labels are declared before refs_, so they are constructed before refs_
// receives their addresses.
ConsoleElectrPage::ConsoleElectrPage(int k, ConsoleFillingFlags& locks, std::function<bool()> bounded)
    : k_(k),
      grid_(6, 2),
      refs_(RefTableKind::PairList, {&grid_, &group_, &number_, nullptr, &fullName_, &symbol_, nullptr, nullptr},
            locks, std::move(bounded), 1) {
    InitGridPrmDop(grid_);
    // Both hooks capture this, so a copied or moved page would still act on the original's grid.
    refs_.writeRow = [this](int) { GridToPrmElectr(k_, grid_); };
    refs_.refill = [this] { RefrPrmElectrGrid(k_, grid_); };
}

void ConsoleElectrPage::Refresh() {
    RefrPrmElectrGrid(k_, grid_);
    const TMasPrmDop_type* t = subTable(k_);
    // Data row 1 holds slot 0. The header row gives -1, and a row past the slots also falls to the
    // cleared branch.
    const int slot = grid_.row() - 1;
    if (t && slot >= 0 && slot < int(t->size())) {
        const TPrmDop_type& s = (*t)[std::size_t(slot)];
        group_.setValue(s.Gr);
        number_.setValue(s.InGr);
        fullName_ = s.Name;
        symbol_ = s.Sym;
    } else {
        group_.setValue(0);
        number_.setValue(0);
        fullName_.clear();
        symbol_.clear();
    }
}

bool ConsoleElectrPage::Edit() {
    if (!grid_.hasCurrentRow()) return false;
    const int r = grid_.row();
    if (!refs_.SetPrmRow()) return false;
    // The row taken before the write is selected again, so RowClickToSpins fills the spins from
    // the slot just edited.
    grid_.setRow(r);
    refs_.RowClickToSpins();
    return true;
}

}  // namespace movra
