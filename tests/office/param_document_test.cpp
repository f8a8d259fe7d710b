// The parameter document: a .docx template made here as raw OOXML, the result
// read back with Python's own zip and XML modules (and by LibreOffice).
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/lang_tables.h"
#include "office/param_document.h"
#include "office/word_document.h"
#include "office_fixture.h"
#include "test_support.h"

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace movra::test {
namespace {

// Paragraph texts outside tables, then one line per table row with its cells
// joined by " | " (paragraphs inside a cell joined by "/"), then the zoom.
QStringList readDocx(const QString& path) {
    const char* script = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
out = []
def ptext(p): return ''.join(t.text or '' for t in p.iter(W + 't'))
for el in body:
    if el.tag == W + 'p': out.append('P:' + ptext(el))
    elif el.tag == W + 'tbl':
        for tr in el.findall(W + 'tr'):
            out.append('R:' + ' | '.join('/'.join(ptext(p) for p in tc.findall(W + 'p')) for tc in tr.findall(W + 'tc')))
s = ET.fromstring(z.read('word/settings.xml'))
out.append('Z:' + s.find(W + 'zoom').get(W + 'percent'))
print('\n'.join(out))
)PY";
    return runPython(QString::fromUtf8(script), {path}).trimmed().split(u'\n');
}

TEST(WordDocument, FindsAMarkerSplitOverRunsAndInsertsParagraphsInPlace) {
    QTemporaryDir dir;
    const QString in = dir.filePath("t.docx"), out = dir.filePath("o.docx");
    writeDocx(in, singleTableBody());
    WordDocument doc;
    ASSERT_TRUE(doc.open(in));
    ASSERT_TRUE(doc.find("%1%"));
    doc.insert("A\rB");
    EXPECT_FALSE(doc.find("%1%"));
    ASSERT_TRUE(doc.find("%2%"));
    doc.insert(QString::fromLatin1("h\x01" "1\x0b"));  // control characters a document cannot hold
    ASSERT_TRUE(doc.nextCell());
    doc.insert("h2");
    doc.setZoom(75);
    ASSERT_TRUE(doc.save(out));
    const QStringList got = readDocx(out);
    EXPECT_EQ(got, QStringList({"P:Title: A", "P:B end", "R:h1 | h2 |  |  |  | ", "R: |  |  |  |  | ", "Z:75"}));
}

// Cell rules worked out by hand from the document's rules.
TEST(ParamDocumentRules, NumberRangeAccessAndEditWord) {
    const DocTexts& t = DopInfDefault();
    std::vector<ParamValueRow> rows(3);
    rows[0].group = "5", rows[0].number = "3", rows[0].low = "0";
    rows[1].group = "5", rows[1].number = "4";  // second word of a 32-bit value: no low text
    rows[2].group = "12", rows[2].number = "10", rows[2].low = "";
    EXPECT_EQ(paramDocNumber(rows, 0), "05.03(04)");
    EXPECT_EQ(paramDocNumber(rows, 1), "05.04(05)");
    EXPECT_EQ(paramDocNumber(rows, 2), "12.10");  // the last never gets the suffix
    rows[0].number = "9";
    EXPECT_EQ(paramDocNumber(rows, 0), "05.09(10)");  // no zero before 10
    rows[0].number = "8";
    EXPECT_EQ(paramDocNumber(rows, 0), "05.08(09)");
    // A group that is no number makes both 0: zeros before both texts, suffix from 0 + 1.
    rows[0].group = "x", rows[0].number = "9";
    EXPECT_EQ(paramDocNumber(rows, 0), "0x.09(01)");

    struct R { const char16_t *lo, *hi, *unit, *want; };
    const R ranges[] = {
        {u"0", u"100", u"Гц", u"0...100;  Гц"},                                // 12 characters: one line
        {u"0", u"100", u"кг/см2", u"0...100;  кг/см2"},                        // exactly 16: one line
        {u"0", u"100", u"кгс/см2", u"0...100;\r  кгс/см2"},                    // 17: lo + hi, then the unit
        {u"0", u"100", u"Нет", u"0...100;"},                                   // the unit "Нет" is left out
        {u"0", u"100", u"Нет  ", u"0...100;"},                                 // trailing blanks do not count
        {u" Нет", u"", u" Нет", u"   Нет"},                                    // a leading blank does; no high: unit alone
        {u"0", u"", u"Гц", u"  Гц"},
        {u"0", u"", u"Нет", u""},
        {u"-1000.0", u"1000.0", u"об/мин", u"-1000.0...\r1000.0;  об/мин"},    // lo + hi is 17; hi + u fits
        {u"-100.0", u"100.0", u"об/мин", u"-100.0...100.0;\r  об/мин"},        // lo + hi is 15
        {u"-2147483648", u"2147483647", u"мс", u"-2147483648...\r2147483647;  мс"},
        {u"-2147483648", u"2147483647", u"килограммы", u"-2147483648...\r2147483647;\r  килограммы"},
    };
    for (const R& r : ranges)
        EXPECT_EQ(paramDocRange(S(r.lo), S(r.hi), S(r.unit), t), S(r.want)) << S(r.lo).toStdString() << " " << S(r.unit).toStdString();

    // Flags: Д "Да", Н "Нет", d "Да  " (trailing blanks: still yes), ' ' " Да" (leading blank: neither).
    struct A { const char* flags; const char16_t* want; };
    const A access[] = {{"YYYYYY", u"Баз. / Польз."}, {"YYYYYN", u"Баз. / Техн."}, {"YYYYNN", u"Техн. / Техн."},
                        {"YYYNNN", u"Техн. / Маст."}, {"YYNNNN", u"Маст. / Маст."}, {"YNNNNN", u"Маст. / -"},
                        {"YNYNNN", u"Техн. / -"},     {"YNYNYN", u"Баз. / Баз."},   {"NNNNNN", u"- / -"},
                        {"dYYYYd", u"Баз. / Польз."}, {"NYNNNN", u"ХХХХХХ"},        {"YYYYY ", u"ХХХХХХ"},
                        {"YYYYY?", u"ХХХХХХ"},        {"YNYNYY", u"ХХХХХХ"}};
    for (const A& a : access) {
        std::array<QString, 6> f;
        for (int k = 0; k < 6; ++k) {
            const char c = a.flags[k];
            f[std::size_t(k)] = c == 'Y' ? S(u"Да") : c == 'N' ? S(u"Нет") : c == 'd' ? S(u"Да  ") : c == ' ' ? S(u" Да") : QString();
        }
        EXPECT_EQ(paramDocAccessLabel(f, t), S(a.want)) << a.flags;
    }
    // Cell 6 compares the edit type exactly.
    EXPECT_EQ(paramDocEditWord(S(u"Не редактир"), t), S(u"Информ."));
    EXPECT_EQ(paramDocEditWord(S(u"Ред в остан"), t), S(u"Останов"));
    EXPECT_EQ(paramDocEditWord(S(u"Ред всегда"), t), S(u"Всегда"));
    EXPECT_EQ(paramDocEditWord(S(u"Ред всегда "), t), " ");
    EXPECT_EQ(paramDocEditWord(S(u"Ред в остан без авар"), t), " ");
    EXPECT_EQ(paramDocEditWord(QString(), t), " ");
}

class ParamDocumentTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        documentExportHooks() = {};
    }
    void TearDown() override {
        documentExportHooks() = {};
        OfficeTest::TearDown();
    }
    QString templatePath() { return dir.filePath("Param.docx"); }
    QTemporaryDir dir;
};

