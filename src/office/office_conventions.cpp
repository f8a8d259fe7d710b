/*
 * Implements the helpers every workbook routine shares: spreadsheet column letters and cell
 * addresses, the palette and mark colours, the cell-text escapes of sheet XML, and how failed
 * opens, failed saves and refused cells are reported. The open and save wrappers share one shape:
 * the reader or writer fills a reason string on failure, and that reason goes either to the log
 * pane (through logWorkbookFailure, which shows the pane first) or to an error box.
 * saveExportAsking runs the target-name question, the save and the export note in turn, and stops
 * at the first step that fails. escapeCellText and undoCellTextEscapes both rely on escapeAt to
 * agree on what an escape is, so a text written by one reads back unchanged through the other.
 */
#include "office/office_conventions.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>

#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

QString ExcelColumnName(int column) {
    if (column < 0) return QString();
    QString s;
    // This is base 26 with no zero digit: c counts from 1, (c - 1) % 26 picks the letter and (c -
    // 1) / 26 moves one place up. For column 27, c = 28 gives 'B', then c = 1 gives 'A', then c =
    // 0 stops, so the result is "AB". The long long keeps column + 1 from overflowing at the
    // largest int.
    for (long long c = column + 1LL; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + int((c - 1) % 26)));
    return s;
}

// Only the column is 0-based. The row is written exactly as given.
QString ExcelCellName(int column, int row) { return ExcelColumnName(column) + QString::number(row); }

QString workbookSaveName(const QString& name) {
    const QFileInfo fi(name);
    const QString suffix = fi.suffix();
    // A dot inside a folder name is no extension.
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    // Only the last suffix is replaced. "archive.tar.xls" becomes "archive.tar.xlsx", and a name
    // with no suffix just gets ".xlsx" added.
    return base + QStringLiteral(".xlsx");
}

std::int32_t paletteRgb(int colorIndex) {
    // The spreadsheet's default 56-colour palette, indexes 1..56.
    static constexpr std::array<std::int32_t, 56> palette = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 1..8
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 9..16
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 17..24
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 25..32
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 33..40
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 41..48
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 49..56
    };
    // An index outside 1..56 gives -1, which no palette entry can equal because every entry is a
    // 24-bit value of zero or more.
    return colorIndex >= 1 && colorIndex <= 56 ? palette[std::size_t(colorIndex - 1)] : -1;
}

int markColorIndex(std::uint32_t mark, bool netlistTextSheet) {
    if (mark == MarkYellow) return ColorIndexLightYellow;
    // MarkNone and every unlisted mark fall through to 0.
    if (mark == MarkGreen || mark == MarkPaleGreen) return netlistTextSheet ? ColorIndexLightGreen : ColorIndexBrightGreen;
    return 0;
}

QString excelNotInstalledText() { return QStringLiteral(u"Программа Excel не установлена!"); }

void logWorkbookFailure(const QString& reason) {
    mainSink().showLogPanel();
    // Failures are written in LogBlack. The cell refusals further down use red (0xFFFF0000).
    mainSink().addLogLine(reason, LogBlack);
}

void reportMissingWorkbook(const QString& path) {
    logWorkbookFailure(QStringLiteral(u"Книга %1 не импортирована: файл не найден").arg(path));
    // The path goes both to the log and to a box, so it stays readable after the box is closed.
    dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не найден!"), mainCaption(),
                         mb::Ok | mb::IconError);
}

void logUnreadWorkbook(const QString& path, const QString& why) {
    logWorkbookFailure(QStringLiteral(u"Книга %1 не прочитана: %2").arg(path, why));
}

bool openWorkbookOrLog(WorkbookReader& book, const QString& path) {
    QString why;
    // The reader fills why only when open fails, and that text becomes the logged reason.
    if (book.open(path, &why)) return true;
    logUnreadWorkbook(path, why);
    return false;
}

void Not8BitTexts::finish() const {
    // The total gets its own line only when more than kShown (10) cells were counted. With 10 or
    // fewer, the named cells already cover them all.
    if (count_ > kShown)
        mainSink().addLogLine(QStringLiteral(u"Книга %1: таких ячеек всего %2").arg(path_).arg(count_), 0xFFFF0000);
}

bool saveWorkbookOrWarn(WorkbookWriter& book, const QString& path) {
    QString why;
    if (book.save(path, &why)) return true;
    // The box shows only the writer's reason. Unlike the log variants, no "Книга" prefix is added.
    dialogs().messageBox(why, mainCaption(), mb::Ok | mb::IconError);
    return false;
}

bool saveWorkbookOrLog(WorkbookWriter& book, const QString& path) {
    QString why;
    if (book.save(path, &why)) return true;
    logWorkbookFailure(why);
    return false;
}

bool isSafeLangAbbrev(const QString& abbrev) {
    // Any separator, or ".." anywhere in the text, is refused, so "a..b" fails as well. An empty
    // text passes.
    return !abbrev.contains(u'/') && !abbrev.contains(u'\\') && !abbrev.contains(QStringLiteral(".."));
}

QString unusedWorkbookName(const QString& folder, const QString& stem) {
    // unusedFileName gets the full path, so numbering starts from <stem>.xlsx inside that folder.
    return unusedFileName(QDir(folder).filePath(stem + QStringLiteral(".xlsx")));
}

