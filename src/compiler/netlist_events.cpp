/*
 * Builds the event tables from the netlist's event-group (JG) and trend (JT) blocks, and answers
 * look-ups on them for the rest of the program. ResolveJTConsts fills each JT block's per-pin
 * parameter addresses from the CONST components on its nets. FormNetToTrend empties the tables,
 * puts both block kinds in number order, makes one numbered event per connected JG pin, links it
 * to a TEK component when one names the net, and stores event codes for JT pins 65..96 in the
 * reordered JT table. The look-up functions then search MassGEventNet and model().TblParam
 * linearly, so they see only what the last FormNetToTrend built.
 */
#include "compiler/netlist_events.h"
#include "core/project_session.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <limits>

#include "compiler/component_model.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/strict_field.h"

namespace movra {

// The one event-table instance, created on first use; resetEventTables replaces it with a default
// one, so all groups and the summary go at once.
EventTables& eventTables() {
    static EventTables t;
    return t;
}

void resetEventTables() { eventTables() = EventTables{}; }

namespace {

// Components in table order whose instance name passes `accept`, by every net
// on their pins: one pass over the netlist instead of one per block pin.
QHash<QString, std::vector<int>> componentsByNet(bool (*accept)(const QString&)) {
    QHash<QString, std::vector<int>> byNet;
    const auto& comps = netlist().TblOpisComponentAll;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (!accept(comps[i].compInst)) continue;
        for (const ComponentPin& p : comps[i].pins()) {
            if (p.net.isEmpty()) continue;
            auto& list = byNet[p.net];
            // A component with the same net on several pins is listed once for that net: its pins
            // are visited one after another, so comparing with the last entry is enough.
            if (list.empty() || list.back() != static_cast<int>(i)) list.push_back(static_cast<int>(i));
        }
    }
    return byNet;
}

bool startsWithConst(const QString& s) { return s.startsWith(QStringLiteral("CONST")); }
bool containsConst(const QString& s) { return s.contains(QStringLiteral("CONST")); }
bool containsTek(const QString& s) { return s.contains(QStringLiteral("TEK")); }

// The blocks ordered by number: for k = 1 .. count + 1 the first block
// numbered k takes the next slot. A block that finds no slot (a gap of two
// or more before it, or a number another block holds) would be dropped with
// its events: each is named in `faults`, and the read fails on them.
template <typename Block>
std::vector<Block> orderByNumber(const std::vector<Block>& table, const char* kindText, QStringList& faults) {
    std::vector<Block> ordered(table.size());
    std::vector<bool> placed(table.size(), false);
    QHash<int, std::size_t> firstOfNumber;
    // Only the first block of each number can be reached by number; later ones with that number
    // are reported as duplicates below.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!firstOfNumber.contains(table[i].Number)) firstOfNumber.insert(table[i].Number, i);
    std::size_t slot = 0;
    // Blocks numbered 2 and 3 in a table of two give last = 3, so both are placed (one gap is
    // allowed); blocks numbered 1 and 5 also give last = 3, and the one numbered 5 is reported as
    // out of range.
    const int last = static_cast<int>(table.size()) + 1;
    for (int k = 1; k <= last && slot < ordered.size(); ++k) {
        const auto it = firstOfNumber.constFind(k);
        if (it == firstOfNumber.constEnd()) continue;
        ordered[slot++] = table[it.value()];
        placed[it.value()] = true;
    }
    const QString file = NetlistFilePrefix();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (placed[i]) continue;
        const Block& b = table[i];
        // A block is a duplicate when its number's first holder is another record; otherwise its
        // number was never reached by the loop above.
        const bool duplicate = firstOfNumber.value(b.Number) != i;
        const QString why = duplicate ? QStringLiteral(u"номер %1 уже занят другим блоком").arg(b.Number)
                                      : QStringLiteral(u"номер %1 вне ряда 1..%2, пропуск в нумерации блоков %3")
                                            .arg(b.Number)
                                            .arg(last)
                                            .arg(QString::fromUtf8(kindText));
        faults << file + QStringLiteral(u"блок %1 %2 со своими событиями не учтен: %3")
                             .arg(QString::fromUtf8(kindText), b.Name, why);
    }
    return ordered;
}

