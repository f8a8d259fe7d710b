// The Base ID synchronisation window offscreen: registration, the grids as
// views with their colours, the filters, the timer, the commands through the
// buttons and the save on closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/ui/shell_window.h"
#include "params/ui/base_id_commands_ui.h"
#include "params/ui/base_id_window.h"
#include "params/ui/column_fit.h"
#include "test_support.h"

namespace movra::test {
namespace {

TBaseIDParam E(std::int32_t id, const QString& name) {
    TBaseIDParam e;
    e.ID = id;
    e.Name = name;
    e.Flags = 3;
    e.Max = 100;
    e.VariantMask = 2;
    return e;
}

class BaseIDWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSession();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
        auto& n = model().ProjectNastr;
        n.IndexProj = 1;
        n.YesBaseID = 1;
        n.LengthName = 16;
        const std::vector<TBaseIDParam> net = {E(1, QStringLiteral("a")), E(2, QStringLiteral("b")),
                                               E(0, QStringLiteral("c"))};
        baseID().BaseIDNet = net;
        for (const auto& e : net) {
            TParam p;
            p.ID = e.ID;
            p.FullName = e.Name;
            p.FLGPRM = e.Flags;
            p.HIGHLIM = e.Max;
            model().TblParam.push_back(p);
        }
        baseID().BaseIDWork = {E(2, QStringLiteral("b")), E(9, QStringLiteral("x"))};
    }
    void TearDown() override {
        clearWindowRegistry();
        resetProjectSession();
    }
    template <typename T>
    static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QWidget& w, const char* name) {
        QPushButton* b = child<QPushButton>(w, name);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    static QString text(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }

    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(BaseIDWindowTest, RegisteredAsTheChildWindowOfTheBaseIDButton) {
    registerBaseIDWindow();
    const WindowFactory f = childWindowFactory(QStringLiteral("TFormBaseID"));
    ASSERT_TRUE(f);
    std::unique_ptr<QWidget> w(f(nullptr));
    EXPECT_EQ(w->objectName(), QStringLiteral("FormBaseID"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"Синхронизация  Base ID"));
}

TEST_F(BaseIDWindowTest, GridsShowTheListsAndColourTheComparedColumns) {
    BaseIDWindow w;
    w.show();
    QTableView* net = w.grid(BaseIDSide::Net);
    QTableView* base = w.grid(BaseIDSide::Base);
    EXPECT_EQ(net->model()->rowCount(), 3);
    EXPECT_EQ(base->model()->rowCount(), 2);
    EXPECT_EQ(net->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(u"Назначение"));
    EXPECT_EQ(base->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(u"Назначение "));
    EXPECT_EQ(child<QWidget>(w, "TntGrBoxBaseID")->property("title").toString(), QStringLiteral(u"База ID параметров RV57"));
    EXPECT_EQ(w.cellText(BaseIDSide::Net, 1, 1), QStringLiteral("00000002"));
    EXPECT_EQ(w.cellText(BaseIDSide::Net, 1, 8), QStringLiteral("RV57"));
    // The columns: u, 2u, 5u, 2u, 2u, 2u, 2u, 2u, 3u with u = grid width / 22,
    // each at least as wide as its head's longest word and its values: the
    // eight digits of an ID, flags and mask and the project show whole.
    const int u = net->width() / 22;
    EXPECT_GE(net->horizontalHeader()->sectionSize(2), 5 * u);
    EXPECT_GE(net->horizontalHeader()->sectionSize(8), 3 * u);
    const QFontMetrics fm = net->fontMetrics();
    for (int c = 0; c < 9; ++c) {
        const int width = net->horizontalHeader()->sectionSize(c);
        EXPECT_GE(width, headTextNeed(fm, net->model()->headerData(c, Qt::Horizontal).toString(), true) + 6) << c;
        for (int r = 0; r < 3; ++r) EXPECT_GE(width, fm.horizontalAdvance(w.cellText(BaseIDSide::Net, r, c)) + 6) << c;
    }
    EXPECT_GE(net->horizontalHeader()->sectionSize(1), fm.horizontalAdvance(QStringLiteral("00000000")) + 6);

    // Not comparing: no criterion checks, no counters, the normal look.
    EXPECT_FALSE(child<QCheckBox>(w, "ChBoxID")->isVisible());
    EXPECT_FALSE(child<QLabel>(w, "Panel1")->isVisible());
    EXPECT_TRUE(w.cellLook(BaseIDSide::Net, 2, 1).normal);

    child<QCheckBox>(w, "CheBoxNotType")->click();
    child<QCheckBox>(w, "ChBoxCC")->click();
    EXPECT_EQ(w.cellText(BaseIDSide::Net, 1, 8), QStringLiteral("000010"));
    EXPECT_EQ(w.cellText(BaseIDSide::Net, 1, 1), QStringLiteral("2"));

    child<QCheckBox>(w, "ChBoxSrv")->click();
    EXPECT_TRUE(child<QCheckBox>(w, "ChBoxID")->isVisible());
    child<QCheckBox>(w, "ChBoxID")->click();
    w.timerTick();
    EXPECT_TRUE(child<QLabel>(w, "Panel1")->isVisible());
    EXPECT_EQ(text(w, "Panel1"), QStringLiteral(u"Норма(1)"));
    EXPECT_EQ(text(w, "Panel2"), QStringLiteral(u"Отличие(2)"));
    EXPECT_EQ(text(w, "Panel3"), QStringLiteral(u"Норма(1)"));
    EXPECT_EQ(text(w, "Panel4"), QStringLiteral(u"Отличие(1)"));
    net->clearSelection();
    base->clearSelection();
    const auto look = [&](BaseIDSide s, int row, int col) { return w.cellLook(s, row, col).background; };
    EXPECT_EQ(look(BaseIDSide::Net, 1, 1), QColor(157, 255, 189));
    EXPECT_EQ(look(BaseIDSide::Net, 0, 1), QColor(255, 255, 128));
    EXPECT_EQ(look(BaseIDSide::Base, 0, 1), QColor(157, 255, 189));
    EXPECT_TRUE(w.cellLook(BaseIDSide::Net, 1, 2).normal);  // names are not compared
    // A selected compared cell: highlight and white text.
    w.selectRows(BaseIDSide::Net, 1, 1, 1);
    EXPECT_EQ(w.cellLook(BaseIDSide::Net, 1, 1).text, QColor(Qt::white));
    EXPECT_EQ(look(BaseIDSide::Net, 1, 1), net->palette().color(QPalette::Highlight));

    // "Все фильтры" ticks all seven; it is unticked again once none is ticked.
    child<QCheckBox>(w, "ChkBoxAllFiltr")->click();
    for (const char* c : {"ChBoxID", "ChBoxName", "ChBoxMin", "ChBoxMax", "ChBoxFlag", "ChBoxMask", "ChBoxVers"})
        EXPECT_TRUE(child<QCheckBox>(w, c)->isChecked()) << c;
    EXPECT_TRUE(w.sync().filters.allCriteria());
    child<QCheckBox>(w, "ChBoxMask")->click();
    EXPECT_FALSE(w.sync().filters.criteria.mask);
    for (const char* c : {"ChBoxID", "ChBoxName", "ChBoxMin", "ChBoxMax", "ChBoxFlag", "ChBoxVers"})
        child<QCheckBox>(w, c)->click();
    EXPECT_FALSE(child<QCheckBox>(w, "ChkBoxAllFiltr")->isChecked());

    // "Выделить  все" shows the grid in its normal look until the next click.
    child<QCheckBox>(w, "ChBoxID")->click();
    click(w, "TntButton6");
    EXPECT_TRUE(w.wholeSelection());
    EXPECT_TRUE(w.cellLook(BaseIDSide::Net, 0, 1).normal);
    QTest::mouseClick(net->viewport(), Qt::LeftButton, {}, net->visualRect(net->model()->index(0, 1)).center());
    EXPECT_FALSE(w.wholeSelection());
    EXPECT_FALSE(w.cellLook(BaseIDSide::Net, 0, 1).normal);
}

TEST_F(BaseIDWindowTest, CommandsThroughTheButtons) {
    baseID().BaseIDWork.clear();
    BaseIDWindow w;
    w.show();
    w.timerTick();
    EXPECT_FALSE(child<QPushButton>(w, "TntButton4")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "TntButton5")->isEnabled());
    QTableView* base = w.grid(BaseIDSide::Base);
    EXPECT_EQ(base->model()->rowCount(), 1);  // an empty list keeps one row under the heads

    click(w, "TntButton1");  // "Сформировать Base ID"
    EXPECT_EQ(base->model()->rowCount(), 3);
    EXPECT_EQ(model().TblParam[2].ID, 3);
    EXPECT_EQ(w.cellText(BaseIDSide::Base, 2, 1), QStringLiteral("00000003"));
    w.timerTick();
    EXPECT_FALSE(child<QPushButton>(w, "TntButton1")->isEnabled());

    click(w, "TntButton3");  // "+ ID"
    EXPECT_EQ(base->model()->rowCount(), 4);
    EXPECT_EQ(base->currentIndex().row(), 3);
    EXPECT_EQ(baseID().BaseIDWork[3].ID, 4);

    // "- ID" on the new last row: asked, then the row before becomes current.
    ui.dialogs.queue(id::Yes);
    click(w, "TntButton4");
    EXPECT_EQ(base->model()->rowCount(), 3);
    EXPECT_EQ(base->currentIndex().row(), 2);

    // "Сброс ID" over a selection ending at the last row.
    w.selectRows(BaseIDSide::Base, 1, 2, 2);
    click(w, "TntButton2");
    EXPECT_EQ(baseID().BaseIDWork[1].ID, 0);
    EXPECT_EQ(baseID().BaseIDWork[2].ID, 0);

    // "  << ID " from three Base ID rows to two netlist rows.
    baseID().BaseIDWork[1].ID = 20;
    baseID().BaseIDWork[2].ID = 21;
    w.selectRows(BaseIDSide::Base, 1, 2, 1);
    w.selectRows(BaseIDSide::Net, 0, 0, 0);
    ui.dialogs.clear();
    click(w, "TntButton5");
    EXPECT_EQ(ui.dialogs.records().size(), 1u);  // the IDs differ
    EXPECT_EQ(model().TblParam[0].ID, 20);
    EXPECT_EQ(model().TblParam[1].ID, 2);

    // Deleting every entry leaves one empty row.
    ui.dialogs.clear();
    for (int i = 0; i < 3; ++i) {
        w.selectRows(BaseIDSide::Base, 0, 0, 0);
        click(w, "TntButton4");
    }
    EXPECT_TRUE(baseID().BaseIDWork.empty());
    EXPECT_EQ(base->model()->rowCount(), 1);
}

