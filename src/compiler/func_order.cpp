#include "compiler/func_order.h"
#include "core/project_session.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "compiler/eco_netlist_state.h"
#include "compiler/groups_builder.h"
#include "compiler/key_decl.h"
#include "compiler/net_compiler.h"
#include "compiler/number_gaps.h"
#include "compiler/plugin_loader.h"
#include "compiler/sort_orders.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

constexpr unsigned char kPinModeMask = 0x30;
constexpr unsigned char kPinOutput = 0x10;
constexpr unsigned char kPinInput = 0x00;
constexpr unsigned char kPinReady = 0x80;
// A function block's call number: its one attribute the build reads.
const KeyDecl& callNumberKey() { return declaredKey(netlistAttrKeyDecls(), "Function", "NUM"); }
const QString kNumQuoted = u'"' + QString::fromLatin1(callNumberKey().key) + u'"';

const std::vector<OpisComponent_type>& comps() { return netlist().TblOpisComponentAll; }

const OpisComponent_type* comp(int i) {
    const auto& t = comps();
    return i >= 0 && static_cast<std::size_t>(i) < t.size() ? &t[static_cast<std::size_t>(i)] : nullptr;
}

bool adr32Project() { return model().ProjectNastr.CodAdrShbln != 0; }

// The descriptor byte of pin p of the block's plug-in function.
unsigned char pinFlags(const OpisComponent_type& c, int p, bool adr32) {
    PluginCallLock lock;
    return adr32 ? FuncFlagCharAdr32(c.NumOpisFunc, p) : FuncFlagChar(c.NumOpisFunc, p);
}

void setReady(const QString& net, bool adr32) {
    if (net.isEmpty()) return;
    if (adr32) SetNetVarReadyAdr32(net);
    else SetNetVarReady(net);
}

// Marks ready the nets on the block's pins 1..CountPin whose flag byte passes
// `test`; only pins with a net can mark anything.
template <typename Test>
void markPinsReady(const OpisComponent_type& c, bool adr32, Test test) {
    for (const ComponentPin& cp : c.pins())
        if (cp.pin <= c.CountPin && !cp.net.isEmpty() && test(pinFlags(c, cp.pin, adr32))) setReady(cp.net, adr32);
}

void setOutputsReady(int ci, bool adr32) {
    if (const OpisComponent_type* c = comp(ci))
        markPinsReady(*c, adr32, [](unsigned char f) { return (f & kPinModeMask) == kPinOutput; });
}

// A call number is a whole number of at least 0; anything else is none.
int callNumber(QStringView text) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v) || v < 0) return -1;
    return v;
}

// The number on an attribute line that holds "NUM" at p, as the first-number
// reader takes it: past the next quote, up to the closing one.
int firstNumAt(const QString& line, qsizetype p) {
    const qsizetype open = line.indexOf(QLatin1Char('"'), p + kNumQuoted.size());
    if (open < 0) return -1;
    const qsizetype close = line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) return -1;
    return callNumber(QStringView(line).mid(open + 1, close - open - 1));
}

// The same as the last-number reader takes it: only right after "NUM" and a
// blank and a quote.
int lastNumAt(const QString& line, qsizetype p) {
    static const QString head = kNumQuoted + QStringLiteral(" \"");
    if (!QStringView(line).mid(p).startsWith(head)) return -1;
    const qsizetype start = p + head.size();
    const qsizetype end = line.indexOf(QLatin1Char('"'), start);
    return end < 0 ? -1 : callNumber(QStringView(line).mid(start, end - start));
}

int firstNum(const OpisComponent_type& c) {
    for (const QString& line : c.ListAttr) {
        const qsizetype p = line.indexOf(kNumQuoted);
        if (p >= 0) return firstNumAt(line, p);
    }
    return -1;
}

