#pragma once
// The troubleshooting page's rules on EventU: finding, showing, saving and
// cutting the windows of an alarm's route, the tree texts and the place of the
// route boxes. The page's widgets only carry these out.
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "core/console_tables.h"

namespace movra {

// Colours the page puts on its boxes (Windows colour values, 0x00BBGGRR;
// system colours negative).
constexpr std::int32_t clSkyBlue = 0xF0CAA6;
constexpr std::int32_t clInfoBk = -16777192;
constexpr std::int32_t clAqua = 0xFFFF00;
constexpr std::int32_t clRed = 0x0000FF;

constexpr int kRouteBoxesMax = 40;  // route boxes and transition targets
constexpr int kRouteLimitMin = 10;  // the text-length limit spin edits
constexpr int kRouteLimitMax = 500;

// What the window panel holds when "Сохранить" is pressed.
struct RouteWindowForm {
    QString NameWind;   // Memo5
    QString NameHelp;   // Memo6
    QString NameKnYes;  // Memo7
    QString NameKnNot;  // Memo8
    QString NameKnESC;  // Memo10
    std::int32_t NomWindYes = 0;  // SpinEdit_TpYes
    std::int32_t NomWindNot = 0;  // SpinEdit_TpNot
    bool transitions = true;      // CheckBox160 "Переход на № окна"
    bool YesKnESC = false;        // ChBoxESC
    bool YesNorm = false;         // CheBoxNormTr "Норма"
    std::int32_t ColorBrush = clSkyBlue;  // GroupBox50 "Заливка"
    std::int32_t ColorFont = clWindowText;  // GroupBox51 "Шрифт"
    bool operator==(const RouteWindowForm&) const = default;
};

// The panel's contents for editing window w.
RouteWindowForm routeWindowForm(const TWindTr& w);

// Array position of the first window of entry `entry` numbered `number`
// (IndWind); -1 when the entry lies outside EventU or has no such window.
int FindRouteWindow(int entry, int number);
// Whether a window of the route bears the number.
bool routeHasWindow(const TEventU& e, int number);

// Text of an alarm-tree node as FillAlarmTree puts it, and as the tree's
// selected-image request renames a node whose alarm got a route. A word
// without a name is shown by its event's name from the netlist.
QString alarmNodeText(const TEventU& e);
QString alarmNodeRouteText(const TEventU& e);

// The lines a route box shows for window w.
QStringList routeWindowLines(const TWindTr& w);

// Box k of the route area: five to a row, each a fifth of the area less 60
// pixels, 10 pixels apart and from the edge.
QRect routeBoxRect(int k, int areaWidth, int areaHeight);

// A limit as its spin edit holds it.
int routeLimitInRange(int v);

enum class RouteSaveResult {
    NoTarget,  // transitions on and a target 0: "Выберите номер окна перехода!"
    NoEntry,   // the selected entry lies outside EventU: nothing stored
    NoWindow,  // editing, and no window bears the number: the route unchanged
    Saved,
};
extern const char16_t* const kNoTargetText;

// "Сохранить": stores the panel into the selected entry's route. Creating
// makes the route one window (number 0); editing writes over window
// `curWindNum`. With transitions on, a target no window bears appends a new
// window that takes the next free number.
RouteSaveResult SaveRouteWindow(int entry, bool editMode, int curWindNum, const RouteWindowForm& form);

// The question "Delete" asks before cutting the route at window position w.
QString deleteRouteQuestion(int w);
// Cuts the route of `entry` to its first w windows; from window 0 the alarm
// loses its route.
void CutRouteWindows(int entry, int w);

}  // namespace movra
