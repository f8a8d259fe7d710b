#pragma once
// The sub-page "XML" of the console-data editor (the list of parameters the
// console writes into its XML file), and the pages "Автоадаптация",
// "Динамограмма", "Вычисляемые параметры" and "Спец.расшифровка событий",
// which are laid out but keep only the two switches.
#include <QWidget>

#include "console/console_xml.h"
#include "console/ui/console_page_view.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleXmlPageView : public ConsolePageView {
    Q_OBJECT
public:
    ConsoleXmlPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleXmlPage& page() { return page_; }
    ConsoleGridView* gridView() const { return view_; }
    void sync() override;

private:
    ConsoleXmlPage page_;
    ConsoleGridView* view_ = nullptr;
    ConsoleParamPicker picker_;
    QLineEdit* nameEdit_ = nullptr;
};

struct ConsoleXmlPages {
    ConsoleXmlPageView* xml = nullptr;     // TabSheetXML
    QCheckBox* autoAdapt = nullptr;        // ChBoxAutA
    QComboBox* autoAEvents = nullptr;      // CombBoxAut1
    std::vector<QWidget*> autoAGroups;     // shown only in the auto-adaptation mode
    QCheckBox* dinamogr = nullptr;         // ChBoxDin
    QWidget* dinPanel = nullptr;           // the dynamogram settings
};

ConsoleXmlPages installXmlPages(ConsoleEditorWindow& window);

// The groups of the auto-adaptation page and the dynamogram settings follow
// their switches.
void ShowAutoAGroups(const ConsoleXmlPages& pages);
void ShowDinPanel(const ConsoleXmlPages& pages);

}  // namespace movra
