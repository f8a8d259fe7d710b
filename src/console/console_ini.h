#pragma once
// The four console INI files of a project: <project>_SPO.ini,
// <project>TroublShuting.ini, <project>_Trend.ini and <project>Dostup_ASU.ini.
// The project load and every build read them through ReadConsoleIni; the
// console-data editor writes them.
#include <QString>

#include <functional>

namespace movra {

// The writers' progress window: its caption, the left text, the right text
// and the bar position (0..100). An empty function shows nothing.
using IniSaveProgress =
    std::function<void(const QString& caption, const QString& label1, const QString& label2, int position)>;

void ReadIniSPO();
// Writes <project>_SPO.ini from the console tables, only when the file exists
// (nothing creates it). True when written; a failed write is reported and
// leaves the old file whole.
bool SaveIniSPO(const IniSaveProgress& progress = {});

void ReadIniTroublShuting();
void ReadIniTrend();
void ReadIniDostupASU();

}  // namespace movra
