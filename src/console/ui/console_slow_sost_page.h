#pragma once
// The sub-page "Слово состояния" of the console-data editor: the table of
// status words, the pickers and buttons of a word, and the in-place edited
// table of the selected word's decoding rows. The rules are
// ConsoleSlowSostPage's; the widgets show its models.
#include <QWidget>

#include <functional>

#include "console/console_slow_sost.h"
#include "console/ui/console_page_view.h"

class QGroupBox;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleSlowSostPageView : public ConsolePageView {
    Q_OBJECT
public:
    ConsoleSlowSostPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleSlowSostPage& page() { return page_; }
    ConsoleGridView* sostView() const { return sostView_; }
    ConsoleGridView* maskView() const { return maskView_; }

    // The ID editor with Base IDs, else the group and number editors.
    void showIdEditors(bool ids) { picker_.showIdEditors(ids); }
    void sync() override;

private:
    ConsoleSlowSostPage page_;
    ConsoleGridView* sostView_ = nullptr;
    ConsoleGridView* maskView_ = nullptr;
    QGroupBox* maskGroup_ = nullptr;
    ConsoleParamPicker picker_;
};

// Puts the page into its frame "TabSheet13" and plugs it into the editor's
// preparation, Cancel and sub-page change.
ConsoleSlowSostPageView* installSlowSostPage(ConsoleEditorWindow& window);

}  // namespace movra
