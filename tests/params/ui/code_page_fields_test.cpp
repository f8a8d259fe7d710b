// Every field whose text is saved in CP1251 (a project INI file) refuses a
// character the code page cannot hold where it is typed, with the code-page
// message, instead of saving it as "?".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <memory>

#include "core/project_model.h"
#include "core/value_format.h"
#include "lang/code_page_check.h"
#include "params/extra_flags.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_model.h"
#include "params/ui/extra_flags_window.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_window.h"
#include "params/ui/regmap_names_window.h"
#include "../regmap_fixture.h"

namespace movra::test {
namespace {

class CodePageFieldsTest : public RegMapTest {
protected:
    void SetUp() override {
        RegMapTest::SetUp();
        model().reset();
        resetDopFlagNames();
        TParam p;
        p.Name = QStringLiteral("UST_A");
        p.FLGPRM = int16Frmt;
        model().TblParam = {p};
        model().TblParamRes = model().TblParam;
    }
    void TearDown() override {
        model().reset();
        resetDopFlagNames();
        RegMapTest::TearDown();
    }
};

// Types the text key by key, as the keyboard would.
void type(QWidget* box, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
}

TEST_F(CodePageFieldsTest, CharactersOutsideCp1251AreRefusedWhereTyped) {
    const QString typed = QStringLiteral(u"Насос №5 ✓ x");
    const QString kept = QStringLiteral(u"Насос №5  x");
    struct Field {
        const char* what;
        // Opens the field's box; returns it and where its message shows.
        std::function<QLineEdit*(std::function<QString()>&)> open;
    };
    ExtraFlagsWindow flags;
    TableNamesWindow tables;
    std::unique_ptr<ParamGridWindow> grid(makeEditableParamGridWindow(nullptr));
    // A text column of the parameter grid (saved in the ECO file).
    const auto gridColumn = [&](int column) {
        return [&, column](std::function<QString()>& message) {
            grid->resize(1400, 500);
            grid->show();
            QApplication::processEvents();
            grid->grid()->setCurrentIndex(grid->gridModel()->index(0, column));
            grid->grid()->setFocus();
            QTest::keyClick(grid->grid(), Qt::Key_Return);
            message = [&] { return grid->statusBar()->currentMessage(); };
            QLineEdit* box = grid->findChild<ParamGridCellEditing*>()->editors()->edit();
            return box->isVisible() ? box : nullptr;
        };
    };
    const Field fields[] = {
        {"parameter address text", gridColumn(PgAddrPar)},
        {"parameter help", gridColumn(PgHelp)},
        {"extra flag name",
         [&](std::function<QString()>& message) {
             flags.resize(900, 500);
             flags.show();
             QApplication::processEvents();
             QTableWidget* names = flags.nameGrid();
             names->setCurrentCell(3, 1);
             names->editItem(names->item(3, 1));
             QApplication::processEvents();
             message = [&] { return flags.infoBox()->text(); };
             return names->findChild<QLineEdit*>();
         }},
        {"register-map table name",
         [&](std::function<QString()>& message) {
             tables.show();
             QApplication::processEvents();
             message = [] { return QToolTip::text(); };
             return tables.nameEdit();
         }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        std::function<QString()> message;
        QLineEdit* box = f.open(message);
        ASSERT_NE(box, nullptr);
        box->clear();
        box->setFocus();
        type(box, typed);
        EXPECT_EQ(box->text(), kept);
        const QString shown = message();
        EXPECT_TRUE(shown.contains(QStringLiteral(u"«✓»")) && shown.contains(QStringLiteral("1251")))
            << shown.toStdString();
        // A pasted text holding one is refused whole.
        box->clear();
        box->insert(typed);
        EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
        type(box, typed);
        if (grid->isVisible()) {
            // The grid stores the text as it stands in the box.
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_FALSE(box->isVisible());
            grid->hide();
        }
    }
    EXPECT_EQ(model().TblParam[0].ADDRPAR, kept);
    EXPECT_EQ(model().TblParam[0].OFSHLP, kept);
    // A text that holds one all the same (pasted past the box) is not stored.
    EXPECT_EQ(commitCellText(model().TblParam, 0, PgHelp, typed), CommitResult::Refused);
    // The flag name the window stores is the text as it stands in the box.
    flags.nameGrid()->setCurrentCell(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(DopFlagNames()[3], kept);
    EXPECT_EQ(cp1251FieldRefusal(kept, QStringLiteral("x")), QString());
}

}  // namespace
}  // namespace movra::test
