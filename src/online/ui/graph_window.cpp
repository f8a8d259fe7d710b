/*
 * Shows up to three live charts of network variables chosen in ComboBox1..3, each sampled on the
 * shell's debug-refresh message, with one red cursor the user can drag across all of them. Every
 * refresh advances a single counter_ that is the x value of all three charts, so a channel change
 * or the plug-in's Init clears them together. afterCreate must run after construction: it fills
 * the combo boxes from the variable list, restores the stored choices and applies them. The Form8
 * section is snapshotted when the window first appears, and on close only lines that differ from
 * that snapshot are written, channel choices to the project settings and the size to the
 * window-state file.
 */
#include "online/ui/graph_window.h"

#include <QShowEvent>

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>

#include "compiler/plugin_loader.h"
#include "core/ini_section_update.h"
#include "core/ui/failed_save.h"
#include "core/project_settings.h"
#include "core/ui/own_ini_values.h"
#include "core/ui/window_placement.h"
#include "online/runner_function_table.h"
#include "online/ui/graph_chart_view.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// This is both the widget's object name and the INI section that all of this window's lines are
// read from and written to.
const QString kStore = QStringLiteral("Form8");
// The window's size lines of its section: window state, not a setting.
bool isSizeLine(const QString& l) {
    // The test is case-insensitive, so "width=800" also counts as a size line.
    return l.startsWith(QStringLiteral("Width="), Qt::CaseInsensitive) ||
           l.startsWith(QStringLiteral("Height="), Qt::CaseInsensitive);
}
const QColor kGrid(0x00, 0x80, 0x00);
const QColor kLabels(0x00, 0xFF, 0x00);  // lime

// A solid square of the given colour, used as the point marker of a series: 2 px while counter_ is
// below SquareMarkersBelow, then 1 px.
QImage squareMarker(int size, const QColor& c) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Enter in ComboBox2 acts as its click.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}

protected:
    // Return and Enter run the callback and are consumed; every other event passes on to the combo
    // box unchanged.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                f_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
};

// The bottom axis counts samples and labels them with "%d": its ticks stand
// at whole sample numbers, 1, 2 or 5 times a power of ten apart, about six
// of them, so no label is a fraction cut short.
void wholeSampleTicks(QValueAxis* axis) {
    // Worked example: a span of 37 tries steps 1, 2 and 5 (6, 12 and 30 are all below 37), then
    // 10, whose 60 covers the span, so ticks fall every 10 from anchor 0. A zero span never enters
    // the loop and keeps step 1.
    const double span = axis->max() - axis->min();
    double step = 1;
    for (double decade = 1; step * 6 < span; decade *= 10)
        for (double m : {1.0, 2.0, 5.0}) {
            step = m * decade;
            if (step * 6 >= span) break;
        }
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
}

}  // namespace

