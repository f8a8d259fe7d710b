// movra-drivesim and movra-build as a user runs them: arguments and exit
// codes, a project file read as the program reads it, what the simulator says
// when it falls back, the pseudo-terminal path it may replace, and its
// loopback server under clients that misbehave (one stops reading while a
// second polls, bad Modbus TCP headers, RTU requests split by a pause).
#include <gtest/gtest.h>

#include "core/build_stamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "demo_image.h"
#include "drivesim_process.h"
#include "platform/modbus_crc.h"

#if defined(MOVRA_DRIVESIM_PATH) && defined(MOVRA_SIMFW_PATH)

namespace movra::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
const QByteArray kSim = QByteArrayLiteral(MOVRA_DRIVESIM_PATH);

Bytes crc(Bytes b) {
    b.resize(b.size() + 2);
    appendModbusCRC(b.data(), b.size() - 2);
    return b;
}
// A Modbus TCP frame: transaction, protocol 0, length, then the PDU with its unit.
Bytes mbap(std::uint16_t tid, const Bytes& pdu, std::uint16_t protocol = 0) {
    Bytes b = {std::uint8_t(tid >> 8), std::uint8_t(tid), std::uint8_t(protocol >> 8), std::uint8_t(protocol),
               std::uint8_t(pdu.size() >> 8), std::uint8_t(pdu.size())};
    b.insert(b.end(), pdu.begin(), pdu.end());
    return b;
}
Bytes readRegs(std::uint8_t unit, std::uint16_t reg, std::uint16_t n) {
    return {unit, 0x03, std::uint8_t(reg >> 8), std::uint8_t(reg), std::uint8_t(n >> 8), std::uint8_t(n)};
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A project folder: a netlist first, the firmware library second (relative,
// with Windows separators, as projects are written), and optionally its image.
struct ProjectDir {
    QTemporaryDir dir;
    QString pjk = dir.filePath(QStringLiteral("Drive.pjk"));
    bool make(bool withLibrary, bool withImage, std::uint16_t firstDefault = 1000) {
        if (!writeFile(dir.filePath(QStringLiteral("Drive.net")), QByteArrayLiteral("(netlist)\r\n"))) return false;
        QByteArray lines = "Drive.net\r\n";
        if (withLibrary) {
            QDir().mkpath(dir.filePath(QStringLiteral("lib")));
            if (!QFile::copy(QStringLiteral(MOVRA_SIMFW_PATH), dir.filePath(QStringLiteral("lib/simfw.so")))) return false;
            lines += "lib\\simfw.so\r\n";
        } else {
            lines += "\r\n";
        }
        if (withImage) {
            std::vector<std::uint8_t> image = drivesim::demoImage();
            // The image's first default value marks it as this project's.
            const std::uint16_t pntDefault = std::uint16_t(image[84] | image[85] << 8);
            image[pntDefault] = std::uint8_t(firstDefault);
            image[pntDefault + 1] = std::uint8_t(firstDefault >> 8);
            const QString mem = dir.filePath(QStringLiteral("Drive.mem"));
            if (!writeFile(mem, QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()))))
                return false;
            // The image as a build leaves it: stamped as one whole set.
            if (!writeBuildStamp(pjk, {{mem, fileSha256(mem)}}, true)) return false;
        }
        return writeFile(pjk, lines);
    }
};

int firstSetpoint(int port) {
    RawClient c;
    if (!c.connect(port) || !c.send(mbap(1, readRegs(1, 0x4000, 1)))) return -1;
    const Bytes a = c.read(11);
    if (a.size() != 11) return -1;
    return a[9] << 8 | a[10];
}

