/*
 * Checks the about window: how the version string is built from its dot-separated parts, and that
 * the window shows the build version, the description and a close button that emits closed once.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "core/ui/about_window.h"

namespace movra::test {
namespace {

TEST(AboutWindowTest, VersionTextFromTheFourParts) {
    EXPECT_EQ(aboutVersionText(QStringLiteral("1.2.3.4")), QStringLiteral(u"Версия 1.02  ( Сборка 3.004)"));
    // A missing fourth part shows as 000.
    EXPECT_EQ(aboutVersionText(QStringLiteral("0.1.0")), QStringLiteral(u"Версия 0.01  ( Сборка 0.000)"));
    EXPECT_EQ(aboutVersionText(QString()), QStringLiteral("No version information found"));
}

TEST(AboutWindowTest, ShowsTheCompiledVersionAndCloses) {
    auto* w = new AboutWindow;
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"Мовра"));
    EXPECT_EQ(w->versionLabelText(), aboutVersionText(QStringLiteral(MOVRA_VERSION)));
    bool described = false;
    for (auto* l : w->findChildren<QLabel*>())
        described |= l->text() == QStringLiteral(u"Мовра предназначено для преобразования файлов списка соединений .net в "
                                                 u"код микропрограммы, формирования описателей параметров, отладки "
                                                 u"микропрограммы.");
    EXPECT_TRUE(described);
    // The spy is attached before the click so that the emission is counted.
    QSignalSpy closed(w, &AboutWindow::closed);
    w->show();
    auto* close = w->findChild<QPushButton*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral(u"Закрыть"));
    close->click();  // deletes the window
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace movra::test
