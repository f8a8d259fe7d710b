// The alternative parameter-system header PrmSystem.h: its rows and block
// lines as worked out from the format, the numbering check, and a compiler
// reading the rows through macros of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "compiler/derived_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/prm_system_header.h"
#include "platform/cp1251.h"
#include "test_support.h"

namespace movra {
namespace {

// Every parameter gets the short name "UST1"; group and number are cut to 8 bits, and FLGPRM
// carries format, flags and base packed together.
TParam prm(const char* name, int gr, int num, std::uint32_t flg, const char* addr) {
    TParam p;
    p.FullName = QString::fromUtf8(name);
    p.Name = QStringLiteral("UST1");
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    p.FLGPRM = flg;
    p.ADDRPAR = QString::fromLatin1(addr);
    return p;
}

class PrmSystem : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetDerivedTables();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
        ProjectModel& m = model();
        // UNITRAZM indexes this table: Speed's 1 gives "Hz" in its row, and Big's 9 finds no entry
        // and gives "". The base names give Speed's base the text "Unom".
        m.TblEdIzm = {TEdIzm{QStringLiteral("nul"), QString()}, TEdIzm{QStringLiteral("Hz"), QStringLiteral("Hz")}};
        m.BaseNames = {TBaseName{QStringLiteral("Unom"), 380}};
        derivedTables().FunctTextList = {QStringLiteral("Func0"), QStringLiteral("Func1")};
        // Group 3 in table order 4 (a 32-bit pair 4/5), 3; group 7; a default 99/99.
        TParam speed = prm("Speed", 3, 3, 3 | (2u << 14) | (1u << 11) | flg::NonVolatile | (1u << 20) | (1u << 24), "&Speed");
        speed.HIGHLIM = 1000;
        speed.DEFAULTSET = 50;
        speed.UNITRAZM = 1;
        TParam big = prm("Big \"32\"", 3, 4, 7 | flg::NonVolatile, "&Big");
        big.UNITRAZM = 9;  // outside the units: no text
        TParam bigHi = prm("Big \"32\"", 3, 5, 0, "");
        TParam later = prm("Later", 7, 1, 12 | flg::NonVolatile | (3u << 20), "&Later");
        // Table order is deliberately unsorted. In the rows, format codes 3, 7 and 12 come out as
        // int16Frmt, int32Frmt and uns16Frmt, and bigHi's 0 as sec2Frmt, matching positions in the
        // peer enum. Group 99 never produces a block.
        m.TblParam = {big, bigHi, speed, later, prm("Default", 99, 99, 3, "&X")};
    }
    void TearDown() override {
        model().reset();
        resetDerivedTables();
        resetProjectFileState();
    }
    QTemporaryDir dir;
    // Collects the message boxes shown during the test, so that the command tests can check their
    // text and caption.
    test::ScopedUi ui;
};

