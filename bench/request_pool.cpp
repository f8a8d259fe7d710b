// Requests per second through the request pool: QueueRequest -> LocalExchange
// -> CompleteRequest, with an in-process echo (the pool's own cost) and with
// the simulated firmware library; and a standard Modbus TCP client (libmodbus)
// reading registers from movra-drivesim over loopback.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "compiler/plugin_loader.h"
#include "demo_image.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "platform/modbus_crc.h"
#include "link/request_pool.h"
#include "platform/main_sink.h"
#include "platform/sync.h"

#ifdef MOVRA_HAVE_LIBMODBUS
#include <modbus.h>
#endif

using namespace movra;

namespace {

// The link state and request pool are reset both on entry and on exit, so a benchmark never
// inherits queued requests. The sink is a member, so it is still alive when the destructor body
// unhooks it.
struct LocalMode {
    NullSink sink;
    LocalMode() {
        resetLinkState();
        resetRequestPool();
        linkState().DebugEnabled = true;
        setMainSink(&sink);
    }
    ~LocalMode() {
        resetRequestPool();
        resetLinkState();
        setMainSink(nullptr);
    }
};

// One requester's round trip: queue, the event is set on return, read, free.
bool roundTrip(const DriveRequest& req, movra::Event& ev) {
    const int slot = QueueRequest(&ev, req.txLen, req.rxExpected, req.bytes(), true, false, 5000, true);
    // A zero slot means the request was not queued.
    if (!slot) return false;
    // A zero timeout does not block here. The exchange has already completed inside QueueRequest.
    ev.wait(Millis(0));
    const PoolAnswer a = ReadAnswer(slot);
    ReleaseRequest(slot);
    // The round trip counts only if the answer has exactly the expected reply length.
    return a.RxLen == req.rxExpected;
}

void BM_PoolLocalEcho(benchmark::State& state) {
    LocalMode mode;
    // Answers a read of n registers with zeros, as fast as the pool lets it.
    setLocalExchangeEntry([](std::uint8_t* buf, std::uint8_t, std::uint8_t addr) {
        // The standard Modbus read frame is address, function, start (2 bytes), count (2 bytes),
        // so buf[5] is the count's low byte. The reply keeps the function byte and returns 3
        // header bytes, 2n data bytes and 2 CRC bytes: n = 100 gives 205.
        const int n = buf[5];
        buf[0] = addr;
        buf[2] = static_cast<std::uint8_t>(2 * n);
        std::memset(buf + 3, 0, static_cast<std::size_t>(2 * n));
        appendModbusCRC(buf, static_cast<std::size_t>(3 + 2 * n));
        return 5 + 2 * n;
    });
    const DriveRequest req = readRegistersRequest(1, 0x4000, static_cast<std::uint8_t>(state.range(0)));
    movra::Event ev;
    for (auto _ : state)
        if (!roundTrip(req, ev)) state.SkipWithError("request failed");
    // One request per iteration makes the items rate read as requests per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolLocalEcho)->Arg(1)->Arg(100);

#ifdef MOVRA_SIMFW_PATH
void BM_PoolLocalSimulatedFirmware(benchmark::State& state) {
    LocalMode mode;
    // The plug-in state is reset before loading and again at the end, so no other benchmark sees
    // the simulated firmware loaded.
    resetPluginState();
    std::vector<std::uint8_t> image = drivesim::demoImage();
    std::vector<std::uint8_t> work(4 + 256, 0);
    QTemporaryDir dir;
    if (!LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH))) {
        state.SkipWithError("cannot load the simulated firmware");
        return;
    }
    PluginProject p;
    p.projectPath = dir.filePath(QStringLiteral("Bench.pjk"));
    p.workMem = work.data();
    p.workMemWords = work.data() + 4;
    p.imageHeader = image.data();
    InitOpisPrmDll(QString(), p);
    const DriveRequest req = readRegistersRequest(1, 0x4000, 8);  // the first 8 setpoints
    movra::Event ev;
    for (auto _ : state)
        if (!roundTrip(req, ev)) state.SkipWithError("request failed");
    state.SetItemsProcessed(state.iterations());
    resetPluginState();
}
BENCHMARK(BM_PoolLocalSimulatedFirmware);
#endif

#if defined(MOVRA_HAVE_LIBMODBUS) && defined(MOVRA_DRIVESIM_PATH)
// movra-drivesim as a child process on a free loopback port.
class DriveSim {
public:
    // In the child, stdout goes to /dev/null before exec. _exit(127) is reached only if execl
    // fails. The parent polls the port file every 10 ms, up to 200 times, and port_ stays 0 if no
    // port appears.
    explicit DriveSim(const char* mode) {
        const QString portFile = dir_.filePath(QStringLiteral("ports"));
        pid_ = ::fork();
        if (pid_ == 0) {
            if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
            const QByteArray pf = portFile.toLocal8Bit();
            ::execl(MOVRA_DRIVESIM_PATH, MOVRA_DRIVESIM_PATH, mode, "0", "--port-file", pf.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            QFile f(portFile);
            // The port is the second space-separated field. A missing or partly written field
            // reads as 0, which keeps the loop polling.
            if (f.open(QIODevice::ReadOnly)) port_ = f.readAll().split(' ').value(1).trimmed().toInt();
            if (port_ == 0) QThread::msleep(10);
        }
    }
    ~DriveSim() {
        // pid_ stays -1 when fork failed, so no signal is sent. waitpid reaps the child after
        // SIGTERM.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

void BM_DrivesimModbusTcpLibmodbus(benchmark::State& state) {
    DriveSim sim("--tcp");
    if (sim.port() == 0) {
        state.SkipWithError("movra-drivesim did not start");
        return;
    }
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", sim.port());
    if (!ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        if (ctx) modbus_free(ctx);
        return;
    }
    modbus_set_slave(ctx, 1);
    const int count = static_cast<int>(state.range(0));
    // 125 is the largest register count a single Modbus read may ask for.
    std::uint16_t regs[125];
    for (auto _ : state)
        if (modbus_read_registers(ctx, 0x4000, count, regs) != count) state.SkipWithError("read failed");
    state.SetItemsProcessed(state.iterations());
    modbus_close(ctx);
    modbus_free(ctx);
}
// Real time is used because most of each read is spent waiting on the socket and the other
// process, not in this thread's processor time.
BENCHMARK(BM_DrivesimModbusTcpLibmodbus)->Arg(1)->Arg(8)->UseRealTime();
#endif

}  // namespace