int trendNumber(const QString& name) {
    // Takes the digits after the first "JT" in the name: "BLK_JT12" gives 12. No match, or digits
    // beyond the int32 range, give 0, and FormNetToTrend skips such a block.
    static const QRegularExpression re(QStringLiteral("JT(\\d+)"));
    const auto m = re.match(name);
    if (!m.hasMatch()) return 0;
    std::int64_t n = 0;
    return parseField(m.captured(1), FieldRange{0, std::numeric_limits<std::int32_t>::max()}, n) == FieldFault::None
               ? int(n)
               : 0;
}

}  // namespace

namespace {
// "Файл demo.net: блок JT1, вывод 2: константа CONST5 = «abc» не целое число"
QString trendConstFault(const QString& block, int pin, const OpisComponent_type& c) {
    const QString file = NetlistFilePrefix();
    return file + QStringLiteral(u"блок %1, вывод %2: константа %3 = «%4» не целое число")
                      .arg(block)
                      .arg(pin)
                      .arg(c.compInst, c.compValue);
}
}  // namespace

void ResolveJTConsts(QStringList* faults) {
    auto& jt = netlist().TblOpisJT;
    // Every record's addresses go to -1 first, so pins without an integer constant keep -1.
    for (TOpisJT& r : jt) r.PinPrmAdr.fill(-1);
    if (jt.empty()) return;
    const auto consts = componentsByNet(startsWithConst);
    const auto& comps = netlist().TblOpisComponentAll;
    for (TOpisJT& r : jt) {
        for (int pin = 0; pin < 32; ++pin) {
            const QString& net = r.PinNet[static_cast<std::size_t>(pin)];
            // Only nets whose name contains "NET" are looked up.
            if (net.isEmpty() || !net.contains(QStringLiteral("NET"))) continue;
            const auto it = consts.constFind(net);
            if (it == consts.constEnd()) continue;
            // When several CONST components sit on the net, the first in table order supplies the
            // value.
            const OpisComponent_type& c = comps[static_cast<std::size_t>(it->front())];
            std::int32_t v = 0;
            if (TryStrToInt(c.compValue.text(), v)) {
                r.PinPrmAdr[static_cast<std::size_t>(pin)] = v;
                r.PinConstName[static_cast<std::size_t>(pin)] = c.compInst;
            } else if (faults) {
                // The trend would lose the parameter unseen.
                *faults << trendConstFault(r.Name, pin, c);
            }
        }
    }
}

