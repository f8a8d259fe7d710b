#include "core/ui/main_window.h"

#include <QMdiArea>

#include "platform/dialogs.h"

namespace movra {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle(mainCaption());
    setCentralWidget(mdi_);
    resize(1024, 700);
}

}  // namespace movra