GraphWindow::GraphWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral(u"Графики"));

    // x is the left edge of the next control in the tool row; each control advances it by its
    // width plus a gap.
    int x = 8;
    checkBox1_ = new QCheckBox(QStringLiteral(u"Режим осцилографа"), this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setChecked(true);
    checkBox1_->adjustSize();
    checkBox1_->move(x, 6);
    x += checkBox1_->width() + 10;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QComboBox(this);
        b->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        b->setGeometry(x, 4, 150, 22);
        b->setMaxVisibleItems(30);
        x += 156;
        // activated fires only on a user choice, so setCurrentIndex in restoreSettings does not
        // trigger it; afterCreate applies those choices itself.
        connect(b, &QComboBox::activated, this, [this, i] { comboBoxClick(i); });
        boxes_[std::size_t(i)] = b;
    }
    boxes_[1]->installEventFilter(new EnterFilter(this, [this] { comboBoxClick(1); }));
    auto* fill = new QPushButton(QStringLiteral(u"Фон заливки"), this);
    fill->setObjectName(QStringLiteral("btnBruch"));
    // A button is never narrower than its caption in the user's font.
    const auto placeButton = [](QPushButton* b, int bx, int width) {
        b->setGeometry(bx, 3, std::max(width, b->sizeHint().width()), 24);
        return b->geometry().right() + 5;
    };
    x = placeButton(fill, x, 100);
    connect(fill, &QPushButton::clicked, this, [this] { btnBruchClick(); });
    auto* grid = new QPushButton(QStringLiteral(u"Видимость сетки"), this);
    grid->setObjectName(QStringLiteral("btnSetka"));
    x = placeButton(grid, x, 115);
    connect(grid, &QPushButton::clicked, this, [this] { btnSetkaClick(); });
    se1_ = new QSpinBox(this);
    se1_->setObjectName(QStringLiteral("se1"));
    se1_->setRange(1, 10);
    se1_->setToolTip(QStringLiteral(u"Ширина линии"));
    se1_->setGeometry(x, 4, 48, 22);
    x += 52;
    auto* colour = new QPushButton(QStringLiteral(u"Цвет"), this);
    colour->setObjectName(QStringLiteral("btn1"));
    placeButton(colour, x, 60);
    // toolRowWidth_ is the right edge of the last tool-row control plus a margin.
    toolRowWidth_ = colour->geometry().right() + 9;

    for (int i = 0; i < 3; ++i) {
        auto* v = new GraphChartView(this);
        v->setObjectName(QStringLiteral("Chart%1").arg(i + 1));
        auto* chart = new QChart;
        v->setChart(chart);
        auto* s = new QLineSeries(chart);
        s->setName(i == 0 ? QStringLiteral("Series1") : QStringLiteral("LineSeries%1").arg(i));
        chart->addSeries(s);
        auto* ax = new QValueAxis(chart);
        auto* ay = new QValueAxis(chart);
        chart->addAxis(ax, Qt::AlignBottom);
        chart->addAxis(ay, Qt::AlignLeft);
        s->attachAxis(ax);
        s->attachAxis(ay);
        ax->setLabelFormat(QStringLiteral("%d"));
        wholeSampleTicks(ax);
        QFont tf = ay->titleFont();
        tf.setBold(true);
        ay->setTitleFont(tf);
        styleChart(chart, Qt::black, kLabels, kGrid);
        // Set after styleChart, so the left axis title keeps its own darker green instead of the
        // lime of the labels.
        ay->setTitleBrush(QColor(0x00, 0x80, 0x00));
        // The range stays empty until the first sample arrives; takeSample and ClearGraphs set it.
        ay->setRange(0, 0);
        QPen pen(Qt::yellow);
        pen.setWidth(1);
        // The pen is cosmetic, so the line width in pixels does not change with the chart's
        // scaling.
        pen.setCosmetic(true);
        s->setPen(pen);
        s->setPointsVisible(true);
        s->setLightMarker(squareMarker(2, Qt::yellow));
        v->setRubberBand(QChartView::RectangleRubberBand);
        // Each chart draws one red vertical line in the same column: it follows dragX_ while a
        // drag is in progress, otherwise the committed cursorX_.
        v->overlay = [this, v](QPainter& p) {
            p.setPen(QPen(Qt::red, 1));
            const int col = dragging_ ? dragX_ : cursorX_;
            p.drawLine(col, 3, col, v->height() - 3);
        };
        v->onPress = [this](QMouseEvent* e) {
            // Only a left press within 4 px of the cursor grabs it; any other press returns false
            // and goes on to the rubber-band zoom.
            if (e->button() != Qt::LeftButton || std::abs(int(e->position().x()) - cursorX_) > 4) return false;
            dragging_ = true;
            dragX_ = int(e->position().x());
            return true;
        };
        v->onMove = [this](QMouseEvent* e) {
            if (!dragging_) return false;
            dragX_ = int(e->position().x());
            // drawCursor repaints all three views, because they share one cursor column.
            drawCursor();
            return true;
        };
        v->onRelease = [this, i](QMouseEvent* e) {
            if (dragging_) {
                dragging_ = false;
                // The drop position becomes the cursor of every chart.
                cursorX_ = dragX_;
                drawCursor();
                return true;
            }
            // After a mouse zoom: the range limits.
            (void)e;
            // Deferred to the next event-loop pass so it runs after QChartView has applied the
            // zoom to the axes. X is checked first, and Y is checked only when X needed no limit.
            // The bottom axis ticks are recomputed for the new span either way.
            QTimer::singleShot(0, this, [this, i] {
                double xmax = axisX_[std::size_t(i)]->max(), ymax = axisY_[std::size_t(i)]->max();
                if (limitZoomRange(axisX_[std::size_t(i)]->min(), xmax)) {
                    axisX_[std::size_t(i)]->setMax(xmax);
                    dialogs().showMessage(QStringLiteral(u"Ограничение диапазона масштабирования по Х"));
                } else if (limitZoomRange(axisY_[std::size_t(i)]->min(), ymax)) {
                    axisY_[std::size_t(i)]->setMax(ymax);
                    dialogs().showMessage(QStringLiteral(u"Ограничение диапазона масштабирования по Y"));
                }
                wholeSampleTicks(axisX_[std::size_t(i)]);
            });
            // Returning false lets QChartView finish the rubber-band zoom.
            return false;
        };
        // The range buttons: the upper pair moves the maximum (tag +1), the
        // lower pair the minimum (tag −1).
        const struct {
            int tag;
            bool up;
            int y;
            Qt::ArrowType arrow;
        } buttons[] = {{+1, true, 4, Qt::UpArrow}, {+1, false, 22, Qt::DownArrow},
                       {-1, true, -40, Qt::UpArrow}, {-1, false, -22, Qt::DownArrow}};
        for (const auto& b : buttons) {
            auto* t = new QToolButton(v);
            t->setArrowType(b.arrow);
            t->setProperty("tag", b.tag);
            // Chart i gets UpDown(2i+1) for the maximum pair and UpDown(2i+2) for the minimum
            // pair; for example, chart 1 has UpDown3Up/Down and UpDown4Up/Down.
            t->setObjectName(QStringLiteral("UpDown%1%2").arg(i * 2 + (b.tag > 0 ? 1 : 2)).arg(b.up ? "Up" : "Down"));
            t->setFixedSize(16, 16);
            t->setProperty("ypos", b.y);
            connect(t, &QToolButton::clicked, this, [this, i, b] { upDownClick(i, b.tag, b.up); });
        }
        // A chart stays hidden until its combo box picks a variable.
        v->hide();
        views_[std::size_t(i)] = v;
        series_[std::size_t(i)] = s;
        axisX_[std::size_t(i)] = ax;
        axisY_[std::size_t(i)] = ay;
    }
    // The value is set before valueChanged is connected, so this initial value does not rewrite
    // the pens.
    se1_->setValue(series_[2]->pen().width());
    connect(se1_, &QSpinBox::valueChanged, this, [this](int w) {
        for (QLineSeries* s : series_) {
            QPen p = s->pen();
            p.setWidth(w);
            s->setPen(p);
        }
    });
    connect(colour, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an invalid colour and changes nothing. Otherwise all three
        // series take the colour for both line and markers.
        const QColor c = QColorDialog::getColor(series_[2]->color(), this);
        if (!c.isValid()) return;
        for (QLineSeries* s : series_) {
            QPen p = s->pen();
            p.setColor(c);
            s->setPen(p);
            s->setLightMarker(squareMarker(counter_ < SquareMarkersBelow ? 2 : 1, c));
        }
    });

    timer1_ = new QTimer(this);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, [this] { timerTick(); });
    // The timer runs every 100 ms for the window's whole life. It updates the combo boxes' enabled
    // state and the chart titles, not the samples.
    timer1_->start();

    // The plug-in's Init clears the graphs while this window is open.
    pluginState().clearGraphs = [this] { ClearGraphs(); };
    resize(sizeHint());
}

