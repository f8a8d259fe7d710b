#pragma once
// Writing a window's keys into one section of a settings file, in its place,
// only when their values change: a window closed without a change leaves the
// file as it was, byte for byte, and the lines that are not the window's stay.
#include <QString>
#include <QStringList>

#include <functional>

namespace movra {

class IniFile;

// The lines `fill` writes under `section`, as replaceIniSection would put
// them: what a window compares to tell whether the user changed anything.
QStringList iniSectionLines(const QString& section, const std::function<void(IniFile&)>& fill);

// Fills a fresh section through `fill` (which writes into the IniFile it is
// given, under `section`) and puts each key it writes into the section in
// `ini` when the value there differs (the section is made when absent).
// Every other line of the section (comments, keys the window does not know,
// repeats) stays as it stands, so a save writes only the window's keys. A
// fill that writes lines without a key replaces the section whole (an empty
// one erases it). True when `ini` was changed.
bool replaceIniSection(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill);
// The same, then saves `ini` when it changed; false with the reason when the
// save failed.
bool replaceIniSectionAndSave(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill,
                              QString* error);

}  // namespace movra
