#pragma once
// The troubleshooting routes: EventU built from the netlist's alarm words, and
// the route array EventULng with its flat text list NameWindLng that the
// console image and the language sections take.
#include <QStringList>

#include <vector>

#include "core/console_tables.h"

namespace movra {

// The first entry of an alarm list that the program cannot have built: an
// alarm before any alarm word, or an alarm whose address is not its word's.
// -1 when the list is whole.
int brokenEventUEntry(const std::vector<TEventU>& list);
// Builds EventU from the netlist's alarm words (all without routes) when it is
// empty or damaged (see brokenEventUEntry: reported, the routes are lost).
void RebuildEventUFromNet();
// The alarms of EventU whose place in their word does not reach the
// netlist's alarm of that place: an index past the word's alarms, one index
// given to two alarms of a word, an alarm word the netlist does not have, or
// a name that is not the netlist's alarm at that index (its text was changed
// or deleted, and the route would serve whichever alarm now has the index).
// One line each, "Файл <file>: [EventU] keys = values: reason"; empty when
// every alarm is in its place.
QStringList RouteIndexFaults();
// EventULng and NameWindLng from EventU (only with VerForZuro07). False when
// a value does not fit its field: the arrays then stay as far as they were
// built, and no console image may be made from them.
bool PrepareEventULng();

}  // namespace movra