TParam param(const char16_t* name, int group, int number, std::uint32_t flags) {
    TParam p;
    p.FullName = S(name);
    p.Name = S(name);
    p.IDGR = std::uint8_t(group);
    p.IDPRM = std::uint8_t(number);
    p.FLGPRM = flags;
    return p;
}

TEST_F(ParamDocumentTest, ExportFillsOneRowPerNamedParameterAndLeavesNoEmptyRow) {
    writeDocx(templatePath(), singleTableBody());
    auto& t = model().TblParam;
    // uns16, every flag set, editable always (bits 14-16 = 2), help text.
    TParam a = param(u"Скорость", 5, 3, 12u | (0x3Fu << 5) | (2u << 14));
    a.LOWLIM = 0, a.HIGHLIM = 1500, a.DEFAULTSET = 50, a.OFSHLP = S(u"Задание"), a.UNITRAZM = 1;
    model().TblEdIzm = {{"no", S(u"Нет")}, {"rpm", S(u"об/мин")}};
    TParam unnamed = param(u"", 5, 4, 12u);
    TParam b = param(u"Режим", 5, 5, 3u | (1u << 5));  // int16, only view master
    b.LOWLIM = 1, b.HIGHLIM = 9, b.DEFAULTSET = 2;
    // Lists: limits 1..2 give two lines in cell 3, equal limits one; the
    // default follows in cell 4 as usual.
    TParam list2 = param(u"Пуск", 6, 1, 1u | (1u << 5));
    list2.LOWLIM = 1, list2.HIGHLIM = 2, list2.DEFAULTSET = 2, list2.Texts = {S(u"Нет"), S(u"Стоп"), S(u"Ход")};
    TParam list1 = param(u"Тормоз", 6, 2, 1u | (1u << 5));
    list1.LOWLIM = 1, list1.HIGHLIM = 1, list1.DEFAULTSET = 0, list1.Texts = {S(u"Выкл"), S(u"Вкл")};
    t = {a, unnamed, b, list2, list1};
    QString out;
    ASSERT_TRUE(ExportParamToWord(&out));
    EXPECT_EQ(out, dir.filePath("drive_Param.docx"));
    EXPECT_TRUE(ui.sink.logLines().contains(S(u"Документ записан в файл ") + QDir::toNativeSeparators(out)));
    const QStringList got = readDocx(out);
    EXPECT_EQ(got.value(0), S(u"P:Title: Таблица параметров end"));
    EXPECT_EQ(got.value(1), S(u"R:Номер | Название и описание параметра | Диапазон настройки/ отображения, единицы измерения | "
                              u"Заводское значение | Уровень доступа/просмотра/ редактир. | Возможн. Редактир"));
    EXPECT_EQ(got.value(2), S(u"R:05.03 | Скорость /{Задание} | 0...1500;/  об/мин | 50 | Баз. / Польз. | Всегда"));
    EXPECT_EQ(got.value(3), S(u"R:05.05 | Режим  | 1...9; | 2 | Маст. / - | Информ."));
    EXPECT_EQ(got.value(4), S(u"R:06.01 | Пуск  | 1: Стоп/2: Ход | Ход | Маст. / - | Информ."));
    EXPECT_EQ(got.value(5), S(u"R:06.02 | Тормоз  | 1: Вкл | Выкл | Маст. / - | Информ."));
    EXPECT_EQ(got.value(6), "Z:75");
    EXPECT_EQ(got.size(), 7);
}

