// Library templates from a component-library report: identifiers, the report
// walk, one template worked out line by line, and a C compiler reading it.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/lib_templates.h"
#include "platform/cp1251.h"
#include "test_support.h"

namespace movra {
namespace {


TEST(ToCIdent, Table) {
    EXPECT_EQ(ToCIdent(S(u"Ток-1 (А)")), QStringLiteral("____1____"));
    EXPECT_EQ(ToCIdent(QStringLiteral("3PH")), QStringLiteral("_3PH"));
    EXPECT_EQ(ToCIdent(QStringLiteral("AND_2")), QStringLiteral("AND_2"));
    EXPECT_EQ(ToCIdent(QStringLiteral("../x")), QStringLiteral("___x"));
    EXPECT_EQ(ToCIdent(QString()), QStringLiteral("_"));
}

// Two components with the same C name (the second keeps the prefix UST),
// one whose pin count is no number, and CONST with two output pins.
const char16_t* const kReport =
    u"Library Report\n"
    u"Component Name: Ток-1 (А)\n"
    u"RefDes Prefix: UST\n"
    u"Number of Pins: 2\n"
    u"Pin Name\tPin Number\n"
    u"x 1 a b IN Input\n"
    u"x 2 a b in Output\n"
    u"Component Name: Ток-1 (А)\n"
    u"Number of Pins: 1\n"
    u"Pin Name\n"
    u"y 1 a b  Passive\n"
    u"Component Name: 3PH\n"
    u"RefDes Prefix: U\n"
    u"Number of Pins: x\n"
    u"Component Name: CONST\n"
    u"Number of Pins: 2\n"
    u"Pin Name\n"
    u"c 1 d e OUT Output\n"
    u"c 2 d e VAL Output\n";

// The same without the component whose pin count is no number.
QString goodReport() {
    QString r = S(kReport);
    r.remove(S(u"Component Name: 3PH\nRefDes Prefix: U\nNumber of Pins: x\n"));
    r.replace(S(u"Component Name: CONST\n"), S(u"Component Name: CONST\nRefDes Prefix: U\n"));
    return r;
}

class LibTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        report = dir.filePath(QStringLiteral("lib.txt"));
        test::writeAll(report, toCp1251(goodReport()));
    }
    void TearDown() override { model().reset(); }
    QString lib(const char* name) const { return dir.filePath(QStringLiteral("LIB_H/") + QLatin1String(name)); }
    QTemporaryDir dir;
    QString report;
    test::ScopedUi ui;
};

QString pad40(const QString& s) { return s.leftJustified(40); }

TEST_F(LibTemplates, ReportWalk) {
    QStringList lines = S(kReport).split(QLatin1Char('\n'));
    QStringList faults;
    const auto comps = readLibReport(lines, &faults);
    EXPECT_EQ(faults, QStringList{S(u"строка 14: компонент 3PH: число выводов «x» не годится")});
    ASSERT_EQ(comps.size(), 4u);
    EXPECT_EQ(comps[1].prefix, QStringLiteral("UST"));
    ASSERT_EQ(comps[1].pins.size(), 1u);
    EXPECT_EQ(comps[1].pins[0].name, QStringLiteral("Arg_1"));
    EXPECT_EQ(comps[1].pins[0].typeLine, QStringLiteral("        S16_PIN_TYPE | PASSIVE_PIN_MODE | INDEPEND_FLAG"));
    EXPECT_EQ(comps[2].ident, QStringLiteral("_3PH"));
    EXPECT_TRUE(comps[2].pins.empty());
    EXPECT_EQ(comps[3].prefix, QStringLiteral("U"));
    ASSERT_EQ(comps[3].pins.size(), 2u);
    EXPECT_EQ(comps[3].pins[0].typeLine, QStringLiteral("        S16_PIN_TYPE | OUTPUT_PIN_MODE | INDEPEND_FLAG,"));
    EXPECT_EQ(comps[3].pins[1].typeLine, QStringLiteral("        S16_PIN_TYPE | OUTPUT_PIN_MODE"));
}

