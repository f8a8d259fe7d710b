// One limit, one scale per window: the parameter grid ("Система параметров"),
// the setpoint read/write window and the setpoint file editor show a limit
// and the default by the very conversion of the value beside them, and take a
// typed text back through its inverse. Limits, defaults and image values are
// words in image units (4096 = the base): the grid shows them by the view
// with the netlist's coefficients, the file editor, the base-parameter
// dialog and the read/write window by the view with the drive's bases; the
// read/write window's register (in the base's units) in the same unit.
// Texts worked out by hand; separators pinned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>

#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/setpoint_edit.h"
#include "compiler/derived_tables.h"
#include "online/ui/setpoint_base_params_window.h"
#include "online/ui/setpoint_file_window.h"
#include "platform/main_sink.h"
#include "online/ui/setpoint_window.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_model.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra::test {
namespace {

class SetpointLimitViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        setWorkstation(Workstation::pinned());
        // The demo's UST8 on base 1 (netlist 1500) up to 30000, UST4 on base 2
        // (netlist 200) up to 200, both without decimals.
        auto add = [](const char* name, int base, std::uint16_t high, std::uint16_t def) {
            TParam p;
            p.Name = QString::fromLatin1(name);
            p.Kind = QStringLiteral("UST");
            p.FLGPRM = flgWithBase(std::uint32_t(int16Frmt), base);
            p.IDGR = 1;
            p.IDPRM = std::uint8_t(model().TblParam.size() + 1);
            p.LOWLIM = 0;
            p.HIGHLIM = high;
            p.DEFAULTSET = def;
            p.ValFile = def;
            model().TblParam.push_back(p);
            model().TblPrmUnitPow.push_back({0, 0});
        };
        add("UST8", 1, 30000, 2048);
        add("UST4", 2, 200, 100);
        model().TblParamRes = model().TblParam;
        model().BaseNames = {{QStringLiteral("Base1"), 1500}, {QStringLiteral("Base2"), 200}};
    }
    void TearDown() override {
        model().BaseViewMode = BaseViewByBase;
        overrideDriveBaseAnswer(std::nullopt);
        resetProjectSession();
    }
    // The drive's base table as read from the drive (BaseSpoValue follows
    // it), and as the drive answers it when read again before a write.
    static void setDriveBases(std::uint16_t b1, std::uint16_t b2) {
        std::array<std::uint16_t, kBaseCount> bases{};
        bases[0] = b1;
        bases[1] = b2;
        takeDriveBaseTable(bases);
        overrideDriveBaseAnswer(bases);
    }
    static QString gridText(int i, int column) {
        const ProjectModel& m = model();
        return paramCellText(paramGridRow(m.TblParam, m.TblParamRes, i, false), column);
    }
    ScopedUi ui;
};