TEST_F(ParamDocumentTest, EmptyTableEscapeAndMissingTemplate) {
    // No template: the message and nothing written.
    model().TblParam = {param(u"А", 1, 1, 3u)};
    EXPECT_FALSE(ExportParamToWord());
    EXPECT_EQ(ui.dialogs.texts().value(0), S(u"Файл шаблона ") + dir.path() + S(u"/Param.docx не найден!"));

    writeDocx(templatePath(), singleTableBody());
    model().TblParam.clear();
    QString out;
    ASSERT_TRUE(ExportParamToWord(&out));
    EXPECT_EQ(readDocx(out).mid(2), QStringList({"Z:75"}));  // title, header, no data row

    // Escape before the third parameter: two rows stay, the document is saved.
    model().TblParam = {param(u"А", 1, 1, 3u), param(u"Б", 1, 2, 3u), param(u"В", 1, 3, 3u)};
    int polls = 0;
    documentExportHooks().escapePressed = [&] { return ++polls > 2; };
    ASSERT_TRUE(ExportParamToWord(&out));
    const QStringList got = readDocx(out);
    ASSERT_EQ(got.size(), 5);
    EXPECT_TRUE(got[2].startsWith(S(u"R:01.01 | А")));
    EXPECT_TRUE(got[3].startsWith(S(u"R:01.02 | Б")));
}

TEST_F(ParamDocumentTest, ALanguageNameThatIsNoPlainFileNameIsRefused) {
    writeDocx(dir.filePath("Param.dot"), singleTableBody());
    mainState().WordGridOption = 1;
    const QString lng = dir.filePath("LanguageEN.lng");
    // The English name as the export gets it: written to a language file and
    // read back from it.
    auto loadLanguageNamed = [&](const QString& english) {
        TListLang l;
        l.PageHead.NameEng = english;
        l.PageHead.Abbrev = QStringLiteral("EN");
        for (int i = 0; i < DopInfCount; ++i) l.DopInf[std::size_t(i)] = DopInfDefault()[std::size_t(i)];
        langTables().ListLang = {l};
        SaveLangFile(lng, 0);
        langTables().ListLang.clear();
        return LoadLangFile(lng, 0) && langTables().ListLang[0].PageHead.NameEng == english;
    };
    for (const QString name : {QStringLiteral("../English"), QStringLiteral(".."), QStringLiteral("..\\English"),
                               QStringLiteral("Eng\\lish"), QStringLiteral("Eng/lish")}) {
        ASSERT_TRUE(loadLanguageNamed(name)) << name.toStdString();
        ui.dialogs.clear();
        EXPECT_FALSE(ExportParamToWordLang(0));
        EXPECT_EQ(ui.dialogs.texts(), QStringList{S(u"Недопустимое английское имя языка \"") + name +
                                                  S(u"\": оно не может быть частью имени файла!")});
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.docx"}).isEmpty()) << name.toStdString();
    }
    // A plain name makes the document.
    ASSERT_TRUE(loadLanguageNamed(QStringLiteral("English")));
    EXPECT_TRUE(ExportParamToWordLang(0));
    EXPECT_TRUE(QFile::exists(dir.filePath("drive_ParamEnglish.docx")));
    langTables().ListLang.clear();
}

// A language file with none of the texts the document needs (a language
// just added): no document of an empty head and no rows, and the user is
// told what the file lacks. With the texts, it is written.
TEST_F(ParamDocumentTest, ALanguageWithoutTranslationsMakesNoDocument) {
    writeDocx(dir.filePath("Param.dot"), singleTableBody());
    mainState().WordGridOption = 1;
    model().TblParam = {param(u"А", 1, 1, 3u), param(u"Б", 1, 2, 3u)};
    TListLang l;
    l.PageHead.NameEng = QStringLiteral("English");
    l.FileName = dir.filePath("LanguageEN.lng");
    const QString file = QDir::toNativeSeparators(l.FileName);
    const struct {
        bool texts, params;
        QString want;
    } cases[] = {
        {false, false, S(u"текстов заголовка таблицы и переводов параметров (в проекте их 2)")},
        {true, false, S(u"переводов параметров (в проекте их 2)")},
        {false, true, S(u"текстов заголовка таблицы")},
    };
    for (const auto& c : cases) {
        TListLang t = l;
        if (c.texts)
            for (int i = 0; i < DopInfCount; ++i) t.DopInf[std::size_t(i)] = DopInfDefault()[std::size_t(i)];
        if (c.params) t.PrmUni = model().TblParam;
        langTables().ListLang = {t};
        ui.dialogs.clear();
        EXPECT_FALSE(ExportParamToWordLang(0)) << c.want.toStdString();
        const QString text = S(u"Документ для языка \"English\" не записан: в языковом файле ") + file +
                             S(u" нет ") + c.want + S(u".");
        EXPECT_EQ(ui.dialogs.texts(), QStringList{text});
        EXPECT_TRUE(ui.sink.logLines().contains(text));
        EXPECT_FALSE(QFile::exists(dir.filePath("drive_ParamEnglish.docx")));
    }
    for (int i = 0; i < DopInfCount; ++i) l.DopInf[std::size_t(i)] = DopInfDefault()[std::size_t(i)];
    l.PrmUni = model().TblParam;
    langTables().ListLang = {l};
    EXPECT_TRUE(ExportParamToWordLang(0));
    EXPECT_TRUE(QFile::exists(dir.filePath("drive_ParamEnglish.docx")));
    langTables().ListLang.clear();
}

// Every table cell of the document in reading order, read by python-docx
// (paragraphs of a cell joined by "\n"); a cell merged into the one above is
// shown once, as the word processor shows it.
QStringList readCells(const QString& path) {
    const char* script = R"PY(
import sys, json, docx
from docx.oxml.ns import qn
from docx.table import _Cell
d = docx.Document(sys.argv[1])
print(json.dumps([_Cell(tc, t).text for t in d.tables for tc in t._tbl.iter(qn('w:tc')) if tc.vMerge != 'continue']))
)PY";
    const QByteArray json = runPython(QString::fromUtf8(script), {path}).toUtf8();
    QStringList out;
    const QString text = QString::fromUtf8(json);
    // A list of JSON strings: parsed with Qt to keep the escapes right.
    for (const QJsonValue v : QJsonDocument::fromJson(json).array()) out << v.toString();
    return out;
}