TEST_F(PrmSystem, RowsBlocksAndGroupLines) {
    QString refusal;
    // On success the refusal text stays empty; the lines are the group blocks in group order,
    // followed by the group description block.
    const QStringList l = prmSystemLines(&refusal);
    EXPECT_TRUE(refusal.isEmpty());
    const QString t = QStringLiteral("\t");
    // Group 3's block has two header lines, rows sorted by number (Speed 3, then Big 4), then
    // Big's high half 5 as a Sec_PrmMacro row. That row reuses the name and address of its pair,
    // is not saved and gets nv index 0. Limits print as four-digit hex: 1000 is 0x03E8 and 50 is
    // 0x0032.
    const QStringList want = {
        QStringLiteral("#ifdef MENU_PRM_3\t/*\t\t\t\t    flagsMenu") + QString(27, u'\t') + QStringLiteral("*/"),
        QStringLiteral("/*               *nameItem\t            ,\t    *dataPtr ,\teditType,\ttypePrm\t    ,\t*procPtr\t"
                       ",minVal \t, maxVal    ,defaultVal ,\tunit , power,\ttextPtr\t    ,   nvSave, NnvSave, Base\t*/"),
        QStringLiteral("menuPrmMacro(\t\"Speed\"\t        ,\t&Speed\t,\t2    ,\tint16Frmt\t,\tFunc1\t ,\t0x0000\t    ,"
                       "0x03E8\t    ,0x0032\t    ,\"Hz\" ,\t1\t,\tNULL\t,\tnvSave, 0,Unom\t)"),
        QStringLiteral("menuPrmMacro(\t\"Big \\\"32\\\"\"\t        ,\t&Big\t,\t0    ,\tint32Frmt\t,\tFunc0\t ,\t0x0000\t    ,"
                       "0x0000\t    ,0x0000\t    ,\"\" ,\t0\t,\tNULL\t,\tnvSave, 1,NotBase\t)"),
        QStringLiteral("Sec_PrmMacro(      \"Big \\\"32\\\"\"\t        ,\t&Big\t,\t0    ,\tsec2Frmt\t,\tFunc0\t ,\t0x0000\t    ,"
                       "0x0000\t    ,0x0000\t    ,\"\" ,\t0\t,\tNULL\t,\tnvNotSave, 0,NotBase\t)"),
        QString(), QStringLiteral("#endif"), QString(), QString(),
    };
    ASSERT_GE(l.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) EXPECT_EQ(l[i].toStdString(), want[i].toStdString()) << i;
    // Group 7: the nv counter goes on across groups; base 3 is beyond the base names.
    EXPECT_TRUE(l[11].endsWith(QStringLiteral("\tnvSave, 2,3\t)"))) << l[11].toStdString();
    EXPECT_TRUE(l[11].contains(QStringLiteral("\tuns16Frmt\t")));
    const QStringList tail = l.mid(l.size() - 5);
    EXPECT_EQ(tail, (QStringList{
                        QStringLiteral("#ifdef Group_Opis_m\t/*\t\t\t\tflagsMenu,        */"),
                        QStringLiteral("/*\t            nameItem\t,\tpntOpisPrm , flag1, flag2 , flag3  */"),
                        QStringLiteral(u"menuGrpMacro(\t\"Меню 3\"\t,\tPrmItem3\t  ,  0 , 0, 0\t)"),
                        QStringLiteral(u"menuGrpMacro(\t\"Меню 7\"\t,\tPrmItem7\t  ,  0 , 0, 0\t)"),
                        QStringLiteral("#endif"),
                    }));
    // Group 3 gives 2 header lines, 3 rows and 4 closing lines; group 7 gives 2, 1 and 4; the
    // description block gives 5. Total 21.
    EXPECT_EQ(l.size(), 2 + 3 + 4 + 2 + 1 + 4 + 5);
    Q_UNUSED(t);
}

TEST_F(PrmSystem, NumberingGapsAreRefusedWithTheGroup) {
    struct Case {
        std::vector<int> numbers;
        bool ok;
    };
    // Numbers within a group must form an unbroken run once sorted. Their order in the table and
    // the starting value do not matter, so {8, 7, 9} and {7} pass, while {3, 5} is refused.
    for (const Case& c : {Case{{3, 4, 5}, true}, Case{{3, 5}, false}, Case{{7}, true}, Case{{8, 7, 9}, true}}) {
        std::vector<TParam> t;
        for (int n : c.numbers) t.push_back(prm("P", 12, n, 3, "&p"));
        model().TblParam = t;
        QString refusal;
        const QStringList l = prmSystemLines(&refusal);
        // A refusal returns no lines at all, not only the bad group's, and the message names the
        // group.
        EXPECT_EQ(l.isEmpty(), !c.ok);
        if (!c.ok)
            EXPECT_EQ(refusal, QStringLiteral(u"Альтернативный .h файл не создан! Нарушена нумерация параметров в группе 12 !"));
    }
}