// The plug-in's callback captures this, so it is cleared before the window goes away.
GraphWindow::~GraphWindow() { pluginState().clearGraphs = nullptr; }

void GraphWindow::afterCreate() {
    // Combo box item 0 is "Нет", and item k stands for netVars_[k − 1]; comboBoxClick uses this
    // mapping to turn a choice into a channel.
    netVars_ = graphNetVarList();
    for (QComboBox* b : boxes_) {
        b->clear();
        b->addItem(QStringLiteral(u"Нет"));
        for (int idx : netVars_) b->addItem(graphNetVarName(idx));
    }
    // The lists are filled first because restoreSettings rejects any index past the item count.
    restoreSettings();
    // Applies each restored choice, showing or hiding its chart, then lays the charts out.
    for (int i = 0; i < 3; ++i) comboBoxClick(i);
    layoutCharts();
}

void GraphWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    if (msg == WM_RefreshDebug) UpdateGraphs();
}

void GraphWindow::UpdateGraphs() {
    // One counter_ step per refresh serves as the x value of all three charts.
    ++counter_;
    for (int i = 0; i < 3; ++i) {
        try {
            takeSample(i);
        } catch (...) {
            // A chart that cannot take its sample gets no point this step.
        }
    }
}

void GraphWindow::takeSample(int i) {
    GraphChannel& ch = channels_[std::size_t(i)];
    // Hidden charts, and channels outside the current variable list, take no sample.
    if (views_[std::size_t(i)]->isHidden() || ch.channel < 0 || ch.channel >= graphNetVarCount()) return;
    double v = 0;
    if (!readGraphValue(ch.channel, v)) return;
    // The point is (counter_, v); the oscilloscope check box is passed on to appendGraphSample,
    // which maintains ch.points.
    appendGraphSample(ch, counter_, v, checkBox1_->isChecked());
    QLineSeries* s = series_[std::size_t(i)];
    const QColor c = s->pen().color();
    s->setLightMarker(squareMarker(counter_ < SquareMarkersBelow ? 2 : 1, c));
    // The whole point list replaces the series on each step.
    s->replace(ch.points);
    double lo, hi;
    graphValueRange(ch.points, lo, hi);
    // A variable that stays at 0 still gets an axis to be drawn on.
    if (hi <= lo) hi = lo + 1.0;
    axisY_[std::size_t(i)]->setRange(lo, hi);
    // The bottom axis follows the points.
    const double x0 = ch.points.front().x(), x1 = ch.points.back().x();
    // A single point gives x0 == x1, so the axis spans x0..x0+1 instead of an empty range.
    axisX_[std::size_t(i)]->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    wholeSampleTicks(axisX_[std::size_t(i)]);
    // While a drag is in progress the move handler does the repainting; otherwise the cursor is
    // redrawn over the new data.
    if (!dragging_) drawCursor();
}

