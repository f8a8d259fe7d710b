#pragma once
// Start-up wiring of the special-parameter window (TFormAtrib) and the PC-tool
// list window (TFormDLL).
namespace movra {

void registerParamEditorWindows();

}  // namespace movra
