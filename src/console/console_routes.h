#pragma once
// The troubleshooting routes: EventU built from the netlist's alarm words, and
// the route array EventULng with its flat text list NameWindLng that the
// console image and the language sections take.
namespace movra {

// Builds EventU from the netlist's alarm words (all without routes) when it is
// empty or damaged (an entry without a name: reported, the routes are lost).
void RebuildEventUFromNet();
// EventULng and NameWindLng from EventU (only with VerForZuro07). A value that
// does not fit its field stops the builder silently.
void PrepareEventULng();

}  // namespace movra
