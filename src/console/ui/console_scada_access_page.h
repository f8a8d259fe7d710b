#pragma once
// The console-data editor's SCADA access pages: the main page "Доступ по АСУ"
// (the two access lists side by side under their tool bar) and the sub-page of
// the same name (the list of parameters open to SCADA), put into their frames
// and plugged into the editor's preparation, Cancel and sub-page change.
#include <QString>
#include <QWidget>

#include <functional>

#include "console/console_scada_access.h"
#include "console/ui/console_page_view.h"

namespace movra {

class ConsoleEditorWindow;
class ConsoleGridView;

class ConsoleDefaultASUPageView : public ConsolePageView {
    Q_OBJECT
public:
    explicit ConsoleDefaultASUPageView(QWidget* parent = nullptr);

    ConsoleDefaultASUPage& page() { return page_; }
    ConsoleGridView* gridView(AccessList list) const { return list == AccessList::Tek ? tek_ : ust_; }
    void sync() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ConsoleDefaultASUPage page_;
    ConsoleGridView* tek_ = nullptr;
    ConsoleGridView* ust_ = nullptr;
};

class ConsoleLimitASUPageView : public ConsolePageView {
    Q_OBJECT
public:
    ConsoleLimitASUPageView(ConsoleFillingFlags& locks, std::function<bool()> bounded, QWidget* parent = nullptr);

    ConsoleLimitASUPage& page() { return page_; }
    ConsoleGridView* gridView() const { return view_; }
    void sync() override;

private:
    ConsoleLimitASUPage page_;
    ConsoleGridView* view_ = nullptr;
    ConsoleParamPicker picker_;
};

struct ConsoleScadaAccessPages {
    ConsoleDefaultASUPageView* lists = nullptr;  // TabSheetDostASU
    ConsoleLimitASUPageView* limits = nullptr;   // TabSheet10
};

ConsoleScadaAccessPages installScadaAccessPages(ConsoleEditorWindow& window);

}  // namespace movra