// One card: 6 x 6 cells, the first holding "%1%", the others "T<cell number>".
// Merged: cell 1 spans the first two rows (the second starts with the cell
// merged into it), and a seventh row holds cell 36 across the width.
QString cardBody(bool merged = false) {
    QString rows;
    int k = 0;
    auto visible = [&](const QString& props) {
        ++k;
        return QStringLiteral("<w:tc>%1<w:p>%2</w:p></w:tc>")
            .arg(props, k == 1 ? run("%1") + run("%") : QStringLiteral("<w:r><w:t>T%1</w:t></w:r>").arg(k));
    };
    for (int r = 0; r < 6; ++r) {
        rows += QStringLiteral("<w:tr>");
        for (int c = 0; c < 6; ++c) {
            if (merged && r == 0 && c == 0) rows += visible(QStringLiteral("<w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>"));
            else if (merged && r == 1 && c == 0) rows += QStringLiteral("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>");
            else rows += visible(QString());
        }
        rows += QStringLiteral("</w:tr>");
    }
    if (merged) rows += QStringLiteral("<w:tr>") + visible(QStringLiteral("<w:tcPr><w:gridSpan w:val=\"6\"/></w:tcPr>")) + QStringLiteral("</w:tr>");
    return QStringLiteral("<w:tbl>") + grid6() + rows + QStringLiteral("</w:tbl><w:p/>");
}

class ParamCardTest : public ParamDocumentTest {
protected:
    void SetUp() override {
        ParamDocumentTest::SetUp();
        TListLang l;
        l.PageHead.NameEng = QStringLiteral("English");
        for (int i = 0; i < DopInfCount; ++i) l.DopInf[std::size_t(i)] = DopInfDefault()[std::size_t(i)];
        l.EdIzmText = {S(u"Нет"), QStringLiteral("rpm"), QStringLiteral("  ")};
        TGroupUni g;
        g.Gr = 5, g.Name = S(u"Скорости");
        l.GrpUni = {g};
        // uns16, every flag, editable always, unit "rpm".
        TParam a = param(u"Speed", 5, 3, 12u | (0x3Fu << 5) | (2u << 14));
        a.LOWLIM = 0, a.HIGHLIM = 1500, a.DEFAULTSET = 50, a.OFSHLP = QStringLiteral("Setpoint"), a.UNITRAZM = 1;
        // A list whose limits cannot be decoded (high below low).
        // The fourth edit type has no short word.
        TParam b = param(u"Mode", 5, 4, 1u | (0x3Fu << 5) | (3u << 14));
        b.LOWLIM = 2, b.HIGHLIM = 1;
        // No name, format 0, a unit of blanks, in a group without a name.
        TParam c = param(u"", 7, 1, 0u);
        c.UNITRAZM = 2;
        l.PrmUni = {a, b, c};
        model().TblParam = l.PrmUni;  // the parameters the language's records translate
        langTables().ListLang = {l};
        mainState().WordGridOption = 0;
        writeDocx(dir.filePath("_ParamN.docx"), QStringLiteral("<w:p><w:r><w:t>Base</w:t></w:r></w:p>"));
        writeDocx(dir.filePath("ParamN.dot"), cardBody());  // a package under the template's name
    }
    void TearDown() override {
        langTables().ListLang.clear();
        ParamDocumentTest::TearDown();
    }
    QString out() { return dir.filePath("drive_ParamEnglish.docx"); }
};

TEST_F(ParamCardTest, EveryParameterGetsACardFilledInCellOrder) {
    QString written;
    ASSERT_TRUE(ExportParamToWordLang(0, &written));
    EXPECT_EQ(written, out());
    EXPECT_TRUE(ui.sink.logLines().contains(S(u"Документ записан в файл ") + QDir::toNativeSeparators(out())));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(" / ").toStdString();
    const QStringList cells = readCells(out());
    ASSERT_EQ(cells.size(), 3 * 36);
    auto card = [&](int n) { return cells.mid(n * 36, 36); };
    QStringList want;
    for (int k = 1; k <= 36; ++k) want << QStringLiteral("T%1").arg(k);  // cells left as in the template
    auto set = [&](int k, const QString& text) { want[k - 1] = text; };
    set(1, S(u"5  группа   \"Скорости\"   "));
    set(2, "05.03");
    set(3, "Speed");
    set(4, S(u"Ур.доступа: \n Польз."));
    set(5, S(u"Ур.доступа к просмотру: \nБаз. "));
    set(6, S(u"Возможность редактир.: \nВсегда"));
    set(14, S(u"Мин.  \n0[rpm]"));
    set(15, S(u"Мах.  \n1500[rpm]"));
    set(16, S(u"По умолч. \n50"));
    set(23, S(u"Описание:  "));
    set(24, "Setpoint");
    set(26, S(u"Примечание:  "));
    set(27, "");
    set(28, "");
    set(29, S(u"Значение\nпараметра: "));
    set(30, "");
    set(32, S(u"Руководство:  "));
    set(35, S(u"Функц.схемы  "));
    EXPECT_EQ(card(0), want);
    // Same group: three blanks; a list that cannot be decoded says so.
    EXPECT_EQ(card(1).value(0), "   ");
    EXPECT_EQ(card(1).value(1), "05.04");
    EXPECT_EQ(card(1).value(5), S(u"Возможность редактир.: \n "));
    EXPECT_EQ(card(1).value(29), S(u"Ошибка расшифровки списка"));
    // A card is made also without a name; no flags give "ХХХХХХ" whole in
    // cell 4, blanks as the unit give no brackets.
    EXPECT_EQ(card(2).value(0), S(u"7  группа   \"\"   "));
    EXPECT_EQ(card(2).value(1), "07.01");
    EXPECT_EQ(card(2).value(2), "");
    EXPECT_EQ(card(2).value(3), S(u"Ур.доступа: \nХХХХХХ"));
    EXPECT_EQ(card(2).value(4), S(u"Ур.доступа к просмотру: \n"));
    EXPECT_EQ(card(2).value(13), S(u"Мин.  \n"));
    EXPECT_EQ(card(2).value(6), "T7");

    // A card template with a vertical merge: the cell merged into the one
    // above is passed over, so the 36 cells get the same texts.
    writeDocx(dir.filePath("ParamN.dot"), cardBody(true));
    ASSERT_TRUE(ExportParamToWordLang(0));
    const QStringList merged = readCells(out());
    ASSERT_EQ(merged.size(), 3 * 36);
    EXPECT_EQ(merged.mid(0, 36), want);
    EXPECT_EQ(merged.value(2 * 36 + 1), "07.01");
}

