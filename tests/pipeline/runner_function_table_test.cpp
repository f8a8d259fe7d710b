// The function-table runner on the demo project's blocks in the simulated
// firmware: one step, the whole table with and without a stop index, N passes
// on the runner thread, and the failures that stop a run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <vector>

#include "online/runner_function_table.h"
#include "runner_demo_project.h"

namespace movra {
namespace {

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFunctionRunner();
        for (const char* v : kSwitches) qunsetenv(v);
        ASSERT_TRUE(demo.build()) << texts().join(QLatin1Char('|')).toStdString();
        ui.dialogs.clear();
        ui.sink.clear();
        setCycleState(0, 0);
        length = functionTableLength();
        ASSERT_GE(length, 6);
    }
    void TearDown() override {
        resetFunctionRunner();
        for (const char* v : kSwitches) qunsetenv(v);
    }
    QStringList texts() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
        return out;
    }
    int refreshes() const {
        int n = 0;
        for (const auto& m : ui.sink.messages()) n += m.msg == WM_RefreshDebug && m.sent;
        return n;
    }
    int indexOf(const QString& proto) const {
        for (int i = 0; i < length; ++i)
            if (functionTableBlock(i).originalName == proto) return i;
        return -1;
    }

    static constexpr const char* kSwitches[] = {"MOVRA_SIMFW_NULL_RESULT", "MOVRA_SIMFW_BAD_RESULT",
                                                "MOVRA_SIMFW_CALL_FAIL"};
    test::ScopedUi ui;
    test::DemoProject demo;
    int length = 0;
};

TEST_F(RunnerTest, OneStepAdvancesAndWrapsAtTheTablesEnd) {
    std::vector<RunnerStepInfo> seen;
    addRunnerStepObserver([&](const RunnerStepInfo& s) { seen.push_back(s); });
    ASSERT_TRUE(RunOneFunction()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CycleStep(), 1);
    EXPECT_EQ(CycleCount(), 0);
    setCycleState(length - 1, 4);
    ASSERT_TRUE(RunOneFunction());
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_EQ(CycleCount(), 5);
    EXPECT_EQ(refreshes(), 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].cycleStep, 1);
    EXPECT_EQ(seen[1].cycleStep, 0);
    EXPECT_EQ(seen[1].cycleCount, 5);
    EXPECT_FALSE(seen[1].onRunnerThread);
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(RunnerTest, WholeTableChecksEveryReturnedBlockAddress) {
    int shown = 0;
    std::vector<int> sampled;
    const int observer = addRunnerStepObserver([&](const RunnerStepInfo& i) { sampled.push_back(i.cycleStep); });
    // Every block of the image returns the address of the next one: no message.
    EXPECT_TRUE(RunFunctionTable(-1, [&] { ++shown; }));
    removeRunnerStepObserver(observer);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_EQ(CycleCount(), 1);
    EXPECT_EQ(shown, 1);
    // The observers sample before each block and at the end; the windows are
    // painted once, at the end.
    ASSERT_EQ(int(sampled.size()), length + 1);
    for (int i = 0; i < length; ++i) EXPECT_EQ(sampled[std::size_t(i)], i);
    EXPECT_EQ(sampled.back(), 0);
    EXPECT_EQ(refreshes(), 1);

    // Stop before block 5.
    ui.sink.clear();
    EXPECT_TRUE(RunFunctionTable(5));
    EXPECT_EQ(CycleStep(), 5);
    EXPECT_EQ(CycleCount(), 1);
    EXPECT_EQ(refreshes(), 1);
    // From the stop row the next run goes on to the end.
    EXPECT_TRUE(RunFunctionTable(5));
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_EQ(CycleCount(), 2);
}

TEST_F(RunnerTest, AWrongReturnAddressStopsTheTableBeforeTheNextBlock) {
    const int ton = indexOf(QStringLiteral("TON"));
    ASSERT_GE(ton, 0);
    ASSERT_LT(ton, length - 1);  // the last block's result is never compared
    qputenv("MOVRA_SIMFW_BAD_RESULT", "TON");
    EXPECT_FALSE(RunFunctionTable(-1));
    EXPECT_EQ(texts(), QStringList{QStringLiteral(u"Ошибка микропрограммы: не правильно определен код возврата функции!")});
    EXPECT_EQ(CycleStep(), ton + 1);
    EXPECT_EQ(CycleCount(), 0);
}