TEST_F(LibTemplates, FilesAndOneTemplateLineByLine) {
    QDir().mkpath(dir.filePath(QStringLiteral("LIB_H")));
    test::writeAll(lib("keep.hpp"), "x");
    CreateLibTemplates(report);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{S(u"Файлы успешно созданы")});
    EXPECT_TRUE(QFile::exists(lib("keep.hpp")));
    for (const char* f : {"____1____.h", "____1_____1.h", "CONST.h"}) EXPECT_TRUE(QFile::exists(lib(f))) << f;

    const QString star = QStringLiteral("//") + QString(56, QLatin1Char('*'));
    const QStringList want = {
        QStringLiteral("#ifdef    GET_FUNC_CODE"),
        QStringLiteral("typedef struct{"),
        QStringLiteral("    u16  Pnt_Nfunc;"),
        QStringLiteral("    //u16  Pnt_State;"),
        QStringLiteral("    //u16  Pnt_nvState;"),
        pad40(QStringLiteral("    u16  Pnt_IN;")) + QStringLiteral("   //1  IN"),
        pad40(QStringLiteral("    u16  Pnt_in_1;")) + QStringLiteral("   //2  in"),
        QStringLiteral("    u16  Pnt_End;"),
        QStringLiteral("}Func____1_____type;"),
        star,
        QStringLiteral("u16 *Func____1_____1(Func____1_____type *progPnt, u32 ramPnt)"),
        QStringLiteral("{"),
        QStringLiteral("    return &progPnt->Pnt_End;"),
        QStringLiteral("};"),
        QStringLiteral("#endif"),
        star,
        QStringLiteral("#ifdef    GET_FUNC_TABL_OPIS"),
        QStringLiteral("const char TblFunc____1_____1[2]={"),
        QStringLiteral("        S16_PIN_TYPE | INPUT_PIN_MODE | INDEPEND_FLAG,   //1  IN"),
        QStringLiteral("        S16_PIN_TYPE | OUTPUT_PIN_MODE | INDEPEND_FLAG   //2  in"),
        QStringLiteral("};"),
        QStringLiteral("#endif"),
        star,
        QStringLiteral("#ifdef    GET_FUNC_OPIS"),
        QStringLiteral("//SymbolName,  Prefix,  typePin, FuncPnt, SizeOfState, SizeOfNvState, ExeLogicBlock"),
        S(u"OpisFuncBlock(\"Ток-1 (А)\", \"UST\", TblFunc____1_____1, Func____1_____1, sizeof(TblFunc____1_____1), 0, 0, 1),"),
        QStringLiteral("#endif"),
        star,
        QStringLiteral("#ifdef    GET_FUNC_PNT"),
        QStringLiteral("    (pFuncMicro_type)Func____1_____1,"),
        QStringLiteral("#endif"),
        star,
    };
    EXPECT_EQ(test::readAll(lib("____1____.h")), toCp1251(want.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    // A second run replaces its own templates without a question.
    ui.dialogs.clear();
    CreateLibTemplates(report);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{S(u"Файлы успешно созданы")});
    EXPECT_FALSE(QFile::exists(lib("CONST_1.h")));
}

// A header this run would not write (edited by hand, or of an earlier
// report) is deleted only when the user says so; "Нет" keeps it and the new
// template takes a free name, "Отмена" does nothing.
TEST_F(LibTemplates, HeadersTheRunWouldNotWriteAreDeletedOnlyWhenAsked) {
    QDir().mkpath(dir.filePath(QStringLiteral("LIB_H")));
    test::writeAll(lib("CONST.h"), "// edited by hand\r\n");
    ui.dialogs.queue(id::Cancel);
    CreateLibTemplates(report);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.records()[0].text.contains(S(u"CONST.h")));
    EXPECT_EQ(test::readAll(lib("CONST.h")), QByteArray("// edited by hand\r\n"));
    EXPECT_FALSE(QFile::exists(lib("____1____.h")));

    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    CreateLibTemplates(report);
    EXPECT_EQ(ui.dialogs.texts().last(), S(u"Файлы успешно созданы"));
    EXPECT_EQ(test::readAll(lib("CONST.h")), QByteArray("// edited by hand\r\n"));
    EXPECT_TRUE(fromCp1251(test::readAll(lib("CONST_1.h"))).contains(QStringLiteral("OpisFuncBlock(\"CONST\"")));

    // 32-bit pointers with CodAdrShbln: the 16-bit templates are no longer
    // this run's; "Да" deletes them with the edited one.
    model().ProjectNastr.CodAdrShbln = 1;
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    CreateLibTemplates(report);
    EXPECT_TRUE(fromCp1251(test::readAll(lib("CONST.h"))).contains(QStringLiteral("    u32  Pnt_Nfunc;\r\n")));
    EXPECT_FALSE(QFile::exists(lib("CONST_1.h")));
}

// A damaged report writes nothing and says where it is damaged; a file not
// written is a failure, never "успешно".
TEST_F(LibTemplates, DamageAndFailuresAreSaidAsSuch) {
    test::writeAll(report, toCp1251(S(kReport)));
    CreateLibTemplates(report);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(S(u"Шаблоны не созданы: отчет ")));
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(S(u"строка 14: компонент 3PH: число выводов «x» не годится")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("LIB_H"))).entryList(QDir::Files).isEmpty());

    // A pin count past the pins listed.
    test::writeAll(report, toCp1251(S(u"Component Name: A\nNumber of Pins: 3\nPin Name\nx 1 a b IN Input\n")));
    ui.dialogs.clear();
    CreateLibTemplates(report);
    EXPECT_TRUE(ui.dialogs.texts().value(0).contains(S(u"компонент A: выводов обещано 3, в отчете 1")));

    // A template whose name is a folder cannot be written.
    test::writeAll(report, toCp1251(goodReport()));
    QDir().mkpath(lib("CONST.h"));
    for (int k = 1; k <= 99; ++k) QDir().mkpath(lib(qPrintable(QStringLiteral("CONST_%1.h").arg(k))));
    ui.dialogs.clear();
    CreateLibTemplates(report);
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(S(u"Не созданы файлы (1 из 3):"))) << ui.dialogs.texts().last().toStdString();
}

