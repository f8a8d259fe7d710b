#pragma once
// The electricity meter of the console software: six sub-tables of slots with
// a fixed purpose each, one grid per sub-page, the "Редактировать" of a slot
// and the journal flags of the sub-pages.
#include <QString>

#include <array>
#include <memory>

#include "console/console_refs.h"

namespace movra {

constexpr int kElectrPageCount = 6;

// A pair-list grid with its slot's purpose: "№", "Назначение Prm",
// "Наименование Prm", "Gr Prm", "InGr Prm", "Sym Prm" and one empty data row.
void InitGridPrmDop(ConsoleGridModel& grid);

// Sub-table k into its grid, one row per slot numbered from 0; an empty
// sub-table leaves one empty data row.
void RefrPrmElectrGrid(int k, ConsoleGridModel& grid);
// Sub-table k from its grid, data row i giving slot i - 1. The slot count and
// the purposes stay; a row whose group or number is not a number gives 0, 0
// and empty names.
void GridToPrmElectr(int k, const ConsoleGridModel& grid);

// Journal flag k ("Просмотр в журнале эектроенергии"); an index outside the
// flags is ignored.
bool gurnalElectr(int k);
void setGurnalElectr(int k, bool on);

// Whether sub-page k's journal box is shown: not on "Уставки" and "Данные".
constexpr bool electrJournalBoxShown(int k) { return k >= 2; }

// One sub-page's controls and its operations.
class ConsoleElectrPage {
public:
    ConsoleElectrPage(int k, ConsoleFillingFlags& locks, std::function<bool()> bounded);

    int index() const { return k_; }
    ConsoleGridModel& grid() { return grid_; }
    ConsoleRefPage& refs() { return refs_; }
    ConsoleSpin& groupSpin() { return group_; }
    ConsoleSpin& numberSpin() { return number_; }
    const QString& fullName() const { return fullName_; }
    const QString& symbol() const { return symbol_; }

    // RefrPrmElectrPage: the grid from the sub-table, then the spins and
    // labels from the slot of the grid's current row (0, 0 and empty labels
    // for an empty sub-table).
    void Refresh();
    // "Редактировать": false when no row is selected.
    bool Edit();

private:
    int k_;
    ConsoleGridModel grid_;
    ConsoleSpin group_{0, 99}, number_{0, 99};
    QString fullName_, symbol_;
    ConsoleRefPage refs_;
};

}  // namespace movra
