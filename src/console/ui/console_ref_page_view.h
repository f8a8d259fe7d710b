#pragma once
// One page of the console-data editor whose rows name drive parameters: its
// grid above, its pickers below (group and number spins, the ID spin, the
// labels of the picked parameter, the journal column-name edit), and the
// buttons "Редактировать" and "Обновить". The rules are ConsoleRefPage's; the
// widgets show its models and hand the user's actions to it.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "console/console_refs.h"
#include "console/ui/console_page_view.h"

class QGroupBox;
class QLineEdit;

namespace movra {

class ConsoleGridView;

// The object names of a page's controls, as the editor's pages call them.
struct RefPageNames {
    const char* grid;
    const char* groupSpin;
    const char* numberSpin;
    const char* idSpin;
    const char* fullLabel;
    const char* symLabel;
    const char* grNumLabel;
    const char* writeButton;
    const char* updateButton;
    const char* columnEdit = nullptr;  // the journal pages
    int idMax = 99999999;
};

class ConsoleRefPageView : public ConsolePageView {
    Q_OBJECT
public:
    ConsoleRefPageView(RefTableKind kind, const RefPageNames& names, ConsoleFillingFlags& locks,
                       std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleGridModel& grid() { return grid_; }
    ConsoleRefPage& refs() { return refs_; }
    ConsoleSpin& groupSpin() { return group_; }
    ConsoleSpin& numberSpin() { return number_; }
    ConsoleSpin& idSpin() { return id_; }
    QString& columnEdit() { return columnEdit_; }
    ConsoleGridView* gridView() const { return view_; }
    QGroupBox* upperGroup() const { return upper_; }

    // The ID editor with Base IDs, else the group and number editors.
    void showIdEditors(bool ids) { picker_.showIdEditors(ids); }
    void sync() override;

    // The pickers show the current row's own parameter (a refill, a row
    // picked): what they held before is no longer the user's.
    void showRowInPickers();
    // What the user typed into the pickers and "Редактировать" has not yet
    // written into the current row ("группа 3 и номер 7", "ID 12"); empty
    // when the user typed nothing since the pickers last showed the row, so
    // no question is ever asked about a value the window put there itself.
    QString typedPick() const { return typed_ ? refs_.pendingPick() : QString(); }

private:
    ConsoleGridModel grid_;
    ConsoleSpin group_{0, 99}, number_{0, 99}, id_;
    QString fullName_, symbol_, grNum_, columnEdit_;
    ConsoleRefPage refs_;
    ConsoleGridView* view_ = nullptr;
    QGroupBox* upper_ = nullptr;
    ConsoleParamPicker picker_;
    QLineEdit* columnLine_ = nullptr;
    bool typed_ = false;  // the user changed a picker since it last showed the row
};

}  // namespace movra
