#include "online/ui/quick_graph_window.h"

#include <QMdiArea>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ini_section_update.h"
#include "core/ui/failed_save.h"
#include "core/ui/window_placement.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "core/ui/own_ini_values.h"
#include "online/graph_sampler.h"
#include "online/ui/column_spans.h"
#include "online/ui/graph_chart_view.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/workstation.h"

namespace movra {

namespace {

// A control whose value the file holds damaged shows the default in red, its
// tip naming the file's text, until the user sets the value: the default is
// never taken for the file's.
void markNotLoaded(QWidget* w, const QuickGraphSettings& s, const QString& key) {
    const auto it = s.kept.find(key);
    if (it == s.kept.end()) {
        if (w->property("notLoaded").toBool()) {
            w->setStyleSheet(QString());
            w->setProperty("notLoaded", false);
        }
        return;
    }
    w->setProperty("notLoaded", true);
    w->setStyleSheet(QStringLiteral("color: red;"));
    w->setToolTip(QStringLiteral(u"Не загружено: в файле проекта %1=%2 (значение повреждено и остается в файле, "
                                 u"пока его не изменить здесь)")
                      .arg(key, it->second));
}

// The fixed colours of Series1..Series32.
const QRgb kSeriesColors[QuickGraphChannels] = {
    0xFF3030, 0x00C000, 0xFFFF00, 0x3060FF, 0xFF00FF, 0x00FFFF, 0xFF8000, 0xC0C0C0, 0x80FF80, 0xFF8080, 0x8080FF,
    0xFFC0FF, 0x00A0A0, 0xA0A000, 0xA000A0, 0xFFFFFF, 0x80C0FF, 0xFFD080, 0x40FF40, 0xFF4080, 0x8040FF, 0x40C0C0,
    0xC08040, 0x80FFFF, 0xFF80C0, 0xC0FF80, 0x6080C0, 0xE0E080, 0xC060C0, 0x60E0A0, 0xE0A060, 0xA0A0FF,
};

const QString kQuickGraphStore = QStringLiteral("Form_QuickGraph");

QString fixed(double v, int decimals) { return formatFixed(v, decimals, workstation().decimalSeparator); }

// The coefficient edit: digits, "," and "." (turned into the decimal
// separator), Enter and Escape.
class CoefEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEnter, onEscape;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (onEnter) onEnter();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            if (onEscape) onEscape();
            return;
        }
        const QString t = e->text();
        if (t == QStringLiteral(",") || t == QStringLiteral(".")) {
            insert(QString(workstation().decimalSeparator));
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

QuickGraphWindow::QuickGraphWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form_QuickGraph"));
    resize(1100, 700);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(splitter_);
    panel2_ = new QWidget(splitter_);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel1_ = new QWidget(splitter_);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    splitter_->addWidget(panel2_);
    splitter_->addWidget(panel1_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({850, 250});
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        layoutCharts();
        DrawSlider();
    });

    for (int i = 0; i < 3; ++i) {
        auto* v = new GraphChartView(panel2_);
        v->setObjectName(QStringLiteral("Chart%1").arg(i + 1));
        auto* chart = new QChart;
        v->setChart(chart);
        axisX_[std::size_t(i)] = new QValueAxis(chart);
        axisY_[std::size_t(i)] = new QValueAxis(chart);
        chart->addAxis(axisX_[std::size_t(i)], Qt::AlignBottom);
        chart->addAxis(axisY_[std::size_t(i)], Qt::AlignLeft);
        axisX_[std::size_t(i)]->setLabelFormat(QStringLiteral("%.3f"));
        v->overlay = [this, i](QPainter& p) { drawCursors(i, p); };
        v->onPress = [this, i](QMouseEvent* e) { return mousePress(i, e); };
        v->onMove = [this, i](QMouseEvent* e) { return mouseMove(i, e); };
        v->onRelease = [this, i](QMouseEvent* e) { return mouseRelease(i, e); };
        v->onWheel = [this](QWheelEvent* e) { return wheel(e); };
        v->hide();
        views_[std::size_t(i)] = v;
    }
    // The series hold each curve's points, name, pen and visibility, but are
    // not added to the charts: a chart recomputes a stroked outline of every
    // curve it holds on each change (for mouse hit-testing, unused here) and
    // draws it segment by segment. The window draws them itself over the
    // plot area (drawCurves), as the chart would, in one call per curve.
    auto repaintOn = [this](QLineSeries* s) {
        connect(s, &QXYSeries::pointsReplaced, this, &QuickGraphWindow::repaintCharts);
        connect(s, &QXYSeries::pointsRemoved, this, &QuickGraphWindow::repaintCharts);
        connect(s, &QXYSeries::penChanged, this, &QuickGraphWindow::repaintCharts);
        connect(s, &QAbstractSeries::visibleChanged, this, &QuickGraphWindow::repaintCharts);
    };
    for (int c = 0; c < QuickGraphChannels; ++c) {
        auto* s = new QLineSeries(this);
        s->setName(QStringLiteral("Series%1").arg(c + 1));
        s->setColor(QColor::fromRgb(kSeriesColors[c]));
        // A cosmetic pen is drawn by the fast line rasteriser, not stroked.
        QPen pen = s->pen();
        pen.setWidth(1);
        pen.setCosmetic(true);
        s->setPen(pen);
        repaintOn(s);
        series1_[std::size_t(c)] = s;
    }
    for (int i = 0; i < 2; ++i) {
        auto* s = new QLineSeries(this);
        s->setName(QStringLiteral("LineSeries%1").arg(i + 1));
        s->setColor(QColor::fromRgb(kSeriesColors[i]));
        repaintOn(s);
        series23_[std::size_t(i)] = s;
    }
    for (int i = 0; i < 3; ++i) styleChart(views_[std::size_t(i)]->chart(), Qt::black, Qt::white, QColor(0x60, 0x60, 0x60));

