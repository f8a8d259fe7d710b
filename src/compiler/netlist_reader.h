#pragma once
// The netlist reader: fills the component table, the net-variable table of the
// project's address width and the journal-group and trend blocks from the
// schematic editor's netlist (CP1251).
#include <QString>

namespace movra {

class FieldReport;

// Reads the netlist at `path`. True only when every step passed; a missing
// file, a bad MB numbering, a second BASE16 and read errors are reported by
// message boxes; a file without header, components or nets gives false
// without a message. Progress goes to the progress panel.
bool ReadNetList(const QString& path);

// Sets the firmware identity (VendorName, ProductCode, VerNumber,
// VerSubNumber, VerDigits) from the attribute components (kind ATR), after
// setting the defaults. False when a version number does not parse, noted in
// `damage` when given; the values set before that stay.
bool ReadProducerAttr(FieldReport* damage = nullptr);

}  // namespace movra
