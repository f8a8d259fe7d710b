// The parameter workbook: written from the parameter table, read by openpyxl
// and LibreOffice, edited with openpyxl and read back into the table.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/net_compiler.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "office/office_conventions.h"
#include "office/param_workbook.h"
#include "office/workbook_reader.h"
#include "office_fixture.h"
#include "platform/delphi_numerics.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

constexpr std::uint32_t MV = flg::MasterView, ME = flg::MasterEdit, TV = flg::TechnView, TE = flg::TechnEdit,
                        UV = flg::UserView, UE = flg::UserEdit, NV = flg::NonVolatile;

TParam prm(const char* name, const char* kind, int format, std::uint32_t bits = 0) {
    TParam p;
    p.Name = QString::fromUtf8(name);
    p.Kind = QString::fromUtf8(kind);
    p.FullName = p.Name + QStringLiteral(u" полное");
    p.FLGPRM = flgWithFormat(bits, format);
    p.IDGR = 2;
    p.IDPRM = 0;
    p.SHORTNAME = 0;
    return p;
}

// Indexes of the table below.
enum : int {
    iInt = 0, iList, iList2, iBase, iTek, iI32, iI32Hi, iVarLim, iHM, iMS, iFloat, iFloatHi, iHms, iHmsHi, iUt,
    iUtHi, iRef, iMD, iJrn, iH32, iH32Hi, iCfg, iOs, iIp, iIpHi, iU32, Count
};

// A table with every display format; 32-bit values have their second record,
// except the last parameter, whose high word is therefore 0.
void fillTable() {
    ProjectModel& m = model();
    auto& t = m.TblParam;
    t.assign(Count, TParam{});
    TParam p = prm("P_INT", "UST_INT", int16Frmt, MV | ME | TV | TE | UV | UE | NV);
    p.FLGPRM = flgWithEditType(flgWithDecimals(flgWithFunc(p.FLGPRM, 2), 1), 1);
    p.LOWLIM = std::uint16_t(-100);
    p.HIGHLIM = 1000;
    p.DEFAULTSET = 50;
    p.UNITRAZM = 1;
    p.IDGR = 1;
    p.IDPRM = 2;
    p.ID = std::int32_t(3000000000u);
    p.SHORTNAME = 3;
    p.VER = 5;
    p.OFSHLP = QStringLiteral(u"Помощь");
    t[iInt] = p;
    p = prm("P_LIST", "UST_TEXT", NtxtFrmt, MV);
    p.TextNet = QStringLiteral("NET_MODE");
    p.Texts = {QStringLiteral(u"Стоп"), QStringLiteral(u"Пуск"), QStringLiteral(u"Авто")};
    p.HIGHLIM = 2;
    p.DEFAULTSET = 1;
    t[iList] = p;
    p = prm("P_LIST2", "UST_TEXT", NtxtFrmt);
    p.TextNet = QStringLiteral("NET_NONE");
    p.Texts = {QStringLiteral(u"А"), QStringLiteral(u"Б")};
    p.DEFAULTSET = 1;
    t[iList2] = p;
    p = prm("P_BASE", "UST", int16Frmt, flgWithBase(0, 1));
    p.HIGHLIM = 4096;
    p.DEFAULTSET = 2048;
    p.SHORTNAME = 0x12;
    p.IDGR = 3;
    p.IDPRM = 4;
    p.ID = 77;
    t[iBase] = p;
    p = prm("T_CUR", "TEK_U", uns16Frmt, MV);
    p.DEFAULTSET = 7;
    t[iTek] = p;
    p = prm("P_I32", "UST_4BYTE", int32Frmt, MV);
    p.LOWLIM = 0xFFFF;
    p.HIGHLIM = 0x86A0;
    t[iI32] = p;
    p = prm("P_I32_H", "UST_4BYTE", sec2Frmt);
    p.LOWLIM = 0xFFFF;
    p.HIGHLIM = 0x0001;
    p.DEFAULTSET = 9;
    t[iI32Hi] = p;
    p = prm("P_VL", "UST", Hex16Frmt, flg::VarLimits | flg::VarPowUnit);
    p.LOWLIM = 0x10;
    t[iVarLim] = p;
    t[iHM] = prm("P_HM", "UST", HourMinFrmt);
    t[iHM].DEFAULTSET = 90;
    t[iMS] = prm("P_MS", "UST", MinSecFrmt);
    t[iFloat] = prm("P_FL", "UST_4BYTE", floatFrmt, flgWithDecimals(0, 1));
    t[iFloatHi] = prm("P_FL_H", "UST_4BYTE", sec2Frmt);
    t[iFloatHi].DEFAULTSET = 0x3FC0;  // 1.5f
    t[iHms] = prm("P_HMS", "UST_4BYTE", HmsFrmt);
    t[iHms].DEFAULTSET = 3723;
    t[iHmsHi] = prm("P_HMS_H", "UST_4BYTE", sec2Frmt);
    t[iUt] = prm("P_UT", "UST_4BYTE", UTimeFrmt);
    t[iUtHi] = prm("P_UT_H", "UST_4BYTE", sec2Frmt);
    t[iRef] = prm("P_REF", "UST", adrFrmt);
    t[iRef].DEFAULTSET = 130;
    t[iMD] = prm("P_MD", "UST", MonDayFrmt);
    t[iMD].DEFAULTSET = 64;  // 4 March
    t[iJrn] = prm("P_JRN", "UST", refJrnFmt);
    t[iH32] = prm("P_H32", "UST_4BYTE", Hex32Frmt);
    t[iH32Hi] = prm("P_H32_H", "UST_4BYTE", sec2Frmt);
    t[iCfg] = prm("P_CFG", "UST", ConfigFrmt);
    t[iOs] = prm("P_OS", "UST", OsUpdateFrmt);
    t[iIp] = prm("P_IP", "UST_4BYTE", IPv4Frmt);
    t[iIp].DEFAULTSET = 0x0001;
    t[iIpHi] = prm("P_IP_H", "UST_4BYTE", sec2Frmt);
    t[iIpHi].DEFAULTSET = 0xC0A8;  // 192.168.0.1
    t[iU32] = prm("P_U32", "UST_4BYTE", uns32Frmt);
    t[iU32].LOWLIM = 5;
    m.TblEdIzm = {{QStringLiteral("none"), QString()}, {QStringLiteral("V"), QStringLiteral(u"В")},
                  {QStringLiteral("mA"), QStringLiteral(u"мА")}};
    m.BaseNames = {{QStringLiteral(u"Uном"), 200}, {QStringLiteral(u"Iном"), 100}};
    m.BaseViewMode = BaseViewByBase;
    QStringList funcs;
    for (int n = 0; n < 16; ++n) funcs << QStringLiteral(u"Функция%1").arg(n);
    derivedTables().FunctTextList = funcs;

    // Text components: two on NET_MODE (one band), one on NET_B.
    auto& comps = netlist().TblOpisComponentAll;
    comps.clear();
    auto text = [&](const char* inst, const QString& value, const char* net) {
        OpisComponent_type c;
        c.compInst = QString::fromUtf8(inst);
        c.compValue = value;
        c.KindComp = kind::Text;
        c.setPinNet(1, QString::fromUtf8(net));
        comps.push_back(c);
    };
    text("TEXT1", QStringLiteral(u"0 - Стоп"), "NET_MODE");
    text("TEXT2", QStringLiteral(u"1 -Пуск"), "NET_MODE");
    text("TEXT3", QStringLiteral(u"2- Авто "), "NET_MODE");
    text("TEXT4", QStringLiteral(u"Просто текст"), "NET_B");
    netCompiler().ListTextComp = {0, 1, 2, 3};
}

// Every sheet of a workbook as openpyxl sees it: names, the active sheet, and
// per filled or coloured cell its text, fill, number format and borders.
const char* const kDump = R"(
import openpyxl, json, sys
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames, 'active': wb.sheetnames.index(wb.active.title), 'cells': {}}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row + 1, max_col=ws.max_column + 1):
        for c in row:
            fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == 'solid' else ''
            b = c.border
            cells[c.coordinate] = [c.value if c.value is not None else None, fill[-6:] if isinstance(fill, str) else '',
                c.number_format, b.left.style or '', b.top.style or '', b.right.style or '', b.bottom.style or '']
    out['cells'][ws.title] = cells
