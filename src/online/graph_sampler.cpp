#include "online/graph_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compiler/build_command.h"
#include "compiler/component_model.h"
#include "compiler/sort_orders.h"
#include "core/project_model.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

bool adr32() { return model().ProjectNastr.CodAdrShbln != 0; }

struct NetInfo {
    QString name;
    std::uint8_t type = nettype::Untyped;
    std::uint32_t adr = 0;
};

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

std::vector<int> graphNetVarList() {
    const std::uint8_t order[] = {nettype::Bit, nettype::Float, nettype::S32, nettype::S16};
    std::vector<int> result;
    const int count = graphNetVarCount();
    for (std::uint8_t type : order) {
        std::vector<std::pair<QString, int>> group;
        for (int i = 0; i < count; ++i) {
            NetInfo n;
            if (netInfo(i, n) && n.type == type) group.emplace_back(n.name, i);
        }
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return CompareTexts(a.first, b.first) < 0; });
        for (const auto& g : group) result.push_back(g.second);
    }
    return result;
}

bool readGraphValue(int index, double& value) {
    NetInfo n;
    if (!netInfo(index, n)) return false;
    BuildState& b = buildState();
    const std::uint8_t* words = b.WorkMemWords();
    if (!words) return false;
    const std::size_t wordsSize = b.workMemSize - b.bitAreaSize;
    auto fits = [&](std::size_t bytes) { return std::size_t(n.adr) + bytes <= wordsSize; };
    switch (n.type) {
    case nettype::Float: {
        if (!fits(4)) return false;
        float f;
        std::memcpy(&f, words + n.adr, 4);
        value = f;
        return true;
    }
    case nettype::S32: {
        if (!fits(4)) return false;
        std::int32_t v;
        std::memcpy(&v, words + n.adr, 4);
        value = v;
        return true;
    }
    case nettype::S16: {
        if (!fits(2)) return false;
        std::int16_t v;
        std::memcpy(&v, words + n.adr, 2);
        value = v;
        return true;
    }
    case nettype::Bit: {
        // Bit n lies in the word n div W below the start of the variables
        // (W = 16, or 32 in the 32-bit layout), counting that word as 0.
        const std::size_t wordBytes = adr32() ? 4 : 2, bits = wordBytes * 8;
        const std::size_t back = (n.adr / bits) * wordBytes;
        if (back > b.bitAreaSize) return false;
        const std::uint8_t* w = words - back;
        if (back == 0 && wordsSize < wordBytes) return false;
        const std::size_t bit = n.adr % bits;
        value = (w[bit / 8] >> (bit % 8)) & 1;
        return true;
    }
    default: value = 0; return true;
    }
}

void appendGraphSample(GraphChannel& ch, int counter, double value, bool oscilloscope) {
    ch.points.append(QPointF(counter, value));
    const qsizetype keep = oscilloscope ? OscilloscopePoints : HistoryPoints;
    if (ch.points.size() > keep) ch.points.remove(0, ch.points.size() - keep);
}

void graphValueRange(const QList<QPointF>& points, double& min, double& max) {
    double lo = 0.0, hi = 0.0;
    for (const QPointF& p : points) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    min = 1.1 * lo;
    max = 1.1 * hi;
}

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

bool limitZoomRange(double min, double& max) {
    if (max - min >= 0.05) return false;
    max = min + 0.05;
    return true;
}

}  // namespace movra