TEST(DrivesimTool, HelpAndBadArgumentsGiveTheExitCodes) {
    ProcessResult r = runProgram(kSim, {QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Usage: movra-drivesim"));
    EXPECT_TRUE(r.out.contains("0x4000"));
    struct Case {
        QStringList args;
        int exit;
        const char* says;
    };
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none"));
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, 2, "unknown option"},
        {{QStringLiteral("--tcp"), QStringLiteral("70000")}, 2, "bad --tcp"},
        {{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--exception"), QStringLiteral("3")}, 2,
         "bad --exception"},
        {{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--exception"), QStringLiteral("zz:2")}, 2,
         "bad --exception"},
        {{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--exception"), QStringLiteral("3:100")}, 2,
         "bad --exception"},
        {{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--library"), missing}, 1, "not found"},
        {{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--image"), missing}, 1, "not found"},
        {{missing + QStringLiteral(".pjk"), QStringLiteral("--tcp"), QStringLiteral("0")}, 1, "cannot read the project"},
    };
    for (const Case& c : cases) {
        r = runProgram(kSim, c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
#ifdef MOVRA_BUILD_TOOL_PATH
    const QByteArray build = QByteArrayLiteral(MOVRA_BUILD_TOOL_PATH);
    r = runProgram(build, {QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Usage: movra-build"));
    EXPECT_EQ(runProgram(build, {QStringLiteral("--bogus")}).exitCode, 2);
    EXPECT_EQ(runProgram(build, {}).exitCode, 2);
    EXPECT_EQ(runProgram(build, {QStringLiteral("a.pjk"), QStringLiteral("b.pjk")}).exitCode, 2);
#endif
}

TEST(DrivesimTool, ServesAProjectThroughItsLibraryMemberAndImage) {
    ProjectDir p;
    ASSERT_TRUE(p.make(true, true, 1234));
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {p.pjk, QStringLiteral("--tcp"), QStringLiteral("0")})) << sim.process().err().toStdString();
    EXPECT_EQ(firstSetpoint(sim.tcpPort()), 1234);  // the project's own image
    EXPECT_EQ(sim.process().stop(), 0);
    EXPECT_FALSE(sim.process().err().contains("ELF")) << sim.process().err().toStdString();
}

TEST(DrivesimTool, SaysWhatItServesInsteadOfWhatTheProjectLacks) {
    {
        ProjectDir p;
        ASSERT_TRUE(p.make(false, true, 4321));
        Drivesim sim;
        ASSERT_TRUE(sim.start(kSim, {p.pjk, QStringLiteral("--tcp"), QStringLiteral("0")}));
        EXPECT_EQ(firstSetpoint(sim.tcpPort()), 4321);
        sim.process().stop();
        EXPECT_TRUE(sim.process().err().contains("names no firmware library")) << sim.process().err().toStdString();
    }
    {
        ProjectDir p;
        ASSERT_TRUE(p.make(true, false));
        Drivesim sim;
        ASSERT_TRUE(sim.start(kSim, {p.pjk, QStringLiteral("--tcp"), QStringLiteral("0")}));
        EXPECT_EQ(firstSetpoint(sim.tcpPort()), 1000);  // the built-in image
        sim.process().stop();
        EXPECT_TRUE(sim.process().err().contains("not built (no Drive.mem)")) << sim.process().err().toStdString();
    }
}

TEST(DrivesimTool, ReplacesOnlyASymbolicLinkWithItsTerminal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tty"));
    ASSERT_TRUE(writeFile(path, QByteArrayLiteral("keep me")));
    const ProcessResult r = runProgram(kSim, {QStringLiteral("--pty"), path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not a symbolic link")) << r.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArrayLiteral("keep me"));
    f.close();

    const QString link = dir.filePath(QStringLiteral("old-link"));
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(link).constData()), 0);
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--pty"), link}));
    EXPECT_TRUE(QFileInfo(link).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
    sim.process().stop();
}

TEST(DrivesimTool, AClientThatStopsReadingFreezesNobody) {
    // Started on a project, as a user starts it (no --library).
    ProjectDir p;
    ASSERT_TRUE(p.make(true, true));
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {p.pjk, QStringLiteral("--tcp"), QStringLiteral("0")}));
    // The stalled client: a small receive buffer, thousands of requests for
    // 125 registers of the work memory (megabytes of answers), no reads.
    RawClient stalled;
    ASSERT_TRUE(stalled.connect(sim.tcpPort(), 4096));
    Bytes burst;
    for (int i = 0; i < 40000; ++i) {
        const Bytes f = mbap(std::uint16_t(i), readRegs(1, 0x8000, 125));
        burst.insert(burst.end(), f.begin(), f.end());
    }
    std::size_t sent = 0;
    for (int i = 0; i < 200 && sent < burst.size(); ++i) {
        const ssize_t n = stalled.sendNow(Bytes(burst.begin() + long(sent), burst.end()));
        if (n > 0) sent += std::size_t(n);
        else QThread::msleep(2);
    }
    ASSERT_GT(sent, 20000u);
    // Time for the server to work through them as far as it is let.
    QThread::msleep(300);

    // A second client polls and is answered at once, every time.
    RawClient poller;
    ASSERT_TRUE(poller.connect(sim.tcpPort()));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(poller.send(mbap(std::uint16_t(i), readRegs(1, 0x4000, 2))));
        const Bytes a = poller.read(13, 1000);
        ASSERT_EQ(a.size(), 13u) << "poll " << i;
        EXPECT_EQ(a[9] << 8 | a[10], 1000);
    }
    // A third connects while the first is stuck, and the stop is served too.
    RawClient late;
    ASSERT_TRUE(late.connect(sim.tcpPort()));
    ASSERT_TRUE(late.send(mbap(7, readRegs(1, 0x4001, 1))));
    EXPECT_EQ(late.read(11, 1000).size(), 11u);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.process().stop(2000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
}

TEST(DrivesimTool, ModbusTcpHeadersAreCheckedAndUnits0AndFFAreTheDrive) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--tcp"), QStringLiteral("0")}));
    {
        // Unit 0xFF, the common client default, reaches the drive; the answer keeps it.
        RawClient c;
        ASSERT_TRUE(c.connect(sim.tcpPort()));
        ASSERT_TRUE(c.send(mbap(0x1234, readRegs(0xFF, 0x4000, 1))));
        EXPECT_EQ(c.read(11), (Bytes{0x12, 0x34, 0, 0, 0, 5, 0xFF, 0x03, 2, 0x03, 0xE8}));
        // So does unit 0: on Modbus TCP the server is its IP address, and the
        // program's identification over TCP takes the unit of the answer (0)
        // as the drive's address for every later request.
        ASSERT_TRUE(c.send(mbap(0x1235, readRegs(0x00, 0x4000, 1))));
        EXPECT_EQ(c.read(11, 2000), (Bytes{0x12, 0x35, 0, 0, 0, 5, 0x00, 0x03, 2, 0x03, 0xE8}));
        // A length field of 254: no request of the drive is that long, and it says so.
        Bytes pdu = {1, 0x10, 0x40, 0x00, 0x00, 0x7C, 0xF8};
        pdu.resize(254, 0);
        ASSERT_TRUE(c.send(mbap(2, pdu)));
        EXPECT_EQ(c.read(9), (Bytes{0, 2, 0, 0, 0, 3, 1, 0x90, 0x03}));
    }
    for (const Bytes& bad : {mbap(3, readRegs(1, 0x4000, 1), 1), Bytes{0, 4, 0, 0, 0, 0, 1, 3},
                             Bytes{0, 5, 0, 0, 0x01, 0x00, 1, 3}}) {
        // Another protocol, a length of 0 or above 254: closed, not answered.
        RawClient c;
        ASSERT_TRUE(c.connect(sim.tcpPort()));
        ASSERT_TRUE(c.send(bad));
        EXPECT_TRUE(c.read(1, 2000).empty());
        EXPECT_TRUE(c.closedByPeer());
    }
    sim.process().stop();
}

TEST(DrivesimTool, RtuOverTcpRequestSplitByAPauseIsAnswered) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--rtu-tcp"), QStringLiteral("0")}));
    RawClient c;
    ASSERT_TRUE(c.connect(sim.rtuPort()));
    const Bytes req = crc(readRegs(1, 0x4001, 1));
    ASSERT_TRUE(c.send(Bytes(req.begin(), req.begin() + 3)));
    QThread::msleep(150);  // far beyond the 20 ms that end a frame of unknown length
    ASSERT_TRUE(c.send(Bytes(req.begin() + 3, req.end())));
    EXPECT_EQ(c.read(7), crc(Bytes{1, 0x03, 2, 0x07, 0xD0}));
    sim.process().stop();
}

// On its terminal the simulator resynchronises as a drive on a line does: a
// silence ends a frame, and a request behind a fragment is found.
TEST(DrivesimTool, TerminalRequestAfterAFragmentIsAnswered) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty"));
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--pty"), link}));
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    const Bytes req = crc(readRegs(1, 0x4001, 1));
    const Bytes answer = crc(Bytes{1, 0x03, 2, 0x07, 0xD0});
    auto exchange = [&](const Bytes& first, int pauseMs, const Bytes& then) {
        EXPECT_EQ(::write(fd, first.data(), first.size()), ssize_t(first.size()));
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        EXPECT_EQ(::write(fd, then.data(), then.size()), ssize_t(then.size()));
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (got.size() < answer.size() && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            std::uint8_t b[64];
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0) got.insert(got.end(), b, b + n);
        }
        return got;
    };
    const Bytes fragment(req.begin(), req.begin() + 4);
    // Four bytes of a request, 50 ms of silence, then the whole request.
    EXPECT_EQ(exchange(fragment, 50, req), answer);
    // The same without the silence: the request behind the fragment.
    EXPECT_EQ(exchange(fragment, 0, req), answer);
    // A frame whose CRC fails goes, the request after it is answered.
    Bytes damaged = req;
    damaged[5] ^= 0x01;
    EXPECT_EQ(exchange(damaged, 0, req), answer);
    ::close(fd);
    sim.process().stop();
}

TEST(DrivesimTool, SetpointWritesOutsideTheLimitsGetException3) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--tcp"), QStringLiteral("0")}));
    RawClient c;
    ASSERT_TRUE(c.connect(sim.tcpPort()));
    // The built-in image's setpoints are int16 values within -20000..20000.
    struct Case {
        std::uint16_t value;
        bool taken;
    };
    for (const Case k : {Case{20000, true}, Case{20001, false}, Case{std::uint16_t(-20000), true},
                         Case{std::uint16_t(-20001), false}, Case{0x8000, false}}) {
        ASSERT_TRUE(c.send(mbap(1, {1, 0x06, 0x40, 0x02, std::uint8_t(k.value >> 8), std::uint8_t(k.value)})));
        const Bytes a = c.read(k.taken ? 12 : 9);
        if (k.taken) EXPECT_EQ(a[7], 0x06) << k.value;
        else EXPECT_EQ(a, (Bytes{0, 1, 0, 0, 0, 3, 1, 0x86, 0x03})) << k.value;
    }
    // Function 16 refuses the whole write when one value is out.
    ASSERT_TRUE(c.send(mbap(2, {1, 0x10, 0x40, 0x03, 0, 2, 4, 0x00, 0x05, 0x7F, 0xFF})));
    EXPECT_EQ(c.read(9), (Bytes{0, 2, 0, 0, 0, 3, 1, 0x90, 0x03}));
    ASSERT_TRUE(c.send(mbap(3, readRegs(1, 0x4002, 2))));
    EXPECT_EQ(c.read(13), (Bytes{0, 3, 0, 0, 0, 7, 1, 3, 4, 0xB1, 0xE0, 0x0F, 0xA0}));  // -20000, 4000 kept
    sim.process().stop();
}

// --base-file: the drive's base table (file 14) is what the file says before
// every request, as a panel or another master would change it; a damaged
// file is named on stderr and leaves the table as it was.
TEST(DrivesimTool, TheBaseFileIsTheDrivesBaseTableBeforeEveryRequest) {
    Drivesim sim;
    const QString bases = sim.process().tempPath(QStringLiteral("bases.txt"));
    const auto writeBases = [&](const QByteArray& text) {
        QFile f(bases);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    writeBases("1000 200 300 400 500\n600,700,800,900,1000\n1100 1200 1300 1400 1500\n");
    ASSERT_TRUE(sim.start(kSim, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--base-file"), bases}));
    RawClient c;
    ASSERT_TRUE(c.connect(sim.tcpPort()));
    // Bases 1 and 2 from file 14, word offset 1: 0x68, file, offset (4), count.
    std::uint16_t tid = 0;
    const auto firstTwo = [&] {
        ++tid;
        EXPECT_TRUE(c.send(mbap(tid, {1, 0x68, 14, 0, 0, 0, 1, 2})));
        // MBAP (6), unit, function, file, offset (4), byte count, then the data.
        const Bytes a = c.read(6 + 8 + 4);
        return a.size() == 18 ? Bytes(a.begin() + 14, a.end()) : a;
    };
    EXPECT_EQ(firstTwo(), (Bytes{0x03, 0xE8, 0x00, 0xC8}));  // 1000, 200
    writeBases("100 2000 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500");
    EXPECT_EQ(firstTwo(), (Bytes{0x00, 0x64, 0x07, 0xD0}));  // 100, 2000
    for (const QByteArray& bad : {QByteArray("100 200"), QByteArray("100 x 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500"),
                                  QByteArray("70000 200 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500")}) {
        SCOPED_TRACE(bad.toStdString());
        writeBases(bad);
        EXPECT_EQ(firstTwo(), (Bytes{0x00, 0x64, 0x07, 0xD0}));
    }
    sim.process().stop();
    const QByteArray err = sim.process().err();
    EXPECT_TRUE(err.contains("not taken: 2 values, 15 wanted")) << err.toStdString();
    EXPECT_TRUE(err.contains("\"x\" is not a base value")) << err.toStdString();
    EXPECT_TRUE(err.contains("\"70000\" is not a base value")) << err.toStdString();
}

}  // namespace
}  // namespace movra::test

#endif