int lastNum(const OpisComponent_type& c) {
    int num = -1;
    for (const QString& line : c.ListAttr) {
        const qsizetype p = line.indexOf(kNumQuoted);
        if (p >= 0) num = lastNumAt(line, p);
    }
    return num;
}

void showLog(const QStringList& lines) {
    MainSink& sink = mainSink();
    sink.showLogPanel();
    sink.setLogLines(lines, LogBlack);
}

QVariantList toVariantList(const std::vector<int>& v) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(v.size()));
    for (int i : v) out.push_back(i);
    return out;
}

std::vector<int> fromVariantList(const QVariant& v) {
    std::vector<int> out;
    for (const QVariant& e : v.toList()) {
        bool ok = false;
        const int i = e.toInt(&ok);
        if (ok) out.push_back(i);
    }
    return out;
}

// Blocks that may be named as duplicates of a call number: function blocks
// with a plug-in function other than the first, by number, in table order.
// Each block's number is read once; a number's list is walked once from the
// earliest block that asked, since every block after it is then flagged.
class SameNumberIndex {
public:
    explicit SameNumberIndex(const std::vector<int>& lastNums) : nums_(lastNums) {
        // One sorted block of (number, block) rather than a list per number:
        // real netlists number nearly every block differently.
        const auto& t = comps();
        for (std::size_t i = 0; i < t.size(); ++i) {
            const OpisComponent_type& c = t[i];
            if (c.KindComp != kind::Function || c.NumOpisFunc <= 0) continue;
            entries_.push_back({nums_[i], static_cast<int>(i)});
        }
        std::sort(entries_.begin(), entries_.end());
        walkedFrom_.assign(entries_.size(), std::numeric_limits<int>::max());
    }
    int number(int ci) const {
        return ci >= 0 && static_cast<std::size_t>(ci) < nums_.size() ? nums_[static_cast<std::size_t>(ci)] : -1;
    }
    // FindSameFuncNum: later blocks with p's number, not yet flagged.
    bool findSame(int p, std::vector<int>& found) {
        const int num = number(p);
        const auto lo = std::lower_bound(entries_.begin(), entries_.end(), std::pair<int, int>(num, std::numeric_limits<int>::min()));
        if (lo == entries_.end() || lo->first != num) return true;
        // The walk mark of a number is kept at its first entry.
        int& walkedFrom = walkedFrom_[static_cast<std::size_t>(lo - entries_.begin())];
        if (p >= walkedFrom) return true;  // everything after p is flagged already
        auto& t = netlist().TblOpisComponentAll;
        bool any = false;
        auto addOnce = [&](int i) {
            if (std::find(found.begin(), found.end(), i) == found.end()) found.push_back(i);
        };
        for (auto m = std::upper_bound(lo, entries_.end(), std::pair<int, int>(num, p)); m != entries_.end() && m->first == num;
             ++m) {
            OpisComponent_type& c = t[static_cast<std::size_t>(m->second)];
            if (c.OrderMark) continue;
            if (!any) addOnce(p);
            addOnce(m->second);
            c.OrderMark = 1;
            any = true;
        }
        walkedFrom = p;
        return !any;
    }

private:
    const std::vector<int>& nums_;
    std::vector<std::pair<int, int>> entries_;  // (number, block), ascending
    std::vector<int> walkedFrom_;               // per entry; used at a number's first entry
};

// A call number written but not a whole number (letters, a fraction, past
// 32 bits) is damage: the block would otherwise wait unnumbered as if the
// schematic gave it none. An empty value is no number, as it always was.
// Plain decimal digits short enough to fit, as nearly every block has, are
// a number without the strict reader's parse.
void checkCallNumberAt(const OpisComponent_type& c, const QString& line, qsizetype p, FieldReport& damage) {
    const FieldRange kCallNumber = callNumberKey().range;
    constexpr qsizetype kSureDigits = 9;  // 999999999 fits in 32 bits
    // The quoted name, the blank and the opening quote of the value.
    const qsizetype start = p + kNumQuoted.size() + 2;
    const qsizetype end = start > line.size() ? -1 : line.indexOf(QLatin1Char('"'), start);
    if (end > start && end - start <= kSureDigits) {
        bool digits = true;
        for (qsizetype k = start; k < end; ++k) digits &= line[k] >= u'0' && line[k] <= u'9';
        if (digits) return;
    }
    std::int64_t n = 0;
    ReadAttrValue(c, QString::fromLatin1(callNumberKey().key), end < 0 ? QString() : line.mid(start, end - start), kCallNumber, n, damage);
}

