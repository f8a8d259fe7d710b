#pragma once
// Connects the journal parameter table and the two idle parameter-editor
// windows to the main window.
namespace movra {

class MainWindow;

// TFormSortGrp and TForm_EditJrnRec, made by the main window at start-up:
// registered before it is created.
void registerParamEditorStartupWindows();
// TFormJrnPrm, which the hidden "Дополнительные параметры" opens.
void connectJrnPrmCommands(MainWindow& window);

}  // namespace movra
