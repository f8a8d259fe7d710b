#pragma once
// The last step of the events and trends from the netlist (see
// netlist_events.h): run by the assembly once the parameter table and the
// special parameters are in place. Fills the event values, the trends that
// start from them, the event texts and the flat form SumEventNet.
namespace movra {

// May throw; the assembly reports the error and goes on.
void FormNetToTrend_toPogl();

}  // namespace movra
