// The graphs and quick-graphs windows on the demo project built with the
// simulated firmware: reached through their main-window commands, the graphs
// window sampling the function blocks step by step, the quick graphs over the
// plug-in's 100,000-sample channels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <memory>

#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/plugin_loader.h"
#include "pipeline/ui/build_commands_ui.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "online/graph_sampler.h"
#include "online/runner_function_table.h"
#include "online/watch_model.h"
#include "link/drive_file_list.h"
#include "online/quick_graph_data.h"
#include "online/ui/graph_chart_view.h"
#include "online/ui/graph_commands_ui.h"
#include "online/ui/graph_window.h"
#include "online/ui/quick_graph_window.h"
#include "core/ui/window_placement.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "../runner_demo_project.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra {
namespace {

class GraphWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetShellServices();
        clearWindowRegistry();
        resetProjectSettings();
        resetQuickGraphState();
        qunsetenv("MOVRA_SIMFW_GRAF_NAN");
    }
    void TearDown() override {
        setMainSink(nullptr);
        if (window) {
            mainState().BuildBusy = 0;
            window->CloseAllChildren();
            window->close();
        }
        // The build's hooks reach the main window: gone before it goes.
        resetBuildUiHooks();
        ResetProject(true);
        sink.reset();
        window.reset();
        clearWindowRegistry();
        resetQuickGraphState();
        resetFunctionRunner();
        qunsetenv("MOVRA_SIMFW_GRAF_NAN");
    }

    MainWindow& startBuilt() {
        window = std::make_unique<MainWindow>();
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        connectBuildCommands(*window);
        connectOnlineGraphCommands(*window);
        window->resize(1400, 900);
        window->show();
        EXPECT_FALSE(window->command(cmd::Graphs)->isEnabled());
        EXPECT_FALSE(window->command(cmd::QuickGraphs)->isEnabled());
        EXPECT_TRUE(demo.build());
        QApplication::processEvents();
        return *window;
    }

    template <typename W>
    W* child(const QString& name) {
        return qobject_cast<W*>(window->childWindow(name));
    }

    static void setFloatNet(const char* name, float v) {
        for (const TNetVar& n : netlist().TblNetVar16)
            if (n.NameNet == QLatin1String(name)) {
                std::memcpy(buildState().WorkMemWords() + n.AdrNet, &v, sizeof v);
                return;
            }
        ADD_FAILURE() << name;
    }

    int indexOfNet(QComboBox* box, const QString& name) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i) == name) return i;
        return -1;
    }

    test::ScopedUi ui;
    test::DemoProject demo;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
};

