// Escape during a document export, offscreen: only a press made after the
// export began counts, and each press once.
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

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

}  // namespace
}  // namespace movra::test
