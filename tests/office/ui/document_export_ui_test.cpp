// Escape during a document export, offscreen: only a press made after the
// export began counts, and each press once.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "office/ui/document_export_ui.h"
#include "../office_fixture.h"

namespace movra::test {
namespace {

void send(QWidget& w, QEvent::Type type, int key, bool repeat = false) {
    QCoreApplication::postEvent(&w, new QKeyEvent(type, key, Qt::NoModifier, QString(), repeat));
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

    watch.stop();
    send(target, QEvent::KeyPress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watch.poll());
}

}  // namespace
}  // namespace movra::test
