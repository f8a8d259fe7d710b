#pragma once
// The event list page of the console-data editor: the event grid (one row
// per event with its filter kind and decoding kind), the parameter grid of
// the selected event, the two kind button groups, the parameter editor with
// its column name, the update by reference and the parameter search. Every
// edit goes into the event list at once and rebuilds the journal column
// heads. The page's widgets only show this state and hand clicks to it.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "console/console_editor_state.h"
#include "console/console_events.h"
#include "console/console_grid_model.h"
#include "console/console_refs.h"

namespace movra {

// Texts of the page.
extern const char16_t* const kTrendMustHaveNoPrm;  // "Тренд не должен иметь параметров!"
extern const char16_t* const kPrmAlreadyChosen;    // "Параметр уже выбран!"
// "Наименование столбца <name>  уже есть!"
QString columnNameExistsText(const QString& name);

constexpr int kRashKinds = 5;
// Position of a trimmed name among the trimmed kind names; -1 when none.
int TrendKindOfName(const QString& name);
int RashKindOfName(const QString& name);
// Only the event kinds 8 to 13 carry parameters; the others are trends.
bool KindMayHavePrm(int kind);
// Why the next build would not keep the parameter (group, number) on the
// event: the netlist does not give it that parameter, or has no such event.
// Empty when it would keep it.
QString prmNotKeptText(const TTrend_type& event, int group, int number);

// Legend colours of the decoding kinds as 0xRRGGBB, and the fill of a
// selected row. A row whose decoding text names no kind keeps the grid's own
// background (kNoLegend).
constexpr std::uint32_t kSelectedRowFill = 0xFFFF00;
constexpr std::uint32_t kNoLegend = 0xFFFFFFFF;
std::uint32_t RashKindColour(int kind);
// The fill of a data row of the event grid.
std::uint32_t TrendRowFill(const ConsoleGridModel& grid, int row, bool selected);

// The parameter search over TblParam: the words of text (split at blanks,
// words under 3 characters skipped) against every full name, case-insensitive.
enum class PrmSearchStyle {
    EventPage,  // "     ID = 7 (5, 3) ", name + " {Гр. group}", "", 8 blanks + help
    DopPrmPage, // "ID = 7(5, 3) name {Гр. group}", 8 blanks + help
};
QStringList SearchPrmText(const QString& text, PrmSearchStyle style);
// The name of a parameter group, " ???? " when TblGroup has none.
QString PrmGroupName(int group);

class ConsoleEventPage {
public:
    explicit ConsoleEventPage(ConsoleFillingFlags& locks);

    ConsoleGridModel& trendGrid() { return trend_; }   // StGr_Trend
    ConsoleGridModel& prmGrid() { return prm_; }       // StGr_PrmTrend
    const ConsoleGridModel& trendGrid() const { return trend_; }
    const ConsoleGridModel& prmGrid() const { return prm_; }

    // The controls' values.
    ConsoleSpin eventId{0, 65535};     // SpEd_ID (shows only)
    ConsoleSpin prmGroup{0, 255};      // SpEd_nGrPrmTrend
    ConsoleSpin prmNumber{0, 255};     // SpEd_nOfGrPrmTrend
    ConsoleSpin prmId{0, 99999999};    // SpEd_IDPrm
    QString symTrend;                  // Ed_SymTrend
    QString namTrend;                  // Ed_NamTrend
    QString monG;                      // La_MonG: the picked parameter's full name
    QString eventGroup;                // Label12
    QString columnEdit;                // Edit1
    int kindButton = 0;                // the checked button of "По фильтрам" (-1 none)
    int rashButton = 0;                // the checked button of "По расшифровке" (-1 none)
    int selectedKind = 0;              // the kinds "Редактировать" writes
    int selectedRash = 0;
    // The search panel of this page: Info1, Manual1, Memo2.
    QString searchText;
    bool searchManual = false;
    QStringList searchResult;

    // The two ID fields of the filter page ("Редактирование (ID)",
    // "Переключение зима-лето (ID)"); a null text leaves a field as it is.
    std::function<void(const QString& editId, const QString& winterId)> showFilterIds;

    // The selected event (index in the list), -1 when none.
    int selectedEvent() const;
    bool baseId() const;

    void RefrMassTrend();
    void RefrMassPrmTrend();
    void SetTypeMassTrend();
    void SetPrmMassTrend(int event);
    void ShowTrendPrmRef(std::int64_t id, int group, int number);
    // True when another event's parameter got the name.
    bool PropagateColumnName(const QString& name, int event, int group, int number);

    // Handlers.
    void StGr_TrendClick();
    void StGr_TrendSelectCell();
    void StGr_PrmTrendClick();
    void StGr_PrmTrendSelectCell();
    void RadButSobClick(int tag);
    void RadioButton20Click(int tag);
    void Button3Click();   // the kinds of the selected event
    bool Button6Click();   // the selected parameter; false when refused or nothing to edit
    void Button25Click();  // "Обновить"
    void Button61Click();  // "Жми - Name столбца уже есть?"
    void Button21Click();  // search
    // The picked parameter's full name after a spin changed.
    void PrmSpinChanged();

private:
    void showEventFields(int row);
    void showPrmRow(int row);
    void rebuildHeads();

    ConsoleFillingFlags& locks_;
    ConsoleGridModel trend_{7, 2, 1, 0};
    ConsoleGridModel prm_{7, 2, 1, 1};
};

}  // namespace movra