TEST_F(GraphWindowsTest, GraphsWindowSamplesEveryRunnerStep) {
    MainWindow& w = startBuilt();
    ASSERT_TRUE(w.command(cmd::Graphs)->isEnabled());
    w.command(cmd::Graphs)->trigger();
    auto* g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), QStringLiteral(u"Графики"));
    // "Нет" then the variables; nothing chosen: no chart.
    EXPECT_EQ(g->channelBox(0)->itemText(0), QStringLiteral(u"Нет"));
    EXPECT_EQ(g->channelBox(0)->count(), int(graphNetVarList().size()) + 1);
    // The variables the watch window offers, in the same order.
    EXPECT_EQ(graphNetVarList(), projectListNetVar());
    ASSERT_FALSE(graphNetVarList().empty());
    EXPECT_EQ(g->channelBox(0)->itemText(1), graphNetVarName(graphNetVarList().front()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g->chartView(i)->isHidden());

    const int pi = indexOfNet(g->channelBox(0), QStringLiteral("N_PI"));
    const int count = indexOfNet(g->channelBox(2), QStringLiteral("N_COUNT"));
    ASSERT_GT(pi, 0);
    ASSERT_GT(count, 0);
    g->channelBox(0)->setCurrentIndex(pi);
    g->comboBoxClick(0);
    g->channelBox(2)->setCurrentIndex(count);
    g->comboBoxClick(2);
    g->oscilloscopeBox()->setChecked(false);
    // Two charts share the window, Chart1 above Chart3.
    EXPECT_FALSE(g->chartView(0)->isHidden());
    EXPECT_TRUE(g->chartView(1)->isHidden());
    EXPECT_LT(g->chartView(0)->y(), g->chartView(2)->y());
    EXPECT_EQ(g->chartView(0)->height(), g->chartView(2)->height());
    // Before any runner step an empty chart says what it lacks.
    g->timerTick();
    EXPECT_EQ(g->chartView(0)->chart()->title().left(13), QStringLiteral(u"Нет отсчётов:"));

    // A regulator that integrates: Ki and the limit set as the user would.
    setFloatNet("N_KI", 0.01f);
    setFloatNet("N_PI_LIM", 1e6f);
    // "Выполить N циклов" on the runner's thread: one sample per pass and one
    // at its end. The runner's observer sees the work memory at the moment
    // of each step's refresh, as the window must.
    const int piNet = graphNetVarList()[std::size_t(pi - 1)];
    std::vector<double> expected;
    const int observer = addRunnerStepObserver([&expected, piNet](const RunnerStepInfo&) {
        double v = 0;
        if (readGraphValue(piNet, v)) expected.push_back(v);
    });
    functionRunnerSettings().passPauseMs = 5;
    ASSERT_TRUE(StartThreadCycleFun(40, -1));
    // The channel boxes are locked within a timer period while it runs.
    EXPECT_TRUE(test::waitUntil([&] { return !g->channelBox(0)->isEnabled(); }));
    WaitThreadCycleFun();
    removeRunnerStepObserver(observer);
    EXPECT_TRUE(test::waitUntil([&] { return g->channelBox(0)->isEnabled(); }));

    ASSERT_GE(expected.size(), 40u);
    EXPECT_EQ(g->sampleCounter(), int(expected.size()));
    const QList<QPointF> pts = g->series(0)->points();
    ASSERT_EQ(pts.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].x(), i + 1);
        EXPECT_FLOAT_EQ(pts[i].y(), expected[std::size_t(i)]);
    }
    // The regulator moves, so the samples are the firmware's, step by step.
    EXPECT_NE(expected.front(), expected.back());
    EXPECT_EQ(g->series(2)->points().size(), pts.size());
    double lo, hi;
    graphValueRange(pts, lo, hi);
    EXPECT_DOUBLE_EQ(g->leftAxis(0)->min(), lo);
    EXPECT_DOUBLE_EQ(g->leftAxis(0)->max(), hi);

    // Oscilloscope mode keeps the newest 20; one block run is one sample.
    g->oscilloscopeBox()->setChecked(true);
    const int before = g->sampleCounter();
    ASSERT_TRUE(RunOneFunction());
    EXPECT_EQ(g->sampleCounter(), before + 1);
    EXPECT_EQ(g->series(0)->points().size(), 20);
    EXPECT_EQ(g->series(0)->points().back().x(), before + 1);
    // The bottom axis counts samples: its labels ("%d") stand at whole
    // sample numbers, not at fractions that "%d" would cut short.
    auto* bottom = qobject_cast<QValueAxis*>(g->chartView(0)->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->min(), before + 1 - 19);
    EXPECT_EQ(bottom->max(), before + 1);
    std::vector<double> ticks;
    if (bottom->tickType() == QValueAxis::TicksDynamic) {
        ASSERT_GT(bottom->tickInterval(), 0);
        const double first = bottom->tickAnchor() +
                             std::ceil((bottom->min() - bottom->tickAnchor()) / bottom->tickInterval()) * bottom->tickInterval();
        for (double t = first; t <= bottom->max() + 1e-9; t += bottom->tickInterval()) ticks.push_back(t);
    } else {
        for (int k = 0; k < bottom->tickCount(); ++k)
            ticks.push_back(bottom->min() + k * (bottom->max() - bottom->min()) / (bottom->tickCount() - 1));
    }
    EXPECT_GE(ticks.size(), 2u);
    for (double t : ticks) EXPECT_DOUBLE_EQ(t, std::round(t));

    // The plug-in's Init ("Сбросить микропрограмму") clears the graphs.
    ResetMicroProg();
    EXPECT_EQ(g->sampleCounter(), 0);
    EXPECT_TRUE(g->series(0)->points().isEmpty());

    // The channel choices come back at the next opening.
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(child<GraphWindow>(QStringLiteral("Form8")), nullptr);
    w.command(cmd::Graphs)->trigger();
    g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->channelBox(0)->currentIndex(), pi);
    EXPECT_EQ(g->channelBox(1)->currentIndex(), 0);
    EXPECT_EQ(g->channelBox(2)->currentIndex(), count);
    EXPECT_TRUE(g->oscilloscopeBox()->isChecked());
    EXPECT_FALSE(g->chartView(0)->isHidden());
}