// The templates the shipped tool writes serve both forms of a language
// export: each card's filled cells land where the card shows them (cell 3 in
// the second row beside the number, 24 beside "Описание:", 35 in the last
// row), and the single table gets its title and head row.
TEST_F(ParamCardTest, TheShippedTemplateToolMakesBothLanguageForms) {
    for (const char* name : {"Param.dot", "ParamN.dot", "_ParamN.docx"}) QFile::remove(dir.filePath(name));
    QProcess tool;
    tool.start(python3Path(), {QStringLiteral(MOVRA_SOURCE_DIR "/tools/make_param_template.py"), dir.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    ASSERT_TRUE(ExportParamToWordLang(0));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(" / ").toStdString();
    const QStringList rows = readDocx(out());
    // The base document's paragraph, then per card 9 rows and its paragraph.
    ASSERT_EQ(rows.size(), 1 + 3 * 10 + 1) << rows.join("\n").toStdString();
    EXPECT_EQ(rows[1], S(u"R:5  группа   \"Скорости\"   "));
    EXPECT_EQ(rows[2], S(u"R:05.03 | Speed | Ур.доступа: / Польз. | Ур.доступа к просмотру: /Баз.  | "
                         u"Возможность редактир.: /Всегда"));
    EXPECT_EQ(rows[4], S(u"R: | Мин.  /0[rpm] | Мах.  /1500[rpm] | По умолч. /50"));
    EXPECT_EQ(rows[6], S(u"R:Описание:   | Setpoint"));
    EXPECT_EQ(rows[9], S(u"R:Руководство:   |  |  | Функц.схемы   | "));
    EXPECT_EQ(rows[10], "P:");
    EXPECT_EQ(rows[12], S(u"R:05.04 | Mode | Ур.доступа: / Польз. | Ур.доступа к просмотру: /Баз.  | "
                          u"Возможность редактир.: / "));

    mainState().WordGridOption = 1;
    ASSERT_TRUE(QFile::remove(out()));  // else the second export takes a free name beside it
    ASSERT_TRUE(ExportParamToWordLang(0));
    const QStringList table = readDocx(out());
    ASSERT_GE(table.size(), 4);
    EXPECT_EQ(table[0], S(u"P:Таблица"));
    EXPECT_TRUE(table[1].startsWith(S(u"R:Номер | Название и описание параметра"))) << table[1].toStdString();
    EXPECT_TRUE(table[2].startsWith(S(u"R:05.03 | Speed"))) << table[2].toStdString();
}

TEST_F(ParamCardTest, EscapeDuringTheBuildTheMergeAndTheFillAndAMissingBaseDocument) {
    // Escape at the second row of the value build: the rows after it stay
    // empty, so the single table holds the first parameter only.
    int polls = 0;
    documentExportHooks().escapePressed = [&] { return ++polls == 2; };
    writeDocx(dir.filePath("Param.dot"), singleTableBody());
    mainState().WordGridOption = 1;
    ASSERT_TRUE(ExportParamToWordLang(0));
    const QStringList table = readDocx(out());
    ASSERT_EQ(table.size(), 4);  // title, header, one row, zoom
    EXPECT_TRUE(table[2].startsWith(QStringLiteral("R:05.03"))) << table[2].toStdString();
    EXPECT_TRUE(table[2].contains(QStringLiteral("Speed")));
    mainState().WordGridOption = 0;

    // Escape at the second copy (after the three polls of the value build):
    // one card is made and filled, and the document is saved. (Each export
    // below reads the document at its own name: the one before is removed,
    // as a new export never replaces it.)
    QFile::remove(out());
    polls = 0;
    documentExportHooks().escapePressed = [&] { return ++polls == 5; };
    ASSERT_TRUE(ExportParamToWordLang(0));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(" / ").toStdString();
    QStringList cells = readCells(out());
    ASSERT_EQ(cells.size(), 36);
    EXPECT_EQ(cells.value(2), "Speed");

    // Escape during the fill: the cards filled so far, the rest as merged.
    QFile::remove(out());
    polls = 0;
    documentExportHooks().escapePressed = [&] { return ++polls == 3 + 3 + 2; };
    ASSERT_TRUE(ExportParamToWordLang(0));
    cells = readCells(out());
    ASSERT_EQ(cells.size(), 3 * 36);
    EXPECT_EQ(cells.value(2), "Speed");
    EXPECT_EQ(cells.value(36 + 2), "T3");

    documentExportHooks().escapePressed = {};
    QFile::remove(out());
    QFile::remove(dir.filePath("_ParamN.docx"));
    EXPECT_TRUE(ExportParamToWordLang(0));
    EXPECT_EQ(ui.dialogs.texts().value(0), S(u"Ошибка открытия файла ") + dir.path() + S(u"/_ParamN.docx!"));
    EXPECT_EQ(ui.dialogs.texts().value(1), S(u"Ошибка формирования суммарного файла шаблонов - ") + out() + S(u"!"));
}

TEST_F(ParamCardTest, ListParametersGiveOneLinePerValue) {
    // Two lists translated in the language's text lists: limits 1..2 and
    // equal limits 1..1.
    TListLang& l = langTables().ListLang[0];
    TParam two = param(u"Start", 6, 1, 1u | (0x3Fu << 5));
    two.LOWLIM = 1, two.HIGHLIM = 2, two.DEFAULTSET = 2, two.TextNet = QStringLiteral("START");
    two.Texts = {S(u"Нет"), S(u"Стоп"), S(u"Ход")};
    TParam one = param(u"Brake", 6, 2, 1u | (0x3Fu << 5));
    one.LOWLIM = 1, one.HIGHLIM = 1, one.DEFAULTSET = 0, one.TextNet = QStringLiteral("BRAKE");
    one.Texts = {S(u"Выкл"), S(u"Вкл")};
    l.PrmUni.push_back(two);
    l.PrmUni.push_back(one);
    TTextUni startTexts, brakeTexts;
    startTexts.Name = two.TextNet, startTexts.Texts = {QStringLiteral("None"), QStringLiteral("Stop"), QStringLiteral("Run")};
    brakeTexts.Name = one.TextNet, brakeTexts.Texts = {QStringLiteral("Off"), QStringLiteral("On")};
    l.ListTextUni.MListUni = {startTexts, brakeTexts};
    model().TblParam = l.PrmUni;

    // The cards: one line per value in cell 30, the default in cell 16.
    ASSERT_TRUE(ExportParamToWordLang(0));
    const QStringList cells = readCells(out());
    ASSERT_EQ(cells.size(), 5 * 36);
    EXPECT_EQ(cells.value(3 * 36 + 2), "Start");
    EXPECT_EQ(cells.value(3 * 36 + 15), S(u"По умолч. \nRun"));
    EXPECT_EQ(cells.value(3 * 36 + 29), "1: Stop\n2: Run");
    EXPECT_EQ(cells.value(3 * 36 + 30), "T31");
    EXPECT_EQ(cells.value(4 * 36 + 15), S(u"По умолч. \nOff"));
    EXPECT_EQ(cells.value(4 * 36 + 29), "1: On");
    EXPECT_EQ(cells.value(4 * 36 + 30), "T31");

    // The single table: the lines in cell 3, the default in cell 4.
    // The cards' document is kept: the table goes to a free name beside it.
    writeDocx(dir.filePath("Param.dot"), singleTableBody());
    mainState().WordGridOption = 1;
    QString written;
    ASSERT_TRUE(ExportParamToWordLang(0, &written));
    EXPECT_EQ(written, dir.filePath("drive_ParamEnglish (2).docx"));
    EXPECT_EQ(readCells(out()).size(), 5 * 36);
    const QStringList rows = readDocx(written);
    ASSERT_EQ(rows.size(), 7);  // title, header, Speed, Mode, the two lists, zoom
    EXPECT_EQ(rows[4], S(u"R:06.01 | Start  | 1: Stop/2: Run | Run | Баз. / Польз. | Информ."));
    EXPECT_EQ(rows[5], S(u"R:06.02 | Brake  | 1: On | Off | Баз. / Польз. | Информ."));
}

// Relationship types and content types of the parts the card tests add.
QString relType(const char* kind) { return QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + QLatin1String(kind); }
QString wmlType(const char* kind) { return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.%1+xml").arg(QLatin1String(kind)); }
QJsonArray jsonRow(const QStringList& items) { return QJsonArray::fromStringList(items); }

QString stylesXml(const QString& styles) {
    return QStringLiteral("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>") +
           styles + QStringLiteral("</w:styles>");
}

QString numberingXml(const char* format) {
    return QStringLiteral("<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"%1\"/>"
                          "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>")
        .arg(QLatin1String(format));
}

// A card template that holds a picture, a hyperlink, its own table and
// paragraph styles and a list; the base document has a picture of the same
// part name, a style of the same id and a list of the same number.
TEST_F(ParamCardTest, ACardTemplatesPicturesLinksStylesAndListsComeAlong) {
    const QString drawing = QStringLiteral(
        "<w:r><w:drawing><wp:inline><wp:extent cx=\"95250\" cy=\"95250\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"rId8\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
    QString body = cardBody();
    body.replace(QStringLiteral("<w:tbl>"), QStringLiteral("<w:tbl><w:tblPr><w:tblStyle w:val=\"CardGrid\"/></w:tblPr>"));
    body.replace(QStringLiteral("<w:p/>"), QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"CardText\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                                                          "<w:hyperlink r:id=\"rId7\"><w:r><w:t>Link</w:t></w:r></w:hyperlink>") +
                                              drawing + QStringLiteral("</w:p><w:p><w:pPr><w:pStyle w:val=\"Shared\"/></w:pPr></w:p>"));
    QString borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>").arg(QLatin1String(side));
    QJsonObject card;
    card["ns"] = QStringLiteral("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"");
    card["parts"] = QJsonObject{
        {"word/styles.xml", stylesXml(QStringLiteral(
                                "<w:style w:type=\"paragraph\" w:styleId=\"CardBase\"><w:name w:val=\"Card base\"/><w:rPr><w:i/></w:rPr></w:style>"
                                "<w:style w:type=\"paragraph\" w:styleId=\"CardText\"><w:name w:val=\"Card text\"/><w:basedOn w:val=\"CardBase\"/></w:style>"
                                "<w:style w:type=\"paragraph\" w:styleId=\"Shared\"><w:name w:val=\"Shared card\"/></w:style>"
                                "<w:style w:type=\"table\" w:styleId=\"CardGrid\"><w:name w:val=\"Card grid\"/><w:tblPr><w:tblBorders>") +
                                borders + QStringLiteral("</w:tblBorders></w:tblPr></w:style>"))},
        {"word/numbering.xml", numberingXml("upperRoman")}};
    card["png"] = QJsonObject{{"word/media/image1.png", QJsonArray{1, 1, 255, 0, 0}}};
    card["rels"] = QJsonArray{jsonRow({"rId7", relType("hyperlink"), "https://example.org/card", "External"}),
                              jsonRow({"rId8", relType("image"), "media/image1.png", ""}),
                              jsonRow({"rId9", relType("styles"), "styles.xml", ""}),
                              jsonRow({"rId10", relType("numbering"), "numbering.xml", ""})};
    card["defaults"] = QJsonArray{jsonRow({"png", "image/png"})};
    card["overrides"] = QJsonArray{jsonRow({"/word/styles.xml", wmlType("styles")}), jsonRow({"/word/numbering.xml", wmlType("numbering")})};
    writeDocx(dir.filePath("ParamN.dot"), body, card);

    QJsonObject base;
    base["parts"] = QJsonObject{{"word/styles.xml", stylesXml(QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Shared\"><w:name w:val=\"Shared base\"/></w:style>"))},
                                {"word/numbering.xml", numberingXml("decimal")}};
    base["png"] = QJsonObject{{"word/media/image1.png", QJsonArray{2, 1, 0, 0, 255}}};
    base["rels"] = QJsonArray{jsonRow({"rId5", relType("image"), "media/image1.png", ""}),
                              jsonRow({"rId6", relType("styles"), "styles.xml", ""}),
                              jsonRow({"rId7", relType("numbering"), "numbering.xml", ""})};
    base["defaults"] = card["defaults"];
    base["overrides"] = card["overrides"];
    writeDocx(dir.filePath("_ParamN.docx"), QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Shared\"/></w:pPr><w:r><w:t>Base</w:t></w:r></w:p>"), base);

    ASSERT_TRUE(ExportParamToWordLang(0));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(" / ").toStdString();
    ASSERT_EQ(readCells(out()).size(), 3 * 36);

    // Read by python-docx: every relationship id of the body resolves; each
    // card shows the card's picture, the base keeps its own.
    const char* check = R"PY(
import sys, json, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
card, base = png(1, 1, (255, 0, 0)), png(2, 1, (0, 0, 255))
body, rels = d.element.body, d.part.rels
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
refs = [v for el in body.iter() for k, v in el.attrib.items() if k.startswith(R)]
def blob(p): return 'card' if p.blob == card else 'base' if p.blob == base else 'other'
styles = d.styles.element
def style(i): return styles.find('w:style[@w:styleId="%s"]' % i, styles.nsmap)
num = d.part.numbering_part.element
def fmt(num_id):
    n = num.find('w:num[@w:numId="%s"]' % num_id, num.nsmap)
    a = num.find('w:abstractNum[@w:abstractNumId="%s"]' % n.find(qn('w:abstractNumId')).get(qn('w:val')), num.nsmap)
    return a.find('w:lvl/w:numFmt', num.nsmap).get(qn('w:val'))
listed = [p for p in body.iter(qn('w:p')) if p.find('w:pPr/w:numPr', p.nsmap) is not None]
print(json.dumps({
    'unresolved': [r for r in refs if r not in rels],
    'pictures': [blob(rels[b.get(R + 'embed')].target_part) + ' ' + rels[b.get(R + 'embed')].target_part.content_type
                 for b in body.iter('{http://schemas.openxmlformats.org/drawingml/2006/main}blip')],
    'baseImage': blob(rels['rId5'].target_part),
    'links': [rels[h.get(R + 'id')].target_ref for h in body.iter(qn('w:hyperlink'))],
    'tableStyles': [t.find('w:tblPr/w:tblStyle', t.nsmap).get(qn('w:val')) for t in body.iter(qn('w:tbl'))],
    'gridBorders': len(style('CardGrid').findall('w:tblPr/w:tblBorders/*', styles.nsmap)),
    'cardText': style('CardText').find('w:basedOn', styles.nsmap).get(qn('w:val')) + ' ' + style('CardBase').find('w:name', styles.nsmap).get(qn('w:val')),
    'shared': style('Shared').find('w:name', styles.nsmap).get(qn('w:val')),
    'defaults': len(styles.findall('w:style[@w:default="1"]', styles.nsmap)),
    'lists': [fmt(p.find('w:pPr/w:numPr/w:numId', p.nsmap).get(qn('w:val'))) for p in listed],
    'drawingIds': len(set(e.get('id') for e in body.iter('{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}docPr'))),
}))
)PY";
    const QJsonObject got = QJsonDocument::fromJson(runPython(QString::fromUtf8(kPngPy) + QString::fromUtf8(check), {out()}).toUtf8()).object();
    EXPECT_EQ(got["unresolved"].toArray(), QJsonArray());
    EXPECT_EQ(got["pictures"].toArray(), QJsonArray({"card image/png", "card image/png", "card image/png"}));
    EXPECT_EQ(got["baseImage"].toString(), "base");
    EXPECT_EQ(got["links"].toArray(), QJsonArray({"https://example.org/card", "https://example.org/card", "https://example.org/card"}));
    EXPECT_EQ(got["tableStyles"].toArray(), QJsonArray({"CardGrid", "CardGrid", "CardGrid"}));
    EXPECT_EQ(got["gridBorders"].toInt(), 6);
    EXPECT_EQ(got["cardText"].toString(), "CardBase Card base");
    EXPECT_EQ(got["shared"].toString(), "Shared base");  // the base's own definition stays
    EXPECT_EQ(got["defaults"].toInt(), 1);
    EXPECT_EQ(got["lists"].toArray(), QJsonArray({"upperRoman", "upperRoman", "upperRoman"}));
    EXPECT_EQ(got["drawingIds"].toInt(), 3);

    // LibreOffice reads the pictures and the links of the three cards.
    if (!sofficePath().isEmpty()) {
        QTemporaryDir work;
        const QString odt = sofficeConvert(out(), QStringLiteral("odt"), QStringLiteral("odt"), work.path());
        ASSERT_FALSE(odt.isEmpty());
        const char* odtCheck = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
content = z.read('content.xml').decode()
pictures = [n for n in z.namelist() if n.startswith('Pictures/') and z.read(n) == png(1, 1, (255, 0, 0))]
print(content.count('<draw:image'), content.count('xlink:href="https://example.org/card"'), len(pictures) > 0)
)PY";
        EXPECT_EQ(runPython(QString::fromUtf8(kPngPy) + QString::fromUtf8(odtCheck), {odt}).trimmed(), "3 3 True");
    }

    // Footnotes cannot come along: the template is refused and nothing written.
    QFile::remove(out());
    writeDocx(dir.filePath("ParamN.dot"),
              cardBody().replace(QStringLiteral("<w:p/>"), QStringLiteral("<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>")));
    ui.dialogs.clear();
    EXPECT_TRUE(ExportParamToWordLang(0));
    EXPECT_EQ(ui.dialogs.texts(), QStringList({S(u"Ошибка добавления шаблона 0 файлом") + dir.path() + S(u"/ParamN.dot!"),
                                               S(u"Ошибка формирования суммарного файла шаблонов - ") + out() + S(u"!")}));
    EXPECT_TRUE(ui.sink.logLines().join("\n").contains(S(u"сноски и примечания в тексте шаблона не переносятся в документ. Удалите")))
        << ui.sink.logLines().join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(out()));
}