TEST_F(PrmSystem, CommandWritesTheFileAndReportsAsInformation) {
    // N52Click writes the lines in CP1251, each ended by CRLF, and reports one information box.
    ASSERT_TRUE(N52Click());
    const auto r = ui.dialogs.records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, QStringLiteral(u"Альтернативный .h файл успешно сформирован!"));
    EXPECT_EQ(r[0].caption, QStringLiteral(u"Информация"));
    QString refusal;
    EXPECT_EQ(test::readAll(dir.filePath(QStringLiteral("PrmSystem.h"))),
              toCp1251(prmSystemLines(&refusal).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    // A gap: the error and no file; no parameter in any group: nothing at all.
    ui.dialogs.clear();
    QFile::remove(dir.filePath(QStringLiteral("PrmSystem.h")));
    // Speed's number moves from 3 to 9, leaving group 3 with 4, 5 and 9. That gap gives one error
    // box and no file.
    model().TblParam[2].IDPRM = 9;
    EXPECT_FALSE(N52Click());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Ошибка"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("PrmSystem.h"))));
    ui.dialogs.clear();
    // With only the group-99 parameter there is nothing to write; the command fails without
    // showing any box.
    model().TblParam = {prm("Default", 99, 99, 3, "&X")};
    EXPECT_FALSE(N52Click());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(PrmSystem, CompilesBehindMacrosOfTheFirmware) {
    const QString gxx = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gxx.isEmpty()) GTEST_SKIP() << "g++ not installed";
    ASSERT_TRUE(N52Click());
    const QByteArray inc = "#include \"" + dir.filePath(QStringLiteral("PrmSystem.h")).toUtf8() + "\"\n";
    // The header is included twice. First, with MENU_PRM_3 and MENU_PRM_7 defined, its rows expand
    // into brace initializers. Then, with those undefined and Group_Opis_m defined, only the group
    // lines expand. The enum names every symbol the rows use. Four rows are expected: Speed, Big,
    // Big's high half and Later.
    const QByteArray src =
        "#include <cstddef>\n"
        "typedef struct { const char* name; const void* data; int edit; int type; int proc; unsigned lo, hi, def;\n"
        "  const char* unit; int power; const char* text; int nv; int nn; int base; } Row;\n"
        "enum { sec2Frmt, NtxtFrmt, Hex16Frmt, int16Frmt, HourMinFrmt, MinSecFrmt, floatFrmt, int32Frmt, HmsFrmt,\n"
        "  UTimeFrmt, refFrmt, MonDayFrmt, uns16Frmt, uns32Frmt, refJrnFmt, Hex32Frmt, ConfigFrmt, OsUpdateFrmt,\n"
        "  IPv4Frmt, nvNotSave = 0, nvSave = 1, NotBase = 0, Unom = 1, Func0 = 0, Func1 = 1 };\n"
        "static int Speed, Big, Later;\n"
        "#define menuPrmMacro(...) {__VA_ARGS__},\n#define Sec_PrmMacro(...) {__VA_ARGS__},\n"
        "#define MENU_PRM_3\n#define MENU_PRM_7\nconst Row rows[] = {\n" + inc + "};\n"
        "#undef MENU_PRM_3\n#undef MENU_PRM_7\n"
        "typedef struct { const char* name; const void* items; int f1, f2, f3; } Grp;\n"
        "static const Row PrmItem3[1] = {}, PrmItem7[1] = {};\n"
        "#define menuGrpMacro(...) {__VA_ARGS__},\n#define Group_Opis_m\nconst Grp groups[] = {\n" + inc + "};\n"
        "static_assert(sizeof(rows) / sizeof(rows[0]) == 4, \"rows\");\n"
        "int main() { return rows[0].hi == 1000 && groups[1].f1 == 0 ? 0 : 1; }\n";
    const QString cpp = dir.filePath(QStringLiteral("peer.cpp"));
    test::writeAll(cpp, src);
    QProcess p;
    // The header is CP1251 and the group names are Cyrillic, so the input charset is given.
    // -fsyntax-only checks the source without running main.
    p.start(gxx, {QStringLiteral("-std=c++17"), QStringLiteral("-fsyntax-only"), QStringLiteral("-finput-charset=CP1251"),
                  cpp});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace movra