bool saveExportAsking(WorkbookWriter& book, const QString& name, const QString& what, bool warnInBox,
                      QString* written) {
    const QString path = exportTargetAsking(workbookSaveName(name));
    // An empty path from exportTargetAsking means the question was cancelled, and nothing is
    // saved.
    if (path.isEmpty()) return false;
    if (!(warnInBox ? saveWorkbookOrWarn(book, path) : saveWorkbookOrLog(book, path))) return false;
    noteExportWritten(path, what);
    // *written is set only after the save succeeds and the export has been noted.
    if (written) *written = path;
    return true;
}

OfficeHooks& officeHooks() {
    // This is a function-local static, so the process has one hook set, built on first use and
    // shared by every caller.
    static OfficeHooks hooks;
    return hooks;
}

namespace {
// Whether an escape ("_x" four hex digits "_") starts at text[i].
bool escapeAt(QStringView text, qsizetype i) {
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    // The i + 7 <= size test comes first, so all seven characters of "_xHHHH_" exist before any of
    // them is read.
    return i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && hex(text[i + 2]) && hex(text[i + 3]) &&
           hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == u'_';
}
}  // namespace

QString undoCellTextEscapes(const QString& text) {
    const qsizetype first = text.indexOf(QStringLiteral("_x"));
    // A text with no "_x" in it cannot hold an escape and is returned unchanged, with no copy
    // made.
    if (first < 0) return text;
    QString out;
    out.reserve(text.size());
    out += QStringView(text).left(first);
    for (qsizetype i = first; i < text.size();) {
        if (escapeAt(text, i)) {
            // escapeAt has already checked the four digits, so toUShort reads them as one UTF-16
            // unit. "_x000D_" gives a carriage return, and "_x005F_" gives "_".
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            // An "_x" that does not open a full seven-character escape is copied literally, one
            // character at a time.
            out += text[i++];
        }
    }
    return out;
}

QString escapeCellText(const QString& text) {
    // A control character (but tab and line feed) cannot stand in the XML of
    // a sheet; a text that looks like an escape gets its "_" escaped, so it
    // reads back as it was written.
    bool needed = false;
    // This first pass only decides whether a copy is needed at all.
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c == u'_') needed = true;
    if (!needed) return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A control character becomes four upper-case hex digits, so 0x01 is written as "_x0001_".
        // Only an underscore that already starts an escape is escaped: "_x0041_" is written as
        // "_x005F_x0041_", which undoCellTextEscapes turns back into "_x0041_" and not "A".
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            out += QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
        else if (c == u'_' && escapeAt(text, i))
            out += QStringLiteral("_x005F_");
        else
            out += c;
    }
    return out;
}

QString cellPlace(const QString& sheet, int row, int col) {
    // Here col is 1-based and is passed on as col - 1. Sheet "Маски", row 5, col 7 gives "ячейка
    // G5".
    return QStringLiteral(u"лист «%1», ячейка %2").arg(sheet, ExcelCellName(col - 1, row));
}

QString noValueText() { return QStringLiteral(u"ошибка или формула без сохраненного значения"); }

QString noResultText() {
    return QStringLiteral(u"формула без вычисленного значения (или с пустым результатом): откройте книгу в программе "
                          u"электронных таблиц и сохраните ее, чтобы значение было вычислено, или замените формулу значением");
}

QString undecidedFormulaText() {
    return QStringLiteral(u"формула, вид значения которой не определить по ее тексту (или книга хранит ее результат "
                          u"другим видом): замените формулу значением");
}

QString formulaInTextColumnText() {
    return QStringLiteral(u"формула, а столбец хранит текст: впишите в ячейку сам текст");
}

QString noValueText(const SheetCell& cell) {
    // An undecided formula is checked before the NoResult kind, so it gets its own text even when
    // it also has no result.
    return cell.undecided ? undecidedFormulaText() : cell.kind == SheetCell::NoResult ? noResultText() : noValueText();
}

void logRefusedCells(const QString& path, const FieldReport& report, const QString& outcome) {
    if (report.clean()) return;
    mainSink().showLogPanel();
    // The first cells name the fault; the count says how many more there are
    // (a damaged column of a long table would fill the log and stall it).
    constexpr std::size_t kNamedCells = kNamedAtMost;
    // At most kNamedAtMost cells are named, while the final line still gives the full
    // report.size().
    const std::size_t n = std::min(report.size(), kNamedCells);
    for (std::size_t i = 0; i < n; ++i) mainSink().addLogLine(report.damages()[i].message(), 0xFFFF0000);
    mainSink().addLogLine(QStringLiteral(u"Книга %1: ячеек не принято: %2; %3").arg(path).arg(report.size()).arg(outcome),
                          0xFFFF0000);
}

void logShownCellsNotTaken(const QString& path, const QStringList& cells) {
    if (cells.isEmpty()) return;
    mainSink().showLogPanel();
    // The cell lines go out in red, followed by one total line that names the book.
    for (const QString& line : firstLinesAndCount(cells)) mainSink().addLogLine(line, 0xFFFF0000);
    mainSink().addLogLine(QStringLiteral(u"Книга %1: изменений в ячейках только для чтения не принято: %2")
                              .arg(path)
                              .arg(cells.size()),
                          0xFFFF0000);
}

}  // namespace movra