void GraphWindow::ClearGraphs() {
    // Resetting counter_ restarts the x values of all three charts together from the next refresh
    // on.
    counter_ = 0;
    for (int i = 0; i < 3; ++i) {
        channels_[std::size_t(i)].points.clear();
        series_[std::size_t(i)]->clear();
        axisY_[std::size_t(i)]->setRange(0, 0);
    }
}

void GraphWindow::comboBoxClick(int i) {
    QComboBox* b = boxes_[std::size_t(i)];
    const int item = b->currentIndex();
    const std::size_t k = std::size_t(i);
    // Item 0, or an index with no matching variable, turns the chart off: the box shows "Нет" and
    // channel −1 makes takeSample skip it.
    if (item < 1 || std::size_t(item - 1) >= netVars_.size()) {
        b->setCurrentIndex(0);
        views_[k]->hide();
        channels_[k].channel = -1;
    } else {
        channels_[k].channel = netVars_[std::size_t(item - 1)];
        axisY_[k]->setTitleText(graphNetVarName(channels_[k].channel));
        views_[k]->show();
    }
    // Every choice clears all three charts, because they share counter_ as their x values.
    ClearGraphs();
    layoutCharts();
}

void GraphWindow::layoutCharts() {
    std::array<bool, 3> visible{};
    for (int i = 0; i < 3; ++i) visible[std::size_t(i)] = !views_[std::size_t(i)]->isHidden();
    // Only visible charts get a rectangle, shifted 10 px to the right; the arrow buttons are then
    // placed on the left edge of each chart.
    const std::array<QRect, 3> r = graphChartLayout(width(), height(), visible);
    for (int i = 0; i < 3; ++i) {
        if (!visible[std::size_t(i)]) continue;
        GraphChartView* v = views_[std::size_t(i)];
        v->setGeometry(r[std::size_t(i)].translated(10, 0));
        for (QToolButton* t : v->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            const int y = t->property("ypos").toInt();
            t->move(2, y >= 0 ? y : v->height() + y);
        }
    }
    drawCursor();
}

void GraphWindow::drawCursor() {
    for (GraphChartView* v : views_) v->viewport()->update();
}

