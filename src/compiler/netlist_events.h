#pragma once
// Events and trends derived from the journal-group and trend blocks of the
// netlist. The netlist reader calls the first two at the end of a read.
namespace movra {

// Finds the constants attached to the trend-parameter pins of the JT blocks.
void ResolveJTConsts();
// Builds the event tree from the JG and JT blocks.
void FormNetToTrend();

}  // namespace movra
