#pragma once
// movra-drivesim on a pseudo-terminal as the drive of a serial link: the
// serial tests and the memory-dump and scale readers' end-to-end tests.
#include "serial_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {

class DrivesimSerialTest : public SerialTest {
protected:
    // A plain fork and exec (the thread checker follows those), no shell.
    bool startSim(const QStringList& extra = {}) {
        link = dir.filePath(QStringLiteral("drive-tty"));
        std::vector<QByteArray> args = {QByteArrayLiteral(MOVRA_DRIVESIM_PATH), QByteArrayLiteral("--pty"),
                                        QFile::encodeName(link)};
        for (const QString& a : extra) args.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        sim = ::fork();
        if (sim == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (sim < 0) return false;
        return waitUntil([&] { return QFileInfo::exists(link); }, 10000);
    }
    void TearDown() override {
        resetSerialLink();
        if (sim > 0) {
            ::kill(sim, SIGTERM);
            int status = 0;
            ::waitpid(sim, &status, 0);
        }
        SerialTest::TearDown();
    }
    // The simulator's image: 8 setpoints (1000, 2000, ... 8000), then 4 current values.
    static void demoParams() {
        makeParams(12);
        for (std::size_t i = 0; i < 12; ++i) model().TblParam[i].ValDrive = 0xFFFF;
    }

    QTemporaryDir dir;
    QString link;
    pid_t sim = -1;
};

}  // namespace movra::test

#endif
