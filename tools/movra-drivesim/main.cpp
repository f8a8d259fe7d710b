// movra-drivesim: serves a project's firmware plug-in as a drive on loopback,
// over Modbus TCP and over Modbus RTU frames on TCP.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/plugin_loader.h"
#include "core/build_stamp.h"
#include "core/project_file.h"
#include "demo_image.h"
#include "drive_server.h"
#include "firmware_cycle.h"
#include "platform/dialogs.h"
#include "platform/file_access.h"
#include "platform/main_sink.h"
#include "platform/modbus_crc.h"
#include "platform/strict_field.h"

using namespace movra;
using namespace movra::drivesim;

namespace {

// Set by the SIGINT and SIGTERM handlers and polled by `server.run`. It is atomic so that the
// handler's write is seen by the loop.
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
// --faults-on-signal: SIGUSR1 turns the fault switches on, SIGUSR2 off.
std::atomic<bool> g_faultsOn{true};
// Given to `Faults.active` only with --faults-on-signal; without that option the pointer stays
// null and the faults are always on.
void onFaultsOn(int) { g_faultsOn = true; }
void onFaultsOff(int) { g_faultsOn = false; }

const char* kHelp =
    "Usage: movra-drivesim [PROJECT.pjk] [options]\n"
    "Serves the project's firmware library as a drive on 127.0.0.1.\n"
    "\n"
    "  --tcp PORT          Modbus TCP on PORT (0 picks a free port)\n"
    "  --rtu-tcp PORT      Modbus RTU frames over TCP on PORT (0 picks a free port)\n"
    "  --pty PATH          Modbus RTU on a pseudo-terminal, PATH a link to its device\n"
    "  --library PATH      firmware library (default: the project's library member,\n"
    "                      else the simulated firmware of this build)\n"
    "  --image PATH        firmware image (default: <project>.mem or <project>_TMS.mem\n"
    "                      when the project was built, else a small built-in image\n"
    "                      with 8 setpoints)\n"
    "  --unit N            unit address of the drive (default 1)\n"
    "  --port-file PATH    write \"tcp PORT\" and \"rtu-tcp PORT\" lines once listening\n"
    "  --check-outputs     check that the project's build outputs are of one build\n"
    "                      (its stamp <project>.built) and exit: 0 when they are\n"
    "                      (or the project was built before stamps), 3 when not\n"
    "  --cycle MS          run the image's function table every MS milliseconds, as\n"
    "                      the drive's firmware does (default 10; 0: never, the\n"
    "                      values stay as Init left them)\n"
    "Faults:\n"
    "  --silence           never answer\n"
    "  --split             send every answer in two pieces (--split-pause MS, default 50)\n"
    "  --bad-crc           RTU answers carry a wrong CRC\n"
    "  --short             answers end two bytes early, framed (CRC, length) as whole\n"
    "  --exception FN:CODE answer function FN (hex, or *) with exception CODE (hex)\n"
    "  --delay MS          wait MS before every answer\n"
    "  --repeat MS         send every answer a second time MS after it\n"
    "  --faults-on-signal  the fault switches above start off; SIGUSR1 turns them\n"
    "                      on, SIGUSR2 off again\n"
    "Drive state from outside:\n"
    "  --base-file PATH    the drive's 15 base values (its file 14), decimal, separated\n"
    "                      by blanks, commas or lines: read at start and again before\n"
    "                      every request, so rewriting it changes the bases as the\n"
    "                      drive's panel or another master would; a missing file\n"
    "                      leaves the bases as they are, a damaged one is named on\n"
    "                      stderr and leaves them too\n"
    "  --help              this text\n"
    "Registers: 0x4000 + i is parameter i of the image (setpoints first, then\n"
    "current values); below 0x4000, group * 128 + number in group; a 32-bit value\n"
    "takes two registers, low word first. Example: mbpoll -m tcp -p PORT -a 1\n"
    "-r 16385 -c 8 -1 127.0.0.1 reads the first 8 setpoints (mbpoll counts from 1).\n";

// Returns 2, the exit code for a bad command line, so `main` can return its result directly.
int usage(const char* error) {
    std::fprintf(stderr, "movra-drivesim: %s\n\n%s", error, kHelp);
    return 2;
}

// Accepts only a whole decimal string with no overflow that lies in [lo, hi]. Example: "80x", ""
// and "99999" for a port are all refused.
bool toInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return errno == 0 && end && *end == '\0' && end != s && out >= lo && out <= hi;
}

