/*
 * Reads net-variable values from the simulation work memory for the graph charts, and computes the
 * charts' points, ranges and layout. netInfo is the one place that chooses between the 32-bit and
 * 16-bit net-variable tables, by the project's CodAdrShbln. Count and name use the same choice, so
 * indices match between them. The sample, range, layout and button functions are pure arithmetic
 * on their arguments.
 */
#include "online/graph_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "core/project_model.h"
#include "online/watch_model.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

bool adr32() { return model().ProjectNastr.CodAdrShbln != 0; }

struct NetInfo {
    QString name;
    std::uint8_t type = nettype::Untyped;
    std::uint32_t adr = 0;
};

// Copies name, type and address from the chosen table. Returns false for a negative or
// past-the-end index, leaving `out` unchanged.
bool netInfo(int index, NetInfo& out) {
    const NetlistTables& t = netlist();
    if (adr32()) {
        if (index < 0 || std::size_t(index) >= t.TblNetVar32.size()) return false;
        const TNetVarAdr32& v = t.TblNetVar32[std::size_t(index)];
        out = {v.NameNet, v.TypeNet, v.AdrNet};
    } else {
        if (index < 0 || std::size_t(index) >= t.TblNetVar16.size()) return false;
        const TNetVar& v = t.TblNetVar16[std::size_t(index)];
        out = {v.NameNet, v.TypeNet, v.AdrNet};
    }
    return true;
}

}  // namespace

int graphNetVarCount() {
    const NetlistTables& t = netlist();
    return int(adr32() ? t.TblNetVar32.size() : t.TblNetVar16.size());
}

QString graphNetVarName(int index) {
    NetInfo n;
    return netInfo(index, n) ? n.name : QString();
}

std::vector<int> graphNetVarList() { return projectListNetVar(); }

// An unreadable variable is reported before a missing runner. The no-samples text appears only
// when the runner is stopped and there are no points.
QString graphChannelProblem(int index, bool runnerRunning, bool hasPoints) {
    if (index < 0) return {};
    double v = 0;
    if (!readGraphValue(index, v))
        return QStringLiteral(u"%1 не читается: нет рабочей памяти симуляции (соберите проект или включите отладку)")
            .arg(graphNetVarName(index));
    if (!runnerRunning && !hasPoints)
        return QStringLiteral(u"Нет отсчётов: графики строятся по шагам симуляции микропрограммы; "
                              u"привод по связи читает Watch");
    return {};
}

// The address is a byte offset into the work memory. Bytes are copied with memcpy, so no alignment
// is needed. fits rejects a read past wordBytes: with 1024 bytes, a float at 1022 fails (1022 + 4
// > 1024).
bool readGraphValue(int index, double& value) {
    NetInfo n;
    if (!netInfo(index, n)) return false;
    const WatchMemory m = workMemVars();
    if (!m.valid()) return false;
    auto fits = [&](std::size_t bytes) { return std::size_t(n.adr) + bytes <= m.wordBytes; };
    const std::uint8_t* p = m.vars + n.adr;
    switch (n.type) {
    case nettype::Float: {
        if (!fits(4)) return false;
        float f;
        std::memcpy(&f, p, 4);
        value = f;
        return true;
    }
    case nettype::S32: {
        if (!fits(4)) return false;
        std::int32_t v;
        std::memcpy(&v, p, 4);
        value = v;
        return true;
    }
    case nettype::S16: {
        if (!fits(2)) return false;
        std::int16_t v;
        std::memcpy(&v, p, 2);
        value = v;
        return true;
    }
    case nettype::Bit:
        if (!watchBitInRange(m, n.adr)) return false;
        value = GetBitInWordArray(m, n.adr) ? 1 : 0;
        return true;
    // Any other type reads as 0 and succeeds, so the chart draws a flat trace rather than
    // reporting a problem.
    default: value = 0; return true;
    }
}

void appendGraphSample(GraphChannel& ch, int counter, double value, bool oscilloscope) {
    ch.points.append(QPointF(counter, value));
    const qsizetype keep = oscilloscope ? OscilloscopePoints : HistoryPoints;
    // Trims from the front: an oscilloscope chart with 20 points drops its oldest point when the
    // 21st arrives.
    if (ch.points.size() > keep) ch.points.remove(0, ch.points.size() - keep);
}

void graphValueRange(const QList<QPointF>& points, double& min, double& max) {
    // lo and hi start at 0, so the range always includes 0: values 5..10 give 0 and 11, and an
    // empty list gives 0 and 0.
    double lo = 0.0, hi = 0.0;
    for (const QPointF& p : points) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    min = 1.1 * lo;
    max = 1.1 * hi;
}

// Every rectangle is w − 20 wide. Two charts with h = 460 give slot 200: y 30 and 230, each 195
// high. Three charts with h = 360 give y 30, 130 and 230, each 95 high. With none visible, all
// rectangles stay empty.
std::array<QRect, 3> graphChartLayout(int w, int h, const std::array<bool, 3>& visible) {
    std::array<QRect, 3> r{};
    const int n = int(std::count(visible.begin(), visible.end(), true));
    const int width = w - 20;
    if (n == 1) {
        for (int i = 0; i < 3; ++i)
            if (visible[std::size_t(i)]) r[std::size_t(i)] = QRect(0, 40, width, h - 70);
    } else if (n == 2) {
        const int slot = int(Round((h - 60) / 2.0));
        int k = 0;
        for (int i = 0; i < 3; ++i) {
            if (!visible[std::size_t(i)]) continue;
            r[std::size_t(i)] = QRect(0, k == 0 ? 30 : slot + 30, width, slot - 5);
            ++k;
        }
    } else if (n == 3) {
        const int slot = int(Round((h - 60) / 3.0));
        for (int i = 0; i < 3; ++i) r[std::size_t(i)] = QRect(0, 30 + i * slot, width, slot - 5);
    }
    return r;
}

// Min 0 and max 10 give a step of 1. Lowering max or raising min happens only while more than one
// step remains, so the range stays positive. Tag 0 moves the minimum.
void graphRangeButton(double& min, double& max, int tag, bool up) {
    const double step = (max - min) / 10.0;
    if (tag > 0) {
        if (up) max += step;
        else if (min < max - step) max -= step;
    } else {
        if (!up) min -= step;
        else if (max > min + step) min += step;
    }
}

// With min 1.0 and max 1.02, max becomes 1.05.
bool limitZoomRange(double min, double& max) {
    if (max - min >= 0.05) return false;
    max = min + 0.05;
    return true;
}

}  // namespace movra
