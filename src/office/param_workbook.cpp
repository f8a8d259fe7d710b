#include "office/param_workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>

#include <algorithm>
#include <map>
#include <array>
#include <cmath>
#include <limits>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/code_page_check.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "params/param_cell_edit.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

namespace {

// 0-based columns of the parameter sheet without the parameter-address column.
enum Col : int {
    cAddr = 0, cName, cFullName, cMin, cMax, cUnit, cPower, cBase, cNonVol, cVarLim, cVarPow, cEditType, cFormat,
    cList, cDefVal, cHelp, cKind, cGroup, cInGroup, cId, cMasterView, cMasterEdit, cTechnView, cTechnEdit,
    cUserView, cUserEdit, cFlags, cDefNum, cShortName, cDefHex, cMinHex, cMaxHex, cVer, cAsu, cUsb, cCode,
    cFunc, cVisible
};
static_assert(cVisible + 1 == ParamSheetColumns);

const std::array<const char16_t*, ParamSheetColumns> kHeaders = {
    u"Адрес", u"compInst", u"Наименование", u"Min", u"Max", u"Размерность", u"Степень", u"№ базы",
    u"Энергонез.", u"Перем. пред. ", u"Перем. ст/ед.из", u"Тип редак.", u"Тип", u"Возм.знач", u"DefVal",
    u"Help", u"originalName", u"Группа", u"В группе", u"ID", u"Просм. Master", u"Редакт. Master",
    u"Просм. Techn", u"Редакт. Techn", u"Просм. User", u"Редакт. User", u"Флаги", u"DefVal-число",
    u"Кратк. имя", u"DefVal", u"Min", u"Max", u"Функционал", u"Доступ ASU", u"Доступ USB",
    u"Адрес 16с/c(10с/с)", u"NameFunc16", u"Перем.видимость"};
const char16_t kAddrParHeader[] = u"Адрес пар.";

QString yes() { return QStringLiteral(u"Да"); }
QString no() { return QStringLiteral(u"Нет"); }
QString hex8(std::uint32_t v) { return IntToHex(v, 8); }

// Fixed texts of the language variant: headers 0..37, "Да" 38, "Нет" 39,
// the edit types 41..44.
constexpr int TextYes = 38, TextNo = 39, TextEditType0 = 41;

struct SheetTexts {
    std::array<QString, ParamSheetColumns> headers;
    QString yes, no;
    std::array<QString, 4> editTypes;
};

SheetTexts baseTexts() {
    SheetTexts t;
    for (int c = 0; c < ParamSheetColumns; ++c) t.headers[std::size_t(c)] = QString::fromUtf16(kHeaders[std::size_t(c)]);
    t.yes = yes();
    t.no = no();
    for (int e = 0; e < 4; ++e) t.editTypes[std::size_t(e)] = editTypeText(e);
    return t;
}

SheetTexts langTexts(const TListLang& l) {
    SheetTexts t;
    for (int c = 0; c < ParamSheetColumns; ++c) t.headers[std::size_t(c)] = l.DopInf[std::size_t(c)];
    t.yes = l.DopInf[TextYes];
    t.no = l.DopInf[TextNo];
    for (int e = 0; e < 4; ++e) t.editTypes[std::size_t(e)] = l.DopInf[std::size_t(TextEditType0 + e)];
    return t;
}

// The display text of a raw field by the parameter window's view; the high
// word is the same field of the next record, 0 after the last one.
QString formatted(const std::vector<TParam>& tbl, std::size_t i, ParamWord field) {
    const std::uint16_t hi = i + 1 < tbl.size() ? tbl[i + 1].*field : 0;
    QString text;
    PrmValueToStr(text, tbl[i].*field, hi, int(i), true);
    return text;
}

// The value text of a list parameter's default in a language: the language's
// list of that name, when both it and the record's own texts reach the value.
QString langListDefault(const TListLang& l, const TParam& p) {
    const std::size_t v = p.DEFAULTSET;
    if (v >= p.Texts.size()) return QString();
    for (const TTextUni& list : l.ListTextUni.MListUni)
        if (list.Name == p.TextNet) return v < list.Texts.size() ? list.Texts[v] : QString();
    return QString();
}

}  // namespace

QString paramFormatName(int code) {
    if (code == adrFrmt) return QStringLiteral("refFrmt");
    return GetFrmtName(code);
}

bool FormatNameMatches(const QString& cellText, std::uint32_t formatWord) {
    const int code = flgFormat(formatWord);
    return code < DisplayFormatCount && cellText == paramFormatName(code);
}

int BaseIndexByName(const QString& text) {
    const auto& names = model().BaseNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].Text == text) return int(i) + 1;
    return -1;
}

// ---------------------------------------------------------------------------
// Export

namespace {

// Parameter i as the language variant writes it: the language's texts (name,
// full name, kind, value-list text, help, identifier) with the table's numbers.
TParam langRecord(const TListLang& l, const std::vector<TParam>& tbl, std::size_t i) {
    TParam p = i < l.PrmUni.size() ? l.PrmUni[i] : TParam();
    if (i >= tbl.size()) return p;
    const TParam& t = tbl[i];
    p.FLGPRM = t.FLGPRM;
    p.LOWLIM = t.LOWLIM;
    p.HIGHLIM = t.HIGHLIM;
    p.DEFAULTSET = t.DEFAULTSET;
    p.SHORTNAME = t.SHORTNAME;
    p.UNITRAZM = t.UNITRAZM;
    p.IDGR = t.IDGR;
    p.IDPRM = t.IDPRM;
    p.VER = t.VER;
    return p;
}

// Based values are written and read as the view "по Base" shows them, whatever
// view the parameter window is in: a workbook carries no view of its own, so
// the import could not tell a percentage or a raw number from a based value.
class ByBaseView {
public:
    ByBaseView() : saved_(model().BaseViewMode) { model().BaseViewMode = BaseViewByBase; }
    ~ByBaseView() { model().BaseViewMode = saved_; }
    ByBaseView(const ByBaseView&) = delete;
    ByBaseView& operator=(const ByBaseView&) = delete;

private:
    std::int32_t saved_;
};

// What one variant of the parameter sheet is written with: the parameter
// table, or one language's records and texts with the table's values.
struct SheetVariant {
    const TListLang* lang = nullptr;
    bool addrPar = false;
    SheetTexts texts;
    int cols() const { return ParamSheetColumns + (addrPar ? 1 : 0); }
};

SheetVariant sheetVariant(int lang) {
    SheetVariant v;
    if (lang >= 0) {
        const auto& list = langTables().ListLang;
        if (std::size_t(lang) < list.size()) v.lang = &list[std::size_t(lang)];
    }
    v.addrPar = v.lang == nullptr && model().ProjectNastr.VerForPelta != 0;
    v.texts = v.lang ? langTexts(*v.lang) : baseTexts();
    return v;
}

// The header row of a variant.
QStringList sheetHeaders(const SheetVariant& v) {
    QStringList head;
    head.reserve(v.cols());
    for (int c = 0; c < ParamSheetColumns; ++c) {
        if (c == cMin && v.addrPar) head << QString::fromUtf16(kAddrParHeader);
        head << v.texts.headers[std::size_t(c)];
    }
    return head;
}

// The cells of parameter i as the export writes them; *marks receives the
// yellow marks (bit c for 0-based column c).
QStringList sheetRow(const SheetVariant& v, std::size_t i, std::uint64_t* marks = nullptr) {
    const ProjectModel& m = model();
    const std::vector<TParam>& tbl = m.TblParam;
    const TListLang* l = v.lang;
    const bool addrPar = v.addrPar;
    const int shift = addrPar ? 1 : 0;
    const SheetTexts& texts = v.texts;
    const QStringList& funcTexts = derivedTables().FunctTextList;
    // A column of the layout without the address column, as it lands in the sheet.
    auto at = [shift](int c) { return c >= cMin ? c + shift : c; };

    // The language variant shows the language's texts; every number (format
    // word, limits, default, short name, group and number, units, version)
    // comes from the table, since the language keeps only a copy of them from
    // its last save and the import writes into the table.
    TParam langCopy;
    const TParam& p = l ? (langCopy = langRecord(*l, tbl, i)) : tbl[i];
    const std::uint32_t w = p.FLGPRM;
    const int f = flgFormat(w);
    const int base = flgBase(w);
    const bool tek = isTekKind(p.Kind);
    const bool f0 = f == sec2Frmt;
    QStringList row;
    for (int c = 0; c < v.cols(); ++c) row << QString();
    std::uint64_t y = 0;
    auto put = [&](int c, const QString& text, bool mark) {
        const int col = at(c);
        row[col] = text;
        if (mark) y |= 1ull << col;
    };
    auto flag = [&](std::uint32_t bit) { return (w & bit) ? texts.yes : texts.no; };
    auto flagF0 = [&](std::uint32_t bit) { return f0 ? QString() : flag(bit); };

    put(cAddr, QString::number(i), true);
    put(cName, p.Name, true);
    put(cFullName, p.FullName, true);
    if (addrPar) {
        row[cMin] = f0 ? QString() : p.ADDRPAR;
        if (f0) y |= 1ull << cMin;
    }
    const bool limMark = f0 || flgVarLimits(w);
    if (f0) {
        put(cMin, QString(), limMark);
        put(cMax, QString(), limMark);
    } else if (f == NtxtFrmt) {
        put(cMin, QString::number(p.LOWLIM), limMark);
        put(cMax, QString::number(p.HIGHLIM), limMark);
    } else {
        put(cMin, formatted(tbl, i, &TParam::LOWLIM), limMark);
        put(cMax, formatted(tbl, i, &TParam::HIGHLIM), limMark);
    }
    const bool unitMark = f < Hex16Frmt || flgVarPowUnit(w);
    QString unit;
    if (!f0) {
        if (l) {
            if (p.UNITRAZM < l->EdIzmText.size()) unit = l->EdIzmText[p.UNITRAZM];
        } else if (p.UNITRAZM < m.TblEdIzm.size()) {
            unit = m.TblEdIzm[p.UNITRAZM].Text;
        }
    }
    put(cUnit, unit, unitMark);
    put(cPower, f0 ? QString() : QString::number(flgDecimals(w)), unitMark);
    QString baseText;
    if (base != 0)
        baseText = std::size_t(base) <= m.BaseNames.size() ? m.BaseNames[std::size_t(base) - 1].Text
                                                           : QString::number(base);
    put(cBase, baseText, base == 0);
    put(cNonVol, flagF0(flg::NonVolatile), f0);
    put(cVarLim, flag(flg::VarLimits), true);
    put(cVarPow, flag(flg::VarPowUnit), true);
    const int et = flgEditType(w);
    put(cEditType, f0 || et > 3 ? QString() : texts.editTypes[std::size_t(et)], tek || f0);
    put(cFormat, paramFormatName(f), f < Hex16Frmt || f == floatFrmt || base != 0);
    put(cList, p.TextNet, true);
    QString def;
    if (!tek && !f0) def = (l && f == NtxtFrmt) ? langListDefault(*l, p) : formatted(tbl, i, &TParam::DEFAULTSET);
    put(cDefVal, def, tek || f0);
    put(cHelp, f0 ? QString() : p.OFSHLP, f0);
    put(cKind, p.Kind, true);
    put(cGroup, QString::number(p.IDGR), f0);
    put(cInGroup, QString::number(p.IDPRM), f0);
    put(cId, QString::number(std::uint32_t(p.ID)), f0);
    put(cMasterView, flagF0(flg::MasterView), f0);
    put(cMasterEdit, flagF0(flg::MasterEdit), f0);
    put(cTechnView, flagF0(flg::TechnView), f0);
    put(cTechnEdit, flagF0(flg::TechnEdit), tek || f0);
    put(cUserView, flagF0(flg::UserView), tek || f0);
    put(cUserEdit, flagF0(flg::UserEdit), tek || f0);
    put(cFlags, QStringLiteral("$") + hex8(w), true);
    put(cDefNum, QString::number(p.DEFAULTSET), true);
    put(cShortName, f0 ? QString() : hex8(p.SHORTNAME), f0);
    put(cDefHex, QStringLiteral("$") + hex8(p.DEFAULTSET), false);
    put(cMinHex, QStringLiteral("$") + hex8(p.LOWLIM), false);
    put(cMaxHex, QStringLiteral("$") + hex8(p.HIGHLIM), false);
    put(cVer, QString::number(p.VER), false);
    put(cAsu, (p.SHORTNAME & ShortNameAsu) ? yes() : no(), false);
    put(cUsb, (p.SHORTNAME & ShortNameUsb) ? yes() : no(), false);
    // The language variant takes the number in the group from the table's record.
    const int code = int(p.IDGR) * 128 + int(p.IDPRM);
    put(cCode, IntToHex(std::uint32_t(code), 4) + QStringLiteral(" (") + QString::number(code) + QStringLiteral(")"),
        false);
    const int fn = flgFunc(w);
    put(cFunc, fn < funcTexts.size() ? funcTexts[fn] : QString::number(fn), false);
    put(cVisible, flgVarVisible(w) ? yes() : no(), false);
    if (marks) *marks = y;
    return row;
}

}  // namespace

