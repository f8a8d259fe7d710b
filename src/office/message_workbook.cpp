#include "office/message_workbook.h"

#include <QFileInfo>

#include <algorithm>

#include "core/project_file.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/workbook_reader.h"
#include "platform/dialogs.h"

namespace movra {

QString messagePultPath(const QString& projectPath) {
    return changeFileExt(projectPath, QString()) + QStringLiteral("MessagePult.xls");
}

bool ReadMessagePultExcel(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    TMasMessPult& mp = langTables().MasMessPult;
    SheetCells cells;
    QString why;
    if (!readFirstSheet(path, 65002, 3, cells, &why)) {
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
    const QString sheet = QStringLiteral("1");
    // A code cell reads as a number (a whole one of 0..255 or not).
    const auto numbered = [](const SheetCell& c) {
        if (c.noValue || c.kind == SheetCell::Empty) return false;
        double any = 0;
        return c.kind == SheetCell::Number ||
               parseRealField(c.text, -1e300, 1e300, any) != FieldFault::NotANumber;
    };
    // The table ends below its last numbered row: a heading or a note further
    // down is no message, but anything above it that is no code (an empty
    // row, a word, an error, a formula without its value) is damage, so that
    // no message below it is lost.
    int last = 2;
    for (const auto& [at, cell] : cells)
        if (at.second == 1 && at.first >= 3 && numbered(cell)) last = std::max(last, at.first);
    for (int row = 3; row <= last; ++row) {
        const auto a = cells.find({row, 1});
        std::int64_t code = 0;
        if (!readCellField(damage, sheet, row, 1, a == cells.end() ? nullptr : &a->second, kFieldU8, code, false))
            continue;
        if (items.size() == 255) {
            dialogs().messageBox(QStringLiteral(u"В файле ") + path +
                                     QStringLiteral(u" больше 255 сообщений пульта! Сборка прервана."),
                                 mainCaption(), mb::Ok | mb::IconError);
            return false;
        }
        const auto b = cells.find({row, 2});
        if (b != cells.end() && b->second.noValue) {
            damage.invalid(cellPlace(sheet, row, 2), b->second.text, noValueText());
            continue;
        }
        TDescriptorMessPultUni d;
        d.Code = std::uint8_t(code);
        d.Text = b == cells.end() ? QString() : sheetCellText(b->second);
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

}  // namespace movra
