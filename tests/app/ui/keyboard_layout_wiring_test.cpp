// The keyboard layouts are remembered by the main window's start-up and
// restored by its close; the language choice window is one of its start-up
// windows.
#include <gtest/gtest.h>

#include "lang/keyboard_layouts.h"
#include "lang/lang_tables.h"
#include "lang/ui/lang_choice_window.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

class KeyboardLayoutWiringTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        resetKeyboardLayouts();
        keyboardLayouts().installedLayouts = [this](int) { return installed; };
        installKeyboardLayoutServices();
        registerLangWindows();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        resetKeyboardLayouts();
    }
    std::vector<std::uint32_t> installed{0x04190419, 0x04090409};
};

TEST_F(KeyboardLayoutWiringTest, StartUpRemembersAndCloseRestores) {
    MainWindow& w = start();
    EXPECT_EQ(keyboardLayouts().SavedKeyboardLayoutCount, 2);
    auto* form = qobject_cast<LangChoiceWindow*>(w.startupWindow(QStringLiteral("TForm23")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("Form23"));
    EXPECT_FALSE(form->isVisible());

    LoadKeyboardLayout(QStringLiteral("00000407"));
    langTables().ListLang.resize(1);
    installed = {0x04090409, 0x04070407};
    ASSERT_TRUE(w.close());
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04090409u);
    EXPECT_TRUE(keyboardLayouts().LoadedLayouts.empty());
    EXPECT_TRUE(langTables().ListLang.empty());
    window.reset();
}

// The session's layout active at the start comes back at the close, after a
// language column switched it.
TEST_F(KeyboardLayoutWiringTest, CloseRestoresTheSessionLayoutOfTheStart) {
    int group = 1;
    keyboardLayouts().sessionGroup = [&] { return group; };
    keyboardLayouts().lockSessionGroup = [&](int g) {
        group = g;
        return true;
    };
    MainWindow& w = start();
    group = 0;
    ASSERT_TRUE(w.close());
    EXPECT_EQ(group, 1);
    window.reset();
}

}  // namespace
}  // namespace movra::test
