#pragma once
#include <QStringList>
// The graphs window (TForm8, "Графики"): up to three net variables of the
// locally running firmware, one chart each, sampled once per step of the
// function runner (WM_RefreshDebug).
#include <QWidget>

#include <algorithm>

#include <array>

#include "core/ui/shell_window.h"
#include "online/graph_sampler.h"

class QCheckBox;
class QComboBox;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QValueAxis;

namespace movra {

class IniFile;

class GraphChartView;

class GraphWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit GraphWindow(QWidget* parent = nullptr);
    ~GraphWindow() override;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void afterCreate() override;

    // One sample on each chart.
    void UpdateGraphs();
    // Counter to 0, series emptied, left axes 0..0.
    void ClearGraphs();
    // ComboBox1Click .. ComboBox3Click.
    void comboBoxClick(int chart);
    void layoutCharts();
    void drawCursor();
    // UpDown1..UpDown6: chart 0..2, tag +1 / −1, up or down.
    void upDownClick(int chart, int tag, bool up);
    void btnBruchClick();
    void btnSetkaClick();
    // Timer1: the channel boxes follow the runner.
    void timerTick();

    // What tests look at.
    int sampleCounter() const { return counter_; }
    QComboBox* channelBox(int chart) const { return boxes_[std::size_t(chart)]; }
    QCheckBox* oscilloscopeBox() const { return checkBox1_; }
    GraphChartView* chartView(int chart) const { return views_[std::size_t(chart)]; }
    QLineSeries* series(int chart) const { return series_[std::size_t(chart)]; }
    QValueAxis* leftAxis(int chart) const { return axisY_[std::size_t(chart)]; }
    const GraphChannel& channel(int chart) const { return channels_[std::size_t(chart)]; }
    int cursorColumn() const { return cursorX_; }
    QTimer* timer() const { return timer1_; }

    // 900 x 640, wider when the tool row needs it (it ends with the colour
    // button; a narrower window would cut it off).
    QSize sizeHint() const override { return QSize(std::max(900, toolRowWidth_), 640); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void takeSample(int chart);
    void restoreSettings();
    void restoreStoredSize();
    // False with the reason when <project>.ini could not be written. Nothing
    // is written when nothing changed since the window first showed.
    // `saveTo`: a copy of the settings file written in its place (a stop's recovery).
    bool saveSettings(QString* error = nullptr, const QString& saveTo = QString());
    // The file the last save could not write: the settings file or the
    // window-state file.
    QString failedFile_;
    void fillSettings(IniFile& out) const;
    QStringList shown_;
    bool shownTaken_ = false;

    std::array<GraphChartView*, 3> views_{};
    std::array<QLineSeries*, 3> series_{};
    std::array<QValueAxis*, 3> axisX_{}, axisY_{};
    std::array<QComboBox*, 3> boxes_{};
    std::array<GraphChannel, 3> channels_{};
    std::vector<int> netVars_;  // ListNetVar when the boxes were filled
    QCheckBox* checkBox1_ = nullptr;
    QSpinBox* se1_ = nullptr;
    QTimer* timer1_ = nullptr;
    int counter_ = 0;
    int toolRowWidth_ = 0;  // from the left edge to the colour button's right end and a margin
    int cursorX_ = 105;
    bool dragging_ = false;
    int dragX_ = 105;
};

}  // namespace movra
