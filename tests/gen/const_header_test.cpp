// The constants header Const.h: transliteration, entry names that are C
// identifiers, the mixed UTF-8/CP1251 lines, and a compiler reading it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/const_header.h"
#include "lang/lang_tables.h"
#include "platform/cp1251.h"
#include "test_support.h"

namespace movra {
namespace {

// An entry line: padded to 40 characters, then two blanks and the comment mark.
QString entry(const QString& head) { return head.leftJustified(40) + QStringLiteral("  //"); }

class ConstHeader : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        langTables().reset();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
    }
    // The model, the language tables and the project file state are shared, so they are reset here
    // too, or the next test would inherit these lists and this path.
    void TearDown() override {
        model().reset();
        langTables().reset();
        resetProjectFileState();
    }
    // One language with two lists, "Mode" with three entries and a Cyrillic-named list with one;
    // the expected names show that entry numbering restarts at 0 in each list.
    void install() {
        TListLang lang;
        lang.PageHead.NameLang = S(u"Русский");
        lang.ListTextUni.MListUni = {
            TTextUni{QStringLiteral("Mode"), {S(u"Частота 50 Гц"), S(u"Объём"), QStringLiteral("I/c 10%")}},
            TTextUni{S(u"Режим"), {S(u"Стоп")}},
        };
        langTables().ListLang = {lang};
    }
    QTemporaryDir dir;
};

// The expected strings fix the letter table: ж gives zh, щ gives shh, ь a double quote and ъ an
// apostrophe. Capitals give all-capital groups (Ж gives ZH), and other characters pass through
// unchanged.
TEST(Translit, TableLettersBothCases) {
    EXPECT_EQ(TranslitRus(S(u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя")),
              QStringLiteral("abvgdejozhzijjklmnoprstufkhcchshshh\"y'ehyuya"));
    EXPECT_EQ(TranslitRus(S(u"ЖЩЁЬЪ Fx-1")), QStringLiteral("ZHSHHJO\"' Fx-1"));
}

// The name is "_k", then the transliteration with each character that cannot stand in a C
// identifier turned into '_', then '_' and the index. For "a+b=c;€" with 3, the characters '+',
// '=', ';' and '€' each give one '_': "a_b_c__" plus "_3".
TEST(Translit, EntryNamesAreCIdentifiers) {
    EXPECT_EQ(constEntryName(S(u"Частота 50 Гц"), 0), QStringLiteral("_kCHastota_50_Gc_0"));
    EXPECT_EQ(constEntryName(S(u"Объём"), 1), QStringLiteral("_kOb_jom_1"));
    EXPECT_EQ(constEntryName(S(u"Вольт/c «норм» №1 (°C) 5%"), 2), QStringLiteral("_kVol_t_s__norm___1___C__5__2"));
    EXPECT_EQ(constEntryName(S(u"a+b=c;€"), 3), QStringLiteral("_ka_b_c___3"));
}

TEST_F(ConstHeader, PlainEnumerationsMixedEncodings) {
    install();
    ASSERT_TRUE(CreateConstH());
    const QByteArray got = test::readAll(dir.filePath(QStringLiteral("Const.h")));
    // Each expected line ends in CRLF. ASCII lines are the same in both encodings, so the choice
    // only matters where Cyrillic appears: the banner and entry comments in UTF-8, the list name
    // in CP1251.
    QByteArray want;
    auto utf = [&](const QString& l) { want += l.toUtf8() + "\r\n"; };
    auto ansi = [&](const QString& l) { want += toCp1251(l) + "\r\n"; };
    utf(S(u"//Файл автоматически сгенерирован в Мовра. Ручная коррекция приведет к ошибкам."));
    ansi({});
    utf(QStringLiteral("#ifndef CONST_H "));
    ansi(QStringLiteral("#define CONST_H"));
    ansi({});
    ansi(QStringLiteral("typedef enum\t{"));
    utf(entry(QStringLiteral("_kCHastota_50_Gc_0,")) + S(u"Частота 50 Гц"));
    utf(entry(QStringLiteral("_kOb_jom_1,")) + S(u"Объём"));
    utf(entry(QStringLiteral("_kI_s_10__2,")) + QStringLiteral("I/c 10%"));
    ansi(QStringLiteral("}Mode;"));
    ansi({});
    ansi(QStringLiteral("typedef enum\t{"));
    utf(entry(QStringLiteral("_kStop_0,")) + S(u"Стоп"));
    ansi(S(u"}Режим;"));  // the list name stays in the code page
    ansi({});
    ansi(QStringLiteral("#endif // #ifndef CONST_H"));
    EXPECT_EQ(got.toStdString(), want.toStdString());
}

TEST_F(ConstHeader, NamespacesForTheZuroForm) {
    install();
    // With VerForZuro07 set, each list becomes a namespace holding enum mode_t, and each entry is
    // indented by eight blanks inside its 40-character padding.
    model().ProjectNastr.VerForZuro07 = 1;
    const QString text = QString::fromUtf8(constHeaderBytes());
    EXPECT_TRUE(text.contains(QStringLiteral("namespace Mode {\r\n    enum mode_t {\r\n") + entry(QStringLiteral("        _kCHastota_50_Gc_0,"))));
    EXPECT_TRUE(text.contains(entry(QStringLiteral("        _kI_s_10__2,")) + QStringLiteral("I/c 10%\r\n    };\r\n};\r\n\r\n")));
}

TEST_F(ConstHeader, NoLanguageGivesTheGuardsOnly) {
    EXPECT_EQ(QString::fromUtf8(constHeaderBytes()),
              S(u"//Файл автоматически сгенерирован в Мовра. Ручная коррекция приведет к ошибкам.\r\n\r\n"
                u"#ifndef CONST_H \r\n#define CONST_H\r\n\r\n#endif // #ifndef CONST_H\r\n"));
}

TEST_F(ConstHeader, CompilesAsC) {
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gcc.isEmpty()) GTEST_SKIP() << "g++ not installed";
    install();
    // The list name becomes the typedef name, so it is made Latin here for the peer source to
    // declare a variable of that type.
    langTables().ListLang[0].ListTextUni.MListUni[1].Name = QStringLiteral("Rezhim");
    ASSERT_TRUE(CreateConstH());
    const QString cpp = dir.filePath(QStringLiteral("peer.cpp"));
    test::writeAll(cpp, "#include \"" + dir.filePath(QStringLiteral("Const.h")).toUtf8() +
                            "\"\nstatic_assert(_kI_s_10__2 == 2, \"k\");\nMode m = _kOb_jom_1; Rezhim r = _kStop_0;\n");
    QProcess p;
    p.start(gcc, {QStringLiteral("-std=c++17"), QStringLiteral("-fsyntax-only"), cpp});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace movra
