#pragma once
// TFormDLL: the two default parameter lists of the maker's PC tool, the edit
// list (left half) and the monitor list (right half).
#include <array>

#include "params/pc_tool_lists.h"
#include "params/ui/record_editor_dialog.h"
#include "platform/dialogs.h"

namespace movra {

class PcToolListsWindow : public RecordEditorDialog {
    Q_OBJECT
public:
    explicit PcToolListsWindow(QWidget* parent = nullptr);

    struct Half {
        PcList list = PcList::Edit;
        QTableWidget* grid = nullptr;
        GroupNumberPicker* picker = nullptr;
        QPushButton* add = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* remove = nullptr;
    };
    const Half& halfOf(PcList which) const { return halves_[which == PcList::Edit ? 0 : 1]; }
    PcToolListsEditor& editor() { return editor_; }
    QCheckBox* numberingControl() const { return control_; }
    QLabel* damageLabel() const { return damage_; }

    void selectRow(PcList which, int row);
    void addClick(PcList which);
    void editClick(PcList which);
    void deleteClick(PcList which);

protected:
    void prepareShow() override;
    bool pendingChanges() const override { return editor_.changed(); }
    void applySettings() override;
    void cancelSettings() override;
    bool askOnClose() const override { return editor_.closeNeedsQuestion(); }
    QString closeQuestion() const override;
    RecoveryPlan closeRecovery() override;
    bool closeAnswered(int answer) override {
        return answer != id::Cancel && editor_.closeAnswered(answer == id::Yes);
    }
    void resizeEvent(QResizeEvent* e) override;

private:
    Half& half(PcList which) { return halves_[which == PcList::Edit ? 0 : 1]; }
    QWidget* buildHalf(Half& h, QWidget* parent, const QString& caption, const char* grid, const char* group,
                       const char* number, const char* label, const char* add, const char* edit, const char* remove);
    // spinsFromRow: after the rows the spin edits follow the current row (the
    // first row gives the lowest group and number 0).
    void fillGrid(PcList which, bool spinsFromRow = true);
    void setRanges();
    void rowSelected(PcList which);

    PcToolListsEditor editor_;
    std::array<Half, 2> halves_;
    QCheckBox* control_;
    QLabel* damage_ = nullptr;
    bool filling_ = false;
};

}  // namespace movra
