#pragma once
// The netlist reader: fills the component table, the net-variable table of the
// project's address width and the journal-group and trend blocks from the
// schematic editor's netlist (CP1251).
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace movra {

class FieldReport;

// Reads the netlist at `path`. True only when every step passed; every
// refusal is reported by a message box. *refusalNamesFile (when given) tells
// whether that box named the file (a missing file, the encoding, a file with
// no schematic, and every fault of a line or a component do; a bad MB
// numbering, a second BASE16 and a fault of the journal trends do not).
// Progress goes to the progress panel.
bool ReadNetList(const QString& path, bool* refusalNamesFile = nullptr);

// Sets the firmware identity (VendorName, ProductCode, VerNumber,
// VerSubNumber, VerDigits) from the attribute components (kind ATR), after
// setting the defaults. False when a version number does not parse, noted in
// `damage` when given; the values set before that stay.
bool ReadProducerAttr(FieldReport* damage = nullptr);

// Whether the build reads attribute `name` (as the netlist spells it) of a
// component of kind `k`. A kind whose attributes the build does not list
// (function blocks, attribute components, constants) may carry any: true.
bool buildReadsAttribute(std::uint8_t k, QStringView name);
// The attributes the build reads of kind `k`, for a message; empty: any.
QStringList attributesBuildReads(std::uint8_t k);

}  // namespace movra
