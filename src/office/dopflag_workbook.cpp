#include "office/dopflag_workbook.h"

#include <QDir>
#include <QFileInfo>

#include "core/project_file.h"
#include "core/project_model.h"
#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "params/extra_flags.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

QString inFolder(const QString& name) { return QDir(projectFolder()).filePath(name); }

}  // namespace

std::vector<QStringList> BuildDopFlagMaskSheet() {
    const DopFlagNameList& names = DopFlagNames();
    QStringList head = {QStringLiteral(u"№"),        QStringLiteral("ID"),
                        QStringLiteral(u"Группа"),    QStringLiteral(u"В группе"),
                        QStringLiteral(u"Наименование"), QStringLiteral(u"Симв.обозначение"),
                        QStringLiteral(u"Маска ")};
    for (int b = 0; b < DopFlagCount; ++b) head << QString::number(b) + QStringLiteral(u" бит -") + names[std::size_t(b)];
    std::vector<QStringList> rows = {head};
    const auto& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        QStringList r = {QString::number(i),      QString::number(std::uint32_t(p.ID)), QString::number(p.IDGR),
                         QString::number(p.IDPRM), p.Name,                               p.FullName,
                         QString::number(p.SHORTNAME)};
        for (int b = 0; b < DopFlagCount; ++b)
            r << (names[std::size_t(b)].isEmpty() ? QString() : QString::number(p.SHORTNAME & (1u << b)));
        rows.push_back(r);
    }
    return rows;
}

std::vector<QStringList> BuildDopFlagNameSheet() {
    std::vector<QStringList> rows = {{QStringLiteral(u"№"), QStringLiteral(u"Наименование")}};
    const DopFlagNameList& names = DopFlagNames();
    for (int b = 0; b < DopFlagCount; ++b) rows.push_back({QString::number(b), names[std::size_t(b)]});
    return rows;
}

bool ExportDopFlagPrmExcel(QString* written) {
    WorkbookWriter book;
    const int namesSheet = book.activeSheet();
    if (!model().TblParam.empty()) {
        // Added in front of the default sheet, it becomes sheet 1.
        const int masks = book.addSheet();
        book.setSheetName(masks, DopFlagMaskSheetName);
        book.writeTextBlock(masks, 1, 1, BuildDopFlagMaskSheet(), DopFlagMaskColumns);
        FormatSheetHeader(book, masks);
    }
    const int names = model().TblParam.empty() ? namesSheet : namesSheet + 1;
    book.setSheetName(names, DopFlagNameSheetName);
    book.writeTextBlock(names, 1, 1, BuildDopFlagNameSheet(), 3);
    FormatSheetHeader(book, names);
    book.activate(1);

    const QString path = workbookSaveName(inFolder(QStringLiteral("DopFlagPrm.xls")));
    if (!saveWorkbookOrLog(book, path)) return false;
    if (written) *written = path;
    mainSink().showLogPanel();
    mainSink().addLogLine(QStringLiteral(u"Дополнительные флаги параметров записаны в файл ") + path, LogBlack);
    return true;
}

QString dopFlagWorkbookPath() { return findWorkbookFile(inFolder(QStringLiteral("DopFlagPrm.xls"))); }

bool ImportDopFlagPrmExcel(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return false;
    WorkbookReader book;
    QString why;
    if (!book.open(fileName, &why)) throw DopFlagImportError(why);
    auto& tbl = model().TblParam;
    DopFlagNameList& names = DopFlagNames();
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const QString name = book.sheetName(s);
        const bool masks = name == DopFlagMaskSheetName;
        if (!masks && name != DopFlagNameSheetName) continue;
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, DopFlagImportRows, DopFlagImportCols, b, &why)) throw DopFlagImportError(why);
        for (int r = masks ? 1 : 2; r <= DopFlagImportRows; ++r) {
            const SheetCell* first = b.cell(r, 1);
            if (!first) continue;
            long long index = 0;
            if (!sheetCellToInt(*first, index)) continue;
            if (!masks) {
                if (index >= 0 && index < DopFlagCount) names[std::size_t(index)] = b.text(r, 2);
                continue;
            }
            long long id = 0, group = 0, number = 0, word = 0;
            const SheetCell* c2 = b.cell(r, 2);
            const SheetCell* c3 = b.cell(r, 3);
            const SheetCell* c4 = b.cell(r, 4);
            const SheetCell* c7 = b.cell(r, 7);
            if (!c2 || !c3 || !c4 || !c7 || !sheetCellToInt(*c2, id) || !sheetCellToInt(*c3, group) ||
                !sheetCellToInt(*c4, number) || !sheetCellToInt(*c7, word))
                continue;
            if (index < 0 || std::size_t(index) >= tbl.size()) continue;
            TParam& p = tbl[std::size_t(index)];
            if (std::uint32_t(id) != std::uint32_t(p.ID) || group != p.IDGR || number != p.IDPRM ||
                b.text(r, 6).trimmed() != p.FullName)
                continue;
            p.SHORTNAME = std::uint32_t(word);
        }
    }
    return true;
}

}  // namespace movra
