#pragma once
// The console-data editor's SCADA access pages: the main page "Доступ по АСУ"
// (the two access lists side by side under their tool bar) and the sub-page of
// the same name (the list of parameters open to SCADA), put into their frames
// and plugged into the editor's preparation, Cancel and sub-page change.
#include <QString>
#include <QWidget>

#include <functional>

#include "console/console_scada_access.h"

class QLabel;
class QSpinBox;
class QToolButton;

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleDefaultASUPageView : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleDefaultASUPageView(QWidget* parent = nullptr);

    ConsoleDefaultASUPage& page() { return page_; }
    ConsoleGridView* gridView(AccessList list) const { return list == AccessList::Tek ? tek_ : ust_; }
    // Widgets from the models.
    void sync();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void run(const std::function<void()>& f) {
        f();
        sync();
    }

    ConsoleDefaultASUPage page_;
    ConsoleGridView* tek_ = nullptr;
    ConsoleGridView* ust_ = nullptr;
};

class ConsoleLimitASUPageView : public QWidget {
    Q_OBJECT
public:
    ConsoleLimitASUPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleLimitASUPage& page() { return page_; }
    ConsoleGridView* gridView() const { return view_; }
    void sync();

private:
    void run(const std::function<void()>& f) {
        f();
        sync();
    }

    ConsoleLimitASUPage page_;
    ConsoleGridView* view_ = nullptr;
    QSpinBox* groupBox_ = nullptr;
    QSpinBox* numberBox_ = nullptr;
    QSpinBox* idBox_ = nullptr;
    QLabel* fullLabel_ = nullptr;
    QLabel* symLabel_ = nullptr;
    QLabel* grNumLabel_ = nullptr;
};

struct ConsoleScadaAccessPages {
    ConsoleDefaultASUPageView* lists = nullptr;  // TabSheetDostASU
    ConsoleLimitASUPageView* limits = nullptr;   // TabSheet10
};

ConsoleScadaAccessPages installScadaAccessPages(ConsoleEditorWindow& window);

}  // namespace movra
