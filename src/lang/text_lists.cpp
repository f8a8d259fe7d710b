#include "lang/text_lists.h"

#include <QFileInfo>
#include <QHash>

#include "core/project_file.h"
#include "lang/sheet_reader.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

constexpr std::uint32_t TextListFormat = 1;

bool carriesList(const TParam& p) { return flgFormat(p.FLGPRM) == int(TextListFormat) && !p.Texts.empty(); }

}  // namespace

void BuildListText(const std::vector<TParam>& params, TListText& table) {
    std::vector<QString> names;
    QHash<QString, bool> seen;
    for (const TParam& p : params) {
        if (!carriesList(p) || seen.contains(p.TextNet)) continue;
        seen.insert(p.TextNet, true);
        names.push_back(p.TextNet);
    }
    table.MListUni.resize(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) table.MListUni[k].Name = names[k];
}

void BuildListTextFromStr(bool copyAll, const QString& langName, TListText& table, const std::vector<TParam>& params) {
    BuildListText(params, table);
    // The first parameter of each list name.
    QHash<QString, std::size_t> first;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (carriesList(params[i]) && !first.contains(params[i].TextNet)) first.insert(params[i].TextNet, i);
    const bool copy = copyAll || isSourceLangName(langName);
    for (TTextUni& t : table.MListUni) {
        const auto it = first.constFind(t.Name);
        if (it == first.cend()) continue;
        const TParam& p = params[*it];
        t.Gr = p.IDGR;
        t.InGr = p.IDPRM;
        t.TextsSrc = p.Texts;
        t.Texts = copy ? p.Texts : std::vector<QString>(p.Texts.size());
    }
}

QString messagePultPath(const QString& projectPath) {
    return changeFileExt(projectPath, QString()) + QStringLiteral("MessagePult.xls");
}

bool ReadMessagePultExcel(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    TMasMessPult& mp = langTables().MasMessPult;
    SheetCells cells;
    QString why;
    if (!readFirstSheet(path, 65002, 3, cells, &why)) {
        dialogs().messageBox(QStringLiteral(u"Файл") + path + QStringLiteral(u" не открыт!"), QString(),
                             mb::Ok | mb::IconInformation);
        return true;
    }
    std::vector<TDescriptorMessPultUni> items;
    for (int row = 3; row <= 65002; ++row) {
        const auto a = cells.find({row, 1});
        long long code = 0;
        if (a == cells.end() || !sheetCellToInt(a->second, code)) break;
        if (items.size() == 255) {
            dialogs().messageBox(QStringLiteral(u"В файле ") + path +
                                     QStringLiteral(u" больше 255 сообщений пульта! Сборка прервана."),
                                 mainCaption(), mb::Ok | mb::IconError);
            return false;
        }
        const auto b = cells.find({row, 2});
        TDescriptorMessPultUni d;
        d.Code = (code >= 0 && code <= 255) ? std::uint8_t(code) : 0;
        d.Text = b == cells.end() ? QString() : sheetCellText(b->second);
        items.push_back(d);
    }
    mp.Count = std::uint8_t(items.size());
    mp.Items = std::move(items);
    return true;
}

bool ImportMessagePultXls() {
    TMasMessPult& mp = langTables().MasMessPult;
    mp.Flag = model().ProjectNastr.YesMessPult;
    mp.Count = 0;
    mp.Items.clear();
    if (mp.Flag == 0) return true;
    // Projects come from Windows machines: a workbook whose name differs only in letter case is the one.
    const QString path = resolvePathCase(messagePultPath(projectFileState().ProjectPath));
    if (!QFileInfo::exists(path)) {
        dialogs().messageBox(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не найден!"), mainCaption(),
                             mb::Ok | mb::IconError);
        return true;
    }
    return ReadMessagePultExcel(path);
}

}  // namespace movra