    cbSelectGraf_ = new QComboBox(panel2_);
    cbSelectGraf_->setObjectName(QStringLiteral("cbSelectGraf"));
    cbSelectGraf_->setMinimumWidth(120);
    connect(cbSelectGraf_, &QComboBox::activated, this, [this](int i) {
        settings_.cbIndex = i;
        settings_.set(QStringLiteral("cbIndex"));
        DrawSlider();
    });
    sbZoom_ = new QToolButton(panel2_);
    sbZoom_->setObjectName(QStringLiteral("sbZoom"));
    sbZoom_->setText(QStringLiteral("Zoom All"));
    connect(sbZoom_, &QToolButton::clicked, this, [this] { zoomAll(); });

    buildSidePanel();
    restorePlacement();
}

QuickGraphWindow::~QuickGraphWindow() = default;

void QuickGraphWindow::buildSidePanel() {
    auto* fill = new QPushButton(QStringLiteral(u"Фон заливки"), panel1_);
    fill->setObjectName(QStringLiteral("btnBruch"));
    fill->setGeometry(10, 8, 110, 24);
    connect(fill, &QPushButton::clicked, this, [this] { btnBruchClick(); });
    auto* grid = new QPushButton(QStringLiteral(u"Видимость сетки"), panel1_);
    grid->setObjectName(QStringLiteral("btnSetka"));
    grid->setGeometry(125, 8, 115, 24);
    connect(grid, &QPushButton::clicked, this, [this] { btnSetkaClick(); });

    auto* l1 = new QLabel(QStringLiteral(u"Позиция курсора 1"), panel1_);
    l1->setGeometry(10, 38, 120, 20);
    axisPos2_ = new QLineEdit(panel1_);
    axisPos2_->setObjectName(QStringLiteral("AxisPos2"));
    axisPos2_->setGeometry(135, 38, 100, 20);
    auto* l2 = new QLabel(QStringLiteral(u"Позиция курсора 2"), panel1_);
    l2->setGeometry(10, 62, 120, 20);
    axisPos_ = new QLineEdit(panel1_);
    axisPos_->setObjectName(QStringLiteral("AxisPos"));
    axisPos_->setGeometry(135, 62, 100, 20);
    const QRegularExpression numberChars(QStringLiteral("[0-9.,]*"));
    for (QLineEdit* e : {axisPos2_, axisPos_}) {
        e->setValidator(new QRegularExpressionValidator(numberChars, e));
        connect(e, &QLineEdit::returnPressed, this, [this, e] {
            float v = 0;
            if (!parseCoefficient(e->text(), v)) return;
            if (e == axisPos2_) cursor1_ = v;
            else cursor2_ = v;
            DrawSlider();
        });
    }
    auto* l3 = new QLabel(QStringLiteral(u"Ширина линий"), panel1_);
    l3->setGeometry(10, 88, 120, 20);
    se1_ = new QSpinBox(panel1_);
    se1_->setObjectName(QStringLiteral("se1"));
    se1_->setRange(1, 10);
    se1_->setGeometry(135, 88, 60, 22);
    connect(se1_, &QSpinBox::valueChanged, this, [this](int w) {
        for (QLineSeries* s : series1_) {
            QPen p = s->pen();
            p.setWidth(w);
            s->setPen(p);
        }
        for (int c = 0; c < QuickGraphChannels; ++c)
            if (rowsOf_[std::size_t(c)].width) rowsOf_[std::size_t(c)].width->setValue(w);
    });
    rows_ = new QWidget(panel1_);
    rows_->setGeometry(0, 0, 420, 122 + 22 * QuickGraphChannels + 10);
    rows_->lower();
    message_ = new QLabel(panel2_);
    message_->hide();
}

QChart* QuickGraphWindow::chart(int i) const { return views_[std::size_t(i)]->chart(); }

QCheckBox* QuickGraphWindow::channelBox(int c) const { return rowsOf_[std::size_t(c)].box; }

QLineEdit* QuickGraphWindow::coefficientEdit(int c) const { return rowsOf_[std::size_t(c)].coef; }

void QuickGraphWindow::clearSideControls() {
    for (ChannelRow& r : rowsOf_) {
        delete r.box;
        delete r.coef;
        delete r.width;
        delete r.colour;
        r = ChannelRow{};
    }
    sideBuilt_ = false;
}