print(json.dumps(out))
)";

struct ParamDump {
    QStringList sheets;
    int active = -1;
    QJsonObject cells;
    QJsonArray at(const QString& sheet, const QString& cell) const {
        return cells.value(sheet).toObject().value(cell).toArray();
    }
    QJsonValue value(const QString& sheet, const QString& cell) const { return at(sheet, cell).at(0); }
    QString text(const QString& sheet, const QString& cell) const { return value(sheet, cell).toString(); }
    QString fill(const QString& sheet, const QString& cell) const { return at(sheet, cell).at(1).toString(); }
};

ParamDump paramDump(const QString& path) {
    ParamDump d;
    const QJsonObject o = QJsonDocument::fromJson(runPython(QString::fromUtf8(kDump), {path}).toUtf8()).object();
    for (const auto& s : o.value(QStringLiteral("sheets")).toArray()) d.sheets << s.toString();
    d.active = o.value(QStringLiteral("active")).toInt(-1);
    d.cells = o.value(QStringLiteral("cells")).toObject();
    return d;
}

class ParamWorkbookTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        fillTable();
    }
    QString exportBase() {
        QString path;
        EXPECT_TRUE(ExportParamToExcel(&path));
        return path;
    }
    QTemporaryDir dir;
};

// The columns of a row as letters, for marks.
QString letters(std::initializer_list<const char*> l) {
    QStringList s;
    for (const char* c : l) s << QString::fromLatin1(c);
    return s.join(u',');
}

QString yellowColumns(const ParamDump& d, const QString& sheet, int row, int cols) {
    QStringList s;
    for (int c = 0; c < cols; ++c)
        if (d.fill(sheet, ExcelCellName(c, row)) == QStringLiteral("FFFF99")) s << ExcelColumnName(c);
    return s.join(u',');
}

TEST_F(ParamWorkbookTest, ExportWritesTheParameterAndTextSheetsAsThePeerReadsThem) {
    const QString path = exportBase();
    EXPECT_EQ(path, dir.filePath(QStringLiteral("drive.xlsx")));
    // The user is told where the workbook is, in a message and in the log pane.
    const QString where = S(u"Таблица параметров записана в файл ") + path;
    EXPECT_EQ(ui.dialogs.texts(), QStringList{where});
    EXPECT_TRUE(ui.sink.logLines().contains(where));

    const ParamDump d = paramDump(path);
    // The text sheet was added in front; the parameter sheet is the active one.
    ASSERT_EQ(d.sheets, (QStringList{S(u"Лист2"), S(u"Лист1")}));
    EXPECT_EQ(d.active, 1);
    const QString P = S(u"Лист1"), T = S(u"Лист2");

    // Headers: 38 columns, A..AL.
    const QStringList heads = {S(u"Адрес"), S(u"compInst"), S(u"Наименование"), S(u"Min"), S(u"Max"),
                               S(u"Размерность"), S(u"Степень"), S(u"№ базы"), S(u"Энергонез."),
                               S(u"Перем. пред. "), S(u"Перем. ст/ед.из"), S(u"Тип редак."), S(u"Тип"),
                               S(u"Возм.знач"), S(u"DefVal"), S(u"Help"), S(u"originalName"), S(u"Группа"),
                               S(u"В группе"), S(u"ID"), S(u"Просм. Master"), S(u"Редакт. Master"),
                               S(u"Просм. Techn"), S(u"Редакт. Techn"), S(u"Просм. User"), S(u"Редакт. User"),
                               S(u"Флаги"), S(u"DefVal-число"), S(u"Кратк. имя"), S(u"DefVal"), S(u"Min"),
                               S(u"Max"), S(u"Функционал"), S(u"Доступ ASU"), S(u"Доступ USB"),
                               S(u"Адрес 16с/c(10с/с)"), S(u"NameFunc16"), S(u"Перем.видимость")};
    for (int c = 0; c < 38; ++c) EXPECT_EQ(d.text(P, ExcelCellName(c, 1)), heads[c]) << c;
    EXPECT_TRUE(d.value(P, QStringLiteral("AM1")).isNull());

    // P_INT, row 2, worked out by hand: int16 with one decimal ("," pinned), flags
    // 0x00004000 edit type 1 | 0x800 power 1 | 0x7E0 rights | 0x20000 NV | 0x02000000 func 2 | 3.
    const QStringList intRow = {
        "0", "P_INT", S(u"P_INT полное"), "-10,0", "100,0", S(u"В"), "1", "", S(u"Да"), S(u"Нет"), S(u"Нет"),
        S(u"Ред в остан"), "int16Frmt", "", "5,0", S(u"Помощь"), "UST_INT", "1", "2", "3000000000", S(u"Да"),
        S(u"Да"), S(u"Да"), S(u"Да"), S(u"Да"), S(u"Да"), "$02024FE3", "50", "00000003", "$00000032",
        "$0000FF9C", "$000003E8", "5", S(u"Да"), S(u"Да"), "0082 (130)", S(u"Функция2"), S(u"Нет")};
    for (int c = 0; c < 38; ++c) EXPECT_EQ(d.text(P, ExcelCellName(c, 2)), intRow[c]) << ExcelColumnName(c).toStdString();
    // Yellow marks of that row: always-marked columns and "№ базы" (no base); none past AG.
    EXPECT_EQ(yellowColumns(d, P, 2, 40), letters({"A", "B", "C", "H", "J", "K", "N", "Q", "AA", "AB"}));
    // The header row is yellow as far as AG.
    EXPECT_EQ(yellowColumns(d, P, 1, 40).split(u',').size(), 33);

    // A list parameter: limits as numbers, the default as its value text.
    EXPECT_EQ(d.text(P, "D3"), "0");
    EXPECT_EQ(d.text(P, "E3"), "2");
    EXPECT_EQ(d.text(P, "O3"), S(u"Пуск"));
    EXPECT_EQ(d.text(P, "N3"), "NET_MODE");
    EXPECT_EQ(yellowColumns(d, P, 3, 40), letters({"A", "B", "C", "F", "G", "H", "J", "K", "M", "N", "Q", "AA", "AB"}));
    // A parameter with a base: scaled by the view (2048 * 200 / 4096), base named, "Тип" marked.
    EXPECT_EQ(d.text(P, "O5"), "100");
    EXPECT_EQ(d.text(P, "E5"), "200");
    EXPECT_EQ(d.text(P, "H5"), S(u"Uном"));
    EXPECT_EQ(d.fill(P, "M5"), "FFFF99");
    // A current value: no default; edit type, default and three rights marked.
    EXPECT_EQ(d.text(P, "O6"), "");
    EXPECT_EQ(yellowColumns(d, P, 6, 40),
              letters({"A", "B", "C", "H", "J", "K", "L", "N", "O", "Q", "X", "Y", "Z", "AA", "AB"}));
    // A 32-bit pair: -1 and 100000 from both records; the second record is all but empty.
    EXPECT_EQ(d.text(P, "D7"), "-1");
    EXPECT_EQ(d.text(P, "E7"), "100000");
    EXPECT_EQ(d.text(P, "M8"), "sec2Frmt");
    EXPECT_EQ(d.text(P, "D8"), "");
    EXPECT_EQ(d.text(P, "AC8"), "");
    EXPECT_EQ(yellowColumns(d, P, 8, 40),
              letters({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                       "S", "T", "U", "V", "W", "X", "Y", "Z", "AA", "AB", "AC"}));
    // Variable limits, units and power marked.
    EXPECT_EQ(yellowColumns(d, P, 9, 8), letters({"A", "B", "C", "D", "E", "F", "G", "H"}));
    // Every format's name, and values of the formats that have their own text.
    const std::pair<int, const char*> names[] = {
        {iHM, "HourMinFrmt"}, {iMS, "MinSecFrmt"}, {iFloat, "floatFrmt"}, {iHms, "HmsFrmt"}, {iUt, "UTimeFrmt"},
        {iRef, "refFrmt"}, {iMD, "MonDayFrmt"}, {iJrn, "refJrnFmt"}, {iH32, "Hex32Frmt"}, {iCfg, "ConfigFrmt"},
        {iOs, "OsUpdateFrmt"}, {iIp, "IPv4Frmt"}, {iU32, "uns32Frmt"}, {iVarLim, "Hex16Frmt"}, {iTek, "uns16Frmt"}};
    for (const auto& [i, name] : names) EXPECT_EQ(d.text(P, ExcelCellName(12, i + 2)), QString::fromLatin1(name)) << i;
    EXPECT_EQ(d.text(P, ExcelCellName(14, iHM + 2)), "01:30");
    EXPECT_EQ(d.text(P, ExcelCellName(14, iFloat + 2)), "1,5");
    EXPECT_EQ(d.text(P, ExcelCellName(14, iHms + 2)), "01:02:03");
    EXPECT_EQ(d.text(P, ExcelCellName(14, iRef + 2)), "01:02");
    EXPECT_EQ(d.text(P, ExcelCellName(14, iMD + 2)), "04.03");
    EXPECT_EQ(d.text(P, ExcelCellName(14, iIp + 2)), "192.168.000.001");
    // The last parameter is 32-bit: its high word is 0.
    EXPECT_EQ(d.text(P, ExcelCellName(3, iU32 + 2)), "5");
    // Every cell of the block is a text cell with a thin grid; none outside.
    const QJsonArray inner = d.at(P, QStringLiteral("AL27"));
    EXPECT_EQ(inner.at(2).toString(), "@");
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(inner.at(k).toString(), "thin") << k;
    EXPECT_EQ(d.at(P, QStringLiteral("AM27")).at(3).toString(), "");
    EXPECT_TRUE(d.at(P, QStringLiteral("A28")).isEmpty() || d.at(P, QStringLiteral("A28")).at(4).toString().isEmpty());

    // Netlist texts: value and text split at the first "-"; nets in bands.
    const QStringList textRows[] = {{"compInst", "Value", "Text", "pinNetName"},
                                    {"TEXT1", "0", S(u"Стоп"), "NET_MODE"},
                                    {"TEXT2", "1", S(u"Пуск"), "NET_MODE"},
                                    {"TEXT3", "2", S(u"Авто"), "NET_MODE"},
                                    {"TEXT4", "", S(u"Просто текст"), "NET_B"}};
    const char* bands[] = {"FFFF99", "CCFFCC", "CCFFCC", "CCFFCC", "FFFF99"};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(d.text(T, ExcelCellName(c, r + 1)), textRows[r][c]) << r << " " << c;
            EXPECT_EQ(d.fill(T, ExcelCellName(c, r + 1)), QString::fromLatin1(bands[r])) << r << " " << c;
        }

    // A second export replaces nothing.
    EXPECT_EQ(exportBase(), dir.filePath(QStringLiteral("drive (2).xlsx")));
}

