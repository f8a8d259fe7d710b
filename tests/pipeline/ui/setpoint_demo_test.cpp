// Setpoint files and setpoint values on the demo project built with the
// simulated firmware: a file the program writes starts the firmware with the
// same values, the float setpoint reads as its netlist means it, and a based
// setpoint's value, limits and default read in one scale in every view.
#include <gtest/gtest.h>

#include "pipeline/build_command.h"
#include "compiler/plugin_loader.h"
#include "gen/plugin_project.h"
#include "core/value_format.h"
#include "gen/plugin_project.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/runner_function_table.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ust_image.h"
#include "../runner_demo_project.h"

#include <bit>

namespace movra {
namespace {

int paramIndex(const QString& name) {
    const auto& tbl = model().TblParam;
    for (std::size_t i = 0; i < tbl.size(); ++i)
        if (tbl[i].Name == name && flgFormat(tbl[i].FLGPRM) != 0) return int(i);
    return -1;
}

// The value formatter's text with "." for the workstation's separator.
QString dotted(QString t) { return t.replace(QLatin1Char(','), QLatin1Char('.')); }

class SetpointDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetScaleState();
        resetFunctionRunner();
        ASSERT_TRUE(demo.build()) << texts().join(QLatin1Char('|')).toStdString();
        resetRequestPool();
        resetLinkState();
        // No link: the requests run on the firmware's own exchange.
        linkState().DebugEnabled = true;
        scaleState().cyclePauseMs = 0;
        ui.dialogs.clear();
    }
    void TearDown() override {
        resetFunctionRunner();
        resetScaleState();
        resetSetpointReader();
        resetRequestPool();
        resetLinkState();
    }
    QStringList texts() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
        return out;
    }
    // Reads the drive's setpoints, base table and units, as the setpoint tools do.
    void readDrive() {
        ASSERT_TRUE(ustStartMicroProgAndRead(false));
        WaitThreadCycleFun();
    }
    std::vector<std::uint16_t> setpointWords() const {
        std::vector<std::uint16_t> v;
        for (const TParam& p : model().TblParam)
            if (isUstRecord(p)) v.push_back(p.ValDrive);
        return v;
    }
    // Restarts the firmware from a setpoint file and reads the drive again.
    void restartFrom(const QString& file) {
        for (TParam& p : model().TblParam) p.ValDrive = 0xEEEE;
        InitOpisPrmDll(file, buildPluginProject());
        ASSERT_EQ(pluginState().DllInitOK, 1) << texts().join(QLatin1Char('|')).toStdString();
        readDrive();
    }

    test::ScopedUi ui;
    test::DemoProject demo;
};

TEST_F(SetpointDemoTest, FirmwareStartsFromTheFilesTheProgramWrites) {
    readDrive();
    const int ust2 = paramIndex(QStringLiteral("UST2"));  // 32-bit
    const int ust4 = paramIndex(QStringLiteral("UST4"));  // on base 2
    const int ust5 = paramIndex(QStringLiteral("UST5"));  // plain 16-bit
    const int ust7 = paramIndex(QStringLiteral("UST7"));  // float
    ASSERT_GE(std::min({ust2, ust4, ust5, ust7}), 0);
    ASSERT_EQ(model().BaseSpoValue[1], 200);
    // Values other than the defaults, in the drive's units; the based one
    // survives the file's image units (150 of 200 = 3072 / 4096).
    auto& tbl = model().TblParam;
    // (Inside UST2's limits 0..100000: a value past them opens with a warning.)
    tbl[std::size_t(ust2)].ValDrive = 0x5678;
    tbl[std::size_t(ust2) + 1].ValDrive = 0x0001;
    tbl[std::size_t(ust4)].ValDrive = 150;
    tbl[std::size_t(ust5)].ValDrive = 0x0102;
    const std::uint32_t gain = std::bit_cast<std::uint32_t>(12.5f);
    tbl[std::size_t(ust7)].ValDrive = std::uint16_t(gain);
    tbl[std::size_t(ust7) + 1].ValDrive = std::uint16_t(gain >> 16);
    const std::vector<std::uint16_t> expected = setpointWords();

    // The setpoint file editor's file and the read/write window's file alike.
    for (bool readWindow : {false, true}) {
        SCOPED_TRACE(readWindow ? "SaveReadUstImage" : "WriteUstImage");
        for (std::size_t i = 0, k = 0; i < tbl.size(); ++i)
            if (isUstRecord(tbl[i])) tbl[i].ValDrive = expected[k++];
        const QString file = demo.dir.filePath(readWindow ? QStringLiteral("read.dtu") : QStringLiteral("file.dtu"));
        // The read/write window saves in a session that read no base yet: it
        // reads them itself. The file editor saves the file values it shows:
        // those a read gives, in image units (the base reader's rescale).
        if (readWindow) model().BaseSpoValue.fill(0);
        else rescaleZavSet();
        ASSERT_TRUE(readWindow ? SaveReadUstImage(file) : WriteUstImage(file));
        restartFrom(file);
        EXPECT_EQ(setpointWords(), expected);
        EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
        // The program opens the file with the value the firmware started from.
        ASSERT_TRUE(ReadUstImage(file));
        EXPECT_EQ(tbl[std::size_t(ust4)].ValFile, 3072);
    }
}

