/*
 * Two fixed tables, each tying a field of a special-parameter structure, given as a member
 * pointer, to its key text and a Russian caption. Each row of the U07 table also carries a
 * mixed-case name.
 */
#include "gen/special_param_table.h"

namespace movra {

// Fifteen rows: member pointer, upper-case key, caption, mixed-case name. The array's declared
// size bounds the rows: more initializers will not compile, and fewer would leave
// value-initialized rows with null member pointers. A new field therefore needs its row and the
// count changed together.
const std::array<SpezU07Row, 15> kSpezU07Rows = {{
    {&TSpezPrmU07::RECORDTYPELIST, "RECORDTYPELIST", u"Список типов записей", "RecordTypeList"},
    {&TSpezPrmU07::EVENTGROUPLIST, "EVENTGROUPLIST", u"Список групп событий", "EventGroupList"},
    {&TSpezPrmU07::EVENTCOLORLIST, "EVENTCOLORLIST", u"Список цветов событий", "EventColorList"},
    {&TSpezPrmU07::EDITSOURCELIST, "EDITSOURCELIST", u"Список источников редактирования", "EditSourceList"},
    {&TSpezPrmU07::EVENTCAUSELIST, "EVENTCAUSELIST", u"Список причин событий", "EventCauseList"},
    {&TSpezPrmU07::STATUSZURO, "STATUSZURO", u"Cтатусное слово ЗУРО", "StatusZuro"},
    {&TSpezPrmU07::VSDFULLCURRENT, "VSDFULLCURRENT", u"Полный ток СУ", "VsdFullCurrent"},
    {&TSpezPrmU07::VSDACTIVECURRENT, "VSDACTIVECURRENT", u"Активный ток СУ", "VsdActiveCurrent"},
    {&TSpezPrmU07::OUTPUTFREQUENCY, "OUTPUTFREQUENCY", u"Выходная частота", "OutputFrequency"},
    {&TSpezPrmU07::MOTORCURRENTU, "MOTORCURRENTU", u"Ток двигателя фазы U", "MotorCurrentU"},
    {&TSpezPrmU07::MOTORCURRENTV, "MOTORCURRENTV", u"Ток двигателя фазы V", "MotorCurrentV"},
    {&TSpezPrmU07::MOTORCURRENTW, "MOTORCURRENTW", u"Ток двигателя фазы W", "MotorCurrentW"},
    {&TSpezPrmU07::OUTPUTVOLTAGE, "OUTPUTVOLTAGE", u"Выходное напряжение", "OutputVoltage"},
    {&TSpezPrmU07::DCLINKVOLTAGE, "DCLINKVOLTAGE", u"Напряжение ЗПТ (Ud)", "DcLinkVoltage"},
    {&TSpezPrmU07::TRANSFORMERRATIO, "TRANSFORMERRATIO", u"Коэффициент трансформации", "TransformerRatio"},
}};

// Seventeen rows of three columns, with no mixed-case name. Each password entry is followed by its
// reference ("Эталон") entry, and the log status word comes last. Its count follows the same rule
// as the table above.
const std::array<SpezRV57Row, 17> kSpezRV57Rows = {{
    {&TSpezPrmRV57::ADR_STAT1, "ADR_STAT1", u"Cловo состояния 1"},
    {&TSpezPrmRV57::ADR_STAT2, "ADR_STAT2", u"Cловo состояния 2"},
    {&TSpezPrmRV57::ADR_PassUser, "ADR_PassUser", u"Пароль пользователя"},
    {&TSpezPrmRV57::ADR_EPassUser, "ADR_EPassUser", u"Эталон пароля пользователя"},
    {&TSpezPrmRV57::ADR_PassTexn, "ADR_PassTexn", u"Пароль технолога"},
    {&TSpezPrmRV57::ADR_EPassTexn, "ADR_EPassTexn", u"Эталон пароля технолога"},
    {&TSpezPrmRV57::ADR_PassMaster, "ADR_PassMaster", u"Пароль производителя"},
    {&TSpezPrmRV57::ADR_EPassMaster, "ADR_EPassMaster", u"Эталон пароля производителя"},
    {&TSpezPrmRV57::ADR_Multilang, "ADR_Multilang", u"Переключение языка"},
    {&TSpezPrmRV57::ADR_ErrorTek, "ADR_ErrorTek", u"Авария текущая"},
    {&TSpezPrmRV57::ADR_ErrorFict, "ADR_ErrorFict", u"Авария фиксированная"},
    {&TSpezPrmRV57::NabParam, "NabParam", u"Набор параметров"},
    {&TSpezPrmRV57::SaveNab1, "SaveNab1", u"Сохр.наб 1. пульт"},
    {&TSpezPrmRV57::SaveNab2, "SaveNab2", u"Сохр.наб 2. пульт"},
    {&TSpezPrmRV57::RecovNab1, "RecovNab1", u"Восст. наб 1."},
    {&TSpezPrmRV57::RecovNab2, "RecovNab2", u"Восст. наб 2."},
    {&TSpezPrmRV57::ADR_STATLOG, "ADR_STATLOG", u"Cловo состояния лога"},
}};

}  // namespace movra