TEST_F(LibTemplates, MissingReport) {
    CreateLibTemplates(dir.filePath(QStringLiteral("none.txt")));
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, S(u"Файл:") + dir.filePath(QStringLiteral("none.txt")) + S(u" не найден"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("LIB_H"))));
}

TEST_F(LibTemplates, TemplateCompilesAsC) {
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    if (gcc.isEmpty()) GTEST_SKIP() << "gcc not installed";
    CreateLibTemplates(report);
    QByteArray src =
        "typedef unsigned short u16;\ntypedef unsigned int u32;\n"
        "enum { S16_PIN_TYPE = 0x10, INPUT_PIN_MODE = 1, OUTPUT_PIN_MODE = 2, PASSIVE_PIN_MODE = 3, INDEPEND_FLAG = 0x80 };\n"
        "typedef u16* (*pFuncMicro_type)(void*, u32);\n"
        "typedef struct { const char* name; const char* prefix; const char* pins; void* func; unsigned size; int a, b, c; } Opis;\n"
        "#define OpisFuncBlock(...) {__VA_ARGS__}\n";
    for (const char* f : {"____1____.h", "CONST.h"}) {
        const QByteArray inc = "#include \"" + lib(f).toUtf8() + "\"\n";
        const QByteArray id = QByteArray(f).left(5);
        src += "#define GET_FUNC_CODE\n" + inc + "#undef GET_FUNC_CODE\n";
        src += "#define GET_FUNC_TABL_OPIS\n" + inc + "#undef GET_FUNC_TABL_OPIS\n";
        src += "#define GET_FUNC_OPIS\nconst Opis opis" + id + "[] = {\n" + inc + "};\n#undef GET_FUNC_OPIS\n";
        src += "#define GET_FUNC_PNT\nconst pFuncMicro_type pnt" + id + "[] = {\n" + inc + "};\n#undef GET_FUNC_PNT\n";
    }
    const QString c = dir.filePath(QStringLiteral("peer.c"));
    test::writeAll(c, src);
    QProcess p;
    p.start(gcc, {QStringLiteral("-std=c11"), QStringLiteral("-fsyntax-only"), QStringLiteral("-finput-charset=CP1251"), c});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace movra

namespace movra {
namespace {

// LIB_H is the report's folder's own: a link there (to a folder, dangling) or
// a FIFO is refused naming it and what it leads to, and nothing is written,
// asked about or deleted elsewhere. A link among the headers is not followed.
TEST_F(LibTemplates, ALibHThatIsNotAPlainFolderIsRefusedAndNothingElsewhereChanges) {
    QTemporaryDir elsewhere;
    test::writeAll(elsewhere.filePath(QStringLiteral("CONST.h")), "// someone else's\r\n");
    const QString libH = dir.filePath(QStringLiteral("LIB_H"));
    struct Shape {
        const char* name;
        std::function<void()> make;
        QString told;
    };
    const Shape shapes[] = {
        {"link to a folder", [&] { ASSERT_TRUE(QFile::link(elsewhere.path(), libH)); },
         S(u"символическая ссылка на ") + elsewhere.path()},
        {"dangling link", [&] { ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("none")), libH)); },
         S(u"символическая ссылка на ") + elsewhere.filePath(QStringLiteral("none"))},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(libH).constData(), 0644), 0); }, S(u"канал (FIFO)")},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        QFile::remove(libH);
        s.make();
        ui.dialogs.clear();
        test::withoutBlocking("CreateLibTemplates", [&] { CreateLibTemplates(report); });
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        const QString shown = ui.dialogs.texts()[0];
        EXPECT_TRUE(shown.contains(libH) && shown.contains(s.told)) << shown.toStdString();
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("CONST.h")});
        EXPECT_EQ(test::readAll(elsewhere.filePath(QStringLiteral("CONST.h"))), QByteArray("// someone else's\r\n"));
    }
    QFile::remove(libH);

    // A header that is a link: "Да" to deleting the foreign ones removes
    // neither it nor what it leads to, and says so; the template takes a free name.
    QDir().mkpath(libH);
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("CONST.h")), lib("CONST.h")));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    CreateLibTemplates(report);
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    EXPECT_TRUE(ui.dialogs.texts().last().contains(lib("CONST.h")) &&
                ui.dialogs.texts().last().contains(S(u"символическая ссылка")))
        << ui.dialogs.texts().last().toStdString();
    EXPECT_EQ(test::readAll(elsewhere.filePath(QStringLiteral("CONST.h"))), QByteArray("// someone else's\r\n"));
    EXPECT_TRUE(fromCp1251(test::readAll(lib("CONST_1.h"))).contains(QStringLiteral("OpisFuncBlock(\"CONST\"")));
}

}  // namespace
}  // namespace movra
