#pragma once
#include <QMainWindow>

class QMdiArea;

namespace movra {

// The main window of the program (TForm1).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

}  // namespace movra