// `faults` arrives by value: messages the caller passes in are reported in the same box as the
// ordering and constant faults gathered here.
bool FormNetToTrend(QStringList faults) {
    QString step;
    auto& nt = netlist();
    std::vector<TOpisJT> orderedJT;
    bool haveJT = false;
    try {
        step = QStringLiteral(u"сброс структур");
        resetEventTables();

        step = QStringLiteral(u"сортировка TblOpisJG");
        const std::vector<TOpisJG> orderedJG = orderByNumber(nt.TblOpisJG, "JG", faults);
        step = QStringLiteral(u"сортировка TblOpisJT");
        orderedJT = orderByNumber(nt.TblOpisJT, "JT", faults);
        // Set only once the JT order exists, so an exception before it leaves TblOpisJT as it was.
        haveJT = true;

        step = QStringLiteral(u"заполнение MassGEventNet из  TblOpisJG");
        auto& groups = eventTables().MassGEventNet;
        groups.resize(orderedJG.size());
        const auto teks = orderedJG.empty() ? QHash<QString, std::vector<int>>() : componentsByNet(containsTek);
        const auto& comps = nt.TblOpisComponentAll;
        for (std::size_t slot = 0; slot < orderedJG.size(); ++slot) {
            const TOpisJG& b = orderedJG[slot];
            TGGEventNet& g = groups[slot];
            g.Name = b.Name;
            for (int pin = 0; pin < 32; ++pin) {
                const QString& net = b.PinNet[static_cast<std::size_t>(pin)];
                if (net.isEmpty() || net == QStringLiteral("0")) continue;
                TEventNet e;
                e.EventNetName = net;
                // Events are numbered 32 per slot from the block's ordered position: slot 1, pin 3
                // gives 34; pin 0 of slot 0 gives -1.
                e.EventNum = static_cast<std::int32_t>(slot) * 32 + pin - 1;
                const auto it = teks.constFind(net);
                // Of the TEK components on the net, the last in table order whose value text
                // contains the net's name gives TekName and TekComp.
                if (it != teks.constEnd())
                    for (int ci : *it)
                        if (comps[static_cast<std::size_t>(ci)].compValue.text().contains(net)) {
                            e.TekName = comps[static_cast<std::size_t>(ci)].compInst;
                            e.TekComp = ci;
                        }
                g.MassGrEvent.push_back(std::move(e));
            }
            g.countEvent = static_cast<std::int32_t>(g.MassGrEvent.size());
        }

        step = QStringLiteral(u"заполнение MassGEventNet из  TblOpisJT");
        const auto consts = orderedJT.empty() ? QHash<QString, std::vector<int>>() : componentsByNet(containsConst);
        for (TOpisJT& b : orderedJT) {
            if (trendNumber(b.Name) <= 0) continue;
            // Only pins 65..96 of a trend block carry event codes, so PinNet is indexed up to 96.
            for (int pin = 65; pin <= 96; ++pin) {
                const QString& net = b.PinNet[static_cast<std::size_t>(pin)];
                if (net.isEmpty() || net == QStringLiteral("0")) continue;
                const auto it = consts.constFind(net);
                if (it == consts.constEnd()) continue;
                // Each CONST component on the net is applied in turn, so the last integer value is
                // what stays in PinEventCode.
                for (int ci : *it) {
                    const OpisComponent_type& c = comps[static_cast<std::size_t>(ci)];
                    std::int32_t v = 0;
                    if (!TryStrToInt(c.compValue.text(), v)) {
                        faults << trendConstFault(b.Name, pin, c);
                        continue;
                    }
                    // Integer division truncates toward zero, so only values of -256 or less raise
                    // the message: -255/256 is 0, -256/256 is -1. The value is stored either way.
                    if (v / 256 < 0)
                        showNetlistError(QStringLiteral(u"Ошибка в схеме: адрес = ") + c.compValue + QStringLiteral(u"в блоке ") +
                                  b.Name + QLatin1Char('(') + net + QLatin1Char(')'));
                    b.PinEventCode[static_cast<std::size_t>(pin)] = v;
                }
            }
        }
    } catch (...) {
        // The message names the step reached; the function then still stores the ordered JT table
        // and decides its result from the faults alone.
        showNetlistError(QStringLiteral("Error FormNetToTrend - ") + step);
    }
    // The event codes were written into orderedJT, so they reach the netlist only through this
    // move, which also leaves TblOpisJT in number order.
    if (haveJT) nt.TblOpisJT = std::move(orderedJT);
    if (faults.isEmpty()) return true;
    // All faults appear in one box, one per line.
    showNetlistError(faults.join(u'\n'));
    return false;
}

// Returns the group index of the first event, groups in order, with that number whose MassValue
// has an entry at valueIndex, and puts the event's position in eventPos; on -1, eventPos is left
// untouched.
int FindEventByNumber(int eventNum, int valueIndex, int& eventPos) {
    const auto& groups = eventTables().MassGEventNet;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& events = groups[g].MassGrEvent;
        for (std::size_t e = 0; e < events.size(); ++e) {
            if (events[e].EventNum == eventNum && valueIndex >= 0 &&
                static_cast<std::size_t>(valueIndex) < events[e].MassValue.size()) {
                eventPos = static_cast<int>(e);
                return static_cast<int>(g);
            }
        }
    }
    return -1;
}

int IndexPrmByName(const QString& name) {
    const auto& t = model().TblParam;
    // Searched from the end, so of several parameters with the same name the last is returned.
    for (std::size_t i = t.size(); i-- > 0;)
        if (t[i].Name == name) return static_cast<int>(i);
    return -1;
}

