#pragma once
// The references of <project>_SPO.ini: every value that names a parameter
// (by its name, its ID, its group and number) or a journal column, looked up
// in the parameter table the build made from the netlist. A reference is in
// order when each part it gives finds the same one parameter; one that finds
// nothing, or whose parts find different parameters, is a fault naming the
// file, the keys, the values and what stands there instead.
#include <QString>
#include <QStringList>

#include "console/param_refs.h"

namespace movra {

// The faults of <project>_SPO.ini's references against this build's
// parameter table and journal columns, and of the troubleshooting routes'
// alarms against the netlist's alarm words (RouteIndexFaults), one line
// each: "Файл <file>: [section] keys = values: reason". Empty when every
// reference is in order. *ecoNote, when given, gets the line saying which
// names the references gave from before the build's ECO file renamed their
// parameters (they were taken by their numbers); "" when none.
QStringList SpoReferenceFaults(QString* ecoNote = nullptr);

// The PC tool's parameter lists of the project settings ([PrmVelmarCount…]):
// an address naming no parameter, a current value in the edit list, or one
// parameter twice in a list, one line each naming file, section, key and
// value. Empty when both lists are in order.
QStringList PcToolListFaults();

}  // namespace movra
