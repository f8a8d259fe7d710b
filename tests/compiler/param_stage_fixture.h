/*
 * Fixture for tests of the parameter-table build: each test pushes one-pin components into the
 * global netlist, `build` runs `BuildParamTable` on them, and the results are read back from
 * `model().TblParam`. `add` keeps the indexes of parameter and text components in `prm` and
 * `text`. `build` sorts copies of those lists, answers pin-flag queries from `flags`, and collects
 * the stage's messages. `SetUp` and `TearDown` clear the same global netlist, ECO state, model and
 * base ID, so no test sees another's components.
 */
#pragma once
// The parameter stage's fixture: components added one by one, the stage run
// on them with an ECO list or none. The ECO cases run in the ECO tests.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "compiler/component_model.h"
#include "compiler/eco_netlist_state.h"
#include "compiler/param_builder.h"
#include "compiler/sort_orders.h"
#include "core/project_model.h"

namespace movra {
// Of one test file each: the names stay its own.
namespace {

// Bits the rules combine.
constexpr std::uint32_t View = 0x20 | 0x80 | 0x200;
constexpr std::uint32_t Edit = 0x40 | 0x100 | 0x400;
constexpr std::uint32_t EditAlways = 0x8000;
constexpr std::uint32_t NonVol = 0x20000;
constexpr std::uint32_t Base1 = 0x100000;
constexpr std::uint32_t UstDefault = View | Edit | EditAlways | NonVol;  // 0x287E0

using Attrs = std::vector<std::pair<QString, QString>>;

class ParamStage : public ::testing::Test {
protected:
    // Clearing the globals on entry as well as on exit means a test starts clean even after one
    // that stopped partway.
    void SetUp() override {
        resetNetlist();
        resetEcoNetlistState();
        model().reset();
        resetBaseID();
    }
    void TearDown() override {
        resetNetlist();
        resetEcoNetlistState();
        model().reset();
        resetBaseID();
    }

    OpisComponent_type& comp(int i) { return netlist().TblOpisComponentAll[static_cast<std::size_t>(i)]; }

    // Each component gets one pin on its own net `N_<inst>`. Each attribute becomes one `ListAttr`
    // line, e.g. {"ID","101"} gives `"ID" "101")`. The return value is the component's index in
    // `TblOpisComponentAll`.
    int add(const QString& inst, const QString& proto, std::uint8_t type1, const Attrs& attrs = {},
            const QString& value = QString()) {
        OpisComponent_type c;
        c.compInst = inst;
        c.originalName = proto;
        c.compValue = value;
        c.KindComp = KindOfInstance(inst);
        c.CountPin = 1;
        c.NumOpisFunc = 0;
        c.setPinNet(1, QStringLiteral("N_") + inst);
        c.setPinType(1, type1);
        for (const auto& [name, v] : attrs) c.ListAttr << QStringLiteral("\"%1\" \"%2\")").arg(name, v);
        netlist().TblOpisComponentAll.push_back(c);
        const int i = static_cast<int>(netlist().TblOpisComponentAll.size()) - 1;
        // Only parameter and text kinds, as `KindOfInstance` derives them from the instance name,
        // reach `build`. Other components stay in the netlist only.
        if (c.KindComp == kind::Param) prm.push_back(i);
        if (c.KindComp == kind::Text) text.push_back(i);
        return i;
    }
    int addText(const QString& inst, const QString& net, const QString& value) {
        const int i = add(inst, QStringLiteral("TEXT"), nettype::Txt, {}, value);
        // The net is set after `add` so the text joins the given net instead of its own `N_` net.
        comp(i).setPinNet(1, net);
        return i;
    }

    bool build(const QStringList* eco = nullptr) {
        ParamStageInput in;
        in.prmComps = prm;
        in.textComps = text;
        // The sort works on copies, and it is stable, so components with equal keys keep the order
        // they were added in.
        stableSortIndexes(in.prmComps, CompareParamComp);
        stableSortIndexes(in.textComps, CompareTextComp);
        in.pinFlag = [this](int c, int p) -> std::uint8_t {
            auto it = flags.find({c, p});
            return it == flags.end() ? 0x10 : it->second;  // outputs unless told
        };
        in.ecoList = eco;
        in.ecoFile = QStringLiteral("/x/demo.eco");
        // Cleared first, so `messages` holds only this run's output.
        messages.clear();
        return BuildParamTable(in, messages);
    }
    // Returns the first entry with that name. When no entry matches, a non-fatal failure is
    // recorded and an empty static entry is returned, so the test keeps going.
    const TParam& param(const QString& name) {
        for (const TParam& p : model().TblParam)
            if (p.Name == name) return p;
        static TParam none;
        ADD_FAILURE() << "no parameter " << name.toStdString();
        return none;
    }
    QStringList order() {
        QStringList out;
        for (const TParam& p : model().TblParam) out << p.Name + QStringLiteral("/") + QString::number(flgFormat(p.FLGPRM));
        return out;
    }

    std::vector<int> prm;
    std::vector<int> text;
    std::map<std::pair<int, int>, std::uint8_t> flags;
    QStringList messages;
};

const Attrs kUst1 = {{"IDGR", "1"},        {"IDPRM", "1"},      {"ID", "101"},         {"UNITRAZM", "2"},
                     {"VER", "3"},         {"FLGPRM", "2097155"}, {"LOWLIM", "0"},     {"HIGHLIM", "1500"},
                     {"DEFAULTSET", "300"}, {"SHORTNAME", "4"}};
const Attrs kUst2 = {{"IDGR", "1"},      {"IDPRM", "2"},         {"ID", "102"},
                     {"LOWLIM", "0"},    {"HIGHLIM", "100000"},  {"DEFAULTSET", "70000"}};

// Attrs with one value replaced.
Attrs with(Attrs attrs, const QString& name, const QString& value) {
    // Every pair with that name is changed. A name that is not present adds nothing, and the list
    // comes back unchanged.
    for (auto& [n, v] : attrs)
        if (n == name) v = value;
    return attrs;
}

}  // namespace
}  // namespace movra