int IndexPrmOfEvent(const TEventNet& e) {
    // Without a component index only the name can identify the parameter.
    if (e.TekComp < 0) return IndexPrmByName(e.TekName);
    const auto& t = model().TblParam;
    for (std::size_t i = t.size(); i-- > 0;)
        if (t[i].CompIndex == e.TekComp && (t[i].FLGPRM & 0x1F) != 0) return static_cast<int>(i);
    // A table made without the netlist's components: by the name.
    return IndexPrmByName(e.TekName);
}

// A current parameter at index 0 is a parameter like any other: its value
// texts count (the table's first entry used to be passed over).
int GetPrmTextCount(int index) {
    const auto& t = model().TblParam;
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return -1;
    const TParam& p = t[static_cast<std::size_t>(index)];
    // Only type 1 in the low five bits of FLGPRM with at least one text counts; anything else
    // gives -1, as an out-of-range index does.
    if ((p.FLGPRM & 0x1F) != 1 || p.Texts.empty()) return -1;
    return static_cast<int>(p.Texts.size());
}

QString GetPrmText(int valueIndex, int index) {
    if (GetPrmTextCount(index) <= 0) return QString();
    const TParam& p = model().TblParam[static_cast<std::size_t>(index)];
    if (valueIndex < 0 || static_cast<std::size_t>(valueIndex) >= p.Texts.size()) return QString();
    return p.Texts[static_cast<std::size_t>(valueIndex)];
}

namespace {

// The name an event is shown by: its text from the event-group list; a
// project without that list names it by its current-value parameter (the
// alarm word), else by its net.
QString eventGroupName(const TEventNet& e) {
    if (!e.EventText.isEmpty()) return e.EventText;
    if (!e.TekName.isEmpty()) {
        const int i = IndexPrmOfEvent(e);
        if (i >= 0) {
            // A blank full name falls back to the TEK component's instance name.
            const QString full = model().TblParam[static_cast<std::size_t>(i)].FullName.trimmed();
            if (!full.isEmpty()) return full;
        }
        return e.TekName;
    }
    return e.EventNetName;
}

}  // namespace

QString GetEventGroupText(int eventNum, int valueIndex) {
    for (const TGGEventNet& g : eventTables().MassGEventNet) {
        const TEventNet* found = nullptr;
        // Within a group the last matching event is kept; the first group holding a match gives
        // the answer.
        for (const TEventNet& e : g.MassGrEvent) {
            if (e.EventNum != eventNum) continue;
            for (const TREvt& v : e.MassValue)
                if (v.ValueIndex == valueIndex) {
                    found = &e;
                    break;
                }
        }
        // The event-group caption goes before the event's name.
        if (found) return QStringLiteral(u"Группа событий:  ") + eventGroupName(*found);
    }
    return QString();
}

QString EventNameOfWord(std::uint16_t prmAdr) {
    // Only an event read from a current parameter has a word: the address of
    // the others is no parameter's.
    for (const TGGEventNet& g : eventTables().MassGEventNet)
        for (const TEventNet& e : g.MassGrEvent)
            if (!e.TekName.isEmpty() && e.EventPrmAdr == prmAdr) return eventGroupName(e);
    return QString();
}

namespace {
// Registers the event tables with the project session under their order slot, with
// resetEventTables as their reset and a check that is true only when there are no groups, no
// summary events and a zero count and list address.
const ProjectStateRegistrar kEventTablesUnit{"compiler.eventTables", session_order::EventTables, resetEventTables, [] {
    const EventTables& t = eventTables();
    return t.MassGEventNet.empty() && t.SumEventNet.Count == 0 && t.SumEventNet.EventGroupListAdr == 0 &&
           t.SumEventNet.Events.empty();
}};
}  // namespace

// Every netlist fault of this file is shown as an error box captioned with the project's caption.
void showNetlistError(const QString& text) { dialogs().messageBox(text, projectCaption(), mb::IconError); }

}  // namespace movra
