/*
 * Builds the register-map workbook from regMap().MassStrTab and saves it under a free name beside
 * the project. CreateMapRegExcel checks the language, picks the path, then runs
 * MapWorkbook::build. build writes the lists sheet first and the map sheet second; after each
 * addSheet, every write names sheet index 1. One Progress window is shared by both steps and is
 * closed when the MapWorkbook is destroyed. Entries whose parameter index falls outside
 * model().TblParam become marked rows and are listed in the log once the file is saved.
 */
#include "office/regmap_workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/project_file.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/workbook_writer.h"
#include "online/microprog_start.h"
#include "params/regmap_model.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"

namespace movra {

namespace {

using Style = WorkbookWriter::CellStyle;

// Fixed texts the workbook takes from the language (or the base texts).
enum : int {
    // Indices into the language's text array, read through T(); each must stay below DopInfCount.
    TxtType = 12,
    TxtGroup = 17,
    TxtInGroup = 18,
    TxtEditNone = 41,
    TxtDefault = 75,
    TxtAdrDec = 86,
    TxtAppendixA = 98,
    TxtMapLists = 99,
    TxtAppendixB = 100,
    TxtListsTitle = 101,
    TxtCurrentValue = 102,
};

// Heads of the map's columns 1..15.
constexpr std::array<int, 15> HeadTexts = {17, 18, 86, 87, 88, 89, 90, 12, 91, 92, 93, 94, 95, 96, 97};

// Map sheet column widths, A..O.
constexpr std::array<double, 15> MapColumnWidths = {10, 10, 10, 10, 10, 20, 30, 20, 10, 10, 10, 10, 20, 20, 60};

// The column count that the map sheet's final finishBlock covers. It is wider than the 15 columns
// that are written.
constexpr int MapColumns = 22;
constexpr std::int32_t Red = 0xFF0000;
// The window-text colour the data cells are given otherwise.
constexpr std::int32_t Black = 0x000000;

const QString ListsSheetName = QStringLiteral(u"Списки параметров");
const QString MapSheetName = QStringLiteral(u"Карта регистров");

// Shows the step's text and percentage, repainting only when either changed.
class Progress {
public:
    // With a null view, every call is a no-op. The destructor ends the view, so the owner's
    // lifetime decides when the window closes.
    explicit Progress(ReadProgressView* view) : view_(view) {}
    ~Progress() {
        if (view_) view_->end();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void begin(const QString& caption) {
        if (!view_) return;
        view_->begin(caption);
        lastText_.clear();
        lastPct_ = -1;
    }
    void step(const QString& text, std::int64_t done, std::int64_t base) {
        if (!view_) return;
        // A base of 0 or less counts as 1. Example: done 3, base 7 gives 300/7 = 42 percent. The
        // clamp keeps a done count above the base at 100.
        const int pct = int(std::clamp<std::int64_t>(done * 100 / std::max<std::int64_t>(base, 1), 0, 100));
        if (pct == lastPct_ && text == lastText_) return;
        lastPct_ = pct;
        lastText_ = text;
        view_->step(text, pct);
    }

private:
    ReadProgressView* view_;
    QString lastText_;
    int lastPct_ = -1;
};

class MapWorkbook {
public:
    // texts is held by reference, so the array must outlive the MapWorkbook.
    MapWorkbook(int langIndex, bool frameCells, const std::array<QString, DopInfCount>& texts, ReadProgressView* view)
        : lang_(langIndex), frame_(frameCells), texts_(texts), progress_(view) {}

    // False with the reason when a table has no name in the language.
    bool build(QString* why) {
        // The lists sheet cannot fail; only writeMap can refuse the build.
        writeLists();
        return writeMap(why);
    }
    WorkbookWriter& book() { return book_; }
    // The entries written as missing, one line each.
    const QStringList& missing() const { return missing_; }

private:
    const QString& T(int i) const { return texts_[std::size_t(i)]; }