void QuickGraphWindow::createSideControls(int c, int row) {
    ChannelRow& r = rowsOf_[std::size_t(c)];
    QLineSeries* s = series1_[std::size_t(c)];
    const int y = 122 + 22 * row;
    const QString name = s->name();
    r.box = new QCheckBox(name, rows_);
    r.box->setObjectName(QStringLiteral("Ch%1").arg(c));
    r.box->setGeometry(10, y, std::max(10 * int(name.size()) + 2 + 20, 60), 20);
    r.box->setChecked(true);
    connect(r.box, &QCheckBox::toggled, this, [this, c](bool on) {
        // A value the file held damaged is written back until the user sets it.
        if (settings_.channels[std::size_t(c)].shown != on) settings_.set(quickShownKey(c));
        markNotLoaded(rowsOf_[std::size_t(c)].box, settings_, quickShownKey(c));
        settings_.channels[std::size_t(c)].shown = on;
        series1_[std::size_t(c)]->setVisible(on);
        DrawSlider();
    });
    // The other controls of the rows form one column after the widest name.
    const int x = 10 + sideColumn_ + 4;
    auto* e = new CoefEdit(rows_);
    r.coef = e;
    e->setObjectName(QStringLiteral("K%1").arg(c));
    e->setGeometry(x, y, 62, 20);
    // A minus may lead: the project file's coefficient can be negative and is
    // shown as it is used (a typed negative one is refused, with a word).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.,]*")), e));
    showCoefficient(e, settings_.channels[std::size_t(c)].coef);
    e->onEnter = [this, c] { coefEntered(c, true); };
    e->onEscape = [this, c, e] { showCoefficient(e, settings_.channels[std::size_t(c)].coef); };
    connect(e, &QLineEdit::editingFinished, this, [this, c, e] {
        if (!e->hasFocus()) coefEntered(c, false);
    });
    r.width = new QSpinBox(rows_);
    r.width->setRange(1, 10);
    r.width->setProperty("tag", c + 50);
    r.width->setToolTip(QStringLiteral(u"Ширина линии"));
    r.width->setGeometry(x + 66, y, 44, 20);
    r.width->setValue(std::clamp(s->pen().width(), 1, 10));
    connect(r.width, &QSpinBox::valueChanged, this, [this, c](int w) {
        QPen p = series1_[std::size_t(c)]->pen();
        p.setWidth(w);
        series1_[std::size_t(c)]->setPen(p);
    });
    r.colour = new QToolButton(rows_);
    r.colour->setToolTip(QStringLiteral(u"Цвет линии"));
    r.colour->setGeometry(x + 114, y, 22, 20);
    auto paintButton = [btn = r.colour](const QColor& col) {
        btn->setStyleSheet(QStringLiteral("background-color: %1").arg(col.name()));
    };
    paintButton(s->color());
    connect(r.colour, &QToolButton::clicked, this, [this, c, paintButton] {
        QLineSeries* ser = series1_[std::size_t(c)];
        const QColor col = QColorDialog::getColor(ser->color(), this, QStringLiteral(u"Цвет линии"));
        if (!col.isValid()) return;
        QPen p = ser->pen();
        p.setColor(col);
        ser->setPen(p);
        paintButton(col);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{r.box, r.coef, r.width, r.colour}) w->show();
    markNotLoaded(r.box, settings_, quickShownKey(c));
    markNotLoaded(r.coef, settings_, quickCoefKey(c));
}

// The field is narrower than a long coefficient: its start is shown (the
// sign and the whole part, not "3.000000" of "-123.000000"), the whole
// value in the tip.
void QuickGraphWindow::showCoefficient(QLineEdit* e, double v) {
    e->setText(fixed(v, 6));
    e->setCursorPosition(0);
    e->setToolTip(e->text());
}

void QuickGraphWindow::coefEntered(int c, bool rebuild) {
    QLineEdit* e = rowsOf_[std::size_t(c)].coef;
    if (!e) return;
    float v = 0;
    const QString typed = e->text();
    QString refused;
    if (!parseCoefficient(typed, v)) refused = QStringLiteral(u"'%1' не является числом").arg(typed);
    // A negative coefficient is not taken from the field (one the file holds
    // is shown and used as it is).
    else if (v < 0) refused = QStringLiteral(u"Отрицательный коэффициент '%1' не принят").arg(typed);
    if (!refused.isEmpty()) {
        if (refusingCoef_) return;
        // The field shows the coefficient in use again, so it never shows
        // one the curve lacks; the box names what was typed.
        showCoefficient(e, settings_.channels[std::size_t(c)].coef);
        refusingCoef_ = true;
        dialogs().messageBox(refused, mainCaption(), mb::Ok | mb::IconError);
        refusingCoef_ = false;
        return;
    }
    if (e->isModified()) settings_.set(quickCoefKey(c));
    markNotLoaded(e, settings_, quickCoefKey(c));
    settings_.channels[std::size_t(c)].coef = v;
    if (!rebuild) return;
    showCoefficient(e, v);
    InitGraphChannels();
}

void QuickGraphWindow::setAxes(int chart, double largestTime, const QList<QPointF>* own) {
    double lo = valMin_, hi = valMax_;
    if (own) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (const QPointF& p : *own) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        if (lo > hi) lo = hi = 0;
    }
    const AxisRange v = valueAxisRange(lo, hi);
    axisY_[std::size_t(chart)]->setRange(v.min, v.max);
    AxisRange t;
    if (timeAxisRange(tw_, quickGraphState().GraphTimeStep, largestTime, t) && t.max > t.min)
        axisX_[std::size_t(chart)]->setRange(t.min, t.max);
}