// The call number of every component by both readers, read once.
struct CallNumbers {
    std::vector<int> first;
    std::vector<int> last;
    // With `damage`, the call numbers of the function blocks are checked in
    // the same walk over their attribute lines.
    explicit CallNumbers(FieldReport* damage = nullptr) {
        const auto& t = comps();
        first.resize(t.size(), -1);
        last.resize(t.size(), -1);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const OpisComponent_type& c = t[i];
            if (c.ListAttr.isEmpty()) continue;
            const bool check = damage && c.KindComp == kind::Function;
            bool seen = false;
            for (const QString& line : c.ListAttr) {
                // The exporter's line starts with the name: no search then.
                const qsizetype p = line.startsWith(kNumQuoted) ? 0 : line.indexOf(kNumQuoted);
                if (p < 0) continue;
                if (!seen) first[i] = firstNumAt(line, p);
                seen = true;
                last[i] = lastNumAt(line, p);
                if (check) checkCallNumberAt(c, line, p, *damage);
            }
        }
    }
    static int at(const std::vector<int>& v, int ci) {
        return ci >= 0 && static_cast<std::size_t>(ci) < v.size() ? v[static_cast<std::size_t>(ci)] : -1;
    }
};

void collectFuncNoNum(const std::vector<int>& lastNums) {
    FuncOrderState& s = funcOrder();
    const auto& t = comps();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].KindComp == kind::Function && lastNums[i] == -1) s.ListFuncNoNum.push_back(static_cast<int>(i));
}

