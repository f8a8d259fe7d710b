#pragma once
// The readers of the four console INI files of a project:
// <project>_SPO.ini, <project>TroublShuting.ini, <project>_Trend.ini and
// <project>Dostup_ASU.ini. The project load runs them through ReadConsoleIni.
namespace movra {

void ReadIniSPO();
void ReadIniTroublShuting();
void ReadIniTrend();
void ReadIniDostupASU();

}  // namespace movra
