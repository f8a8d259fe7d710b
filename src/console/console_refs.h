#pragma once
// Parameter references of the console-data editor's pages, once for all
// pages: the group, number and ID pickers, the row click and row selection
// of a grid, "Редактировать" (write the picked parameter into the selected
// row), "Обновить" (re-resolve every row against the parameter table), the
// pair-list operations of the electricity pages and the set-up of the
// SCADA-limit grid. Each page hands in its own grid, spins and labels and
// says how its table differs; the rules stay here.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "console/console_editor_state.h"
#include "console/console_grid_model.h"
#include "console/param_refs.h"
#include "core/param_lookup.h"

namespace movra {

// A spin edit of a page. A value is kept inside min..max (when they differ);
// a value that changes runs onChange, as a user's change would. A new maximum
// leaves the value alone.
class ConsoleSpin {
public:
    ConsoleSpin(int minValue = 0, int maxValue = 99) : min_(minValue), max_(maxValue) {}
    int value() const { return value_; }
    void setValue(int v);
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    void setMinValue(int v) { min_ = v; }
    void setMaxValue(int v) { max_ = v; }
    std::function<void()> onChange;

private:
    int value_ = 0;
    int min_ = 0;
    int max_ = 99;
};

// The parameter look-ups of the pages, over one frozen index of TblParam
// (hash maps that give the first match in table order, as the scans did).
// Missing parameters give what the pages store as unset: group and number
// -1, ID 0, empty texts.
class ConsoleParamLookup {
public:
    ConsoleParamLookup();
    int index(int group, int number) const;
    QString name(int group, int number) const;
    QString text(int group, int number) const;
    std::uint32_t id(int group, int number) const;
    QString nameById(std::uint32_t id) const;
    QString textById(std::uint32_t id) const;
    std::int32_t groupById(std::uint32_t id) const;
    std::int32_t numberById(std::uint32_t id) const;

private:
    const TParam* byPair(int group, int number) const;
    const TParam* byId(std::uint32_t id) const;
    ParamIndexSnapshot index_;
};

// A parameter about to be added to a console list (or written into one of
// its rows): true when the project has it, by ID in Base-ID mode, else by
// group and number. Otherwise shows "<role> <ID or group/number> не найден в
// проекте!" and returns false, so the list never takes a reference to nothing.
bool consoleParamExists(const QString& role, std::uint32_t id, int group, int number, bool baseId,
                        const ConsoleParamLookup& look);

// The tables whose rows name their parameter by ID as well as by pair, and
// the pair lists of the electricity pages.
enum class RefTableKind {
    Special,       // StrGrid_DopPrmZuro07
    AlarmJournal,  // StrGrid_ErrGn
    StartJournal,  // StrGrid_PuskGn
    UF,            // StringGrid_PrmUF
    PlotPrm,       // StringGrid_Plot
    PlotUst,       // StringGrid_Plot1
    LimitASU,      // StringGr20
    PairList,      // StringGrE10 .. StringGrE60 (column offset 1)
    SlowSost,      // StrGrid_Sost
};

// Where a table's grid holds the reference; -1 for none.
struct RefColumns {
    int id = -1;
    int group = -1;
    int number = -1;
    int sym = -1;
    int name = -1;
    int columnName = -1;  // the journal column name
};
RefColumns refColumns(RefTableKind kind, int pairOffset = 1);

// One page's reference controls. Pointers a page does not have stay null.
struct ConsoleRefControls {
    ConsoleGridModel* grid = nullptr;
    ConsoleSpin* group = nullptr;
    ConsoleSpin* number = nullptr;
    ConsoleSpin* id = nullptr;
    QString* fullName = nullptr;    // full-name label
    QString* symbol = nullptr;      // symbol label
    QString* grNum = nullptr;       // "(group, number)" label of the ID
    QString* columnEdit = nullptr;  // column-name edit of the journal pages
};

// Texts of the page checks.
extern const char16_t* const kAskColumnName;  // "Введите наименование столбца!!!"
extern const char16_t* const kAskChooseId;    // "Выберите ID!"

class ConsoleRefPage {
public:
    // locks: the editor's filling flags (spin, grid and check-box locks);
    // bounded: the state of the form-wide "Контроль nGr- <--> nOfGr " box.
    ConsoleRefPage(RefTableKind kind, ConsoleRefControls controls, ConsoleFillingFlags& locks,
                   std::function<bool()> bounded, int pairOffset = 1);

    RefTableKind kind() const { return kind_; }
    const RefColumns& columns() const { return cols_; }
    const ConsoleRefControls& controls() const { return c_; }

    // What the page supplies: the rows of its table (the update walks them),
    // the write-back of one grid row into the table (for the lists: the
    // rebuild of the list from the grid), and the refill of the grid.
    std::function<int()> tableRows;
    std::function<void(int row)> writeRow;
    std::function<void()> refill;

    // Spin handlers; the spins' onChange are wired to these.
    void GrSpinChanged();
    void InGrSpinChanged();
    void IdSpinChanged();
    // Row selection and row click of an ID table.
    void RowSelect();
    void RowClick();
    // "Редактировать": false when nothing was written (no row, or a page
    // check refused).
    bool Edit();
    // "Обновить": renews every row from the one parameter its parts name;
    // a stale row (parts naming different parameters, or nothing) is left
    // as it is, shown in one message and returned.
    QStringList Update();
    // What the spins hold that "Редактировать" has not written into the
    // current row: "группа 3 и номер 7", "ID 12"; empty when they show the
    // row's own parameter.
    QString pendingPick() const;

    // Pair lists.
    void RowClickToSpins();
    void RowSelectToSpins();
    bool SetPrmRow();

private:
    bool baseId() const;
    ParamRefSite rowSite(int row) const;
    bool journal() const { return kind_ == RefTableKind::AlarmJournal || kind_ == RefTableKind::StartJournal; }
    bool plotter() const { return kind_ == RefTableKind::PlotPrm || kind_ == RefTableKind::PlotUst; }
    void showPairLabels(const ConsoleParamLookup& look);
    void proposeColumnName();
    void writeIdCells(int row, std::uint32_t id, const ConsoleParamLookup& look);
    void setText(QString* label, const QString& text) {
        if (label) *label = text;
    }

    RefTableKind kind_;
    ConsoleRefControls c_;
    ConsoleFillingFlags& locks_;
    std::function<bool()> bounded_;
    RefColumns cols_;
};

// The SCADA-limit grid: "№", "Наименование Prm", "ID", "Gr Prm", "InGr Prm",
// "Sym Prm" and one empty data row.
void InitGridLimitPrmASU(ConsoleGridModel& grid);

}  // namespace movra