void GraphWindow::upDownClick(int i, int tag, bool up) {
    QValueAxis* a = axisY_[std::size_t(i)];
    double lo = a->min(), hi = a->max();
    // graphRangeButton moves lo or hi of the left axis according to the tag and direction, and the
    // result is applied unchanged.
    graphRangeButton(lo, hi, tag, up);
    a->setRange(lo, hi);
}

void GraphWindow::btnBruchClick() {
    // The first chart decides the toggle: a background that is not black turns black, and a black
    // one turns to the window palette's colour.
    const bool toBlack = views_[0]->chart()->backgroundBrush().color() != QColor(Qt::black);
    const QColor bg = toBlack ? QColor(Qt::black) : palette().color(QPalette::Window);
    for (GraphChartView* v : views_) {
        v->chart()->setBackgroundBrush(bg);
        // Each press complements the axis colours, so two presses bring them back to where they
        // started.
        applyContrast(v->chart(), true, true);
    }
    drawCursor();
}

void GraphWindow::btnSetkaClick() {
    // The new state is the opposite of the first chart's left-axis grid; it is then applied to
    // every axis of every chart.
    const bool on = !axisY_[0]->isGridLineVisible();
    for (GraphChartView* v : views_) setChartGrid(v->chart(), on);
}

void GraphWindow::timerTick() {
    // ThreadCycleFun: passes run on the runner's thread.
    const bool busy = functionRunnerRegistered();
    // The channel choices are locked while a function runner is registered.
    for (QComboBox* b : boxes_) b->setEnabled(!busy);
    // An empty chart says what it lacks instead of a bare 0..1 plot.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        const GraphChannel& ch = channels_[i];
        const QString why = views_[i]->isHidden() ? QString()
                                                   : graphChannelProblem(ch.channel, busy, !ch.points.isEmpty());
        QChart* chart = views_[i]->chart();
        // A title is replaced only when its text changes, so an unchanged chart is left alone on
        // each tick.
        if (!chart || chart->title() == why) continue;
        chart->setTitle(why);
        // In the colour of the axis labels, which follows the background.
        chart->setTitleBrush(QBrush(axisY_[i]->labelsColor()));
    }
}

void GraphWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutCharts();
}

void GraphWindow::restoreSettings() {
    const QString path = projectIniPath();
    // With no project file or no Form8 section, the defaults stay: every box at "Нет" and
    // oscilloscope mode on.
    if (!QFileInfo::exists(path)) return;
    const IniFile ini(path);
    if (!ini.sectionExists(kStore)) return;
    for (int i = 0; i < 3; ++i) {
        const int idx = readOwnStoredInteger(ini, kStore, QStringLiteral("ComboBox%1.ItemIndex").arg(i + 1), 0);
        // A stored index outside the current list, e.g. 7 when the list has 5 items, falls back to
        // 0.
        boxes_[std::size_t(i)]->setCurrentIndex(idx >= 0 && idx < boxes_[std::size_t(i)]->count() ? idx : 0);
    }
    checkBox1_->setChecked(readOwnStoredBool(ini, kStore, QStringLiteral("CheckBox1.Checked"), true));
    restoreStoredSize();
}

void GraphWindow::restoreStoredSize() {
    const QString path = windowStateReadPath(kStore);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const IniFile ini(path);
    // Missing keys read as 0 and so fail the size test; any size up to 200 by 150 is ignored.
    const int w = readOwnStoredInteger(ini, kStore, QStringLiteral("Width"), 0), h = readOwnStoredInteger(ini, kStore, QStringLiteral("Height"), 0);
    if (w > 200 && h > 150) {
        // Inside the MDI area the frame around the widget is resized, not the widget itself.
        if (parentWidget()) parentWidget()->resize(w, h);
        else resize(w, h);
    }
}

void GraphWindow::fillSettings(IniFile& out) const {
    // The size written is the frame's when there is one, matching what restoreStoredSize resizes.
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    for (int i = 0; i < 3; ++i)
        out.writeInteger(kStore, QStringLiteral("ComboBox%1.ItemIndex").arg(i + 1), boxes_[std::size_t(i)]->currentIndex());
    out.writeBool(kStore, QStringLiteral("CheckBox1.Checked"), checkBox1_->isChecked());
    // A minimized frame's size is not one the user chose: the stored one stays.
    if (frame->isMinimized()) return;
    out.writeInteger(kStore, QStringLiteral("Width"), frame->width());
    out.writeInteger(kStore, QStringLiteral("Height"), frame->height());
}

void GraphWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // What the window shows when it first appears: a close with nothing
    // changed since leaves the project's file as it is.
    // The frame is sized by its opening after this first show (the area's
    // default size, then a fit): once that is done it takes the stored size,
    // fitted into the area, and that is what it shows.
    if (shownTaken_) return;
    // The snapshot is taken once, at the first show; later shows, such as after a restore from
    // minimized, keep it.
    shown_ = iniSectionLines(kStore, [this](IniFile& out) { fillSettings(out); });
    shownTaken_ = true;
    // The deferred step runs after the opening code has sized the frame; without a parent frame
    // there is nothing to size.
    QTimer::singleShot(0, this, [this] {
        if (!parentWidget()) return;
        restoreStoredSize();
        fitIntoVisibleArea(this);
        // The size it shows now is the one it opened at.
        shown_.removeIf(isSizeLine);
        for (const QString& l : iniSectionLines(kStore, [this](IniFile& out) { fillSettings(out); }))
            if (isSizeLine(l)) shown_ << l;
    });
}

bool GraphWindow::saveSettings(QString* error, const QString& saveTo) {
    const auto fill = [this](IniFile& out) { fillSettings(out); };
    const QStringList now = iniSectionLines(kStore, fill);
    // Closed before it was ever shown as opened: nothing of it was the user's.
    if (!shownTaken_ || now == shown_) return true;
    // Only the values the user changed since the window appeared: a
    // setting never touched keeps what the file holds (or lacks), and the
    // section's other lines stay. The channel choices go to the project's
    // settings file; the size is window state and goes to the window-state
    // file (a stop's recovery copy takes both).
    QStringList settings, size;
    for (const QString& line : now) {
        // A line identical to one in the snapshot, e.g. "ComboBox2.ItemIndex=3" present in both,
        // is unchanged and skipped.
        if (shown_.contains(line)) continue;
        (isSizeLine(line) ? size : settings) << line;
    }
    const auto write = [&](const QString& path, const QStringList& lines) {
        // Nothing to write, no path, or an ordinary save to a project file that does not exist all
        // count as success, and no file is created.
        if (lines.isEmpty() || path.isEmpty() || (saveTo.isEmpty() && path == projectIniPath() && !QFileInfo::exists(path)))
            return true;
        IniFile ini(path);
        for (const QString& line : lines) {
            // Each line is split at its first '=': "Width=900" gives key Width and value 900. A
            // line with nothing before '=' is skipped.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0) ini.writeString(kStore, line.left(eq), line.mid(eq + 1));
        }
        // A failed save reports the file's error text through error and returns false.
        if (ini.save()) return true;
        if (error) *error = ini.errorString();
        return false;
    };
    // A stop's recovery copy of the file that could not be written takes
    // what belonged in it.
    if (!saveTo.isEmpty()) return write(saveTo, failedFile_ == windowStateIniPath() ? size : settings);
    // Both are tried; the file named is the first that failed.
    const bool settingsSaved = write(projectIniPath(), settings), sizeSaved = write(windowStateIniPath(), size);
    // failedFile_ names the first file that failed, or is empty when both saved; closeEvent and a
    // later recovery call use it to pick the file and its lines.
    failedFile_ = !settingsSaved ? projectIniPath() : !sizeSaved ? windowStateIniPath() : QString();
    return settingsSaved && sizeSaved;
}

void GraphWindow::closeEvent(QCloseEvent* e) {
    QString why;
    // The close is refused only when saving fails and closeWithoutSaving returns false. The
    // recovery callback calls saveSettings again with the recovery path as saveTo.
    if (!saveSettings(&why) &&
        !closeWithoutSaving(QStringLiteral(u"Настройки окна графиков"), failedFile_, why,
                            settingsFileRecovery(QStringLiteral("graph_settings"), failedFile_,
                                                 [this](const QString& to, QString* e) { return saveSettings(e, to); }))) {
        e->ignore();
        return;
    }
    // Cleared here as well as in the destructor, so the plug-in stops calling into a window that
    // is closing.
    pluginState().clearGraphs = nullptr;
    QWidget::closeEvent(e);
}

}  // namespace movra
