#pragma once
// The console-data editor (modal, created once at start-up): six pages and the
// sub-pages of "Дополнительное определение параметров", each a frame that its
// page's code fills through the hooks below; the change control of
// ConsoleEditorState behind Apply, Cancel and the close.
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <map>

#include "console/console_editor_state.h"
#include "platform/hook_list.h"
#include "console/console_validity.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace movra {

class ConsoleFilterPage;

// What the pages put into the editor's preparation, Cancel and sub-page
// change. Each runs only when set; an exception thrown by one of them is
// handled as the step it belongs to says.
struct ConsoleEditorPageHooks {
    // Parts of InitEditorState, in its order.
    std::function<void()> initUFPlotterHeads;    // U/f and recorder grid heads
    std::function<void()> initJournalEditors;    // ID or group/number editors by YesBaseID
    std::function<void()> initTroublPage;        // troubleshooting panel
    std::function<void()> initPolzProtEditors;   // user SCADA protocol editors
    std::function<void()> initEventKind;         // current event type "Останов(- Prm)    F3"

    // FillAllPages, in this order (the filter page and the mechanism and
    // option boxes are the editor's own and come between them).
    std::function<void()> fillDopPrmHeads;       // special, alarm and start journal grid heads
    std::function<void()> fillUFPlotterGrids;    // U/f and recorder purposes back to their fixed texts
    std::function<void()> fillLimitASUHead;      // head of the SCADA-limit grid
    std::function<void()> fillElectrGrids;       // electricity grids
    std::function<void()> fillXMLGridAutoA;      // XML grid and the auto-adaptation page
    std::function<void()> fillPolzProtASUHead;   // head of the user SCADA protocol grid
    std::function<void()> fillDopPrmContents;    // special, alarm and start journal contents
    std::function<void()> fillUFPlotterContents;
    std::function<void()> fillSlowSost;          // status-word grids
    std::function<void()> fillPolzProt;          // user SCADA and TMC protocol pages
    std::function<void()> fillDefaultASU;        // the two SCADA access lists
    std::function<void()> fillEventPage;         // event kinds, event grid, event-parameter grid
    // These four run one after the other; an exception skips the rest of them.
    std::function<void()> fillLimitASUGrid;
    std::function<void()> fillElectrContents;
    std::function<void()> fillElectrJournalBoxes;
    std::function<void()> fillXMLContents;
    std::function<void()> fillAutoADinamogr;     // auto-adaptation and dynamogram state
    std::function<void()> fillTroublPage;        // troubleshooting page
    // After the pages are filled: the spin and grid handlers that show the
    // current rows' labels.
    std::function<void()> showCurrentRows;

    // Cancel: the grids refilled from the restored tables, in this order.
    std::function<void()> cancelEvents;
    std::function<void()> cancelLimitASU;
    std::function<void()> cancelElectr;
    std::function<void()> cancelXML;
    std::function<void()> cancelDopPrm;
    std::function<void()> cancelUFPlotter;
    std::function<void()> cancelTroubl;          // route windows of the selected node, tree collapsed
    std::function<void()> cancelSlowSost;        // status-word grids
    std::function<void()> cancelPolzProt;        // user SCADA and TMC protocol pages

    // A sub-page became active (by the sub-page's object name), then the
    // SCADA-limit page's own change.
    std::map<QString, std::function<void()>> subPageActivated;
    std::function<void()> pageControlASUChange;
    // Apply on the event page ends an edit in progress in the event grid.
    std::function<void()> focusEventGrid;
    // At close: the route-window panel, when it is open.
    std::function<void()> closeRoutePanel;
    // The route window panel holds text not yet saved into its route; saving
    // it (false when the panel refused, its message shown).
    std::function<bool()> routePanelPending;
    std::function<bool()> saveRoutePanel;
    // Group and number (or ID, or a journal's column name) typed on a page of
    // "Дополнительное определение параметров" and not written with
    // "Редактировать": asked about at close; false when the answer keeps the
    // window ("Отмена", or a "Да" whose write the page refused).
    std::function<bool()> confirmPendingPicks;
    // After the workbook import has refilled the other grids: the status-word
    // grid refilled, its click, then the status words rebuilt from it.
    std::function<void()> afterImport;
};

class ConsoleEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConsoleEditorWindow(QWidget* parent = nullptr);

    ConsoleEditorState& state() { return state_; }
    ConsoleEditorPageHooks& hooks() { return hooks_; }

    // The page control, the sub-page control, and a page frame by its object
    // name ("TabSheet6", "TabSheet3", "TabSh_ProtASU", ...).
    QTabWidget* PageControl1() const { return pageControl1_; }
    QTabWidget* PageControl2() const { return pageControl2_; }
    QWidget* page(const QString& objectName) const;
    bool pageShown(const QString& objectName) const;
    ConsoleFilterPage* filterPage() const { return filterPage_; }
    // The tool buttons beside the mechanism group of "Дополнительное определение параметров".
    QWidget* dopPrmToolPanel() const { return dopPrmTools_; }
    QCheckBox* mechanismBox(int tag) const { return mechanismBoxes_[std::size_t(tag)]; }
    QPushButton* applyButton() const { return butOK_; }
    QPushButton* cancelButton() const { return butCansel_; }
    QTimer* timer() const { return timer1_; }

    // The window's handlers.
    void FormShow();
    // A recovery file asked for by takeConsoleRecoveryAtNextShow, into the
    // tables and pages after the baselines were taken.
    void takeRecoveryAfterBaselines();
    void FormClose();
    // The questions before a close: a route window open in its panel, then
    // unapplied edits. False when the user keeps the window.
    bool confirmClose();
    // Every page shown anew from the tables after they were put back.
    void showRestoredTables();
    void FormResize();
    void Timer1Timer();
    void But_OKClick();
    void ButCanselClick();
    void PageControl1Change();
    void PageControl2Change();
    // "Проверка достоверности": the pages walked, the findings shown.
    void Button24Click();
    void InitEditorState();
    void FillAllPages();
    // Mechanism boxes.
    void CheckBox193Click(QCheckBox* sender);
    void FillMechanismBoxes();
    // The boxes (and their sub-pages) as the mask says, the mask left as it is.
    void setMechanismBoxes(std::uint32_t mask);
    void ShowMechanismPages();
    // The pages whose file sections the read did not load, greyed with the
    // reason; the notice and "Заменить поврежденные секции…" under the buttons.
    void markUnloadedPages();
    void replaceDamagedClick();
    QLabel* unloadedNotice() const { return unloadedNotice_; }
    QPushButton* replaceDamagedButton() const { return replaceDamaged_; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildPages();
    void buildMechanismGroup(QWidget* page);
    bool showValidityPage(const ValidityPage& page);

    ConsoleEditorState state_;
    ConsoleEditorPageHooks hooks_;
    QTabWidget* pageControl1_ = nullptr;
    QTabWidget* pageControl2_ = nullptr;
    QTabWidget* pageControl3_ = nullptr;  // the six electricity pages
    QTabWidget* pageContProt_ = nullptr;  // "АСУ" and "ТМС"
    QWidget* page2_ = nullptr;
    QGroupBox* mechanismGroup_ = nullptr;
    QWidget* panel25_ = nullptr;          // the search panel
    QWidget* dopPrmTools_ = nullptr;
    ConsoleFilterPage* filterPage_ = nullptr;
    std::array<QCheckBox*, kMechanismBoxes> mechanismBoxes_{};
    QPushButton* butOK_ = nullptr;
    QPushButton* butCansel_ = nullptr;
    QPushButton* button24_ = nullptr;
    QPushButton* replaceDamaged_ = nullptr;
    QLabel* unloadedNotice_ = nullptr;
    QCheckBox* chBoxContr_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool open_ = false;
};

// Registers the editor as the start-up window "TFormDanZuro07".
void registerConsoleEditorWindow();

// The next showing of the editor takes the recovery file `path` (its kind
// `tag`, "console_settings"...) into its pages after it took its baselines
// from the project's files, so the recovered data are unsaved edits: "Применить"
// is enabled, and the close asks. consoleRecoveryTaken() says, after that
// showing, whether the file's data were taken (and forgets the request).
void takeConsoleRecoveryAtNextShow(const QString& tag, const QString& path);
bool consoleRecoveryTaken();

// Grid columns as multiples of one unit: Trunc((width - 25) / sum of multiples).
int consoleGridUnit(int gridWidth, int multiplesSum);

}  // namespace movra