TEST_F(BaseIDWindowTest, PairedWalkerMovesThePartnerIntoView) {
    baseID().BaseIDWork = {E(9, QStringLiteral("x")), E(2, QStringLiteral("b")), E(1, QStringLiteral("a"))};
    BaseIDWindow w;
    w.show();
    child<QCheckBox>(w, "ChBoxSrv")->click();
    child<QCheckBox>(w, "ChBoxID")->click();
    w.timerTick();
    w.selectRows(BaseIDSide::Net, 0, 0, 0);
    click(w, "TntButtNormBoot");  // the next paired netlist row
    EXPECT_EQ(w.grid(BaseIDSide::Net)->currentIndex().row(), 1);
    EXPECT_EQ(w.grid(BaseIDSide::Base)->currentIndex().row(), 1);
    EXPECT_EQ(child<QPushButton>(w, "TntButtNormBoot")->text(), QStringLiteral("2  >>"));
    EXPECT_EQ(child<QPushButton>(w, "TntButtNormTop1")->text(), QStringLiteral("2  <<"));
    click(w, "TntButtNormTop");
    EXPECT_EQ(w.grid(BaseIDSide::Net)->currentIndex().row(), 0);
    EXPECT_EQ(w.grid(BaseIDSide::Base)->currentIndex().row(), 2);
    click(w, "TntButtErrBoot1");  // the next unpaired Base ID row: none below 2
    EXPECT_EQ(w.grid(BaseIDSide::Base)->currentIndex().row(), 2);
    click(w, "TntButtErrTop1");
    EXPECT_EQ(w.grid(BaseIDSide::Base)->currentIndex().row(), 0);
}

