// The parameter-system window offscreen: column widths read from and written
// to <project>.ini (read back by Python's configparser as the CP1251 INI it
// is), the tool bar by the project settings, the value view, the refresh
// message and the header row that grows with its titles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "compiler/derived_tables.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "core/value_format.h"
#include "core/build_state.h"
#include "params/param_grid_model.h"
#include "params/ui/column_fit.h"
#include "params/ui/param_grid_window.h"
#include "platform/main_sink.h"
#include "platform/workstation.h"
#include "test_support.h"

namespace movra {
namespace {

class ParamGridWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        model().reset();
        resetDerivedTables();
        setWorkstation(Workstation::pinned());
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("proj.pjk"));
        test::writeAll(projectFileState().ProjectPath, "proj.net\r\n");
        for (int i = 0; i < 5; ++i) {
            TParam p;
            p.Name = QStringLiteral("P%1").arg(i);
            p.Kind = QStringLiteral("UST_INT");
            p.FLGPRM = 3;
            model().TblParam.push_back(p);
        }
        model().TblParamRes = model().TblParam;
    }
    void TearDown() override {
        model().reset();
        resetDerivedTables();
        resetProjectSession();
    }
    QString ini() const { return dir.filePath(QStringLiteral("proj.ini")); }
    QString stateIni() const { return dir.filePath(QStringLiteral("proj.pjk.windowstate")); }
    void writeIni(const QByteArray& bytes) { test::writeAll(ini(), bytes); }

    // Shows a window and lets its first paint run.
    ParamGridWindow* show() {
        auto* w = new ParamGridWindow;
        w->resize(1200, 500);
        w->show();
        QApplication::processEvents();
        w->grid()->viewport()->repaint();
        QApplication::processEvents();
        return w;
    }

    QTemporaryDir dir;
    test::ScopedUi ui;
};

