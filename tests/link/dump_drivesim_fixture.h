#pragma once
// movra-drivesim on a pseudo-terminal as the drive of a serial link: the
// serial tests and the memory-dump and scale readers' end-to-end tests.
#include "drivesim_process.h"
#include "serial_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {

class DrivesimSerialTest : public SerialTest {
protected:
    // A plain fork and exec (the thread checker follows those), no shell.
    bool startSim(const QStringList& extra = {}) {
        link = dir.filePath(QStringLiteral("drive-tty"));
        if (!sim.start(QByteArrayLiteral(MOVRA_DRIVESIM_PATH), QStringList{QStringLiteral("--pty"), link} + extra))
            return false;
        return waitUntil([&] { return QFileInfo::exists(link); }, 10000);
    }
    void TearDown() override {
        resetSerialLink();
        sim.stop();
        SerialTest::TearDown();
    }
    // The simulator's image: 8 setpoints (1000, 2000, ... 8000), then 4 current values.
    static void demoParams() {
        makeParams(12);
        for (std::size_t i = 0; i < 12; ++i) model().TblParam[i].ValDrive = 0xFFFF;
    }

    QTemporaryDir dir;
    QString link;
    ChildProcess sim;
};

}  // namespace movra::test

#endif
