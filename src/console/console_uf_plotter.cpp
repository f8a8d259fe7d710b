/*
 * Keeps the U/f point rows and the recorder pairs of the console tables in step with their grids.
 * Init functions give blank purposes and names their fixed texts and lay out empty grids; the Refr
 * functions write every record into its grid row; the GridRowTo functions read one edited row
 * back. Row 0 of each grid is the header, so grid row r always shows record r − 1. A recorder pair
 * is split over two grids, one for the parameter half and one for the setpoint half, and both
 * share the same row number.
 */
#include "console/console_uf_plotter.h"

#include "core/console_tables.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Indexed by recorder pair 0..kPlotterCount-1; plotterPrmPurpose is the only reader and checks the
// range first.
const char16_t* const kPlotPrm[kPlotterCount] = {u"Полный ток ПЭД", u"Активный ток ПЭД", u"Ток ПЭД фазы А",
                                                 u"Ток ПЭД фазы В", u"Ток ПЭД фазы С"};

// The grid gets one column per heading and rows + 1 rows. Row 0 holds the headings and rows
// 1..rows are cleared, so text left from an earlier project does not show.
void initGrid(ConsoleGridModel& grid, int rows, const QStringList& heads) {
    grid.setColCount(int(heads.size()));
    grid.setRowCount(rows + 1);
    grid.setRowTexts(0, heads);
    for (int r = 1; r <= rows; ++r) grid.clearRow(r);
}

// The two recorder grids differ only in the suffix ("Prm" or "Ust") added to the purpose, name,
// group, in-group and symbol headings. That keeps the halves apart when both grids are on screen.
QStringList plotHeads(const QString& half) {
    return {QStringLiteral(u"№"),        QStringLiteral(u"Назначение ") + half,
            QStringLiteral(u"Наименование ") + half, QStringLiteral("ID"),
            QStringLiteral("Gr ") + half, QStringLiteral("InGr ") + half,
            QStringLiteral("Sym ") + half};
}

// A reference row as the U/f and recorder grids show it: number, purpose,
// name, ID, group, number in the group and symbol.
QStringList refRowTexts(int r, const QString& purpose, const QString& name, std::uint32_t id, std::int32_t group,
                        std::int32_t inGroup, const QString& sym) {
    // Column positions 0..6 here must match the columns readRefRow reads back (2 for name, 3 for
    // ID, 4 and 5 for group and number, 6 for symbol). Moving a column in one place means moving
    // it in the other.
    return {QString::number(r), purpose, name, QString::number(id), refCellText(group), refCellText(inGroup), sym};
}

// The same row read back, from the name column on. A number cell that holds
// no number leaves the record as it was and the user is told which.
struct RefRow {
    QString name, sym;
    std::uint32_t id = 0;
    std::int32_t group = -1, inGroup = -1;
};
// The number cells are checked in column order 3, 4, 5, and bad holds the first that fails, so
// only that one cell is reported. Name and symbol are filled only after all three numbers are
// read. On failure the caller stores nothing.
bool readRefRow(const ConsoleGridModel& grid, int r, RefRow& row) {
    const int bad = !grid.idCellValue(r, 3, row.id) ? 3 : !grid.refCellValue(r, 4, row.group) ? 4
                    : !grid.refCellValue(r, 5, row.inGroup) ? 5 : 0;
    if (bad) {
        dialogs().showMessage(grid.refusedCellText(r, bad));
        return false;
    }
    row.name = grid.cell(r, 2);
    row.sym = grid.cell(r, 6);
    return true;
}
void storeRefRow(const RefRow& row, QString& name, std::uint32_t& id, std::int32_t& group, std::int32_t& inGroup,
                 QString& sym) {
    name = row.name;
    id = row.id;
    group = row.group;
    inGroup = row.inGroup;
    sym = row.sym;
}

}  // namespace

// Any pair outside 0..kPlotterCount-1 gets an empty text rather than an out-of-range read.
QString plotterPrmPurpose(int pair) {
    return pair >= 0 && pair < kPlotterCount ? QString::fromUtf16(kPlotPrm[pair]) : QString();
}
QString plotterUstPurpose() { return QStringLiteral(u"Ном. ток двиг"); }