ParamSheetBlock BuildParamSheet(int lang) {
    if (lang >= 0 && std::size_t(lang) >= langTables().ListLang.size()) return {};
    const SheetVariant v = sheetVariant(lang);
    const ByBaseView byBase;
    const std::size_t n = model().TblParam.size();
    ParamSheetBlock b;
    b.cols = v.cols();
    b.colourCols = v.lang ? cMaxHex + 1 : cVer + 1;  // A..AF or A..AG
    b.rows.reserve(n + 1);
    b.yellow.reserve(n + 1);
    b.rows.push_back(sheetHeaders(v));
    b.yellow.push_back(b.cols >= 64 ? ~0ull : (1ull << b.cols) - 1);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t y = 0;
        b.rows.push_back(sheetRow(v, i, &y));
        b.yellow.push_back(y);
    }
    return b;
}

TextSheetBlock BuildTextSheet() {
    const auto& comps = netlist().TblOpisComponentAll;
    const std::vector<int>& list = netCompiler().ListTextComp;
    TextSheetBlock b;
    b.rows.reserve(list.size() + 1);
    b.green.reserve(list.size() + 1);
    b.rows.push_back({QStringLiteral("compInst"), QStringLiteral("Value"), QStringLiteral("Text"),
                      QStringLiteral("pinNetName")});
    b.green.push_back(false);
    QString prevNet = QStringLiteral("pinNetName");
    bool green = false;
    for (int idx : list) {
        if (idx < 0 || std::size_t(idx) >= comps.size()) continue;
        const OpisComponent_type& c = comps[std::size_t(idx)];
        const QString& value = c.compValue;
        const qsizetype dash = value.indexOf(u'-');
        const QString net = c.PinNet(1);
        if (net != prevNet) green = !green;
        prevNet = net;
        b.rows.push_back({c.compInst, dash >= 0 ? value.left(dash).trimmed() : QString(),
                          dash >= 0 ? value.mid(dash + 1).trimmed() : value, net});
        b.green.push_back(green);
    }
    return b;
}

namespace {

// Column widths that show a sheet's heads and its usual contents: the
// longest text of each column, within bounds (a long help text wraps no
// column wider than a screen's part).
void fitColumns(WorkbookWriter& book, int sheet, const std::vector<QStringList>& rows, int cols) {
    constexpr double kMin = 4, kMax = 50;
    for (int c = 0; c < cols; ++c) {
        qsizetype longest = 0;
        for (const QStringList& row : rows)
            if (c < row.size()) longest = std::max(longest, row[c].size());
        book.setColumns(sheet, c + 1, c + 1, std::clamp(double(longest) + 2, kMin, kMax));
    }
}

bool writeParamWorkbook(const ParamSheetBlock& prm, const TextSheetBlock& txt, const QString& stem,
                        QString* written, QString* why) {
    if (prm.rows.empty()) {
        if (why) *why = QStringLiteral(u"Таблица параметров пуста: книга не записана");
        return false;
    }
    WorkbookWriter book;
    // Worksheet 1 is the parameter sheet until the text sheet is added in front of it.
    book.writeTextBlock(1, 1, 1, prm.rows, prm.cols);
    const int yellow = markColorIndex(MarkYellow, false);
    for (std::size_t r = 0; r < prm.rows.size(); ++r) {
        const std::uint64_t marks = prm.yellow[r];
        if (marks == 0) continue;
        for (int c = 0; c < prm.colourCols; ++c)
            if (marks & (1ull << c)) book.setFill(1, int(r) + 1, c + 1, yellow);
    }
    book.setThinBorders(1, 1, 1, int(prm.rows.size()), prm.cols);
    fitColumns(book, 1, prm.rows, prm.cols);

    const int textSheet = book.addSheet();
    book.writeTextBlock(textSheet, 1, 1, txt.rows, 4);
    fitColumns(book, textSheet, txt.rows, 4);
    const int green = markColorIndex(MarkGreen, true);
    for (std::size_t r = 0; r < txt.rows.size(); ++r)
        for (int c = 1; c <= 4; ++c) book.setFill(textSheet, int(r) + 1, c, txt.green[r] ? green : yellow);
    // The parameter sheet is the one the user sees first.
    book.activate(2);

    const QString path = unusedWorkbookName(projectFolder(), stem);
    QString failure;
    if (!book.save(path, &failure)) {
        logWorkbookFailure(failure);
        if (why) *why = failure;
        return false;
    }
    if (written) *written = path;
    const QString where = QStringLiteral(u"Таблица параметров записана в файл ") + path;
    mainSink().showLogPanel();
    mainSink().addLogLine(where, LogBlack);
    if (officeHooks().openDocument && !officeHooks().openDocument(path))
        mainSink().addLogLine(QStringLiteral(u"Файл ") + path + QStringLiteral(u" не открыт программой для таблиц"),
                              LogBlack);
    dialogs().messageBox(where, mainCaption(), mb::Ok | mb::IconInformation);
    return true;
}

QString projectStem() { return QFileInfo(projectFileState().ProjectPath).completeBaseName(); }

}  // namespace