void QuickGraphWindow::InitGraphChannels() {
    // Visibility and names are set only when they change: each change is a
    // signal and a repaint request.
    auto setVisible = [](QLineSeries* s, bool on) {
        if (s->isVisible() != on) s->setVisible(on);
    };
    auto setName = [](QLineSeries* s, const QString& n) {
        if (s->name() != n) s->setName(n);
    };
    const QuickGraphState& st = quickGraphState();
    // The channel choice and the chart of each channel are filled anew.
    cbSelectGraf_->clear();
    std::array<bool, 3> shown{};
    chartChannel_ = {-1, -1, -1};
    // The first build starts from the check boxes stored for the project.
    if (firstBuild_) {
        clearSideControls();
        settings_ = readGrafCheckBoxes(projectIniPath());
        // Values that are no number of their field are named; the window shows
        // the defaults, and closing it leaves those values in the file as they are.
        // Said once per opening: the first build draws the channels twice.
        if (!settings_.damage.clean() && !settingsDamageTold_) {
            settingsDamageTold_ = true;
            dialogs().messageBox(QStringLiteral(u"Настройки быстрых графиков не прочитаны, в файле они останутся как есть:\n") +
                                     settings_.damage.summary(),
                                 mainCaption(), mb::Ok | mb::IconWarning);
        }
    }
    auto hasData = [&st](int c) { return st.QuickGraphStreams[std::size_t(c)].present; };
    auto points = [this, &st](int c, QList<QPointF>& out) {
        const QuickGraphStream& stream = st.QuickGraphStreams[std::size_t(c)];
        loadChannelPoints(stream.samples.data(), stream.samples.size(), tw_, st.GraphTimeStep,
                          settings_.channels[std::size_t(c)].coef, out);
        return out.isEmpty() ? -std::numeric_limits<double>::infinity() : out.back().x();
    };
    if (st.GraphMode == 1) {
        // Three charts, one channel each.
        panel1_->hide();
        for (int k = 1; k < QuickGraphChannels; ++k) setVisible(series1_[std::size_t(k)], false);
        int c = 0;
        for (int i = 0; i < 3; ++i) {
            while (c < st.GraphChannelCount && !hasData(c)) ++c;
            if (c >= st.GraphChannelCount) break;
            QLineSeries* s = i == 0 ? series1_[0] : series23_[std::size_t(i - 1)];
            setVisible(s, true);
            setName(s, st.names[std::size_t(c)]);
            QList<QPointF> pts;
            // Charts 2 and 3 show channels of their own, each on its own
            // value range; chart 1 keeps the zoomable one.
            const double largest = points(c, pts);
            setAxes(i, largest, i == 0 ? nullptr : &pts);
            s->replace(pts);
            cbSelectGraf_->addItem(s->name());
            chartChannel_[std::size_t(i)] = c;
            shown[std::size_t(i)] = true;
            ++c;
        }
        while (c < st.GraphChannelCount && !hasData(c)) ++c;
        if (c < st.GraphChannelCount && firstBuild_ && threeChartMessages_ == 0) {
            ++threeChartMessages_;
            dialogs().messageBox(QStringLiteral(u"Не может быть больше трех график на форме одновременно!"),
                                 mainCaption(), mb::Ok | mb::IconInformation);
        }
    } else {
        // One chart with a curve per channel.
        panel1_->show();
        const bool makeControls = firstBuild_ && !sideBuilt_;
        int row = 0;
        if (makeControls) {
            sideColumn_ = 60;
            for (int c = 0; c < st.GraphChannelCount && c < QuickGraphChannels; ++c)
                if (hasData(c)) sideColumn_ = std::max(sideColumn_, 10 * int(st.names[std::size_t(c)].size()) + 2 + 20);
        }
        std::array<QList<QPointF>, QuickGraphChannels> pts;
        double largest = -std::numeric_limits<double>::infinity();
        for (int c = 0; c < QuickGraphChannels; ++c) {
            if (c >= st.GraphChannelCount || !hasData(c)) continue;
            largest = std::max(largest, points(c, pts[std::size_t(c)]));
            shown[0] = true;
        }
        if (shown[0]) {
            axisY_[0]->setTitleText(QString());
            setAxes(0, largest);
        }
        for (int c = 0; c < QuickGraphChannels; ++c) {
            QLineSeries* s = series1_[std::size_t(c)];
            if (c >= st.GraphChannelCount || !hasData(c)) {
                setVisible(s, false);
                if (s->count() > 0) s->clear();
                continue;
            }
            setName(s, st.names[std::size_t(c)]);
            s->replace(pts[std::size_t(c)]);
            if (makeControls) createSideControls(c, row++);
            cbSelectGraf_->addItem(s->name());
            setVisible(s, settings_.channels[std::size_t(c)].shown);
        }
        if (makeControls) {
            sideBuilt_ = true;
            // The new check boxes show the stored choice without reacting to it.
            for (int c = 0; c < QuickGraphChannels; ++c)
                if (QCheckBox* b = rowsOf_[std::size_t(c)].box) {
                    const QSignalBlocker block(b);
                    b->setChecked(settings_.channels[std::size_t(c)].shown);
                }
        }
    }
    for (int i = 0; i < 3; ++i)
        if (views_[std::size_t(i)]->isHidden() == shown[std::size_t(i)]) views_[std::size_t(i)]->setVisible(shown[std::size_t(i)]);
    layoutCharts();
    if (settings_.cbIndex >= cbSelectGraf_->count() || settings_.cbIndex < 0) settings_.cbIndex = 0;
    cbSelectGraf_->setCurrentIndex(settings_.cbIndex);
    DrawSlider();
}

void QuickGraphWindow::layoutCharts() {
    const int W = panel2_->width(), H = panel2_->height();
    std::vector<GraphChartView*> vis;
    for (GraphChartView* v : views_)
        if (!v->isHidden()) vis.push_back(v);
    const int w = W - 10;
    if (vis.size() == 1) {
        vis[0]->setGeometry(5, 5, w, H - 10);
    } else if (vis.size() == 2) {
        const int h = int(Round((H - 30) / 2.0));
        vis[0]->setGeometry(5, 5, w, h - 5);
        vis[1]->setGeometry(5, h + 5, w, h - 5);
    } else if (vis.size() == 3) {
        const int h = int(Round((H - 30) / 3.0));
        for (int i = 0; i < 3; ++i) vis[std::size_t(i)]->setGeometry(5, 5 + i * h, w, h - 5);
    }
    const QRect g = views_[0]->geometry();
    cbSelectGraf_->adjustSize();
    cbSelectGraf_->move(g.right() - 15 - cbSelectGraf_->width(), g.top() + 10);
    sbZoom_->move(cbSelectGraf_->x(), cbSelectGraf_->y() + cbSelectGraf_->height() + 2);
    cbSelectGraf_->raise();
    sbZoom_->raise();
}