TEST_F(SetpointLimitViewsTest, EachWindowShowsLimitsAndDefaultInTheScaleOfItsValues) {
    SetpointWindow w;
    w.addParameter(0);
    w.addParameter(1);
    // The drive's base 1 is 100 (not the netlist's 1500), base 2 is 200.
    setDriveBases(100, 200);
    // The values are the file's own (no read gives them).
    markAllUstFileValuesOwn(true);
    const struct {
        int view;
        const char* gridMax8;  // 30000 x 1500 / 4096 = 10986,3; x 1000 / 4096 = 7324,2 (one decimal: 732,4)
        const char* fileMax8;  // 30000 x 100 / 4096 = 732,4
        const char* gridMax4;  // 200 x 200 / 4096 = 9,8; x 1000 / 4096 = 48,8 (4,9)
        const char* file8Default;  // 2048 x 100 / 4096 = 50
        const char* grid8Default;  // 2048 x 1500 / 4096 = 750
    } views[] = {
        {BaseViewByBase, "10986", "732", "10", "50", "750"},
        {BaseViewPercent, "732,4", "732,4", "4,9", "50,0", "50,0"},
        {BaseViewRaw, "30000", "30000", "200", "2048", "2048"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        model().BaseViewMode = v.view;
        const QString g8 = QString::fromLatin1(v.gridMax8), f8 = QString::fromLatin1(v.fileMax8);
        const QString g4 = QString::fromLatin1(v.gridMax4);
        // The parameter grid: limits and default by the netlist's coefficient.
        EXPECT_EQ(gridText(0, PgMax), g8);
        EXPECT_EQ(gridText(1, PgMax), g4);
        EXPECT_EQ(gridText(0, PgDefault), QString::fromLatin1(v.grid8Default));
        // The file editor: by the drive's bases, like the image value beside them.
        EXPECT_EQ(ustFileCellText(0, 6), f8);
        EXPECT_EQ(ustFileCellText(1, 6), g4);  // base 2 equal in both
        EXPECT_EQ(ustFileCellText(0, 9), QString::fromLatin1(v.file8Default));
        EXPECT_EQ(ustFileCellText(0, 3), ustFileCellText(0, 9));  // value = default word
        // The read/write window: its limits in the unit of the file editor's.
        EXPECT_EQ(w.cellText(0, 5), f8);
        EXPECT_EQ(w.cellText(1, 5), g4);
    }
    // With the drive's bases equal to the netlist's, grid and file editor agree.
    setDriveBases(1500, 200);
    for (int view : {BaseViewByBase, BaseViewPercent, BaseViewRaw}) {
        model().BaseViewMode = view;
        for (int i : {0, 1}) {
            EXPECT_EQ(gridText(i, PgMax), ustFileCellText(i, 6)) << "view " << view;
            EXPECT_EQ(gridText(i, PgMin), ustFileCellText(i, 5)) << "view " << view;
            EXPECT_EQ(gridText(i, PgDefault), ustFileCellText(i, 9)) << "view " << view;
        }
    }
}

// One unit per based setpoint in each of the three windows and each view:
// UST8 holds 50 in its register (base 1 = 100 in the drive), UST4 holds 100
// (base 2 = 200); as image words both are 2048, half their base.
TEST_F(SetpointLimitViewsTest, ValueLimitsAndDefaultShareOneUnitInEveryWindow) {
    setDriveBases(100, 200);
    auto& tbl = model().TblParam;
    tbl[0].ValDrive = 50;
    tbl[1].ValDrive = 100;
    tbl[0].ValFile = tbl[1].ValFile = 2048;
    // As a read leaves them: the drive answered for both.
    markSetpointValueConfirmed(0);
    markSetpointValueConfirmed(1);
    SetpointWindow rw;
    rw.addParameter(0);
    rw.addParameter(1);
    rw.shellMessage(WM_RefreshDebugGrid, 1, 0);  // as after a read
    derivedTables().BasePrmIdx = {0, 1};
    const struct {
        int view;
        const char* value[2];  // UST8, UST4
        const char* max[2];    // 30000 and 200 image words
        const char* def[2];    // 2048 and 100 image words
        const char* unit;      // beside UST4 (unit 0 of no text elsewhere)
    } views[] = {
        // The base's units: 30000 x 100 / 4096 = 732,4; 200 x 200 / 4096 = 9,8; 100 x 200 / 4096 = 4,9.
        {BaseViewByBase, {"50", "100"}, {"732", "10"}, {"50", "5"}, ""},
        // Per cent of the base: 30000 / 40,96 = 732,4; 200 / 40,96 = 4,9; 100 / 40,96 = 2,4.
        {BaseViewPercent, {"50,0", "50,0"}, {"732,4", "4,9"}, {"50,0", "2,4"}, "%"},
        // Image words: 50 x 4096 / 100 = 2048, 100 x 4096 / 200 = 2048.
        {BaseViewRaw, {"2048", "2048"}, {"30000", "200"}, {"2048", "100"}, ""},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        model().BaseViewMode = v.view;
        SetpointBaseParamsWindow dialog;
        rw.refreshGrid();
        for (int i : {0, 1}) {
            SCOPED_TRACE(i == 0 ? "UST8" : "UST4");
            const QString value = QString::fromLatin1(v.value[i]), max = QString::fromLatin1(v.max[i]);
            // The file editor.
            EXPECT_EQ(ustFileCellText(i, 3), value);
            EXPECT_EQ(ustFileCellText(i, 6), max);
            EXPECT_EQ(ustFileCellText(i, 9), QString::fromLatin1(v.def[i]));
            // The base-parameter dialog (its value cell begins with a blank).
            EXPECT_EQ(dialog.grid()->item(i, 3)->text().trimmed(), value);
            EXPECT_EQ(dialog.grid()->item(i, 6)->text(), max);
            // The read/write window: the register and the limits.
            EXPECT_EQ(rw.cellText(i, 6), value);
            EXPECT_EQ(rw.cellText(i, 5), max);
            EXPECT_EQ(rw.cellText(i, 4), ustFileCellText(i, 5));
        }
        EXPECT_EQ(rw.cellText(1, 3), QString::fromLatin1(v.unit));
        // A text typed in the read/write window goes back through the view
        // into the register: the value shown is the register it was.
        for (int i : {0, 1}) {
            ASSERT_TRUE(markTextEdit(i, QString::fromLatin1(v.value[i])));
            EXPECT_EQ(tbl[std::size_t(i)].ValNew, tbl[std::size_t(i)].ValDrive);
            tbl[std::size_t(i)].Changed = 0;
        }
    }
    derivedTables().BasePrmIdx.clear();
}

// A limit, default or value shown and typed back unchanged keeps its word in
// every view, and a typed text goes back through the inverse of the display.
TEST_F(SetpointLimitViewsTest, ShownTextsTypedBackKeepTheirWords) {
    setDriveBases(100, 200);
    for (int view : {BaseViewByBase, BaseViewPercent, BaseViewRaw}) {
        SCOPED_TRACE(view);
        model().BaseViewMode = view;
        for (int i : {0, 1}) {
            // The grid's editor keeps a word its text was left as (the grid's
            // own editing test); its inverse is checked by hand below.
            // The file editor's value: its shown text writes nothing.
            const std::uint16_t image = model().TblParam[std::size_t(i)].ValFile;
            EXPECT_FALSE(fileTextEdit(i, ustFileCellText(i, 3), UstFileEditTarget::FileOnly).changed);
            EXPECT_EQ(model().TblParam[std::size_t(i)].ValFile, image);
            EXPECT_EQ(model().TblParam[std::size_t(i)].Changed, 0);
            // The file editor's default converts back to its word wherever the
            // view tells words apart (UST8: 100 / 4096 per word is coarse, but
            // 2048 is 50 exactly; UST4's 100 only without conversion).
            if (i == 0 || view == BaseViewRaw) {
                std::uint32_t v = 0;
                ASSERT_TRUE(ustImageValueFromText(i, ustFileCellText(i, 9), v));
                EXPECT_EQ(v, model().TblParam[std::size_t(i)].DEFAULTSET);
            }
        }
    }
    // Inverses by hand: the grid by the netlist's coefficients, the file
    // editor by the drive's bases.
    const struct {
        int view;
        int record;
        int column;
        const char* text;
        std::uint16_t gridWord;
        std::uint32_t fileWord;
    } typed[] = {
        // "по Base": 375 x 4096 / 1500 = 1024; 375 x 4096 / 100 = 15360.
        {BaseViewByBase, 0, PgDefault, "375", 1024, 15360},
        // "Проценты", per mille in tenths: 25,0 -> 250 x 4096 / 1000 = 1024.
        {BaseViewPercent, 0, PgDefault, "25,0", 1024, 1024},
        {BaseViewPercent, 1, PgMax, "100,0", 4096, 4096},
        // "Без пересчета": the word itself.
        {BaseViewRaw, 1, PgDefault, "150", 150, 150},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        model().BaseViewMode = t.view;
        auto tbl = model().TblParam;
        ASSERT_EQ(commitCellText(tbl, t.record, t.column, QString::fromLatin1(t.text)), CommitResult::Stored);
        EXPECT_EQ(tbl[std::size_t(t.record)].*(t.column == PgMax ? &TParam::HIGHLIM : &TParam::DEFAULTSET), t.gridWord);
        std::uint32_t v = 0;
        ASSERT_TRUE(ustImageValueFromText(t.record, QString::fromLatin1(t.text), v));
        EXPECT_EQ(v, t.fileWord);
    }
}

// Online, what the file editor marks for the drive is the word the drive
// reads back as the value shown: a based setpoint's register is in its base's
// units (image x base / 4096), whatever view the value was typed in.
TEST_F(SetpointLimitViewsTest, TheFileEditorSendsTheTypedValueInTheDrivesUnits) {
    setDriveBases(100, 200);
    const struct {
        int view;
        int record;
        const char* text;
        std::uint16_t image;
        std::uint16_t sent;
    } cases[] = {
        // UST8, base 100: 500 in "по Base" is 500 x 4096 / 100 = 20480 image units.
        {BaseViewByBase, 0, "500", 20480, 500},
        // UST4, base 200: 50,0 per mille-tenths is half the base: image 2048, 100 sent.
        {BaseViewPercent, 1, "50,0", 2048, 100},
        // "Без пересчета" takes the image value: 1024 of 4096 is a quarter of 200.
        {BaseViewRaw, 1, "1024", 1024, 50},
    };
    for (const bool off : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (off ? " offline" : " online"));
            model().TblParam = model().TblParamRes;
            model().BaseViewMode = c.view;
            const UstFileEditResult r = fileTextEdit(c.record, QString::fromLatin1(c.text), off ? UstFileEditTarget::Offline : UstFileEditTarget::Drive);
            ASSERT_TRUE(r.changed);
            const TParam& p = model().TblParam[std::size_t(c.record)];
            EXPECT_EQ(p.ValNew, c.sent);
            EXPECT_EQ(p.Changed, 1);
            // Offline the value shown now is the text typed; online the file
            // value waits for the drive's confirmation.
            if (off) {
                EXPECT_EQ(p.ValFile, c.image);
                EXPECT_EQ(ustFileCellText(c.record, 3), QString::fromLatin1(c.text));
                EXPECT_EQ(p.ValDrive, c.sent);
            } else {
                EXPECT_EQ(p.ValFile, model().TblParamRes[std::size_t(c.record)].ValFile);
            }
        }
    }
    // A number beyond the image word is refused with a range error, nothing marked.
    model().TblParam = model().TblParamRes;
    model().BaseViewMode = BaseViewByBase;
    const UstFileEditResult r = fileTextEdit(0, QStringLiteral("2000"), UstFileEditTarget::Drive);  // 81920 image units
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.rangeError);
    EXPECT_EQ(model().TblParam[0].Changed, 0);
}

}  // namespace
}  // namespace movra::test