// A book that cannot be written gives the reason its writer found, for the
// window's box: the spreadsheet program has nothing to do with it.
TEST_F(ParamWorkbookTest, AnExportThatCannotWriteGivesTheReason) {
    const QString gone = dir.filePath(QStringLiteral("gone"));
    projectFileState().ProjectPath = gone + QStringLiteral("/drive.pjk");
    QString why;
    EXPECT_FALSE(ExportParamToExcel(nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("drive.xlsx"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("Excel"))) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));
    why.clear();
    EXPECT_FALSE(ExportParamToExcelLang(3, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(ParamWorkbookTest, TheAddressColumnShiftsTheSheetAndAnEmptyTextListLeavesTheHeaderOnly) {
    model().ProjectNastr.VerForPelta = 1;
    model().TblParam[iInt].ADDRPAR = QStringLiteral("0x8000");
    netCompiler().ListTextComp.clear();
    const ParamDump d = paramDump(exportBase());
    const QString P = S(u"Лист1"), T = S(u"Лист2");
    EXPECT_EQ(d.text(P, "D1"), S(u"Адрес пар."));
    EXPECT_EQ(d.text(P, "E1"), "Min");
    EXPECT_EQ(d.text(P, "AM1"), S(u"Перем.видимость"));
    EXPECT_EQ(d.text(P, "D2"), "0x8000");
    EXPECT_EQ(d.text(P, "E2"), "-10,0");
    EXPECT_EQ(d.text(P, "D8"), "");
    EXPECT_EQ(d.fill(P, "D8"), "FFFF99");
    EXPECT_EQ(d.fill(P, "D2"), "");
    // Colouring still stops at AG.
    EXPECT_EQ(d.fill(P, "AG1"), "FFFF99");
    EXPECT_EQ(d.fill(P, "AH1"), "");
    EXPECT_EQ(d.at(P, "AM27").at(2).toString(), "@");
    EXPECT_EQ(d.text(T, "D1"), "pinNetName");
    EXPECT_TRUE(d.value(T, "A2").isNull());
}

TEST_F(ParamWorkbookTest, TheLanguageVariantTakesTheLanguagesTextsAndRecords) {
    model().ProjectNastr.VerForPelta = 1;  // the language sheet never has the address column
    TListLang l;
    l.PageHead.Abbrev = QStringLiteral("ENU");
    l.DopInf = DopInfDefault();
    l.DopInf[0] = QStringLiteral("Address");
    l.DopInf[38] = QStringLiteral("Yes");
    l.DopInf[39] = QStringLiteral("No");
    l.DopInf[42] = QStringLiteral("Edit when stopped");
    l.PrmUni = model().TblParam;
    l.PrmUni[iInt].FullName = QStringLiteral("Integer");
    l.PrmUni[iInt].ID = 0;
    // The language's copy of the numbers is stale: the sheet shows the table's.
    l.PrmUni[iInt].IDGR = 4;
    l.PrmUni[iInt].IDPRM = 9;
    l.PrmUni[iInt].FLGPRM &= ~(NV | MV);
    l.PrmUni[iInt].HIGHLIM = 7;
    l.PrmUni[iInt].SHORTNAME = 0;
    l.PrmUni[iInt].UNITRAZM = 0;
    l.PrmUni[iList].ID = 42;
    l.EdIzmText = {QString(), QStringLiteral("V")};
    l.ListTextUni.MListUni = {{QStringLiteral("NET_MODE"), {"Stop", "Run"}, {}, 0, 0}};
    langTables().ListLang = {l};

    QString path;
    ASSERT_TRUE(ExportParamToExcelLang(0, &path));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("drive_ENU.xlsx")));
    EXPECT_FALSE(ExportParamToExcelLang(1));
    const ParamDump d = paramDump(path);
    const QString P = S(u"Лист1");
    EXPECT_EQ(d.text(P, "A1"), "Address");
    EXPECT_EQ(d.text(P, "D1"), "Min");
    EXPECT_EQ(d.text(P, "AH1"), S(u"Доступ АСУ"));
    EXPECT_EQ(d.text(P, "AL1"), S(u"Перем.видимость"));
    EXPECT_TRUE(d.value(P, "AM1").isNull());
    EXPECT_EQ(d.text(P, "C2"), "Integer");
    EXPECT_EQ(d.text(P, "F2"), "V");
    EXPECT_EQ(d.text(P, "I2"), "Yes");
    EXPECT_EQ(d.text(P, "J2"), "No");
    EXPECT_EQ(d.text(P, "L2"), "Edit when stopped");
    EXPECT_EQ(d.text(P, "T2"), "0");
    EXPECT_EQ(d.text(P, "U2"), "Yes");
    EXPECT_EQ(d.text(P, "AH2"), S(u"Да"));
    EXPECT_EQ(d.text(P, "AL2"), S(u"Нет"));
    EXPECT_EQ(d.text(P, "AJ2"), "0082 (130)");
    EXPECT_EQ(d.text(P, "AA2"), QStringLiteral("$") + IntToHex(model().TblParam[iInt].FLGPRM, 8));
    EXPECT_EQ(d.text(P, "AF2"), "$000003E8");
    EXPECT_EQ(d.text(P, "E2"), "100,0");
    EXPECT_EQ(d.text(P, "R2"), "1");
    EXPECT_EQ(d.text(P, "T3"), "42");
    // A list default from the language's list; one that list does not reach is empty.
    EXPECT_EQ(d.text(P, "O3"), "Run");
    model().TblParam[iList].DEFAULTSET = 2;
    langTables().ListLang[0].PrmUni[iList].DEFAULTSET = 2;
    EXPECT_EQ(BuildParamSheet(0).rows[iList + 1][14], QString());
    // Colouring stops at AF.
    EXPECT_EQ(d.fill(P, "AF1"), "FFFF99");
    EXPECT_EQ(d.fill(P, "AG1"), "");
}

