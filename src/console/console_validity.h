#pragma once
// "Проверка достоверности" of the console-data editor: every drive parameter
// the console tables name must still be in TblParam, under the names the
// tables keep. Each table group has its check, which collects what does not
// match into its text; CheckValidity walks the editor's pages in their fixed
// order and composes the one message. Nothing is corrected.
#include <QString>

#include <functional>
#include <span>

#include "core/console_tables.h"

namespace movra {

// The reference kind the messages name: " ID " with Base IDs, else " Gr/InGr ".
QString validityKeyword();

// The table checks: true when something was found; `out` then holds the
// sections of the findings. False leaves `out` empty.
bool CheckMassTrend(QString& out);
bool CheckDopPrmSPO(QString& out);
// One routine for the alarm-journal, start-journal and U/f tables.
bool CheckPrmGrn(std::span<const TPrmGrnSPOZur07> rows, QString& out);
bool CheckPlotter(QString& out);
// The SCADA limit rows: each names a parameter the project has, under its names.
bool CheckLimitASU(QString& out);
// The troubleshooting routes: every transition of a window that is not the
// last leads to a window of the same route, and the window count is the
// windows' number.
bool CheckRoutes(QString& out);

// A page the walk makes active, on its page control.
enum class ValidityControl {
    Main,      // the editor's pages
    Sub,       // the sub-pages of "Дополнительное определение параметров"
    Protocol,  // "АСУ" and "ТМС" of the user protocols
};
struct ValidityPage {
    ValidityControl control;
    const char* objectName;
    const char16_t* caption;
};

// Makes the page active on its control and runs the change handler the
// Part of that control names (for a protocol page: the sub-page control's);
// returns whether the control shows that page afterwards.
using ValidityPageSwitch = std::function<bool(const ValidityPage&)>;

// The walk over the pages and the composed message. The event list page is
// made active again at the end; the caller shows the text.
QString CheckValidity(const ValidityPageSwitch& activate);

}  // namespace movra
