#include "console/ui/console_workbook_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

#include "console/console_workbooks.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_troubl_page.h"

namespace movra {

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool connectButton(QWidget* page, const char* name, QObject* context, const std::function<void()>& click) {
    auto* b = page ? page->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    if (!b) return false;
    QObject::connect(b, &QAbstractButton::clicked, context, click);
    return true;
}

bool activePageIs(const ConsoleEditorWindow& w, const QString& objectName) {
    const QWidget* cur = w.PageControl1()->currentWidget();
    return cur && cur->objectName() == objectName;
}

void connectTroublButtons(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSh_TroublSut"));
    auto* page = host ? host->findChild<ConsoleTroublPage*>() : nullptr;
    if (!page) return;
    connectButton(page, "SpeedButton13", &w, [] { exportTroublWorkbook(); });
    connectButton(page, "SpeedButton14", &w, [&w, page] {
        {
            WaitCursor wait;
            importTroublWorkbook(w.windowTitle());
        }
        if (!activePageIs(w, QStringLiteral("TabSh_TroublSut"))) return;
        page->tree()->collapseAll();
        if (page->tree()->currentItem()) page->ShowRouteWindows(page->selectedEntry());
        if (page->windowPanel()->isVisible()) page->Panel34Click();
    });
}

}  // namespace

void connectConsoleWorkbookButtons(ConsoleEditorWindow& w) { connectTroublButtons(w); }

}  // namespace movra
