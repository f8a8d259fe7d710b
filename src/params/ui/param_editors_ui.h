#pragma once
// Start-up wiring of the special-parameter window (TFormAtrib), the PC-tool
// list window (TFormDLL) and the extra-flag window (TForm27).
namespace movra {

void registerParamEditorWindows();

}  // namespace movra