TEST_F(GraphWindowsTest, GraphsWindowBackgroundSwitchesBack) {
    MainWindow& w = startBuilt();
    w.command(cmd::Graphs)->trigger();
    auto* g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    // The size it asks to open at holds the whole tool row, up to the colour
    // button at its right end (the work area of the offscreen screen is too
    // narrow to open it at that size here).
    auto* colour = g->findChild<QPushButton*>(QStringLiteral("btn1"));
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(QRect(QPoint(0, 0), g->sizeHint()).contains(colour->geometry()))
        << g->sizeHint().width() << " " << colour->geometry().right();
    QChart* c = g->chartView(0)->chart();
    const QColor labels = g->leftAxis(0)->labelsColor();
    g->btnBruchClick();
    EXPECT_NE(c->backgroundBrush().color(), QColor(Qt::black));
    EXPECT_EQ(g->leftAxis(0)->labelsColor(), complementColor(labels));
    g->btnBruchClick();
    EXPECT_EQ(c->backgroundBrush().color(), QColor(Qt::black));
    EXPECT_EQ(g->leftAxis(0)->labelsColor(), labels);
}

TEST_F(GraphWindowsTest, QuickGraphsOverTheSimulatedChannels) {
    MainWindow& w = startBuilt();
    ASSERT_TRUE(w.command(cmd::QuickGraphs)->isEnabled());
    w.command(cmd::QuickGraphs)->trigger();
    auto* q = child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    ASSERT_NE(q, nullptr);
    // Right after the build the channels hold the simulation's own curves,
    // read from no drive and no graph file: the caption says they are samples.
    EXPECT_EQ(q->windowTitle(), quickGraphWindowCaption());
    EXPECT_TRUE(q->windowTitle().startsWith(QStringLiteral(u"Быстрые графики: образцы библиотеки микропрограммы")));
    EXPECT_EQ(quickGraphState().QuickChannelCount, 4);
    ASSERT_EQ(q->selectBox()->count(), 4);
    EXPECT_EQ(q->selectBox()->itemText(0), QStringLiteral("speed"));
    // 100,000 samples in the window: min/max pairs of 100-sample groups.
    EXPECT_EQ(q->series(0)->points().size(), 2000);
    EXPECT_TRUE(q->series(3)->isVisible());
    EXPECT_FALSE(q->series(4)->isVisible());
    // The value range is the curves' extremes (the ramp reaches 1000).
    EXPECT_DOUBLE_EQ(q->valueMax(), 1000.0);
    // The damped sine's first trough, a little before 3.75 s.
    EXPECT_LT(q->valueMin(), -364.2);
    EXPECT_GT(q->valueMin(), -365.0);
    EXPECT_NEAR(q->cursor2(), 50.0, 0.1);

    // Ctrl + wheel zooms the time window, Shift + wheel scrolls it.
    auto wheel = [&](int delta, Qt::KeyboardModifiers m) {
        QWidget* vp = q->chartView(0)->viewport();
        const QPointF pos(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(vp, &e);
    };
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(q->timeWindow().TimeWindowWidth, 80000u);
    EXPECT_EQ(q->series(0)->points().size(), 2000);  // groups of 80
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(q->timeWindow().TimeWindowPos, 58000u);
    for (int i = 0; i < 40; ++i) wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(q->timeWindow().TimeWindowWidth, 100u);
    EXPECT_EQ(q->series(0)->points().size(), 100);
    q->zoomAll();
    EXPECT_EQ(q->timeWindow().TimeWindowWidth, 100000u);

    // A zoom rectangle drawn on Chart1 becomes the time window and value
    // range; one drawn leftwards undoes it.
    {
        QWidget* vp = q->chartView(0)->viewport();
        const QRectF area = q->chart(0)->plotArea();
        const QPoint from(int(area.left() + area.width() * 0.3), int(area.top() + 20));
        const QPoint to(int(area.left() + area.width() * 0.55), int(area.bottom() - 20));
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        EXPECT_NEAR(q->timeWindow().TimeWindowWidth, 25000.0, 500.0);
        EXPECT_NEAR(q->timeWindow().TimeWindowPos, 42500.0, 500.0);
        EXPECT_LT(q->valueMax(), 1100.0);  // the axis top, 20 pixels above the rectangle
        EXPECT_GT(q->valueMin(), -400.0);
        QTest::mousePress(vp, Qt::LeftButton, {}, to);
        QTest::mouseMove(vp, from);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from);
        EXPECT_EQ(q->timeWindow().TimeWindowWidth, 100000u);
        EXPECT_DOUBLE_EQ(q->valueMax(), 1000.0);
    }

    // A coefficient of 2 doubles the curve after Enter.
    const double before = q->series(1)->points().back().y();
    QLineEdit* k1 = q->coefficientEdit(1);
    ASSERT_NE(k1, nullptr);
    k1->setFocus();
    k1->selectAll();
    QTest::keyClicks(k1, QStringLiteral("2.5"));
    EXPECT_EQ(k1->text(), QStringLiteral("2,5"));
    QTest::keyClick(k1, Qt::Key_Return);
    EXPECT_EQ(k1->text(), QStringLiteral("2,500000"));
    EXPECT_DOUBLE_EQ(q->series(1)->points().back().y(), 2.5 * before);

    // Cursor readout: the nearest point of the selected curve.
    // Chosen by the user (the program's own choice is not stored).
    q->selectBox()->setCurrentIndex(1);
    Q_EMIT q->selectBox()->activated(1);
    q->setCursors(10.0, 4.0);
    EXPECT_TRUE(q->cursorLabel().startsWith(QStringLiteral("(")));
    EXPECT_EQ(q->deltaLabel(), QStringLiteral("deltaT=6,00"));

    // Unticking a channel hides it and is restored at the next opening.
    q->channelBox(2)->setChecked(false);
    EXPECT_FALSE(q->series(2)->isVisible());
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_FALSE(quickGraphState().QuickGraphStreams[0].present);
    const IniFile ini(projectIniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("Ch2"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K1"), {}), QStringLiteral("2,5"));
    w.command(cmd::QuickGraphs)->trigger();
    q = child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->series(2)->isVisible());
    EXPECT_FALSE(q->channelBox(2)->isChecked());
    EXPECT_EQ(q->coefficientEdit(1)->text(), QStringLiteral("2,500000"));
    EXPECT_EQ(q->selectBox()->currentIndex(), 1);
    // A second command replaces the open window.
    w.command(cmd::QuickGraphs)->trigger();
    QApplication::processEvents();
    int open = 0;
    for (QMdiSubWindow* f : w.ListWin().items())
        if (f && f->widget() && f->widget()->objectName() == QStringLiteral("Form_QuickGraph")) ++open;
    EXPECT_EQ(open, 1);
}

TEST_F(GraphWindowsTest, DamagedQuickGraphSettingsAreNamedAndLeftInTheFile) {
    MainWindow& w = startBuilt();
    {
        IniFile ini(projectIniPath());
        ini.writeString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K1"), QStringLiteral("1e39"));
        ini.writeString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K2"), QStringLiteral("abc"));
        ini.writeString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("Ch3"), QStringLiteral("x"));
        ASSERT_TRUE(ini.save());
    }
    ui.dialogs.clear();
    w.command(cmd::QuickGraphs)->trigger();
    auto* q = child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    ASSERT_NE(q, nullptr);
    const QString told = ui.dialogs.texts().join(QLatin1Char('\n'));
    for (const char* named : {"K1 = \"1e39\"", "K2 = \"abc\"", "Ch3 = \"x\""})
        EXPECT_TRUE(told.contains(QString::fromUtf8(named))) << named << " in " << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral(u"Настройки быстрых графиков не прочитаны")), 1) << told.toStdString();
    // The defaults stand in on screen, marked as not loaded with the file's
    // text; closing leaves the file's text as it was.
    EXPECT_EQ(q->coefficientEdit(1)->text(), QStringLiteral("1,000000"));
    EXPECT_TRUE(q->series(3)->isVisible());
    EXPECT_TRUE(q->coefficientEdit(1)->toolTip().contains(QStringLiteral("K1=1e39"))) << q->coefficientEdit(1)->toolTip().toStdString();
    EXPECT_TRUE(q->channelBox(3)->toolTip().contains(QString::fromUtf16(u"Не загружено"))) << q->channelBox(3)->toolTip().toStdString();
    EXPECT_FALSE(q->channelBox(2)->toolTip().contains(QString::fromUtf16(u"Не загружено")));
    w.CloseAllChildren();
    QApplication::processEvents();
    const IniFile ini(projectIniPath());
    const struct { const char* key; const char* text; } kept[] = {{"K1", "1e39"}, {"K2", "abc"}, {"Ch3", "x"}};
    for (const auto& k : kept)
        EXPECT_EQ(ini.readString(QStringLiteral("Graf_CheckBoxes"), QString::fromLatin1(k.key), {}), QString::fromLatin1(k.text))
            << k.key;
    // A channel never touched is not written.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("Ch2")));
}

