#include "console/console_uf_plotter.h"

#include "core/console_tables.h"

namespace movra {

namespace {

const char16_t* const kPlotPrm[kPlotterCount] = {u"Полный ток ПЭД", u"Активный ток ПЭД", u"Ток ПЭД фазы А",
                                                 u"Ток ПЭД фазы В", u"Ток ПЭД фазы С"};

void initGrid(ConsoleGridModel& grid, int rows, const QStringList& heads) {
    grid.setColCount(int(heads.size()));
    grid.setRowCount(rows + 1);
    grid.setRowTexts(0, heads);
    for (int r = 1; r <= rows; ++r) grid.clearRow(r);
}

QStringList plotHeads(const QString& half) {
    return {QStringLiteral(u"№"),        QStringLiteral(u"Назначение ") + half,
            QStringLiteral(u"Наименование ") + half, QStringLiteral("ID"),
            QStringLiteral("Gr ") + half, QStringLiteral("InGr ") + half,
            QStringLiteral("Sym ") + half};
}

}  // namespace

QString plotterPrmPurpose(int pair) {
    return pair >= 0 && pair < kPlotterCount ? QString::fromUtf16(kPlotPrm[pair]) : QString();
}
QString plotterUstPurpose() { return QStringLiteral(u"Ном. ток двиг"); }

void InitNamesPrmUF() {
    auto& uf = consoleTables().PrmUF_SPOZur07;
    for (int i = 0; i < 4; ++i) {
        uf[std::size_t(i)].NameSearchPrm = QStringLiteral(u"Частота точки ") + QString::number(i + 1);
        uf[std::size_t(i + 4)].NameSearchPrm = QStringLiteral(u"Напряжение точки ") + QString::number(i + 1);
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
    if (grid.rowCount() <= kPrmUFCount) grid.setRowCount(kPrmUFCount + 1);
    for (int r = 1; r <= kPrmUFCount; ++r) {
        const TPrmGrnSPOZur07& p = uf[std::size_t(r - 1)];
        grid.setRowTexts(r, {QString::number(r), p.NameSearchPrm, p.NamePrm, QString::number(p.ID),
                             refCellText(p.InGrp), refCellText(p.InOfGrp), p.NameSym});
    }
}

void RefrPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust) {
    const auto& plot = consoleTables().MassPlotter;
    for (ConsoleGridModel* g : {&prm, &ust})
        if (g->rowCount() <= kPlotterCount) g->setRowCount(kPlotterCount + 1);
    for (int r = 1; r <= kPlotterCount; ++r) {
        const TPlotter07& p = plot[std::size_t(r - 1)];
        prm.setRowTexts(r, {QString::number(r), plotterPrmPurpose(r - 1), p.NamePar, QString::number(p.IDprm),
                            refCellText(p.InGrpPrm), refCellText(p.InOfGrpPrm), p.SymNamePar});
        ust.setRowTexts(r, {QString::number(r), plotterUstPurpose(), p.NameUst, QString::number(p.IDust),
                            refCellText(p.InGrpUst), refCellText(p.InOfGrpUst), p.SymNameUst});
    }
}

void GridRowToPrmUF(const ConsoleGridModel& grid, int r) {
    if (r < 1 || r > kPrmUFCount) return;
    TPrmGrnSPOZur07& p = consoleTables().PrmUF_SPOZur07[std::size_t(r - 1)];
    p.NameSearchPrm = grid.cell(r, 1);
    p.NamePrm = grid.cell(r, 2);
    p.ID = grid.cellId(r, 3, 0);
    p.InGrp = grid.cellInt(r, 4, -1);
    p.InOfGrp = grid.cellInt(r, 5, -1);
    p.NameSym = grid.cell(r, 6);
}

void GridRowToPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust, int r) {
    if (r < 1 || r > kPlotterCount) return;
    TPlotter07& p = consoleTables().MassPlotter[std::size_t(r - 1)];
    p.NamePar = prm.cell(r, 2);
    p.IDprm = prm.cellId(r, 3, 0);
    p.InGrpPrm = prm.cellInt(r, 4, -1);
    p.InOfGrpPrm = prm.cellInt(r, 5, -1);
    p.SymNamePar = prm.cell(r, 6);
    p.NameUst = ust.cell(r, 2);
    p.IDust = ust.cellId(r, 3, 0);
    p.InGrpUst = ust.cellInt(r, 4, -1);
    p.InOfGrpUst = ust.cellInt(r, 5, -1);
    p.SymNameUst = ust.cell(r, 6);
    RefrPlotter(prm, ust);
}

}  // namespace movra