// The missing call numbers, each run followed by the block numbered next, so
// the user finds the place in the schematic.
QString funcNumGapsText(const std::vector<int>& firstNums) {
    std::vector<std::pair<qint64, int>> nums;  // (number, component)
    nums.reserve(netCompiler().ListFuncComp.size());
    for (int ci : netCompiler().ListFuncComp) {
        const int n = CallNumbers::at(firstNums, ci);
        if (n >= 0) nums.emplace_back(n, ci);
    }
    // No numbered block at all: the number 0 is missing.
    if (nums.empty()) return QStringLiteral("0");
    std::stable_sort(nums.begin(), nums.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList parts;
    qint64 next = 0;
    for (const auto& [n, ci] : nums) {
        if (n < next) continue;
        if (n > next) {
            const OpisComponent_type* c = comp(ci);
            parts << missingNumberRuns({}, next, n - 1, QString()).join(QStringLiteral(", ")) +
                         QStringLiteral(u" (перед блоком %1 с номером %2)").arg(c ? c->compInst : QString()).arg(n);
        }
        next = n + 1;
    }
    return parts.join(QStringLiteral(", "));
}

bool collect(bool adr32) {
    FuncOrderState& s = funcOrder();
    const NetCompilerState& nc = netCompiler();
    FieldReport damage = NetlistReport();
    const CallNumbers nums(&damage);
    if (!damage.clean()) {
        showLog(damage.messages());
        return false;
    }
    // The pin flags come from the library's table: taken once for the whole
    // collection rather than once per pin.
    PluginCallLock lock;
    s.ListFuncNum.clear();
    s.ListFuncNoNum.clear();

    // Nets that are ready before any block has run.
    for (const std::vector<int>* list : {&nc.ListConstComp, &nc.ListPrmComp, &nc.ListFuncComp})
        for (int ci : *list) {
            if (const OpisComponent_type* c = comp(ci))
                markPinsReady(*c, adr32, [](unsigned char f) { return (f & kPinReady) != 0; });
        }

    buildState().FuncNumGapsText = funcNumGapsText(nums.first);
    buildState().FuncNumGaps = buildState().FuncNumGapsText.trimmed().isEmpty() ? 0 : 1;

    s.ListFuncNum.reserve(nc.ListFuncComp.size());  // at most; sized once
    for (int ci : nc.ListFuncComp) {
        if (comp(ci) && CallNumbers::at(nums.first, ci) >= 0) {
            s.ListFuncNum.push_back(ci);
            setOutputsReady(ci, adr32);
        }
    }
    if (!s.ListFuncNum.empty()) {
        // By call number; blocks with the same number keep their netlist order.
        std::vector<std::pair<int, int>> keyed;  // (number, component)
        keyed.reserve(s.ListFuncNum.size());
        for (int ci : s.ListFuncNum) keyed.emplace_back(CallNumbers::at(nums.first, ci), ci);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) s.ListFuncNum[i] = keyed[i].second;
    }

    collectFuncNoNum(nums.last);

    // Duplicate call numbers, one line per number, in the order of the first
    // block of each. The lines replace the log pane's content; without them
    // the pane keeps what the compiler reported.
    QStringList lines;
    const QSet<int> waiting(s.ListFuncNoNum.begin(), s.ListFuncNoNum.end());
    SameNumberIndex same(nums.last);
    for (int p : nc.ListFuncComp) {
        if (waiting.contains(p)) continue;
        std::vector<int> found;
        if (same.findSame(p, found)) continue;
        // A number the applied ECO file set is named at the file's line: the
        // netlist holds another.
        QStringList fromEco;
        for (int i : found)
            if (const QString at = ecoAttrLinePlace(i, QString::fromLatin1(callNumberKey().key)); !at.isEmpty())
                fromEco << at + QStringLiteral(u" (NUM функции ") + comps()[static_cast<std::size_t>(i)].compInst +
                               QLatin1Char(')');
        QString line = (fromEco.isEmpty() ? NetlistFilePrefix() : fromEco.join(QStringLiteral("; ")) + QStringLiteral(": ")) +
                       QStringLiteral(u"Функции ");
        for (int i : found) line += comps()[static_cast<std::size_t>(i)].compInst + QStringLiteral(", ");
        line.remove(line.size() - 2, 1);  // the last comma; its blank stays
        line += QStringLiteral(u" имеют одинаковый номер ") + QString::number(same.number(p)) + QStringLiteral("!");
        lines << line;
    }
    if (!lines.isEmpty()) {
        showLog(lines);
        return false;
    }

    // A call number beyond the count of ordered blocks: the numbering will change.
    const int count = static_cast<int>(s.ListFuncNum.size());
    for (int ci : s.ListFuncNum)
        if (CallNumbers::at(nums.last, ci) > count) {
            buildState().FuncOrderChanged = 1;
            break;
        }
    s.FuncOrderRecheck = 0;
    return true;
}

// Takes the dialog's answer into ListFuncNum. Only blocks that were in the
// order or waiting are taken, each once; blocks still waiting are appended.
void applyAnswer(const QVariantMap& answer, const std::vector<int>& before, bool adr32) {
    FuncOrderState& s = funcOrder();
    std::vector<int> allowed = before;
    allowed.insert(allowed.end(), s.ListFuncNoNum.begin(), s.ListFuncNoNum.end());
    QSet<int> open(allowed.begin(), allowed.end());
    const QSet<int> wasOrdered(before.begin(), before.end());

    std::vector<int> order;
    for (int ci : fromVariantList(answer.value(QStringLiteral("order"))))
        if (open.remove(ci)) order.push_back(ci);
    // Whatever the answer left out: first the ordered blocks, then the waiting ones.
    for (int ci : allowed)
        if (open.remove(ci)) order.push_back(ci);

    bool changed = answer.value(QStringLiteral("changed"), buildState().FuncOrderChanged != 0).toBool();
    if (order != before) changed = true;
    for (int ci : order)
        if (!wasOrdered.contains(ci)) setOutputsReady(ci, adr32);
    s.ListFuncNum = std::move(order);
    if (changed) buildState().FuncOrderChanged = 1;
}

