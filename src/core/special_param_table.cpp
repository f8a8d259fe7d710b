/*
 * Defines the two row tables declared with the special-parameter records. Each row ties a
 * pointer-to-member of the record to its netlist name, its ECO name and its window caption. The
 * fifth column is the [SpezPrm] key for the U07 rows and a password flag for the RV57 rows. The
 * row order is the window's order.
 */
#include "core/special_param_table.h"

namespace movra {

// The array size and the initializer must agree. Extra rows do not compile. Missing rows would
// leave trailing entries value-initialized, with a null member pointer and null names. In every
// row the netlist and ECO names are the same upper-case text, while the settings key is mixed
// case.
const std::array<SpezU07Row, 15> kSpezU07Rows = {{
    {&TSpezPrmU07::RECORDTYPELIST, "RECORDTYPELIST", "RECORDTYPELIST", u"Список типов записей", "RecordTypeList"},
    {&TSpezPrmU07::EVENTGROUPLIST, "EVENTGROUPLIST", "EVENTGROUPLIST", u"Список групп событий", "EventGroupList"},
    {&TSpezPrmU07::EVENTCOLORLIST, "EVENTCOLORLIST", "EVENTCOLORLIST", u"Список цветов событий", "EventColorList"},
    {&TSpezPrmU07::EDITSOURCELIST, "EDITSOURCELIST", "EDITSOURCELIST", u"Список источников редактирования", "EditSourceList"},
    {&TSpezPrmU07::EVENTCAUSELIST, "EVENTCAUSELIST", "EVENTCAUSELIST", u"Список причин событий", "EventCauseList"},
    {&TSpezPrmU07::STATUSZURO, "STATUSZURO", "STATUSZURO", u"Cтатусное слово ЗУРО", "StatusZuro"},
    {&TSpezPrmU07::VSDFULLCURRENT, "VSDFULLCURRENT", "VSDFULLCURRENT", u"Полный ток СУ", "VsdFullCurrent"},
    {&TSpezPrmU07::VSDACTIVECURRENT, "VSDACTIVECURRENT", "VSDACTIVECURRENT", u"Активный ток СУ", "VsdActiveCurrent"},
    {&TSpezPrmU07::OUTPUTFREQUENCY, "OUTPUTFREQUENCY", "OUTPUTFREQUENCY", u"Выходная частота", "OutputFrequency"},
    {&TSpezPrmU07::MOTORCURRENTU, "MOTORCURRENTU", "MOTORCURRENTU", u"Ток двигателя фазы U", "MotorCurrentU"},
    {&TSpezPrmU07::MOTORCURRENTV, "MOTORCURRENTV", "MOTORCURRENTV", u"Ток двигателя фазы V", "MotorCurrentV"},
    {&TSpezPrmU07::MOTORCURRENTW, "MOTORCURRENTW", "MOTORCURRENTW", u"Ток двигателя фазы W", "MotorCurrentW"},
    {&TSpezPrmU07::OUTPUTVOLTAGE, "OUTPUTVOLTAGE", "OUTPUTVOLTAGE", u"Выходное напряжение", "OutputVoltage"},
    {&TSpezPrmU07::DCLINKVOLTAGE, "DCLINKVOLTAGE", "DCLINKVOLTAGE", u"Напряжение ЗПТ (Ud)", "DcLinkVoltage"},
    {&TSpezPrmU07::TRANSFORMERRATIO, "TRANSFORMERRATIO", "TRANSFORMERRATIO", u"Коэффициент трансформации", "TransformerRatio"},
}};

// Here the netlist name is the member name in upper case, and the ECO name keeps the member's own
// case: ADR_PassUser is read as "ADR_PASSUSER" but written as "ADR_PassUser". Exactly six rows,
// the three passwords and their three references, have the password flag set.
const std::array<SpezRV57Row, 17> kSpezRV57Rows = {{
    {&TSpezPrmRV57::ADR_STAT1, "ADR_STAT1", "ADR_STAT1", u"Cловo состояния 1", false},
    {&TSpezPrmRV57::ADR_STAT2, "ADR_STAT2", "ADR_STAT2", u"Cловo состояния 2", false},
    {&TSpezPrmRV57::ADR_PassUser, "ADR_PASSUSER", "ADR_PassUser", u"Пароль пользователя", true},
    {&TSpezPrmRV57::ADR_EPassUser, "ADR_EPASSUSER", "ADR_EPassUser", u"Эталон пароля пользователя", true},
    {&TSpezPrmRV57::ADR_PassTexn, "ADR_PASSTEXN", "ADR_PassTexn", u"Пароль технолога", true},
    {&TSpezPrmRV57::ADR_EPassTexn, "ADR_EPASSTEXN", "ADR_EPassTexn", u"Эталон пароля технолога", true},
    {&TSpezPrmRV57::ADR_PassMaster, "ADR_PASSMASTER", "ADR_PassMaster", u"Пароль производителя", true},
    {&TSpezPrmRV57::ADR_EPassMaster, "ADR_EPASSMASTER", "ADR_EPassMaster", u"Эталон пароля производителя", true},
    {&TSpezPrmRV57::ADR_Multilang, "ADR_MULTILANG", "ADR_Multilang", u"Переключение языка", false},
    {&TSpezPrmRV57::ADR_ErrorTek, "ADR_ERRORTEK", "ADR_ErrorTek", u"Авария текущая", false},
    {&TSpezPrmRV57::ADR_ErrorFict, "ADR_ERRORFICT", "ADR_ErrorFict", u"Авария фиксированная", false},
    {&TSpezPrmRV57::NabParam, "NABPARAM", "NabParam", u"Набор параметров", false},
    {&TSpezPrmRV57::SaveNab1, "SAVENAB1", "SaveNab1", u"Сохр.наб 1. пульт", false},
    {&TSpezPrmRV57::SaveNab2, "SAVENAB2", "SaveNab2", u"Сохр.наб 2. пульт", false},
    {&TSpezPrmRV57::RecovNab1, "RECOVNAB1", "RecovNab1", u"Восст. наб 1.", false},
    {&TSpezPrmRV57::RecovNab2, "RECOVNAB2", "RecovNab2", u"Восст. наб 2.", false},
    {&TSpezPrmRV57::ADR_STATLOG, "ADR_STATLOG", "ADR_STATLOG", u"Cловo состояния лога", false},
}};

}  // namespace movra
