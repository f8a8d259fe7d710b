#pragma once
// movra-drivesim on a pseudo-terminal with the serial link up to it: the
// simulator's own image has 8 setpoints (1000, 2000, ... 8000, register
// 0x4000 + i, group 1 number i) and 4 current values.
#include "../link/serial_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/ust_transfer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_services.h"
#include "online/ust_image.h"

namespace movra::test {

class SetpointDrivesimTest : public SerialTest {
protected:
    void SetUp() override {
        SerialTest::SetUp();
        resetUstTransfer();
        resetSetpointServices();
        overrideUstFirmwareIdent(UstFirmwareIdent{1, 8});
        FirmwareOff() = false;
    }
    void TearDown() override {
        resetUstTransfer();
        resetSetpointServices();
        overrideUstFirmwareIdent(std::nullopt);
        resetSerialLink();
        if (sim > 0) {
            ::kill(sim, SIGTERM);
            int status = 0;
            ::waitpid(sim, &status, 0);
        }
        SerialTest::TearDown();
    }
    bool startSim() {
        link = dir.filePath(QStringLiteral("drive-tty"));
#ifdef MOVRA_DRIVESIM_PATH
        std::vector<QByteArray> args = {QByteArrayLiteral(MOVRA_DRIVESIM_PATH), QByteArrayLiteral("--pty"),
                                        QFile::encodeName(link)};
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        sim = ::fork();
        if (sim == 0) {
            // The simulator ends with the test process, even when that one crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (sim < 0) return false;
        return waitUntil([&] { return QFileInfo::exists(link); }, 10000) && linkUpOn(link);
#else
        return false;
#endif
    }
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

    QTemporaryDir dir;
    QString link;
    pid_t sim = -1;
};

}  // namespace movra::test