// FN:CODE of --exception: FN a hexadecimal function code or "*", CODE 1..FF hexadecimal.
bool exceptionSwitchValid(const std::string& v) {
    const auto colon = v.find(':');
    // There must be text on both sides of the colon: ":5" and "3:" are refused.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= v.size()) return false;
    auto hex = [](const std::string& t, unsigned long lo, unsigned long hi) {
        char* end = nullptr;
        errno = 0;
        const unsigned long n = std::strtoul(t.c_str(), &end, 16);
        // strtoul would take a leading sign (a minus wraps to a huge value), so a sign is refused
        // outright; an empty part is refused too.
        return errno == 0 && end && *end == '\0' && !t.empty() && t[0] != '-' && t[0] != '+' && n >= lo && n <= hi;
    };
    const std::string fn = v.substr(0, colon), code = v.substr(colon + 1);
    // Example: "3:2" and "*:4" pass, "80:1" fails because FN is above 0x7F, and "3:0" fails
    // because CODE must be at least 1.
    return (fn == "*" || hex(fn, 0, 0x7F)) && hex(code, 1, 0xFF);
}

void note(const QString& text) { std::fprintf(stderr, "movra-drivesim: %s\n", qPrintable(text)); }

// The 15 bases of a base file: decimal 0..65535 each, separated by blanks,
// commas or line ends; anything else, or another count, is refused.
bool parseBaseFile(const QByteArray& bytes, std::vector<std::uint16_t>& bases, QString& why) {
    bases.clear();
    QByteArray t = bytes;
    t.replace(',', ' ');
    // Commas become blanks, and `simplified()` folds runs of blanks and line ends into single
    // spaces, so "1,2\n3" yields the words 1, 2 and 3. An empty file yields one empty word, which
    // is skipped, and is then refused by the count check.
    for (const QByteArray& word : t.simplified().split(' ')) {
        if (word.isEmpty()) continue;
        std::int64_t v = 0;
        if (parseField(QString::fromLatin1(word), kFieldU16, v) != FieldFault::None) {
            why = QStringLiteral("\"%1\" is not a base value 0..65535").arg(QString::fromLatin1(word));
            return false;
        }
        bases.push_back(std::uint16_t(v));
    }
    // The count is checked only after every word has parsed, so a bad word is named before a wrong
    // count is.
    if (bases.size() != 15) {
        why = QStringLiteral("%1 values, 15 wanted").arg(bases.size());
        return false;
    }
    return true;
}

// Keeps the drive's base table (file 14, word 0 unused, bases 1..15 high
// byte first) as the base file says, through the firmware's own file write.
class BaseFileWatch {
public:
    explicit BaseFileWatch(QString path, std::uint8_t unit) : path_(std::move(path)), unit_(unit) {}
    // Called once at start and again before every request. Re-reading is cheap because the file is
    // capped at 4096 bytes and unchanged content returns early.
    void apply() {
        if (path_.isEmpty()) return;
        QByteArray bytes;
        QString why;
        const ReadOutcome o = movra::readUserFile(path_, bytes, &why, 4096);
        // An absent file leaves the bases as they are. Identical content is not sent again.
        if (o == ReadOutcome::Absent || (o == ReadOutcome::Read && bytes == applied_)) return;
        // Stored even when the content fails below, so a damaged file is named once rather than at
        // every request, until it changes.
        applied_ = bytes;
        std::vector<std::uint16_t> bases;
        if (o != ReadOutcome::Read || !parseBaseFile(bytes, bases, why)) {
            note(QStringLiteral("base file %1 not taken: %2").arg(path_, why));
            return;
        }
        // An RTU request of function 0x69 to file 14. Byte 7 holds the count 15, which sets the
        // frame's length: 10 + 2 * 15 = 40 bytes, that is, 38 bytes of data and 2 of CRC.
        std::uint8_t f[256] = {unit_, 0x69, 14, 0, 0, 0, 1, 15};
        for (int i = 0; i < 15; ++i) {
            // High byte first: base 1000 becomes 0x03, 0xE8.
            f[8 + 2 * i] = std::uint8_t(bases[std::size_t(i)] >> 8);
            f[9 + 2 * i] = std::uint8_t(bases[std::size_t(i)] & 0xFF);
        }
        // The CRC covers bytes 0 to 37 and fills bytes 38 and 39.
        appendModbusCRC(f, 38);
        QString error;
        const int n = pluginExchange(f, 40, unit_, &error);
        // The firmware accepted the bases when the answer has at least 3 bytes and keeps function
        // 0x69. An exception answer carries 0xE9 and counts as refused.
        if (n < 3 || f[1] != 0x69) note(QStringLiteral("base file %1 not taken by the firmware %2").arg(path_, error));
        else note(QStringLiteral("bases from %1 taken").arg(path_));
    }

private:
    QString path_;
    std::uint8_t unit_;
    QByteArray applied_;
};

}  // namespace

