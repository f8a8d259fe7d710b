#pragma once
// The project window (TForm4): the member files of the project in their rows
// and the project settings of [Nastr]. Adding and removing a member goes
// through the main window (WM_ProjectFile); "OK" takes the settings over and
// writes [Nastr] when <project>.ini exists. Closing with settings not taken
// over asks whether to save them.
#include <QWidget>

#include <functional>

#include "core/project_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace movra {

// What "OK" needs when it changes the project's type; unset ones are skipped.
struct ProjectTypeHooks {
    // The type is about to change from `fromType`: what is held for that type
    // (the Base ID list) is offered for saving; false keeps the type.
    std::function<bool(int fromType)> leave;
    // The type is now `toType`: its own lists replace the former type's.
    std::function<void(int toType)> enter;
};
// Kept across projects on purpose: installed at start-up.
ProjectTypeHooks& projectTypeHooks();

class ProjectWindow : public QWidget {
    Q_OBJECT
public:
    // path: the caption (the project file).
    explicit ProjectWindow(const QString& path, QWidget* parent = nullptr);

    // The selected row and its text, as the member commands need them.
    ProjectWindowSelection selection() const;
    void selectRow(int row);

    // Loads the controls from the settings (done on show).
    void loadSettings();
    // The timer's check: "OK" and the dependent controls.
    void refreshState();
    // "OK". False when <project>.ini could not be written (after a message).
    // With `saveTo` the settings shown go into a copy of <project>.ini there,
    // asking nothing, and the project keeps the settings it had.
    bool applySettings(const QString& saveTo = QString());

Q_SIGNALS:
    void activated();
    void closed();
    // The settings were taken over (the main window's menus follow VerForPelta).
    void settingsApplied();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void memberButton(int row);
    void typeChanged(int type);
    void spoChanged(int spo);
    void followMultilang();
    bool differs() const;
    // The settings of [Nastr] as the controls show them differ from the project's.
    bool settingsDiffer() const;
    // The controls of the [Nastr] keys the read found damaged (or all of them
    // for a file in another encoding) are locked: they show no value to take.
    void lockDamaged();
    bool damaged(const char* key) const;  // the read of [Nastr] could not take this key

    QTableWidget* grid_;
    QPushButton* rowButtons_[7]{};
    QComboBox* comBoxProj_;
    QComboBox* viborSPO_;
    QCheckBox* poliLang_;
    QCheckBox* addAttr_;
    QCheckBox* messPult_;
    QCheckBox* ledName_;
    QCheckBox* unicod_;
    QCheckBox* baseID_;
    QRadioButton* u16_;
    QRadioButton* u32_;
    QSpinBox* nameLen_;
    QSpinBox* messLen_;
    QSpinBox* unitLen_;
    QSpinBox* helpLen_;
    QList<QLabel*> spinLabels_;
    QPushButton* ok_;
    QWidget* settings_;
    QLabel* damage_;
    QStringList damagedKeys_;
    bool refused_ = false;  // <project>.ini in another encoding: nothing to apply
    QTimer* timer_;
    bool coupling_ = false;
};

}  // namespace movra
