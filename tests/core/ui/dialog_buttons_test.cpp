// Enter in a dialog's editor presses no button; a focused button and a kept
// default still take it. Offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/dialog_buttons.h"
#include "core/ui/qt_dialogs.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"

namespace movra::test {
namespace {

// A dialog with one line edit, which has the focus once the dialog is shown.
struct EditDialog {
    EditDialog() : edit(new QLineEdit(&d)) { (new QVBoxLayout(&d))->addWidget(edit); }
    void show() {
        d.show();
        edit->setFocus();
    }
    QDialog d;
    QLineEdit* edit;
};

struct Counted {
    explicit Counted(QDialog& d, const char* text) : button(new QPushButton(QString::fromLatin1(text), &d)) {
        d.layout()->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QPushButton* button;
    int clicks = 0;
};

TEST(DialogButtonsTest, EnterInAnEditorPressesNoButtonAddedNowOrLater) {
    EditDialog w;
    QDialog& d = w.d;
    Counted reset(d, "Default");
    Counted apply(d, "Apply");
    enterPressesNoButton(&d);
    Counted later(d, "Delete");  // a page filled after the window was made
    w.show();
    QTest::keyClick(w.edit, Qt::Key_Return);
    QTest::keyClick(w.edit, Qt::Key_Enter);
    EXPECT_EQ(reset.clicks + apply.clicks + later.clicks, 0);
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    EXPECT_TRUE(d.isVisible());
    // A focused button is still pressed by Enter.
    apply.button->setFocus();
    QTest::keyClick(apply.button, Qt::Key_Return);
    EXPECT_EQ(apply.clicks, 1);
    EXPECT_EQ(reset.clicks + later.clicks, 0);
}

TEST(DialogButtonsTest, AKeptDefaultTakesEnter) {
    EditDialog w;
    Counted all(w.d, "All");
    Counted ok(w.d, "OK");
    enterPressesNoButton(&w.d, ok.button);
    w.show();
    QTest::keyClick(w.edit, Qt::Key_Return);
    EXPECT_EQ(ok.clicks, 1);
    EXPECT_EQ(all.clicks, 0);
    EXPECT_TRUE(ok.button->isDefault());
    EXPECT_FALSE(all.button->autoDefault());
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// Enter in a question answers its default button: the one that keeps things
// as they are where "Да" would replace what another program wrote.
TEST(DialogButtonsTest, EnterInTheChangedByAnotherProgramQuestionKeepsTheFile) {
    QtDialogs dialogs(nullptr);
    struct Case {
        const char* what;
        int buttons;
        int enter;
    };
    const Case cases[] = {
        {"file changed by another program", btn::Yes | btn::Cancel | btn::DefaultKeeps, id::Cancel},
        {"yes or no, keeping", btn::Yes | btn::No | btn::DefaultKeeps, id::No},
        {"an ordinary question", btn::Yes | btn::Cancel, id::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            if (box) QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.messageDlg(fileChangedQuestion(QStringLiteral("/tmp/demo.ini")), DlgKind::Warning, c.buttons), c.enter);
    }
    // The scripted dialogs of the tests answer the same default.
    ScriptedDialogs scripted;
    EXPECT_EQ(scripted.messageDlg(QStringLiteral("?"), DlgKind::Warning, btn::Yes | btn::Cancel | btn::DefaultKeeps), id::Cancel);
}

}  // namespace
}  // namespace movra::test
