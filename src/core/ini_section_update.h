#pragma once
// Rewriting one section of a settings file as a whole, in its place, only
// when its content changes: a window closed without a change leaves the file
// as it was, byte for byte.
#include <QString>
#include <QStringList>

#include <functional>

namespace movra {

class IniFile;

// The lines `fill` writes under `section`, as replaceIniSection would put
// them: what a window compares to tell whether the user changed anything.
QStringList iniSectionLines(const QString& section, const std::function<void(IniFile&)>& fill);

// Fills a fresh section through `fill` (which writes into the IniFile it is
// given, under `section`) and, when its lines differ from the section in
// `ini`, puts them in place of it (keys the fill no longer writes go with the
// old lines). True when `ini` was changed.
bool replaceIniSection(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill);
// The same, then saves `ini` when it changed; false with the reason when the
// save failed.
bool replaceIniSectionAndSave(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill,
                              QString* error);

}  // namespace movra