// Opened and closed without an edit, the quick graphs write nothing (not
// the defaults of every channel, not the size they opened at); an edit
// writes exactly its own value, and every other line stays as it stood.
TEST_F(GraphWindowsTest, QuickGraphsWriteOnlyWhatTheUserChanged) {
    MainWindow& w = startBuilt();
    const QString path = projectIniPath();
    const QByteArray base = test::readAll(path);
    ASSERT_TRUE(base.endsWith('\n'));
    const QByteArray eol = base.endsWith("\r\n") ? "\r\n" : "\n";
    const auto lines = [&eol](std::initializer_list<const char*> ls) {
        QByteArray out;
        for (const char* l : ls) out += QByteArray(l) + eol;
        return out;
    };
    const QByteArray placement = lines({"[Form_QuickGraph]", "; qg note", "MyQ=3", "Width=700", "Height=400"});
    const QByteArray boxes = [&](const char* ch1) {
        return lines({"[Graf_CheckBoxes]", "; my note", "MyKey=42", "Ch0=1", "Ch0=0", ch1});
    }("Ch1=1");
    const QByteArray file = base + placement + boxes;
    ASSERT_TRUE(writeFileAtomic(path, file));
    const auto open = [&] {
        w.command(cmd::QuickGraphs)->trigger();
        QApplication::processEvents();
        return child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    };
    QuickGraphWindow* q = open();
    ASSERT_NE(q, nullptr);
    // The stored size is the one it opens at.
    EXPECT_EQ(q->parentWidget()->size(), QSize(700, 400));
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), file);

    // One channel unticked: that key alone changes, on the line read.
    q = open();
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->channelBox(1), nullptr);
    q->channelBox(1)->setChecked(false);
    w.CloseAllChildren();
    QApplication::processEvents();
    const QByteArray unticked = base + placement + lines({"[Graf_CheckBoxes]", "; my note", "MyKey=42", "Ch0=1", "Ch0=0", "Ch1=0"});
    EXPECT_EQ(test::readAll(path), unticked);

    // Resized by the user: the size is window state and goes to the
    // window-state file; the settings file the build reads keeps its bytes,
    // and the size is the one the next opening takes.
    q = open();
    ASSERT_NE(q, nullptr);
    q->parentWidget()->resize(650, 380);
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), unticked);
    const IniFile state(windowStateIniPath());
    EXPECT_EQ(state.readString(QStringLiteral("Form_QuickGraph"), QStringLiteral("Width"), QString()), QStringLiteral("650"));
    EXPECT_EQ(state.readString(QStringLiteral("Form_QuickGraph"), QStringLiteral("Height"), QString()), QStringLiteral("380"));
    q = open();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->parentWidget()->size(), QSize(650, 380));
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), unticked);
}

