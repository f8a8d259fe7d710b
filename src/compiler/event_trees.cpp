/*
 * Turns the event tables and the netlist's trend-block table into the three text trees of the
 * event window. Each builder first checks, through haveParams, that the parameter table is
 * non-empty, and shows an error box when it is not. Only BuildEventTree clears the tree it fills;
 * the other two append. Events with empty text are skipped everywhere. Trend blocks are matched to
 * event values by exact name.
 */
#include "compiler/event_trees.h"

#include "compiler/component_model.h"
#include "compiler/netlist_events.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Zero-padded decimal: pad(7, 3) gives "007", and a value wider than width is not cut.
QString pad(std::int64_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

bool haveParams() {
    if (!model().TblParam.empty()) return true;
    dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), QStringLiteral(u"Ошибка"), mb::IconError);
    return false;
}

// The middle number combines the group and the in-group index as Gr*128+InGr. For example, Pos 3,
// Gr 2, InGr 5 gives "03  0261 (02,05) " followed by the parameter's text.
QString trendParamText(const TTrendPrm& p) {
    return pad(p.Pos, 2) + QStringLiteral("  ") + pad(p.Gr * 128 + p.InGr, 4) + QStringLiteral(" (") + pad(p.Gr, 2) +
           QLatin1Char(',') + pad(p.InGr, 2) + QStringLiteral(") ") + GetTextPrmGrNum(p.Gr, p.InGr);
}

}  // namespace

bool BuildEventTree(TextTree& tree) {
    if (!haveParams()) return false;
    tree.clear();
    for (const TGGEventNet& g : eventTables().MassGEventNet) {
        for (const TEventNet& e : g.MassGrEvent) {
            if (e.EventText.isEmpty()) continue;
            TextTreeNode top{g.Name + QLatin1Char(' ') + pad(e.EventNum, 3) + QLatin1Char(' ') + e.EventText, {}};
            for (const TREvt& v : e.MassValue) {
                QString text;
                if (!v.TrendName.isEmpty()) text = QStringLiteral("-->") + v.TrendName + QStringLiteral("  ");
                text += pad(v.ValueIndex, 3) + QStringLiteral("  ") + v.ValueText;
                TextTreeNode value{text, {}};
                // Only parameters whose Flag is set appear under a value here, unlike in the
                // trend-parameter tree.
                for (const TTrendPrm& p : v.MassPrm)
                    if (p.Flag) value.children.push_back({trendParamText(p), {}});
                top.children.push_back(std::move(value));
            }
            tree.push_back(std::move(top));
        }
    }
    return true;
}

bool BuildTrendGroupTree(TextTree& tree) {
    if (!haveParams()) return false;
    for (const TOpisJT& t : netlist().TblOpisJT) {
        if (t.Name.isEmpty()) continue;
        TextTreeNode top{t.Name, {}};
        for (const TGGEventNet& g : eventTables().MassGEventNet)
            for (const TEventNet& e : g.MassGrEvent) {
                if (e.EventText.isEmpty()) continue;
                QString indexes;
                for (const TREvt& v : e.MassValue)
                    if (v.TrendName == t.Name) indexes += QString::number(v.ValueIndex) + QStringLiteral(", ");
                if (indexes.isEmpty()) continue;
                top.children.push_back(
                    {pad(e.EventNum, 3) + QStringLiteral("  ") + e.EventText + QStringLiteral(" (") + indexes + QLatin1Char(')'), {}});
            }
        // A named trend block gets its node even when no event records into it.
        tree.push_back(std::move(top));
    }
    return true;
}

bool BuildTrendParamTree(TextTree& tree) {
    if (!haveParams()) return false;
    for (const TOpisJT& t : netlist().TblOpisJT) {
        if (t.Name.isEmpty()) continue;
        TextTreeNode top{t.Name, {}};
        // Only the first value naming the block, in group and event order, supplies the parameter
        // list. The breaks below leave all three loops once it is found.
        const TREvt* first = nullptr;
        for (const TGGEventNet& g : eventTables().MassGEventNet) {
            for (const TEventNet& e : g.MassGrEvent) {
                if (e.EventText.isEmpty()) continue;
                for (const TREvt& v : e.MassValue)
                    if (v.TrendName == t.Name) {
                        first = &v;
                        break;
                    }
                if (first) break;
            }
            if (first) break;
        }
        if (first)
            for (const TTrendPrm& p : first->MassPrm) top.children.push_back({trendParamText(p), {}});
        tree.push_back(std::move(top));
    }
    return true;
}

}  // namespace movra
