#pragma once
// The office windows the main window makes at start-up.
namespace movra {

// Registers the document settings dialog "TForm24" and lets the desktop open
// written workbooks; called before the main window is created.
void registerOfficeWindows();
// Gives the parameter-system window and the extra-flag window the workbook
// and document exchange (the parameter document is left to its exporter).
void installParamOfficeHooks();

}  // namespace movra