// The graphs window the same: opened and closed, nothing written; one
// setting changed, that key alone (not the channels, the size, the others'
// defaults), with the section's comment and unknown key kept.
TEST_F(GraphWindowsTest, GraphsWindowWritesOnlyTheSettingChanged) {
    MainWindow& w = startBuilt();
    const QString path = projectIniPath();
    const QByteArray base = test::readAll(path);
    const QByteArray eol = base.endsWith("\r\n") ? "\r\n" : "\n";
    const auto lines = [&eol](std::initializer_list<const char*> ls) {
        QByteArray out;
        for (const char* l : ls) out += QByteArray(l) + eol;
        return out;
    };
    const QByteArray file = base + lines({"[Form8]", "; g note", "MyKey=1", "CheckBox1.Checked=1"});
    ASSERT_TRUE(writeFileAtomic(path, file));
    w.command(cmd::Graphs)->trigger();
    QApplication::processEvents();
    auto* g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), file);

    w.command(cmd::Graphs)->trigger();
    QApplication::processEvents();
    g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->oscilloscopeBox()->isChecked());
    g->oscilloscopeBox()->setChecked(false);
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), base + lines({"[Form8]", "; g note", "MyKey=1", "CheckBox1.Checked=0"}));
}

// "Графики" with a stored size: it opens at that size, and a close with
// nothing changed (also from the minimized frame) leaves the file as it is.
TEST_F(GraphWindowsTest, GraphsWindowOpensAtItsStoredSizeAndKeepsIt) {
    MainWindow& w = startBuilt();
    const QString path = projectIniPath();
    const QByteArray base = test::readAll(path);
    const QByteArray eol = base.endsWith("\r\n") ? "\r\n" : "\n";
    const QByteArray file = base + "[Form8]" + eol + "CheckBox1.Checked=1" + eol + "Width=520" + eol + "Height=310" + eol;
    ASSERT_TRUE(writeFileAtomic(path, file));
    for (bool minimize : {false, true}) {
        SCOPED_TRACE(minimize);
        w.command(cmd::Graphs)->trigger();
        QApplication::processEvents();
        auto* g = child<GraphWindow>(QStringLiteral("Form8"));
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->parentWidget(), nullptr);
        EXPECT_EQ(g->parentWidget()->size(), QSize(520, 310));
        if (minimize) {
            g->parentWidget()->showMinimized();
            QApplication::processEvents();
        }
        w.CloseAllChildren();
        QApplication::processEvents();
        EXPECT_EQ(test::readAll(path), file);
    }
    // Resized by the user: the size goes to the window-state file, never into
    // the settings file the build reads, and the next opening takes it.
    w.command(cmd::Graphs)->trigger();
    QApplication::processEvents();
    auto* g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    g->parentWidget()->resize(480, 300);
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), file);
    const IniFile state(windowStateIniPath());
    EXPECT_EQ(state.readString(QStringLiteral("Form8"), QStringLiteral("Width"), QString()), QStringLiteral("480"));
    EXPECT_EQ(state.readString(QStringLiteral("Form8"), QStringLiteral("Height"), QString()), QStringLiteral("300"));
    w.command(cmd::Graphs)->trigger();
    QApplication::processEvents();
    g = child<GraphWindow>(QStringLiteral("Form8"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parentWidget()->size(), QSize(480, 300));
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(path), file);
}