    // The title style: merged, "MS Sans Serif", alignment, size and weight.
    void title(int row, int col0, int col1, const QString& text, int hAlign, int size, bool bold) {
        // The text goes into the first cell only. The style then covers the whole span before the
        // cells are merged.
        book_.setText(1, row, col0, text);
        book_.editStyle(1, row, col0, row, col1, [&](Style& s) {
            s.hAlign = std::uint8_t(hAlign);
            s.fontSize = std::uint8_t(size);
            s.bold = bold;
            s.fontName = QStringLiteral("MS Sans Serif");
        });
        book_.mergeRow(1, row, col0, col1);
    }
    // Without framing, only the centring is applied, with no borders or font.
    void headerCellStyle(int row, int col0, int col1) {
        book_.editStyle(1, row, col0, row, col1, [&](Style& s) {
            if (frame_) {
                s.borders = true;
                s.fontSize = 15;
                s.bold = true;
            }
            s.hAlign = 1;
            s.vAlign = 1;
        });
    }
    void dataCellStyle(int row, int col, bool red) {
        // Unframed data cells get no style at all, so the red marking of base names and missing
        // rows only shows when cells are framed.
        if (!frame_) return;
        book_.editStyle(1, row, col, row, col, [&](Style& s) {
            s.borders = true;
            s.fontSize = 10;
            s.bold = false;
            s.vAlign = 1;
            s.fontColor = red ? Red : Black;
        });
    }
    // A text the spreadsheet takes for a number under the general format
    // (an integer, or a decimal with a point) goes in as a number.
    void putValue(int row, int col, const QString& text) {
        // At most 15 digits on each side of the point. "-12.5" becomes the number -12.5, while
        // "1,5", "0x012C" and a 16-digit integer stay text.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,15})?$"));
        if (number.match(text).hasMatch())
            book_.setNumber(1, row, col, text.toDouble());
        else
            book_.setText(1, row, col, text);
    }
    // Lines a text takes in a wrapped column of the given width (characters).
    // An office suite breaks the line at LF and again at CR, so the value
    // texts' LF CR ends take two lines each but the last.
    static int wrappedLines(const QString& text, double width) {
        // Width 30 gives 29 characters per line, so a 60-character part takes 3 lines.
        const int perLine = std::max(1, int(width) - 1);
        // CR and LF split separately, so "a\n\rb\n\r" yields a, "", b, "", "". Dropping one
        // trailing empty part leaves four counted lines.
        QStringList parts = text.split(QRegularExpression(QStringLiteral("[\n\r]")));
        if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
        int lines = 0;
        for (const QString& part : parts) lines += std::max(1, int((part.size() + perLine - 1) / perLine));
        return lines;
    }
    void wrap(int row, int col) {
        book_.editStyle(1, row, col, row, col, [](Style& s) { s.wrap = true; });
    }
    // Font size 10 and the empty number format over a sheet's value block; it
    // replaces what the cell formatting gave inside it.
    void finishBlock(int rows, int cols) {
        // Covers rows 1..rows and columns 1..cols from the top-left cell, so the titles and notes
        // are included.
        book_.editStyle(1, 1, 1, rows, cols, [](Style& s) {
            s.fontSize = 10;
            s.numberFormat = Style::GeneralFormat;
        });
    }

