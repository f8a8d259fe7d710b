#include "console/console_troubl.h"

#include <algorithm>

#include "compiler/netlist_events.h"

namespace movra {

const char16_t* const kNoTargetText = u"Выберите номер окна перехода!";

namespace {

// Texts taken from the page never keep a carriage return or a line feed: the
// console knows only "|" as a line break.
QString withoutLineBreaks(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

TEventU* entryAt(int entry) {
    auto& list = consoleTables().EventU;
    if (entry < 0 || static_cast<std::size_t>(entry) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(entry)];
}

}  // namespace

RouteWindowForm routeWindowForm(const TWindTr& w) {
    RouteWindowForm f;
    f.NameWind = w.NameWind;
    f.NameHelp = w.NameHelp;
    f.NameKnYes = w.NameKnYes;
    f.NameKnNot = w.NameKnNot;
    f.NameKnESC = w.NameKnESC;
    f.NomWindYes = w.NomWindYes;
    f.NomWindNot = w.NomWindNot;
    f.transitions = !w.WindEnd;
    f.YesKnESC = w.YesKnESC;
    f.YesNorm = w.YesNorm;
    f.ColorBrush = w.ColorBrush;
    f.ColorFont = w.ColorFont;
    return f;
}

bool routeHasWindow(const TEventU& e, int number) {
    return std::any_of(e.MassWind.begin(), e.MassWind.end(), [number](const TWindTr& w) { return w.IndWind == number; });
}

int FindRouteWindow(int entry, int number) {
    const TEventU* e = entryAt(entry);
    if (!e) return -1;
    for (std::size_t i = 0; i < e->MassWind.size(); ++i)
        if (e->MassWind[i].IndWind == number) return static_cast<int>(i);
    return -1;
}

QString alarmNodeText(const TEventU& e) {
    if (!e.InMegGr && e.YesMarsh) return QStringLiteral("-->") + e.Name + QStringLiteral("  ");
    // A word's name is its event group's text, empty in a project without the
    // group list: the node is then named as the event list names the event,
    // by its alarm word. The entry itself keeps its name as it was.
    if (e.InMegGr && e.Name.trimmed().isEmpty()) {
        const QString word = EventNameOfWord(e.AdrPrm);
        if (!word.isEmpty()) return word;
    }
    return e.Name;
}

QString alarmNodeRouteText(const TEventU& e) { return QStringLiteral("-->") + e.Name; }

QStringList routeWindowLines(const TWindTr& w) {
    QStringList l{QStringLiteral(u"Окно № ") + QString::number(w.IndWind), QString(), w.NameWind, w.NameHelp, QString()};
    if (!w.WindEnd) {
        l << w.NameKnYes + QStringLiteral("-->(Yes GoTo ") + QString::number(w.NomWindYes) + QLatin1Char(')');
        l << w.NameKnNot + QStringLiteral("-->(Not GoTo ") + QString::number(w.NomWindNot) + QLatin1Char(')');
        l << w.NameKnESC + QStringLiteral("-->ESC");
    }
    l << QString();
    return l;
}

QRect routeBoxRect(int k, int areaWidth, int areaHeight) {
    const int w = std::max(0, (areaWidth - 60) / 5);
    const int h = std::max(0, (areaHeight - 60) / 5);
    return QRect(10 + (k % 5) * (w + 10), 10 + (k / 5) * (h + 10), w, h);
}

int routeLimitInRange(int v) { return std::clamp(v, kRouteLimitMin, kRouteLimitMax); }

RouteSaveResult SaveRouteWindow(int entry, bool editMode, int curWindNum, const RouteWindowForm& f) {
    if (f.transitions && (f.NomWindYes == 0 || f.NomWindNot == 0)) return RouteSaveResult::NoTarget;
    TEventU* e = entryAt(entry);
    if (!e) return RouteSaveResult::NoEntry;
    // Creating starts a route at window 0; an alarm that has one keeps it
    // (its windows are edited one by one).
    if (!editMode && e->YesMarsh && !e->MassWind.empty()) return RouteSaveResult::NoWindow;
    e->YesMarsh = true;
    int w = 0;
    if (editMode) {
        w = FindRouteWindow(entry, curWindNum);
        if (w < 0) return RouteSaveResult::NoWindow;
    } else {
        e->MassWind.resize(1);
        e->contWind = 1;
        e->MassWind[0].IndWind = 0;
    }
    const auto& t = consoleTables();
    TWindTr& d = e->MassWind[static_cast<std::size_t>(w)];
    d.NameWind = withoutLineBreaks(f.NameWind);
    d.NameHelp = withoutLineBreaks(f.NameHelp);
    d.NameKnYes = withoutLineBreaks(f.NameKnYes);
    d.NameKnNot = withoutLineBreaks(f.NameKnNot);
    d.NameKnESC = withoutLineBreaks(f.NameKnESC);
    d.countCharNameWind = t.DlNameWind;
    d.countCharHelp = t.DlHelpWind;
    d.countCharNameKnYes = d.countCharNameKnNot = d.countCharNameKnESC = t.DlNameKnWind;
    d.NomWindYes = f.NomWindYes;
    d.NomWindNot = f.NomWindNot;
    d.WindEnd = !f.transitions;
    d.YesKnESC = f.YesKnESC;
    d.YesNorm = f.YesNorm;
    d.ColorBrush = f.ColorBrush;
    d.ColorFont = f.ColorFont;
    if (!editMode && e->MassWind.size() == 1) d.NomWindParent = 0;
    if (f.transitions) {
        // A target no window bears becomes a new window with the next free
        // number, and the transition leads to that number: never to one the
        // route does not have. The same target twice makes one window.
        std::int32_t made[2] = {-1, -1};
        const std::int32_t asked[2] = {f.NomWindYes, f.NomWindNot};
        for (int i = 0; i < 2; ++i) {
            if (routeHasWindow(*e, asked[i])) continue;
            if (i == 1 && asked[1] == asked[0] && made[0] >= 0) {
                made[1] = made[0];
                continue;
            }
            TWindTr n;
            n.IndWind = static_cast<std::int32_t>(e->MassWind.size());
            n.NomWindParent = w;
            n.ColorBrush = clWindow;
            n.ColorFont = clWindowText;
            made[i] = n.IndWind;
            e->MassWind.push_back(n);
            e->contWind = static_cast<std::int32_t>(e->MassWind.size());
        }
        // Looked up again: the pushes may have moved the window.
        TWindTr& saved = e->MassWind[static_cast<std::size_t>(w)];
        if (made[0] >= 0) saved.NomWindYes = made[0];
        if (made[1] >= 0) saved.NomWindNot = made[1];
    }
    return RouteSaveResult::Saved;
}

QString deleteRouteQuestion(int w) {
    const QString tail = w > 0 ? QStringLiteral(u" Окна, ведущие к ним, станут последними.") : QString();
    return QStringLiteral(u"Начиная с № %1 все окна будут удалены!%2 Продолжить?").arg(w).arg(tail);
}

void CutRouteWindows(int entry, int w) {
    TEventU* e = entryAt(entry);
    if (!e || w < 0) return;
    if (w == 0) e->YesMarsh = false;
    if (static_cast<std::size_t>(w) < e->MassWind.size()) e->MassWind.resize(static_cast<std::size_t>(w));
    e->contWind = w;
    // A window left leading to a cut one would send the console nowhere: it
    // becomes a last window, without transitions.
    for (TWindTr& kept : e->MassWind) {
        if (kept.WindEnd) continue;
        if (routeHasWindow(*e, kept.NomWindYes) && routeHasWindow(*e, kept.NomWindNot)) continue;
        kept.WindEnd = true;
        kept.NomWindYes = kept.NomWindNot = 0;
    }
}

}  // namespace movra
