// Escape during a document export, offscreen: only a press made after the
// export began counts, and each press once.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include "office/ui/document_export_ui.h"
#include "../office_fixture.h"

namespace movra::test {
namespace {

void send(QWidget& w, QEvent::Type type, int key, bool repeat = false) {
    const QString text = key == Qt::Key_B ? QStringLiteral("b") : QString();
    QCoreApplication::postEvent(&w, new QKeyEvent(type, key, Qt::NoModifier, text, repeat));
}

TEST(EscapeWatcher, CountsOnlyPressesAfterTheStartAndEachOnce) {
    QLineEdit target;
    EscapeWatcher watch;
    // The press that closed a dialog comes before the export: its release
    // and repeats arrive later and do not count.
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    watch.start();
    send(target, QEvent::KeyPress, Qt::Key_Escape, true);
    send(target, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(watch.poll());

    send(target, QEvent::KeyPress, Qt::Key_A);
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.poll());
    EXPECT_FALSE(watch.poll());  // taken by the poll
    EXPECT_TRUE(target.text().isEmpty());  // other keys are held back meanwhile

    // A message box the export shows takes its keys; its Escape does not count.
    QDialog box;
    auto* field = new QLineEdit(&box);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    send(*field, QEvent::KeyPress, Qt::Key_B);
    send(*field, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), "b");
    EXPECT_FALSE(watch.poll());
    box.hide();

    watch.stop();
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watch.poll());
}

// A window that counts the close events that reach it (the main window
// resets the project in its close handler).
class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        QWidget::closeEvent(e);
    }
};

TEST(EscapeWatcher, NoWindowButTheExportsMessageBoxClosesMeanwhile) {
    CountingWindow main;
    main.show();
    QCoreApplication::processEvents();
    EscapeWatcher watch;
    watch.start();
    // A posted close, the window system's close (title bar, Alt+F4) and a
    // direct close all leave the window open and its handler unrun.
    QCoreApplication::postEvent(&main, new QCloseEvent);
    watch.poll();
    ASSERT_NE(main.windowHandle(), nullptr);
    EXPECT_FALSE(main.windowHandle()->close());
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.closes, 0);

    // The export's own message box closes.
    QDialog box(&main);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());

    watch.stop();
    EXPECT_TRUE(main.close());
    EXPECT_EQ(main.closes, 1);
}

}  // namespace
}  // namespace movra::test