bool ExportParamToExcel(QString* written, QString* why) {
    return writeParamWorkbook(BuildParamSheet(-1), BuildTextSheet(), projectStem(), written, why);
}

bool ExportParamToExcelLang(int lang, QString* written, QString* why) {
    const auto& list = langTables().ListLang;
    if (lang < 0 || std::size_t(lang) >= list.size()) {
        if (why) *why = QStringLiteral(u"Язык %1 не найден в списке языков проекта: книга не записана").arg(lang + 1);
        return false;
    }
    const QString stem = projectStem() + QStringLiteral("_") + list[std::size_t(lang)].PageHead.Abbrev;
    return writeParamWorkbook(BuildParamSheet(lang), BuildTextSheet(), stem, written, why);
}

// ---------------------------------------------------------------------------
// Import

QString paramImportFilter() {
    return QStringLiteral(u"Файлы Office Excel (*.xlsx; *.xls)|*.xlsx;*.xls");
}

QString paramImportReportPath(const QString& workbook) {
    return QDir(QFileInfo(workbook).absolutePath()).filePath(QStringLiteral("Param_Excel.txt"));
}

namespace {

// 1-based columns of the parameter sheet without the address column.
enum ImportCol : int {
    kFullName = 3, kMin = 4, kMax = 5, kUnit = 6, kPower = 7, kBase = 8, kNonVol = 9, kEditType = 12, kFormat = 13, kDefVal = 15,
    kHelp = 16, kGroup = 18, kInGroup = 19, kId = 20, kMasterView = 21, kMasterEdit = 22, kTechnView = 23,
    kTechnEdit = 24, kUserView = 25, kUserEdit = 26, kShortName = 29
};
constexpr int kAddrPar = 4;  // the address column itself, never shifted

// The columns of the parameter sheet, where the variant puts them. Limits and
// the default are texts in the parameter's own format, so their range is the
// parameter's: the row rules check them. An empty cell that the rules read
// as "not taken" keeps the value and is counted in the report; only the
// columns that say which parameter a row is must hold something. Every other
// column the export writes is declared as written for the reader: it is read
// and must hold a value or nothing, and an edit there is not taken.
SheetTable paramSheetTable(const QString& sheet, bool addrPar) {
    const int shift = addrPar ? 1 : 0;
    const auto at = [&](int k) { return k < kMin ? k : k + shift; };
    const auto kept = [&](int k, const char16_t* name) { return textColumn(at(k), QString::fromUtf16(name), BlankCell::Keeps); };
    // A row of data without its index is named in the report as not taken.
    SheetColumn index = shownColumn(1, QStringLiteral(u"Адрес"));
    index.blank = BlankCell::NoRow;
    std::vector<SheetColumn> cols = {
        index,
        textColumn(2, QStringLiteral("compInst"), BlankCell::Damage),
        shownColumn(kFullName, QStringLiteral(u"Наименование")),
        kept(kMin, u"Min"),
        kept(kMax, u"Max"),
        // An empty cell is the unit whose name is empty, if the table has one.
        textColumn(at(kUnit), QStringLiteral(u"Размерность")),
        // A word or a fraction refuses the book; a whole number outside 0..7
        // is counted as not taken by the row's rule.
        numberColumn(at(kPower), QStringLiteral(u"Степень"), FieldRange{INT32_MIN, INT32_MAX}, BlankCell::Keeps),
        kept(kBase, u"№ базы"),
        kept(kNonVol, u"Энергонез."),
        kept(kEditType, u"Тип редак."),
        textColumn(at(kFormat), QStringLiteral(u"Тип"), BlankCell::Damage),
        kept(kDefVal, u"DefVal"),
        textColumn(at(kHelp), QStringLiteral("Help")),
        numberColumn(at(kGroup), QStringLiteral(u"Группа"), kFieldU8, BlankCell::Keeps),
        numberColumn(at(kInGroup), QStringLiteral(u"В группе"), kFieldU8, BlankCell::Keeps),
        numberColumn(at(kId), QStringLiteral("ID"), kFieldU32, BlankCell::Keeps),
        kept(kMasterView, u"Просм. Master"),
        kept(kMasterEdit, u"Редакт. Master"),
        kept(kTechnView, u"Просм. Techn"),
        kept(kTechnEdit, u"Редакт. Techn"),
        kept(kUserView, u"Просм. User"),
        kept(kUserEdit, u"Редакт. User"),
        kept(kShortName, u"Кратк. имя"),
    };
    if (addrPar) cols.push_back(textColumn(kAddrPar, QStringLiteral(u"Адрес пар.")));
    // The rest of what the export writes (the flags word, the hex copies, the
    // derived columns), under the headings it writes.
    for (int c = 0; c < ParamSheetColumns; ++c) {
        const int sheetCol = at(c + 1);
        const bool declared = std::any_of(cols.cbegin(), cols.cend(), [&](const SheetColumn& d) { return d.col == sheetCol; });
        if (!declared) cols.push_back(shownColumn(sheetCol, QString::fromUtf16(kHeaders[std::size_t(c)]).trimmed()));
    }
    std::sort(cols.begin(), cols.end(), [](const SheetColumn& a, const SheetColumn& b) { return a.col < b.col; });
    return SheetTable(sheet, 2, std::move(cols));
}

// The netlist-text sheet: written for the reader, but its texts are what a
// list parameter's default is looked up in.
SheetTable textSheetTable(const QString& sheet) {
    SheetTable t(sheet, 2,
                 {shownColumn(1, QStringLiteral("compInst")), shownColumn(2, QStringLiteral("Value")),
                  shownColumn(3, QStringLiteral("Text")), shownColumn(4, QStringLiteral("pinNetName"))});
    // Columns swapped with their headings would make the lists of values of
    // other columns' texts.
    t.headingRow = 1;
    return t;
}

// The lists of value texts on the netlist-text sheet: the net name (column D,
// as written) first, then the trimmed texts (column C) of its run of rows.
// An empty row ends no run.
using ValueGroups = std::vector<QStringList>;

ValueGroups valueGroups(SheetCellDoor& door) {
    ValueGroups groups;
    const int last = door.lastRow();
    for (int r = door.table().firstRow; r <= last; ++r) {
        if (door.rowBlank(r)) continue;
        QString net, text;
        if (!door.text(r, 4, net) || !door.text(r, 3, text)) continue;
        if (groups.empty() || groups.back().front() != net) groups.push_back({net});
        groups.back() << text.trimmed();
    }
    return groups;
}

// The netlist-text sheet is written for the reader: its texts are the
// netlist's text components (a list parameter's value texts among them), so
// nothing edited there is taken. Each row is found again by its component,
// wherever it stands, and compared with what the export writes for it now:
// an edited cell, a row of a component the netlist has not (or has once
// already), a row without its component and a component's row deleted are
// each named in the report as not taken; a row moved is no edit. Returns
// how many were named.
int reportTextSheetEdits(SheetCellDoor& door, const QString& sheetName, QStringList& report) {
    const QString why = QStringLiteral(u" (лист текстов схемы только для чтения: тексты задаются в netlist)");
    const TextSheetBlock written = BuildTextSheet();
    QHash<QString, std::vector<std::size_t>> rowsOf;  // compInst -> its rows of `written`, in order
    for (std::size_t i = 1; i < written.rows.size(); ++i) rowsOf[written.rows[i].value(0).trimmed()].push_back(i);
    std::vector<int> bookRowOf(written.rows.size(), 0);  // the book's row each written row was found in
    int named = 0;
    const int last = door.lastRow();
    for (int r = door.table().firstRow; r <= last; ++r) {
        if (door.rowBlank(r)) continue;
        QStringList cells;
        for (int col = 1; col <= 4; ++col) {
            QString cell;
            door.text(r, col, cell);
            cells << cell;
        }
        const QString comp = cells[0].trimmed();
        const QString place = QStringLiteral(u"%1, строка %2: ").arg(sheetName).arg(r);
        if (comp.isEmpty()) {
            report << place + QStringLiteral(u"пустая ячейка %1, строка не принята").arg(ExcelCellName(0, r)) + why;
            ++named;
            continue;
        }
        const auto it = rowsOf.constFind(comp);
        std::size_t at = 0;
        if (it != rowsOf.cend())
            for (const std::size_t i : *it)
                if (bookRowOf[i] == 0) {
                    at = i;
                    break;
                }
        if (at == 0) {
            report << place +
                          (it == rowsOf.cend()
                               ? QStringLiteral(u"компонента %1 нет среди текстовых компонентов netlist, строка не принята")
                                     .arg(comp)
                               : QStringLiteral(u"компонент %1 уже указан в строке %2, строка не принята")
                                     .arg(comp)
                                     .arg(bookRowOf[it->back()])) +
                          why;
            ++named;
            continue;
        }
        bookRowOf[at] = r;
        for (int col = 2; col <= 4; ++col) {
            if (cells[col - 1].trimmed() == written.rows[at].value(col - 1).trimmed()) continue;
            report << QStringLiteral(u"%1!%2 (%3) не заменен на %4")
                              .arg(sheetName, ExcelCellName(col - 1, r), comp, cells[col - 1]) +
                          why;
            ++named;
        }
    }
    for (std::size_t i = 1; i < written.rows.size(); ++i) {
        if (bookRowOf[i] != 0) continue;
        report << QStringLiteral(u"%1: строки компонента %2 («%3») в книге нет, удаление не принято")
                          .arg(sheetName, written.rows[i].value(0), written.rows[i].value(2)) +
                      why;
        ++named;
    }
    return named;
}

// Texts that must not have their point taken for a decimal point: dates,
// times and addresses use it as their own separator.
bool keepsPoint(int f) { return f == UTimeFrmt || f == MonDayFrmt || f == IPv4Frmt; }

// How far an import got: rows taken over, refused cells the user had changed,
// rows naming no parameter of the table.
struct ImportTally {
    int rowsTaken = 0;
    int firstRow = 0, lastRow = 0;
    int refusedChanged = 0;
    int unknownRows = 0;
    int textSheetRefused = 0;  // of refusedChanged, on the netlist-text sheet
    QString textSheet;
    // Each cell the import changed the table by, with what the table held
    // before and what it holds now: an old book reverts later edits, and
    // the user must see which ones.
    struct Change {
        int row = 0, col = 0;
        QString line;
    };
    std::vector<Change> changes;
    // Rows whose name is not the table's: each said in the pane with what
    // became of the row's other cells (a name is the schematic's, never the book's).
    QStringList nameRows;
};

class RowImport {
public:
    RowImport(SheetCellDoor& door, int row, const SheetVariant& variant, const ValueGroups& groups,
              QStringList& report, ImportTally& tally)
        : s_(door), r_(row), shift_(variant.addrPar ? 1 : 0), v_(variant), groups_(groups), report_(report),
          tally_(tally) {}

