// ReadNetList on arbitrary file contents; an odd input length reads it with
// 32-bit addresses. Afterwards every table the reader filled is walked, so a
// record left half-made shows up here and not in a later stage.
#include "fuzz_support.h"

#include "build/component_model.h"
#include "build/netlist_reader.h"
#include "core/project_model.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    fuzz::clearRecords();
    resetNetlist();
    model().reset();
    model().ProjectNastr.CodAdrShbln = size % 2;
    const QString path = fuzz::writeScratch(QStringLiteral("input.net"), fuzz::bytesOf(data, size));
    if (ReadNetList(path)) {
        const NetlistTables& t = netlist();
        qsizetype chars = 0;
        for (const OpisComponent_type& c : t.TblOpisComponentAll) {
            chars += c.compInst.size() + c.originalName.size() + c.compValue.size() + c.PrmOpis.size();
            for (const QString& a : c.ListAttr) chars += a.size();
        }
        for (const auto& n : t.TblNetVar16) chars += n.NameNet.size();
        for (const auto& n : t.TblNetVar32) chars += n.NameNet.size();
        FUZZ_CHECK(chars >= 0);
    }
    resetNetlist();
    return 0;
}
