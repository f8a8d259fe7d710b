#include "online/ui/column_spans.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace movra {
namespace {

// The engine's 26.6 fixed point (truncated) and its 16.16 division.
int toF26Dot6(double v) { return static_cast<int>(v * 64.); }

int fixedDiv16(int x, int y) {
    if (std::abs(x) > 0x7fff) return int(std::int64_t(x) * (1 << 16) / y);
    return x * (1 << 16) / y;
}

}  // namespace

bool ColumnSpans::suits(const QPainter& p, const QPen& pen) {
    const QPaintEngine* e = p.paintEngine();
    if (!e || e->type() != QPaintEngine::Raster || !e->paintDevice()) return false;
    if (p.testRenderHint(QPainter::Antialiasing) || p.opacity() != 1.0) return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    if (p.deviceTransform().type() > QTransform::TxTranslate || e->paintDevice()->devicePixelRatio() != 1.0)
        return false;
    // A cosmetic pen up to one pixel, or a one-pixel pen under a translation:
    // the engine's fast line path, which sets each pixel of a line whole.
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.widthF() > 1.0) return false;
    if (pen.capStyle() == Qt::FlatCap) return false;
    return pen.color().alpha() == 255;
}

void ColumnSpans::begin(QSize device) {
    device_ = device;
    const std::size_t w = std::size_t(std::max(device.width(), 0));
    if (top_.size() < w) {
        top_.assign(w, INT_MAX);
        bottom_.assign(w, INT_MIN);
    }
    first_ = 0;
    last_ = -1;
    lines_.clear();
}

void ColumnSpans::addSegment(const QPointF& p1, const QPointF& p2, const QTransform& toDevice) {
    if (p1 == p2) {
        // A line of no length is the pixel nearest to its point.
        const QPointF d = toDevice.map(p1);
        const int x = qRound(d.x()), y = qRound(d.y());
        addRun(x, y, y);
        return;
    }
    const QPointF a = toDevice.map(p1), b = toDevice.map(p2);
    addLine(a.x(), a.y(), b.x(), b.y());
}

void ColumnSpans::addLine(double x1f, double y1f, double x2f, double y2f) {
    // Cut at one pixel around the device (two past its last pixel), in
    // floating point, as the engine does before its fixed-point stepping.
    const double xmin = -1, ymin = -1, xmax = device_.width() + 1, ymax = device_.height() + 1;
    if (x1f < xmin) {
        if (x2f <= xmin) return;
        y1f += (y2f - y1f) / (x2f - x1f) * (xmin - x1f);
        x1f = xmin;
    } else if (x1f > xmax) {
        if (x2f >= xmax) return;
        y1f += (y2f - y1f) / (x2f - x1f) * (xmax - x1f);
        x1f = xmax;
    }
    if (x2f < xmin) {
        y2f += (y2f - y1f) / (x2f - x1f) * (xmin - x2f);
        x2f = xmin;
    } else if (x2f > xmax) {
        y2f += (y2f - y1f) / (x2f - x1f) * (xmax - x2f);
        x2f = xmax;
    }
    if (y1f < ymin) {
        if (y2f <= ymin) return;
        x1f += (x2f - x1f) / (y2f - y1f) * (ymin - y1f);
        y1f = ymin;
    } else if (y1f > ymax) {
        if (y2f >= ymax) return;
        x1f += (x2f - x1f) / (y2f - y1f) * (ymax - y1f);
        y1f = ymax;
    }
    if (y2f < ymin) {
        x2f += (x2f - x1f) / (y2f - y1f) * (ymin - y2f);
        y2f = ymin;
    } else if (y2f > ymax) {
        x2f += (x2f - x1f) / (y2f - y1f) * (ymax - y2f);
        y2f = ymax;
    }

    int x1 = toF26Dot6(x1f), y1 = toF26Dot6(y1f), x2 = toF26Dot6(x2f), y2 = toF26Dot6(y2f);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) {
        // Steep: one pixel per row, its column stepped in 16.16.
        if (y1 > y2) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const int xinc = fixedDiv16(x2 - x1, y2 - y1);
        std::int64_t x = std::int64_t(x1) * (1 << 10);
        // Half a pixel more at each end (the caps).
        y1 -= 32;
        x -= xinc >> 1;
        y2 += 32;
        const int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
        if (y == ys) return;
        const int round = xinc > 0 ? 32 : 0;
        x += ((std::int64_t(y) * 64 + round - y1) * xinc) >> 6;
        // Rows y .. ys - 1; row y + k lies in column (x + k * xinc) >> 16.
        const std::int64_t n = ys - y;
        std::int64_t k = 0;
        while (k < n) {
            const std::int64_t xk = x + k * xinc;
            const std::int64_t column = xk >> 16;
            std::int64_t next = n;
            if (xinc > 0) next = std::min(n, (((column + 1) << 16) - x + xinc - 1) / xinc);
            else if (xinc < 0) next = std::min(n, (x - (column << 16)) / -std::int64_t(xinc) + 1);
            addRun(int(column), int(y + k), int(y + next - 1));
            k = next;
        }
        return;
    }
    // Flat: one pixel per column, its row stepped in 16.16.
    if (!dx) return;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int yinc = fixedDiv16(y2 - y1, x2 - x1);
    std::int64_t y = std::int64_t(y1) * (1 << 10);
    x1 -= 32;
    y -= yinc >> 1;
    x2 += 32;
    const int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
    if (x == xs) return;
    const int round = yinc > 0 ? 32 : 0;
    y += ((std::int64_t(x) * 64 + round - x1) * yinc) >> 6;
    for (int c = x; c < xs; ++c, y += yinc) {
        const int row = int(y >> 16);
        addRun(c, row, row);
    }
}