TEST_F(BaseIDWindowTest, ClosingSavesAListThisProjectFilled) {
    const QString file = dir.filePath(QStringLiteral("RV57_BaseID_Prm.bin"));
    {
        BaseIDWindow w;
        w.show();
        w.close();
    }
    // The list came from nowhere in this project: nothing is written.
    EXPECT_FALSE(QFile::exists(file));
    {
        BaseIDWindow w;
        w.show();
        w.addClick();
        w.close();
    }
    ASSERT_TRUE(QFile::exists(file));
    std::vector<TBaseIDParam> back;
    ASSERT_EQ(DecodeBaseIDFile(readAll(file), back), BaseIDDecode::Ok);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].ID, 1);

    // Without Base ID support the close writes nothing.
    QFile::remove(file);
    model().ProjectNastr.YesBaseID = 0;
    {
        BaseIDWindow w;
        w.show();
        w.addClick();
        w.close();
    }
    EXPECT_FALSE(QFile::exists(file));
}

// A base whose file failed its check: the window says it was not loaded, and
// "+ ID" then close asks before replacing the file, which "Нет" keeps.
TEST_F(BaseIDWindowTest, ADamagedBaseIsNamedAndNotReplacedUnasked) {
    const QString file = dir.filePath(QStringLiteral("RV57_BaseID_Prm.bin"));
    QByteArray bytes = EncodeBaseIDFile(std::vector<TBaseIDParam>(18, E(5, QStringLiteral("r"))), 1, 16);
    bytes[0] = char(bytes[0] ^ 0x5A);  // the check word no longer matches
    writeAll(file, bytes);
    baseID().BaseIDWork.clear();
    LoadBaseIDFile(1);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QDir::toNativeSeparators(file)));
    ui.dialogs.clear();
    {
        BaseIDWindow w;
        w.show();
        auto* box = child<QGroupBox>(w, "TntGrBoxBaseID");
        EXPECT_TRUE(box->title().contains(QStringLiteral(u"не загружена"))) << box->title().toStdString();
        w.addClick();
        // "Да" to the close's question, then "Нет" to replacing the damaged
        // file: nothing is written, and the window stays with the list.
        ui.dialogs.queue(id::Yes);
        ui.dialogs.queue(id::No);
        w.close();
        EXPECT_TRUE(w.isVisible());
    }
    ASSERT_EQ(ui.dialogs.texts().size(), 2);
    EXPECT_TRUE(ui.dialogs.texts()[1].contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(readAll(file), bytes);
}

}  // namespace
}  // namespace movra::test
