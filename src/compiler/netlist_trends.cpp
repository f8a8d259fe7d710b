/*
 * Completes the event tables from the netlist in five ordered passes: it rebuilds each event's
 * values from the texts of the parameter on its net, marks the values that start a journal trend,
 * attaches that trend's parameters to them, fills event texts from the EventGroupList parameter,
 * and flattens everything into SumEventNet. The order matters: the first pass replaces MassValue,
 * which would wipe trend names set earlier, and the third pass finds values only by the TrendName
 * the second pass set. Any exception that escapes the inner handlers is reported by a message box
 * and the function returns normally.
 */
#include "compiler/netlist_trends.h"

#include "compiler/component_model.h"
#include "core/project_file.h"
#include "compiler/netlist_events.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// A value that does not fit its field of the flat form ends that event's
// conversion.
struct FieldOverflow {};
// Narrows to a 16-bit field; outside 0..65535 it throws FieldOverflow, which abandons only the
// current event of the flat form.
std::uint16_t word(std::int64_t v) {
    if (v < 0 || v > 65535) throw FieldOverflow{};
    return static_cast<std::uint16_t>(v);
}
// The 8-bit counterpart, used for a trend parameter's group and in-group numbers.
std::uint8_t byte(std::int64_t v) {
    if (v < 0 || v > 255) throw FieldOverflow{};
    return static_cast<std::uint8_t>(v);
}

// A size mismatch that ends the whole conversion.
struct StopConversion {};

}  // namespace