    void writeLists() {
        // withSixEntries counts tables with six or more entries. It only sizes the default narrow
        // column band; the lists themselves are chosen by each entry's CountText.
        const auto& tables = regMap().MassStrTab;
        int withEntries = 0, withSixEntries = 0;
        for (const TStr_tab& t : tables) {
            withEntries += t.SpisParam.empty() ? 0 : 1;
            withSixEntries += t.SpisParam.size() >= 6 ? 1 : 0;
        }
        progress_.begin(QStringLiteral(u"Создание файла карты регистров - списки"));
        book_.addSheet();
        book_.setSheetName(1, ListsSheetName);
        title(1, 1, 9, T(TxtAppendixB), 3, 20, true);
        title(2, 1, 9, T(TxtListsTitle), 3, 20, true);
        // Width 3 is the default. Each written list later widens its own two columns to 15 and 25,
        // leaving the third column as a narrow spacer.
        book_.setColumns(1, 1, 3 * withSixEntries + 1, 3);

        // Names already written, so a list shared by several tables appears once. A name is
        // recorded only after it passes the six-text check.
        std::vector<QString> written;
        int offset = 0, rows = 2, tablesDone = 0;
        const int base = std::max(withEntries, 1);
        for (const TStr_tab& t : tables) {
            if (t.SpisParam.empty()) continue;
            for (const TSpisParam& e : t.SpisParam) {
                if (e.NameText.trimmed().isEmpty()) continue;
                if (std::find(written.begin(), written.end(), e.NameText) != written.end()) continue;
                // The percentage follows the tables done, not the lists, so it moves once per
                // table.
                progress_.step(QStringLiteral(u"Сохранение  списка ") + e.NameText, tablesDone, base);
                if (e.CountText < 6) continue;
                written.push_back(e.NameText);
                // Each list takes three columns: index, text and spacer. The third list written
                // has offset 6 and uses columns 7 and 8, with 9 left empty.
                const int c1 = offset + 1, c2 = offset + 2;
                book_.setText(1, 6, c1, T(TxtCurrentValue));
                book_.setColumns(1, c1, c1, 15);
                headerCellStyle(6, c1, c1 + 1);
                book_.setText(1, 6, c2, e.NameText);
                book_.setColumns(1, c2, c2, 25);
                headerCellStyle(6, c2, c2 + 1);
                for (int k = 0; k < e.CountText; ++k) {
                    // The head sits on row 6 and the values start on row 7. Ten texts fill rows
                    // 7..16, and rows becomes 16.
                    const int r = 7 + k;
                    book_.setNumber(1, r, c1, k);
                    book_.editStyle(1, r, c1, r, c1, [](Style& s) { s.hAlign = 2; });
                    dataCellStyle(r, c1, false);
                    wrap(r, c1);
                    // Where MassText is shorter than CountText, the text cells stay empty and only
                    // the index is written.
                    if (std::size_t(k) < e.MassText.size()) book_.setText(1, r, c2, e.MassText[std::size_t(k)]);
                    dataCellStyle(r, c2, false);
                    wrap(r, c2);
                }
                rows = std::max(rows, 6 + e.CountText);
                offset += 3;
            }
            ++tablesDone;
        }
        // With no list written, offset stays 0; the block still covers column 1.
        finishBlock(rows, std::max(offset, 1));
    }

    void writeNotes() {
        struct Note {
            int row;
            QString a, f, k;
        };
        const QString two = QStringLiteral("  ");
        const QString one = QStringLiteral(" ");
        // Three bands per row: columns 1-5, 6-10 and 11-15, filled from text indices 103..116.
        // Rows 10 and 11 have only spaces in the outer bands.
        const Note notes[] = {
            {6, two + T(103), two + T(107), two + T(113)},
            {7, two + T(104), two + T(108), two + T(114)},
            {8, T(105), two + T(109), two + T(115)},
            {9, one + T(106), two + T(110), two + T(116)},
            {10, one, two + T(111), two},
            {11, one, two + T(112), two},
        };
        // Row 5 heads the first band alone and the two right bands together (columns 6-15).
        title(5, 1, 5, two + T(TxtDefault), 1, 20, true);
        title(5, 6, 15, two + T(117), 1, 20, true);
        for (const Note& n : notes) {
            title(n.row, 1, 5, n.a, 1, 20, false);
            title(n.row, 6, 10, n.f, 1, 20, false);
            title(n.row, 11, 15, n.k, 1, 20, false);
        }
    }

    void writeHead(int row) {
        // Without languages the head over the help column stays empty.
        const int heads = lang_ < 0 ? 14 : 15;
        for (int c = 1; c <= heads; ++c) {
            book_.setText(1, row, c, T(HeadTexts[std::size_t(c - 1)]));
            headerCellStyle(row, c, c + 1);
        }
    }

