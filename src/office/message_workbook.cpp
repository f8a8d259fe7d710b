#include "office/message_workbook.h"

#include <QFileInfo>

#include <algorithm>

#include "core/project_file.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/sheet_columns.h"
#include "office/workbook_reader.h"
#include "platform/dialogs.h"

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
    // The engineers keep the book and name its sheet as they like: the
    // messages are on the first sheet that holds anything (an empty sheet
    // in front is passed over, never read as a list of no messages).
    int sheet = 0;
    if (book.open(path, &why)) {
        for (int s = 1; s <= book.sheetCount() && !sheet; ++s) {
            if (!book.readBlock(s, 1, 1, 65002, 3, block, &why)) {
                sheet = -1;
                break;
            }
            // A sheet of a few lines of notes above where messages start is no list.
            SheetTable probe = messageTable();
            probe.sheet = book.sheetName(s);
            FieldReport unused;
            if (SheetCellDoor(block, probe, unused).lastRow() >= probe.firstRow) sheet = s;
        }
        // A book without a message anywhere is a list of none.
        if (sheet == 0 && book.sheetCount() > 0 && book.readBlock(1, 1, 1, 65002, 3, block, &why)) sheet = 1;
    }
    if (sheet <= 0) {
        if (why.isEmpty()) why = QStringLiteral(u"в книге нет листа");
        // The messages the language files were made with stay: a build
        // without them would make the console image and the language files
        // lose every message the user has.
        logUnreadWorkbook(path, why);
        dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не открыт!\n") + why +
                                 QStringLiteral(u"\nСборка прервана."),
                             mainCaption(), mb::Ok | mb::IconError);
        return false;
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