TEST_F(ParamWorkbookTest, LibreOfficeOpensTheWorkbookAndItsCopyImportsAlike) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    const QString path = exportBase();
    QTemporaryDir out;
    const QString xls = sofficeConvert(path, QStringLiteral("xls"), QStringLiteral("xls"), out.path());
    ASSERT_FALSE(xls.isEmpty());
    WorkbookReader book;
    ASSERT_TRUE(book.open(xls));
    ASSERT_EQ(book.sheetCount(), 2);
    SheetBlock prm, txt;
    ASSERT_TRUE(book.readBlock(2, 1, 1, 30, 40, prm));
    ASSERT_TRUE(book.readBlock(1, 1, 1, 10, 4, txt));
    EXPECT_EQ(prm.text(2, 4), "-10,0");
    EXPECT_EQ(prm.text(2, 29), "00000003");
    EXPECT_EQ(prm.text(27, 38), S(u"Нет"));
    EXPECT_EQ(txt.text(3, 3), S(u"Пуск"));
    book.close();

    // The unedited workbook, read back from LibreOffice's copy, changes nothing it
    // can convert back.
    const auto before = model().TblParam;
    ASSERT_TRUE(ImportParamFromExcel(xls));
    EXPECT_EQ(model().TblParam[iInt], before[iInt]);
    EXPECT_EQ(model().TblParam[iList], before[iList]);
    EXPECT_EQ(model().TblParam[iI32], before[iI32]);
    EXPECT_EQ(model().TblParam[iI32Hi], before[iI32Hi]);
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("Param_Excel.txt"))));
}

// Cells put into the exported workbook's parameter sheet (row, column, text).
const char* const kEdit = R"(
import openpyxl, json, sys
wb = openpyxl.load_workbook(sys.argv[1])
for cell, value in json.loads(sys.argv[2]):
    # "T!C3" is a cell of the text sheet, anything else of the parameter sheet.
    ws, cell = (wb.worksheets[0], cell[2:]) if cell.startswith('T!') else (wb.worksheets[1], cell)
    if value == 'DELETE-ROW': ws.delete_rows(int(cell))
    elif value == 'INSERT-ROW': ws.insert_rows(int(cell))
    else: ws[cell] = value
wb.save(sys.argv[1])
)";

void edit(const QString& path, const std::vector<std::pair<QString, QString>>& cells) {
    QJsonArray a;
    for (const auto& [cell, value] : cells) a.append(QJsonArray{cell, value});
    runPython(QString::fromUtf8(kEdit), {path, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact))});
}

QStringList reportOf(const QString& workbook) {
    QStringList lines;
    EXPECT_TRUE(readTextLines(paramImportReportPath(workbook), lines));
    return lines;
}

// The lines compared as one text, so that a difference reads as text.
#define EXPECT_LINES(a, b) EXPECT_EQ((a).join(u'\n').toStdString(), QStringList(b).join(u'\n').toStdString())

QStringList linesOf(const QStringList& report, int j) {
    QStringList out;
    for (const QString& l : report)
        if (l.startsWith(QString::number(j) + QStringLiteral(". ")) || l == QString::number(j) + S(u".незаменен"))
            out << l;
    return out;
}

