// ReadNetList on arbitrary file contents; an odd input length reads it with
// 32-bit addresses. What the reader filled must not depend on the line ends
// (the same text with CR LF reads the same) nor on what an earlier read left.
#include "fuzz_support.h"

#include <QDataStream>
#include <QIODevice>

#include "compiler/component_model.h"
#include "compiler/netlist_reader.h"
#include "core/project_model.h"

using namespace movra;

namespace {

// Everything the reader fills, in one comparable value.
QByteArray digest() {
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    const NetlistTables& t = netlist();
    for (const OpisComponent_type& c : t.TblOpisComponentAll) {
        d << c.compInst << c.originalName << c.compValue << c.PrmOpis << c.ListAttr.toList() << quint8(c.KindComp);
        for (const ComponentPin& p : c.pins()) d << p.pin << p.type << p.net;
    }
    for (const TOpisJG& g : t.TblOpisJG) {
        d << g.Name << g.Number;
        for (const QString& n : g.PinNet) d << n;
    }
    for (const TOpisJT& j : t.TblOpisJT) {
        d << j.Name << j.Number;
        for (const QString& n : j.PinNet) d << n;
    }
    for (const auto& n : t.TblNetVar16) d << n.NameNet;
    for (const auto& n : t.TblNetVar32) d << n.NameNet;
    d << t.CountFuncMB << t.VendorName << t.ProductCode << t.VerNumber << t.VerSubNumber << t.VerDigits;
    return out;
}

bool read(const QByteArray& text, bool adr32, QByteArray& tables, QStringList& messages) {
    fuzz::clearRecords();
    resetNetlist();
    model().reset();
    model().ProjectNastr.CodAdrShbln = adr32;
    const bool ok = ReadNetList(fuzz::writeScratch(QStringLiteral("input.net"), text));
    tables = ok ? digest() : QByteArray();
    messages = fuzz::messages();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    const QByteArray text = fuzz::bytesOf(data, size);
    const bool adr32 = size % 2;
    QByteArray tables;
    QStringList messages;
    const bool ok = read(text, adr32, tables, messages);

    if (!text.contains('\r')) {
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        QByteArray tables2;
        QStringList messages2;
        FUZZ_CHECK(read(crlf, adr32, tables2, messages2) == ok);
        FUZZ_CHECK(tables2 == tables);
        FUZZ_CHECK(messages2 == messages);
    }
    resetNetlist();
    return 0;
}