    // `expected`: the row the export writes for the parameter as the table
    // held it before any row ran (a 32-bit value's first row changes its
    // second word too, whose own row must still compare with the book).
    void run(std::size_t j, const QStringList& expected);

private:
    // The cell as it stands; the book was refused before the rows ran when
    // any of its cells holds no value, so every cell here reads.
    QString V(int k) const {
        QString text;
        s_.text(r_, col(k), text);
        return text;
    }
    QString H(int k) const { return s_.heading(1, col(k)); }
    // The columns before the address column never shift.
    int col(int k) const { return k == -kAddrPar ? kAddrPar : k < kMin ? k : k + shift_; }
    // The cell still holds what the export wrote for the value the project
    // has: the value stays as it is (a text rounded to the display, a base
    // scaled back, a text another language wrote would not come back whole).
    bool unchanged(int k) const {
        const int c = col(k) - 1;
        if (c < 0 || c >= expected_.size()) return false;
        const QString cell = V(k);
        return cell == expected_[c] || cell.trimmed() == expected_[c].trimmed();
    }
    QString head(int k) const { return QString::number(j_) + QStringLiteral(". ") + H(k); }
    // The report lists changes and refusals only: a cell that still holds
    // what the export wrote is neither.
    void notTaken(int k, const QString& tail = {}) {
        if (unchanged(k)) return;
        // A value taken and then given back (a limit below the default) is not taken.
        report_.removeAll(head(k) + QStringLiteral(u" заменен на ") + V(k));
        std::erase_if(tally_.changes, [&](const ImportTally::Change& c) { return c.row == r_ && c.col == col(k); });
        report_ << head(k) + QStringLiteral(u" не заменен на ") + V(k) + tail;
        ++tally_.refusedChanged;
    }
    // `differs`: the stored value changed, not only the cell's text.
    void taken(int k, const QString& line = {}, bool differs = true) {
        if (unchanged(k)) return;
        report_ << (line.isEmpty() ? head(k) + QStringLiteral(u" заменен на ") + V(k) : line);
        if (differs) noteChange(k);
    }
    // A limit or default taken from its cell: a change when the stored
    // number changed ("1500.0" for 1500 is none), the cell's text unchanged
    // too (a new power or base rescales it).
    void takenValue(int k, std::uint32_t was, std::uint32_t now) {
        if (!unchanged(k)) report_ << head(k) + QStringLiteral(u" заменен на ") + V(k);
        if (was == now) return;
        noteChange(k, unchanged(k) ? QStringLiteral(u" (пересчитано по новой степени или базе: хранимое число %1 → %2)")
                                         .arg(was)
                                         .arg(now)
                                   : QString());
    }
    // The change named by its cell, its parameter and its column, from what
    // the export writes for the table as it stood to what the cell holds.
    void noteChange(int k, const QString& tail = {}) {
        const int c = col(k);
        QString column;
        for (const SheetColumn& d : s_.table().columns)
            if (d.col == c) column = d.name;
        tally_.changes.push_back({r_, c,
                                  QStringLiteral(u"%1 (%2, %3): «%4» заменено на «%5»")
                                      .arg(cellPlace(s_.table().sheet, r_, c), model().TblParam[j_].Name, column,
                                           expected_.value(c - 1), V(k)) +
                                      tail});
    }
    void defaultRule();
    void limitsRule();
    void bitRule(int k, std::uint32_t bit, bool report);
    void valueRule(int k, ParamWord field, bool decimalPoint);
    void listRule();
    void tailRule();
    void shownRule();
    // The words of `field` of the record and its second word back to what
    // they were before the row.
    void restore(ParamWord field);
    bool changed(ParamWord field) const;

