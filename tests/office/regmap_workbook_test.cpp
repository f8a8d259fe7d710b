// The register-map workbook, read back by openpyxl and LibreOffice.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/lang_data.h"
#include "lang/lang_tables.h"
#include "office/regmap_workbook.h"
#include "online/microprog_start.h"
#include "params/regmap_model.h"
#include "office_fixture.h"

namespace movra::test {
namespace {

// Builds a parameter whose full name equals its short name; group and number are cut to one byte
// each, and flags carry the format, limit, edit-type, decimals and base fields the workbook reads.
TParam param(const QString& name, const QString& kind, int gr, int num, std::uint32_t flags) {
    TParam p;
    p.Name = name;
    p.Kind = kind;
    p.FullName = name;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = flags;
    return p;
}

// Builds a register-map entry whose address is gr * 128 + num (group 2, number 5 gives 261, shown
// as 0x0105) and whose text count always equals the size of the given texts; index is the
// parameter's place in TblParam, with -1 used below for a parameter that is gone.
TSpisParam entry(int gr, int num, int index, const QString& text, int frmt, std::vector<QString> texts = {},
                 const QString& listName = {}) {
    TSpisParam e;
    e.Gr = gr;
    e.NGr = num;
    e.IndexPrm = index;
    e.TextPrm = text;
    e.Frmt = std::uint8_t(frmt);
    e.AdrReg = gr * 128 + num;
    e.CountText = int(texts.size());
    e.MassText = std::move(texts);
    e.NameText = listName;
    return e;
}

// Yields n texts stem0..stem(n-1), e.g. numbered("f", 5) gives f0..f4, so list rows can be checked
// by their last text.
std::vector<QString> numbered(const QString& stem, int n) {
    std::vector<QString> out;
    for (int k = 0; k < n; ++k) out.push_back(stem + QString::number(k));
    return out;
}

// Records what the workbook writer reports: every caption passed to begin, every step text, the
// last percent and how many times end was called.
class Progress : public ReadProgressView {
public:
    void begin(const QString& caption) override { captions << caption; }
    void step(const QString& text, int percent) override {
        texts << text;
        last = percent;
    }
    void end() override { ++ends; }
    QStringList captions, texts;
    int last = -1, ends = 0;
};

class RegMapWorkbookTest : public OfficeTest {
protected:
    // The project path sets the workbook's stem: files come out as
    // Drive_<abbreviation>_MapReg.xlsx, or Drive__MapReg.xlsx without a language, in the temporary
    // folder.
    void SetUp() override {
        OfficeTest::SetUp();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        ProjectModel& m = model();
        // Unit index 1 is the one the setpoint below points at through UNITRAZM.
        m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
        // 0: a setpoint with variable limits and unit, edited when stopped, on base 2.
        TParam u = param(QStringLiteral("UstU"), QStringLiteral("UST_INT"), 2, 5,
                         int16Frmt | flg::VarLimits | flg::VarPowUnit | (1u << flg::EditTypeShift) |
                             (2u << flg::DecimalsShift) | (2u << flg::BaseShift));
        u.UNITRAZM = 1;
        u.LOWLIM = 10;
        u.HIGHLIM = 400;
        // 1: a text list limited to 1..2; 2: a text list 0..4.
        TParam mode = param(QStringLiteral("UstMode"), QStringLiteral("UST_TEXT"), 2, 6, NtxtFrmt | (2u << flg::EditTypeShift));
        mode.LOWLIM = 1;
        mode.HIGHLIM = 2;
        TParam five = param(QStringLiteral("UstFive"), QStringLiteral("UST_TEXT"), 2, 7, NtxtFrmt);
        five.HIGHLIM = 4;
        // 3: a current value with the variable-limit bit, itself a base parameter.
        TParam tek = param(QStringLiteral("TekI"), QStringLiteral("TEK_FLOAT"), 3, 7, floatFrmt | flg::VarLimits);
        // The order fixes the indices the entries use: 0 UstU, 1 UstMode, 2 UstFive, 3 TekI, then
        // 4..8 for the lists pushed below.
        m.TblParam = {u, mode, five, tek};
        // 4..8: the lists of the entries below, without limits of their own.
        const std::pair<int, int> lists[] = {{2, 8}, {2, 9}, {3, 9}, {3, 10}, {3, 11}};
        for (const auto& [gr, num] : lists) {
            TParam l = param(QStringLiteral("L%1_%2").arg(gr).arg(num), QStringLiteral("UST_TEXT"), gr, num, NtxtFrmt);
            l.HIGHLIM = 7;
            m.TblParam.push_back(l);
        }
        // Slot 0 names TekI (3.7) as a base parameter, which makes its name red when frames are
        // on; slot 1 gives base 2 the name that appears in braces after the setpoint's text.
        m.BaseNames = {{QStringLiteral("b1"), 1}, {QStringLiteral("b2"), 2}};
        m.MassBaseSpo[0].Gr = 3;
        m.MassBaseSpo[0].Num = 7;
        m.MassBaseSpo[1].Name = QStringLiteral(u"Напряжение сети");
        // The remaining slots get group 99, which no parameter here has, so they match nothing.
        for (std::size_t i = 2; i < m.MassBaseSpo.size(); ++i) m.MassBaseSpo[i].Gr = 99;

        TSpisParam e0 = entry(2, 5, 0, QStringLiteral(u"Напряжение"), int16Frmt);
        e0.YesUst = 1;
        e0.EdIzm = QStringLiteral(u"В");
        e0.Stepen = 3;
        e0.HelpPrm = QStringLiteral(u"Справка");
        TSpisParam e1 = entry(2, 6, 1, QStringLiteral(u"Режим"), NtxtFrmt, {S(u"Стоп"), S(u"Пуск"), S(u"Авто")},
                              QStringLiteral("Modes"));
        e1.YesUst = 1;
        TSpisParam one = entry(2, 8, 4, QStringLiteral("One"), NtxtFrmt, {S(u"Вкл")}, QStringLiteral("OneList"));
        TSpisParam e5 = entry(2, 7, 2, QStringLiteral("Five"), NtxtFrmt, numbered(QStringLiteral("f"), 5));
        TSpisParam six = entry(2, 9, 5, QStringLiteral("Six"), NtxtFrmt, numbered(QStringLiteral("s"), 6), QStringLiteral("Big"));
        TSpisParam cur = entry(3, 7, 3, QStringLiteral("Ток"), floatFrmt);
        cur.EdIzm = QStringLiteral("A");
        // An address wider than four hex digits overrides the entry formula; it shows as 0x12345
        // and, in decimal, 74565 in the LibreOffice export.
        cur.AdrReg = 0x12345;
        TSpisParam shared = entry(3, 9, 6, QStringLiteral("Six again"), NtxtFrmt, numbered(QStringLiteral("t"), 6),
                                  QStringLiteral("Big"));
        TSpisParam blank = entry(3, 10, 7, QStringLiteral("Blank list"), NtxtFrmt, numbered(QStringLiteral("b"), 7),
                                 QStringLiteral("  "));
        TSpisParam other = entry(3, 11, 8, QStringLiteral("Other"), NtxtFrmt, numbered(QStringLiteral("o"), 8),
                                 QStringLiteral("Other"));
        // Table 1 is empty and must leave no block; table 0 fills rows 17..21 under its head on
        // row 16, and table 2 has its title on row 23 and its rows from 26 on.
        regMap().MassStrTab = {{0, S(u"Уставки"), {e0, e1, one, e5, six}},
                               {1, S(u"Пустая"), {}},
                               {2, S(u"Текущие"), {cur, shared, blank, other}}};
        regMap().CountStrTab = 3;
    }