void InitNamesPrmUF() {
    auto& uf = consoleTables().PrmUF_SPOZur07;
    const auto fill = [](QString& name, QString text) {
        if (name.isEmpty()) name = std::move(text);
    };
    // Record i gets frequency point i + 1 and record i + 4 gets voltage point i + 1. For example,
    // i = 2 names records 2 and 6 after point 3. A purpose already set is kept.
    for (int i = 0; i < 4; ++i) {
        fill(uf[std::size_t(i)].NameSearchPrm, QStringLiteral(u"Частота точки ") + QString::number(i + 1));
        fill(uf[std::size_t(i + 4)].NameSearchPrm, QStringLiteral(u"Напряжение точки ") + QString::number(i + 1));
    }
}

void InitNamesPlotter() {
    auto& plot = consoleTables().MassPlotter;
    for (int i = 0; i < kPlotterCount; ++i) {
        TPlotter07& p = plot[std::size_t(i)];
        if (p.NamePar.isEmpty()) p.NamePar = plotterPrmPurpose(i);
        if (p.NameUst.isEmpty()) p.NameUst = plotterUstPurpose();
    }
}

void InitGridPrmUF(ConsoleGridModel& grid) {
    initGrid(grid, kPrmUFCount,
             {QStringLiteral(u"№"), QStringLiteral(u"Назначение"), QStringLiteral(u"Наименование"),
              QStringLiteral("ID"), QStringLiteral(u"Группа"), QStringLiteral(u"В группе"),
              QStringLiteral(u"Cимв.обозн.")});
}

void InitGridPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust) {
    initGrid(prm, kPlotterCount, plotHeads(QStringLiteral("Prm")));
    initGrid(ust, kPlotterCount, plotHeads(QStringLiteral("Ust")));
}

void RefrPrmUF(ConsoleGridModel& grid) {
    const auto& uf = consoleTables().PrmUF_SPOZur07;
    // The grid is grown when it is too short for the header plus every record, but it is never
    // shrunk.
    if (grid.rowCount() <= kPrmUFCount) grid.setRowCount(kPrmUFCount + 1);
    for (int r = 1; r <= kPrmUFCount; ++r) {
        const TPrmGrnSPOZur07& p = uf[std::size_t(r - 1)];
        grid.setRowTexts(r, refRowTexts(r, p.NameSearchPrm, p.NamePrm, p.ID, p.InGrp, p.InOfGrp, p.NameSym));
    }
}

void RefrPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust) {
    const auto& plot = consoleTables().MassPlotter;
    for (ConsoleGridModel* g : {&prm, &ust})
        if (g->rowCount() <= kPlotterCount) g->setRowCount(kPlotterCount + 1);
    for (int r = 1; r <= kPlotterCount; ++r) {
        const TPlotter07& p = plot[std::size_t(r - 1)];
        prm.setRowTexts(r, refRowTexts(r, plotterPrmPurpose(r - 1), p.NamePar, p.IDprm, p.InGrpPrm, p.InOfGrpPrm,
                                       p.SymNamePar));
        ust.setRowTexts(r, refRowTexts(r, plotterUstPurpose(), p.NameUst, p.IDust, p.InGrpUst, p.InOfGrpUst,
                                       p.SymNameUst));
    }
}

bool GridRowToPrmUF(const ConsoleGridModel& grid, int r) {
    if (r < 1 || r > kPrmUFCount) return false;
    RefRow row;
    if (!readRefRow(grid, r, row)) return false;
    TPrmGrnSPOZur07& p = consoleTables().PrmUF_SPOZur07[std::size_t(r - 1)];
    // Unlike a recorder row, a U/f row keeps its purpose column as edited text, so column 1 is
    // written back too.
    p.NameSearchPrm = grid.cell(r, 1);
    storeRefRow(row, p.NamePrm, p.ID, p.InGrp, p.InOfGrp, p.NameSym);
    return true;
}

bool GridRowToPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust, int r) {
    if (r < 1 || r > kPlotterCount) return false;
    RefRow a, b;
    // Both halves are read before either is stored, so a bad cell in either half leaves the whole
    // pair unchanged. Because of short-circuiting, a bad parameter half stops the setpoint half
    // from being read, and the user sees one message.
    if (!readRefRow(prm, r, a) || !readRefRow(ust, r, b)) return false;
    TPlotter07& p = consoleTables().MassPlotter[std::size_t(r - 1)];
    storeRefRow(a, p.NamePar, p.IDprm, p.InGrpPrm, p.InOfGrpPrm, p.SymNamePar);
    storeRefRow(b, p.NameUst, p.IDust, p.InGrpUst, p.InOfGrpUst, p.SymNameUst);
    // Both grids are refilled from the records, so they show what was stored.
    RefrPlotter(prm, ust);
    return true;
}

}  // namespace movra
