// The quick-graph data: the copy of the plug-in's channels, the NaN check, the
// reduction of a time window to points, the window's wheel steps, the axis
// ranges, [Graf_CheckBoxes] and the drive-file read request.
#include <cstdio>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "core/project_file.h"
#include "compiler/plugin_loader.h"
#include "core/project_settings.h"
#include "link/drive_file_list.h"
#include "online/quick_graph_data.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/file_access.h"
#include "test_support.h"

namespace movra {
namespace {

// A plug-in record with its own sample buffers.
struct FakeRecord {
    TRIFaceGUI iface{};
    std::vector<double> buf[MOVRA_GRAF_CHANNELS];

    FakeRecord(std::uint32_t count, int channels) {
        iface.GrafCount = count;
        iface.GrafChannelCount = std::uint16_t(channels);
        iface.GrafPeriod = 0.001;
    }
    void fill(int c, const char* name, double base) {
        buf[c].resize(iface.GrafCount);
        for (std::uint32_t i = 0; i < iface.GrafCount; ++i) buf[c][i] = base + i;
        iface.GrafChannels[c].Data = buf[c].data();
        std::snprintf(iface.GrafChannels[c].Name, MOVRA_GRAF_NAME_SIZE, "%s", name);
    }
};

class QuickGraphDataTest : public ::testing::Test {
protected:
    void SetUp() override { resetQuickGraphState(); }
    void TearDown() override { resetQuickGraphState(); }
    QStringList texts() const { return ui.dialogs.texts(); }
    test::ScopedUi ui;
};

TEST_F(QuickGraphDataTest, ChannelsWithBuffersAreCopied) {
    FakeRecord r(50, 4);
    r.fill(0, "a", 0);
    r.fill(1, "b", 100);
    r.fill(3, "d", 300);
    ASSERT_TRUE(PrepareQuickGraphData(r.iface));
    const QuickGraphState& s = quickGraphState();
    EXPECT_EQ(s.QuickChannelCount, 3);
    EXPECT_TRUE(s.QuickGraphStreams[0].present);
    EXPECT_FALSE(s.QuickGraphStreams[2].present);
    EXPECT_EQ(s.QuickGraphStreams[3].samples.size(), 50u);
    EXPECT_EQ(s.QuickGraphStreams[3].samples[49], 349.0);
    EXPECT_EQ(s.names[1], QStringLiteral("b"));
    // The extra curves lie beyond the channel count: not copied.
    EXPECT_FALSE(s.QuickGraphStreams[20].present);
    EXPECT_TRUE(texts().isEmpty());
    // The copy is the program's own: the plug-in may change its buffers.
    r.buf[0][0] = -1;
    EXPECT_EQ(s.QuickGraphStreams[0].samples[0], 0.0);
}

TEST_F(QuickGraphDataTest, ExtraCurvesLeaveThePluginChannelsAlone) {
    FakeRecord r(10, 32);
    r.fill(0, "a", 0);
    r.fill(1, "b", 100);
    r.fill(30, "own", 3000);
    const double* own30 = r.iface.GrafChannels[30].Data;
    ASSERT_TRUE(PrepareQuickGraphData(r.iface));
    const QuickGraphState& s = quickGraphState();
    // Slot 20 was free: the copy of channel 0, named "good".
    EXPECT_TRUE(s.QuickGraphStreams[20].present);
    EXPECT_EQ(s.names[20], QStringLiteral("good"));
    EXPECT_EQ(s.QuickGraphStreams[20].samples[9], 9.0);
    // Slot 30 is the plug-in's own channel: it stays as it is.
    EXPECT_EQ(s.names[30], QStringLiteral("own"));
    EXPECT_EQ(s.QuickGraphStreams[30].samples[0], 3000.0);
    EXPECT_EQ(r.iface.GrafChannels[30].Data, own30);
    EXPECT_EQ(r.iface.GrafChannels[20].Data, nullptr);
    EXPECT_EQ(s.QuickChannelCount, 4);

    // Without channels 0 and 1 nothing is copied into 20 and 30.
    FakeRecord r2(10, 32);
    r2.fill(5, "e", 0);
    ASSERT_TRUE(PrepareQuickGraphData(r2.iface));
    EXPECT_FALSE(quickGraphState().QuickGraphStreams[20].present);
    EXPECT_FALSE(quickGraphState().QuickGraphStreams[30].present);
    EXPECT_EQ(quickGraphState().QuickChannelCount, 1);
}

TEST_F(QuickGraphDataTest, EmptyRecordsAreRefused) {
    const struct {
        std::uint32_t count;
        int channels;
        bool withData;
        const char16_t* message;
    } cases[] = {
        {0, 4, true, u"Отсутствуют данные для графиков!"},
        {100, 0, true, u"Отсутствуют данные для графиков!"},
        {100, 4, false, u"kolvPoint*sizeof(double) не совпадает!"},
    };
    for (const auto& c : cases) {
        ui.dialogs.clear();
        FakeRecord r(c.count, c.channels);
        if (c.withData) r.fill(0, "a", 0);
        EXPECT_FALSE(PrepareQuickGraphData(r.iface));
        ASSERT_EQ(texts().size(), 1);
        EXPECT_EQ(texts().front(), QString::fromUtf16(c.message));
        EXPECT_EQ(ui.dialogs.records().front().caption, mainCaption());
        EXPECT_EQ(ui.dialogs.records().front().flags & mb::IconMask, mb::IconError);
        EXPECT_EQ(quickGraphState().QuickChannelCount, 0);
    }
}

TEST_F(QuickGraphDataTest, ASingleNaNIsRefused) {
    FakeRecord r(1000, 3);
    r.fill(0, "a", 0);
    r.fill(2, "c", 0);
    ASSERT_TRUE(PrepareQuickGraphData(r.iface));
    EXPECT_TRUE(ValidateQuickGraphData());
    r.buf[2][999] = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(PrepareQuickGraphData(r.iface));
    EXPECT_FALSE(ValidateQuickGraphData());
    // Infinities are numbers to the check.
    r.buf[2][999] = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(PrepareQuickGraphData(r.iface));
    EXPECT_TRUE(ValidateQuickGraphData());
}

// ---------------------------------------------------------------------------
// The reduction: samples 0, 1, 2, ... so a group's minimum and maximum are its
// first and last sample numbers.

struct ReductionCase {
    const char* what;
    std::size_t samples;
    std::uint32_t width, pos;
    float coef;
    qsizetype points;
    QPointF first, second, last;  // x in steps of the sample time
};

TEST(QuickGraphReduction, WindowsAroundThreeThousandSamples) {
    const ReductionCase cases[] = {
        // Below 3000 samples every sample is a point.
        {"whole record of 2000", 2000, 2000, 1000, 1, 2000, {0, 0}, {1, 1}, {1999, 1999}},
        {"2999 samples", 5000, 2999, 2500, 1, 2999, {1000.5, 1001}, {1001.5, 1002}, {3998.5, 3999}},
        // 3000: groups of 3, minimum then maximum at the group's time.
        {"3000 samples", 3000, 3000, 1500, 1, 2000, {0, 0}, {0, 2}, {2997, 2999}},
        {"3001 samples from the start", 4000, 3001, 1000, 1, 2002, {0, 0}, {0, 2}, {3000, 3002}},
        // The centre minus half an odd width: the time keeps the half sample.
        {"odd width", 10000, 3001, 2000, 1, 2002, {499.5, 500}, {499.5, 502}, {3499.5, 3502}},
        {"100,000 samples", 100000, 100000, 50000, 1, 2000, {0, 0}, {0, 99}, {99900, 99999}},
        {"coefficient 2", 2000, 2000, 1000, 2, 2000, {0, 0}, {1, 2}, {1999, 3998}},
        // The window reaches past the record: the reads repeat its last sample.
        {"past the end", 5000, 3000, 3600, 1, 2000, {2100, 2100}, {2100, 2102}, {5097, 4999}},
        {"short record, small window", 50, 100, 50, 1, 100, {0, 0}, {1, 1}, {99, 49}},
    };
    const double step = 0.5;
    for (const ReductionCase& c : cases) {
        std::vector<double> data(c.samples);
        for (std::size_t i = 0; i < c.samples; ++i) data[i] = double(i);
        QList<QPointF> pts;
        loadChannelPoints(data.data(), data.size(), TimeWindow{c.pos, c.width}, step, c.coef, pts);
        ASSERT_EQ(pts.size(), c.points) << c.what;
        auto inSteps = [&](QPointF p) { return QPointF(p.x() / step, p.y()); };
        EXPECT_EQ(inSteps(pts[0]), c.first) << c.what;
        EXPECT_EQ(inSteps(pts[1]), c.second) << c.what;
        EXPECT_EQ(inSteps(pts.back()), c.last) << c.what;
    }
}

TEST(QuickGraphReduction, GroupEndingInsideTheRecordTakesItsLastSample) {
    // Groups of 3 over 2999..5001 of a 5000-sample record: the group 4998,
    // 4999, (4999) gives 4998 and 4999.
    std::vector<double> data(5000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = double(i);
    QList<QPointF> pts;
    loadChannelPoints(data.data(), data.size(), TimeWindow{3600, 3000}, 1.0, 1.0f, pts);
    bool found = false;
    for (qsizetype i = 0; i + 1 < pts.size(); i += 2)
        if (pts[i].x() == 4998.0) {
            EXPECT_EQ(pts[i].y(), 4998.0);
            EXPECT_EQ(pts[i + 1].y(), 4999.0);
            found = true;
        }
    EXPECT_TRUE(found);
    // A missing buffer gives a flat curve at 0.
    loadChannelPoints(nullptr, 0, TimeWindow{500, 1000}, 1.0, 1.0f, pts);
    ASSERT_EQ(pts.size(), 1000);
    EXPECT_EQ(pts.back().y(), 0.0);
}

TEST(QuickGraphWindowSteps, ZoomStopsAtItsLimitsAndScrollAtTheEdges) {
    const std::uint32_t kolv = 100000;
    TimeWindow w{kolv / 2, kolv};
    for (int i = 0; i < 100; ++i) zoomTimeWindow(w, -120, kolv);
    EXPECT_EQ(w.TimeWindowWidth, 100u);
    for (int i = 0; i < 100; ++i) zoomTimeWindow(w, 120, kolv);
    EXPECT_EQ(w.TimeWindowWidth, kolv);
    EXPECT_EQ(w.TimeWindowPos, kolv / 2);

    // 100,000 -> 80,000 around the centre.
    w = {50000, 100000};
    zoomTimeWindow(w, -120, kolv);
    EXPECT_EQ(w.TimeWindowWidth, 80000u);
    EXPECT_EQ(w.TimeWindowPos, 50000u);
    // Widening near the end: the right edge is clipped, the centre moves back.
    w = {95000, 10000};
    zoomTimeWindow(w, 120, kolv);
    EXPECT_EQ(w.TimeWindowWidth, 12000u);
    EXPECT_EQ(w.TimeWindowPos, 94500u);

    // At the start a non-negative delta does nothing; a negative one moves on.
    w = {500, 1000};
    scrollTimeWindow(w, 0, kolv);
    EXPECT_EQ(w.TimeWindowPos, 500u);
    scrollTimeWindow(w, 120, kolv);
    EXPECT_EQ(w.TimeWindowPos, 500u);
    scrollTimeWindow(w, -120, kolv);
    EXPECT_EQ(w.TimeWindowPos, 600u);
    scrollTimeWindow(w, 120, kolv);
    EXPECT_EQ(w.TimeWindowPos, 500u);
    // At the end a negative delta does nothing.
    w = {99500, 1000};
    scrollTimeWindow(w, -120, kolv);
    EXPECT_EQ(w.TimeWindowPos, 99500u);
    // A record shorter than 100 samples stays whole.
    w = {25, 50};
    zoomTimeWindow(w, -120, 50);
    EXPECT_EQ(w.TimeWindowWidth, 50u);
}

TEST(QuickGraphWindowSteps, MouseZoomRectangleBecomesTheWindow) {
    TimeWindow w{50000, 100000};
    zoomTimeWindowTo(w, 10.0, 20.0, 0.001, 100000);
    EXPECT_EQ(w.TimeWindowWidth, 10000u);
    EXPECT_EQ(w.TimeWindowPos, 15000u);
    // Beyond the record it is clipped.
    zoomTimeWindowTo(w, 95.0, 120.0, 0.001, 100000);
    EXPECT_EQ(w.TimeWindowWidth, 5000u);
    EXPECT_EQ(w.TimeWindowPos, 97500u);
}

TEST(QuickGraphAxes, ValueAndTimeRanges) {
    EXPECT_EQ(valueAxisRange(0, 0), (AxisRange{-10, 10}));
    EXPECT_EQ(valueAxisRange(5, -5), (AxisRange{-10, 10}));
    EXPECT_EQ(valueAxisRange(-5, 10), (AxisRange{-5.5, 11}));
    const AxisRange r = valueAxisRange(2, 2);
    EXPECT_DOUBLE_EQ(r.min, 1.8);
    EXPECT_DOUBLE_EQ(r.max, 2.2);

    AxisRange t{7, 7};
    EXPECT_TRUE(timeAxisRange(TimeWindow{1500, 1000}, 0.01, 19.99, t));
    EXPECT_DOUBLE_EQ(t.min, 10.0);
    EXPECT_DOUBLE_EQ(t.max, 19.99);
    t = {7, 7};
    EXPECT_FALSE(timeAxisRange(TimeWindow{1500, 1000}, 0.01, 5.0, t));
    EXPECT_EQ(t, (AxisRange{7, 7}));
}

TEST(QuickGraphAxes, ValueZoomStaysWithinTheCurves) {
    double lo = -50, hi = 80;
    zoomValueRange(lo, hi, 120, 100, -100);  // s = 5
    EXPECT_DOUBLE_EQ(hi, 85);
    EXPECT_DOUBLE_EQ(lo, -55);
    lo = -98, hi = 99;
    zoomValueRange(lo, hi, 120, 100, -100);
    EXPECT_DOUBLE_EQ(hi, 100);
    EXPECT_DOUBLE_EQ(lo, -100);
    lo = -3, hi = 3;
    zoomValueRange(lo, hi, -120, 100, -100);
    EXPECT_DOUBLE_EQ(hi, 1);   // at least 0.01 × M
    EXPECT_DOUBLE_EQ(lo, -1);  // at most 0.01 × m
}

// ---------------------------------------------------------------------------

class QuickGraphFiles : public ::testing::Test {
protected:
    void SetUp() override {
        resetQuickGraphState();
        resetProjectFileState();
        resetProjectSettings();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        ini = dir.filePath(QStringLiteral("p.ini"));
    }
    void TearDown() override {
        resetQuickGraphState();
        resetProjectFileState();
        resetProjectSettings();
    }
    QTemporaryDir dir;
    QString ini;
    test::ScopedUi ui;
};

// The quick-graph caption names the graph file only when there is one: no
// "<project>/.bin" for data without a file; the name as chosen or with ".bin".
TEST_F(QuickGraphFiles, CaptionNamesAnExistingGraphFileOnly) {
    driveFileSelection().graphName.clear();
    EXPECT_EQ(quickGraphCaption(), QStringLiteral(u"Быстрые графики"));
    driveFileSelection().graphName = QStringLiteral("F7");
    EXPECT_EQ(quickGraphCaption(), QStringLiteral(u"Быстрые графики"));  // no F7 nor F7.bin
    test::writeAll(dir.filePath(QStringLiteral("F7.bin")), QByteArray(8, '\0'));
    EXPECT_EQ(quickGraphCaption(),
              QStringLiteral(u"График файла: ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("F7.bin"))));
    driveFileSelection().graphName = QStringLiteral("F7.bin");
    EXPECT_EQ(quickGraphCaption(),
              QStringLiteral(u"График файла: ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("F7.bin"))));
    driveFileSelection().graphName.clear();
}

// Before the user function read a record the window says its curves are the
// library's samples, whatever graph file the settings name.
TEST_F(QuickGraphFiles, CurvesNotReadFromARecordAreCalledSamples) {
    test::writeAll(dir.filePath(QStringLiteral("F7.bin")), QByteArray(8, '\0'));
    driveFileSelection().graphName = QStringLiteral("F7");
    quickGraphState().recordRead = false;
    EXPECT_TRUE(quickGraphWindowCaption().startsWith(QStringLiteral(u"Быстрые графики: образцы библиотеки")));
    EXPECT_FALSE(quickGraphWindowCaption().contains(QStringLiteral("F7")));
    quickGraphState().recordRead = true;
    EXPECT_EQ(quickGraphWindowCaption(), quickGraphCaption());
    EXPECT_TRUE(quickGraphWindowCaption().startsWith(QStringLiteral(u"График файла: ")));
    driveFileSelection().graphName.clear();
}

TEST_F(QuickGraphFiles, GrafCheckBoxesRoundTrip) {
    QuickGraphSettings s;
    // No <project>.ini: nothing is written, defaults are read.
    EXPECT_FALSE(writeGrafCheckBoxes(ini, s));
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_EQ(readGrafCheckBoxes(ini).channels[5].coef, 1.0f);

    test::writeAll(ini, "[Nastr]\r\nIndexProj=1\r\n[Graf_CheckBoxes]\r\nK40=7\r\n[Other]\r\nA=1\r\n");
    // Nothing set by the user: nothing written.
    const QByteArray before = test::readAll(ini);
    ASSERT_TRUE(writeGrafCheckBoxes(ini, s));
    EXPECT_EQ(test::readAll(ini), before);
    s.channels[3].coef = 2.5f;
    s.channels[2].shown = false;
    s.channels[31].coef = 0.125f;
    s.cbIndex = 2;
    for (const QString& k : {quickCoefKey(3), quickShownKey(2), quickCoefKey(31), QStringLiteral("cbIndex")}) s.set(k);
    ASSERT_TRUE(writeGrafCheckBoxes(ini, s));
    const QuickGraphSettings back = readGrafCheckBoxes(ini);
    for (int c = 0; c < QuickGraphChannels; ++c) {
        EXPECT_EQ(back.channels[std::size_t(c)].coef, s.channels[std::size_t(c)].coef) << c;
        EXPECT_EQ(back.channels[std::size_t(c)].shown, s.channels[std::size_t(c)].shown) << c;
    }
    EXPECT_EQ(back.cbIndex, 2);
    const IniFile f(ini);
    // Only the values set go in; a key the window does not know stays, and
    // keys are written as the user's locale writes them.
    EXPECT_EQ(f.readString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K40"), {}), QStringLiteral("7"));
    EXPECT_FALSE(f.valueExists(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K0")));
    EXPECT_EQ(f.readString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("K3"), {}), QStringLiteral("2,5"));
    EXPECT_EQ(f.readString(QStringLiteral("Graf_CheckBoxes"), QStringLiteral("Ch2"), {}), QStringLiteral("0"));
    EXPECT_EQ(f.readString(QStringLiteral("Other"), QStringLiteral("A"), {}), QStringLiteral("1"));
    EXPECT_EQ(f.readString(QStringLiteral("Nastr"), QStringLiteral("IndexProj"), {}), QStringLiteral("1"));
}

TEST_F(QuickGraphFiles, DamagedSettingsAreNamedAndWrittenBackAsTheyStand) {
    // A coefficient beyond the range of a single (it would be infinity) or no
    // number, a check box other than 0 or 1, an index that is no number: each
    // named, the default shown, and the text left in the file by a save.
    test::writeAll(ini, "[Graf_CheckBoxes]\r\nK0=abc\r\nK1=2.5\r\nK2=-2\r\nK3=1e39\r\nK4=-0,5\r\nK5=3e38\r\n"
                        "Ch0=x\r\nCh1=0\r\nCh2=2\r\ncbIndex=3\r\n[Other]\r\nA=1\r\n");
    QuickGraphSettings s = readGrafCheckBoxes(ini);
    const struct { int c; float coef; bool shown; } channels[] = {
        {0, 1.0f, true}, {1, 2.5f, false}, {2, -2.0f, true}, {3, 1.0f, true}, {4, -0.5f, true}, {5, 3e38f, true}};
    for (const auto& e : channels) {
        EXPECT_EQ(s.channels[std::size_t(e.c)].coef, e.coef) << e.c;
        EXPECT_EQ(s.channels[std::size_t(e.c)].shown, e.shown) << e.c;
    }
    EXPECT_EQ(s.cbIndex, 3);
    const QStringList named = s.damage.messages();
    ASSERT_EQ(named.size(), 4) << named.join(QLatin1Char('\n')).toStdString();
    for (const char* place : {"[Graf_CheckBoxes] K0 = \"abc\"", "[Graf_CheckBoxes] K3 = \"1e39\"",
                              "[Graf_CheckBoxes] Ch0 = \"x\"", "[Graf_CheckBoxes] Ch2 = \"2\""})
        EXPECT_TRUE(named.join(QLatin1Char('\n')).contains(QString::fromUtf8(place))) << place;

    // The user sets channel 0's coefficient; the other damaged values stay.
    s.channels[0].coef = 4.0f;
    s.set(quickCoefKey(0));
    s.channels[1].shown = true;
    s.set(quickShownKey(1));
    ASSERT_TRUE(writeGrafCheckBoxes(ini, s));
    const IniFile f(ini);
    const struct { const char* key; const char* text; } written[] = {
        {"K0", "4"}, {"K3", "1e39"}, {"Ch0", "x"}, {"Ch1", "1"}, {"Ch2", "2"}, {"K1", "2.5"}, {"cbIndex", "3"}};
    for (const auto& w : written)
        EXPECT_EQ(f.readString(QStringLiteral("Graf_CheckBoxes"), QString::fromLatin1(w.key), {}), QString::fromLatin1(w.text))
            << w.key;
    EXPECT_EQ(f.readString(QStringLiteral("Other"), QStringLiteral("A"), {}), QStringLiteral("1"));
    float k = 0;
    EXPECT_FALSE(parseCoefficient(QStringLiteral("1e39"), k));
}

TEST_F(QuickGraphFiles, ReadRequestFromTheCurrentEntry) {
    // "CurrIndexFile" 0: empty name and zero numbers.
    test::writeAll(ini, "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=0\r\n"
                        "[FileData0]\r\nNameFileForWrite=osc_3\r\nKolWord=100\r\nNumFile=7\r\nYesFileIndex=1\r\n"
                        "[FileData1]\r\nNameFileForWrite=osc_3\r\nKolWord=200\r\nNumFile=9\r\nYesFileIndex=1\r\n");
    GraphFileReadRequest r = prepareGraphFileRead();
    EXPECT_EQ(r.fileName, QString());
    EXPECT_EQ(r.numFile, 0u);
    EXPECT_EQ(r.kolWord, 0u);
    EXPECT_FALSE(r.yesFileIndex);

    // Entry 1 with indexing: osc.bin and osc_0.bin exist, so osc_1.
    test::writeAll(ini, "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=1\r\n"
                        "[FileData0]\r\nNameFileForWrite=x\r\n"
                        "[FileData1]\r\nNameFileForWrite=osc_3\r\nKolWord=200\r\nNumFile=9\r\nYesFileIndex=1\r\n");
    test::writeAll(dir.filePath(QStringLiteral("osc.bin")), "x");
    test::writeAll(dir.filePath(QStringLiteral("osc_0.bin")), "x");
    r = prepareGraphFileRead();
    EXPECT_EQ(r.fileName, QStringLiteral("osc_1"));
    EXPECT_EQ(r.numFile, 9u);
    EXPECT_EQ(r.kolWord, 200u);
    EXPECT_TRUE(r.yesFileIndex);
    EXPECT_EQ(driveFileSelection().graphName, QStringLiteral("osc_3"));

    // Without indexing the name is proposed as it is; an index past the list is none.
    test::writeAll(ini, "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=1\r\n[FileData0]\r\n"
                        "[FileData1]\r\nNameFileForWrite=osc_3\r\n");
    EXPECT_EQ(prepareGraphFileRead().fileName, QStringLiteral("osc_3"));
    test::writeAll(ini, "[FileData]\r\nCountNumFile=1\r\nCurrIndexFile=5\r\n[FileData0]\r\nNameFileForWrite=a\r\n");
    EXPECT_EQ(prepareGraphFileRead().fileName, QString());
}

TEST_F(QuickGraphFiles, UserFunctionWithoutPluginIsReported) {
    driveFileSelection().graphName = QStringLiteral("osc");
    test::writeAll(dir.filePath(QStringLiteral("osc.bin")), "0123");
    EXPECT_FALSE(sbIndFuncClick());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Функция IFaceGUI.IndividualFunc не проинициализирована!")});
    // A cancelled file dialog changes nothing.
    driveFileSelection().graphName = QStringLiteral("old");
    ui.dialogs.clear();
    EXPECT_FALSE(runIndividualFuncOnFile(QString()));
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(driveFileSelection().graphName, QStringLiteral("old"));
}

// The graph file name of [FileData<n>] reaches the plug-in's user function
// only as a file of the project folder.
QStringList userFunctionPaths;
std::int32_t recordUserFunctionPath(const char* path) {
    userFunctionPaths.append(QFile::decodeName(path));
    return 0;
}

// A plug-in record whose user function records the paths it gets, loaded
// while the object lives.
struct RecordingPlugin {
    RecordingPlugin() {
        rec.IndividualFunc = &recordUserFunctionPath;
        pluginState().IFaceGUI = &rec;
    }
    ~RecordingPlugin() { pluginState().IFaceGUI = nullptr; }
    TRIFaceGUI rec{};
};

TRIFaceGUI* failingRecord = nullptr;
std::int32_t failWithReason(const char*) {
    std::snprintf(failingRecord->ErrorText, sizeof failingRecord->ErrorText, "%s", "Файл записи пуст: x.bin");
    return 1;
}
std::int32_t failSilently(const char*) { return 1; }

TEST_F(QuickGraphFiles, AFailedUserFunctionShowsItsOwnReason) {
    TRIFaceGUI rec{};
    failingRecord = &rec;
    pluginState().IFaceGUI = &rec;
    struct Unload {
        ~Unload() { pluginState().IFaceGUI = nullptr; }
    } unload;
    const QString head = QStringLiteral(u"Ошибка вызова функции IFaceGUI.IndividualFunc!");
    rec.IndividualFunc = &failWithReason;
    EXPECT_FALSE(runIndividualFuncOnFile(dir.filePath(QStringLiteral("x.bin"))));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{head + QStringLiteral(u"\nФайл записи пуст: x.bin")});
    // A text left from an earlier failure is not taken for this one's reason.
    ui.dialogs.clear();
    rec.IndividualFunc = &failSilently;
    EXPECT_FALSE(runIndividualFuncOnFile(dir.filePath(QStringLiteral("x.bin"))));
    EXPECT_EQ(ui.dialogs.texts(), QStringList{head});
}

TEST_F(QuickGraphFiles, UserFunctionGetsOnlyPlainGraphFileNames) {
    const RecordingPlugin plugin;
    const struct {
        const char* name;
        bool called;
    } cases[] = {{"osc_3", true}, {"x..y", true}, {"../../x", false}, {"..", false}, {"sub/x", false},
                 {"/tmp/x", false}, {"..\\x", false}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        test::writeAll(ini, "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=1\r\n[FileData0]\r\n"
                            "[FileData1]\r\nNameFileForWrite=" + QByteArray(c.name) + "\r\n");
        prepareGraphFileRead();
        ASSERT_EQ(driveFileSelection().graphName, name);
        if (c.called) test::writeAll(dir.filePath(name + QStringLiteral(".bin")), "0123");
        userFunctionPaths.clear();
        ui.dialogs.clear();
        EXPECT_EQ(sbIndFuncClick(), c.called) << c.name;
        if (c.called) {
            EXPECT_EQ(userFunctionPaths, QStringList{dir.filePath(name + QStringLiteral(".bin"))}) << c.name;
            EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(userFunctionPaths.isEmpty()) << c.name;
            EXPECT_EQ(ui.dialogs.texts(), QStringList{refusedFileNameText(name)}) << c.name;
        }
    }
}

// Without a graph file (none chosen, or not there) the library is not
// called: the message names no function of it and no nameless ".bin", but
// the file and what to do.
TEST_F(QuickGraphFiles, UserFunctionWithoutAFileSaysWhatToDo) {
    const RecordingPlugin plugin;
    const QString how = QStringLiteral(u"прочитайте его из привода («Прочитать файл из привода») или выберите "
                                       u"(«Вызов пользовательской функции с выбором файла»).");
    driveFileSelection().graphName.clear();
    userFunctionPaths.clear();
    EXPECT_FALSE(sbIndFuncClick());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Файл записи не задан: ") + how});
    driveFileSelection().graphName = QStringLiteral("osc_3");
    ui.dialogs.clear();
    EXPECT_FALSE(sbIndFuncClick());
    EXPECT_EQ(ui.dialogs.texts(),
              QStringList{QStringLiteral(u"Файл записи %1 не найден: ").arg(dir.filePath(QStringLiteral("osc_3.bin"))) + how});
    EXPECT_TRUE(userFunctionPaths.isEmpty());
}

// The plug-in opens the graph file itself: a link or a FIFO at the name
// never reaches it (it would read through the link, or wait on the FIFO);
// the user is told what stands there.
TEST_F(QuickGraphFiles, UserFunctionGetsNoLinkAndNoFifo) {
    const RecordingPlugin plugin;
    test::writeAll(dir.filePath(QStringLiteral("elsewhere.dat")), "0123");
    const QString bin = dir.filePath(QStringLiteral("osc_3.bin"));
    test::writeAll(ini, "[FileData]\r\nCountNumFile=2\r\nCurrIndexFile=1\r\n[FileData0]\r\n"
                        "[FileData1]\r\nNameFileForWrite=osc_3\r\n");
    for (bool asFifo : {false, true}) {
        SCOPED_TRACE(asFifo ? "FIFO" : "link");
        QFile::remove(bin);
        if (asFifo) ASSERT_EQ(::mkfifo(QFile::encodeName(bin).constData(), 0644), 0);
        else ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.dat")), bin));
        prepareGraphFileRead();
        userFunctionPaths.clear();
        ui.dialogs.clear();
        EXPECT_FALSE(sbIndFuncClick());
        EXPECT_FALSE(runIndividualFuncOnFile(bin));
        EXPECT_TRUE(userFunctionPaths.isEmpty());
        ASSERT_EQ(ui.dialogs.texts().size(), 2);
        for (const QString& t : ui.dialogs.texts())
            EXPECT_EQ(t, notReadableMessage(bin, asFifo ? PathKind::Fifo : PathKind::SymLink));
    }
}

}  // namespace
}  // namespace movra