TEST_F(RunnerTest, ANullResultStopsEveryRunOnTheFailingBlock) {
    const int ton = indexOf(QStringLiteral("TON"));
    ASSERT_GE(ton, 0);
    qputenv("MOVRA_SIMFW_NULL_RESULT", "TON");
    const QString nullText = QStringLiteral(u"Ошибка микропрограммы: код возврата функции TON равен NULL!");
    EXPECT_FALSE(RunFunctionTable(-1));
    EXPECT_EQ(CycleStep(), ton);
    EXPECT_EQ(texts(), QStringList{nullText});
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Ошибка"));

    ui.dialogs.clear();
    EXPECT_FALSE(RunOneFunction());
    EXPECT_EQ(CycleStep(), ton);  // the next step runs it again
    EXPECT_EQ(texts(), QStringList{nullText});

    ui.dialogs.clear();
    ASSERT_TRUE(StartThreadCycleFun(3, -1));
    WaitThreadCycleFun();
    EXPECT_EQ(CycleStep(), ton);
    EXPECT_EQ(CycleCount(), 0);
    EXPECT_EQ(texts(), QStringList{nullText});
}

TEST_F(RunnerTest, ThreadRunsPassesAndStopsAtTheStopIndex) {
    std::atomic<int> observed{0}, onThread{0};
    addRunnerStepObserver([&](const RunnerStepInfo& s) {
        ++observed;
        onThread += s.onRunnerThread;
    });
    bool ended = false;
    ASSERT_TRUE(StartThreadCycleFun(3, -1, [&] { ended = true; }));
    EXPECT_FALSE(StartThreadCycleFun(1, -1));  // one runner at a time
    WaitThreadCycleFun();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(functionRunnerRegistered());
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_EQ(CycleCount(), 3);
    EXPECT_EQ(refreshes(), 4);  // one per pass and one at the end
    EXPECT_EQ(observed, 4);
    EXPECT_EQ(onThread, 4);

    ui.sink.clear();
    ASSERT_TRUE(StartThreadCycleFun(5, 2));
    WaitThreadCycleFun();
    EXPECT_EQ(CycleStep(), 2);
    EXPECT_EQ(CycleCount(), 3);
    EXPECT_EQ(refreshes(), 1);

    // No passes: one refresh and nothing run.
    ui.sink.clear();
    ASSERT_TRUE(StartThreadCycleFun(0, -1));
    WaitThreadCycleFun();
    EXPECT_EQ(CycleStep(), 2);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(RunnerTest, StopRequestEndsALongRunAtABlockBoundary) {
    functionRunnerSettings().passPauseMs = 1;
    ASSERT_TRUE(StartThreadCycleFun(1000000000, -1));
    // The runner hands every refresh to the main thread: it is served meanwhile.
    while (CycleCount() < 2) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    StopThreadCycleFun();
    EXPECT_FALSE(functionRunnerRegistered());
    const int step = CycleStep(), count = CycleCount();
    EXPECT_GE(count, 2);
    EXPECT_LT(count, 1000000000);
    // Nothing runs after the stop.
    QThread::msleep(20);
    EXPECT_EQ(CycleStep(), step);
    EXPECT_EQ(CycleCount(), count);
}

TEST_F(RunnerTest, FailingBlockOrMissingInitStopsWithTheLoadersMessage) {
    setCycleState(2, 0);
    qputenv("MOVRA_SIMFW_CALL_FAIL", "empty");
    ASSERT_TRUE(StartThreadCycleFun(2, -1));
    WaitThreadCycleFun();
    EXPECT_EQ(CycleStep(), 2);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral(u"Ошибка функции - "))) << texts()[0].toStdString();
    EXPECT_EQ(refreshes(), 1);
    qunsetenv("MOVRA_SIMFW_CALL_FAIL");

    ui.dialogs.clear();
    pluginState().DllInitOK = 0;
    EXPECT_FALSE(RunOneFunction());
    EXPECT_FALSE(RunFunctionTable(-1));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral(u"Память не проинициализирована!"),
                                    QStringLiteral(u"Память не проинициализирована!")}));
    // The reset initialises the plug-in again and starts the counters from 0.
    ResetMicroProg();
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_TRUE(RunOneFunction());
}

}  // namespace
}  // namespace movra
