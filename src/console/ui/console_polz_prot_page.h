#pragma once
// The pages "АСУ" and "ТМС" of the sub-page "Пользовательские протоколы":
// widgets over PolzProtASUPage and PolzProtTMCPage, put into their frames and
// plugged into the editor's preparation, Cancel and the protocol page change.
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "console/console_polz_prot.h"

class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

// One picker's widgets: the three spins and the three labels.
struct PolzProtPickerWidgets {
    QSpinBox* id = nullptr;
    QSpinBox* group = nullptr;
    QSpinBox* number = nullptr;
    QLabel* name = nullptr;
    QLabel* sym = nullptr;
    QLabel* idLabel = nullptr;
    std::vector<QWidget*> idEditors;
    std::vector<QWidget*> pairEditors;
};

// What the two pages share: the setting labels that load a setting back when
// clicked, the pickers, and the refresh of every widget from the models.
class PolzProtPageBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The ID spins with Base IDs, else the group and number spins.
    void ShowPolzProtIdEditors(bool ids);
    // Widgets from the models (after every handler and every refill).
    void sync();
    ConsoleGridView* gridView() const { return view_; }

protected:
    struct Picker {
        PolzProtPicker* model;
        PolzProtPickerWidgets w;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    void run(const std::function<void()>& f) {
        f();
        sync();
    }
    QGroupBox* makePicker(PolzProtPicker& model, const QString& title, const char* groupName,
                          const std::array<const char*, 6>& names);
    // The page's grid in a titled group box; view_ becomes its view.
    QGroupBox* makeGridGroup(ConsoleGridModel& grid, const QString& title, const char* groupName, const char* gridName,
                             std::vector<int> multiples);
    QWidget* makeSettingsRow(const std::array<const char*, 8>& names, const std::array<const char16_t*, 4>& captions,
                             std::array<QString, 4>& texts);
    virtual void settingLabelClicked(ProtSetting s) = 0;

    ConsoleGridView* view_ = nullptr;
    std::vector<Picker> pickers_;
    std::array<QLabel*, 4> settingLabels_{};
    std::array<QString, 4>* settingTexts_ = nullptr;
};

class PolzProtASUPageView : public PolzProtPageBase {
    Q_OBJECT
public:
    PolzProtASUPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);
    PolzProtASUPage& page() { return page_; }

private:
    void settingLabelClicked(ProtSetting s) override;
    PolzProtASUPage page_;
};

class PolzProtTMCPageView : public PolzProtPageBase {
    Q_OBJECT
public:
    PolzProtTMCPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);
    PolzProtTMCPage& page() { return page_; }

private:
    void settingLabelClicked(ProtSetting s) override;
    PolzProtTMCPage page_;
};

struct ConsolePolzProtPages {
    PolzProtASUPageView* asu = nullptr;  // TabSh_ProtASU
    PolzProtTMCPageView* tmc = nullptr;  // TabSh_ProtTMC
};

// Builds both pages into their frames and wires them into the editor.
ConsolePolzProtPages installPolzProtPages(ConsoleEditorWindow& window);

// The protocol page change: the active page's row click, then the layout.
void PageContProtChange(ConsoleEditorWindow& window, const ConsolePolzProtPages& pages);

}  // namespace movra
