// The net compiler on a fuzzed netlist, against the simulated firmware's
// function table, twice: the second compilation must give the same. The plug-in comes from a normal build: MOVRA_SIMFW names it,
// else <source>/build/plugin/movra_simfw.so. Only netlists the reader accepts
// reach the compiler.
#include "fuzz_support.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QList>

#include <cstdio>
#include <cstdlib>

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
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

namespace {

// What one read and compilation leave: the return values, the compiler's
// lists, the typed nets and every message.
QByteArray compileOnce(const QByteArray& text, bool adr32, const TRIFaceGUI* iface) {
    fuzz::clearRecords();
    resetNetlist();
    resetNetCompiler();
    resetFuncOrder();
    model().reset();
    netCompilerHooks().resetProject = [](bool) { return true; };
    model().ProjectNastr.CodAdrShbln = adr32;
    const QString path = fuzz::writeScratch(QStringLiteral("drive.net"), text);
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    const bool read = ReadNetList(path);
    d << read;
    if (read) {
        d << compileNets(adr32, iface, fuzz::scratchDir() + QStringLiteral("/Drive.pjk"), 0);
        const NetCompilerState& c = netCompiler();
        for (const auto* list : {&c.ListFrmComp, &c.ListConstComp, &c.ListNetBit, &c.ListNetFloat, &c.ListNetS32,
                                 &c.ListNetS16, &c.ListTextComp, &c.ListPrmComp, &c.ListFuncComp})
            d << QList<int>(list->begin(), list->end());
        for (const QByteArray& f : c.FormulaCode) d << f;
        for (const auto& n : netlist().TblNetVar16) d << n.NameNet << n.TypeNet;
        for (const auto& n : netlist().TblNetVar32) d << n.NameNet << n.TypeNet;
    }
    d << fuzz::messages();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const TRIFaceGUI* iface = plugin();
    const QByteArray text = fuzz::bytesOf(data, size);
    const bool adr32 = size % 2;
    // A second compilation after the reset gives the same: nothing of the
    // first one leaks into it.
    const QByteArray first = compileOnce(text, adr32, iface);
    FUZZ_CHECK(compileOnce(text, adr32, iface) == first);
    resetNetlist();
    resetNetCompiler();
    resetFuncOrder();
    return 0;
}
