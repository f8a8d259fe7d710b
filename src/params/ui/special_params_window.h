#pragma once
// TFormAtrib "Создание  и просмотр атрибутов": the special-parameter record of
// the project type, its work list and (for the types other than 5 and 6) the
// start mask, the five logs and the byte swap.
#include <array>

#include "params/special_params.h"
#include "params/ui/record_editor_dialog.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace movra {

class SpecialParamsWindow : public RecordEditorDialog {
    Q_OBJECT
public:
    explicit SpecialParamsWindow(QWidget* parent = nullptr);

    SpecialParamsEditor& editor() { return editor_; }
    QTableWidget* grid() const { return grid_; }
    GroupNumberPicker* picker() const { return picker_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QCheckBox* numberingControl() const { return control_; }
    QTabWidget* pages() const { return pages_; }
    QCheckBox* startBit(int bit) const { return startBits_[std::size_t(bit)]; }
    QLabel* startLabel() const { return kodPusk_; }
    QCheckBox* logBox(int log) const { return logs_[std::size_t(log - 1)].present; }
    QCheckBox* logBit(int log, int bit) const { return logs_[std::size_t(log - 1)].bits[std::size_t(bit)]; }
    QRadioButton* logEmergency(int log) const { return logs_[std::size_t(log - 1)].emergency; }
    QRadioButton* logInformational(int log) const { return logs_[std::size_t(log - 1)].informational; }
    QLabel* logLabel(int log) const { return logs_[std::size_t(log - 1)].label; }
    QRadioButton* swapYes() const { return swapYes_; }
    QRadioButton* swapNo() const { return swapNo_; }
    QLabel* damageLabel() const { return damage_; }

    void selectRow(int row);
    void addClick();
    void editClick();
    void deleteClick();

protected:
    void prepareShow() override;
    void showNotice();  // the red line: damage, then values the file holds otherwise
    bool pendingChanges() const override { return editor_.changed(); }
    void applySettings() override;
    void cancelSettings() override;
    bool askOnClose() const override { return editor_.closeNeedsQuestion(); }
    bool closeOnlyDrops() const override { return editor_.closeOnlyDrops(); }
    QString closeQuestion() const override;
    RecoveryPlan closeRecovery() override;
    bool closeAnswered(int answer) override;
    bool confirmPendingEdit() override;
    void onTimer() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct LogRow {
        QCheckBox* present = nullptr;
        std::array<QCheckBox*, 16> bits{};
        QRadioButton* emergency = nullptr;
        QRadioButton* informational = nullptr;
        QLabel* label = nullptr;
    };
    QWidget* buildSecondPage();
    void fillGrid();
    void setRanges();
    void refreshSecondPage();
    void refreshLog(int log);
    void rowSelected();

    SpecialParamsEditor editor_;
    QLabel* damage_ = nullptr;
    QTabWidget* pages_;
    QTableWidget* grid_;
    GroupNumberPicker* picker_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QCheckBox* control_;
    QWidget* secondPage_ = nullptr;
    std::array<QCheckBox*, 16> startBits_{};
    QLabel* kodPusk_ = nullptr;
    std::array<LogRow, 5> logs_{};
    QRadioButton* swapYes_ = nullptr;
    QRadioButton* swapNo_ = nullptr;
    bool filling_ = false;
    // The code the group and number fields showed when the window last set
    // them: anything else there was typed and not yet entered.
    std::uint16_t pickerShown_ = 0;
};

}  // namespace movra