    // Two languages; the second has its own fixed texts and table names.
    void addLanguages() {
        // The English texts are E0, E1, ... so the checks can tell which fixed-text index fills
        // each cell, e.g. E98 for the title.
        TListLang ru, en;
        ru.PageHead.NameLang = S(u"Русский");
        ru.PageHead.Abbrev = QStringLiteral("RUS");
        ru.DopInf = DopInfDefault();
        ru.MapeRegName = {S(u"Уставки"), S(u"Пустая"), S(u"Текущие")};
        en.PageHead.NameLang = QStringLiteral("English");
        en.PageHead.Abbrev = QStringLiteral("ENG");
        for (int i = 0; i < DopInfCount; ++i) en.DopInf[std::size_t(i)] = QStringLiteral("E%1").arg(i);
        // One name per table; a failure test removes the third to make the writer refuse.
        en.MapeRegName = {QStringLiteral("Setpoints"), QStringLiteral("Empty"), QStringLiteral("Current")};
        langTables().ListLang = {ru, en};
    }

    // Reads the book back through openpyxl and returns, for the first two sheets, merged ranges,
    // row heights, column widths and each cell of columns A..P with value, type, number format,
    // font, left border and alignment; a run whose output is not JSON gives an empty object, which
    // the tests assert against.
    QJsonObject dump(const QString& path) {
        const QString json = runPython(QString::fromUtf8(R"(
import openpyxl, sys, json, re
# Control characters travel as _xHHHH_ escapes, which this openpyxl leaves in inline texts.
unesc = lambda v: re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v) if isinstance(v, str) else v
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames, 'active': wb.active.title}
for ws in wb.worksheets[:2]:
    s = {'merged': sorted(str(r) for r in ws.merged_cells.ranges), 'cells': {}, 'widths': {},
         'heights': {str(r): d.height for r, d in ws.row_dimensions.items() if d.height}}
    for k, d in ws.column_dimensions.items():
        if d.width: s['widths'][k] = d.width
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=16):
        for c in row:
            col = c.font.color.rgb if c.font and c.font.color is not None and c.font.color.type == 'rgb' else None
            s['cells'][c.coordinate] = {'v': unesc(c.value), 't': c.data_type, 'fmt': c.number_format,
                'bold': bool(c.font.b), 'size': c.font.sz, 'color': col, 'name': c.font.name,
                'border': c.border.left.style, 'h': c.alignment.horizontal, 'vt': c.alignment.vertical,
                'wrap': bool(c.alignment.wrap_text)}
    out[ws.title] = s
print(json.dumps(out))
)"),
                                       {path});
        // Sheets are keyed by their titles, next to "sheets" (all names in order) and "active".
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

