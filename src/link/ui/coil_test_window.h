#pragma once
// TForm14 "Проверка 5 функции MODBUS": eight coil numbers (hexadecimal), each
// with "Послать 0" and "Послать 1"; the numbers live in [NumBits].
#include <QWidget>

#include <array>

#include "core/ui/shell_window.h"
#include "link/coil_test.h"

class QLabel;
class QLineEdit;

namespace movra {

class CoilTestWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit CoilTestWindow(QWidget* parent = nullptr);
    QLineEdit* edit(int tag) const { return edits_[static_cast<std::size_t>(tag)]; }
    // A send button: false when nothing was sent.
    bool send(int tag, bool on);
    QLabel* statusLine() const { return status_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::array<QLineEdit*, kCoilEdits> edits_{};
    // What the edits showed when the window opened: a close writes only the
    // edits that differ (filled once, so a minimize and restore keeps a typed text).
    CoilTexts opened_{};
    bool filled_ = false;
    QLabel* status_ = nullptr;
};

}  // namespace movra