void FormNetToTrend_toPogl() {
    try {
        auto& groups = eventTables().MassGEventNet;
        const auto& params = model().TblParam;

        // Event values from the current parameter on the event's net.
        for (TGGEventNet& g : groups) {
            for (TEventNet& e : g.MassGrEvent) {
                if (e.TekName.isEmpty()) continue;
                // An event is rebuilt only when its net leads to a parameter with at least one
                // text; otherwise its earlier values stay.
                const int p = IndexPrmOfEvent(e);
                if (p < 0) continue;
                const int c = GetPrmTextCount(p);
                if (c <= 0) continue;
                const TParam& prm = params[static_cast<std::size_t>(p)];
                e.CountValue = c;
                // The address packs group and in-group number, 128 per group: group 3, parameter 5
                // gives 389; trend parameter addresses are split the same way below.
                e.EventPrmAdr = static_cast<std::uint16_t>(prm.IDGR * 128 + prm.IDPRM);
                // Replaces the values wholesale, dropping any trend name or parameters they
                // carried.
                e.MassValue.assign(static_cast<std::size_t>(c), TREvt{});
                for (int i = 0; i < c; ++i) {
                    e.MassValue[static_cast<std::size_t>(i)].ValueText = prm.Texts[static_cast<std::size_t>(i)];
                    e.MassValue[static_cast<std::size_t>(i)].ValueIndex = i;
                }
            }
        }

        // The event states that start each trend.
        const auto& trends = netlist().TblOpisJT;
        for (const TOpisJT& t : trends) {
            // Pins 65 to 96 carry the event states that start the trend; an unconnected pin or one
            // on net 0 is skipped.
            for (int pin = 65; pin <= 96; ++pin) {
                const QString& net = t.PinNet[static_cast<std::size_t>(pin)];
                if (net.isEmpty() || net == QStringLiteral("0")) continue;
                const std::int32_t code = t.PinEventCode[static_cast<std::size_t>(pin)];
                // The code packs event number and value index, 256 values per event: 1283 gives
                // event 5, value 3. A negative code yields a negative part and is dropped by the
                // check below.
                const int e = code / 256;
                const int i = code - 256 * e;
                int pos = -1;
                const int gi = FindEventByNumber(e, i, pos);
                // When several trends name the same value, the last one in the table wins.
                if (gi >= 0 && e >= 0 && i >= 0)
                    groups[static_cast<std::size_t>(gi)].MassGrEvent[static_cast<std::size_t>(pos)]
                        .MassValue[static_cast<std::size_t>(i)]
                        .TrendName = t.Name;
            }
        }

        // Trend parameters of every value the trend starts from.
        for (const TOpisJT& t : trends) {
            if (t.Name.isEmpty()) continue;
            for (TGGEventNet& g : groups)
                for (TEventNet& e : g.MassGrEvent)
                    for (TREvt& v : e.MassValue) {
                        if (v.TrendName != t.Name) continue;
                        // Pins 0 to 32 carry the trend's parameter addresses; a negative address
                        // means none. Pos numbers this value's parameters from 0 in pin order.
                        for (int pin = 0; pin <= 32; ++pin) {
                            const std::int32_t a = t.PinPrmAdr[static_cast<std::size_t>(pin)];
                            if (a < 0) continue;
                            TTrendPrm prm;
                            prm.Gr = a / 128;
                            prm.InGr = a - 128 * prm.Gr;
                            prm.Pos = static_cast<std::int32_t>(v.MassPrm.size());
                            v.MassPrm.push_back(prm);
                        }
                        // The flat form refuses a value whose countPrm differs from its MassPrm
                        // size.
                        v.countPrm = static_cast<std::int32_t>(v.MassPrm.size());
                    }
        }

        // Event texts from the EventGroupList parameter.
        const std::uint16_t w = model().SpezPrmU07.EVENTGROUPLIST;
        // Its texts are indexed by each event's EventNum.
        const int listIndex = IndexPrmGrNum(w / 128, w % 128);
        if (GetPrmTextCount(listIndex) > 0)
            for (TGGEventNet& g : groups)
                for (std::size_t q = 0; q < g.MassGrEvent.size() && q < static_cast<std::size_t>(std::max(g.countEvent, 0)); ++q)
                    g.MassGrEvent[q].EventText = GetPrmText(g.MassGrEvent[q].EventNum, listIndex);

        // The flat form.
        TSumEventNet& sum = eventTables().SumEventNet;
        // Starts the flat form afresh, so a stopped conversion leaves only what this run wrote.
        sum = TSumEventNet{};
        sum.EventGroupListAdr = w;
        std::size_t total = 0;
        try {
            for (std::size_t gi = 0; gi < groups.size(); ++gi) {
                const TGGEventNet& g = groups[gi];
                const std::size_t first = total;
                // Events of all groups lie end to end; a negative countEvent counts as none.
                // Events grows to the running total per group, so slots without an event stay
                // default.
                total += static_cast<std::size_t>(std::max(g.countEvent, 0));
                sum.Count = static_cast<std::uint16_t>(total);
                sum.Events.resize(total);
                // A group whose event array and countEvent differ is reported but still converted
                // as far as both allow.
                if (static_cast<std::int64_t>(g.MassGrEvent.size()) != g.countEvent)
                    showNetlistError(QStringLiteral(u"размер массива MassGrEvent") + QString::number(g.MassGrEvent.size()) +
                              QStringLiteral(u" не соответствует countEvent") + QString::number(g.countEvent));
                for (std::size_t q = 0; q < g.MassGrEvent.size() && first + q < total; ++q) {
                    const TEventNet& e = g.MassGrEvent[q];
                    TGroupEvent& out = sum.Events[first + q];
                    if (static_cast<std::int64_t>(e.MassValue.size()) != e.CountValue) {
                        showNetlistError(e.EventNetName + QStringLiteral(u" размер массива MassGrEvent = ") +
                                  QString::number(e.MassValue.size()) + QStringLiteral(u" не соответствует countEvent=") +
                                  QString::number(e.CountValue));
                        // Ends the flat form with what was converted so far; the error is already
                        // reported, so the outer handler adds nothing.
                        throw StopConversion{};
                    }
                    try {
                        out.PrmAdr = e.EventPrmAdr;
                        out.CountValue = word(e.CountValue);
                        out.EventNum = word(e.EventNum);
                        for (int i = 0; i < e.CountValue; ++i) {
                            const TREvt& v = e.MassValue[static_cast<std::size_t>(i)];
                            if (static_cast<std::int64_t>(v.MassPrm.size()) != v.countPrm) {
                                showNetlistError(QStringLiteral(u"размер массива MassPrm") + QString::number(v.MassPrm.size()) +
                                          QStringLiteral(u" не соответствует countPrm") + QString::number(v.countPrm));
                                throw StopConversion{};
                            }
                            TEventTree tree;
                            // The value code is the group index times 32 plus the value index:
                            // group 2, value 5 gives 69.
                            tree.Code = word(static_cast<std::int64_t>(gi) * 32 + i);
                            tree.CountPrm = word(v.countPrm);
                            out.Values.push_back(tree);
                            for (const TTrendPrm& p : v.MassPrm)
                                out.Values.back().Prm.push_back({word(p.Pos), byte(p.Gr), byte(p.InGr), p.Koef});
                        }
                    } catch (const FieldOverflow&) {
                        // This event stays as far as it got; the next one follows.
                    }
                }
            }
        } catch (const StopConversion&) {
        }
    } catch (...) {
        showNetlistError(QStringLiteral("Error FormNetToTrend_toPogl"));
    }
}

}  // namespace movra
