#pragma once
// The last step of the events and trends from the netlist: run by the
// assembly once the parameter table and the special parameters are in place.
// Until the event stage is complete it adds nothing to the trend data.
namespace movra {

// May throw; the assembly reports the error and goes on.
void FormNetToTrend_toPogl();

}  // namespace movra