    QString valueTexts(int table, int entry, const TSpisParam& e) const {
        // Only lists of one to five texts are spelled out in the cell. Zero texts, or six and
        // more, give the list's name, which the lists sheet expands.
        if (e.CountText < 1 || e.CountText > 5) return e.NameText;
        const int lo = GetListMinKart(table, entry), hi = GetListMaxKart(table, entry);
        QString s;
        for (int k = 0; k < e.CountText; ++k) {
            // Only indices within GetListMinKart..GetListMaxKart are shown. Example: three texts
            // with limits 1..2 give " 1: …\n\r 2: …\n\r". A single text gets a bare space prefix
            // instead of its index.
            if (k < lo || k > hi) continue;
            const QString prefix = e.CountText == 1 ? QStringLiteral(" ") : QStringLiteral(" %1: ").arg(k);
            const QString text = std::size_t(k) < e.MassText.size() ? e.MassText[std::size_t(k)] : QString();
            s += prefix + text + QStringLiteral("\n\r");
        }
        return s;
    }

    static QString limitText(QString text, bool variable) {
        // The marker goes on before the comma is replaced, so "1,5" becomes "1.5 (*)". putValue
        // then keeps it as text; without the marker it would become the number 1.5.
        if (variable) text += QStringLiteral(" (*)");
        const int comma = text.indexOf(u',');
        // Only the first comma is replaced.
        if (comma >= 0) text[comma] = u'.';
        return text;
    }

    // An entry whose parameter the project no longer has: its group and
    // number and that it is missing, in red where cells are framed; no
    // address, register count or access, which would state a register the
    // drive does not have.
    void writeMissing(int row, int table, const TSpisParam& e) {
        putValue(row, 1, QString::number(e.Gr));
        putValue(row, 2, QString::number(e.NGr));
        QString text = QStringLiteral(u"Параметр %1.%2 отсутствует в проекте").arg(e.Gr).arg(e.NGr);
        if (!e.TextPrm.isEmpty()) text += QStringLiteral(" (") + e.TextPrm + u')';
        book_.setText(1, row, 7, text);
        wrap(row, 7);
        // Column 7 is red. All fifteen cells get the frame style so the row matches its
        // neighbours.
        for (int c = 1; c <= 15; ++c) dataCellStyle(row, c, c == 7);
        missing_ << QStringLiteral(u"таблица «%1»: параметра %2.%3 нет в проекте, строка %4 записана без адреса")
                        .arg(regMap().MassStrTab[std::size_t(table)].NameTab)
                        .arg(e.Gr)
                        .arg(e.NGr)
                        .arg(row);
    }

    void writeEntry(int row, int table, int entry, const TSpisParam& e) {
        // An index outside TblParam means the parameter is gone; the row is written by
        // writeMissing instead.
        if (e.IndexPrm < 0 || std::size_t(e.IndexPrm) >= model().TblParam.size()) return writeMissing(row, table, e);
        const bool varUnit = IsVarUnitKart(table, entry);
        const bool varLimit = IsVarLimitKart(table, entry);
        auto put = [&](int col, const QString& text) {
            putValue(row, col, text);
            dataCellStyle(row, col, false);
        };
        put(1, QString::number(e.Gr));
        put(2, QString::number(e.NGr));
        put(3, QString::number(e.AdrReg));
        // Upper-case hex padded to four digits: address 300 gives "0x012C". Wider values are not
        // cut. The "x" keeps the text out of putValue's number pattern.
        put(4, QStringLiteral("0x") +
                   QString::number(std::uint32_t(e.AdrReg), 16).toUpper().rightJustified(4, u'0'));
        // The register count is written as a number directly, without the pattern test.
        book_.setNumber(1, row, 5, GetFrmtRegCount(e.Frmt));
        dataCellStyle(row, 5, false);
        // Any YesUst other than 1 is shown as read-only.
        put(6, e.YesUst == 1 ? QStringLiteral("Read/Write") : QStringLiteral("Read"));
        QString name = e.TextPrm;
        const QString baseName = GetBaseNameKart(table, entry);
        if (!baseName.isEmpty()) name += QStringLiteral(" {") + baseName + QStringLiteral("}");
        book_.setText(1, row, 7, name);
        // Base parameters are marked in red.
        dataCellStyle(row, 7, IsBasePrmKart(table, entry));
        wrap(row, 7);
        const int editType = GetEditTypeKart(table, entry);
        // Edit types 0..2 map to the three texts starting at TxtEditNone; any other value leaves
        // the cell empty.
        put(8, editType >= 0 && editType <= 2 ? T(TxtEditNone + editType) : QString());
        for (const auto& [col, text] : {std::pair{9, GetMinTextKart(table, entry)}, std::pair{10, GetMaxTextKart(table, entry)}})
            put(col, limitText(text, varLimit));
        put(11, varUnit ? e.EdIzm + QStringLiteral(" (**)") : e.EdIzm);
        // A marker turns the power into text; without one it goes in as a number.
        put(12, QString::number(e.Stepen) + (varUnit ? QStringLiteral(" (***)") : QString()));
        put(13, GetFrmtName(e.Frmt));
        const QString values = valueTexts(table, entry, e);
        put(14, values);
        wrap(row, 14);
        put(15, e.HelpPrm);
        wrap(row, 15);
        // A row as high as its longest wrapped text, so no text runs past it.
        const int lines = std::max({wrappedLines(values, MapColumnWidths[13]), wrappedLines(name, MapColumnWidths[6]),
                                    wrappedLines(e.HelpPrm, MapColumnWidths[14])});
        // 12.75 points per line plus 1: three lines give a height of 39.25. One-line rows keep the
        // sheet's default height.
        if (lines > 1) book_.setRowHeight(1, row, 12.75 * lines + 1);
    }

