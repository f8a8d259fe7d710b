#pragma once
// The console software's data block, filled by the build after the assembly
// when the project has console software data (YesSPO_Zuro07). Until the
// console image unit is there it fills nothing.
namespace movra {

// May throw; the build reports the error and goes on.
void PrepareSPOData();

}  // namespace movra
