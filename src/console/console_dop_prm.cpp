/*
 * Fills and reads the console parameter grids. Row 0 holds the column heads, and grid row r
 * mirrors table record r - 1. The Init functions set the heads and leave one blank data row. The
 * Refr functions grow the grid and write every record. The GridRowTo functions parse one row back
 * into its record and refuse it when a number cell does not parse. The journal grids carry an
 * eighth column for the column name, and writing an alarm-journal row also rebuilds the console's
 * journal heads.
 */
#include "console/console_dop_prm.h"

#include "console/console_events.h"
#include "core/console_tables.h"
#include "platform/dialogs.h"

namespace movra {

// A function-local static, so every caller shares the one hook set, made on the first call.
DopPrmWorkbookHooks& dopPrmWorkbookHooks() {
    static DopPrmWorkbookHooks h;
    return h;
}

HookList hookList(const DopPrmWorkbookHooks& h) {
    // Installed by the office layer at start-up.
    return {requiredHook("exportWorkbook", h.exportWorkbook), requiredHook("importWorkbook", h.importWorkbook)};
}

namespace {

// The heads of row 0: seven names, and an eighth for the journal column name.
QStringList heads(bool withColumn) {
    QStringList h = {QStringLiteral(u"№"),  QStringLiteral(u"Назначение"), QStringLiteral(u"Cимв.обозн."),
                     QStringLiteral("ID"),  QStringLiteral(u"Группа"),     QStringLiteral(u"В группе"),
                     QStringLiteral(u"Наименование")};
    if (withColumn) h.append(QStringLiteral(u"Наим.столбца"));
    return h;
}

void initGrid(ConsoleGridModel& grid, bool withColumn) {
    grid.setColCount(withColumn ? 8 : 7);
    grid.setRowCount(2);
    grid.setRowTexts(0, heads(withColumn));
    // After this the grid has the head row and one empty data row for the Refr functions to grow
    // from.
    grid.clearRow(1);
}

// Column 0 shows the grid row number r, not p.ID. Filling rows in rising order from 1 grows the
// grid by one row each time.
void fillRow(ConsoleGridModel& grid, int r, const TDopPrmSPOZur07& p) {
    if (grid.rowCount() <= r) grid.setRowCount(r + 1);
    grid.setRowTexts(r, {QString::number(r), p.NameSearchPrm, p.NameSym, QString::number(p.ID), refCellText(p.InGrp),
                         refCellText(p.InOfGrp), p.NamePrm});
}

// The row into p, or nothing when a number cell holds no number (the user is
// told which, and the table keeps the row it had).
bool readRow(const ConsoleGridModel& grid, int r, TDopPrmSPOZur07& p) {
    std::uint32_t id = 0;
    std::int32_t group = -1, inGroup = -1;
    // bad is the first column that fails, checked in the order 3, 4, 5, or 0 when all parse. For
    // example, ID "12" with group "x" gives bad = 4 and a message about cell (r, 4). Nothing is
    // written to p before all three pass, so a refused row leaves the record whole.
    const int bad = !grid.idCellValue(r, 3, id) ? 3 : !grid.refCellValue(r, 4, group) ? 4 : !grid.refCellValue(r, 5, inGroup) ? 5 : 0;
    if (bad) {
        dialogs().showMessage(grid.refusedCellText(r, bad));
        return false;
    }
    p.NameSearchPrm = grid.cell(r, 1);
    p.NameSym = grid.cell(r, 2);
    p.ID = id;
    p.InGrp = group;
    p.InOfGrp = inGroup;
    p.NamePrm = grid.cell(r, 6);
    return true;
}

template <std::size_t N>
void fillJournal(ConsoleGridModel& grid, const std::array<TPrmGrnSPOZur07, N>& rows) {
    // Grid row r takes rows[r - 1]; with N = 4 the rows are 1..4.
    for (int r = 1; r <= int(N); ++r) {
        const TPrmGrnSPOZur07& p = rows[std::size_t(r - 1)];
        fillRow(grid, r, p);
        grid.setCell(r, 7, p.NameColumn);
    }
}

template <std::size_t N>
bool readJournal(const ConsoleGridModel& grid, int r, std::array<TPrmGrnSPOZur07, N>& rows) {
    // Row 0 is the head row. It and any row past N are refused silently, with no message.
    if (r < 1 || r > int(N)) return false;
    TPrmGrnSPOZur07& p = rows[std::size_t(r - 1)];
    if (!readRow(grid, r, p)) return false;
    p.NameColumn = grid.cell(r, 7);
    return true;
}

}  // namespace

void InitGridDopPrm(ConsoleGridModel& grid) { initGrid(grid, false); }
void InitGridErrG(ConsoleGridModel& grid) { initGrid(grid, true); }
void InitGridPuskG(ConsoleGridModel& grid) { initGrid(grid, true); }

void RefrDopPrmSPO(ConsoleGridModel& grid) {
    const auto& rows = consoleTables().DopPrmSPOZur07;
    for (int r = 1; r <= kDopPrmCount; ++r) fillRow(grid, r, rows[std::size_t(r - 1)]);
}

void RefrErrGPrm(ConsoleGridModel& grid) { fillJournal(grid, consoleTables().ErrGPrmSPOZur07); }
void RefrPuskGPrm(ConsoleGridModel& grid) { fillJournal(grid, consoleTables().PuskGPrmSPOZur07); }

bool GridRowToDopPrm(const ConsoleGridModel& grid, int row) {
    if (row < 1 || row > kDopPrmCount) return false;
    return readRow(grid, row, consoleTables().DopPrmSPOZur07[std::size_t(row - 1)]);
}

bool GridRowToErrG(const ConsoleGridModel& grid, int row) {
    if (!readJournal(grid, row, consoleTables().ErrGPrmSPOZur07)) return false;
    // The alarm-journal columns are journal heads: the console shows the new
    // name at once, in every language.
    PrepareHeadTable(0);
    RefrHeadTableLng();
    RefrFiltrLng();
    return true;
}

// Unlike the alarm journal, a start-journal row rebuilds no heads.
bool GridRowToPuskG(const ConsoleGridModel& grid, int row) { return readJournal(grid, row, consoleTables().PuskGPrmSPOZur07); }

QString FindColumnNameBySym(const QString& sym) {
    // Compares Sym exactly, case included, and returns the NamCool of the first hit.
    for (const TTrend_type& e : consoleTables().MassTrend_type)
        for (const TPrm_type& p : e.MassAdrPrm)
            if (p.Sym == sym) return p.NamCool;
    return {};
}

}  // namespace movra