bool dialogRun(bool ask, bool adr32) {
    FuncOrderState& s = funcOrder();
    if (s.FuncOrderList) s.FuncOrderList->clear();
    else s.FuncOrderList = QStringList{};

    if (s.FuncOrderRecheck && !collect(adr32)) {
        s.ListFuncNum.clear();
        s.ListFuncNoNum.clear();
        return false;
    }
    if (s.ListFuncNoNum.empty() && !ask) return true;

    const std::vector<int> before = s.ListFuncNum;
    QVariant data = funcOrderDialogData(ask, adr32);
    if (!dialogs().modal(QStringLiteral("FuncOrder"), data)) {
        buildState().FuncOrderChanged = 0;
        s.FuncOrderRecheck = 0;
        return false;
    }
    applyAnswer(data.toMap(), before, adr32);
    s.FuncOrderRecheck = 0;
    for (int ci : s.ListFuncNum) s.FuncOrderList->append(comps()[static_cast<std::size_t>(ci)].compInst);
    s.ListFuncNoNum.clear();
    if (buildState().FuncOrderChanged) {
        MainSink& sink = mainSink();
        sink.showLogPanel();
        sink.setLogLines({}, LogBlack);
        sink.addLogLine(QStringLiteral(u"Порядок функций изменен!"), LogBlack);
    }
    return true;
}

// The confirmed order still fits the netlist: every function block is in it
// once, at the position of its call number.
enum class SavedOrder { Absent, Stale, Renumbered, Matches };

SavedOrder checkSavedOrder() {
    const FuncOrderState& s = funcOrder();
    if (!s.FuncOrderList) return SavedOrder::Absent;
    const QStringList& saved = *s.FuncOrderList;
    const std::vector<int>& funcs = netCompiler().ListFuncComp;
    if (saved.size() != static_cast<qsizetype>(funcs.size())) return SavedOrder::Stale;
    QHash<QString, int> position;
    for (qsizetype i = saved.size() - 1; i >= 0; --i) position.insert(saved[i].toLower(), static_cast<int>(i));
    for (int ci : funcs)
        if (!comp(ci) || !position.contains(comp(ci)->compInst.toLower())) return SavedOrder::Stale;
    for (int ci : funcs)
        if (position.value(comp(ci)->compInst.toLower()) != GetFuncNum(ci)) return SavedOrder::Renumbered;
    return SavedOrder::Matches;
}

}  // namespace

FuncOrderState& funcOrder() {
    static FuncOrderState state;
    return state;
}

void resetFuncOrder() { funcOrder() = FuncOrderState{}; }

bool funcOrderUnsaved() {
    const QString& p = funcOrder().OrderUnsavedProject;
    return !p.isEmpty() && p == projectFileState().ProjectPath;
}

void releaseFuncNoNum() { funcOrder().ListFuncNoNum.clear(); }

int GetFuncNum(int ci) {
    const OpisComponent_type* c = comp(ci);
    return c ? lastNum(*c) : -1;
}

int GetFuncNumFirst(int ci) {
    const OpisComponent_type* c = comp(ci);
    return c ? firstNum(*c) : -1;
}

void SetFuncOutputsReady(int ci) { setOutputsReady(ci, adr32Project()); }

void AddFuncToOrder(int ci) {
    funcOrder().ListFuncNum.push_back(ci);
    SetFuncOutputsReady(ci);
}

void CollectFuncNoNum() { collectFuncNoNum(CallNumbers().last); }