void QuickGraphWindow::curvesExtremes(double& max, double& min) const {
    max = -std::numeric_limits<double>::infinity();
    min = std::numeric_limits<double>::infinity();
    for (QLineSeries* s : series1_) {
        if (!s->isVisible()) continue;
        for (const QPointF& p : s->points()) {
            max = std::max(max, p.y());
            min = std::min(min, p.y());
        }
    }
    if (min > max) min = max = 0;
}

void QuickGraphWindow::setupFromStreams() {
    const QuickGraphState& st = quickGraphState();
    // The time window over the whole record.
    tw_.TimeWindowWidth = st.kolvPoint;
    tw_.TimeWindowPos = st.kolvPoint / 2;
    firstBuild_ = true;
    settingsDamageTold_ = false;
    InitGraphChannels();
    // The value range measured over the drawn curves, which are then drawn
    // again with it; the cursors start at a quarter and at the middle.
    curvesExtremes(valMax_, valMin_);
    savedMin_ = valMin_;
    savedMax_ = valMax_;
    InitGraphChannels();
    const QValueAxis* x = axisX_[0];
    cursor2_ = x->min() + (x->max() - x->min()) / 2.0;
    cursor1_ = x->min() + (x->max() - x->min()) / 4.0;
    firstBuild_ = false;
    DrawSlider();
}

void QuickGraphWindow::ScrollTimeWindow() {
    scrollTimeWindow(tw_, wheelDelta_, quickGraphState().kolvPoint);
    InitGraphChannels();
}

void QuickGraphWindow::ZoomTimeWindow() {
    zoomTimeWindow(tw_, wheelDelta_, quickGraphState().kolvPoint);
    InitGraphChannels();
}

void QuickGraphWindow::ZoomValueAxis() {
    double M, m;
    curvesExtremes(M, m);
    zoomValueRange(valMin_, valMax_, wheelDelta_, M, m);
    InitGraphChannels();
}

void QuickGraphWindow::zoomAll() {
    const QuickGraphState& st = quickGraphState();
    tw_.TimeWindowWidth = st.kolvPoint;
    tw_.TimeWindowPos = st.kolvPoint / 2;
    valMin_ = savedMin_;
    valMax_ = savedMax_;
    InitGraphChannels();
}

bool QuickGraphWindow::wheel(QWheelEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    // Alt turns the vertical wheel into a horizontal one on some platforms.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta == 0) return false;
    setWheelDelta(delta);
    if (m & Qt::ControlModifier) ZoomTimeWindow();
    else if (m & Qt::ShiftModifier) ScrollTimeWindow();
    else if (m & Qt::AltModifier) ZoomValueAxis();
    else return false;
    e->accept();
    return true;
}

void QuickGraphWindow::setCursors(double c1, double c2) {
    cursor1_ = c1;
    cursor2_ = c2;
    DrawSlider();
}

void QuickGraphWindow::RecalcScreenValues() {
    haveReadout_ = false;
    const int sel = cbSelectGraf_->currentIndex();
    if (sel < 0) return;
    settings_.cbIndex = sel;
    const QString title = cbSelectGraf_->itemText(sel);
    const QLineSeries* found = nullptr;
    for (QLineSeries* s : series1_)
        if (s->isVisible() && s->name() == title) {
            found = s;
            break;
        }
    if (!found)
        for (QLineSeries* s : series23_)
            if (s->name() == title) {
                found = s;
                break;
            }
    if (!found) return;
    double best = std::numeric_limits<double>::infinity();
    for (const QPointF& p : found->points()) {
        const double d = std::fabs(p.x() - cursor1_);
        if (d < best) {
            best = d;
            readX_ = p.x();
            readY_ = p.y();
            haveReadout_ = true;
        }
    }
}

void QuickGraphWindow::DrawSlider() {
    RecalcScreenValues();
    cursorText_ = haveReadout_ ? QStringLiteral("(") + fixed(readX_, 6) + QStringLiteral(";") + fixed(readY_, 6) +
                                     QStringLiteral(")")
                               : QString();
    deltaText_ = QStringLiteral("deltaT=") + fixed(std::fabs(cursor1_ - cursor2_), 2);
    if (!axisPos2_->hasFocus()) axisPos2_->setText(fixed(cursor1_, 2));
    if (!axisPos_->hasFocus()) axisPos_->setText(fixed(cursor2_, 2));
    for (GraphChartView* v : views_) v->viewport()->update();
}

void QuickGraphWindow::repaintCharts() {
    for (CurveLayer& l : layers_) l.dirty = true;
    for (GraphChartView* v : views_)
        if (!v->isHidden()) v->viewport()->update();
}

