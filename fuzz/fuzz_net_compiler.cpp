// The net compiler on a fuzzed netlist, against the simulated firmware's
// function table. The plug-in comes from a normal build: MOVRA_SIMFW names it,
// else <source>/build/plugin/movra_simfw.so. Only netlists the reader accepts
// reach the compiler.
#include "fuzz_support.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include "build/component_model.h"
#include "build/func_order.h"
#include "build/net_compiler.h"
#include "build/netlist_reader.h"
#include "build/plugin_loader.h"
#include "core/project_file.h"
#include "core/project_model.h"

using namespace movra;

namespace {

const TRIFaceGUI* plugin() {
    static const TRIFaceGUI* iface = [] {
        QString path = qEnvironmentVariable("MOVRA_SIMFW");
        if (path.isEmpty()) path = QStringLiteral(MOVRA_SOURCE_DIR "/build/plugin/movra_simfw.so");
        if (!QFileInfo::exists(path) || !LoadDllIFace(path)) {
            std::fprintf(stderr, "cannot load the simulated firmware %s (set MOVRA_SIMFW)\n", qPrintable(path));
            std::exit(2);
        }
        return loadedIFace();
    }();
    return iface;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const TRIFaceGUI* iface = plugin();
    fuzz::clearRecords();
    resetNetlist();
    resetNetCompiler();
    resetFuncOrder();
    model().reset();
    netCompilerHooks().resetProject = [](bool) { return true; };
    const bool adr32 = size % 2;
    model().ProjectNastr.CodAdrShbln = adr32;
    const QString path = fuzz::writeScratch(QStringLiteral("drive.net"), fuzz::bytesOf(data, size));
    if (ReadNetList(path)) compileNets(adr32, iface, fuzz::scratchDir() + QStringLiteral("/Drive.pjk"), 0);
    resetNetlist();
    resetNetCompiler();
    resetFuncOrder();
    return 0;
}
