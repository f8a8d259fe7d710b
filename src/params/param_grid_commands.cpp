/*
 * Produces the parameter window's whole-table outputs: the constants listing that WriteConstDR
 * writes, the workbook the import proposes, the status texts for an empty or stale table, and
 * Round. Round works one record at a time. RoundCellText formats Min, Max or DefVal the way the
 * value view shows it, taking the next record's word as the high half. RoundRecord then commits
 * each of those texts back through commitCellText with limit checking off, so a stored value
 * becomes the raw value of its own shown text. The office hooks live in one static instance, which
 * hookList names for a HookList.
 */
#include "params/param_grid_commands.h"

#include <QDir>
#include <QFileInfo>

#include "core/build_state.h"
#include "core/not_built.h"
#include "core/value_format.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_model.h"
#include "platform/text_file.h"

namespace movra {

// The constant's value is the record's position in tbl, so second-word records get their own
// constant too. Group and number are zero-padded to two digits: IDGR 3 and IDPRM 7 at index 12
// give "  DR0307 = 12;".
QStringList constDrLines(const std::vector<TParam>& tbl) {
    QStringList lines = {QStringLiteral(u"// - DR, 2 символа - № группы, 2 символа - № параметра"), QString(),
                         QStringLiteral("const")};
    for (std::size_t i = 0; i < tbl.size(); ++i)
        lines << QStringLiteral("  DR%1%2 = %3;")
                     .arg(tbl[i].IDGR, 2, 10, QLatin1Char('0'))
                     .arg(tbl[i].IDPRM, 2, 10, QLatin1Char('0'))
                     .arg(i);
    return lines;
}

// Resolved against the process's current directory each time it is called, so it follows any
// change of that directory.
QString constDrPath() { return QDir::current().absoluteFilePath(QStringLiteral("ConstDR.pas")); }

bool WriteConstDR(const QString& path, const std::vector<TParam>& tbl, QString* error) {
    return writeTextLines(path, constDrLines(tbl), error);
}

QString proposedParamWorkbook(const QString& folder, const QString& stem) {
    const QDir dir(folder);
    const QString xlsx = dir.filePath(stem + QStringLiteral(".xlsx"));
    const QString xls = dir.filePath(stem + QStringLiteral(".xls"));
    // The .xlsx name wins unless it is absent and the .xls one exists. When neither file exists,
    // the .xlsx path is still returned.
    return !QFileInfo::exists(xlsx) && QFileInfo::exists(xls) ? xls : xlsx;
}

QString emptyParamTableHint() {
    // A table that has records needs no hint, whatever the build state.
    if (!model().TblParam.empty()) return {};
    // A build of this session refused (the schematic took the ECO file in,
    // a file is damaged): said as such, so the reason is looked for where
    // the build told it, not in a build never made.
    if (!ProjectBuilt() && buildState().LastBuildFailed)
        return QStringLiteral(u"Последняя сборка проекта не удалась: причина — в сообщении сборки и в журнале сборки.\n"
                              u"Таблицы от удачной сборки в этом сеансе нет. Исправьте причину и соберите проект снова: "
                              u"Проект → «Собрать все» (Ctrl+R).\nСистема параметров появится здесь после сборки.");
    // Checked after the failed-build case, so a refused build in this session takes precedence
    // over the plain not-built text.
    if (!ProjectBuilt())
        return notBuiltText() + QStringLiteral(u"\nСистема параметров появится здесь после сборки.");
    // Built and still empty: the project defines no parameters.
    return QStringLiteral(u"В проекте нет параметров.");
}

QString staleParamTableReadOnly() {
    return QStringLiteral(u" Таблица только для просмотра: ее правку нельзя было бы записать в ECO файл; править "
                          u"параметры можно после удачной сборки.");
}

QString staleParamTableNote() {
    // Follows the build that ran last: one that succeeded clears it before
    // its windows come back.
    if (model().TblParam.empty() || !ParamTableStale()) return {};
    const BuildState& b = buildState();
    const QString readOnly =
        staleParamTableReadOnly();
    // The wording depends on whether ParamTableOfLastBuild is nonzero and equal to
    // ParamTablesMade. Either wording ends with the read-only sentence.
    if (b.ParamTableOfLastBuild != 0 && b.ParamTableOfLastBuild == b.ParamTablesMade)
        return QStringLiteral(u"Последняя сборка проекта не удалась: таблица — из последней успешной сборки. "
                              u"Соберите проект снова: Проект → «Собрать все» (Ctrl+R).") + readOnly;
    return QStringLiteral(u"Последняя сборка проекта не удалась: таблица — из этой сборки, её файлы не записаны. "
                          u"Соберите проект снова: Проект → «Собрать все» (Ctrl+R).") + readOnly;
}

QString emptyParamTableRefusal() {
    // The hint follows a blank line, so the refusal also says why the table is empty and what to
    // do.
    return QStringLiteral(u"Таблица параметров пуста: экспортировать нечего, файл не записан.\n\n") + emptyParamTableHint();
}

bool roundSkipsRecord(const TParam& p) {
    // Decided by the format field of the format word alone.
    switch (flgFormat(p.FLGPRM)) {
    case sec2Frmt:
    case NtxtFrmt:
    case UTimeFrmt:
    case adrFrmt:
    case refJrnFmt: return true;
    default: return false;
    }
}

QString RoundCellText(const std::vector<TParam>& tbl, int row, int column) {
    if (row < 0 || std::size_t(row) >= tbl.size()) return {};
    // A pointer to member selects which word of the record is read. Only the Min, Max and DefVal
    // columns have one; any other column gives empty text.
    ParamWord field = nullptr;
    switch (column) {
    case PgMin: field = &TParam::LOWLIM; break;
    case PgMax: field = &TParam::HIGHLIM; break;
    case PgDefault: field = &TParam::DEFAULTSET; break;
    default: return {};
    }
    const std::size_t i = std::size_t(row);
    // The high half is the same field of the next record, whatever that record's format. The last
    // record has no next record and uses 0.
    const std::uint16_t hi = i + 1 < tbl.size() ? tbl[i + 1].*field : 0;
    QString text;
    // Uses the same PrmValueToStr call as the grid's value cells, but unlike the grid no
    // ShowListNumberWithoutText step follows.
    PrmValueToStr(text, tbl[i].*field, hi, row, true);
    return text;
}

void RoundRecord(std::vector<TParam>& tbl, int row) {
    // Out-of-range rows, and records that roundSkipsRecord names, are left untouched.
    if (row < 0 || std::size_t(row) >= tbl.size() || roundSkipsRecord(tbl[std::size_t(row)])) return;
    // With checkLimits false, limits already crossed in the data are rewritten as they stand
    // instead of refused. The result of each commit, a refusal included, is ignored.
    for (int column : {int(PgMin), int(PgMax), int(PgDefault)})
        commitCellText(tbl, row, column, RoundCellText(tbl, row, column), nullptr, false);
}

ParamOfficeHooks& paramOfficeHooks() {
    // A function-local static: one instance for the whole program, created on first use and filled
    // in by the office layer.
    static ParamOfficeHooks hooks;
    return hooks;
}

HookList hookList(const ParamOfficeHooks& h) {
    // Every hook is listed as required under its member's name. How an unset one is reported is up
    // to HookList.
    return {
        requiredHook("exportParamWorkbook", h.exportParamWorkbook),
        requiredHook("importParamWorkbook", h.importParamWorkbook),
        requiredHook("importFilter", h.importFilter),
        requiredHook("chooseLanguage", h.chooseLanguage),
        // Set by the office layer once its document exporter is built; until
        // then the window reports the document as not exported.
        requiredHook("exportParamDocument", h.exportParamDocument),
        requiredHook("exportDopFlagWorkbook", h.exportDopFlagWorkbook),
        requiredHook("importDopFlagWorkbook", h.importDopFlagWorkbook),
    };
}

}  // namespace movra