void drawChartCurves(QPainter& p, const QChart& chart, const QValueAxis& x, const QValueAxis& y,
                     const std::vector<const QLineSeries*>& series, QList<QLineF>& scratch) {
    const QRectF area = chart.plotArea();
    const double spanX = x.max() - x.min(), spanY = y.max() - y.min();
    if (area.isEmpty() || spanX == 0.0 || spanY == 0.0) return;
    // The chart's own mapping of values into the plot area (same arithmetic,
    // so the same pixels), its clip (half a pixel wider where the plot area
    // does not start on a whole pixel, so lines along its edges show), and
    // its drawing order: the first series at the bottom.
    const double kx = area.width() / spanX, ky = area.height() / spanY;
    const double x0 = x.min(), y0 = y.min(), h = area.height();
    QRectF clip(QPointF(0, 0), area.size());
    const double x1 = area.left() - int(area.left()), y1 = area.top() - int(area.top());
    const double x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
    const double y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
    clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
    p.save();
    p.translate(area.topLeft());
    p.setClipRect(clip);
    p.setBrush(Qt::NoBrush);
    std::vector<const QLineSeries*> drawn;
    for (const QLineSeries* s : series)
        if (s->isVisible() && s->count() >= 2) drawn.push_back(s);
    // Where the engine's fast aliased lines draw every curve, each is drawn as
    // one vertical span per pixel column, less what the curves drawn after it
    // cover: the same pixels, each set once.
    const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    bool asSpans = device != nullptr;
    for (const QLineSeries* s : drawn) asSpans = asSpans && ColumnSpans::suits(p, s->pen());
    if (asSpans) {
        const QTransform toDevice = p.deviceTransform();
        const QTransform world = p.worldTransform();
        // Kept between paints: the columns' memory is reused.
        static ColumnSpans spans;
        static std::vector<QList<QLineF>> curves;
        curves.resize(drawn.size());
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const QList<QPointF> pts = drawn[k]->points();
            spans.begin(QSize(device->width(), device->height()));
            QPointF prev((pts[0].x() - x0) * kx, (pts[0].y() - y0) * -ky + h);
            for (qsizetype i = 1; i < pts.size(); ++i) {
                const QPointF cur((pts[i].x() - x0) * kx, (pts[i].y() - y0) * -ky + h);
                spans.addSegment(prev, cur, toDevice);
                prev = cur;
            }
            curves[k] = spans.finish();
        }
        dropCoveredSpans(curves, device->width());
        // The spans are in device pixels: drawn with no transform left.
        p.setWorldTransform(QTransform::fromTranslate(world.dx() - toDevice.dx(), world.dy() - toDevice.dy()));
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            QPen pen(drawn[k]->pen().color(), 1, Qt::SolidLine, Qt::SquareCap);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.drawLines(curves[k].constData(), int(curves[k].size()));
        }
        p.restore();
        return;
    }
    for (const QLineSeries* s : drawn) {
        const QList<QPointF> pts = s->points();
        scratch.resize(pts.size() - 1);
        QPointF prev((pts[0].x() - x0) * kx, (pts[0].y() - y0) * -ky + h);
        for (qsizetype i = 1; i < pts.size(); ++i) {
            const QPointF cur((pts[i].x() - x0) * kx, (pts[i].y() - y0) * -ky + h);
            scratch[i - 1] = QLineF(prev, cur);
            prev = cur;
        }
        // One call for the whole curve: each segment is still rasterised as
        // a line of its own, as the chart draws them, without the per-call cost.
        p.setPen(s->pen());
        p.drawLines(scratch.constData(), int(scratch.size()));
    }
    p.restore();
}

void QuickGraphWindow::drawCurves(int chart, QPainter& p) {
    std::vector<const QLineSeries*> shown;
    if (chart == 0) shown.assign(series1_.begin(), series1_.end());
    else shown.push_back(series23_[std::size_t(chart - 1)]);
    const QChart& ch = *views_[std::size_t(chart)]->chart();
    const QValueAxis& x = *axisX_[std::size_t(chart)];
    const QValueAxis& y = *axisY_[std::size_t(chart)];
    // The curves are kept as an image of their own, redrawn only when they,
    // the axes or the plot area change: moving a cursor or the zoom
    // rectangle repaints the chart without them. Opaque aliased lines drawn
    // on a clear image and laid over the chart give the same pixels as drawn
    // on it directly, when the image is in the target's own pixels: the
    // rasteriser cuts a line at the bounds of the whole target (window
    // buffer, grabbed pixmap), and a line cut elsewhere moves some of its
    // pixels, so the image has the target's size and the lines its full
    // transform. Anything else (scaled or antialiased painting, translucent
    // pens) is drawn directly.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const QTransform t = p.worldTransform();
    const QTransform d = p.deviceTransform();
    auto whole = [](double v) { return v == std::floor(v); };
    bool layered = target && target->devicePixelRatio() == 1.0 && !p.testRenderHint(QPainter::Antialiasing) &&
                   d.type() <= QTransform::TxTranslate && t.type() <= QTransform::TxTranslate && whole(d.dx()) &&
                   whole(d.dy()) && whole(t.dx()) && whole(t.dy());
    for (const QLineSeries* s : shown)
        if (s->isVisible() && s->pen().color().alpha() != 255) layered = false;
    if (!layered) {
        drawChartCurves(p, ch, x, y, shown, lines_);
        return;
    }
    CurveLayer& l = layers_[std::size_t(chart)];
    const QSize size(target->width(), target->height());
    // Only the plot area (and the pixel around it the clip allows) holds curves.
    const QRect used = d.mapRect(ch.plotArea().adjusted(-2, -2, 2, 2)).toAlignedRect() & QRect(QPoint(0, 0), size);
    const std::array<double, 4> ranges{x.min(), x.max(), y.min(), y.max()};
    if (l.dirty || l.image.size() != size || l.transform != d || l.plotArea != ch.plotArea() || l.ranges != ranges) {
        if (l.image.size() != size) l.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter lp(&l.image);
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.fillRect(used, Qt::transparent);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        lp.setTransform(d);
        drawChartCurves(lp, ch, x, y, shown, lines_);
        l.transform = d;
        l.plotArea = ch.plotArea();
        l.ranges = ranges;
        l.dirty = false;
    }
    // Laid over in the target's pixels: the world transform undoes the rest
    // of the painter's transform (the widget's offset in its window).
    p.save();
    p.setWorldTransform(QTransform::fromTranslate(t.dx() - d.dx(), t.dy() - d.dy()));
    p.drawImage(used.topLeft(), l.image, used);
    p.restore();
}