// The file editor's start-up read with nothing to take the power and unit
// requests (no link, no simulation): the reader gives up after the request
// time-out instead of offering the same request for ever, says why, and the
// editor opens.
TEST_F(SetpointDemoTest, FileEditorOpensWhenThePowerAndUnitRequestsAreRefused) {
    linkState().DebugEnabled = false;
    ASSERT_TRUE(ustStartMicroProgAndRead(false));
    WaitThreadCycleFun();
    EXPECT_FALSE(variableParamsReaderRegistered());
    EXPECT_TRUE(texts().contains(powersUnitsNotReadText())) << texts().join(QLatin1Char('|')).toStdString();
    SetpointFileWindow editor;
    editor.show();
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(SetpointDemoTest, FirmwareRefusesAFileWithABadChecksum) {
    readDrive();
    const QString file = demo.dir.filePath(QStringLiteral("bad.dtu"));
    ASSERT_TRUE(WriteUstImage(file));
    QByteArray b = test::readAll(file);
    b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
    test::writeAll(file, b);
    InitOpisPrmDll(file, buildPluginProject());
    EXPECT_EQ(pluginState().DllInitOK, 0);
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().last().contains(QStringLiteral(u"Ошибка контрольной суммы файла уставок")));
}

TEST_F(SetpointDemoTest, FloatSetpointReadsAsItsNetlistMeansIt) {
    readDrive();
    const int p = paramIndex(QStringLiteral("UST7"));
    ASSERT_GE(p, 0);
    const auto& tbl = model().TblParam;
    const TParam& lo = tbl[std::size_t(p)];
    const TParam& hi = tbl[std::size_t(p) + 1];
    // The drive holds the single 10.0, not the integer 10.
    EXPECT_EQ(std::uint32_t(hi.ValDrive) << 16 | lo.ValDrive, std::bit_cast<std::uint32_t>(10.0f));
    // The read/write window: limits and value as the drive holds them.
    QString t;
    ASSERT_TRUE(PrmValueToStrEx(t, lo.ValDrive, hi.ValDrive, p, false, false));
    EXPECT_EQ(dotted(t), QStringLiteral("10.00"));
    ASSERT_TRUE(PrmValueToStrEx(t, lo.LOWLIM, hi.LOWLIM, p, false, false));
    EXPECT_EQ(dotted(t), QStringLiteral("0.00"));
    ASSERT_TRUE(PrmValueToStrEx(t, lo.HIGHLIM, hi.HIGHLIM, p, false, false));
    EXPECT_EQ(dotted(t), QStringLiteral("100.00"));
    // The setpoint file editor: value, min, max, default.
    EXPECT_EQ(dotted(ustFileCellText(p, 3)), QStringLiteral("10.00"));
    EXPECT_EQ(dotted(ustFileCellText(p, 5)), QStringLiteral("0.00"));
    EXPECT_EQ(dotted(ustFileCellText(p, 6)), QStringLiteral("100.00"));
    EXPECT_EQ(dotted(ustFileCellText(p, 9)), QStringLiteral("10.00"));
}

TEST_F(SetpointDemoTest, BasedSetpointReadsInOneScaleInEveryViewAndAfterOpeningAFile) {
    readDrive();
    const int p = paramIndex(QStringLiteral("UST4"));  // 0..200, default 100, base 2 = 200
    ASSERT_GE(p, 0);
    // The drive starts on the default, image word 100, which is 5 (4.9) in
    // the register's units of base 200.
    ASSERT_EQ(model().TblParam[std::size_t(p)].ValDrive, 5);
    const struct {
        int view;
        QStringList valueMinMaxDefault;
    } views[] = {
        // The value read (5 of base 200) is image 102 (102.4); the limits and
        // the default are image words (4096 = the base) shown by the same
        // view: 200 x 200 / 4096 = 9,8 and 100 x 200 / 4096 = 4,9 "по Base".
        {BaseViewByBase, {"5", "0", "10", "5"}},
        {BaseViewPercent, {"2.5", "0.0", "4.9", "2.4"}},
        {BaseViewRaw, {"102", "0", "200", "100"}},
    };
    auto cells = [p] {
        QStringList c;
        for (int column : {3, 5, 6, 9}) c << dotted(ustFileCellText(p, column));
        return c;
    };
    auto checkViews = [&] {
        for (const auto& v : views) {
            model().BaseViewMode = v.view;
            EXPECT_EQ(cells(), v.valueMinMaxDefault) << "view " << v.view;
        }
        model().BaseViewMode = BaseViewByBase;
    };
    checkViews();
    // Files from both setpoint windows open with the same value.
    for (bool readWindow : {false, true}) {
        const QString file = demo.dir.filePath(QStringLiteral("ust%1.dtu").arg(int(readWindow)));
        ASSERT_TRUE(readWindow ? SaveReadUstImage(file) : WriteUstImage(file));
        model().TblParam[std::size_t(p)].ValFile = 0;
        ASSERT_TRUE(ReadUstImage(file));
        SCOPED_TRACE(readWindow ? "SaveReadUstImage" : "WriteUstImage");
        checkViews();
    }
}

}  // namespace
}  // namespace movra
