// A curve drawn as column spans must set exactly the pixels its segments set
// when the painter draws them as lines: lines of every slope and length, end
// points off the pixel grid, lines running far off the device, a clip and a
// translation in the painter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>
#include <vector>

#include "online/ui/column_spans.h"

namespace movra {
namespace {

struct Scene {
    QSize size;
    QPointF shift;  // the painter's translation
    QRectF clip;    // in the painter's coordinates
};

// A cosmetic pen stays one device pixel wide under any transform. The default square cap is the
// pen that asSpans checks with suits and draws with.
QPen curvePen(Qt::PenCapStyle cap = Qt::SquareCap) {
    QPen pen(QColor(0x20, 0xC0, 0x40), 1, Qt::SolidLine, cap);
    pen.setCosmetic(true);
    return pen;
}

// Every pixel starts fully transparent, so two renderings differ only where one of them set a
// pixel.
QImage blank(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// An image of the scene's size with a painter set up as the scene says.
struct Canvas {
    // img is declared before p, so the image exists when the painter opens on it. The translation
    // comes before setClipRect, so the clip rectangle is taken in the shifted painter coordinates
    // that Scene.clip describes.
    explicit Canvas(const Scene& s) : img(blank(s.size)), p(&img) {
        p.translate(s.shift);
        p.setClipRect(s.clip);
    }
    QImage img;
    QPainter p;
};

QImage asLines(const Scene& s, const QList<QLineF>& lines) {
    Canvas c(s);
    c.p.setPen(curvePen());
    c.p.drawLines(lines.constData(), int(lines.size()));
    // Ending the painter finishes its drawing before the image is returned.
    c.p.end();
    return c.img;
}

QImage asSpans(const Scene& s, const QList<QLineF>& lines) {
    Canvas c(s);
    EXPECT_TRUE(ColumnSpans::suits(c.p, curvePen()));
    ColumnSpans spans;
    spans.begin(s.size);
    // Segments stay in painter coordinates, and ColumnSpans maps them to device pixels through the
    // painter's full device transform.
    for (const QLineF& l : lines) spans.addSegment(l.p1(), l.p2(), c.p.deviceTransform());
    const QList<QLineF>& columns = spans.finish();
    // The columns come back in device pixels, so the translation must not be applied to them a
    // second time.
    c.p.resetTransform();
    c.p.setPen(curvePen());
    c.p.drawLines(columns.constData(), int(columns.size()));
    c.p.end();
    return c.img;
}

// Both images are read over a's bounds, so b must be at least as large as a.
int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

TEST(ColumnSpansTest, SpansSetTheSamePixelsAsTheLines) {
    // A fixed seed makes each failing trial reproducible by its number.
    std::mt19937 rng(84);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Scene scenes[] = {
        {{120, 80}, {0, 0}, {0, 0, 120, 80}},
        {{120, 80}, {7, 3}, {2.5, 1.5, 100.25, 60.5}},  // a clip off the pixel grid
        {{64, 200}, {-3.25, 10.5}, {-10, -10, 90, 300}},
    };
    for (const Scene& s : scenes) {
        const double w = s.size.width(), h = s.size.height();
        // Dense curves: many points per column, steep pairs and jumps.
        for (int trial = 0; trial < 20; ++trial) {
            QList<QLineF> lines;
            QPointF prev(-5, h * unit(rng));
            // Odd trials step 0.37 px, so several points fall in each column. Even trials step a
            // random 0.05 to 1.95 px.
            const double step = trial % 2 ? 0.37 : 1.9 * unit(rng) + 0.05;
            while (prev.x() < w + 5) {
                // Every other segment keeps x unchanged, which makes vertical pairs. When trial %
                // 3 == 0, y jumps anywhere in -0.7h to 1.7h; for h = 80 that is -56 to 136, well
                // off the device above and below.
                const QPointF next(prev.x() + (lines.size() % 2 ? step : 0.0),
                                   trial % 3 == 0 ? h * (2.4 * unit(rng) - 0.7) : prev.y() + 6 * (unit(rng) - 0.5));
                lines.append(QLineF(prev, next));
                prev = next;
            }
            EXPECT_EQ(differing(asLines(s, lines), asSpans(s, lines)), 0)
                << "curve " << trial << " on " << w << "x" << h;
        }
        // Loose segments: any slope, any length, far off the device, none long.
        for (int trial = 0; trial < 20; ++trial) {
            QList<QLineF> lines;
            for (int i = 0; i < 60; ++i) {
                const double reach = i % 4 == 0 ? 20.0 : 1.4;
                // For reach 20 and w = 120, x runs from 120 * (0 - 9.5) = -1140 to 1260. For reach
                // 1.4, it runs from -0.2w to 1.2w.
                const QPointF a(w * (reach * unit(rng) - (reach - 1) / 2), h * (reach * unit(rng) - (reach - 1) / 2));
                const double len = i % 3 == 0 ? 0.8 : 40.0;
                // Every seventh segment is a single point. i = 0 is both a point and a short
                // segment.
                const QPointF b = i % 7 == 0 ? a : a + QPointF(len * (unit(rng) - 0.5), len * (unit(rng) - 0.5));
                lines.append(QLineF(a, b));
            }
            EXPECT_EQ(differing(asLines(s, lines), asSpans(s, lines)), 0) << "segments " << trial;
        }
    }
}

TEST(ColumnSpansTest, CurvesOverOneAnotherKeepTheirOrderWhenCoveredPartsAreDropped) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QSize size(150, 90);
    std::vector<QList<QLineF>> curves(6);
    for (QList<QLineF>& lines : curves) {
        QPointF prev(-2, size.height() * unit(rng));
        while (prev.x() < size.width() + 2) {
            const QPointF next(prev.x() + (lines.size() % 2 ? 0.6 : 0.0), size.height() * (1.2 * unit(rng) - 0.1));
            lines.append(QLineF(prev, next));
            prev = next;
        }
    }
    // Hues step by 55 degrees, so the six curves get hues 0 to 275 and are told apart in the
    // image.
    auto colour = [](std::size_t k) { return QColor::fromHsv(int(k) * 55, 255, 200); };
    QImage inOrder = blank(size);
    {
        QPainter p(&inOrder);
        for (std::size_t k = 0; k < curves.size(); ++k) {
            QPen pen = curvePen();
            pen.setColor(colour(k));
            p.setPen(pen);
            p.drawLines(curves[k].constData(), int(curves[k].size()));
        }
    }
    std::vector<QList<QLineF>> spans;
    ColumnSpans gather;
    for (const QList<QLineF>& lines : curves) {
        // begin starts a new curve, so the one ColumnSpans object can be reused for each of them.
        gather.begin(size);
        for (const QLineF& l : lines) gather.addSegment(l.p1(), l.p2(), QTransform());
        spans.push_back(gather.finish());
    }
    // Parts of earlier curves covered by later ones are removed. Drawing what is left in any order
    // then gives the in-order picture.
    dropCoveredSpans(spans, size.width());
    QImage dropped = blank(size);
    {
        QPainter p(&dropped);
        // Backwards: what is left of each curve no longer overlaps the others.
        for (std::size_t k = spans.size(); k-- > 0;) {
            QPen pen = curvePen();
            pen.setColor(colour(k));
            p.setPen(pen);
            p.drawLines(spans[k].constData(), int(spans[k].size()));
        }
    }
    EXPECT_EQ(differing(inOrder, dropped), 0);
}

TEST(ColumnSpansTest, OnlyPensAndPaintersWhoseLinesSetWholePixelsSuit) {
    QImage img = blank({10, 10});
    QPainter p(&img);
    EXPECT_TRUE(ColumnSpans::suits(p, curvePen(Qt::RoundCap)));
    EXPECT_FALSE(ColumnSpans::suits(p, curvePen(Qt::FlatCap)));
    QPen wide = curvePen();
    wide.setWidth(3);
    EXPECT_FALSE(ColumnSpans::suits(p, wide));
    QPen translucent = curvePen();
    translucent.setColor(QColor(0, 0, 255, 128));
    EXPECT_FALSE(ColumnSpans::suits(p, translucent));
    QPen dashed = curvePen();
    dashed.setStyle(Qt::DashLine);
    EXPECT_FALSE(ColumnSpans::suits(p, dashed));
    p.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(ColumnSpans::suits(p, curvePen()));
    // Antialiasing is switched off again, so the scale is the only reason the last check fails.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(2, 2);
    EXPECT_FALSE(ColumnSpans::suits(p, curvePen()));
}

}  // namespace
}  // namespace movra
