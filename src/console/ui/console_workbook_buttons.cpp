/*
 * Connects the export and import buttons of three editor pages to the workbook exchange.
 * connectButton finds a button by object name and runs its action only after the window's open
 * cell edits are committed. Each page's connector looks up its view, and after an import it
 * refreshes what the view shows. A page or view that is not found leaves its buttons unconnected.
 */
#include "console/ui/console_workbook_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <functional>

#include "console/console_workbooks.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_event_page.h"
#include "console/ui/console_filter_page.h"
#include "console/ui/console_scada_access_page.h"
#include "console/ui/console_troubl_page.h"
#include "core/ui/open_cell_edits.h"
#include "core/ui/wait_cursor.h"

namespace movra {

namespace {

// Returns false when the page is null or has no button of that name; the callers here do not use
// the result. With the window as context, the connection ends when the window is destroyed.
bool connectButton(QWidget* page, const char* name, QObject* context, const std::function<void()>& click) {
    auto* b = page ? page->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    if (!b) return false;
    // An export or import reads the tables as they are: a text still open in
    // a cell editor of the window is stored first.
    QObject::connect(b, &QAbstractButton::clicked, context, [b, click] {
        // If committing the open edits fails, the export or import does not run.
        if (commitOpenEdits(b->window())) click();
    });
    return true;
}

// False when the tab control has no current page.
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
            // The wait cursor lives in its own block so that it is gone before the page is
            // redrawn.
            WaitCursor wait;
            importTroublWorkbook(w.windowTitle());
        }
        // The troubleshooting page is redrawn only while it is the active tab.
        if (!activePageIs(w, QStringLiteral("TabSh_TroublSut"))) return;
        page->tree()->collapseAll();
        // The route is shown again only when a tree node is current, since selectedEntry gives -1
        // with none selected.
        if (page->tree()->currentItem()) page->ShowRouteWindows(page->selectedEntry());
        // An open window panel gets the same Panel34Click handling as a click on it.
        if (page->windowPanel()->isVisible()) page->Panel34Click();
    });
}

void connectEventButtons(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSheet6"));
    auto* view = host ? host->findChild<ConsoleEventPageView*>() : nullptr;
    if (!view) return;
    // After either button the parameter grid shows the selected event's
    // parameters again (the import may have renamed their columns).
    connectButton(view, "SpeedButton3", &w, [view] {
        exportTrendListWorkbook();
        view->run([view] { view->page().RefrMassPrmTrend(); });
        // Focus goes back to the trend list only when it is visible.
        if (view->trendView()->isVisible()) view->trendView()->setFocus();
    });
    connectButton(view, "SpeedButton5", &w, [&w, view] {
        {
            WaitCursor wait;
            importTrendListWorkbook(w.windowTitle());
        }
        // Unlike the other two pages, the event page is refreshed whether or not it is the active
        // tab.
        view->run([view] {
            view->page().RefrMassTrend();
            view->page().RefrMassPrmTrend();
        });
        // The import also brought back the filter names.
        if (ConsoleFilterPage* filters = w.filterPage()) filters->RefrFiltr();
    });
}

void connectScadaAccessButtons(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSheetDostASU"));
    auto* view = host ? host->findChild<ConsoleDefaultASUPageView*>() : nullptr;
    if (!view) return;
    connectButton(view, "SpeedButton18", &w, [] { exportDostupASUWorkbook(); });
    connectButton(view, "SpeedButton15", &w, [&w, view] {
        {
            WaitCursor wait;
            importDostupASUWorkbook(w.windowTitle());
        }
        // As with the troubleshooting page, the refresh runs only while this page is the active
        // tab.
        if (!activePageIs(w, QStringLiteral("TabSheetDostASU"))) return;
        view->page().RefrDefaultASUTek();
        view->page().RefrDefaultASUUst();
        view->sync();
    });
}

}  // namespace

// Each connector returns early when its page is absent, so the three are independent and their
// order does not matter.
void connectConsoleWorkbookButtons(ConsoleEditorWindow& w) {
    connectTroublButtons(w);
    connectEventButtons(w);
    connectScadaAccessButtons(w);
}

}  // namespace movra