TEST_F(ParamWorkbookTest, ImportTakesTheEditableColumnsRuleByRule) {
    // Limits that hold the new defaults of the date and the address.
    model().TblParam[iMD].HIGHLIM = 0xFFFF;
    model().TblParam[iIp].HIGHLIM = model().TblParam[iIpHi].HIGHLIM = 0xFFFF;
    const QString path = exportBase();
    const std::vector<std::pair<QString, QString>> cells = {
        // P_INT (row 2)
        {"U2", S(u"да")},            // master view: "Да" in any letter case
        {"V2", S(u"Да")},            // master edit stays set
        {"W2", ""},                   // techn view: neither "Да" nor "Нет": refused
        {"Z2", S(u"Нет")},           // user edit cleared
        {"G2", "2"},                  // power 2 (before the limits are converted)
        {"I2", S(u"Нет")},           // not non-volatile
        {"L2", S(u"ред всегда")},    // edit type 2, in any letter case
        {"D2", "-2.5"},               // with power 2: -250
        {"E2", "abc"},                // not a number: kept, reported
        {"F2", S(u" мА ")},          // units 2
        {"O2", "1,25"},               // default 125
        {"P2", S(u"  Новая помощь ")},
        {"R2", "5"}, {"S2", "7"}, {"AC2", "0000000A"},
        // P_LIST (row 3): limits are whole positions, default through the text sheet's group
        {"D3", "1.9"}, {"E3", "70000"}, {"O3", S(u"Авто")}, {"H3", S(u"Iном")}, {"U3", "Yes"},
        // P_LIST2 (row 4): no group of its net: the default is refused; a help
        // longer than the ECO file holds is refused, not cut
        {"O4", S(u"А")}, {"P4", QString(303, QChar(u'п'))},
        // P_BASE (row 5): power out of range, base kept, unknown unit, group 300
        {"G5", "9"}, {"H5", S(u"Iном")}, {"F5", S(u"нет такой")}, {"P5", "H"}, {"R5", "300"}, {"S5", "9"},
        // T_CUR (row 6): rights and default of a current value are not taken
        {"X6", S(u"Да")}, {"L6", S(u"Ред всегда")}, {"O6", "9"},
        // P_I32 (row 7): an emptied low limit is refused; 700000 = 0x000AAE60
        // lies above the default 9 << 16
        {"D7", ""}, {"E7", "700000"},
        // P_VL (row 9): variable limits
        {"D9", "$0020"},
        // P_HM (row 10): another format's name: the row is skipped
        {"M10", "int16Frmt"}, {"O10", "2:00"},
        // P_MS (row 11): a name not in the table
        {"B11", "NOPE"}, {"O11", "1:00"}, {"T11", "123456"},
        // P_MD (row 19): a date keeps its point
        {"O19", "06.03"},
        // P_IP (row 25): an address keeps its points
        {"O25", "10.0.0.2"},
        // P_CFG (row 23): Min above Max: both refused
        {"D23", "10"}, {"E23", "5"},
        // P_OS (row 24): a default below the new Min is refused, and then the
        // Min that would leave the old default outside; the new Max is taken
        {"D24", "60"}, {"E24", "100"}, {"O24", "50"},
    };
    edit(path, cells);
    const auto before = model().TblParam;
    ASSERT_TRUE(ImportParamFromExcel(path));
    const auto& t = model().TblParam;

    const TParam& a = t[iInt];
    EXPECT_EQ(a.FLGPRM & (MV | ME | TV | TE | UV | UE | NV), MV | ME | TV | TE | UV);
    EXPECT_EQ(flgDecimals(a.FLGPRM), 2);
    EXPECT_EQ(flgBase(a.FLGPRM), 0);
    EXPECT_EQ(flgEditType(a.FLGPRM), 2);
    EXPECT_EQ(flgFormat(a.FLGPRM), int16Frmt);
    EXPECT_EQ(a.LOWLIM, std::uint16_t(-250));
    EXPECT_EQ(a.HIGHLIM, 1000);
    EXPECT_EQ(a.UNITRAZM, 2);
    EXPECT_EQ(a.DEFAULTSET, 125);
    // Taken as the cell holds it, blanks and all, like every text of a book.
    EXPECT_EQ(a.OFSHLP, S(u"  Новая помощь "));
    EXPECT_EQ(a.IDGR, 5);
    EXPECT_EQ(a.IDPRM, 7);
    EXPECT_EQ(a.ID, before[iInt].ID);
    EXPECT_EQ(a.SHORTNAME, 10u);

    EXPECT_EQ(t[iList].LOWLIM, 0);    // a fraction is no position: kept
    EXPECT_EQ(t[iList].HIGHLIM, 2);  // beyond 65535: kept
    EXPECT_EQ(t[iList].DEFAULTSET, 2);
    EXPECT_EQ(flgBase(t[iList].FLGPRM), 2);
    EXPECT_EQ(t[iList].FLGPRM & MV, MV);  // "Yes" is not "Да"
    EXPECT_EQ(t[iList2].DEFAULTSET, 1);
    EXPECT_EQ(t[iList2].OFSHLP, QString());

    const TParam& b = t[iBase];
    EXPECT_EQ(flgDecimals(b.FLGPRM), 0);
    EXPECT_EQ(flgBase(b.FLGPRM), 1);
    EXPECT_EQ(b.UNITRAZM, 0);
    EXPECT_EQ(b.OFSHLP, "H");
    EXPECT_EQ(b.IDGR, 3);   // 300 refused and reported
    EXPECT_EQ(b.IDPRM, 9);  // the number beside it is taken all the same
    EXPECT_EQ(b.ID, 77);
    EXPECT_EQ(b.SHORTNAME, 0x12u);

    EXPECT_EQ(t[iTek].FLGPRM, before[iTek].FLGPRM);
    EXPECT_EQ(t[iTek].DEFAULTSET, 7);
    EXPECT_EQ(t[iI32].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[iI32Hi].LOWLIM, 0xFFFF);
    EXPECT_EQ(t[iI32].HIGHLIM, 0xAE60);
    EXPECT_EQ(t[iI32Hi].HIGHLIM, 0x000A);
    EXPECT_EQ(t[iI32Hi].DEFAULTSET, 9);  // the second record's own row changes nothing
    EXPECT_EQ(t[iVarLim].LOWLIM, 0x10);
    EXPECT_EQ(t[iHM], before[iHM]);
    EXPECT_EQ(t[iMS], before[iMS]);
    EXPECT_EQ(t[iMD].DEFAULTSET, 66);
    EXPECT_EQ(t[iIp].DEFAULTSET, 0x0002);
    EXPECT_EQ(t[iIpHi].DEFAULTSET, 0x0A00);
    EXPECT_EQ(t[iCfg], before[iCfg]);
    EXPECT_EQ(t[iOs].LOWLIM, 0);
    EXPECT_EQ(t[iOs].HIGHLIM, 100);
    EXPECT_EQ(t[iOs].DEFAULTSET, 0);

    // The report, worked out by hand from the rules.
    const QStringList report = reportOf(path);
    // Changes and refusals only: a cell left as the export wrote it is neither.
    EXPECT_LINES(linesOf(report, iInt), (QStringList{
        S(u"0. Просм. Master заменен на да"), S(u"0. Просм. Techn не заменен на  (ожидается «Да» или «Нет»)"),
        S(u"0. Степень заменен на 2"), S(u"0. Энергонез. заменен на Нет"), S(u"0. Тип редак. заменен на ред всегда"),
        S(u"0. Min заменен на -2.5"),
        S(u"0. Max не заменен на abc (не является значением в формате int16Frmt или вне его диапазона)"),
        S(u"0. Размерность заменен на 2"), S(u"0. DefVal заменен на 1,25"), S(u"0. Help заменен на   Новая помощь "),
        S(u"0. Группа заменен на 5"), S(u"0. В группе заменен на 7"), S(u"0. Кратк. имя заменен на 0000000A")}));
    EXPECT_EQ(a.FullName, S(u"P_INT полное"));
    EXPECT_LINES(linesOf(report, iList), (QStringList{S(u"1. Просм. Master не заменен на Yes (ожидается «Да» или «Нет»)"),
                                                   S(u"1. № базы заменен на Iном"),
                                                   S(u"1. Min не заменен на 1.9 (не номер значения списка от 0 до 65535)"),
                                                   S(u"1. Max не заменен на 70000 (не номер значения списка от 0 до 65535)"),
                                                   S(u"1. DefVal заменен на Авто")}));
    EXPECT_LINES(linesOf(report, iList2),
              (QStringList{S(u"2. DefVal не заменен на А (такого значения нет в списке NET_NONE)"),
                           S(u"2. Help не заменен на ") + QString(303, QChar(u'п')) + S(u" (длиннее 255 знаков: 303)")}));
    EXPECT_LINES(linesOf(report, iBase), (QStringList{
        S(u"3. Степень не заменен на 9 (степень от 0 до 7)"),
        S(u"3. № базы не заменен на Iном , непеременная степень единицы измерения"),
        S(u"3. Размерность не заменен на нет такой (такой размерности нет)"), S(u"3. Help заменен на H"),
        S(u"3. Группа не заменен на 300 (не число от 0 до 255)"), S(u"3. В группе заменен на 9")}));
    EXPECT_LINES(linesOf(report, iTek), (QStringList{
        S(u"4. Тип редак. не заменен на Ред всегда тип переменной sec2Frmt или это параметр ТЕК"),
        S(u"4. DefVal не заменен на 9 тип переменной sec2Frmt или это параметр ТЕК")}));
    EXPECT_LINES(linesOf(report, iI32), (QStringList{S(u"5. Min не заменен на  (пустая ячейка)"), S(u"5. Max заменен на 700000")}));
    EXPECT_LINES(linesOf(report, iVarLim), (QStringList{S(u"7. Min не заменен на $0020 (пределы задаются переменными)")}));
    EXPECT_LINES(linesOf(report, iCfg), (QStringList{S(u"21. Min не заменен на 10 (Min «10» больше Max «5»)"),
                                                  S(u"21. Max не заменен на 5 (Min «10» больше Max «5»)")}));
    EXPECT_LINES(linesOf(report, iOs), (QStringList{S(u"22. Max заменен на 100"), S(u"22. DefVal не заменен на 50 (DefVal «50» меньше Min «60»)"),
                                                 S(u"22. Min не заменен на 60 (DefVal «0» оказался бы меньше Min)")}));
    // The second record of a 32-bit value, left as it was, gives no line.
    EXPECT_TRUE(linesOf(report, iI32Hi).isEmpty()) << linesOf(report, iI32Hi).join(u'\n').toStdString();
    EXPECT_TRUE(linesOf(report, iHM).isEmpty());
    EXPECT_TRUE(linesOf(report, iMS).isEmpty());
    for (const QString& line :
         {S(u"Строка 10: параметра P_HM с типом int16Frmt нет в таблице (имя параметра через книгу не меняется (оно "
            u"задается в схеме)); строка не принята, ни одна ее ячейка не применена"),
          S(u"Строка 11: параметра NOPE с типом MinSecFrmt нет в таблице (имя параметра через книгу не меняется (оно "
            u"задается в схеме)); строка не принята, ни одна ее ячейка не применена")}) {
        EXPECT_TRUE(report.contains(line)) << line.toStdString();
        EXPECT_TRUE(ui.sink.logLines().contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(ui.sink.logLines().contains(S(u"Отчет об импорте параметров записан в файл ") +
                                            paramImportReportPath(path)));
    // The log counts the changed cells, taken and not, and the rows of no parameter;
    // the report names those rows.
    EXPECT_TRUE(ui.sink.logLines().contains(S(u"Книга %1: принято строк: 24 (строки 2–27); изменено ячеек: 19; "
                                              u"измененных ячеек не принято: 19; строк с неизвестным параметром: 2")
                                                .arg(path)))
        << ui.sink.logLines().join(u'\n').toStdString();
    // The report is CP1251 with CR LF.
    const QByteArray bytes = readAll(paramImportReportPath(path));
    // "0. Просм. Master заменен на да", then the next line.
    EXPECT_TRUE(bytes.contains("\r\n0. ")) << bytes.left(60).toHex().toStdString();
}

// A name changed in the book is not taken, and the pane says so with the
// row: a row still the parameter's by its ID and full name has its other
// cells taken for the parameter; a row that names another parameter is not
// taken at all, and the pane says that none of its cells was.
TEST_F(ParamWorkbookTest, ARowRenamedInTheBookIsNamedInThePane) {
    const QString path = exportBase();
    edit(path, {{"B2", "P_RENAMED"}, {"E2", "900"}, {"B4", "P_LIST"}, {"T4", "77"}, {"P4", S(u"Другая помощь")}});
    const auto before = model().TblParam;
    ASSERT_TRUE(ImportParamFromExcel(path));
    const auto& t = model().TblParam;
    EXPECT_EQ(t[iInt].Name, S(u"P_INT"));
    EXPECT_EQ(t[iInt].HIGHLIM, 9000);  // one decimal
    EXPECT_EQ(t[iList2].OFSHLP, before[iList2].OFSHLP);
    EXPECT_EQ(t[iList].OFSHLP, before[iList].OFSHLP);
    const QString notTaken = S(u"имя параметра через книгу не меняется (оно задается в схеме)");
    const QStringList lines = {
        S(u"Строка 2: в книге имя P_RENAMED, а у параметра с ID 3000000000 и полным именем «P_INT полное» в таблице — "
          u"P_INT: %1; остальные ячейки строки приняты для P_INT")
            .arg(notTaken),
        S(u"Строка 4: параметр P_LIST в книге — «P_LIST2 полное», а в таблице — «P_LIST полное» (ID 77 в книге; "
          u"ячейка C4, столбец «Наименование», в книге не меняется): строка записана для другого параметра или его имя изменено в книге (%1); строка не принята, ни одна ее "
          u"ячейка не применена")
            .arg(notTaken)};
    const QStringList report = reportOf(path);
    for (const QString& line : lines) {
        EXPECT_TRUE(ui.sink.logLines().contains(line)) << ui.sink.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(report.contains(line)) << line.toStdString();
    }
}

// A new power alone: the limits and the default the user left as they were
// keep the values they show, their raw numbers scaled by the power's step.
TEST_F(ParamWorkbookTest, AnEditOfAColumnWrittenForTheReaderIsCountedAsNotTaken) {
    model().TblParam[iI32].DEFAULTSET = 9;
    const QString path = exportBase();
    // The flags word (AA) and the text sheet are shown only; a new Max of the
    // 32-bit value (row 7) changes its second word too, whose row (8) still
    // holds what the export wrote for it.
    edit(path, {{"AA2", "1"}, {"T!C2", S(u"Другой текст")}, {"E7", "700000"}, {"AM1", S(u"Заметка")}, {"AM4", "x"}});
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(model().TblParam[iI32].HIGHLIM, 0xAE60);
    EXPECT_EQ(model().TblParam[iI32Hi].HIGHLIM, 0x000A);
    const QStringList report = reportOf(path);
    const QString text = report.join(u'\n');
    EXPECT_TRUE(text.contains(S(u"0. Флаги не заменен на 1 (столбец только для чтения)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S(u"Лист2!C2 (TEXT1) не заменен на Другой текст"))) << text.toStdString();
    // A column put in beside the export's is read by nothing: said so.
    EXPECT_TRUE(text.contains(S(u"Лист1: столбец AM «Заметка» не читается, его заполненных ячеек не принято: 1")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(S(u"Max не заменен"))) << text.toStdString();
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"измененных ячеек не принято: 3;"))) << log.toStdString();
}

// The shown-only full name edited on a row with other edits: the row is not
// taken, and the report names the cell and its column, not only another build.
TEST_F(ParamWorkbookTest, AnEditedFullNameNamesItsCellAndLeavesTheRow) {
    const QString path = exportBase();
    const auto max = model().TblParam[iI32].HIGHLIM;
    edit(path, {{"C7", S(u"Другое наименование")}, {"E7", "700000"}});
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(model().TblParam[iI32].HIGHLIM, max);
    const QString text = reportOf(path).join(u'\n');
    EXPECT_TRUE(text.contains(S(u"ячейка C7, столбец «Наименование», в книге не меняется"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S(u"его имя изменено в книге"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S(u"строка не принята, ни одна ее ячейка не применена"))) << text.toStdString();
}

// An old book imported after later edits puts its values back: each change
// is named with the value it replaces, in the log and at the end of the
// report; a value refused (or taken and given back) is no change.
TEST_F(ParamWorkbookTest, AnOldBookNamesEveryValueItPutsBack) {
    const QString path = exportBase();
    edit(path, {{"D2", "200"}});  // Min above Max: given back
    auto& t = model().TblParam;
    t[iInt].DEFAULTSET = 70;  // 5,0 -> 7,0
    t[iInt].OFSHLP = S(u"Новая помощь");
    t[iInt].IDGR = 4;
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(t[iInt].DEFAULTSET, 50);
    EXPECT_EQ(t[iInt].OFSHLP, S(u"Помощь"));
    EXPECT_EQ(t[iInt].IDGR, 1);
    EXPECT_EQ(t[iInt].LOWLIM, std::uint16_t(-100));
    const QStringList changes = {S(u"лист «Лист1», ячейка O2 (P_INT, DefVal): «7,0» заменено на «5,0»"),
                                 S(u"лист «Лист1», ячейка P2 (P_INT, Help): «Новая помощь» заменено на «Помощь»"),
                                 S(u"лист «Лист1», ячейка R2 (P_INT, Группа): «4» заменено на «1»")};
    const QStringList log = ui.sink.logLines();
    const QString text = log.join(u'\n');
    // The hex copies of the values put back are no edits: only Min is not taken.
    EXPECT_TRUE(text.contains(S(u"изменено ячеек: 3; измененных ячеек не принято: 1;"))) << text.toStdString();
    for (const QString& c : changes) EXPECT_TRUE(log.contains(c)) << c.toStdString() << "\n" << text.toStdString();
    EXPECT_LINES(reportOf(path).mid(reportOf(path).size() - 4),
                 QStringList{S(u"Книга %1: изменено ячеек таблицы параметров: 3").arg(path)} + changes);
}

// The technician's and user's rights are left out of the terse report, yet
// an old book that puts them back changes the table: each is named and
// counted. A "да" where the export wrote "Да" changes nothing.
TEST_F(ParamWorkbookTest, AnOldBookNamesTheRightsItPutsBack) {
    const QString path = exportBase();
    edit(path, {{"U2", S(u"да")}});
    auto& t = model().TblParam;
    const std::uint32_t flags = t[iInt].FLGPRM;
    t[iInt].FLGPRM &= ~(flg::TechnEdit | flg::UserView | flg::UserEdit);
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(t[iInt].FLGPRM, flags);
    const QStringList changes = {S(u"лист «Лист1», ячейка X2 (P_INT, Редакт. Techn): «Нет» заменено на «Да»"),
                                 S(u"лист «Лист1», ячейка Y2 (P_INT, Просм. User): «Нет» заменено на «Да»"),
                                 S(u"лист «Лист1», ячейка Z2 (P_INT, Редакт. User): «Нет» заменено на «Да»")};
    const QStringList log = ui.sink.logLines();
    const QString text = log.join(u'\n');
    EXPECT_TRUE(text.contains(S(u"изменено ячеек: 3; измененных ячеек не принято: 0;"))) << text.toStdString();
    for (const QString& c : changes) EXPECT_TRUE(log.contains(c)) << c.toStdString() << "\n" << text.toStdString();
    EXPECT_LINES(reportOf(path).mid(reportOf(path).size() - 4),
                 QStringList{S(u"Книга %1: изменено ячеек таблицы параметров: 3").arg(path)} + changes);
}

TEST_F(ParamWorkbookTest, ANewPowerConvertsTheUnchangedLimitsFromTheirTexts) {
    const QString path = exportBase();
    edit(path, {{"G2", "2"}});
    auto want = model().TblParam;
    want[iInt].FLGPRM = flgWithDecimals(want[iInt].FLGPRM, 2);
    want[iInt].LOWLIM = std::uint16_t(-1000);  // -10,0 -> -10,00
    want[iInt].HIGHLIM = 10000;                // 100,0 -> 100,00
    want[iInt].DEFAULTSET = 500;               // 5,0 -> 5,00
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(model().TblParam[iInt], want[iInt]);
    // The rescaled values are changes too, named with the stored numbers.
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"изменено ячеек: 4;"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S(u"ячейка E2 (P_INT, Max): «100,0» заменено на «100,0» (пересчитано по новой степени или "
                               u"базе: хранимое число 1000 → 10000)")))
        << log.toStdString();
    // The other rows, unchanged, stay as they were.
    want[iInt] = model().TblParam[iInt];
    EXPECT_EQ(model().TblParam, want);
}

// A value written otherwise ("100.0" for "100,0", "5" for "5,0") stores the
// same number: no change is named.
TEST_F(ParamWorkbookTest, AValueWrittenOtherwiseIsNoChange) {
    const QString path = exportBase();
    edit(path, {{"E2", "100.0"}, {"O2", "5"}});
    const auto want = model().TblParam;
    ui.sink.clear();
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(model().TblParam, want);
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"изменено ячеек: 0; измененных ячеек не принято: 0;"))) << log.toStdString();
}