    SheetCellDoor& s_;
    int r_;
    int shift_;
    const SheetVariant& v_;
    const ValueGroups& groups_;
    QStringList& report_;
    ImportTally& tally_;
    QStringList expected_;
    std::size_t j_ = 0;
    std::uint32_t rowFlags_ = 0;  // the format word before the row's rules
    TParam before_, beforeHigh_;  // the record (and its second word) before the row's rules
    int f_ = 0;
    bool tek_ = false;
};

TParam& prm(std::size_t j) { return model().TblParam[j]; }

// A yes/no cell takes the workbook's "Да" or "Нет" in any letter case; any
// other text (an empty cell too) is refused rather than read as "Нет".
void RowImport::bitRule(int k, std::uint32_t bit, bool report) {
    if (f_ == sec2Frmt) {
        if (report) notTaken(k, QStringLiteral(u" тип переменной sec2Frmt"));
        return;
    }
    if (unchanged(k)) return;
    const QString t = V(k).trimmed();
    const bool yes = t.compare(v_.texts.yes.trimmed(), Qt::CaseInsensitive) == 0;
    if (!yes && t.compare(v_.texts.no.trimmed(), Qt::CaseInsensitive) != 0)
        return notTaken(k, QStringLiteral(u" (ожидается «%1» или «%2»)").arg(v_.texts.yes, v_.texts.no));
    const std::uint32_t was = prm(j_).FLGPRM;
    prm(j_).FLGPRM = flgWithBit(was, bit, yes);
    // "да" for "Да" changes nothing: the terse report still lists the cell,
    // the list of changes does not. A right the terse report leaves out is
    // still a change the list names.
    const bool differs = prm(j_).FLGPRM != was;
    if (report) taken(k, {}, differs);
    else if (differs) noteChange(k);
}

void RowImport::restore(ParamWord field) {
    auto& tbl = model().TblParam;
    tbl[j_].*field = before_.*field;
    if (hasSecondWord(tbl, int(j_))) tbl[j_ + 1].*field = beforeHigh_.*field;
}

bool RowImport::changed(ParamWord field) const {
    const auto& tbl = model().TblParam;
    return tbl[j_].*field != before_.*field || (hasSecondWord(tbl, int(j_)) && tbl[j_ + 1].*field != beforeHigh_.*field);
}

// A limit or the default: an empty cell gives 0 (the next record's high word
// too); a text that converts is taken; any other text leaves the value as it
// was and is reported.
void RowImport::valueRule(int k, ParamWord field, bool decimalPoint) {
    // A value the row gave a new power or base is converted from its text, so
    // an unchanged cell keeps the value it shows rather than its raw number.
    const std::uint32_t scale = flg::DecimalsMask | flg::BaseMask;
    if (unchanged(k) && ((prm(j_).FLGPRM ^ rowFlags_) & scale) == 0) return;
    auto& tbl = model().TblParam;
    const bool pair = j_ + 1 < tbl.size() && flgFormat(tbl[j_ + 1].FLGPRM) == sec2Frmt;
    QString text = V(k);
    // An emptied cell holds no value: it is not read as 0.
    if (text.trimmed().isEmpty()) return notTaken(k, QStringLiteral(u" (пустая ячейка)"));
    if (f_ == NtxtFrmt) {
        // A position in the list of texts: a whole number, never a fraction
        // cut to one.
        std::int64_t n = 0;
        if (parseField(text, kFieldU16, n) == FieldFault::None) {
            tbl[j_].*field = std::uint16_t(n);
            if (pair) tbl[j_ + 1].*field = 0;
            taken(k);
            return;
        }
        notTaken(k, QStringLiteral(u" (не номер значения списка от 0 до 65535)"));
        return;
    }
    if (decimalPoint && !keepsPoint(f_)) ToLocalDecimalSeparator(text);
    const std::uint32_t was = std::uint32_t(tbl[j_].*field) | (pair ? std::uint32_t(tbl[j_ + 1].*field) << 16 : 0u);
    std::uint32_t v = 0;
    if (!StrToPrmValue(text, v, std::uint16_t(j_), true)) {
        notTaken(k, QStringLiteral(u" (не является значением в формате %1 или вне его диапазона)").arg(GetFrmtName(f_)));
        return;
    }
    // A text with more decimals than the view shows, or between two steps
    // of a base, would come back as another number.
    if (const QString back = valueNotShownBack(int(j_), v, text); !back.isEmpty())
        return notTaken(k, QStringLiteral(" (") + back + u')');
    tbl[j_].*field = std::uint16_t(v & 0xFFFF);
    if (pair) tbl[j_ + 1].*field = std::uint16_t(v >> 16);
    takenValue(k, was, std::uint32_t(tbl[j_].*field) | (pair ? std::uint32_t(tbl[j_ + 1].*field) << 16 : 0u));
}

// The limits the row took: Min above Max is refused, both new limits going
// back to what they were, as the grid refuses it.
void RowImport::limitsRule() {
    auto& tbl = model().TblParam;
    const int row = int(j_);
    if (!changed(&TParam::LOWLIM) && !changed(&TParam::HIGHLIM)) return;
    const bool second = hasSecondWord(tbl, row);
    auto value = [&](ParamWord f) {
        return orderedParamValue(tbl, row, tbl[j_].*f, second ? tbl[j_ + 1].*f : std::uint16_t(0));
    };
    if (value(&TParam::LOWLIM) <= value(&TParam::HIGHLIM)) return;
    const QString why = QStringLiteral(u" (Min «%1» больше Max «%2»)").arg(V(kMin).trimmed(), V(kMax).trimmed());
    for (const auto& [k, field] : {std::pair{int(kMin), &TParam::LOWLIM}, std::pair{int(kMax), &TParam::HIGHLIM}}) {
        if (!changed(field)) continue;
        restore(field);
        notTaken(k, why);
    }
}

// A new default outside [Min, Max] (the row's own limits) is refused: the
// default goes back to what it was and its cell is counted with the reason.
// Then new limits that leave the default outside go back the same way.
void RowImport::defaultRule() {
    auto& tbl = model().TblParam;
    const int row = int(j_);
    const bool second = hasSecondWord(tbl, row);
    auto outside = [&] {
        const std::uint32_t def = second ? pair32(tbl[j_].DEFAULTSET, tbl[j_ + 1].DEFAULTSET) : tbl[j_].DEFAULTSET;
        QString why = defaultOutsideLimits(tbl, row, &TParam::DEFAULTSET, def, V(kDefVal).trimmed());
        why.remove(QStringLiteral(u": не сохранено."));
        return why;
    };
    if (changed(&TParam::DEFAULTSET)) {
        const QString why = outside();
        if (why.isEmpty()) return;
        restore(&TParam::DEFAULTSET);
        notTaken(kDefVal, QStringLiteral(" (") + why + u')');
    }
    if (outside().isEmpty()) return;
    // The limit the default lies beyond goes back, when the row moved it.
    auto value = [&](ParamWord f) {
        return orderedParamValue(tbl, row, tbl[j_].*f, second ? tbl[j_ + 1].*f : std::uint16_t(0));
    };
    const bool below = value(&TParam::DEFAULTSET) < value(&TParam::LOWLIM);
    const int k = below ? kMin : kMax;
    const ParamWord field = below ? &TParam::LOWLIM : &TParam::HIGHLIM;
    if (!changed(field)) return;
    QString def;
    PrmValueToStr(def, tbl[j_].DEFAULTSET, second ? tbl[j_ + 1].DEFAULTSET : std::uint16_t(0), row, true);
    restore(field);
    notTaken(k, QStringLiteral(u" (DefVal «%1» оказался бы %2)")
                    .arg(def, below ? QStringLiteral(u"меньше Min") : QStringLiteral(u"больше Max")));
}

// A list parameter's default: its position in the value texts the workbook
// was written with (the netlist-text sheet, or the language's list of that
// name). A text not among them is refused, the default kept.
void RowImport::listRule() {
    if (unchanged(kDefVal)) return;
    TParam& p = prm(j_);
    const QString text = V(kDefVal);
    if (v_.lang) {
        for (const TTextUni& list : v_.lang->ListTextUni.MListUni) {
            if (list.Name != p.TextNet) continue;
            for (std::size_t i = 0; i < list.Texts.size(); ++i)
                if (list.Texts[i].trimmed() == text.trimmed()) {
                    p.DEFAULTSET = std::uint16_t(i);
                    taken(kDefVal);
                    return;
                }
            break;
        }
    } else {
        for (const QStringList& g : groups_) {
            if (g.front() != p.TextNet) continue;
            // A row of the list deleted, added or moved on the text sheet
            // would give another position than the parameter's own list.
            const bool same = p.Texts.empty() ||
                              (std::size_t(g.size() - 1) == p.Texts.size() &&
                               std::equal(p.Texts.cbegin(), p.Texts.cend(), g.cbegin() + 1,
                                          [](const QString& a, const QString& b) { return a.trimmed() == b; }));
            if (!same)
                return notTaken(kDefVal, QStringLiteral(u" (список %1 на листе текстов не совпадает со списком параметра)")
                                             .arg(p.TextNet));
            const qsizetype at = g.indexOf(text, 1);
            if (at > 0) {
                p.DEFAULTSET = std::uint16_t(at - 1);
                taken(kDefVal);
                return;
            }
            break;
        }
    }
    notTaken(kDefVal, QStringLiteral(u" (такого значения нет в списке %1)").arg(p.TextNet));
}

// The columns written for the reader only (the flags word, the hex copies,
// the access columns, ...): an edit there is counted as not taken. The full
// name has a rule of its own; the address column names the row.
// A shown cell that holds what the export writes for the parameter as the
// row left it (the hex copy of a value the row took, as an old book holds
// it) is no edit either.
void RowImport::shownRule() {
    const QStringList after = sheetRow(v_, j_);
    for (const SheetColumn& c : s_.table().columns) {
        if (!c.informational || c.col == 1 || c.col == kFullName) continue;
        const int k = c.col < kMin ? c.col : c.col - shift_;
        if (V(k).trimmed() == after.value(c.col - 1).trimmed()) continue;
        notTaken(k, QStringLiteral(u" (столбец только для чтения)"));
    }
}

// Help, group, number, ID and short name: a cell that does not convert is
// reported and keeps its value, the others are taken.
void RowImport::tailRule() {
    TParam& p = prm(j_);
    // The help goes to the ECO file, in CP1251: a character it cannot hold is refused.
    if (!unchanged(kHelp)) {
        constexpr qsizetype kHelpMax = 255;
        // Taken as the cell holds it, blanks and all, like every text of a
        // book; a cell of blanks alone is an empty one.
        const QString help = V(kHelp).trimmed().isEmpty() ? QString() : V(kHelp);
        if (help.isEmpty() && !p.OFSHLP.trimmed().isEmpty())
            // A text is never erased by a cell that lost it (a logical value
            // in an `.xls` reads as an empty cell).
            notTaken(kHelp, QStringLiteral(u" (пустая ячейка)"));
        else if (help.size() > kHelpMax)
            notTaken(kHelp, QStringLiteral(u" (длиннее %1 знаков: %2)").arg(kHelpMax).arg(help.size()));
        else if (const QString lost = charsOutsideCp1251(help); lost.isEmpty()) {
            p.OFSHLP = help;
            taken(kHelp);
        } else
            notTaken(kHelp, QStringLiteral(u" (знаки «%1» не помещаются в кодовую страницу 1251)").arg(lost));
    }
    std::int64_t n = 0;
    auto byteAt = [&](int k, std::uint8_t& out) {
        if (unchanged(k)) return true;
        if (parseField(V(k), kFieldU8, n) != FieldFault::None) return false;
        out = std::uint8_t(n);
        taken(k);
        return true;
    };
    const QString notNumber = QStringLiteral(u" (не число от 0 до %1)");
    // Each cell is taken or reported on its own: a bad group does not drop
    // the ID edited beside it without a word.
    if (!byteAt(kGroup, p.IDGR)) notTaken(kGroup, notNumber.arg(255));
    if (!byteAt(kInGroup, p.IDPRM)) notTaken(kInGroup, notNumber.arg(255));
    // The sheet shows the ID unsigned, so all 32 bits come back.
    if (!unchanged(kId)) {
        if (parseField(V(kId), kFieldU32, n) != FieldFault::None) notTaken(kId, notNumber.arg(4294967295u));
        else {
            p.ID = std::int32_t(std::uint32_t(n));
            taken(kId);
        }
    }
    if (unchanged(kShortName)) return;
    const QString sn = V(kShortName);
    if (sn.trimmed().isEmpty()) {
        // The export writes 00000000 for none: an emptied cell is no value.
        notTaken(kShortName, QStringLiteral(u" (пустая ячейка)"));
    } else if (parseField(QString(QStringLiteral("$") + sn.trimmed()), FieldRange{0, 0x7FFFFFFF}, n) == FieldFault::None) {
        p.SHORTNAME = std::uint32_t(n);
        taken(kShortName);
    } else {
        notTaken(kShortName, QStringLiteral(u" (не шестнадцатеричное число до 7FFFFFFF)"));
    }
}

void RowImport::run(std::size_t j, const QStringList& expected) {
    j_ = j;
    expected_ = expected;
    TParam& p = prm(j);
    before_ = p;
    beforeHigh_ = j + 1 < model().TblParam.size() ? prm(j + 1) : TParam{};
    rowFlags_ = p.FLGPRM;
    f_ = flgFormat(p.FLGPRM);
    tek_ = isTekKind(p.Kind);
    const bool f0 = f_ == sec2Frmt;
    const bool editable = !tek_ && !f0;

    // 1. Format: the row is matched by it, so it is what the table holds.
    // The name comes from the netlist: a new one in the workbook is refused.
    notTaken(kFullName, QStringLiteral(u" наименование задается в схеме, в книге не меняется"));
    // 2-7. Access rights.
    bitRule(kMasterView, flg::MasterView, true);
    bitRule(kMasterEdit, flg::MasterEdit, true);
    bitRule(kTechnView, flg::TechnView, true);
    if (!tek_) {
        bitRule(kTechnEdit, flg::TechnEdit, false);
        bitRule(kUserView, flg::UserView, false);
        bitRule(kUserEdit, flg::UserEdit, false);
    }
    // 8. Decimal power: three bits, so only 0..7.
    if (f_ >= Hex16Frmt && !flgVarPowUnit(p.FLGPRM)) {
        // A power that is no whole number refused the book before the rows ran.
        std::int64_t power = flgDecimals(p.FLGPRM);
        bool empty = false;
        s_.number(r_, col(kPower), power, &empty);
        if (!unchanged(kPower) && empty) {
            notTaken(kPower, QStringLiteral(u" (пустая ячейка)"));
        } else if (power >= 0 && power <= 7) {
            p.FLGPRM = flgWithDecimals(p.FLGPRM, int(power));
            taken(kPower);
        } else {
            notTaken(kPower, QStringLiteral(u" (степень от 0 до 7)"));
        }
    } else {
        notTaken(kPower);
    }
    // 9. Base: only a parameter without one gets one.
    if (flgBase(p.FLGPRM) == 0) {
        const QString name = V(kBase).trimmed();
        const int b = unchanged(kBase) || name.isEmpty() ? -1 : BaseIndexByName(name);
        if (b != -1) {
            p.FLGPRM = flgWithBase(p.FLGPRM, b);
            taken(kBase);
        }
        else if (!name.isEmpty()) notTaken(kBase, QStringLiteral(u" (базы с таким именем нет)"));
    } else {
        notTaken(kBase, QStringLiteral(u" , непеременная степень единицы измерения"));
    }
    // 10. Non-volatile.
    bitRule(kNonVol, flg::NonVolatile, true);
    // 11. Edit type.
    if (editable) {
        if (!unchanged(kEditType)) {
            const QString t = V(kEditType).trimmed();
            int et = -1;
            for (int e = 0; e < 4 && et < 0; ++e)
                if (t.compare(v_.texts.editTypes[std::size_t(e)].trimmed(), Qt::CaseInsensitive) == 0) et = e;
            if (et >= 0) {
                p.FLGPRM = flgWithEditType(p.FLGPRM, et);
                taken(kEditType);
            } else {
                QStringList names;
                for (const QString& e : v_.texts.editTypes) names << QStringLiteral(u"«%1»").arg(e.trimmed());
                notTaken(kEditType, QStringLiteral(u" (ожидается один из типов %1)").arg(names.join(QStringLiteral(", "))));
            }
        }
    } else {
        notTaken(kEditType, QStringLiteral(u" тип переменной sec2Frmt или это параметр ТЕК"));
    }
    // 12, 13. Limits, unless the firmware supplies them.
    if (!f0 && !flgVarLimits(p.FLGPRM)) {
        valueRule(kMin, &TParam::LOWLIM, true);
        valueRule(kMax, &TParam::HIGHLIM, true);
        limitsRule();
    } else if (!f0) {
        for (int k : {kMin, kMax}) notTaken(k, QStringLiteral(u" (пределы задаются переменными)"));
    }
    // 14. Units, by the names the workbook was written with.
    if (f_ >= Hex16Frmt && !flgVarPowUnit(p.FLGPRM)) {
        if (!unchanged(kUnit)) {
            const QString t = V(kUnit).trimmed();
            QStringList names;
            if (v_.lang)
                for (const QString& u : v_.lang->EdIzmText) names << u;
            else
                for (const auto& u : model().TblEdIzm) names << u.Text;
            const qsizetype u = std::find_if(names.cbegin(), names.cend(),
                                             [&](const QString& n) { return n.trimmed() == t; }) -
                                names.cbegin();
            if (u < names.size()) {
                p.UNITRAZM = std::uint16_t(u);
                taken(kUnit, head(kUnit) + QStringLiteral(u" заменен на ") + QString::number(p.UNITRAZM));
            } else {
                notTaken(kUnit, QStringLiteral(u" (такой размерности нет)"));
            }
        }
    } else {
        notTaken(kUnit);
    }
    // 15. Default.
    if (editable) {
        if (f_ == NtxtFrmt)
            listRule();
        else
            valueRule(kDefVal, &TParam::DEFAULTSET, true);
    } else {
        notTaken(kDefVal, QStringLiteral(u" тип переменной sec2Frmt или это параметр ТЕК"));
    }
    defaultRule();
    // 16. The second word of a 32-bit value ends here.
    if (f0) {
        for (int k : {kHelp, kGroup, kInGroup}) notTaken(k, QStringLiteral(u" тип переменной sec2Frmt"));
        shownRule();
        return;
    }
    // 17. Parameter address (the language variant has no such column).
    if (v_.addrPar && !unchanged(-kAddrPar)) {
        p.ADDRPAR = shortText(V(-kAddrPar).trimmed(), AddrParLen);
        taken(-kAddrPar);
    }
    // 18.
    tailRule();
    // The shown columns last, against what the row made of the parameter.
    shownRule();
}

// A heading row no variant wrote (columns swapped or renamed).
constexpr int kNoVariant = -2;

// Which variant wrote the workbook: its header row names it. A language
// whose headers match and whose abbreviation ends the file's name comes
// first, then the parameter table's own headers, then any language whose
// headers match; kNoVariant for a header row none of them wrote.
int workbookVariant(const SheetCellDoor& sheet, const QString& fileName) {
    auto matches = [&](int lang) {
        const QStringList head = sheetHeaders(sheetVariant(lang));
        for (qsizetype c = 0; c < head.size(); ++c)
            if (sheet.heading(1, int(c) + 1) != head[c]) return false;
        return true;
    };
    const auto& langs = langTables().ListLang;
    const QString stem = QFileInfo(fileName).completeBaseName();
    for (std::size_t l = 0; l < langs.size(); ++l) {
        const QString& abbrev = langs[l].PageHead.Abbrev;
        if (!abbrev.isEmpty() && stem.endsWith(QStringLiteral("_") + abbrev, Qt::CaseInsensitive) && matches(int(l)))
            return int(l);
    }
    if (matches(-1)) return -1;
    for (std::size_t l = 0; l < langs.size(); ++l)
        if (matches(int(l))) return int(l);
    return kNoVariant;
}

QString rowsTakenText(const ImportTally& t) {
    if (t.rowsTaken == 0) return QStringLiteral(u"ни одна строка не принята");
    return QStringLiteral(u"принято строк: %1 (строки %2–%3)").arg(t.rowsTaken).arg(t.firstRow).arg(t.lastRow);
}

// Writes the change report and says in the log pane where it is and what was
// refused.
void writeImportReport(const QString& fileName, QStringList report, const ImportTally& tally) {
    const QString reportPath = paramImportReportPath(fileName);
    // The changes close the report, each with the value it replaced.
    const QString changedText = QStringLiteral(u"Книга %1: изменено ячеек таблицы параметров: %2")
                                    .arg(fileName)
                                    .arg(tally.changes.size());
    if (!tally.changes.empty()) {
        report << changedText;
        for (const ImportTally::Change& c : tally.changes) report << c.line;
    }
    QString why;
    mainSink().showLogPanel();
    if (writeTextLines(reportPath, report, &why))
        mainSink().addLogLine(QStringLiteral(u"Отчет об импорте параметров записан в файл ") + reportPath, LogBlack);
    else
        mainSink().addLogLine(QStringLiteral(u"Отчет об импорте параметров не записан: ") + why, LogColor(0xFFFF0000));
    // What was not taken is said here too, report or not.
    mainSink().addLogLine(QStringLiteral(u"Книга %1: %2; изменено ячеек: %3; измененных ячеек не принято: %4; строк "
                                         u"с неизвестным параметром: %5")
                              .arg(fileName, rowsTakenText(tally))
                              .arg(tally.changes.size())
                              .arg(tally.refusedChanged)
                              .arg(tally.unknownRows),
                          tally.refusedChanged + tally.unknownRows > 0 ? LogColor(0xFFFF0000) : LogBlack);
    // Every change is named in the pane too (a whole table's worth is left to
    // the report): the value the table held, and the one it holds now.
    constexpr std::size_t kShown = 30;
    for (qsizetype i = 0; i < std::min(qsizetype(kShown), tally.nameRows.size()); ++i)
        mainSink().addLogLine(tally.nameRows[i], LogColor(0xFFFF0000));
    if (tally.nameRows.size() > qsizetype(kShown))
        mainSink().addLogLine(QStringLiteral(u"… и еще строк с другим именем: %1 (все названы в отчете %2)")
                                  .arg(tally.nameRows.size() - qsizetype(kShown))
                                  .arg(reportPath),
                              LogColor(0xFFFF0000));
    for (std::size_t i = 0; i < std::min(kShown, tally.changes.size()); ++i)
        mainSink().addLogLine(tally.changes[i].line, LogBlack);
    if (tally.changes.size() > kShown)
        mainSink().addLogLine(QStringLiteral(u"… и еще изменений: %1 (все названы в отчете %2)")
                                  .arg(tally.changes.size() - kShown)
                                  .arg(reportPath),
                              LogBlack);
    if (tally.textSheetRefused > 0)
        mainSink().addLogLine(QStringLiteral(u"Книга %1: лист «%2» только для чтения (тексты задаются в netlist), "
                                             u"изменений на нем не принято: %3")
                                  .arg(fileName, tally.textSheet)
                                  .arg(tally.textSheetRefused),
                              LogColor(0xFFFF0000));
}

}  // namespace

