#pragma once
// The sub-page "Счетчик электричества" of the console-data editor: six inner
// pages ("Уставки" .. "Добыча"), each a list of meter slots with its group
// and number pickers, "Редактировать" and the journal box.
#include <QWidget>

#include <array>

#include "console/console_electr.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleElectrPageView : public QWidget {
    Q_OBJECT
public:
    ConsoleElectrPageView(int k, ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleElectrPage& page() { return page_; }
    ConsoleGridView* gridView() const { return view_; }
    QCheckBox* journalBox() const { return journal_; }
    // Widgets from the models.
    void sync();

private:
    void run(const std::function<void()>& f) {
        f();
        sync();
    }

    ConsoleElectrPage page_;
    ConsoleFillingFlags& locks_;
    ConsoleGridView* view_ = nullptr;
    QSpinBox* groupBox_ = nullptr;
    QSpinBox* numberBox_ = nullptr;
    QLabel* fullLabel_ = nullptr;
    QLabel* symLabel_ = nullptr;
    QCheckBox* journal_ = nullptr;
};

struct ConsoleElectrPages {
    std::array<ConsoleElectrPageView*, kElectrPageCount> pages{};
};

ConsoleElectrPages installElectrPages(ConsoleEditorWindow& window);

// RefrPrmElectr: the six grids with their pickers. RefrGurnalElectr: the six
// journal boxes from the flags, under the check-box lock.
void RefrPrmElectr(const ConsoleElectrPages& pages);
void RefrGurnalElectr(const ConsoleElectrPages& pages, ConsoleFillingFlags& locks);

}  // namespace movra
