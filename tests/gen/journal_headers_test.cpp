// The journal headers: the three files worked out byte for byte, their order
// by journal group, compare-and-replace, and a compiler as the peer that
// reads the TMS rows.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "core/project_file.h"
#include "core/project_model.h"
#include "gen/journal_headers.h"
#include "platform/workstation.h"
#include "journal_fixture.h"
#include "test_support.h"

namespace movra {
namespace {

// Builds a journal record; fields not set here keep their defaults.
TJrnRec rec(int num, const char* name, int group, std::uint8_t flags) {
    TJrnRec r;
    r.Num = std::uint16_t(num);
    r.Name = QString::fromLatin1(name);
    r.Group = group;
    r.Flags = flags;
    return r;
}

// Every parameter is named JPRM<num>, so names repeat across journals. For example, JPRM1 is both
// journal 1's and journal 3's number-1 parameter.
TJrnPrm jprm(int jrn, int num, int unit, std::uint32_t flg, const char* name, float k) {
    TJrnPrm p;
    p.Name = QStringLiteral("JPRM") + QString::number(num);
    p.IDJRN = std::uint8_t(jrn);
    p.IDPRM = std::uint8_t(num);
    p.UNITRAZM = std::uint16_t(unit);
    p.FLGPRM = flg;
    p.FullName = QString::fromLatin1(name);
    p.K = k;
    return p;
}

// Pins a workstation whose decimal separator is ','. The expected "0.500" shows the headers ignore
// it.
class JournalHeaders : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        setWorkstation(Workstation::pinned());  // "," decimal: the headers still use "."
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
    }
    void TearDown() override {
        model().reset();
        resetProjectFileState();
    }
    // Journals 1 (group 2) and 3 and 4 (group 5); parameters of journals 3,
    // 1, 99 (the schematic's "no journal") and 3 in table order; one journal
    // reference of journal 3.
    void install() {
        ProjectModel& m = model();
        // UNITRAZM indexes this table: unit 0 writes nul and unit 1 writes A. Unit 2 falls outside
        // it, which the unit test below uses.
        m.TblEdIzm = {TEdIzm{QStringLiteral("nul"), QString()}, TEdIzm{QStringLiteral("A"), QStringLiteral("A")}};
        m.TblGroup.assign(6, TGroup{});
        // NUMFILE 12 and 15 name the JRN_12 and JRN_15 blocks of the TMS headers. They also appear
        // as 0x000C and 0x000F in the last field of each Jrn row.
        m.TblGroup[2].NUMFILE = 12;
        m.TblGroup[5].NUMFILE = 15;
        // Journal 3 comes first in the table, yet the headers put journal 1's group 2 block before
        // group 5.
        m.TblJrnRec = {rec(3, "Avarii", 5, 0x37), rec(1, "Sobytiya", 2, 0x21), rec(4, "Empty", 5, 0x37)};
        // In the expected JPrm header journal 1 comes before journal 3. Within journal 3, table
        // order is kept (number 2, then 1), and the journal-99 parameter is absent.
        m.TblJrnPrm = {jprm(3, 2, 1, 256, "Tok", 1.0f), jprm(1, 1, 0, 0x10000803, "Napryazhenie DC!", 0.5f),
                       jprm(99, 1, 0, 3, "Lost", 1.0f), jprm(3, 1, 0, 3, "A\"b", 12345.6789f)};
        TParam ref;
        ref.FLGPRM = 14;
        ref.IDGR = 3;
        // CountJrnPrms(3) returns 3, one more than journal 3's two journal parameters.
        m.TblParam = {ref};
    }
    // Header files and their guard macros take the project's base name, e.g. demo_JPrm_h.
    QString file(const char* suffix) const { return dir.filePath(QStringLiteral("demo") + QLatin1String(suffix)); }

    QTemporaryDir dir;
    test::ScopedUi ui;
};