bool ImportParamFromExcel(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return true;
    WorkbookReader book;
    QString why;
    if (!book.open(fileName, &why)) throw ParamImportError(why);
    FieldReport damage(fileName);
    const auto refuse = [&] {
        logRefusedCells(fileName, damage, QStringLiteral(u"книга не принята, таблица параметров не изменена"));
        throw ParamImportError(QStringLiteral(u"ячеек не принято: %1 (%2)").arg(damage.size()).arg(damage.summary()),
                               damage.summary(5));
    };
    // The sheets by the names the export gives them (a spreadsheet of
    // another language names its sheets "Sheet1", "Sheet2"), never by their
    // place: a sheet put in front is read as nothing.
    const BookTables declaredBook = paramWorkbookTables();
    BookSheets sheets(book, declaredBook, damage);
    const auto sheetOf = [&](const SheetTable& t, const QString& other) {
        const int s = sheets.find(other);
        return s ? s : sheets.require(t.sheet);
    };
    // A book of just two sheets under other names (made by hand, or by a
    // spreadsheet that names sheets otherwise) is read in the export's order.
    // A book that holds one of the export's own names (the other sheet
    // deleted, another put in its place) is no such book: the sheet missing
    // is named.
    const auto any = [&](const QString& texts, const QString& params) { return sheets.find(texts) || sheets.find(params); };
    const auto both = [&](const QString& texts, const QString& params) { return sheets.find(texts) && sheets.find(params); };
    const bool byOrder = book.sheetCount() == 2 && !book.sheetHidden(1) && !book.sheetHidden(2) &&
                         !any(declaredBook.sheets[0].sheet, declaredBook.sheets[1].sheet) &&
                         !both(QStringLiteral("Sheet2"), QStringLiteral("Sheet1"));
    const int textsAt = byOrder ? 1 : sheetOf(declaredBook.sheets[0], QStringLiteral("Sheet2"));
    const int paramsAt = byOrder ? 2 : sheetOf(declaredBook.sheets[1], QStringLiteral("Sheet1"));
    if (!damage.clean()) {
        sheets.nameUnread(fileName);
        refuse();
    }
    SheetBlock texts, sheet;
    if (!book.readBlock(textsAt, 1, 1, ParamImportBlockRows, ParamImportBlockCols, texts, &why)) throw ParamImportError(why);
    // The block's last row lies past the data rows: it alone tells whether rows are left over.
    if (!book.readBlock(paramsAt, 1, 1, ParamImportBlockRows, ParamImportBlockCols, sheet, &why)) throw ParamImportError(why);
    const QString sheetName = book.sheetName(paramsAt);
    const QString textsName = book.sheetName(textsAt);
    // Read in their order, both sheets are read: said so, never named as
    // not read.
    if (byOrder) {
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1: листы «%2» и «%3» прочитаны по порядку как «%4» и «%5»")
                                  .arg(fileName, textsName, sheetName, declaredBook.sheets[0].sheet,
                                       declaredBook.sheets[1].sheet),
                              LogBlack);
    } else {
        sheets.nameUnread(fileName);
    }
    book.close();
    const ByBaseView byBase;
    const SheetTable textTable = textSheetTable(textsName);
    SheetCellDoor textDoor(texts, textTable, damage);
    const ValueGroups groups = valueGroups(textDoor);
    // The heading row tells the variant; a heading is no value of the table.
    // A row no variant wrote (columns swapped or renamed) refuses the book,
    // each heading that differs from the table's named.
    const int variantNo = [&] {
        FieldReport none;
        const SheetTable headTable = paramSheetTable(sheetName, false);
        const SheetCellDoor headings(sheet, headTable, none);
        const int v = workbookVariant(headings, fileName);
        if (v == kNoVariant) {
            const QStringList head = sheetHeaders(sheetVariant(-1));
            const int lastRow = headings.lastRow();
            for (qsizetype c = 0; c < head.size(); ++c) {
                const int col = int(c) + 1;
                if (!headings.heading(1, col).trimmed().isEmpty()) {
                    const QString h = headings.heading(1, col);
                    // A heading that differs by blanks alone says where they are:
                    // shown plainly, the two would look the same.
                    const auto blanks = [](const QString& t) {
                        qsizetype lead = 0, trail = 0;
                        while (lead < t.size() && t[lead].isSpace()) ++lead;
                        while (trail < t.size() - lead && t[t.size() - 1 - trail].isSpace()) ++trail;
                        return QStringLiteral(u"пробелов в начале: %1, в конце: %2").arg(lead).arg(trail);
                    };
                    if (h != head[c])
                        damage.invalid(cellPlace(sheetName, 1, col), h,
                                       h.trimmed() == head[c].trimmed()
                                           ? QStringLiteral(u"заголовок столбца отличается от «%1» только пробелами (%2, "
                                                            u"а должно быть %3)")
                                                 .arg(head[c].trimmed(), blanks(h), blanks(head[c]))
                                           : QStringLiteral(u"заголовок столбца должен быть «%1»").arg(head[c].trimmed()));
                    continue;
                }
                // The export writes every heading: one cleared above values
                // (the row cleared, columns then swapped) tells nothing of them.
                for (int r = 2; r <= lastRow; ++r)
                    if (!headings.blank(r, col)) {
                        damage.missing(cellPlace(sheetName, 1, col),
                                       QStringLiteral(u"пустой заголовок над столбцом с данными, должен быть «%1»")
                                           .arg(head[c].trimmed()));
                        break;
                    }
            }
        }
        return v;
    }();
    if (!damage.clean()) refuse();
    const SheetVariant variant = sheetVariant(variantNo);
    const SheetTable table = paramSheetTable(sheetName, variant.addrPar);
    SheetCellDoor door(sheet, table, damage);

    auto& tbl = model().TblParam;
    // The first parameter of each name and format code.
    QHash<QString, int> byName;
    byName.reserve(qsizetype(tbl.size()));
    for (std::size_t j = 0; j < tbl.size(); ++j) {
        const int f = flgFormat(tbl[j].FLGPRM);
        if (f >= DisplayFormatCount) continue;
        const QString key = tbl[j].Name + QChar(0x1F) + paramFormatName(f);
        if (!byName.contains(key)) byName.insert(key, int(j));
    }
    const int shift = variant.addrPar ? 1 : 0;
    QStringList report;
    ImportTally tally;
    // The rows hold data as far as the last filled one: an empty row above it
    // ends nothing, and a row of data without its first cell is named as not
    // taken, never passed over.
    const int filled = door.lastRow();
    const int last = std::min(filled, ParamImportLastRow);
    const bool beyond = filled > ParamImportLastRow;
    // Every cell of the book's columns goes through the door first: an
    // error, a formula without its result, a cell under a merged range or an
    // empty cell where the row must name its parameter refuses the book
    // whole, before anything changes.
    {
        // The value texts are read like the rest: a text sheet's cell that
        // holds no value has been named already.
        QString unused;
        const int lastText = textDoor.lastRow();
        for (int row = textTable.firstRow; row <= lastText; ++row)
            for (const int col : {1, 2})
                if (!textDoor.rowBlank(row)) textDoor.text(row, col, unused);
        for (int row = 2; row <= last; ++row) {
            if (door.rowBlank(row)) continue;
            // Values are checked against each parameter's own format and
            // range by the row's rules, which count what they cannot take;
            // the power alone must be a whole number for them to run.
            std::int64_t power = 0;
            for (const SheetColumn& c : table.columns) {
                if (c.col == shift + kPower) door.number(row, c.col, power);
                else door.text(row, c.col, unused);
            }
        }
        if (!damage.clean()) refuse();
    }
    // Each row's parameter, found before any row changes one: by its name
    // and type, and it must be the parameter the book was written for (its
    // ID and full name); a book written before a renumbering finds the
    // parameter of that ID and name under its new name.
    const auto cellText = [&](int r, int col) {
        QString t;
        door.text(r, col, t);
        return t;
    };
    QMultiHash<QString, int> byId;
    for (std::size_t j = 0; j < tbl.size(); ++j) byId.insert(QString::number(std::uint32_t(tbl[j].ID)), int(j));
    const auto identity = [&](std::size_t j) {
        const QStringList e = sheetRow(variant, j);
        return std::pair{e.value(kId + shift - 1).trimmed(), e.value(kFullName - 1).trimmed()};
    };
    std::vector<std::pair<int, int>> rows;  // (row, parameter)
    std::map<int, int> rowOfParam;
    int prevParam = -1;  // the parameter of the row above, when it was found
    QString prevName;
    for (int r = 2; r <= last; ++r) {
        if (door.rowBlank(r)) continue;
        if (door.blank(r, 1)) {
            report << QStringLiteral(u"Строка %1: пустая ячейка %2, строка не принята").arg(r).arg(ExcelCellName(0, r));
            ++tally.unknownRows;
            continue;
        }
        const QString name = cellText(r, 2).trimmed(), format = cellText(r, kFormat + shift);
        const QString id = cellText(r, kId + shift).trimmed(), fullName = cellText(r, kFullName).trimmed();
        const auto it = byName.constFind(name + QChar(0x1F) + format);
        int j = -1;
        // A 32-bit parameter's second word has no full name of its own: it
        // is the row under its first word, whatever the parameter is called
        // now (after a renumbering its old name may be another's).
        const bool secondWord = fullName.isEmpty() && prevParam >= 0 && name == prevName &&
                                std::size_t(prevParam) + 1 < tbl.size() &&
                                tbl[std::size_t(prevParam) + 1].Name == tbl[std::size_t(prevParam)].Name &&
                                paramFormatName(flgFormat(tbl[std::size_t(prevParam) + 1].FLGPRM)) == format;
        const int above = prevParam;
        prevParam = -1;
        prevName = name;
        // The ID is a column the book may change: the full name says whether
        // the row is still the parameter of its name; the ID with the name
        // finds the parameter a renumbering renamed.
        if (secondWord) {
            j = above + 1;
        } else if (it != byName.cend() && identity(std::size_t(*it)).second == fullName) {
            j = *it;
        } else {
            std::vector<int> same;
            for (auto k = byId.constFind(id); k != byId.cend() && k.key() == id; ++k)
                if (paramFormatName(flgFormat(tbl[std::size_t(*k)].FLGPRM)) == format &&
                    identity(std::size_t(*k)).second == fullName)
                    same.push_back(*k);
            // A name is given by the schematic: a name typed into the book, or
            // one a renumbering since the export changed, is not taken.
            const QString notTaken = QStringLiteral(u"имя параметра через книгу не меняется (оно задается в схеме)");
            QString line;
            if (same.size() == 1) {
                j = same.front();
                line = QStringLiteral(u"Строка %1: в книге имя %2, а у параметра с ID %3 и полным именем «%4» в таблице — "
                                      u"%5: %6; остальные ячейки строки приняты для %5")
                           .arg(r)
                           .arg(name, id, fullName, tbl[std::size_t(j)].Name, notTaken);
                // The name in the book is a cell not taken.
                ++tally.refusedChanged;
            } else if (it != byName.cend()) {
                const auto [haveId, haveName] = identity(std::size_t(*it));
                (void)haveId;
                // The shown-only full name edited, or the row of another
                // parameter: either way the row is not taken, and the cell is named.
                line = QStringLiteral(u"Строка %1: параметр %2 в книге — «%3», а в таблице — «%4» (ID %5 в книге; "
                                      u"ячейка %6, столбец «Наименование», в книге не меняется): "
                                      u"строка записана для другого параметра или его имя изменено в книге (%7); "
                                      u"строка не принята, ни одна ее ячейка не применена")
                           .arg(r)
                           .arg(name, fullName, haveName, id, ExcelCellName(kFullName - 1, r), notTaken);
                ++tally.unknownRows;
            } else {
                line = QStringLiteral(u"Строка %1: параметра %2 с типом %3 нет в таблице (%4); строка не принята, "
                                      u"ни одна ее ячейка не применена")
                           .arg(r)
                           .arg(name, format, notTaken);
                ++tally.unknownRows;
            }
            report << line;
            tally.nameRows << line;
            if (j < 0) continue;
        }
        prevParam = j;
        // A parameter given twice: the later row would win without a word.
        const auto [at, fresh] = rowOfParam.emplace(j, r);
        if (!fresh) {
            bool same = true;
            for (const SheetColumn& c : table.columns)
                if (cellText(at->second, c.col) != cellText(r, c.col)) same = false;
            if (!same)
                damage.invalid(cellPlace(sheetName, r, 2), name,
                               QStringLiteral(u"параметр уже задан в строке %1 другими значениями").arg(at->second));
            continue;
        }
        rows.emplace_back(r, j);
    }
    if (!damage.clean()) refuse();
    std::vector<QStringList> expected;
    expected.reserve(rows.size());
    for (const auto& [r, j] : rows) expected.push_back(sheetRow(variant, std::size_t(j)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [r, j] = rows[i];
        RowImport(door, r, variant, groups, report, tally).run(std::size_t(j), expected[i]);
        if (tally.rowsTaken++ == 0) tally.firstRow = r;
        tally.lastRow = r;
    }
    tally.textSheet = textsName;
    tally.textSheetRefused = reportTextSheetEdits(textDoor, textsName, report);
    // A column put in beside what the export wrote is read by nothing.
    const auto columnsBeyond = [&](const SheetCellDoor& d, const QString& name) {
        int cells = 0;
        for (const SheetCellDoor::ColumnBeyond& c : d.columnsBeyond()) {
            report << QStringLiteral(u"%1: столбец %2 «%3» не читается, его заполненных ячеек не принято: %4")
                          .arg(name, ExcelColumnName(c.col - 1), c.heading.trimmed())
                          .arg(c.cells);
            cells += c.cells;
        }
        return cells;
    };
    tally.textSheetRefused += columnsBeyond(textDoor, textsName);
    tally.refusedChanged += tally.textSheetRefused + columnsBeyond(door, sheetName);
    static_assert(ParamImportBlockRows > ParamImportLastRow);
    if (beyond) {
        mainSink().showLogPanel();
        mainSink().addLogLine(QStringLiteral(u"Книга %1: строки параметров после %2-й не импортированы")
                                  .arg(fileName)
                                  .arg(ParamImportLastRow),
                              LogBlack);
    }
    writeImportReport(fileName, report, tally);
    return true;
}