    bool writeMap(QString* why) {
        const auto& tables = regMap().MassStrTab;
        // An estimate that covers more than the rows used. It bounds the final formatting block
        // and serves as the progress base. Two tables of 5 and 7 entries give 6 + 20 + 15 + 17 =
        // 58, while the last row written is 32.
        std::int64_t rows = 3 * std::int64_t(tables.size()) + 20;
        for (const TStr_tab& t : tables) rows += std::int64_t(t.SpisParam.size()) + 10;
        progress_.begin(QStringLiteral(u"Создание файла карты регистров - параметры"));
        book_.addSheet();
        book_.setSheetName(1, MapSheetName);
        for (int c = 1; c <= int(MapColumnWidths.size()); ++c) book_.setColumns(1, c, c, MapColumnWidths[std::size_t(c - 1)], true);
        title(1, 1, 15, T(TxtAppendixA), 3, 20, true);
        title(3, 1, 15, T(TxtMapLists), 3, 20, true);
        writeNotes();

        // With no language, or an index outside ListLang, the tables keep their own NameTab.
        const TListLang* lang =
            lang_ >= 0 && std::size_t(lang_) < langTables().ListLang.size() ? &langTables().ListLang[std::size_t(lang_)] : nullptr;
        int row = 12;
        std::int64_t done = 0;
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const TStr_tab& tab = tables[t];
            if (tab.SpisParam.empty()) continue;
            QString name = tab.NameTab;
            if (lang) {
                // A language with fewer table names than tables stops the whole build. Tables
                // without entries are skipped before this check.
                if (t >= lang->MapeRegName.size()) {
                    if (why) *why = QStringLiteral(u"у таблицы %1 нет имени в языке %2").arg(t + 1).arg(lang->PageHead.NameLang);
                    return false;
                }
                name = lang->MapeRegName[t];
            }
            // The first table's title lands on row 14 and its head on row 16, so its entries start
            // on row 17. Each later table leaves the same gaps.
            row += 2;
            title(row, 1, 15, name, 3, 15, true);
            row += 2;
            writeHead(row);
            for (std::size_t j = 0; j < tab.SpisParam.size(); ++j) {
                writeEntry(++row, int(t), int(j), tab.SpisParam[j]);
                progress_.step(QStringLiteral(u"Сохранение таблицы ") + tab.NameTab, ++done, rows);
            }
        }
        // The block is cut to the writer's row limit.
        finishBlock(int(std::min<std::int64_t>(rows, WorkbookWriter::MaxRows)), MapColumns);
        return true;
    }