void ColumnSpans::addRun(int column, int row0, int row1) {
    if (column < 0 || column >= device_.width()) return;
    row0 = std::max(row0, 0);
    row1 = std::min(row1, device_.height() - 1);
    if (row0 > row1) return;
    const std::size_t c = std::size_t(column);
    int& top = top_[c];
    int& bottom = bottom_[c];
    if (top > bottom) {
        top = row0;
        bottom = row1;
        if (last_ < first_) first_ = last_ = column;
        first_ = std::min(first_, column);
        last_ = std::max(last_, column);
        return;
    }
    if (row0 <= bottom + 1 && row1 >= top - 1) {
        top = std::min(top, row0);
        bottom = std::max(bottom, row1);
        return;
    }
    // Apart from what the column holds: that part is drawn as it is.
    emit(column);
    top = row0;
    bottom = row1;
}

void ColumnSpans::emit(int column) {
    const std::size_t c = std::size_t(column);
    lines_.append(QLineF(column, top_[c], column, bottom_[c]));
}

const QList<QLineF>& ColumnSpans::finish() {
    for (int column = first_; column <= last_; ++column) {
        const std::size_t c = std::size_t(column);
        if (top_[c] > bottom_[c]) continue;
        emit(column);
        top_[c] = INT_MAX;
        bottom_[c] = INT_MIN;
    }
    first_ = 0;
    last_ = -1;
    return lines_;
}

void dropCoveredSpans(std::vector<QList<QLineF>>& curves, int width) {
    // Per column, the rows the later curves cover: sorted, apart, inclusive.
    using Rows = std::vector<std::pair<int, int>>;
    std::vector<Rows> covered(std::size_t(std::max(width, 0)));
    QList<QLineF> kept;
    for (auto curve = curves.rbegin(); curve != curves.rend(); ++curve) {
        kept.clear();
        for (const QLineF& span : std::as_const(*curve)) {
            const int column = int(span.x1());
            if (column < 0 || column >= width) continue;
            Rows& rows = covered[std::size_t(column)];
            int top = int(span.y1());
            const int bottom = int(span.y2());
            // The parts between the covered runs stay.
            auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(top, INT_MIN),
                                       [](const auto& a, const auto& b) { return a.second < b.first; });
            for (auto r = it; r != rows.end() && r->first <= bottom && top <= bottom; ++r) {
                if (r->first > top) kept.append(QLineF(column, top, column, r->first - 1));
                top = std::max(top, r->second + 1);
            }
            if (top <= bottom) kept.append(QLineF(column, top, column, bottom));
            // The span joins the covered rows, merged with those it touches.
            int lo = int(span.y1()), hi = bottom;
            auto first = std::lower_bound(rows.begin(), rows.end(), std::make_pair(lo, INT_MIN),
                                          [](const auto& a, const auto& b) { return a.second + 1 < b.first; });
            auto last = first;
            while (last != rows.end() && last->first <= hi + 1) {
                lo = std::min(lo, last->first);
                hi = std::max(hi, last->second);
                ++last;
            }
            first = rows.erase(first, last);
            rows.insert(first, {lo, hi});
        }
        std::swap(*curve, kept);
    }
}

}  // namespace movra
