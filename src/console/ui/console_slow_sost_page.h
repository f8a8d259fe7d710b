#pragma once
// The sub-page "Слово состояния" of the console-data editor: the table of
// status words, the pickers and buttons of a word, and the in-place edited
// table of the selected word's decoding rows. The rules are
// ConsoleSlowSostPage's; the widgets show its models.
#include <QWidget>

#include <functional>

#include "console/console_slow_sost.h"

class QGroupBox;
class QLabel;
class QSpinBox;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleSlowSostPageView : public QWidget {
    Q_OBJECT
public:
    ConsoleSlowSostPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleSlowSostPage& page() { return page_; }
    ConsoleGridView* sostView() const { return sostView_; }
    ConsoleGridView* maskView() const { return maskView_; }

    // The ID editor with Base IDs, else the group and number editors.
    void showIdEditors(bool ids);
    // Widgets from the models (after every handler and every refill).
    void sync();

private:
    void run(const std::function<void()>& f) {
        f();
        sync();
    }

    ConsoleSlowSostPage page_;
    ConsoleGridView* sostView_ = nullptr;
    ConsoleGridView* maskView_ = nullptr;
    QGroupBox* maskGroup_ = nullptr;
    QSpinBox* idBox_ = nullptr;
    QSpinBox* groupBox_ = nullptr;
    QSpinBox* numberBox_ = nullptr;
    QLabel* fullLabel_ = nullptr;
    QLabel* symLabel_ = nullptr;
    QLabel* grNumLabel_ = nullptr;
    QWidget* idEditors_[3] = {};
    QWidget* pairEditors_[4] = {};
};

// Puts the page into its frame "TabSheet13" and plugs it into the editor's
// preparation, Cancel and sub-page change.
ConsoleSlowSostPageView* installSlowSostPage(ConsoleEditorWindow& window);

}  // namespace movra
