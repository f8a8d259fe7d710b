#pragma once
// The skeleton the console editor's parameter pages share: a widget whose
// handlers change the page model and then show it again, the upper panel
// round the page's grid above the lower panel of its editors, and the picker
// of a drive parameter in that lower panel (group and number spins, the ID
// spin with Base IDs, the labels of the picked parameter).
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace movra {

class ConsoleSpin;

class ConsolePageView : public QWidget {
public:
    using QWidget::QWidget;

    // Widgets from the models (after every handler and every refill).
    virtual void sync() = 0;

protected:
    // A user's action: the model handles it, then the widgets show the result.
    void run(const std::function<void()>& f) {
        f();
        sync();
    }
    // The page's column: `grid` in an upper group box that takes the room
    // left, and below it the lower group box, returned for the editors.
    QGroupBox* layOutPanels(QWidget* grid, QGroupBox** upper = nullptr);
};

// The object names of a picker's editors; the ID spin and the label of its
// group and number only where the page offers IDs.
struct ParamPickerNames {
    const char* groupSpin;
    const char* numberSpin;
    const char* symLabel;
    const char* fullLabel;
    const char* idSpin = nullptr;
    const char* grNumLabel = nullptr;
    int idMax = 99999999;
    // Room kept for the labels whatever their text; 0: none.
    int labelWidth = 0;
    // The ID spin shows the group spin's hint as well.
    bool idHint = false;
};

class ConsoleParamPicker {
public:
    // Makes the editors in `panel`: the captions in row 0 and the spins in
    // row 1 of `g` from column 0 (group, number, then ID and its label). The
    // next free column.
    int build(QWidget* panel, QGridLayout* g, const ParamPickerNames& n);
    // The symbol above the full name in column `col`, which takes the room
    // left; the next free column.
    int placeLabelsBeside(QGridLayout* g, int col) const;
    // Each spin hands the user's value to its model spin, then `after` runs.
    void connectSpins(QObject* context, ConsoleSpin& group, ConsoleSpin& number, ConsoleSpin* id,
                      const std::function<void()>& after) const;
    void sync(const ConsoleSpin& group, const ConsoleSpin& number, const ConsoleSpin* id, const QString& full,
              const QString& symbol, const QString& grNum) const;
    // The ID editors with Base IDs, else the group and number editors.
    void showIdEditors(bool ids) const;

    QSpinBox* groupBox = nullptr;
    QSpinBox* numberBox = nullptr;
    QSpinBox* idBox = nullptr;
    QLabel* fullLabel = nullptr;
    QLabel* symLabel = nullptr;
    QLabel* grNumLabel = nullptr;

private:
    std::vector<QWidget*> pairEditors_, idEditors_;
};

}  // namespace movra