// The expected texts are written with \n; the generated files use CRLF.
QByteArray crlf(const char* text) {
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

// Flag 0x10000803 is printed as decimal 268437507. Koeff has three decimals with '.', so
// 12345.6789f shows as 12345.679. The quote in A"b is escaped.
const char* const kJPrm =
    "#ifndef demo_JPrm_h\n"
    "#define demo_JPrm_h\n"
    " \n"
    "#include \"MicroDef.h\"\n"
    " \n"
    "typedef struct{\n"
    "    u8\t\t\t\tIDGrp      ;\n"
    "    u8\t\t\t\tIDPrm      ;\n"
    "    u16\t\t\t\tUnit       ;\n"
    "    u16\t\t\t\tFlgPrm     ;\n"
    "    char\t\t\tName[16]   ;\n"
    "    f32\t\t\t  Koeff      ;\n"
    "    u16\t\t\t\tRes[6]     ;\n"
    "}Descriptor_JPrm_type;\n"
    " \n"
    "#define JRN_COUNT    2\n"
    " \n"
    "const Descriptor_JPrm_type Descriptor_field[JRN_COUNT][] = {\n"
    "//\tIDGrp    IDPrm       Unit\t             FlgPrm         Name[16]\t         Koeff\n"
    "{\n"
    "    {1,        1,        nul,                268437507,     \"Napryazhenie DC!\",  0.500},\n"
    "},\n"
    " \n"
    "{\n"
    "    {3,        2,        A,                  256,           \"Tok\",               1.000},\n"
    "    {3,        1,        nul,                3,             \"A\\\"b\",              12345.679}\n"
    "}\n"
    "};\n"
    " \n"
    "#endif\n";

// Each group block is followed by a REC_COUNT block holding its row count, and the last row of a
// block has no trailing comma. The first field puts journal over number: 0x0302 is journal 3,
// number 2. The second field is the unit index.
const char* const kTmsJPrm =
    "#ifdef JRN_12\n"
    "    { 0x0101, 0x0000, 0x00100308, {0x4E61, 0x7072, 0x7961, 0x7A68, 0x656E, 0x6965, 0x2044, 0x4321}, 0.500f}\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_12_REC_COUNT\n"
    "    1\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_15\n"
    "    { 0x0302, 0x0001, 0x00000001, {0x546F, 0x6B00, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}, 1.000f},\n"
    "    { 0x0301, 0x0000, 0x00000300, {0x4122, 0x6200, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}, 12345.679f}\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_15_REC_COUNT\n"
    "    2\n"
    "#endif\n";

// The third field is the record's Flags (0x21, 0x37). The first field's low byte matches the
// parameter counts: 1 for journal 1, 3 for journal 3 (as CountJrnPrms(3) returns) and 0 for the
// empty journal 4.
const char* const kTmsJrn =
    "#ifdef JRN_12\n"
    "    { 0x0101, 0x0000, 0x0021, {0x536F, 0x6279, 0x7469, 0x7961, 0x0000, 0x0000, 0x0000, 0x0000}, 0x0000, 0x0000, 0x000C}\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_12_REC_COUNT\n"
    "    1\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_15\n"
    "    { 0x0303, 0x0000, 0x0037, {0x4176, 0x6172, 0x6969, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}, 0x0000, 0x0000, 0x000F},\n"
    "    { 0x0400, 0x0000, 0x0037, {0x456D, 0x7074, 0x7900, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}, 0x0000, 0x0000, 0x000F}\n"
    "#endif\n"
    " \n"
    "#ifdef JRN_15_REC_COUNT\n"
    "    2\n"
    "#endif\n";

TEST_F(JournalHeaders, ThreeHeadersInGroupOrderByteForByte) {
    install();
    CreateJrnPrmHeaders();
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(test::readAll(file("_JPrm.h")).toStdString(), crlf(kJPrm).toStdString());
    EXPECT_EQ(test::readAll(file("_TMS_JPrm.h")).toStdString(), crlf(kTmsJPrm).toStdString());
    EXPECT_EQ(test::readAll(file("_TMS_Jrn.h")).toStdString(), crlf(kTmsJrn).toStdString());
    // The writer does not reorder the table.
    EXPECT_EQ(model().TblJrnPrm[0].IDPRM, 2);
}

// The multilingual tables must yield the same TMS files as the single-language ones.
TEST_F(JournalHeaders, MultilingualVariantReadsTheNTables) {
    install();
    ProjectModel& m = model();
    test::moveJournalsToMultilingual(m);
    CreateJrnPrmHeadersN();
    EXPECT_EQ(test::readAll(file("_TMS_JPrm.h")).toStdString(), crlf(kTmsJPrm).toStdString());
    EXPECT_EQ(test::readAll(file("_TMS_Jrn.h")).toStdString(), crlf(kTmsJrn).toStdString());
    EXPECT_EQ(CountJrnPrms(3), 3);
}

TEST_F(JournalHeaders, UnchangedTablesKeepTheFiles) {
    install();
    CreateJrnPrmHeaders();
    const QDateTime before = QFileInfo(file("_TMS_Jrn.h")).lastModified();
    // The pause makes any rewrite of _TMS_Jrn.h show up as a new time stamp. The "old" _JPrm.h
    // differs from the expected text, so it must be replaced.
    QThread::msleep(20);
    test::writeAll(file("_JPrm.h"), "old");
    CreateJrnPrmHeaders();
    EXPECT_EQ(QFileInfo(file("_TMS_Jrn.h")).lastModified(), before);
    EXPECT_EQ(test::readAll(file("_JPrm.h")).toStdString(), crlf(kJPrm).toStdString());
    EXPECT_FALSE(QFileInfo::exists(file("_TMS_JrnTMP.h")));
}

TEST_F(JournalHeaders, NothingWhenNoParameterBelongsToAJournal) {
    install();
    // Leaving only a journal-99 parameter means nothing is written: the old header stays and no
    // TMS header appears.
    model().TblJrnPrm = {jprm(99, 1, 0, 3, "Lost", 1.0f)};
    test::writeAll(file("_JPrm.h"), "kept");
    CreateJrnPrmHeaders();
    EXPECT_EQ(test::readAll(file("_JPrm.h")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(file("_TMS_Jrn.h")));
}

// A journal parameter naming a journal the project lacks would vanish from
// all three headers: refused naming the parameter and the number, nothing
// written (the old headers stay for the build to keep or remove).
TEST_F(JournalHeaders, AParameterOfAJournalTheProjectLacksIsRefusedNamingIt) {
    // IDJRN 7 is set before the move, so the multilingual tables carry it too. The dialogs are
    // cleared each pass because exactly one message is expected.
    for (bool multilingual : {false, true}) {
        SCOPED_TRACE(multilingual);
        install();
        model().TblJrnPrm[1].IDJRN = 7;
        if (multilingual) test::moveJournalsToMultilingual(model());
        test::writeAll(file("_JPrm.h"), "kept");
        ui.dialogs.clear();
        EXPECT_FALSE(WriteJrnPrmHeaders(multilingual));
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_TRUE(ui.dialogs.records()[0].text.contains(
            QStringLiteral(u"параметр журнала JPRM1 («Napryazhenie DC!») называет IDJRN 7, а журнала с этим номером в "
                           u"проекте нет (журналы: ")))
            << ui.dialogs.records()[0].text.toStdString();
        EXPECT_EQ(test::readAll(file("_JPrm.h")), QByteArray("kept"));
        EXPECT_FALSE(QFileInfo::exists(file("_TMS_Jrn.h")));
    }
}

TEST_F(JournalHeaders, UnitOutsideTheTableIsReportedAndWritesNothing) {
    install();
    // Unit 2 is past the two-entry unit table. The message names JPRM2, journal 3's number-2
    // parameter, and no header is created.
    model().TblJrnPrm[0].UNITRAZM = 2;
    CreateJrnPrmHeaders();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_TRUE(ui.dialogs.records()[0].text.contains(QStringLiteral("JPRM2")));
    EXPECT_FALSE(QFileInfo::exists(file("_JPrm.h")));
}

TEST(JournalHelpers, PadCommaKoeffAndSort) {
    // PadComma appends a comma and pads with blanks to the width, but never cuts: "1234567890"
    // comes back as 11 characters.
    EXPECT_EQ(PadComma(QStringLiteral("3"), 10), QStringLiteral("3,        "));
    EXPECT_EQ(PadComma(QStringLiteral("123456789"), 10), QStringLiteral("123456789,"));
    EXPECT_EQ(PadComma(QStringLiteral("1234567890"), 10), QStringLiteral("1234567890,"));
    EXPECT_EQ(koeffText(0.5f, QLatin1Char('.')), QStringLiteral("0.500"));
    // koeffText rounds to three decimals with the given separator: 0.0005 gives "0,001".
    EXPECT_EQ(koeffText(0.0005, QLatin1Char(',')), QStringLiteral("0,001"));
    EXPECT_EQ(koeffText(-2.25, QLatin1Char('.')), QStringLiteral("-2.250"));
    EXPECT_EQ(koeffText(123456.789, QLatin1Char('.')), QStringLiteral("123456.790"));
    std::vector<TJrnPrm> t = {jprm(2, 1, 0, 0, "a", 0), jprm(1, 5, 0, 0, "b", 0), jprm(1, 2, 0, 0, "c", 0),
                              jprm(1, 2, 0, 0, "d", 0)};
    // Sorts by journal, then number, and keeps table order for equal keys (c before d), hence
    // "cdba".
    sortJrnPrms(t);
    QString order;
    for (const TJrnPrm& p : t) order += p.FullName;
    EXPECT_EQ(order, QStringLiteral("cdba"));
}

// The TMS rows as the firmware's compiler reads them: each block into an
// array of row records, each row count into an integer.
TEST_F(JournalHeaders, TmsRowsCompileBehindATypedefPrelude) {
    const QString gxx = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gxx.isEmpty()) GTEST_SKIP() << "g++ not installed";
    install();
    CreateJrnPrmHeaders();
    // The typedef prelude gives each TMS row a struct with one member per row field, so a
    // miscounted field fails to compile.
    QByteArray src =
        "typedef unsigned short u16;\ntypedef unsigned int u32;\ntypedef float f32;\n"
        "typedef struct { u16 id; u16 unit; u32 flg; u16 name[8]; f32 k; } JPrmRow;\n"
        "typedef struct { u16 id; u16 r1; u16 flags; u16 name[8]; u16 r2; u16 r3; u16 file; } JrnRow;\n";
    for (const char* block : {"12", "15"}) {
        for (const char* f : {"_TMS_JPrm.h", "_TMS_Jrn.h"}) {
            // mid(5, 3) takes "JPr" or "Jrn" from the suffix, giving array names such as
            // rowsJPr15.
            const QByteArray id = QByteArray(f).mid(5, 3) + block;
            const QByteArray inc = "#include \"" + file(f).toUtf8() + "\"\n";
            // Each header is included twice. With JRN_<block> defined, its rows fill an array;
            // with JRN_<block>_REC_COUNT defined, its count initialises an integer. The undefs
            // keep each include to one block.
            src += "#define JRN_" + QByteArray(block) + "\n";
            src += QByteArray(QByteArray(f).contains("JPrm") ? "const JPrmRow" : "const JrnRow") + " rows" + id + "[] = {\n" + inc + "};\n";
            src += "#undef JRN_" + QByteArray(block) + "\n#define JRN_" + QByteArray(block) + "_REC_COUNT\n";
            src += "const int count" + id + " =\n" + inc + ";\n#undef JRN_" + QByteArray(block) + "_REC_COUNT\n";
        }
    }
    // The group 15 parameter block must hold the two rows of journal 3.
    src += "static_assert(sizeof(rowsJPr15) / sizeof(rowsJPr15[0]) == 2, \"rows\");\n";
    const QString cpp = dir.filePath(QStringLiteral("peer.cpp"));
    test::writeAll(cpp, src);
    QProcess p;
    // -Werror turns any warning on the rows into a failed exit code.
    p.start(gxx, {QStringLiteral("-std=c++17"), QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"),
                  QStringLiteral("-Werror"), cpp});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace movra
