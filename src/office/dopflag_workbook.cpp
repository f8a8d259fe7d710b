#include "office/dopflag_workbook.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/code_page_check.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "params/extra_flags.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

QString inFolder(const QString& name) { return QDir(projectFolder()).filePath(name); }

}  // namespace

namespace {
// The column of a flag bit on the mask sheet (H is bit 0).
constexpr int kFirstBitColumn = 8;
}  // namespace

const SheetTable& dopFlagMaskTable() {
    static const SheetTable t = [] {
        SheetTable m{DopFlagMaskSheetName, 2,
                     {numberColumn(1, QStringLiteral(u"№"), kFieldU32),
                      numberColumn(2, QStringLiteral("ID"), kField32),
                      numberColumn(3, QStringLiteral(u"Группа"), kFieldU8),
                      numberColumn(4, QStringLiteral(u"В группе"), kFieldU8),
                      shownColumn(5, QStringLiteral(u"Наименование")),
                      textColumn(6, QStringLiteral(u"Симв.обозначение")),
                      numberColumn(7, QStringLiteral(u"Маска"), kFieldU32)}};
        // Each named flag's bit of the mask, as its value (0 or 2 to the
        // bit's power; a 1 typed there sets it too). An empty cell says
        // nothing; a bit that contradicts the mask refuses the book, as
        // neither can be told to be the edit.
        for (int b = 0; b < DopFlagCount; ++b) {
            SheetColumn c = numberColumn(kFirstBitColumn + b, QString::number(b) + QStringLiteral(u" бит -"), kFieldU32,
                                         BlankCell::Keeps);
            c.headingPrefix = true;
            m.columns.push_back(c);
        }
        m.headingRow = 1;
        return m;
    }();
    return t;
}

const SheetTable& dopFlagNameTable() {
    static const SheetTable t = headed({DopFlagNameSheetName, 2,
                                        {numberColumn(1, QStringLiteral(u"№"), countRange(DopFlagCount - 1)),
                                         textColumn(2, QStringLiteral(u"Наименование"))}});
    return t;
}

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

    return saveExportAsking(book, inFolder(QStringLiteral("DopFlagPrm.xls")),
                            QStringLiteral(u"Дополнительные флаги параметров"), false, written);
}

QString dopFlagWorkbookPath() { return findWorkbookFile(inFolder(QStringLiteral("DopFlagPrm.xls"))); }