TEST_F(ParamWorkbookTest, TheAddressColumnIsReadWhenTheProjectHasIt) {
    model().ProjectNastr.VerForPelta = 1;
    const QString path = exportBase();
    edit(path, {{"D2", "  0x9000 "}, {"E2", "-3"}, {"D3", "A"}});
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(model().TblParam[iInt].ADDRPAR, "0x9000");
    EXPECT_EQ(model().TblParam[iInt].LOWLIM, std::uint16_t(-30));
    EXPECT_EQ(model().TblParam[iList].ADDRPAR, "A");
    // The report lists what was taken, nothing refused.
    EXPECT_LINES(linesOf(reportOf(path), iInt),
                 (QStringList{S(u"0. Min заменен на -3"), S(u"0. Адрес пар. заменен на   0x9000 ")}));
}

// A workbook made by openpyxl from scratch: sheets and rows given.
const char* const kMake = R"(
import openpyxl, json, sys
spec = json.load(open(sys.argv[2], encoding='utf-8'))
wb = openpyxl.Workbook()
ws = wb.active
for s in range(spec['sheets'] - 1):
    wb.create_sheet()
ws = wb.worksheets[-1]
for r, row in enumerate(spec['rows']):
    for c, v in enumerate(row):
        if v is not None: ws.cell(row=r + 1, column=c + 1, value=v)