TEST_F(ParamGridWindowTest, WidthsWrittenAtCloseReadBackByConfigparser) {
    const QString python = test::python3Path();
    if (python.isEmpty()) GTEST_SKIP() << "python3 missing";
    // One functional version: 31 columns. A Cyrillic value elsewhere keeps the
    // file CP1251 as the program writes it.
    const QByteArray settings = "[Nastr]\r\nName=\xcf\xf0\xee\xe5\xea\xf2\r\n[Form6ColWidths]\r\n0=40\r\nx=oops\r\n2=90\r\n";
    writeIni(settings);
    ParamGridWindow* w = show();
    EXPECT_EQ(w->grid()->columnWidth(0), 40);
    // Column 1 has no key of its own (`x` is no column): the designed 70 pixels, or what the head needs.
    const int w1 = w->grid()->columnWidth(1);
    EXPECT_GE(w1, 70);
    EXPECT_EQ(w->grid()->columnWidth(2), 90);
    EXPECT_EQ(w->grid()->columnWidth(3), 0);   // only with VerForPelta
    EXPECT_EQ(w->grid()->columnWidth(27), 0);  // extra flags and register address only with VerForZuro07
    EXPECT_EQ(w->grid()->columnWidth(28), 0);
    const int w30 = w->grid()->columnWidth(30);
    EXPECT_GE(w30, 70);
    w->grid()->setColumnWidth(5, 123);
    w->close();

    QProcess py;
    py.start(python, {QStringLiteral("-c"), QStringLiteral(
                                                "import configparser,sys\n"
                                                "c=configparser.ConfigParser()\n"
                                                "c.read(sys.argv[1],encoding='cp1251')\n"
                                                "s=c['Form6ColWidths']\n"
                                                "print(len(s),s['0'],s['1'],s['3'],s['5'],s['30'])\n"),
                     stateIni()});
    ASSERT_TRUE(py.waitForFinished(10000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString() << test::readAll(stateIni()).toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral(u"31 40 %1 0 123 %2").arg(w1).arg(w30));
    // The widths went to the window-state file: the settings file, which
    // the build reads, keeps its bytes (the old widths and `x` with them).
    EXPECT_EQ(test::readAll(ini()), settings);
}

// Widths stored while the values were shorter (another date format, fewer
// parameters) are widened at opening where they now cut a value, in every
// row; wider ones, hidden ones and the free texts keep the user's width.
TEST_F(ParamGridWindowTest, StoredWidthsThatCutAValueAreWidenedNeverNarrowed) {
    auto& t = model().TblParam;
    for (int i = 0; i < 200; ++i) {
        TParam p;
        p.Name = QStringLiteral("UST%1").arg(i);
        p.Kind = QStringLiteral("UST_INT");
        p.FullName = QStringLiteral(u"Очень длинное наименование уставки");
        p.OFSHLP = QStringLiteral(u"Очень длинная подсказка к уставке");
        p.FLGPRM = int16Frmt;
        t.push_back(p);
    }
    // Far below the rows a fresh column is fitted to: a date and time.
    TParam date;
    date.Name = QStringLiteral("UST_DATE");
    date.Kind = QStringLiteral("UST_4BYTE");
    date.FLGPRM = UTimeFrmt;
    date.LOWLIM = 0x5E00;
    t.push_back(date);
    TParam second = date;
    second.FLGPRM = sec2Frmt;
    second.LOWLIM = 0x6400;
    t.push_back(second);
    model().TblParamRes = t;
    writeIni("[Form6ColWidths]\r\n0=40\r\n1=20\r\n2=20\r\n3=0\r\n4=30\r\n5=400\r\n6=0\r\n7=70\r\n8=70\r\n"
             "9=70\r\n10=70\r\n11=70\r\n12=70\r\n13=70\r\n14=70\r\n15=70\r\n16=20\r\n");
    ParamGridWindow* w = show();
    const QFontMetrics fm = w->grid()->fontMetrics();
    const int dateRow = int(t.size()) - 2;
    const QString dateText = w->gridModel()->cellText(dateRow, PgMin);
    ASSERT_GT(dateText.size(), 10) << dateText.toStdString();
    EXPECT_GE(w->grid()->columnWidth(PgMin), fm.horizontalAdvance(dateText) + 8);
    EXPECT_GE(w->grid()->columnWidth(PgName), fm.horizontalAdvance(QStringLiteral("UST_DATE")) + 8);
    EXPECT_EQ(w->grid()->columnWidth(PgMax), 400);
    EXPECT_EQ(w->grid()->columnWidth(PgUnit), 0);
    EXPECT_EQ(w->grid()->columnWidth(PgFullName), 20);
    EXPECT_EQ(w->grid()->columnWidth(PgHelp), 20);
    w->close();
}

TEST_F(ParamGridWindowTest, WithoutProjectIniHeaderWidthsAndNothingWritten) {
    derivedTables().CountVer = 3;
    model().ProjectNastr.VerForPelta = 1;
    ParamGridWindow* w = show();
    ASSERT_EQ(w->grid()->model()->columnCount(), 32);
    for (int c : {0, 2, 3, 31}) EXPECT_GE(w->grid()->columnWidth(c), w->headerTextWidth(c)) << c;
    w->close();
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(ParamGridWindowTest, ExistingIniWithoutTheSectionGivesDesignedWidths) {
    writeIni("[Nastr]\r\nYesAddAttr=1\r\n");
    model().ProjectNastr.VerForZuro07 = 1;
    model().ProjectNastr.VerForPelta = 1;
    ParamGridWindow* w = show();
    // 70 pixels, or wider where a head's longest word or a value needs it:
    // no head is cut at both ends and no value of the rows shown is cut.
    const QFontMetrics fm = w->grid()->fontMetrics();
    for (int c = 0; c < 31; ++c) {
        if (c == 26) {
            EXPECT_EQ(w->grid()->columnWidth(c), 0);
            continue;
        }
        const int width = w->grid()->columnWidth(c);
        EXPECT_GE(width, 70) << c;
        EXPECT_GE(width, headTextNeed(fm, paramGridHeaders()[c], true) + 6) << c;
        for (int r = 0; r < w->grid()->model()->rowCount(); ++r)
            EXPECT_GE(width, fm.horizontalAdvance(w->gridModel()->cellText(r, c)) + 8) << c << " " << r;
    }
    w->close();
}

TEST_F(ParamGridWindowTest, ToolBarFollowsTheProjectSettingsAndTheView) {
    model().BaseViewMode = BaseViewPercent;
    {
        ParamGridWindow* w = show();
        EXPECT_FALSE(w->addAttrButton()->isVisible());
        EXPECT_FALSE(w->extraFlagsButton()->isEnabled());
        EXPECT_TRUE(w->viewButton(1)->isChecked());
        EXPECT_FALSE(w->roundButton()->isEnabled());
        EXPECT_FALSE(w->progressBar()->isVisible());
        EXPECT_FALSE(w->counterLabel()->isVisible());
        w->viewButton(0)->click();
        EXPECT_EQ(model().BaseViewMode, BaseViewByBase);
        EXPECT_TRUE(w->roundButton()->isEnabled());
        w->viewButton(2)->click();
        EXPECT_EQ(model().BaseViewMode, BaseViewRaw);
        EXPECT_FALSE(w->roundButton()->isEnabled());
        w->close();
    }
    model().ProjectNastr.YesAddAttr = 1;
    model().ProjectNastr.VerForZuro07 = 1;
    ParamGridWindow* w = show();
    EXPECT_TRUE(w->viewButton(2)->isChecked());  // a window opened later starts with the global view
    EXPECT_TRUE(w->addAttrButton()->isVisible());
    EXPECT_TRUE(w->extraFlagsButton()->isEnabled());
    w->close();
}

TEST_F(ParamGridWindowTest, RefreshMessageShowsTheLiveTableAndSelectionMarksTheRow) {
    ParamGridWindow* w = show();
    EXPECT_EQ(w->grid()->model()->rowCount(), 5);
    TParam p;
    p.Name = QStringLiteral("NEW");
    model().TblParam.push_back(p);
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_EQ(w->grid()->model()->rowCount(), 6);
    EXPECT_EQ(w->gridModel()->cellText(5, PgName), QStringLiteral("NEW"));

    w->grid()->setCurrentIndex(w->gridModel()->index(2, 4));
    EXPECT_TRUE(test::waitUntil([&] { return w->gridModel()->cellMark(2, PgAddress) == CellMark::CurrentRow; }));
    EXPECT_EQ(w->gridModel()->cellMark(1, PgAddress), CellMark::None);

    int row = -1, column = -1;
    QObject::connect(w, &ParamGridWindow::editRequested, [&](int r, int c) { row = r, column = c; });
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 4);
    EXPECT_TRUE(w->cellRectInWindow(2, 4).isValid());
    w->close();
}

// Before a build the table is empty: the window says why and what to do; a
// build that fills it takes the hint away, and a built project with no
// parameter says so instead.
TEST_F(ParamGridWindowTest, AnEmptyTableSaysWhyOverTheGrid) {
    const auto stash = model().TblParam;
    model().TblParam.clear();
    mainState().ProjectBuilt = 0;
    ParamGridWindow* w = show();
    ASSERT_NE(w->emptyHint(), nullptr);
    EXPECT_TRUE(w->emptyHint()->isVisible());
    EXPECT_TRUE(w->emptyHint()->text().startsWith(QStringLiteral(u"Проект не откомпилирован!!!!")));
    EXPECT_TRUE(w->emptyHint()->text().contains(QStringLiteral(u"«Собрать все» (Ctrl+R)")));
    EXPECT_TRUE(w->grid()->viewport()->rect().contains(w->emptyHint()->geometry()));
    EXPECT_GT(w->emptyHint()->width(), 0);
    // A build of this session refused before making a table: the hint says
    // the build failed, not that none was made.
    buildState().LastBuildFailed = true;
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_TRUE(w->emptyHint()->text().startsWith(QStringLiteral(u"Последняя сборка проекта не удалась: причина — в "
                                                                 u"сообщении сборки и в журнале сборки.")))
        << w->emptyHint()->text().toStdString();
    buildState().LastBuildFailed = false;

    model().TblParam = stash;
    mainState().ProjectBuilt = 1;
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_EQ(w->grid()->model()->rowCount(), 5);
    EXPECT_FALSE(w->emptyHint()->isVisible());

    model().TblParam.clear();
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_TRUE(w->emptyHint()->isVisible());
    EXPECT_EQ(w->emptyHint()->text(), QStringLiteral(u"В проекте нет параметров."));
    mainState().ProjectBuilt = 0;
    w->close();
}

// After a failed build the table stays readable, and a note above it says
// whose table it is: the last successful build's, or the failed build's own
// when that build failed after making it.
TEST_F(ParamGridWindowTest, AFailedBuildsTableSaysWhoseItIs) {
    BuildState& b = buildState();
    b.ParamTablesMade = b.ParamTableOfLastBuild = 3;
    mainState().ProjectBuilt = 1;
    ParamGridWindow* w = show();
    ASSERT_NE(w->staleNote(), nullptr);
    EXPECT_FALSE(w->staleNote()->isVisible());

    mainState().ProjectBuilt = 0;  // the next build failed before its parameter stage
    b.LastBuildFailed = true;
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_TRUE(w->staleNote()->isVisible());
    EXPECT_TRUE(w->staleNote()->text().startsWith(
        QStringLiteral(u"Последняя сборка проекта не удалась: таблица — из последней успешной сборки.")));
    EXPECT_FALSE(w->emptyHint()->isVisible());
    EXPECT_EQ(w->grid()->model()->rowCount(), 5);
    EXPECT_GE(w->grid()->geometry().top(), w->staleNote()->geometry().bottom());

    b.ParamTablesMade = 4;  // it failed after making a table of its own
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_TRUE(w->staleNote()->text().contains(QStringLiteral(u"таблица — из этой сборки, её файлы не записаны")));

    EXPECT_TRUE(w->staleNote()->text().contains(QStringLiteral(u"Таблица только для просмотра")));

    // A build that succeeds clears it as soon as its files are written: the
    // windows it brings back come before the project counts as built.
    b.ParamTableOfLastBuild = 4;
    b.LastBuildFailed = false;
    w->shellMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_FALSE(w->staleNote()->isVisible());
    mainState().ProjectBuilt = 0;
    b.ParamTablesMade = b.ParamTableOfLastBuild = 0;
    w->close();
}

TEST_F(ParamGridWindowTest, HeaderRowGrowsWithWrappedTitlesAndNeverShrinks) {
    ParamGridWindow* w = show();
    const int oneLine = w->header()->height();
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c) w->grid()->setColumnWidth(c, 30);
    w->grid()->viewport()->repaint();
    w->header()->repaint();
    QApplication::processEvents();
    const int wrapped = w->header()->height();
    EXPECT_GT(wrapped, oneLine);
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c) w->grid()->setColumnWidth(c, 400);
    w->header()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(w->header()->height(), wrapped);
    w->close();
}

}  // namespace
}  // namespace movra