void QuickGraphWindow::drawCursors(int chart, QPainter& p) {
    drawCurves(chart, p);
    QChart* ch = views_[std::size_t(chart)]->chart();
    const QRectF area = ch->plotArea();
    const QValueAxis* x = axisX_[std::size_t(chart)];
    auto column = [&](double v) {
        if (x->max() <= x->min()) return -1.0;
        return area.left() + (v - x->min()) / (x->max() - x->min()) * area.width();
    };
    const QColor bg = ch->backgroundBrush().color();
    const QColor fg = complementColor(bg);
    const struct {
        double value;
        QColor colour;
        QString label;
    } cursors[] = {{cursor1_, Qt::red, chart == 0 ? cursorText_ : QString()},
                   {cursor2_, QColor(0x30, 0x60, 0xFF), chart == 0 ? deltaText_ : QString()}};
    for (const auto& c : cursors) {
        const double px = column(c.value);
        if (px < area.left() || px > area.right()) continue;
        p.setPen(QPen(c.colour, 1));
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        if (!c.label.isEmpty()) {
            p.setPen(fg);
            p.drawText(QPointF(px + 4, area.top() + (c.colour == Qt::red ? 14 : 30)), c.label);
        }
    }
    if (zoomChart_ == chart) {
        p.setPen(QPen(fg, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(zoomFrom_, zoomTo_).normalized());
    }
}

bool QuickGraphWindow::mousePress(int chart, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return false;
    QChart* ch = views_[std::size_t(chart)]->chart();
    const QValueAxis* x = axisX_[std::size_t(chart)];
    const QRectF area = ch->plotArea();
    const double px = e->position().x();
    auto column = [&](double v) { return area.left() + (v - x->min()) / (x->max() - x->min()) * area.width(); };
    if (x->max() > x->min()) {
        if (std::fabs(column(cursor1_) - px) <= 4) dragCursor_ = 1;
        else if (std::fabs(column(cursor2_) - px) <= 4) dragCursor_ = 2;
    }
    if (dragCursor_ == 0) {
        zoomChart_ = chart;
        zoomFrom_ = zoomTo_ = e->position();
    }
    return true;
}

bool QuickGraphWindow::mouseMove(int chart, QMouseEvent* e) {
    if (dragCursor_ != 0) {
        QChart* ch = views_[std::size_t(chart)]->chart();
        const QValueAxis* x = axisX_[std::size_t(chart)];
        const QRectF area = ch->plotArea();
        if (area.width() <= 0) return true;
        const double v = x->min() + (e->position().x() - area.left()) / area.width() * (x->max() - x->min());
        (dragCursor_ == 1 ? cursor1_ : cursor2_) = std::clamp(v, x->min(), x->max());
        DrawSlider();
        return true;
    }
    if (zoomChart_ == chart) {
        zoomTo_ = e->position();
        views_[std::size_t(chart)]->viewport()->update();
        return true;
    }
    return false;
}

bool QuickGraphWindow::mouseRelease(int chart, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return false;
    if (dragCursor_ != 0) {
        dragCursor_ = 0;
        DrawSlider();
        return true;
    }
    if (zoomChart_ != chart) return false;
    zoomChart_ = -1;
    const QRectF r(zoomFrom_, e->position());
    views_[std::size_t(chart)]->viewport()->update();
    if (std::fabs(r.width()) < 4 && std::fabs(r.height()) < 4) {
        DrawSlider();
        return true;
    }
    // A rectangle drawn leftwards undoes the zoom.
    if (r.width() < 0) {
        zoomAll();
        return true;
    }
    mouseZoom(chart, r.normalized());
    return true;
}

void QuickGraphWindow::mouseZoom(int chart, QRectF rect) {
    QChart* ch = views_[std::size_t(chart)]->chart();
    QValueAxis* x = axisX_[std::size_t(chart)];
    QValueAxis* y = axisY_[std::size_t(chart)];
    const QRectF area = ch->plotArea();
    if (area.width() <= 0 || area.height() <= 0) return;
    auto tx = [&](double px) { return x->min() + (px - area.left()) / area.width() * (x->max() - x->min()); };
    auto vy = [&](double py) { return y->max() - (py - area.top()) / area.height() * (y->max() - y->min()); };
    const double t0 = tx(rect.left()), t1 = tx(rect.right());
    double v0 = vy(rect.bottom()), v1 = vy(rect.top());
    double tmax = t1, vmax = v1;
    if (limitZoomRange(t0, tmax)) {
        x->setRange(t0, tmax);
        dialogs().showMessage(QStringLiteral(u"Ограничение диапазона масштабирования по Х"));
        return;
    }
    if (limitZoomRange(v0, vmax)) {
        y->setRange(v0, vmax);
        dialogs().showMessage(QStringLiteral(u"Ограничение диапазона масштабирования по Y"));
        return;
    }
    // The rectangle becomes the time window and the value range; the curves
    // keep their points until the window changes again.
    zoomTimeWindowTo(tw_, t0, t1, quickGraphState().GraphTimeStep, quickGraphState().kolvPoint);
    valMin_ = v0;
    valMax_ = v1;
    x->setRange(t0, t1);
    y->setRange(v0, v1);
    DrawSlider();
}

void QuickGraphWindow::btnBruchClick() {
    const bool toBlack = chart(0)->backgroundBrush().color() != QColor(Qt::black);
    const QColor bg = toBlack ? QColor(Qt::black) : palette().color(QPalette::Window);
    for (int i = 0; i < 3; ++i) {
        chart(i)->setBackgroundBrush(bg);
        applyContrast(chart(i), true, false);
    }
    for (QLineSeries* s : series1_) {
        QPen p = s->pen();
        p.setColor(complementColor(p.color()));
        s->setPen(p);
    }
    DrawSlider();
}

void QuickGraphWindow::btnSetkaClick() {
    for (int i = 0; i < 3; ++i) {
        const bool on = !axisX_[std::size_t(i)]->isGridLineVisible();
        setChartGrid(chart(i), on);
    }
}

void QuickGraphWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutCharts();
    DrawSlider();
}

void QuickGraphWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The frame fits the visible part of the window area: a stored size taller
    // than it (the log pane below took its room) would put the time axis out
    // of sight.
    if (parentWidget()) fitIntoVisibleArea(this);
    layoutCharts();
}

void QuickGraphWindow::restorePlacement() {
    // The size is window state, kept apart from the settings the build reads.
    if (const QString state = windowStateReadPath(kQuickGraphStore); !state.isEmpty() && QFileInfo::exists(state)) {
        const IniFile ini(state);
        const int w = readOwnStoredInteger(ini, kQuickGraphStore, QStringLiteral("Width"), 0);
        const int h = readOwnStoredInteger(ini, kQuickGraphStore, QStringLiteral("Height"), 0);
        if (w > 100 && h > 100) {
            storedSize_ = QSize(w, h);
            resize(storedSize_);
        }
    }
    const QString path = projectIniPath();
    if (QFileInfo::exists(path)) {
        const IniFile ini(path);
        if (ini.sectionExists(kQuickGraphStore)) {
            for (int i = 0; i < 3; ++i) {
                const QString c = ini.readString(kQuickGraphStore, QStringLiteral("Chart%1.Color").arg(i + 1), QString());
                if (QColor::isValidColorName(c)) {
                    chart(i)->setBackgroundBrush(QColor::fromString(c));
                    // The axes follow a light background.
                    if (QColor::fromString(c) != QColor(Qt::black)) applyContrast(chart(i), true, false);
                }
            }
            se1_->setValue(std::clamp(readOwnStoredInteger(ini, kQuickGraphStore, QStringLiteral("se1.Value"), 1), 1, 10));
        }
    }
    // What the window opens with: a close writes back only what differs.
    openedSize_ = storedSize_;
    for (int i = 0; i < 3; ++i) openedColors_[std::size_t(i)] = chart(i)->backgroundBrush().color().name();
    openedSe1_ = se1_->value();
}

void QuickGraphWindow::noteOpenedPlacement() {
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    openedSize_ = frame->size();
}

bool QuickGraphWindow::saveSize(QString* error, const QString& to) {
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    // A minimized frame's size is not one the user chose: the stored one stays.
    if (to.isEmpty() || frame->isMinimized() || frame->size() == openedSize_) return true;
    IniFile ini(to);
    ini.writeInteger(kQuickGraphStore, QStringLiteral("Width"), frame->width());
    ini.writeInteger(kQuickGraphStore, QStringLiteral("Height"), frame->height());
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

bool QuickGraphWindow::savePlacement(QString* error, const QString& saveTo) {
    const QString path = saveTo.isEmpty() ? projectIniPath() : saveTo;
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral(u"файл настроек проекта не найден");
        return false;
    }
    // Only what the user changed since the opening: the size the window
    // opened at (the stored one, or the one it fits into) is not the user's
    // choice, nor a colour or a width never touched; a key of the section
    // the window does not know stays.
    // The size is window state: it goes to the window-state file, never into
    // the settings file nor a stop's copy of it.
    if (saveTo.isEmpty() && !saveSize(error, windowStateIniPath())) {
        placementFailedFile_ = windowStateIniPath();
        return false;
    }
    placementFailedFile_ = path;
    IniFile ini(path);
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        const QString colour = chart(i)->backgroundBrush().color().name();
        if (colour != openedColors_[std::size_t(i)])
            ini.writeString(kQuickGraphStore, QStringLiteral("Chart%1.Color").arg(i + 1), colour), changed = true;
    }
    if (se1_->value() != openedSe1_) ini.writeInteger(kQuickGraphStore, QStringLiteral("se1.Value"), se1_->value()), changed = true;
    if (!changed || ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

void QuickGraphWindow::closeEvent(QCloseEvent* e) {
    // The channel settings and the placement that could not be written are
    // named with the file and the reason; the window stays unless the user
    // lets them go.
    const QString ini = projectIniPath();
    QString why;
    // The project's settings file gone since the project was opened: the
    // channel settings and the placement have nowhere to go, and closing
    // without them is the engineer's choice.
    const bool settingsFailed = !QFileInfo::exists(ini) ? (why = QStringLiteral(u"файл настроек проекта не найден"), true)
                                                        : !writeGrafCheckBoxes(ini, settings_, &why);
    // At a stop both go into one copy of the settings file.
    const RecoveryPlan keep = settingsFileRecovery(QStringLiteral("quick_graph_settings"), ini,
                                                   [this](const QString& to, QString* e) {
                                                       return writeGrafCheckBoxes(to, settings_, e) && savePlacement(e, to);
                                                   });
    // The size has a file of its own, written whatever became of the settings.
    if (settingsFailed) saveSize(nullptr, windowStateIniPath());
    if (settingsFailed && !closeWithoutSaving(QStringLiteral(u"Настройки быстрых графиков"), ini, why, keep)) {
        e->ignore();
        return;
    }
    // The same file: one question is enough. The size goes to the
    // window-state file: when that one fails, its recovery takes the size.
    why.clear();
    if (!settingsFailed && !savePlacement(&why) &&
        !closeWithoutSaving(QStringLiteral(u"Положение окна быстрых графиков"), placementFailedFile_, why,
                            placementFailedFile_ == ini
                                ? keep
                                : settingsFileRecovery(QStringLiteral("quick_graph_size"), placementFailedFile_,
                                                       [this](const QString& to, QString* e) { return saveSize(e, to); }))) {
        e->ignore();
        return;
    }
    freeQuickGraphStreams();
    QWidget::closeEvent(e);
}

}  // namespace movra