bool ImportDopFlagPrmExcel(const QString& fileName, FieldReport* refused) {
    if (!QFileInfo::exists(fileName)) return false;
    // The parameter window has no progress of its own: a long book shows
    // how far its reading is, and the window stays alive meanwhile.
    mainSink().setProgressVisible(true);
    struct HideProgress {
        ~HideProgress() { mainSink().setProgressVisible(false); }
    } hideProgress;
    WorkbookReader book;
    QString why;
    if (!book.open(fileName, &why)) throw DopFlagImportError(why);
    // Read into copies, taken when every sheet was read: a sheet that cannot
    // be read leaves every flag and name as it was.
    std::vector<std::uint32_t> flagWords(model().TblParam.size());
    for (std::size_t i = 0; i < flagWords.size(); ++i) flagWords[i] = model().TblParam[i].SHORTNAME;
    const auto& tbl = model().TblParam;
    DopFlagNameList names = DopFlagNames();
    FieldReport damage(fileName);
    QStringList shownEdits;  // edits of cells written for the reader only: counted, not taken
    const BookTables tables = dopFlagWorkbookTables();
    BookSheets sheets(book, tables, damage);
    for (const QString& name : {DopFlagMaskSheetName, DopFlagNameSheetName}) {
        const bool masks = name == DopFlagMaskSheetName;
        // The export writes the mask sheet whenever the project has parameters.
        const int s = !masks || !tbl.empty() ? sheets.require(name) : sheets.find(name);
        if (!s) continue;
        SheetBlock b;
        if (!book.readBlock(s, 1, 1, DopFlagImportRows, DopFlagImportCols, b, &why)) throw DopFlagImportError(why);
        const SheetTable& table = masks ? dopFlagMaskTable() : dopFlagNameTable();
        SheetCellDoor c(b, table, damage);
        const std::size_t expected = masks ? tbl.size() : std::size_t(DopFlagCount);
        // The row of each parameter or flag, by its number: every one must
        // stand once, so that a row deleted or given twice is named rather
        // than leaving an old value or taking the later one.
        std::vector<int> rowOf(expected, 0);
        std::vector<bool> named(expected, false);  // a row gives the number, damaged or not
        const int last = c.lastRow();
        for (int r = table.firstRow; r <= last; ++r) {
            if (c.rowBlank(r)) continue;
            std::int64_t index = 0;
            if (expected == 0) {
                c.invalid(r, 1, QStringLiteral(u"в проекте нет параметров"));
                continue;
            }
            const FieldRange indexes = countRange(std::int64_t(expected) - 1);
            if (!c.number(r, 1, index)) continue;
            if (!indexes.contains(index)) {
                c.outOfRange(r, 1, indexes);
                continue;
            }
            named[std::size_t(index)] = true;
            // A number given twice: the later row is named.
            const auto once = [&] {
                if (rowOf[std::size_t(index)]) {
                    c.invalid(r, 1, QStringLiteral(u"номер уже задан в строке %1").arg(rowOf[std::size_t(index)]));
                    return false;
                }
                rowOf[std::size_t(index)] = r;
                return true;
            };
            if (!masks) {
                // The names are saved in CP1251: one that it cannot hold is
                // refused rather than saved with "?".
                QString text;
                if (!c.text(r, 2, text) || !once()) continue;
                if (const QString lost = charsOutsideCp1251(text); !lost.isEmpty())
                    damage.invalid(cellPlace(name, r, 2), text,
                                   QStringLiteral(u"знаки «%1» не помещаются в кодовую страницу 1251").arg(lost));
                else
                    names[std::size_t(index)] = text;
                continue;
            }
            // The row names its parameter by ID, group, number and name: a
            // row naming another (a workbook of another build) is refused.
            const TParam& p = tbl[std::size_t(index)];
            std::int64_t id = 0, group = 0, number = 0;
            QString shortName, fullName;
            bool ok = c.number(r, 2, id);
            ok = c.number(r, 3, group) && ok;
            ok = c.number(r, 4, number) && ok;
            ok = c.text(r, 5, shortName) && ok;
            ok = c.text(r, 6, fullName) && ok;
            // The mask is the parameter's 32 flag bits: a value past them,
            // negative or no number is refused.
            std::int64_t word = flagWords[std::size_t(index)];
            ok = c.number(r, 7, word) && ok;
            // A bit typed in its own column is an edit as much as the mask: each
            // edit is taken, a bit edited one way and the mask the other is
            // refused (neither can be told to be the one meant).
            const std::uint32_t was = flagWords[std::size_t(index)];
            const bool maskEdited = std::uint32_t(word) != was;
            std::uint32_t bits = std::uint32_t(word);
            for (int bit = 0; bit < DopFlagCount; ++bit) {
                const int col = kFirstBitColumn + bit;
                std::int64_t v = 0;
                bool none = false;
                if (!c.number(r, col, v, &none)) {
                    ok = false;
                    continue;
                }
                if (none) continue;
                const std::uint32_t value = std::uint32_t(1) << bit;
                if (v != 0 && v != 1 && v != std::int64_t(value)) {
                    c.invalid(r, col, QStringLiteral(u"бит %1: ожидается 0, 1 или %2").arg(bit).arg(value));
                    ok = false;
                    continue;
                }
                const bool set = v != 0;
                if (set == ((was & value) != 0)) {
                    // Unchanged: the mask, edited or not, says what the bit is.
                    continue;
                }
                if (maskEdited && set != ((std::uint32_t(word) & value) != 0)) {
                    c.invalid(r, col, QStringLiteral(u"бит %1 изменен, а маска в столбце G изменена иначе (%2)")
                                          .arg(bit)
                                          .arg(word));
                    ok = false;
                    continue;
                }
                bits = set ? bits | value : bits & ~value;
            }
            word = bits;
            if (!ok || !once()) continue;
            const int differs = std::uint32_t(id) != std::uint32_t(p.ID) ? 2
                                : group != p.IDGR                          ? 3
                                : number != p.IDPRM                        ? 4
                                : fullName.trimmed() != p.FullName         ? 6
                                                                           : 0;
            if (differs) {
                c.invalid(r, differs,
                          QStringLiteral(u"строка не совпадает с параметром %1 (%2/%3) по ID, группе, номеру "
                                         u"или наименованию")
                              .arg(p.Name)
                              .arg(p.IDGR)
                              .arg(p.IDPRM));
                continue;
            }
            // The short name is shown for the reader: it comes from the
            // netlist, so an edit is not taken, but it is counted.
            if (shortName.trimmed() != p.Name.trimmed())
                shownEdits << QStringLiteral(u"%1: «%2» не принято (наименование параметра задается в проекте: %3)")
                                  .arg(cellPlace(name, r, 5), shortName, p.Name);
            flagWords[std::size_t(index)] = std::uint32_t(word);
        }
        for (std::size_t i = 0; i < expected; ++i)
            if (!named[i])
                damage.missing(QStringLiteral(u"лист «%1», № %2").arg(name).arg(i),
                               masks ? QStringLiteral(u"нет строки параметра %1").arg(tbl[i].Name)
                                     : QStringLiteral(u"нет строки флага"));
    }
    sheets.nameUnread(fileName);
    // The book is taken whole or not at all: half of it would leave flags of
    // one build beside names of another.
    if (!damage.clean()) {
        logRefusedCells(fileName, damage, QStringLiteral(u"книга не принята, флаги и наименования не изменены"));
        if (refused) refused->merge(damage);
        throw DopFlagImportError(damage.summary(5));
    }
    // What the book changed, said as every other import says it.
    int wordsChanged = 0, namesChanged = 0;
    for (std::size_t i = 0; i < flagWords.size(); ++i) {
        if (model().TblParam[i].SHORTNAME != flagWords[i]) ++wordsChanged;
        model().TblParam[i].SHORTNAME = flagWords[i];
    }
    for (std::size_t b = 0; b < names.size(); ++b)
        if (names[b] != DopFlagNames()[b]) ++namesChanged;
    DopFlagNames() = std::move(names);
    logShownCellsNotTaken(fileName, shownEdits);
    mainSink().addLogLine(QStringLiteral(u"Книга %1 принята: флаги изменены у параметров: %2; наименований флагов изменено: %3")
                              .arg(fileName)
                              .arg(wordsChanged)
                              .arg(namesChanged),
                          LogBlack);
    return true;
}

BookTables dopFlagWorkbookTables() { return {QStringLiteral("DopFlagPrm"), {dopFlagMaskTable(), dopFlagNameTable()}}; }

}  // namespace movra
