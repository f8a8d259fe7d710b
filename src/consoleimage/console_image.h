#pragma once
// The console memory images that each generator run has written at its end,
// for the TMS320 console target and then the generic one.
//
// Until the console image generators are there these write nothing and
// answer true.
namespace movra {

// Single-language console images. True at once when the main window's
// "Нет  *.mem" is ticked; true when both targets were written.
bool MakePultMemFiles(int mode);
// Multilingual console images (and Const.h when the project has languages).
bool MakePultMemFilesLang(int mode, int flag);

}  // namespace movra
