#pragma once
// The console-data steps the assembly runs: the console event list from the
// netlist's trends, the journal column heads and the language slots of the
// alarm routes. Until the console unit is there they do nothing. Each may
// throw; the assembly reports the error and goes on.
namespace movra {

void InitMassTrend();
void PrepareHeadTable(int mode);
void RefrHeadTableLng();
void PrepareEventULng();

}  // namespace movra
