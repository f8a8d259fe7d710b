#pragma once
// The pages "АСУ" and "ТМС" of the user protocols: the source list of the
// SCADA protocol, the source/value pairs of the TMC protocol, the four
// exchange settings of each (address, speed, stop bits, units), their grids,
// pickers and setting labels, and the validity checks of both protocols.
// Everything works on the console tables in place; the widgets only show the
// models kept here.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "console/console_editor_state.h"
#include "console/console_grid_model.h"
#include "console/console_refs.h"
#include "core/console_tables.h"

namespace movra {

// Messages of the two pages.
extern const char16_t* const kPolzProtNoId;           // "ID неопределен !!!"
extern const char16_t* const kPolzProtAlreadyChosen;  // "Параметр уже выбран!"
extern const char16_t* const kPolzProtSameParam;      // "Параметр источника и значения совпадают!"
extern const char16_t* const kPolzProtSourceChosen;   // "Параметр источника уже выбран!"
extern const char16_t* const kPolzProtValueChosen;    // "Параметр значения уже выбран!"

// A reference as the grids show it: ID + "(" + Gr + "/" + InGr + ")".
struct IdGrInGr {
    std::uint32_t id = 0;
    std::int32_t group = 0;
    std::int32_t number = 0;
    bool operator==(const IdGrInGr&) const = default;
};
// Reads that text back: the trimmed text before the first "(" is the ID; of
// the rest, the text before the first "/" the group and the text after it
// without its last character the number. What is not a number reads 0.
IdGrInGr ParseIdGrInGr(const QString& text);
QString idGrInGrText(std::uint32_t id, std::int32_t group, std::int32_t number);

// The four exchange settings, in the order of their labels.
enum class ProtSetting { Adr = 0, Speed = 1, StopByte = 2, EdIzm = 3 };
constexpr std::array<ProtSetting, 4> kProtSettings{ProtSetting::Adr, ProtSetting::Speed, ProtSetting::StopByte,
                                                   ProtSetting::EdIzm};
TPrmRef& protSetting(TProtSetup& setup, ProtSetting s);
const TPrmRef& protSetting(const TProtSetup& setup, ProtSetting s);

// The text of a setting label when the page is filled, and after an
// assignment on the page "АСУ" (it depends on the key mode there) and on the
// page "ТМС".
QString polzProtFillLabel(const TPrmRef& ref, ProtSetting s, bool baseId, const ConsoleParamLookup& look);
QString polzProtASUAssignLabel(const TPrmRef& ref, ProtSetting s, bool baseId, const ConsoleParamLookup& look);
QString polzProtTMCAssignLabel(const TPrmRef& ref, bool baseId, const ConsoleParamLookup& look);

// Duplicate tests of the SCADA source list; each shows "Параметр уже выбран!"
// when it finds a row. The "Other" tests pass over the row at position.
bool PolzProtASUHasID(std::uint32_t id);
bool PolzProtASUHasPair(std::int32_t group, std::int32_t number);
bool PolzProtASUHasOtherID(int position, std::uint32_t id);
bool PolzProtASUHasOtherPair(int position, std::int32_t group, std::int32_t number);

// Conflict tests of a new or edited TMC pair; each shows its message when it
// finds a conflict. Editing does not test source against value.
bool PolzProtTMCAddCheckID(std::uint32_t source, std::uint32_t value);
bool PolzProtTMCAddCheckPair(std::int32_t sourceGr, std::int32_t sourceInGr, std::int32_t valueGr,
                             std::int32_t valueInGr);
bool PolzProtTMCEditCheckID(int position, std::uint32_t source, std::uint32_t value);
bool PolzProtTMCEditCheckPair(int position, std::int32_t sourceGr, std::int32_t sourceInGr, std::int32_t valueGr,
                              std::int32_t valueInGr);

// Validity checks. Each returns true when a reference is not in order; the
// out text then takes the composed fragment and is left alone otherwise.
// The SCADA check leaves the units setting out; the TMC check takes all four.
bool CheckPolzProtASU(QString& out);
// One reference: true when it is not in order; then appends its entry.
bool CheckPolzProtTMCPrm(std::uint32_t id, std::int32_t group, std::int32_t number, QString& text);
bool CheckPolzProtTMC(QString& out);

// One parameter picker: its three spins and three labels, with the spin
// operations of every console page behind them.
struct PolzProtPicker {
    PolzProtPicker(ConsoleFillingFlags& locks, std::function<bool()> bounded);
    PolzProtPicker(const PolzProtPicker&) = delete;
    PolzProtPicker& operator=(const PolzProtPicker&) = delete;
    ConsoleSpin group{0, 99}, number{0, 99}, id{0, 99999999};
    QString name, sym, idLabel;  // LabP?_Name, LabP?_Sym, LabP?_ID
    ConsoleRefPage ops;
};

// The page "АСУ".
class PolzProtASUPage {
public:
    PolzProtASUPage(ConsoleFillingFlags& locks, std::function<bool()> bounded);

    ConsoleGridModel grid;                  // StringGrid5
    PolzProtPicker source;                  // "Источник": SpinEditPI_*
    PolzProtPicker exchange;                // "Настройка обмена": SpinEditPO_*
    std::array<QString, 4> settingLabels;  // Label11, Label26, Label37, Label21

    void InitGridPolzProtASU();
    void RefrPolzProtASU();
    void StringGrid5Click();
    void StringGrid5SelectCell();
    void Button60Click();  // "Добавить"
    void Button57Click();  // "Редактировать"
    void Button58Click();  // "Удалить"
    void assignSetting(ProtSetting s);  // "Адрес", "Скорость", "Stop Byte", "Ед. измерения"
    void loadSetting(ProtSetting s);    // a click on a setting label
    QStringList Button62Click();        // "Обновить"; returns the stale references left

private:
    bool readRow(IdGrInGr& ref) const;
    ConsoleFillingFlags& locks_;
};

// The page "ТМС".
class PolzProtTMCPage {
public:
    PolzProtTMCPage(ConsoleFillingFlags& locks, std::function<bool()> bounded);

    ConsoleGridModel grid{5, 2};            // StringGridTMC
    PolzProtPicker source;                  // "Источник": SpinEditPI_*T
    PolzProtPicker value;                   // "Значение": SpinEditPV_*T
    PolzProtPicker exchange;                // "Настройка обмена": SpinEditPO_*T
    std::array<QString, 4> settingLabels;  // Label19, Label41, Label42, Label44

    void RefrPolzProtTMC();
    bool PolzProtTMCIdsSet();
    // Both spins name a parameter the project has; otherwise the missing one is named.
    bool tmcPairExists() const;
    void StringGridTMCClick();  // the row selection does the same
    void Button70Click();       // "Добавить"
    void Button71Click();       // "Редактировать"
    void Button69Click();       // "Удалить"
    void assignSetting(ProtSetting s);
    void loadSetting(ProtSetting s);
    QStringList Button75Click();  // "Обновить"; returns the stale references left

private:
    ConsoleFillingFlags& locks_;
};

}  // namespace movra