BookTables paramWorkbookTables() {
    // The export names the parameter sheet as the spreadsheet names its first
    // sheet, and the text sheet put in front of it as the second.
    return {QStringLiteral("Param"),
            {textSheetTable(QStringLiteral(u"Лист2")), paramSheetTable(QStringLiteral(u"Лист1"), sheetVariant(-1).addrPar)}};
}

bool ImportParamFromExcelReported(const QString& fileName) {
    // The file was chosen in a dialog: gone since then, it is no success.
    if (!QFileInfo::exists(fileName)) {
        reportMissingWorkbook(fileName);
        return false;
    }
    try {
        if (ImportParamFromExcel(fileName)) return true;
        dialogs().messageBox(excelNotInstalledText(), mainCaption(), mb::Ok | mb::IconError);
    } catch (const ParamImportError& e) {
        logWorkbookFailure(QStringLiteral(u"Книга %1 не импортирована: %2").arg(fileName, e.reason()));
        // Refused cells are named; only a file that could not be read at all
        // asks whether it is the right one.
        dialogs().messageBox(
            e.cells().isEmpty()
                ? QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!")
                : QStringLiteral(u"Книга не принята, таблица параметров не изменена:\n") + e.cells(),
            mainCaption(), mb::Ok | mb::IconError);
    }
    return false;
}

}  // namespace movra