// The order is: parse options, check the build outputs, pick the library and the image, load and
// initialise the plug-in, build the cycle and the server, listen, write the port file, install the
// signal handlers, serve, and release.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString project, library, imagePath, portFile, ptyPath, baseFile;
    // -1 means the listener was not asked for; 0 asks the system for a free port.
    long tcpPort = -1, rtuPort = -1, unit = 1, cycleMs = 10;
    Faults faults;
    std::string exceptionSwitch;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // It exits the process directly, because a lambda cannot return from `main`.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                usage((std::string(what) + " needs a value").c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        long v = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--tcp") {
            if (!toInt(value("--tcp"), 0, 65535, tcpPort)) return usage("bad --tcp port");
        } else if (a == "--rtu-tcp") {
            if (!toInt(value("--rtu-tcp"), 0, 65535, rtuPort)) return usage("bad --rtu-tcp port");
        } else if (a == "--pty") {
            ptyPath = QString::fromLocal8Bit(value("--pty"));
        } else if (a == "--library") {
            library = QString::fromLocal8Bit(value("--library"));
        } else if (a == "--image") {
            imagePath = QString::fromLocal8Bit(value("--image"));
        } else if (a == "--unit") {
            if (!toInt(value("--unit"), 1, 247, unit)) return usage("bad --unit");
        } else if (a == "--cycle") {
            if (!toInt(value("--cycle"), 0, 60000, cycleMs)) return usage("bad --cycle");
        } else if (a == "--port-file") {
            portFile = QString::fromLocal8Bit(value("--port-file"));
        } else if (a == "--base-file") {
            baseFile = QString::fromLocal8Bit(value("--base-file"));
        } else if (a == "--check-outputs") {
            checkOnly = true;
        } else if (a == "--silence") {
            faults.silence = true;
        } else if (a == "--split") {
            faults.split = true;
        } else if (a == "--split-pause") {
            if (!toInt(value("--split-pause"), 0, 60000, v)) return usage("bad --split-pause");
            faults.splitPauseMs = int(v);
        } else if (a == "--short") {
            faults.shortAnswer = true;
        } else if (a == "--bad-crc") {
            faults.badCrc = true;
        } else if (a == "--delay") {
            if (!toInt(value("--delay"), 0, 600000, v)) return usage("bad --delay");
            faults.delayMs = int(v);
        } else if (a == "--repeat") {
            if (!toInt(value("--repeat"), 0, 600000, v)) return usage("bad --repeat");
            faults.repeatMs = int(v);
        } else if (a == "--faults-on-signal") {
            // With this option the faults start off until SIGUSR1 arrives.
            g_faultsOn = false;
            faults.active = &g_faultsOn;
        } else if (a == "--exception") {
            // The firmware's own switch answers with the exception.
            const char* v = value("--exception");
            if (!exceptionSwitchValid(v)) return usage("bad --exception (FN:CODE, hexadecimal, FN may be *)");
            exceptionSwitch = v;
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (project.isEmpty()) {
            // The first argument that is not an option is the project; a second one is refused.
            project = QString::fromLocal8Bit(argv[i]);
        } else {
            return usage("more than one project");
        }
    }
    if (checkOnly && project.isEmpty()) return usage("--check-outputs needs a project");
    // --check-outputs alone needs no listener; serving needs at least one.
    if (!checkOnly && tcpPort < 0 && rtuPort < 0 && ptyPath.isEmpty()) return usage("give --tcp, --rtu-tcp or --pty");
    // The image and the headers of two builds are never served as one
    // project: a build cut short between its renames is refused, named.
    if (!project.isEmpty()) {
        const BuildSetState set = checkBuildOutputs(QFileInfo(project).absoluteFilePath());
        // Outputs from two builds stop the program: exit 3 under --check-outputs, 1 otherwise.
        if (set.kind == BuildSetState::Mixed) {
            note(set.text);
            return checkOnly ? 3 : 1;
        }
        if (checkOnly) {
            note(set.kind == BuildSetState::Whole ? QStringLiteral("the build outputs are of one build")
                                                  : QStringLiteral("the project has no build stamp"));
            return 0;
        }
    }

    // The project is read as the program reads it: its library member (the
    // first .so or .dll line) and the image the build writes beside it.
    QString projectLibrary;
    if (!project.isEmpty()) {
        project = QFileInfo(project).absoluteFilePath();
        QStringList lines;
        QString error;
        if (!QFileInfo(project).isFile() || !loadProjectLines(project, lines, &error)) {
            note(QStringLiteral("cannot read the project %1%2").arg(project, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
            return 1;
        }
        // Negative when the project names no library member; `projectLibrary` then stays empty.
        const int member = IndexOfLibraryMember(lines);
        if (member >= 0) projectLibrary = GetFullFileName(project, lines.at(member).trimmed());
    }
    if (!library.isEmpty()) {
        // Named by the user: it must be there.
        if (!QFileInfo(library).isFile()) {
            note(QStringLiteral("firmware library %1 not found").arg(library));
            return 1;
        }
    } else if (!projectLibrary.isEmpty() && QFileInfo(projectLibrary).isFile()) {
        library = projectLibrary;
    } else {
#ifdef MOVRA_SIMFW_DEFAULT
        library = QStringLiteral(MOVRA_SIMFW_DEFAULT);
        if (!projectLibrary.isEmpty())
            note(QStringLiteral("the project's library %1 not found, serving the simulated firmware").arg(projectLibrary));
        else if (!project.isEmpty())
            note(QStringLiteral("the project names no firmware library, serving the simulated firmware"));
#endif
    }
    if (library.isEmpty()) return usage("no firmware library");

    std::vector<std::uint8_t> image;
    if (!imagePath.isEmpty() && !QFileInfo(imagePath).isFile()) {
        note(QStringLiteral("firmware image %1 not found").arg(imagePath));
        return 1;
    }
    // An image is looked for only when none was named. <project>.mem is preferred to
    // <project>_TMS.mem, and with neither present the built-in image is served.
    if (imagePath.isEmpty() && !project.isEmpty()) {
        const QString mem = changeFileExt(project, QStringLiteral(".mem"));
        const QString tms = changeFileExt(project, QStringLiteral("_TMS.mem"));
        if (QFileInfo(mem).isFile()) imagePath = mem;
        else if (QFileInfo(tms).isFile()) imagePath = tms;
        else note(QStringLiteral("the project is not built (no %1), serving the built-in image with 8 setpoints")
                      .arg(QFileInfo(mem).fileName()));
    }
    if (!imagePath.isEmpty()) {
        QByteArray b;
        QString why;
        if (movra::readUserFile(imagePath, b, &why) != movra::ReadOutcome::Read) {
            note(QStringLiteral("cannot read %1 %2").arg(imagePath, why));
            return 1;
        }
        image.assign(b.begin(), b.end());
    } else {
        image = demoImage();
    }
    bool adr32 = false;
    std::uint32_t workBytes = 0, bitBytes = 0;
    // The header decides the address form and the work-memory layout. A file that is neither form
    // is refused before any library is loaded.
    if (!imageLayout(image, adr32, workBytes, bitBytes)) {
        std::fprintf(stderr, "movra-drivesim: %s is not a firmware image\n", qPrintable(imagePath));
        return 1;
    }
    // Never smaller than 2 bytes, so a header that names 0 still yields a real buffer for
    // `data()`.
    std::vector<std::uint8_t> workMem(std::max<std::uint32_t>(workBytes, 2), 0);

    // Messages of the loader go to stderr, and so do the firmware's warnings
    // (the loader's log lines); a stopped function table is not told again at
    // every cycle.
    const FirmwareCycle* cycle = nullptr;
    ScriptedDialogs dialogs;
    // `cycle` is captured by reference and stays null until the function table exists, so every
    // message during loading and Init is printed.
    dialogs.onRecord = [&cycle](const DialogRecord& r) {
        if (!cycle || !cycle->quiet()) std::fprintf(stderr, "movra-drivesim: %s\n", qPrintable(r.text));
    };
    setDialogs(&dialogs);
    RecordingSink sink;
    sink.onLogLine = [](const QString& line) { std::fprintf(stderr, "movra-drivesim: %s\n", qPrintable(line)); };
    setMainSink(&sink);
    // Images in the 32-bit form load through the Adr32 entry. A load failure has already been
    // reported through the dialogs and sink set above.
    if (!(adr32 ? LoadDllIFaceAdr32(library) : LoadDllIFace(library))) return 1;
    PluginProject pp;
    pp.adr32 = adr32;
    // Without a project, a path in the current directory stands as the project's path.
    pp.projectPath = project.isEmpty() ? QDir::current().filePath(QStringLiteral("drivesim.pjk")) : project;
    pp.workMem = workMem.data();
    // The word variables begin `bitBytes` into the work memory, as the image header lays it out.
    pp.workMemWords = workMem.data() + bitBytes;
    pp.imageHeader = image.data();
    InitOpisPrmDll(QString(), pp);
    // A failed Init releases the library before exiting, so it is not left loaded.
    if (!pluginState().DllInitOK) {
        ReleaseDllIFace(PluginRelease::Reset);
        return 1;
    }
    // Built only after Init, because it copies `pp` and reads the table's start and count from the
    // image header.
    FirmwareCycle firmwareCycle(pp, std::uint32_t(image.size()), [](const QString& text) { note(text); });
    cycle = &firmwareCycle;

    BaseFileWatch bases(baseFile, static_cast<std::uint8_t>(unit));
    // Applied once before any listener opens, so the first request already sees the file's bases.
    bases.apply();
    DriveServer server(
        [unit, exceptionSwitch, faults, &bases](std::uint8_t* buf, std::uint8_t len) {
            // The bases as the base file holds them now, before the request sees them.
            bases.apply();
            // The firmware reads its exception switch at every request: it is
            // there only while the faults are on.
            if (!exceptionSwitch.empty() && faults.on()) setenv("MOVRA_SIMFW_EXCEPTION", exceptionSwitch.c_str(), 1);
            else unsetenv("MOVRA_SIMFW_EXCEPTION");
            QString error;
            const int n = pluginExchange(buf, len, static_cast<std::uint8_t>(unit), &error);
            if (n < 0 && !error.isEmpty()) std::fprintf(stderr, "movra-drivesim: %s\n", qPrintable(error));
            return n < 0 ? 0 : n;
        },
        static_cast<std::uint8_t>(unit), faults);
    // No cycle runs when --cycle is 0 or when the image holds no table; the values then stay as
    // Init left them.
    if (cycleMs > 0 && firmwareCycle.blocks() > 0) {
        server.setCycle(int(cycleMs), [&firmwareCycle] { firmwareCycle.pass(); });
        note(QStringLiteral("runs the function table (%1 blocks) every %2 ms").arg(firmwareCycle.blocks()).arg(cycleMs));
    }
    std::string error;
    // One error string serves all three listeners; each failure is reported and ends the program
    // with 1.
    if (tcpPort >= 0 && !server.listenModbusTcp(static_cast<std::uint16_t>(tcpPort), error)) {
        std::fprintf(stderr, "movra-drivesim: Modbus TCP port %ld: %s\n", tcpPort, error.c_str());
        return 1;
    }
    if (rtuPort >= 0 && !server.listenRtuOverTcp(static_cast<std::uint16_t>(rtuPort), error)) {
        std::fprintf(stderr, "movra-drivesim: RTU over TCP port %ld: %s\n", rtuPort, error.c_str());
        return 1;
    }
    if (!ptyPath.isEmpty() && !server.servePseudoTerminal(ptyPath.toStdString(), error)) {
        std::fprintf(stderr, "movra-drivesim: pseudo-terminal %s: %s\n", qPrintable(ptyPath), error.c_str());
        return 1;
    }
    QByteArray ports;
    // The chosen ports are printed on stdout and gathered into the port-file text; with port 0
    // they are the ports the system picked.
    if (tcpPort >= 0) {
        std::printf("Modbus TCP on 127.0.0.1:%u\n", server.modbusTcpPort());
        ports += "tcp " + QByteArray::number(server.modbusTcpPort()) + "\n";
    }
    if (rtuPort >= 0) {
        std::printf("Modbus RTU over TCP on 127.0.0.1:%u\n", server.rtuOverTcpPort());
        ports += "rtu-tcp " + QByteArray::number(server.rtuOverTcpPort()) + "\n";
    }
    if (!ptyPath.isEmpty()) {
        std::printf("Modbus RTU on %s\n", qPrintable(ptyPath));
        ports += "pty " + ptyPath.toLocal8Bit() + "\n";
    }
    std::fflush(stdout);
    if (!portFile.isEmpty()) {
        // Written whole under a temporary name, so a reader never sees half of it.
        QString why;
        // A port file that cannot be written ends the program before it serves, so a reader never
        // waits on ports that are never announced.
        if (!movra::replaceFileBytes(portFile, ports, &why, false)) {
            std::fprintf(stderr, "movra-drivesim: cannot write %s: %s\n", qPrintable(portFile), qPrintable(why));
            return 1;
        }
    }

    // The handlers are installed only once everything is listening. A signal before this point
    // ends the process by default.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onFaultsOn);
    std::signal(SIGUSR2, onFaultsOff);
    server.run(g_stop);
    // Cleared first, so messages during the release are printed whatever the table's quiet state.
    cycle = nullptr;
    ReleaseDllIFace(PluginRelease::Reset);
    // The dialogs and sink are detached before the local objects they point to go out of scope.
    setDialogs(nullptr);
    setMainSink(nullptr);
    return 0;
}