    QTemporaryDir dir;
};

// A cell outside what dump read comes back as an empty object.
QJsonObject cellOf(const QJsonObject& book, const QString& sheet, const char* a) {
    return book[sheet].toObject()[QStringLiteral("cells")].toObject()[QString::fromLatin1(a)].toObject();
}
// A cell's value as text (a number without a needless fraction).
QString textOf(const QJsonObject& book, const QString& sheet, const char* a) {
    const QJsonValue v = cellOf(book, sheet, a)[QStringLiteral("v")];
    // QString::number drops a zero fraction, so a stored 261.0 reads as "261".
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}
bool isNumber(const QJsonObject& book, const QString& sheet, const char* a) {
    // openpyxl gives data type "n" for numeric cells, so this tells a number apart from the same
    // digits stored as text.
    return cellOf(book, sheet, a)[QStringLiteral("t")].toString() == QStringLiteral("n");
}

const QString Map = QStringLiteral(u"Карта регистров");
const QString Lists = QStringLiteral(u"Списки параметров");

TEST_F(RegMapWorkbookTest, WithoutLanguagesTheBaseTextsFillEveryColumn) {
    Progress progress;
    // Index -1 means no language and false means no frames; the progress view must see both
    // phases, the lists first.
    ASSERT_TRUE(CreateMapRegExcel(nullptr, -1, false, &progress));
    const QString path = dir.filePath(QStringLiteral("Drive__MapReg.xlsx"));
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    // Exactly one dialog: the saved message naming the full path.
    EXPECT_EQ(ui.dialogs.records()[0].text, S(u"Файл карты регистров ") + path + S(u" сохранен! "));
    EXPECT_EQ(progress.captions, (QStringList{S(u"Создание файла карты регистров - списки"),
                                              S(u"Создание файла карты регистров - параметры")}));
    // The double space after the verb is part of the progress text.
    EXPECT_TRUE(progress.texts.contains(S(u"Сохранение  списка Big")));
    EXPECT_TRUE(progress.texts.contains(S(u"Сохранение таблицы Текущие")));
    EXPECT_GE(progress.ends, 1);

    const QJsonObject b = dump(path);
    ASSERT_FALSE(b.isEmpty());
    // The map sheet comes first and is active, followed by the lists sheet and one more default
    // sheet.
    EXPECT_EQ(b[QStringLiteral("sheets")].toArray(), (QJsonArray{Map, Lists, S(u"Лист1")}));
    EXPECT_EQ(b[QStringLiteral("active")].toString(), Map);

    // Titles and notes, merged.
    const QJsonArray merged = b[Map].toObject()[QStringLiteral("merged")].toArray();
    // Titles span A..O and the two note blocks split at E and J; A14 and A23 are the two table
    // titles.
    for (const char* r : {"A1:O1", "A3:O3", "A5:E5", "F5:O5", "A6:E6", "F6:J6", "K6:O6", "A11:E11", "A14:O14", "A23:O23"})
        EXPECT_TRUE(merged.contains(QString::fromLatin1(r))) << r;
    EXPECT_EQ(textOf(b, Map, "A1"), S(u"ПРИЛОЖЕНИЕ A"));
    EXPECT_EQ(textOf(b, Map, "A3"), S(u"Списки параметров"));
    EXPECT_EQ(textOf(b, Map, "A5"), S(u"  По умолч."));
    EXPECT_EQ(textOf(b, Map, "F5"), S(u"  Пример преобразований:"));
    EXPECT_EQ(textOf(b, Map, "A8"), S(u"(***) - Переменная степень"));
    EXPECT_EQ(textOf(b, Map, "A9"), S(u" {...} - База"));
    // Single- and double-space cells are expected as written, not as empty ones.
    EXPECT_EQ(textOf(b, Map, "A10"), QStringLiteral(" "));
    EXPECT_EQ(textOf(b, Map, "K10"), QStringLiteral("  "));
    EXPECT_EQ(textOf(b, Map, "F11"), S(u"  iq_Value := (Value-IQ)/Base"));
    EXPECT_EQ(cellOf(b, Map, "A1")[QStringLiteral("name")].toString(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(cellOf(b, Map, "A1")[QStringLiteral("h")].toString(), QStringLiteral("center"));
    EXPECT_TRUE(cellOf(b, Map, "A5")[QStringLiteral("bold")].toBool());
    EXPECT_FALSE(cellOf(b, Map, "A6")[QStringLiteral("bold")].toBool());
    // Widths A..O (the file format adds a little padding).
    const QJsonObject widths = b[Map].toObject()[QStringLiteral("widths")].toObject();
    // Only some columns are sampled; the tolerance absorbs the padding the format adds.
    const std::pair<const char*, double> w[] = {{"A", 10}, {"F", 20}, {"G", 30}, {"M", 20}, {"O", 60}};
    for (const auto& [c, want] : w) EXPECT_NEAR(widths[QString::fromLatin1(c)].toDouble(), want, 1.0) << c;

    // The table without entries has no block: "Текущие" follows "Уставки".
    EXPECT_EQ(textOf(b, Map, "A14"), S(u"Уставки"));
    EXPECT_EQ(textOf(b, Map, "A23"), S(u"Текущие"));
    // No row in the whole range may carry the empty table's title.
    for (int r = 12; r <= 30; ++r)
        EXPECT_NE(textOf(b, Map, QStringLiteral("A%1").arg(r).toLatin1().constData()), S(u"Пустая"));
    // Heads: fourteen base texts, the help column's head empty.
    const char* heads[] = {"Группа", "В группе", "Adress DEC", "Adress HEX", "Колич. Reg", "Чтение/запись",
                           "Наименование", "Тип", "Мин", "Мах", "Ед.Изм", "Степень", "Формат", "Значение(Прилож.Б)"};
    // Without a language there are fourteen fixed heads A..N; the help column O gets a value only
    // when a language supplies one.
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(textOf(b, Map, (QString(QChar(u'A' + c)) + QStringLiteral("16")).toLatin1().constData()),
                  QString::fromUtf8(heads[c]))
            << c;
    EXPECT_TRUE(cellOf(b, Map, "O16")[QStringLiteral("v")].isNull());

    // Row 17: the setpoint on base 2.
    const std::pair<const char*, QString> row17[] = {
        {"A17", "2"}, {"B17", "5"}, {"C17", "261"}, {"D17", "0x0105"}, {"F17", "Read/Write"},
        {"G17", S(u"Напряжение {Напряжение сети}")}, {"H17", S(u"Ред в остан")}, {"K17", S(u"В (**)")}, {"L17", "3 (***)"}, {"M17", "int16Frmt"}, {"N17", ""},
        {"O17", S(u"Справка")}};
    for (const auto& [a, v] : row17) EXPECT_EQ(textOf(b, Map, a), v) << a;
    // Limits: " (*)" added, the first comma made a point.
    for (const auto& [a, limit] : {std::pair{"I17", GetMinTextKart(0, 0)}, std::pair{"J17", GetMaxTextKart(0, 0)}}) {
        ASSERT_EQ(limit.count(u','), 1) << a;
        EXPECT_EQ(textOf(b, Map, a), QString(limit).replace(u',', u'.') + QStringLiteral(" (*)")) << a;
    }
    // Numbers are numbers (the block has the general format); texts stay texts.
    for (const char* a : {"A17", "B17", "C17", "E17", "A18"}) EXPECT_TRUE(isNumber(b, Map, a)) << a;
    for (const char* a : {"D17", "I17", "L17", "M17"}) EXPECT_FALSE(isNumber(b, Map, a)) << a;
    EXPECT_TRUE(isNumber(b, Lists, "A7"));
    // Rows as high as their value texts, which wrap.
    const QJsonObject heights = b[Map].toObject()[QStringLiteral("heights")].toObject();
    // Row 18 holds two wrapped lines and row 20 five, hence the growing minimum heights.
    EXPECT_GE(heights[QStringLiteral("18")].toDouble(), 25.0);
    EXPECT_GE(heights[QStringLiteral("20")].toDouble(), 60.0);
    EXPECT_TRUE(cellOf(b, Map, "N20")[QStringLiteral("wrap")].toBool());
    // An int16 entry takes one register; the float entry on row 26 takes two.
    EXPECT_EQ(cellOf(b, Map, "E17")[QStringLiteral("v")].toDouble(), 1.0);
    // Value texts: three limited to 1..2, one, five, six (the list's name).
    EXPECT_EQ(textOf(b, Map, "N18"), S(u" 1: Пуск\n\r 2: Авто\n\r"));
    EXPECT_EQ(textOf(b, Map, "H18"), S(u"Ред всегда"));
    // A list with a single text is written without a "k:" prefix.
    EXPECT_EQ(textOf(b, Map, "N19"), S(u" Вкл\n\r"));
    // Five unnamed texts are spelled out with their indices, while the six-text list named Big is
    // referred to by that name.
    EXPECT_EQ(textOf(b, Map, "N20"), QStringLiteral(" 0: f0\n\r 1: f1\n\r 2: f2\n\r 3: f3\n\r 4: f4\n\r"));
    EXPECT_EQ(textOf(b, Map, "N21"), QStringLiteral("Big"));
    // The one-text entry has no YesUst and so is read-only.
    EXPECT_EQ(textOf(b, Map, "F19"), QStringLiteral("Read"));
    // The current value: two registers, no "(*)" although its bit is set, a long address.
    EXPECT_EQ(cellOf(b, Map, "E26")[QStringLiteral("v")].toDouble(), 2.0);
    EXPECT_EQ(textOf(b, Map, "D26"), QStringLiteral("0x12345"));
    EXPECT_EQ(textOf(b, Map, "H26"), S(u"Не редактир"));
    EXPECT_FALSE(textOf(b, Map, "I26").contains(QStringLiteral("(*)")));
    // The list name of only spaces is written as it stands.
    EXPECT_EQ(textOf(b, Map, "N28"), QStringLiteral("  "));

    // Without frames: no borders or colours, size 10 over the whole block.
    for (const char* a : {"A16", "G17", "G26", "N18"}) {
        EXPECT_TRUE(cellOf(b, Map, a)[QStringLiteral("border")].isNull()) << a;
        EXPECT_TRUE(cellOf(b, Map, a)[QStringLiteral("color")].isNull()) << a;
        EXPECT_EQ(cellOf(b, Map, a)[QStringLiteral("size")].toDouble(), 10.0) << a;
        EXPECT_NE(cellOf(b, Map, a)[QStringLiteral("fmt")].toString(), QStringLiteral("@")) << a;
    }
    EXPECT_FALSE(cellOf(b, Map, "A16")[QStringLiteral("bold")].toBool());
    EXPECT_EQ(cellOf(b, Map, "A16")[QStringLiteral("vt")].toString(), QStringLiteral("top"));
    EXPECT_TRUE(cellOf(b, Map, "G17")[QStringLiteral("wrap")].toBool());
    EXPECT_TRUE(cellOf(b, Map, "O17")[QStringLiteral("wrap")].toBool());

    // Lists: "Big" once (two entries share it), the blank name none, "Other" three columns on.
    EXPECT_EQ(b[Lists].toObject()[QStringLiteral("merged")].toArray(), (QJsonArray{"A1:I1", "A2:I2"}));
    EXPECT_EQ(textOf(b, Lists, "A1"), S(u"ПРИЛОЖЕНИЕ Б"));
    EXPECT_EQ(textOf(b, Lists, "A2"), S(u"Списки значений параметров"));
    EXPECT_EQ(textOf(b, Lists, "A6"), S(u"Текущее значение"));
    EXPECT_EQ(textOf(b, Lists, "B6"), QStringLiteral("Big"));
    EXPECT_EQ(textOf(b, Lists, "A7"), QStringLiteral("0"));
    // Two entries share Big; its column shows the first entry's texts (s5), not the second's (t5).
    EXPECT_EQ(textOf(b, Lists, "B12"), QStringLiteral("s5"));  // the first entry's texts
    EXPECT_TRUE(cellOf(b, Lists, "A13")[QStringLiteral("v")].isNull());
    EXPECT_EQ(textOf(b, Lists, "D6"), S(u"Текущее значение"));
    EXPECT_EQ(textOf(b, Lists, "E6"), QStringLiteral("Other"));
    EXPECT_EQ(textOf(b, Lists, "E14"), QStringLiteral("o7"));
    EXPECT_TRUE(cellOf(b, Lists, "G6")[QStringLiteral("v")].isNull());
    EXPECT_EQ(cellOf(b, Lists, "A7")[QStringLiteral("h")].toString(), QStringLiteral("left"));
    const QJsonObject lw = b[Lists].toObject()[QStringLiteral("widths")].toObject();
    EXPECT_NEAR(lw[QStringLiteral("A")].toDouble(), 15, 1.0);
    EXPECT_NEAR(lw[QStringLiteral("B")].toDouble(), 25, 1.0);
    EXPECT_NEAR(lw[QStringLiteral("E")].toDouble(), 25, 1.0);
}

TEST_F(RegMapWorkbookTest, ALanguageGivesItsTextsTableNamesAndFileName) {
    addLanguages();
    // Language 1 (ENG) with frames: the file takes the abbreviation and every fixed text comes
    // from that language.
    ASSERT_TRUE(CreateMapRegExcel(nullptr, 1, true));
    const QString path = dir.filePath(QStringLiteral("Drive_ENG_MapReg.xlsx"));
    const QJsonObject b = dump(path);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(textOf(b, Map, "A1"), QStringLiteral("E98"));
    // The note keeps its two leading spaces before the language text.
    EXPECT_EQ(textOf(b, Map, "A5"), QStringLiteral("  E75"));
    EXPECT_EQ(textOf(b, Map, "A14"), QStringLiteral("Setpoints"));
    EXPECT_EQ(textOf(b, Map, "A23"), QStringLiteral("Current"));
    // Fifteen heads.
    const int heads[] = {17, 18, 86, 87, 88, 89, 90, 12, 91, 92, 93, 94, 95, 96, 97};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(textOf(b, Map, (QString(QChar(u'A' + c)) + QStringLiteral("16")).toLatin1().constData()),
                  QStringLiteral("E%1").arg(heads[c]));
    // Edit type 1 maps to text index 42, the same cell that reads "Ред в остан" without a
    // language.
    EXPECT_EQ(textOf(b, Map, "H17"), QStringLiteral("E42"));
    EXPECT_EQ(textOf(b, Lists, "A6"), QStringLiteral("E102"));

    // With frames: heads bold with borders, data cells bordered, base parameters red, the rest black.
    for (const char* a : {"A16", "O16", "P16", "A17", "O17", "N20", "A28"})
        EXPECT_EQ(cellOf(b, Map, a)[QStringLiteral("border")].toString(), QStringLiteral("thin")) << a;
    EXPECT_TRUE(cellOf(b, Map, "A16")[QStringLiteral("bold")].toBool());
    EXPECT_FALSE(cellOf(b, Map, "A17")[QStringLiteral("bold")].toBool());
    // Only TekI, a base parameter itself, is red; the setpoint that merely uses base 2 stays
    // black.
    EXPECT_EQ(cellOf(b, Map, "G26")[QStringLiteral("color")].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(cellOf(b, Map, "G17")[QStringLiteral("color")].toString(), QStringLiteral("FF000000"));
    EXPECT_EQ(cellOf(b, Map, "A17")[QStringLiteral("color")].toString(), QStringLiteral("FF000000"));
    EXPECT_TRUE(cellOf(b, Map, "A14")[QStringLiteral("border")].isNull());  // titles have none
    EXPECT_EQ(cellOf(b, Lists, "A6")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
    EXPECT_EQ(cellOf(b, Lists, "B12")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
    EXPECT_EQ(cellOf(b, Lists, "A7")[QStringLiteral("h")].toString(), QStringLiteral("left"));
    // The block's size 10 replaces the head's 15 inside it.
    EXPECT_EQ(cellOf(b, Map, "A16")[QStringLiteral("size")].toDouble(), 10.0);

    // The first language: its abbreviation names the file.
    ASSERT_TRUE(CreateMapRegExcel(nullptr, 0, false));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Drive_RUS_MapReg.xlsx"))));
}

// An entry whose parameter the project no longer has is written as missing,
// with no address, register count or access, and named in the log pane.
TEST_F(RegMapWorkbookTest, AnEntryWhoseParameterIsGoneIsWrittenAsMissing) {
    // Index -1 marks an entry with no parameter; group 4 exists nowhere in the project.
    TSpisParam gone = entry(4, 1, -1, QStringLiteral("Gone"), int16Frmt);
    gone.YesUst = 1;
    // Appended after the five entries of table 0, so it lands on row 22.
    regMap().MassStrTab[0].SpisParam.push_back(gone);
    ASSERT_TRUE(CreateMapRegExcel(nullptr, -1, true));
    const QJsonObject b = dump(dir.filePath(QStringLiteral("Drive__MapReg.xlsx")));
    ASSERT_FALSE(b.isEmpty());
    // Rows 17..21 hold the five entries before it.
    EXPECT_EQ(textOf(b, Map, "A22"), QStringLiteral("4"));
    EXPECT_EQ(textOf(b, Map, "B22"), QStringLiteral("1"));
    // Address, count, access, edit type, limits, format and values are all left empty; group and
    // number remain.
    for (const char* a : {"C22", "D22", "E22", "F22", "H22", "I22", "J22", "M22", "N22"})
        EXPECT_TRUE(cellOf(b, Map, a)[QStringLiteral("v")].isNull()) << a;
    EXPECT_EQ(textOf(b, Map, "G22"), S(u"Параметр 4.1 отсутствует в проекте (Gone)"));
    // The missing row is marked red and, with frames on, still bordered.
    EXPECT_EQ(cellOf(b, Map, "G22")[QStringLiteral("color")].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(cellOf(b, Map, "C22")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
    // The log names the table, the parameter as group.number and the row.
    EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(S(u"таблица «Уставки»: параметра 4.1 нет в проекте, строка 22 "
                                                           u"записана без адреса")))
        << ui.sink.logLines().join(u'\n').toStdString();
}

// Thousands of such rows name the first twenty in the log and count the rest
// (each is marked in the book).
TEST_F(RegMapWorkbookTest, ManyMissingEntriesAreNamedUpToTwentyThenCounted) {
    // Twenty-five missing entries 40.1..40.25 in table 0.
    for (int n = 1; n <= 25; ++n) {
        TSpisParam gone = entry(40, n, -1, QStringLiteral("Gone%1").arg(n), int16Frmt);
        gone.YesUst = 1;
        regMap().MassStrTab[0].SpisParam.push_back(gone);
    }
    ASSERT_TRUE(CreateMapRegExcel(nullptr, -1, true));
    QStringList lines;
    for (const QString& l : ui.sink.logLines())
        if (l.contains(QStringLiteral(u"нет в проекте")) || l.contains(QStringLiteral(u"и еще"))) lines << l;
    // Twenty named lines plus one summary; the twentieth names 40.20 and the summary counts the
    // remaining five.
    ASSERT_EQ(lines.size(), 21) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[19].contains(QStringLiteral(u"параметра 40.20 нет в проекте"))) << lines[19].toStdString();
    EXPECT_TRUE(lines[20].endsWith(QStringLiteral(u"… и еще 5 строк с отсутствующими параметрами (отмечены в книге)")))
        << lines[20].toStdString();
}

TEST_F(RegMapWorkbookTest, LibreOfficeOpensTheWorkbook) {
    // The test only runs where LibreOffice can be found.
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ASSERT_TRUE(CreateMapRegExcel(nullptr, -1, true));
    // Converts the map sheet to CSV so the rows can be compared as plain comma-joined text.
    const QString csv = sofficeConvert(dir.filePath(QStringLiteral("Drive__MapReg.xlsx")),
                                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("csv"),
                                       dir.path());
    ASSERT_FALSE(csv.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Text cells come quoted; the texts checked hold no quote.
    const QString text = QString::fromUtf8(f.readAll()).remove(u'"');
    EXPECT_TRUE(text.contains(S(u"ПРИЛОЖЕНИЕ A")));
    // Columns A..F of row 17 and of row 26, the second with the decimal and hex forms of the long
    // address.
    EXPECT_TRUE(text.contains(S(u"2,5,261,0x0105,1,Read/Write")));
    EXPECT_TRUE(text.contains(QStringLiteral("3,7,74565,0x12345,2,Read")));
}

TEST_F(RegMapWorkbookTest, FailuresLeaveTheOldFileAndSayWhy) {
    addLanguages();
    const QString path = dir.filePath(QStringLiteral("Drive_ENG_MapReg.xlsx"));
    // Placeholder content proves that a failed run leaves an existing file untouched.
    writeAll(path, "the old workbook");
    auto old = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A table without a name in the language.
    langTables().ListLang[1].MapeRegName.resize(2);
    EXPECT_FALSE(CreateMapRegExcel(nullptr, 1, true));
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records().back().text, S(u"Возможно открыт файл! "));
    EXPECT_EQ(old(), QByteArray("the old workbook"));

    // A folder holds the name: it stays, and the map goes to a free name
    // beside it, named in the log.
    const QString base = dir.filePath(QStringLiteral("Drive__MapReg.xlsx"));
    const QString beside = dir.filePath(QStringLiteral("Drive__MapReg (2).xlsx"));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/inner")));
    EXPECT_TRUE(CreateMapRegExcel(nullptr, -1, false));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(QFileInfo(beside).isFile());
    EXPECT_TRUE(ui.sink.logLines().join(u'\n').contains(beside)) << ui.sink.logLines().join(u'\n').toStdString();

    // An abbreviation that would lead out of the folder is refused; nothing is written.
    for (const char* abbrev : {"../x", "a/b", "a\\b", ".."}) {
        langTables().ListLang[1].PageHead.Abbrev = QString::fromLatin1(abbrev);
        EXPECT_TRUE(MapRegWorkbookPath(1).isEmpty()) << abbrev;
        EXPECT_FALSE(CreateMapRegExcel(nullptr, 1, false));
        EXPECT_EQ(ui.dialogs.records().back().text, S(u"Возможно открыт файл! "));
    }
    // Nothing may appear under the abbreviation's last part, neither here nor in the parent folder
    // that "../x" points to.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x_MapReg.xlsx"))));
    EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).absolutePath() + QStringLiteral("/x_MapReg.xlsx")));
    // Hidden files are listed too, so nothing extra written beside the two workbooks goes
    // unnoticed; the folder named like the map is not a file and so is not listed.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("Drive__MapReg (2).xlsx"), QStringLiteral("Drive_ENG_MapReg.xlsx")}));
    EXPECT_EQ(old(), QByteArray("the old workbook"));
}

}  // namespace
}  // namespace movra::test