wb.save(sys.argv[1])
)";

QString makeWorkbook(const QString& path, int sheets, const QJsonArray& rows) {
    // The rows go through a file: a long sheet is beyond what one argument may hold.
    const QString specPath = path + QStringLiteral(".json");
    writeAll(specPath, QJsonDocument(QJsonObject{{"sheets", sheets}, {"rows", rows}}).toJson(QJsonDocument::Compact));
    runPython(QString::fromUtf8(kMake), {path, specPath});
    return path;
}

// A parameter-sheet row: name, format name and ID ("Адрес" in A keeps the row in the data).
QJsonArray sheetRow(const QString& name, const QString& format, const QString& id) {
    QJsonArray row;
    for (int c = 0; c < 29; ++c) row.append(QJsonValue());
    row[0] = QStringLiteral("0");
    row[1] = name;
    row[2] = name + S(u" полное");  // the row's parameter by its full name too
    row[12] = format;
    row[17] = QStringLiteral("1");
    row[18] = QStringLiteral("1");
    row[19] = id;
    return row;
}

TEST_F(ParamWorkbookTest, RowsMatchTheFirstParameterAndOnlyTheBlockIsRead) {
    auto& t = model().TblParam;
    t = {prm("P_A", "UST", int16Frmt), prm("P_A", "UST", int16Frmt)};
    QJsonArray rows;
    QJsonArray head = sheetRow("compInst", S(u"Тип"), "ID");
    head[0] = S(u"Адрес");
    head[2] = S(u"Наименование");
    head[17] = S(u"Группа");
    head[18] = S(u"В группе");
    rows.append(head);
    for (int r = 2; r <= 2300; ++r) rows.append(sheetRow("P_A", "int16Frmt", QString::number(r)));
    const QString path = makeWorkbook(dir.filePath("long.xlsx"), 2, rows);
    // Every row names the first of the two, each with another ID: which one
    // is meant no one can tell, so the book is refused, the rows named.
    EXPECT_THROW(ImportParamFromExcel(path), ParamImportError);
    EXPECT_EQ(t[0].ID, 0);
    EXPECT_EQ(t[1].ID, 0);
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"ячейка B3 = \"P_A\": недопустимо (параметр уже задан в строке 2 другими значениями)")))
        << log.toStdString();
}

// An empty row ends nothing: the rows below it are read; a row of data
// whose first cell is empty is named in the report as not taken.
TEST_F(ParamWorkbookTest, AnEmptyRowAboveTheRestEndsNothing) {
    auto& t = model().TblParam;
    t = {prm("P_A", "UST", int16Frmt), prm("P_B", "UST", int16Frmt), prm("P_C", "UST", int16Frmt)};
    QJsonArray rows;
    QJsonArray head = sheetRow("compInst", S(u"Тип"), "ID");
    head[0] = S(u"Адрес");
    head[2] = S(u"Наименование");
    head[17] = S(u"Группа");
    head[18] = S(u"В группе");
    rows.append(head);
    rows.append(sheetRow("P_A", "int16Frmt", "5"));
    rows.append(QJsonArray{});
    rows.append(sheetRow("P_B", "int16Frmt", "7"));
    QJsonArray noFirst = sheetRow("P_C", "int16Frmt", "9");
    noFirst[0] = QJsonValue();
    rows.append(noFirst);
    const QString path = makeWorkbook(dir.filePath("gap.xlsx"), 2, rows);
    ASSERT_TRUE(ImportParamFromExcel(path));
    EXPECT_EQ(t[0].ID, 5);
    EXPECT_EQ(t[1].ID, 7);  // below the empty row 3
    EXPECT_EQ(t[2].ID, 0);
    EXPECT_TRUE(reportOf(path).contains(S(u"Строка 5: пустая ячейка A5, строка не принята"))) << reportOf(path).join(u'\n').toStdString();
}

// A list default is a position in the parameter's own list: the text sheet
// gives it only while its run of the net's texts is that list. An empty row
// in the run splits nothing; a row of it deleted would shift every text
// below it onto the position before.
TEST_F(ParamWorkbookTest, AListDefaultIsTakenOnlyFromTheParametersOwnList) {
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> cells;
        std::uint16_t def;
        const char16_t* report;
    } cases[] = {
        {"an empty row inside the run", {{"T!3", "INSERT-ROW"}, {"O3", S(u"Авто")}}, 2, nullptr},
        {"a row of the run deleted", {{"T!3", "DELETE-ROW"}, {"O3", S(u"Авто")}}, 1,
         u"1. DefVal не заменен на Авто (список NET_MODE на листе текстов не совпадает со списком параметра)"},
    };
    const auto before = model().TblParam;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model().TblParam = before;
        const QString path = exportBase();
        edit(path, c.cells);
        ASSERT_TRUE(ImportParamFromExcel(path));
        EXPECT_EQ(model().TblParam[iList].DEFAULTSET, c.def);
        if (c.report) EXPECT_TRUE(reportOf(path).contains(QString::fromUtf16(c.report))) << reportOf(path).join(u'\n').toStdString();
        QFile::remove(path);
    }
}

