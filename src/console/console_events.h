#pragma once
// The console event list (rebuilt from the project's event groups at every
// assembly and merged with the choices kept in <project>_Trend.ini), the ten
// event filters, the journal column heads, and the copies of their texts into
// every project language.
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/console_tables.h"

namespace movra {

// Filter kinds (Typ) and decoding kinds (TypIndEvent).
constexpr int kTrendKinds = 15;
QString NameTypeTrend(int kind);
QString NameTypeRash(int kind);

// Bit i set when filter Fi shows events of kind k (k below 19).
std::uint16_t FiltrMask(int kind);
// The default names and marks of the ten filters (button "Default").
void SetFiltrDefault();

// The event list: CreateMassTrend, EditType_MassTend, AddMassTend, then the
// saved list is emptied and the editor's grids refilled. A failing step is
// named in "Ошибка отображения  фильтров событий <step>". `readFrom`: the file
// the saved list came from when it is not the project's own (its messages
// name that file).
void InitMassTrend(const QString& readFrom = QString());
void CreateMassTrend();
void EditType_MassTend();
// Merges the saved list DMassTrend_type into the rebuilt one: kinds always;
// of the parameters either only the column names of those the event has, by
// ID, group and number (a workbook import), or, at a rebuild from the netlist
// and <project>_Trend.ini, the netlist's parameters with the saved column
// names of those still there (by group and number); each event whose
// parameters the netlist changed is named in the log with what was added and
// dropped (by its keys in the file), and so is each saved event the netlist
// no longer has.
enum class SavedTrendParams { ColumnNames, Whole };
void AddMassTend(SavedTrendParams params = SavedTrendParams::ColumnNames);

// The parameters (group, number) the netlist gives an event of the list, in
// the order the rebuild lists them: the only ones a rebuild keeps. None when
// the netlist has no such event (found, as the rebuild finds it again, by
// its ID, net and index in the net).
using TrendPrmRefs = std::vector<std::pair<int, int>>;
std::optional<TrendPrmRefs> NetlistTrendPrms(const TTrend_type& event);

// The journal column heads (only with VerForZuro07). Never throws: a failure
// keeps the heads made so far.
void PrepareHeadTable(int mode);
bool IsHeadTableName(const QString& name);
QString UnitTextTrendPrm(int event, int prm);
QString UnitTextPrmGrNum(int group, int number);

// Copies of the console texts into every language of ListLang.
void RefrHeadTableLng();
void RefrFiltrLng();
void RefrSlowSostLng();

}  // namespace movra
