// The start-up wiring makes the special-parameter and PC-tool list windows,
// and the main tool bar's "SPO" runs the PC-tool list window of a project
// with the PC tool's lists.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "app/app_wiring.h"
#include "app/main_commands_ui.h"
#include "core/ui/qt_dialogs.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "params/ui/pc_tool_lists_window.h"
#include "params/ui/special_params_window.h"
#include "wired_demo_fixture.h"

namespace movra::test {
namespace {

class ParamEditorsWiringTest : public WiredWindowTest {};

TEST_F(ParamEditorsWiringTest, SpoRunsThePcToolListWindow) {
    QtDialogs qt;
    installApplicationServices(qt);
    MainWindow& w = start();
    connectMainWindowCommands(w);
    EXPECT_TRUE(qobject_cast<SpecialParamsWindow*>(w.startupWindow(QStringLiteral("TFormAtrib"))));
    ASSERT_TRUE(qobject_cast<PcToolListsWindow*>(w.startupWindow(QStringLiteral("TFormDLL"))));

    model().ProjectNastr.YesVelmar = 1;
    model().ProjectNastr.YesSPO_Zuro07 = 0;
    QString shown;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<PcToolListsWindow*>(QApplication::activeModalWidget())) {
            shown = d->objectName();
            modal = d->isModal();
            // An entry added and closed with "No": dropped, as the file holds no such entry.
            d->halfOf(PcList::Edit).picker->setValues(2, 7);
            d->halfOf(PcList::Edit).add->click();
            ui.dialogs.queue(id::No);
            d->close();
        }
    });
    QAction* spo = w.command(cmd::Spo);
    spo->setEnabled(true);
    spo->trigger();
    EXPECT_EQ(shown, QStringLiteral("FormDLL"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"В данные внесены изменения!Сохранить?")});
    EXPECT_TRUE(projectSettings().PrmVelmarEdit.empty());
}

}  // namespace
}  // namespace movra::test
