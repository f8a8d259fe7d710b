#pragma once
// The event window (TFormEvent, "Просмотр списка событий"): the three trees
// of the events and trends of the last build, side by side, read-only.
#include <QWidget>

class QTreeWidget;
class QToolButton;
class QCheckBox;

namespace movra {

class MainWindow;

class EventWindow : public QWidget {
    Q_OBJECT
public:
    explicit EventWindow(QWidget* parent = nullptr);
    QTreeWidget* tree(int i) const { return trees_[i]; }
    QToolButton* expandButton(int i) const { return expand_[i]; }
    // Fills the three trees anew (FormShow), each on its own.
    void refill();
    // "->" (forward) and "<-" on tree i.
    void step(int i, bool forward);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidget* trees_[3] = {};
    QToolButton* expand_[3] = {};
    QCheckBox* roots_[3] = {};
    bool filled_ = false;
};

// "Test Event": refuses before a build, else opens (or focuses) the window.
void connectEventWindowCommand(MainWindow& window);

}  // namespace movra
