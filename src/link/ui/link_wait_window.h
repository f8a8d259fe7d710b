#pragma once
// The link-wait window (TFormWait): shown modally while a TCP link
// reconnects; "Прервать" breaks the reconnection off and takes the link down.
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace movra {

class LinkWaitWindow : public QDialog {
    Q_OBJECT
public:
    // lost: a reconnection is in progress (LinkLost); else a plain "Ожидайте!".
    explicit LinkWaitWindow(bool lost, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QPushButton* breakButton() const { return break_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void changeEvent(QEvent* e) override;

private:
    void closed();
    QLabel* label_;
    QWidget* buttonPanel_;
    QPushButton* break_;
    bool reported_ = false;
};

// The window shown now, or nullptr.
LinkWaitWindow* currentLinkWait();
// Shows the window modally, placed over the main window's upper part.
void showLinkWait(QWidget* mainWindow);
void closeLinkWait();

}  // namespace movra
