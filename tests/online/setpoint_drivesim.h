#pragma once
// movra-drivesim on a pseudo-terminal with the serial link up to it: the
// simulator's own image has 8 setpoints (1000, 2000, ... 8000, register
// 0x4000 + i, group 1 number i) and 4 current values.
#include "../link/dump_drivesim_fixture.h"

#include "link/link_control.h"
#include "link/scale_readers.h"
#include "link/ust_transfer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_services.h"
#include "online/ust_image.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {

class SetpointDrivesimTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        resetUstTransfer();
        resetScaleState();
        resetLinkControl();
        overrideUstFirmwareIdent(UstFirmwareIdent{1, 8});
        FirmwareOff() = false;
    }
    void TearDown() override {
        resetUstTransfer();
        resetScaleState();
        resetLinkControl();
        overrideUstFirmwareIdent(std::nullopt);
        DrivesimSerialTest::TearDown();
    }
    // The simulator with the serial link up to it.
    bool startSimLinked() { return startSim() && linkUpOn(link); }
    // The simulator's parameters as a project: 8 setpoints in group 1, 4 current values in group 2.
    static void demoProject() {
        auto& tbl = model().TblParam;
        tbl.assign(12, TParam{});
        for (std::size_t i = 0; i < tbl.size(); ++i) {
            TParam& p = tbl[i];
            p.FLGPRM = 3;
            const bool ust = i < 8;
            p.Name = (ust ? QStringLiteral("UST_%1") : QStringLiteral("TEK_%1")).arg(i);
            p.Kind = ust ? QStringLiteral("UST") : QStringLiteral("TEK");
            p.FullName = (ust ? QStringLiteral(u"Уставка %1") : QStringLiteral(u"Текущее %1")).arg(i);
            p.IDGR = ust ? 1 : 2;
            p.IDPRM = std::uint8_t(ust ? i : i - 8);
        }
        model().TblParamRes = tbl;
        model().TblPrmUnitPow.assign(tbl.size(), TPrmUnitPow{});
        model().TblPrmUnitPowRes = model().TblPrmUnitPow;
        TGroup g1, g2;
        g1.Gr = 1;
        g1.Name = QStringLiteral(u"Уставки");
        g2.Gr = 2;
        g2.Name = QStringLiteral(u"Текущие");
        model().TblGroup = {g1, g2};
    }
};

}  // namespace movra::test

#endif
