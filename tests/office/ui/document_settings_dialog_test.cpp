// The document settings dialog, offscreen: one visible button per language,
// a choice closes it with that language, "Cancel" with none.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "core/main_state.h"
#include "lang/lang_tables.h"
#include "office/ui/document_settings_dialog.h"
#include "../office_fixture.h"

namespace movra::test {
namespace {

class DocumentSettingsDialogTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        mainState().WordGridOption = 0;
    }
    void TearDown() override {
        mainState().WordGridOption = 0;
        OfficeTest::TearDown();
    }
    void setLanguages(int n) {
        static const char* const abbrevs[] = {"RUS", "ENU", "DEU", "FRA", "ITA", "ESP", "PLK"};
        langTables().ListLang.resize(std::size_t(n));
        for (int k = 0; k < n; ++k) {
            langTables().ListLang[std::size_t(k)].PageHead.Abbrev = QString::fromLatin1(abbrevs[k]);
            langTables().ListLang[std::size_t(k)].PageHead.NameLang = QStringLiteral("Language %1").arg(k);
        }
    }
    // Shows the dialog modally and runs act while it is shown.
    void runDialog(std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [&] {
            act();
            if (dlg.isVisible()) dlg.reject();  // never leave the test hanging
        });
        dlg.exec();
    }
    // Every button lies inside the visible part of the group, and the group inside the dialog.
    void expectAllVisible() {
        const QRect group = dlg.rgExcVibLng->geometry();
        EXPECT_TRUE(dlg.rect().contains(group));
        for (QRadioButton* b : dlg.languageButtons()) {
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
            EXPECT_TRUE(dlg.rgExcVibLng->rect().contains(b->geometry())) << b->text().toStdString();
            for (QRadioButton* other : dlg.languageButtons())
                if (other != b) EXPECT_FALSE(b->geometry().intersects(other->geometry()));
        }
        // The controls on the right do not cover the group.
        EXPECT_FALSE(group.intersects(dlg.btn2->geometry()));
        EXPECT_FALSE(group.intersects(dlg.GroupBox1->geometry()));
    }
    DocumentSettingsDialog dlg;
};

TEST_F(DocumentSettingsDialogTest, TwoLanguagesAChoiceClosesWithIt) {
    setLanguages(2);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("Form24"));
    EXPECT_EQ(dlg.windowTitle(), S(u"Настройка дкумента "));
    dlg.ShowTableStyle = false;
    dlg.SelectedLang = 7;
    bool seen = false;
    runDialog([&] {
        seen = true;
        ASSERT_EQ(dlg.languageButtons().size(), 2u);
        QRadioButton* b0 = dlg.languageButtons()[0];
        QRadioButton* b1 = dlg.languageButtons()[1];
        EXPECT_EQ(b0->text(), QStringLiteral("RUS(0)"));
        EXPECT_EQ(b1->text(), QStringLiteral("ENU(1)"));
        EXPECT_EQ(b1->toolTip(), QStringLiteral("Language 1"));
        EXPECT_EQ(b0->geometry().left(), 5);
        // 5 and 80 for buttons of the usual width 60; a wider caption widens both alike.
        EXPECT_EQ(b1->geometry().left(), 5 + b0->width() + 15);
        EXPECT_EQ(b0->width(), std::max(60, b1->sizeHint().width()));
        EXPECT_EQ(b0->geometry().top(), 15);
        EXPECT_FALSE(b0->isChecked());
        EXPECT_EQ(dlg.SelectedLang, -1);
        EXPECT_FALSE(dlg.GroupBox1->isVisible());
        expectAllVisible();
        QTest::mouseClick(b1, Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedLang, 1);
    EXPECT_TRUE(dlg.languageButtons().empty());  // the buttons exist only while shown
}

TEST_F(DocumentSettingsDialogTest, FiveLanguagesAllVisibleAndTheLastCanBeChosen) {
    setLanguages(5);
    runDialog([&] {
        ASSERT_EQ(dlg.languageButtons().size(), 5u);
        expectAllVisible();
        QTest::mouseClick(dlg.languageButtons()[4], Qt::LeftButton);
    });
    EXPECT_EQ(dlg.SelectedLang, 4);

    // Shown again after a language was added: one more button, the old ones gone.
    setLanguages(7);
    runDialog([&] {
        EXPECT_EQ(dlg.SelectedLang, -1);
        ASSERT_EQ(dlg.languageButtons().size(), 7u);
        EXPECT_EQ(dlg.languageButtons()[6]->text(), QStringLiteral("PLK(6)"));
        expectAllVisible();
        QTest::mouseClick(dlg.languageButtons()[6], Qt::LeftButton);
    });
    EXPECT_EQ(dlg.SelectedLang, 6);
}

TEST_F(DocumentSettingsDialogTest, CancelGivesNoLanguageAndGridOptionFollowsTheBox) {
    setLanguages(2);
    mainState().WordGridOption = 1;
    dlg.ShowTableStyle = true;
    runDialog([&] {
        EXPECT_TRUE(dlg.GroupBox1->isVisible());
        EXPECT_TRUE(dlg.CheckBox1->isChecked());
        QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton);
        EXPECT_EQ(mainState().WordGridOption, 0);
        QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton);
        EXPECT_EQ(mainState().WordGridOption, 1);
        EXPECT_EQ(dlg.btn2->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dlg.btn2->toolTip(), S(u"Отменить"));
        QTest::mouseClick(dlg.btn2, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.SelectedLang, -1);

    // Closed by the window button: no choice either.
    runDialog([&] { dlg.close(); });
    EXPECT_EQ(dlg.SelectedLang, -1);
}

}  // namespace
}  // namespace movra::test
