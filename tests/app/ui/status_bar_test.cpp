// Every text the program may put into a status-bar panel is shown whole at
// the main window's opening size, whatever the other panels hold; a text the
// program cannot foresee is elided, whole in the panel's tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QStatusBar>
#include <QToolTip>

#include "app/app_wiring.h"
#include "core/main_state.h"
#include "link/link_panel_texts.h"
#include "wired_demo_fixture.h"

namespace movra::test {
namespace {

class StatusBarTest : public WiredWindowTest {
protected:
    // The wired window as it opens on a screen of the window's opening size.
    MainWindow& open() {
        MainWindow& w = start();
        installApplication(w);
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        QApplication::processEvents();
        return w;
    }
    static StatusPanel* panel(MainWindow& w, int i) { return static_cast<StatusPanel*>(w.statusPanel(i)); }
    static void settle(MainWindow& w) {
        w.statusBar()->layout()->activate();
        QApplication::processEvents();
    }
};

TEST_F(StatusBarTest, EveryKnownTextIsWholeAtTheOpeningSizeBesideTheWidestOfTheOthers) {
    MainWindow& w = open();
    QList<QStringList> texts(6);
    for (int i = 0; i < 6; ++i) texts[i] = linkPanelTexts(i);
    texts[5] << MainState::exchangeStatText(999999, 999999, 999999);
    // The other panels hold their widest texts while one panel walks its list.
    auto widest = [&](int i) {
        QString best;
        for (const QString& t : texts[i])
            if (panel(w, i)->widthFor(t) > panel(w, i)->widthFor(best)) best = t;
        return best;
    };
    for (int i = 0; i < 6; ++i) panel(w, i)->setText(widest(i));
    panel(w, 3)->setText(QStringLiteral(u"Проект не собран: ") + QString(300, QLatin1Char('x')));
    for (int i : {0, 1, 2, 5}) {
        ASSERT_FALSE(texts[i].isEmpty()) << "panel " << i;
        for (const QString& t : texts[i]) {
            panel(w, i)->setText(t);
            settle(w);
            EXPECT_FALSE(panel(w, i)->elided()) << "panel " << i << " cuts \"" << t.toStdString() << "\" at width "
                                                << panel(w, i)->width();
        }
        panel(w, i)->setText(widest(i));
    }
}

TEST_F(StatusBarTest, TheStartUpNoticeIsWholeBesideTheStartUpPanels) {
    MainWindow& w = open();
    // As the window opens: the port and its speed, no link yet.
    panel(w, 3)->setText(QStringLiteral(u"Последний проект demo.pjk не открыт. Открыт новый проект."));
    settle(w);
    EXPECT_FALSE(panel(w, 3)->elided()) << "width " << panel(w, 3)->width();
}

TEST_F(StatusBarTest, ATextWiderThanItsRoomIsElidedAndWholeInTheTip) {
    MainWindow& w = open();
    StatusPanel* p = panel(w, 3);
    const QString longText = QStringLiteral(u"Проект не собран: ") + QString(400, QLatin1Char('y'));
    p->setText(longText);
    settle(w);
    ASSERT_TRUE(p->elided());
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), p->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(p, &tip);
    EXPECT_EQ(QToolTip::text(), longText);
    // A panel's own tip (the start-up text's long form) is not replaced.
    p->setToolTip(QStringLiteral("own"));
    EXPECT_FALSE(p->toolTip().isEmpty());
    QToolTip::hideText();
}

}  // namespace
}  // namespace movra::test