// A coefficient the field does not take is said once, on Enter and on
// leaving the field, and the curve and the field keep the one in use.
TEST_F(GraphWindowsTest, ARefusedCoefficientIsSaidAndTheCurveKeepsItsOwn) {
    MainWindow& w = startBuilt();
    w.command(cmd::QuickGraphs)->trigger();
    auto* q = child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    ASSERT_NE(q, nullptr);
    const double before = q->series(1)->points().back().y();
    QLineEdit* k1 = q->coefficientEdit(1);
    ASSERT_NE(k1, nullptr);
    const struct {
        const char* typed;
        bool enter;          // else the field is left
        const char16_t* said;
        const char* shown;   // the field afterwards
    } cases[] = {
        {"-2", true, u"Отрицательный коэффициент '-2' не принят", "1,000000"},
        {"-2", false, u"Отрицательный коэффициент '-2' не принят", "1,000000"},
        {"1.2.3", true, u"'1,2,3' не является числом", "1,000000"},
        {"1.2.3", false, u"'1,2,3' не является числом", "1,000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.enter ? " Enter" : " left"));
        k1->setFocus();
        k1->selectAll();
        QTest::keyClicks(k1, QString::fromLatin1(c.typed));
        ui.dialogs.clear();
        // The box takes the focus from the field, as a real one does.
        ui.dialogs.onRecord = [k1](const DialogRecord&) {
            k1->clearFocus();
            Q_EMIT k1->editingFinished();
        };
        if (c.enter) {
            QTest::keyClick(k1, Qt::Key_Return);
        } else {
            k1->clearFocus();
            Q_EMIT k1->editingFinished();  // whether or not the offscreen focus-out sent it
        }
        ui.dialogs.onRecord = nullptr;
        EXPECT_EQ(ui.dialogs.texts(), QStringList{QString::fromUtf16(c.said)});
        EXPECT_EQ(k1->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(q->series(1)->points().back().y(), before);
    }
    // A refused coefficient is no setting: the closing writes none.
    w.CloseAllChildren();
    QApplication::processEvents();
    EXPECT_FALSE(IniFile(projectIniPath()).valueExists(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K1")));
}

// The project's settings file gone while the window is open: its channel
// settings and placement have nowhere to go, and the close asks first.
TEST_F(GraphWindowsTest, QuickGraphsWithoutTheSettingsFileAskBeforeClosing) {
    MainWindow& w = startBuilt();
    w.command(cmd::QuickGraphs)->trigger();
    ASSERT_NE(child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph")), nullptr);
    const QString ini = projectIniPath();
    const QByteArray kept = test::readAll(ini);
    ASSERT_TRUE(QFile::rename(ini, ini + QStringLiteral(".away")));
    for (int answer : {id::Cancel, id::Ok}) {
        ui.dialogs.clear();
        ui.dialogs.queue(answer);
        w.CloseAllChildren();
        QApplication::processEvents();
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts().front().contains(QStringLiteral(u"файл настроек проекта не найден")))
            << ui.dialogs.texts().front().toStdString();
        EXPECT_EQ(child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph")) != nullptr, answer == id::Cancel);
    }
    EXPECT_FALSE(QFileInfo::exists(ini));
    ASSERT_TRUE(QFile::rename(ini + QStringLiteral(".away"), ini));
    EXPECT_EQ(test::readAll(ini), kept);
}

TEST_F(GraphWindowsTest, NaNSampleRefusesTheQuickGraphs) {
    qputenv("MOVRA_SIMFW_GRAF_NAN", "1");
    MainWindow& w = startBuilt();
    ui.dialogs.clear();
    w.command(cmd::QuickGraphs)->trigger();
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Неверные данные!")});
    EXPECT_EQ(child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph")), nullptr);
    EXPECT_FALSE(quickGraphState().QuickGraphStreams[0].present);
}

TEST_F(GraphWindowsTest, UserFunctionOnAChosenFileShowsThreeCharts) {
    MainWindow& w = startBuilt();
    // Four channels of 3 samples, interleaved 16-bit words: three-chart mode.
    const QString rec = demo.dir.filePath(QStringLiteral("rec_7.bin"));
    // Channel 1 runs 300..349, far from channel 0's 1..9.
    test::writeAll(rec, QByteArray::fromHex("01002c010300040005003601070008000900" "5d010b000c00"));
    ui.dialogs.clear();
    ui.dialogs.queue(rec);
    w.command(cmd::UserFunc2)->trigger();
    EXPECT_EQ(driveFileSelection().graphName, QStringLiteral("rec_7.bin"));
    auto* q = child<QuickGraphWindow>(QStringLiteral("Form_QuickGraph"));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(q->chartView(i)->isHidden()) << i;
    EXPECT_EQ(q->threeChartMessages(), 1);
    int shown = 0;
    for (const QString& t : ui.dialogs.texts())
        if (t == QStringLiteral(u"Не может быть больше трех график на форме одновременно!")) ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(q->series(0)->points().size(), 3);
    EXPECT_EQ(q->series(0)->points()[1].y(), 5.0);
    // Each chart on the range of its own channel.
    const auto valueAxis = [&](int i) { return qobject_cast<QValueAxis*>(q->chart(i)->axes(Qt::Vertical).value(0)); };
    const struct {
        int chart;
        double lo, hi;
    } ranges[] = {{0, 1 - 0.1, 9 + 0.9}, {1, 300 - 30, 349 + 34.9}, {2, 3 - 0.3, 11 + 1.1}};
    for (const auto& r : ranges) {
        QValueAxis* a = valueAxis(r.chart);
        ASSERT_NE(a, nullptr) << r.chart;
        EXPECT_NEAR(a->min(), r.lo, 1e-9) << r.chart;
        EXPECT_NEAR(a->max(), r.hi, 1e-9) << r.chart;
    }

    // Cancelling the file dialog changes nothing.
    ui.dialogs.clear();
    w.command(cmd::UserFunc2)->trigger();
    EXPECT_EQ(driveFileSelection().graphName, QStringLiteral("rec_7.bin"));
    for (const DialogRecord& r : ui.dialogs.records()) EXPECT_EQ(r.kind, QStringLiteral("openFileName"));
}

}  // namespace
}  // namespace movra