// A binary .dot template (made here by LibreOffice from a package) is turned
// into a package by LibreOffice; without LibreOffice the user is told to save
// the template as .docx.
TEST_F(ParamCardTest, ADotTemplateIsConvertedByLibreOffice) {
    if (sofficePath().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir work;
    const QString docx = work.filePath("Param.docx");
    writeDocx(docx, singleTableBody());
    // (by way of .odt: LibreOffice's binary export drops a table read from .docx)
    const QString odt = sofficeConvert(docx, QStringLiteral("odt"), QStringLiteral("odt"), work.path());
    ASSERT_FALSE(odt.isEmpty());
    const QString dot = sofficeConvert(odt, QStringLiteral("dot:MS Word 97 Vorlage"), QStringLiteral("dot"), work.path());
    ASSERT_FALSE(dot.isEmpty());
    ASSERT_TRUE(QFile::copy(dot, dir.filePath("Param.dot")));
    mainState().WordGridOption = 1;

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    EXPECT_TRUE(ExportParamToWordLang(0));
    qputenv("PATH", path);
    EXPECT_TRUE(ui.dialogs.texts().value(0).contains(S(u"Сохраните шаблон в формате .docx"))) << ui.dialogs.texts().value(0).toStdString();
    EXPECT_FALSE(QFile::exists(out()));

    ASSERT_TRUE(ExportParamToWordLang(0));
    const QStringList cells = readCells(out());
    ASSERT_EQ(cells.size(), 6 * 3);  // header and the two named parameters
    EXPECT_EQ(cells.value(0), S(u"Номер"));
    EXPECT_EQ(cells.value(6), "05.03");
    EXPECT_EQ(cells.value(12), "05.04(05)");  // followed by a parameter without a low limit

    // The card document, read by LibreOffice as text: three cards in order.
    QFile::remove(out());
    mainState().WordGridOption = 0;
    ASSERT_TRUE(ExportParamToWordLang(0));
    const QString txt = sofficeConvert(out(), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), work.path());
    ASSERT_FALSE(txt.isEmpty());
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype speed = text.indexOf("Speed"), mode = text.indexOf("Mode"), seven = text.indexOf("07.01");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Base")) || text.startsWith(QChar(0xFEFF) + QStringLiteral("Base"))) << text.left(40).toStdString();
    EXPECT_TRUE(speed > 0 && mode > speed && seven > mode) << text.toStdString();
    EXPECT_EQ(text.count(S(u"Руководство:")), 3);
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// The base document and the templates are opened through the door: a link
// (even to a good document) or a FIFO is refused naming it, no open blocks,
// and a dangling template is not called missing.
TEST_F(ParamCardTest, ABaseDocumentOrTemplateThatIsALinkOrAFifoIsRefusedNamingIt) {
    QTemporaryDir elsewhere;
    const QString good = elsewhere.filePath(QStringLiteral("good.docx"));
    writeDocx(good, QStringLiteral("<w:p><w:r><w:t>Base</w:t></w:r></w:p>"));
    const QString base = dir.filePath("_ParamN.docx");
    for (bool asFifo : {false, true}) {
        SCOPED_TRACE(asFifo ? "FIFO" : "link");
        QFile::remove(base);
        QFile::remove(out());
        if (asFifo) ASSERT_EQ(::mkfifo(QFile::encodeName(base).constData(), 0644), 0);
        else ASSERT_TRUE(QFile::link(good, base));
        ui.dialogs.clear();
        ui.sink.clear();
        test::withoutBlocking("ExportParamToWordLang", [&] { return ExportParamToWordLang(0); });
        EXPECT_EQ(ui.dialogs.texts().value(0), S(u"Ошибка открытия файла ") + base + S(u"!"));
        const QString log = ui.sink.logLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(base) && log.contains(asFifo ? S(u"канал (FIFO)") : S(u"символическая ссылка")))
            << log.toStdString();
        EXPECT_FALSE(QFile::exists(out()));
    }
    // A dangling single-table template is named as what it is.
    ASSERT_TRUE(QFile::link(dir.filePath("none.docx"), templatePath()));
    ui.dialogs.clear();
    EXPECT_FALSE(ExportParamToWord());
    const QString shown = ui.dialogs.texts().value(0);
    EXPECT_TRUE(shown.contains(templatePath()) && shown.contains(S(u"символическая ссылка")) && !shown.contains(S(u"не найден")))
        << shown.toStdString();
}

}  // namespace
}  // namespace movra::test
