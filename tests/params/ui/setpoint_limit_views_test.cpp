// One limit conversion: the parameter grid ("Система параметров"), the
// setpoint read/write window and the setpoint file editor show the limits of
// the same based setpoint alike in every view. A limit is a word in the
// drive's units (the drive compares its register with it as it is): "по Base"
// shows it as it is, "Проценты" relative to the base, "Без пересчета" in image
// units (4096 = the base). Texts worked out by hand; separators pinned.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/project_model.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_window.h"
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
        // UST8 on base 1 (1500) up to 30000, UST4 on base 2 (200) up to 200.
        auto add = [](const char* name, int base, std::uint16_t high) {
            TParam p;
            p.Name = QString::fromLatin1(name);
            p.Kind = QStringLiteral("UST");
            p.FLGPRM = flgWithBase(std::uint32_t(int16Frmt), base);
            p.LOWLIM = 0;
            p.HIGHLIM = high;
            model().TblParam.push_back(p);
            model().TblPrmUnitPow.push_back({0, 0});
        };
        add("UST8", 1, 30000);
        add("UST4", 2, 200);
        model().TblParamRes = model().TblParam;
        model().BaseNames = {{QStringLiteral("Base1"), 1500}, {QStringLiteral("Base2"), 200}};
    }
    void TearDown() override {
        model().BaseViewMode = BaseViewByBase;
        resetProjectSession();
    }
    // The maximum of record i in each window.
    static QStringList maxima(SetpointWindow& w, int i) {
        const ProjectModel& m = model();
        return {paramCellText(paramGridRow(m.TblParam, m.TblParamRes, i, false), PgMax), w.cellText(i, 5),
                ustFileCellText(i, 6)};
    }
    ScopedUi ui;
};

TEST_F(SetpointLimitViewsTest, TheThreeWindowsShowOneRecordAlikeInEveryView) {
    SetpointWindow w;
    w.addParameter(0);
    w.addParameter(1);
    const struct {
        int view;
        const char* ust8;
        const char* ust4;
    } views[] = {
        {BaseViewByBase, "30000", "200"},
        // 30000 of 1500 is 2000 %, 200 of 200 is 100 %.
        {BaseViewPercent, "2000,0", "100,0"},
        // 30000 / 1500 x 4096 = 81920 (beyond a 16-bit image value, shown whole).
        {BaseViewRaw, "81920", "4096"},
    };
    // The drive's bases not read yet (the netlist's), then read and equal to them.
    for (const bool basesRead : {false, true}) {
        SCOPED_TRACE(basesRead ? "the drive's bases" : "the netlist's bases");
        model().BaseSpoValue.fill(0);
        if (basesRead) {
            model().BaseSpoValue[0] = 1500;
            model().BaseSpoValue[1] = 200;
        }
        for (const auto& v : views) {
            model().BaseViewMode = v.view;
            const QString a = QString::fromLatin1(v.ust8), b = QString::fromLatin1(v.ust4);
            EXPECT_EQ(maxima(w, 0), (QStringList{a, a, a})) << "view " << v.view;
            EXPECT_EQ(maxima(w, 1), (QStringList{b, b, b})) << "view " << v.view;
        }
    }
}

}  // namespace
}  // namespace movra::test
