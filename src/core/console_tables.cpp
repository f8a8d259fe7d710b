/*
 * Builds the built-in names the console tables start with and holds the one live ConsoleTables for
 * the run. startupTables fills a default-constructed ConsoleTables through four initializers that
 * write names into fixed slots. consoleTables creates the live object from it on first use, and
 * resetConsoleTables overwrites that object with a fresh copy. The public Init functions rerun one
 * initializer on the live tables. A registrar is given the reset and a check that compares the
 * live tables with a fresh start-up copy.
 */
#include "core/console_tables.h"
#include "core/project_session.h"

#include "core/project_file.h"

namespace movra {

namespace {

struct NamePair {
    const char16_t* code;
    const char16_t* search;
};

// Code name and search text of the 45 special parameters; 32..39 are made in
// InitNamesDopPrmSPO.
constexpr NamePair kDopPrmNames[] = {
    {u"V_Nkusta", u"Номер куста"},
    {u"V_Nskvagini", u"Номер скважины"},
    {u"V_Nmestorogd", u"Номер месторождения"},
    {u"V_NetAdrASU", u"Адрес в сети"},
    {u"V_SpeedAsu", u"Скорость обмена"},
    {u"V_PaswordMaster", u"Пароль мастера"},
    {u"V_PoZuro3", u"Версия ПО КСУ"},
    {u"V_SwitchCorp", u"Производитель продукции"},
    {u"V_SerialNumberSU", u"Серийный N СУ"},
    {u"V_VersPoKLV", u"Версия ПО КЛВ"},
    {u"V_PodVersPoZuro3", u"Номер подверсии"},
    {u"V_ExeFlashChange", u"Изменить прошивку"},
    {u"V_FactorySettings", u"Сохранение заводских уставок"},
    {u"V_UnixTime", u"Время локальное"},
    {u"V_UnixTimeUT", u"Время по Гринвичу"},
    {u"V_StatWordZur", u"Словосостояние"},
    {u"V_HardTypeDrv", u"Тип привода"},
    {u"V_HardTypeDrvComb", u"Тип привода"},
    {u"V_SwitchPriv", u"Тип привода"},
    {u"V_TransSelection", u"Выбор трансформатора"},
    {u"V_UPP_Selection", u"Выбор УПП"},
    {u"V_Vibr_Format", u"Формат отображения"},
    {u"V_Ris:string", u"Текущее Rиз"},
    {u"V_Fout", u"Выходная частота"},
    {u"V_GlobalRef", u"Задание"},
    {u"V_UinNom", u"Номин. напряж. сети"},
    {u"V_TokSucn", u"Номин Ток Станции"},
    {u"V_Zvibr_Val", u"Вибрация Z"},
    {u"V_XYvibr_Val", u"Вибрация XY"},
    {u"V_QRashod_Val", u"Расход"},
    {u"V_Din1_Nasn", u"Назначение Двх1"},
    {u"V_Din2_Nasn", u"Назначение Двх2"},
};

// Fills slots 40..44. The 32 entries above, the 8 generated ones and these 5 must add up to
// kDopPrmCount (45), because the fill loop indexes the std::array by a running counter.
constexpr NamePair kDopPrmTail[] = {
    {u"V_NaprRot", u"Направление вращения"},
    {u"V_SourceWrite", u"Источник записи"},
    {u"V_SourceCause", u"Источник события"},
    {u"V_EdIzmer", u"Единицы измерения"},
    {u"V_causeSob", u"Причина события"},
};

// The array bound is the header's count, so one name too many fails to compile.
constexpr const char16_t* kErrGNames[kErrGPrmCount] = {u"Напряжение Ud", u"Активный ток СУ", u"Полный ток СУ",
                                                       u"Выходное напряжение"};
constexpr const char16_t* kPuskGNames[kPuskGPrmCount] = {u"Полный ток СУ",   u"Активный ток СУ", u"Выходная частота",
                                                         u"Ток ПЭД фазы U", u"Ток ПЭД фазы V",  u"Ток ПЭД фазы W"};

// The search names of the electricity rows, array by array. The texts mix
// Latin and Cyrillic letters as the console software expects them.
const std::vector<std::vector<const char16_t*>>& electrNames() {
    // Built once, on the first call. The six inner sizes (3, 28, 2, 2, 2, 2) become the shapes of
    // MassPrmElectr_z and GurnalElectr.
    static const std::vector<std::vector<const char16_t*>> names = {
        {u"Коэффициент датчиков тока", u"Коэффициент делителя напряжения", u"Частота сети"},
        {u"Активная мощность вх", u"Реактивная мощность вх", u"Активная мощность Фаза A",
         u"Реактивная мощность Фаза A", u"Активная мощность Фаза В", u"Реактивная мощность Фаза В",
         u"Активная мощность Фаза С", u"Реактивная мощность Фаза С", u"Входное напряжение А",
         u"Входное напряжение В", u"Входное напряжение С", u"Входное напряжение AB", u"Входное напряжение ВС",
         u"Входное напряжение СА", u"Входной ток ПЧ фаза A", u"Входной ток ПЧ фаза В", u"Входной ток ПЧ фаза С",
         u"Дисбаланс входных токов", u"Коэффициент мощности вх", u"Коэфициент мощности Фаза A",
         u"Коэфициент мощности Фаза В", u"Коэфициент мощности Фаза С", u"Коэффициент гармоник напряжения A",
         u"Коэффициент гармоник напряжения В", u"Коэффициент гармоник напряжения С", u"Коэффициент гармоник тока A",
         u"Коэффициент гармоник тока В", u"Коэффициент гармоник тока С"},
        {u"Активная эначение за предыдущие сутки", u"Реактивная энергия за предыдущие сутки"},
        {u"Активная энергия за текущие сутки", u"Реактивная энергия за текущие сутки"},
        {u"Активная энергия от сброса показаний", u"Реактивная энергия от сброса показаний"},
        {u"Количество энергии на добычу куба", u"Количесво кубов на 1 киловат"},
    };
    return names;
}

// Writes only NameVal_SPO and NameSearchPrm, so run on the live tables it restores the names and
// keeps the IDs, groups and symbols a project set. The index runs on across all three loops.
void initNamesDopPrm(ConsoleTables& t) {
    auto& d = t.DopPrmSPOZur07;
    int i = 0;
    for (const NamePair& p : kDopPrmNames) {
        d[i].NameVal_SPO = QString::fromUtf16(p.code);
        d[i].NameSearchPrm = QString::fromUtf16(p.search);
        ++i;
    }
    // k runs 1..8 while i runs 32..39: slot 32 gets "V_AinAdd1_Val" and slot 39 gets
    // "V_AinAdd8_Val".
    for (int k = 1; k <= 8; ++k, ++i) {
        d[i].NameVal_SPO = QStringLiteral("V_AinAdd%1_Val").arg(k);
        d[i].NameSearchPrm = QStringLiteral(u"Доп. Авх.%1").arg(k);
    }
    for (const NamePair& p : kDopPrmTail) {
        d[i].NameVal_SPO = QString::fromUtf16(p.code);
        d[i].NameSearchPrm = QString::fromUtf16(p.search);
        ++i;
    }
}

// Sets only the search names; the column titles and parameter references stay as they are.
void initNamesGrn4(ConsoleTables& t) {
    for (int i = 0; i < kErrGPrmCount; ++i) t.ErrGPrmSPOZur07[i].NameSearchPrm = QString::fromUtf16(kErrGNames[i]);
}

void initNamesGrn6(ConsoleTables& t) {
    for (int i = 0; i < kPuskGPrmCount; ++i) t.PuskGPrmSPOZur07[i].NameSearchPrm = QString::fromUtf16(kPuskGNames[i]);
}

// Unlike the name initializers, this one rebuilds its arrays. The assign drops every row, so
// parameters a project put into an electricity slot are lost and each journal flag turns false.
void initMasPrmDop(ConsoleTables& t) {
    t.GurnalElectr.clear();
    t.MassLimitPrmASU_z.clear();
    const auto& names = electrNames();
    t.MassPrmElectr_z.assign(names.size(), {});
    t.GurnalElectr.assign(names.size(), false);
    // A meter slot nobody assigned has group and number 0 (the other
    // parameter lists keep -1 for "none").
    for (std::size_t a = 0; a < names.size(); ++a) {
        t.MassPrmElectr_z[a].resize(names[a].size());
        for (std::size_t r = 0; r < names[a].size(); ++r) {
            TPrmDop_type& slot = t.MassPrmElectr_z[a][r];
            slot.Gr = slot.InGr = 0;
            slot.NameSearchPrm = QString::fromUtf16(names[a][r]);
        }
    }
}

ConsoleTables startupTables() {
    ConsoleTables t;
    initNamesDopPrm(t);
    initNamesGrn4(t);
    initNamesGrn6(t);
    initMasPrmDop(t);
    return t;
}

}  // namespace

ConsoleTables& consoleTables() {
    static ConsoleTables t = startupTables();
    return t;
}

void InitNamesDopPrmSPO() { initNamesDopPrm(consoleTables()); }
void InitNamesPrmGrn4() { initNamesGrn4(consoleTables()); }
void InitNamesPrmGrn6() { initNamesGrn6(consoleTables()); }
void InitMasPrmDop() { initMasPrmDop(consoleTables()); }

// Assigns a whole fresh copy, so members no initializer touches also return to their declared
// defaults (DlNameWind 100, Options.YesZumGrn true). References from consoleTables() stay valid
// because the object itself is kept.
void resetConsoleTables() { consoleTables() = startupTables(); }

QString consoleIniPath(const QString& suffix) {
    const QString& project = projectFileState().ProjectPath;
    // With no open project there is no file to name, and the empty result tells the caller so.
    if (project.isEmpty()) return QString();
    // For "Pump.prj" and "_SPO.ini" the name is "Pump_SPO.ini". Only the file name is passed on,
    // and it is resolved against the project path.
    return GetFullFileName(project, extractFileName(changeFileExt(project, suffix)));
}

namespace {
// The check holds when the fixed arrays, the user-protocol source list and the mechanism mask
// equal a fresh copy's, and the event lists, their count, the journal columns and the route lists
// are empty. Other members are not compared.
const ProjectStateRegistrar kConsoleTablesUnit{
    "core.consoleTables", session_order::ConsoleTables, resetConsoleTables, [] {
        const ConsoleTables& t = consoleTables();
        const ConsoleTables fresh = startupTables();
        return t.FiltrTrend == fresh.FiltrTrend && t.DopPrmSPOZur07 == fresh.DopPrmSPOZur07 &&
               t.ErrGPrmSPOZur07 == fresh.ErrGPrmSPOZur07 && t.PuskGPrmSPOZur07 == fresh.PuskGPrmSPOZur07 &&
               t.PrmUF_SPOZur07 == fresh.PrmUF_SPOZur07 && t.MassPlotter == fresh.MassPlotter &&
               t.MassTrend_type.empty() && t.CountMassTrend == 0 && t.DMassTrend_type.empty() &&
               t.HeadTable.empty() && t.EventU.empty() && t.EventULng.empty() && t.NameWindLng.empty() &&
               t.MassPrmIsxPolzProtASU == fresh.MassPrmIsxPolzProtASU && t.FiltrMexSPO == fresh.FiltrMexSPO;
    }};
}  // namespace

}  // namespace movra