bool FindSameFuncNum(int p, std::vector<int>& found) {
    const CallNumbers nums;
    SameNumberIndex same(nums.last);
    return same.findSame(p, found);
}

QString GetFuncNumGapsText() { return funcNumGapsText(CallNumbers().first); }

void sortFuncList(std::vector<int>& list, int (*compare)(int, int)) {
    // The name orders mix numeric and byte comparison and are not transitive
    // over every set of names, so a sort that relies on it is not safe here.
    // Insertion by adjacent exchanges needs nothing of the order, keeps equal
    // entries in place, and the waiting lists it sorts are short.
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && compare(list[j - 1], list[j]) > 0; --j) std::swap(list[j - 1], list[j]);
}

std::vector<FuncPin> funcPins(int ci, bool adr32) {
    std::vector<FuncPin> out;
    const OpisComponent_type* c = comp(ci);
    if (!c) return out;
    for (int p = 1; p <= c->CountPin; ++p) {
        const unsigned char mode = pinFlags(*c, p, adr32) & kPinModeMask;
        if (mode != kPinInput && mode != kPinOutput) continue;
        FuncPin pin;
        pin.pin = p;
        pin.net = c->PinNet(p);
        pin.output = mode == kPinOutput;
        pin.ready = IsNetVarReady(pin.net) == 1;
        out.push_back(pin);
    }
    return out;
}

QVariantMap funcOrderDialogData(bool ask, bool adr32) {
    const FuncOrderState& s = funcOrder();
    QVariantMap d;
    d.insert(QStringLiteral("ask"), ask);
    d.insert(QStringLiteral("adr32"), adr32);
    d.insert(QStringLiteral("order"), toVariantList(s.ListFuncNum));
    d.insert(QStringLiteral("waiting"), toVariantList(s.ListFuncNoNum));
    d.insert(QStringLiteral("changed"), buildState().FuncOrderChanged != 0);
    return d;
}

bool CollectFuncOrder() { return collect(false); }
bool CollectFuncOrderAdr32() { return collect(true); }

bool ShowFuncOrderDialog(bool ask) { return dialogRun(ask, false); }
bool ShowFuncOrderDialogAdr32(bool ask) { return dialogRun(ask, true); }

bool CheckFuncOrder(bool ask) {
    FuncOrderState& s = funcOrder();
    buildState().FuncNumGaps = 0;
    if (!ask) {
        switch (checkSavedOrder()) {
        case SavedOrder::Absent: break;
        case SavedOrder::Stale: s.FuncOrderRecheck = 1; break;
        case SavedOrder::Renumbered:
            s.FuncOrderRecheck = 1;
            buildState().FuncOrderChanged = 1;
            break;
        case SavedOrder::Matches: {
            buildState().FuncOrderChanged = 0;
            // The confirmed order, by the component indexes of this netlist.
            QHash<QString, int> byName;
            for (int ci : netCompiler().ListFuncComp) byName.insert(comp(ci)->compInst.toLower(), ci);
            s.ListFuncNum.clear();
            for (const QString& name : *s.FuncOrderList) s.ListFuncNum.push_back(byName.value(name.toLower()));
            return true;
        }
        }
    } else if (s.FuncOrderRecheck) {
        buildState().FuncOrderChanged = 1;
    }
    const bool ok = adr32Project() ? ShowFuncOrderDialogAdr32(ask) : ShowFuncOrderDialog(ask);
    if (!ok) s.FuncOrderRecheck = 1;
    return ok;
}

namespace {
const ProjectStateRegistrar kFuncOrderUnit{"compiler.funcOrder", session_order::FuncOrder, resetFuncOrder, [] {
    const FuncOrderState& s = funcOrder();
    return s.ListFuncNum.empty() && s.ListFuncNoNum.empty() && !s.FuncOrderList && s.FuncOrderRecheck == 1 &&
           s.OrderUnsavedProject.isEmpty();
}};
}  // namespace

}  // namespace movra