// The text sheet lists the netlist's text components, whose texts the
// import never changes: each edit there is named in the report as not
// taken, row by row found by its component wherever it stands, so that a
// row deleted or put in names that row alone, and rows moved name nothing.
// The parameter sheet's edits in the same book are taken; the log says how
// many were not taken on the text sheet. Headings swapped refuse the book.
TEST_F(ParamWorkbookTest, EveryEditOfTheTextSheetIsNamedByItsComponentAndNotTaken) {
    const QString ro = S(u" (лист текстов схемы только для чтения: тексты задаются в netlist)");
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> cells;
        QStringList lines;
        qsizetype notTaken = 0;  // cells not taken, when the lines do not count them one each
    } cases[] = {
        {"a text edited", {{"T!C3", S(u"Ход")}}, {S(u"Лист2!C3 (TEXT2) не заменен на Ход") + ro}},
        {"a net edited under a row put in above",
         {{"T!3", "INSERT-ROW"}, {"T!D5", "NET_X"}},
         {S(u"Лист2!D5 (TEXT3) не заменен на NET_X") + ro}},
        {"two rows swapped",
         {{"T!A2", "TEXT4"}, {"T!B2", ""}, {"T!C2", S(u"Просто текст")}, {"T!D2", "NET_B"},
          {"T!A5", "TEXT1"}, {"T!B5", "0"}, {"T!C5", S(u"Стоп")}, {"T!D5", "NET_MODE"}},
         {}},
        {"a row deleted", {{"T!3", "DELETE-ROW"}},
         {S(u"Лист2: строки компонента TEXT2 («Пуск») в книге нет, удаление не принято") + ro}},
        {"a row of another component added",
         {{"T!A6", "TEXT9"}, {"T!C6", S(u"Новый")}, {"T!D6", "NET_B"}},
         {S(u"Лист2, строка 6: компонента TEXT9 нет среди текстовых компонентов netlist, строка не принята") + ro}},
        {"a column put in beside",
         {{"T!E1", S(u"Примечание")}, {"T!E3", S(u"мое")}, {"T!E4", S(u"и это")}},
         {S(u"Лист2: столбец E «Примечание» не читается, его заполненных ячеек не принято: 2")},
         2},
        {"a component given twice",
         {{"T!A6", "TEXT1"}, {"T!B6", "0"}, {"T!C6", S(u"Стоп")}, {"T!D6", "NET_MODE"}},
         {S(u"Лист2, строка 6: компонент TEXT1 уже указан в строке 2, строка не принята") + ro}},
    };
    const auto before = model().TblParam;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model().TblParam = before;
        const QString path = exportBase();
        auto cells = c.cells;
        cells.push_back({"T2", "5"});  // the parameter sheet's ID of P_INT
        edit(path, cells);
        ui.sink.clear();
        ASSERT_TRUE(ImportParamFromExcel(path));
        EXPECT_EQ(model().TblParam[iInt].ID, 5);
        QStringList sheetLines;
        for (const QString& l : reportOf(path))
            if (l.startsWith(S(u"Лист2"))) sheetLines << l;
        EXPECT_LINES(sheetLines, c.lines);
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_EQ(log.contains(S(u"Книга %1: лист «Лист2» только для чтения (тексты задаются в netlist), изменений на "
                                 u"нем не принято: %2")
                                   .arg(path)
                                   .arg(c.notTaken ? c.notTaken : c.lines.size())),
                  !c.lines.isEmpty())
            << log.toStdString();
        QFile::remove(path);
    }

    // Columns swapped with their headings: the book is refused, naming the heading.
    model().TblParam = before;
    const QString path = exportBase();
    edit(path, {{"T!C1", "pinNetName"}, {"T!D1", "Text"}, {"T2", "5"}});
    ui.sink.clear();
    EXPECT_FALSE(ImportParamFromExcelReported(path));
    EXPECT_EQ(model().TblParam, before);
    const QString log = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(log.contains(S(u"лист «Лист2», ячейка C1"))) << log.toStdString();

    // A heading that differs by its blanks alone says where they are: the
    // export heads J with "Перем. пред. ", and one typed without the blank
    // would read the same as what it must be.
    model().TblParam = before;
    const QString blanks = exportBase();
    edit(blanks, {{"J1", S(u"Перем. пред.")}});
    ui.sink.clear();
    EXPECT_FALSE(ImportParamFromExcelReported(blanks));
    EXPECT_EQ(model().TblParam, before);
    const QString said = ui.sink.logLines().join(u'\n');
    EXPECT_TRUE(said.contains(S(u"ячейка J1")) &&
                said.contains(S(u"пробелов в начале: 0, в конце: 0, а должно быть пробелов в начале: 0, в конце: 1")))
        << said.toStdString();
}

TEST_F(ParamWorkbookTest, WorkbooksThatCannotBeImported) {
    const auto before = model().TblParam;
    // Missing: nothing happens, no report.
    EXPECT_TRUE(ImportParamFromExcel(dir.filePath("none.xlsx")));
    EXPECT_FALSE(QFile::exists(paramImportReportPath(dir.filePath("none.xlsx"))));

    // One sheet only: the box names the sheet it lacks; a file that is no
    // workbook: the format message.
    const QString single = makeWorkbook(dir.filePath("single.xlsx"), 1, QJsonArray{QJsonValue(sheetRow("P_INT", "int16Frmt", "1"))});
    const QString junk = dir.filePath("junk.xlsx");
    writeAll(junk, "not a workbook");
    for (const QString& path : {single, junk}) {
        ui.dialogs.clear();
        EXPECT_FALSE(ImportParamFromExcelReported(path));
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        if (path == single)
            EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(S(u"Книга не принята, таблица параметров не изменена:\n")) &&
                        ui.dialogs.texts()[0].contains(S(u"лист «")))
                << ui.dialogs.texts()[0].toStdString();
        else
            EXPECT_EQ(ui.dialogs.texts(),
                      QStringList{S(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!")});
        EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
        EXPECT_EQ(ui.dialogs.records()[0].flags, mb::Ok | mb::IconError);
    }
    EXPECT_EQ(model().TblParam, before);
    EXPECT_FALSE(QFile::exists(paramImportReportPath(single)));

    // A power that is no whole number, or a cell that holds no value, refuses
    // the book whole before any row is taken: the rows above keep nothing
    // either, and the log names the sheet and the cell.
    struct Damaged {
        std::vector<std::pair<QString, QString>> cells;
        const char16_t* where;
    };
    // Columns the import does not take are read all the same, and so is the
    // text sheet.
    for (const Damaged& d : {Damaged{{{"R2", "9"}, {"G5", "1.5"}, {"R6", "8"}}, u"ячейка G5"},
                             Damaged{{{"U2", S(u"Нет")}, {"G2", "x"}}, u"ячейка G2"},
                             Damaged{{{"T2", "5"}, {"AA3", "=1+1"}}, u"лист «Лист1», ячейка AA3"},
                             Damaged{{{"T2", "5"}, {"T!C3", "=NA()"}}, u"лист «Лист2», ячейка C3"}}) {
        model().TblParam = before;
        const QString path = exportBase();
        edit(path, d.cells);
        ui.sink.clear();
        EXPECT_FALSE(ImportParamFromExcelReported(path));
        EXPECT_EQ(model().TblParam, before);
        const QString log = ui.sink.logLines().join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf16(d.where)) && log.contains(S(u"книга не принята, таблица параметров не изменена")))
            << log.toStdString();
    }

    // Gone between the file dialog and the import: said so, not taken for done.
    const QString gone = dir.filePath("gone.xlsx");
    ui.dialogs.clear();
    ui.sink.clear();
    EXPECT_FALSE(ImportParamFromExcelReported(gone));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{S(u"Файл %1 не найден!").arg(gone)});
    EXPECT_EQ(ui.sink.logLines(), QStringList{S(u"Книга %1 не импортирована: файл не найден").arg(gone)});
}

TEST(ParamWorkbookNames, FormatNamesAndBaseNames) {
    const char* names[] = {"sec2Frmt", "NtxtFrmt", "Hex16Frmt", "int16Frmt", "HourMinFrmt", "MinSecFrmt", "floatFrmt",
                           "int32Frmt", "HmsFrmt", "UTimeFrmt", "refFrmt", "MonDayFrmt", "uns16Frmt", "uns32Frmt",
                           "refJrnFmt", "Hex32Frmt", "ConfigFrmt", "OsUpdateFrmt", "IPv4Frmt"};
    for (int c = 0; c < 19; ++c) {
        EXPECT_TRUE(FormatNameMatches(QString::fromLatin1(names[c]), 0xFFFFFF00u | std::uint32_t(c))) << c;
        EXPECT_FALSE(FormatNameMatches(QString::fromLatin1(names[c]) + " ", std::uint32_t(c))) << c;
    }
    EXPECT_FALSE(FormatNameMatches(QString(), 19));
    EXPECT_FALSE(FormatNameMatches(QStringLiteral("adrFrmt"), adrFrmt));
    resetProjectSession();
    model().BaseNames = {{"B1", 1}, {"B2", 2}, {"B1", 3}};
    EXPECT_EQ(BaseIndexByName("B1"), 1);
    EXPECT_EQ(BaseIndexByName("B2"), 2);
    EXPECT_EQ(BaseIndexByName("b2"), -1);
    resetProjectSession();
}

}  // namespace
}  // namespace movra::test