    int lang_;
    bool frame_;
    const std::array<QString, DopInfCount>& texts_;
    Progress progress_;
    WorkbookWriter book_;
    QStringList missing_;
};

void reportFailure(const QString& reason) {
    // The reason goes only to the log. The user always sees the same open-file message.
    if (!reason.isEmpty()) logWorkbookFailure(reason);
    dialogs().showMessage(QStringLiteral(u"Возможно открыт файл! "));
}

}  // namespace

QString MapRegWorkbookPath(int langIndex) {
    const QString& project = projectFileState().ProjectPath;
    // With no project there is no folder to save beside, so the name is empty.
    if (project.isEmpty()) return QString();
    QString abbrev;
    if (langIndex >= 0) {
        const auto& langs = langTables().ListLang;
        if (std::size_t(langIndex) >= langs.size()) return QString();
        abbrev = langs[std::size_t(langIndex)].PageHead.Abbrev;
        // An abbreviation refused by isSafeLangAbbrev gives an empty name rather than a path built
        // from it.
        if (!isSafeLangAbbrev(abbrev)) return QString();
    }
    return workbookSaveName(changeFileExt(project, QStringLiteral("_") + abbrev + QStringLiteral("_MapReg.xls")));
}

bool CreateMapRegExcel(QObject* activeChild, int langIndex, bool frameCells, ReadProgressView* progress) {
    (void)activeChild;
    const auto& langs = langTables().ListLang;
    // Any negative index means the base texts and passes this check.
    if (langIndex >= 0 && std::size_t(langIndex) >= langs.size()) {
        reportFailure(QStringLiteral(u"Карта регистров не записана: нет языка с номером %1").arg(langIndex));
        return false;
    }
    // A map written before (perhaps edited since) is kept: the new one takes a free name beside it.
    const QString named = MapRegWorkbookPath(langIndex);
    // unusedFileName is only asked for a non-empty name. An empty result stays empty and is
    // reported below.
    const QString path = named.isEmpty() ? named : unusedFileName(named);
    if (path.isEmpty()) {
        // The index is known to be valid here, so the abbreviation can be checked again to choose
        // the message.
        reportFailure(langIndex >= 0 && !isSafeLangAbbrev(langs[std::size_t(langIndex)].PageHead.Abbrev)
                          ? QStringLiteral(u"Карта регистров не записана: недопустимое сокращение языка \"%1\"")
                                .arg(langs[std::size_t(langIndex)].PageHead.Abbrev)
                          : QStringLiteral(u"Карта регистров не записана: проект не задан"));
        return false;
    }
    // Held by reference in MapWorkbook for the whole block below.
    const auto& texts = langIndex >= 0 ? langs[std::size_t(langIndex)].DopInf : DopInfDefault();
    QString why;
    bool ok = false;
    QStringList missing;
    {
        // The block's end destroys the writer and its Progress. That closes the progress window
        // before any message or log line.
        MapWorkbook map(langIndex, frameCells, texts, progress);
        if (map.build(&why)) {
            // Sheet 1 is made the active sheet before saving.
            map.book().activate(1);
            ok = map.book().save(path, &why);
            // The missing rows are taken only after a successful build. A failed save still
            // returns before they reach the log.
            missing = map.missing();
        } else {
            why = QStringLiteral(u"Книга %1 не записана: %2").arg(QDir::toNativeSeparators(path), why);
        }
    }  // the progress window is hidden before the message
    if (!ok) {
        reportFailure(why);
        return false;
    }
    if (!missing.isEmpty()) {
        mainSink().showLogPanel();
        // Each such row is marked in the book itself: the log names the first
        // twenty and counts the rest, so a map of thousands stays readable.
        constexpr qsizetype kNamed = kNamedAtMost;
        const QString head = QStringLiteral(u"Карта регистров %1: ").arg(QDir::toNativeSeparators(path));
        for (qsizetype i = 0; i < std::min(kNamed, missing.size()); ++i)
            mainSink().addLogLine(head + missing[i], LogColor(0xFFFF0000));
        if (missing.size() > kNamed)
            mainSink().addLogLine(head + QStringLiteral(u"… и еще %1 строк с отсутствующими параметрами (отмечены в книге)")
                                             .arg(missing.size() - kNamed),
                                  LogColor(0xFFFF0000));
    }
    // Recorded only after the file was saved.
    noteExportWritten(path, QStringLiteral(u"Карта регистров"));
    dialogs().showMessage(QStringLiteral(u"Файл карты регистров ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(u" сохранен! "));
    return true;
}

}  // namespace movra
