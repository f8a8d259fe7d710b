#include "office/message_workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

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
    // The messages stand on the sheet named as the table names it, wherever
    // it stands; a book without one (the engineers name the sheet as they
    // like) has them on its first visible sheet with rows below the
    // headings (an empty sheet or a few lines of notes in front are passed
    // over). A hidden sheet is never the list: what it holds is not seen.
    int sheet = 0;
    const auto holdsRows = [&](int s) {
        if (!book.readBlock(s, 1, 1, 65002, 3, block, &why)) return -1;
        SheetTable probe = messageTable();
        probe.sheet = book.sheetName(s);
        FieldReport unused;
        return SheetCellDoor(block, probe, unused).lastRow() >= probe.firstRow ? 1 : 0;
    };
    if (book.open(path, &why)) {
        const int named = book.findSheet(messageTable().sheet);
        if (named && !book.sheetHidden(named)) sheet = named;
        for (int s = 1; s <= book.sheetCount() && !sheet; ++s) {
            if (book.sheetHidden(s)) continue;
            const int rows = holdsRows(s);
            if (rows < 0) sheet = -1;
            if (rows > 0) sheet = s;
        }
        // A book without a message anywhere is a list of none.
        for (int s = 1; s <= book.sheetCount() && !sheet; ++s)
            if (!book.sheetHidden(s)) sheet = s;
        if (sheet > 0 && !book.readBlock(sheet, 1, 1, 65002, 3, block, &why)) sheet = -1;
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
    // Every other sheet that holds anything is named: its rows are not
    // messages of the console, and a list kept there would be lost without a word.
    for (int s = 1; s <= book.sheetCount(); ++s) {
        if (s == sheet) continue;
        SheetBlock other;
        if (!book.readBlock(s, 1, 1, 65002, 3, other) || !blockHoldsAnything(other)) continue;
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1: %2 «%3» не прочитан, сообщения пульта взяты с листа «%4»")
                                  .arg(path, book.sheetHidden(s) ? QStringLiteral(u"скрытый лист") : QStringLiteral(u"лист"),
                                       book.sheetName(s), book.sheetName(sheet)),
                              0xFFFF0000);
    }
    std::vector<TDescriptorMessPultUni> items;
    FieldReport damage(path);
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

bool ImportMessagePultXls() {
    TMasMessPult& mp = langTables().MasMessPult;
    // No messages when the project has none or no workbook; a workbook that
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
    if (!QFileInfo::exists(path)) {
        none();
        dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не найден!"), mainCaption(),
                             mb::Ok | mb::IconError);
        return true;
    }
    return ReadMessagePultExcel(path);
}

BookTables messageWorkbookTables() { return {QStringLiteral("MessagePult"), {messageTable()}}; }

}  // namespace movra
