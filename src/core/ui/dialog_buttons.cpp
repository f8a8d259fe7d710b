#include "core/ui/dialog_buttons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace movra {

namespace {

void clearDefaults(QWidget* window, QPushButton* keep) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b == keep) continue;
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (keep) {
        keep->setAutoDefault(true);
        keep->setDefault(true);
    }
}

// Buttons may be added after construction (pages filled on demand), so the
// buttons are cleared again when the window is shown and before each Enter
// reaches the dialog's own handling.
class EnterGuard : public QObject {
public:
    EnterGuard(QWidget* window, QPushButton* keep) : QObject(window), window_(window), keep_(keep) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_) return false;
        if (e->type() == QEvent::Show) {
            clearDefaults(window_, keep_);
        } else if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
            clearDefaults(window_, keep_);
            // A button that has the focus is pressed by Enter as before; in a
            // window with a default button Enter stays that button's.
            auto* focused = qobject_cast<QPushButton*>(window_->focusWidget());
            if (!keep_ && focused && focused->isEnabled() && focused->isVisible() && window_->isAncestorOf(focused)) {
                focused->click();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QPushButton> keep_;
};

}  // namespace

void enterPressesNoButton(QWidget* window, QPushButton* keep) {
    clearDefaults(window, keep);
    window->installEventFilter(new EnterGuard(window, keep));
}

}  // namespace movra
