#include "office/message_workbook.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

#include "core/project_file.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_reader.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

QString messagePultPath(const QString& projectPath) {
    return changeFileExt(projectPath, QString()) + QStringLiteral("MessagePult.xls");
}

namespace {
// How far right a sheet is looked at for rows (notes beside the list too).
constexpr int kSheetColumnsLooked = 40;

const SheetTable& messageTable() {
    static const SheetTable t{QStringLiteral("1"), 3,
                              {numberColumn(1, QStringLiteral(u"Код"), kFieldU8),
                               textColumn(2, QStringLiteral(u"Сообщение"))}};
    return t;
}
}  // namespace

bool ReadMessagePultExcel(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    TMasMessPult& mp = langTables().MasMessPult;
    WorkbookReader book;
    SheetBlock block;
    QString why;
    FieldReport damage(path);
    const QString listName = messageTable().sheet;
    // The messages stand on the visible sheet named as the table names it,
    // wherever it stands. A book without one is read only when nothing else
    // could be the list: its one sheet with rows below the headings (or, with
    // no rows anywhere, a list of none). Two sheets with rows and none named
    // so, or the named one hidden, refuse the book naming its sheets: taking
    // one of them would build the console from notes or an old list.
    int sheet = 0;
    QString taken;  // why a sheet of another name is the list, for the log
    if (book.open(path, &why)) {
        const int named = book.findSheet(listName);
        std::vector<int> withRows;
        for (int s = 1; s <= book.sheetCount() && sheet >= 0; ++s) {
            SheetBlock rows;
            if (!book.readBlock(s, messageTable().firstRow, 1, 65002, kSheetColumnsLooked, rows, &why)) sheet = -1;
            else if (blockHoldsAnything(rows)) withRows.push_back(s);
        }
        // A named sheet with no rows below the headings (empty, headings or a
        // note only, a chart) while another sheet holds rows is not the list:
        // taking it would build the console with no message at all.
        const bool namedHasRows = std::find(withRows.begin(), withRows.end(), named) != withRows.end();
        if (sheet < 0) {
            // why says what could not be read
        } else if (named && !book.sheetHidden(named) && (namedHasRows || withRows.empty())) {
            sheet = named;
        } else if (named && !book.sheetHidden(named)) {
            QStringList others;
            for (int s : withRows) others << QStringLiteral(u"«%1»").arg(book.sheetName(s));
            damage.missing(QStringLiteral(u"лист «%1»").arg(listName),
                           QStringLiteral(u"на листе «%1» нет строк сообщений (с %2-й строки), а строки есть на "
                                          u"листе %3; перенесите список на лист «%1» или удалите лишний лист")
                               .arg(listName)
                               .arg(messageTable().firstRow)
                               .arg(others.join(QStringLiteral(", "))));
        } else {
            const auto sheetList = [&] {
                QStringList names;
                for (int s = 1; s <= book.sheetCount(); ++s) {
                    QString n = QStringLiteral(u"«%1»").arg(book.sheetName(s));
                    if (book.sheetHidden(s)) n += QStringLiteral(u" (скрытый)");
                    if (book.sheetName(s) != listName && book.sheetName(s).trimmed() == listName)
                        n += QStringLiteral(u" (пробелы в имени)");
                    names << n;
                }
                return names.join(QStringLiteral(", "));
            };
            const QString place = QStringLiteral(u"лист «%1»").arg(listName);
            if (named) {
                damage.missing(place, QStringLiteral(u"лист со списком сообщений скрыт, а скрытый лист не читается "
                                                     u"(покажите его); листы книги: %1")
                                          .arg(sheetList()));
            } else if (withRows.size() == 1 && !book.sheetHidden(withRows.front())) {
                sheet = withRows.front();
                taken = QStringLiteral(u"Книга %1: листа «%2» нет, сообщения пульта взяты с листа «%3» — "
                                       u"единственного листа со строками")
                            .arg(path, listName, book.sheetName(sheet));
            } else if (withRows.empty()) {
                // A book of no messages is a list of none.
                for (int s = 1; s <= book.sheetCount() && !sheet; ++s)
                    if (!book.sheetHidden(s)) sheet = s;
                if (!sheet) why = QStringLiteral(u"в книге нет видимого листа");
            } else {
                damage.missing(place, QStringLiteral(u"в книге нет видимого листа с таким именем, а строки есть на "
                                                     u"нескольких листах или на скрытом (листы книги: %1); назовите "
                                                     u"лист со списком сообщений «%2»")
                                          .arg(sheetList(), listName));
            }
        }
        if (sheet > 0 && !book.readBlock(sheet, 1, 1, 65002, 3, block, &why)) sheet = -1;
    }
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"сборка прервана"));
        dialogs().messageBox(QStringLiteral(u"Файл %1: список сообщений пульта не найден:\n%2\nСборка прервана.")
                                 .arg(path, damage.summary()),
                             mainCaption(), mb::Ok | mb::IconError);
        return false;
    }
    if (sheet <= 0) {
        if (why.isEmpty()) why = QStringLiteral(u"в книге нет видимого листа");
        // The messages the language files were made with stay: a build
        // without them would make the console image and the language files
        // lose every message the user has.
        logUnreadWorkbook(path, why);
        dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не открыт!\n") + why +
                                 QStringLiteral(u"\nСборка прервана."),
                             mainCaption(), mb::Ok | mb::IconError);
        return false;
    }
    if (!taken.isEmpty()) {
        mainSink().showLogPanel();
        mainSink().addLogLine(taken, 0xFFFF0000);
    }
    // Every other sheet that holds anything is named: its rows are not
    // messages of the console, and a list kept there would be lost without a word.
    for (int s = 1; s <= book.sheetCount(); ++s) {
        if (s == sheet) continue;
        SheetBlock other;
        if (!book.readBlock(s, 1, 1, 65002, kSheetColumnsLooked, other) || !blockHoldsAnything(other)) continue;
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1: %2 «%3» не прочитан, сообщения пульта взяты с листа «%4»")
                                  .arg(path, book.sheetHidden(s) ? QStringLiteral(u"скрытый лист") : QStringLiteral(u"лист"),
                                       book.sheetName(s), book.sheetName(sheet)),
                              0xFFFF0000);
    }
    std::vector<TDescriptorMessPultUni> items;
    // Named in the report as the book names the sheet.
    SheetTable table = messageTable();
    table.sheet = book.sheetName(sheet);
    SheetCellDoor c(block, table, damage);
    // Every row from the third to the last that holds a code or a text is a
    // message (an empty row between them ends nothing): one whose code is empty, a word, an error or a formula without
    // its value is damage wherever it stands, the last row as well, so that
    // no message is lost.
    const int last = c.lastRow();
    std::map<int, std::pair<int, std::size_t>> rowOfCode;  // code -> its first row, its message
    for (int row = table.firstRow; row <= last; ++row) {
        if (c.rowBlank(row)) continue;
        std::int64_t code = 0;
        TDescriptorMessPultUni d;
        const bool coded = c.number(row, 1, code);
        if (!c.text(row, 2, d.Text) || !coded) continue;
        if (items.size() == 255) {
            dialogs().messageBox(QStringLiteral(u"В файле ") + path +
                                     QStringLiteral(u" больше 255 сообщений пульта! Сборка прервана."),
                                 mainCaption(), mb::Ok | mb::IconError);
            return false;
        }
        // The console finds a message by its code: a code given on two rows
        // with other texts would show one of them and lose the other. (The
        // same message given twice loses nothing.)
        if (const auto seen = rowOfCode.find(int(code)); seen != rowOfCode.end()) {
            const TDescriptorMessPultUni& first = items[seen->second.second];
            if (first.Text != d.Text) {
                c.invalid(row, 2,
                          QStringLiteral(u"код %1 уже стоит в строке %2 с другим текстом (%3 «%4»)")
                              .arg(code)
                              .arg(seen->second.first)
                              .arg(ExcelCellName(1, seen->second.first), first.Text));
                continue;
            }
        } else {
            rowOfCode.emplace(int(code), std::make_pair(row, items.size()));
        }
        d.Code = std::uint8_t(code);
        items.push_back(d);
    }
    if (!damage.clean()) {
        logRefusedCells(path, damage, QStringLiteral(u"сборка прервана"));
        dialogs().messageBox(QStringLiteral(u"В файле %1 коды сообщений пульта не прочитаны:\n%2\nСборка прервана.")
                                 .arg(path, damage.summary()),
                             mainCaption(), mb::Ok | mb::IconError);
        return false;
    }
    mp.Flag = model().ProjectNastr.YesMessPult;
    mp.Count = std::uint8_t(items.size());
    mp.Items = std::move(items);
    return true;
}

bool ImportMessagePultXls(QString* read) {
    TMasMessPult& mp = langTables().MasMessPult;
    // No messages when the project has none; a missing workbook refuses the
    // build (see the caller), one that
    // is refused or cannot be read leaves the table as it was (see
    // ReadMessagePultExcel), never emptied before it is read.
    const auto none = [&] {
        mp.Flag = model().ProjectNastr.YesMessPult;
        mp.Count = 0;
        mp.Items.clear();
    };
    if (model().ProjectNastr.YesMessPult == 0) {
        none();
        return true;
    }
    const QString named = messagePultPath(projectFileState().ProjectPath);
    // Projects come from Windows machines: a workbook whose name differs only in
    // letter case is the one, and so is one saved as ".xlsx".
    const QString path = findWorkbookFile(named);
    if (read) *read = path;
    if (!QFileInfo::exists(path)) {
        none();
        // The project's settings ask for console messages: a build without
        // them would pass for a whole one.
        dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не найден!"), mainCaption(),
                             mb::Ok | mb::IconError);
        return false;
    }
    return ReadMessagePultExcel(path);
}

BookTables messageWorkbookTables() { return {QStringLiteral("MessagePult"), {messageTable()}}; }

}  // namespace movra
