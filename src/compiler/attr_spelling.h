#pragma once
// One spelling of every attribute name the ECO file writes and the build
// reads back. The ECO file writes some names in mixed case ("Base2_Val",
// "Product", "ADR_PassUser"); the schematic editor keeps a name as the file
// or the user typed it, and the build reads the names as the netlist spells
// them ("BASE2_VAL", "PRODUCT", "ADR_PASSUSER"). The netlist reader, the
// application of the ECO file and its checks all go through this table, so
// a name taken into the schematic in any case is read as the program wrote it.
#include <QString>
#include <QStringView>

namespace movra {

// The netlist spelling of a known attribute name given in any case
// ("Producer" is the netlist's "PRODECER"); `name` unchanged when the program
// neither writes nor reads an attribute of that name (the base texts "Base1",
// the function texts "Func0" keep their own spelling).
QString netlistAttrSpelling(QStringView name);
// The spelling the ECO writer gives a new attribute line: `name` as it
// stands, unless the netlist reader reads the attribute under a name that
// differs by more than case ("Producer" is written "PRODECER"), so the line
// the schematic takes in is the attribute the build reads.
QString ecoWriterSpelling(QStringView name);
// True when the program writes or reads attributes named so (in any case).
bool isKnownAttrName(QStringView name);

}  // namespace movra
