#pragma once
// Register maps: named tables of drive parameters that an outside controller
// reads and writes over Modbus, kept by group and number only in the project's
// <project>KonfigMapeReg.ini; everything else an entry shows is derived from
// the parameter table and, in a multilingual project, from one language.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "platform/ini_keep.h"

namespace movra {

class ReadProgressView;

// One entry of a register-map table.
struct TSpisParam {
    std::int32_t Gr = 0;
    std::int32_t NGr = 0;
    std::int32_t IndexPrm = -1;  // -1: no parameter has this group and number
    QString NamePrm;
    std::uint8_t YesWr = 0;
    std::uint8_t YesFill = 0;
    QString TextPrm;
    float MinPrm = 0;
    float MaxPrm = 0;
    QString EdIzm;
    std::uint16_t IndexEdIzm = 0;
    std::uint8_t Stepen = 0;
    std::uint8_t Frmt = 0;
    QString NameFrmt;
    float DefVal = 0;
    QString NameText;
    std::int32_t CountText = 0;
    std::vector<QString> MassText;
    QString HelpPrm;
    std::int32_t YesIs = 0;
    std::int32_t YesSel = 0;
    std::int32_t Rezerv = 0;
    std::int32_t AdrReg = 0;
    std::uint8_t YesUst = 0;  // 1: "Read/Write", 0: "Read"
    bool operator==(const TSpisParam&) const = default;
};

// One register-map table.
struct TStr_tab {
    std::int32_t Id = 0;
    QString NameTab;
    std::vector<TSpisParam> SpisParam;
    bool operator==(const TStr_tab&) const = default;
};

// One row of a parameter picker.
struct TSpisParamR {
    std::int32_t Gr = 0;
    std::int32_t NGr = 0;
    std::int32_t IndexPrm = 0;
    QString NamePrm;
    QString TextPrm;
    QString EdIzm;
    std::uint8_t Stepen = 0;
    std::uint8_t Frmt = 0;
    std::int32_t YesIs = 0;   // already in the target table or access list
    std::int32_t YesSel = 0;  // selected
    std::int32_t Rezerv = 0;
    std::int32_t AdrReg = 0;
    std::uint8_t YesUst = 0;
    bool operator==(const TSpisParamR&) const = default;
};

using TAdrPrmW = std::vector<std::uint16_t>;
// One entry of the setpoint-menu list: "megagroup. group" (or the group name),
// the group number and the register addresses of the group's parameters.
struct TSpisMassGrMenu {
    QString NameGr;  // held as its 8-bit (CP1251) text
    std::int32_t NumGr = 0;
    TAdrPrmW AdrPrm;
    bool operator==(const TSpisMassGrMenu&) const = default;
};
using TmassR = std::vector<TSpisMassGrMenu>;

struct RegMapState {
    std::vector<TStr_tab> MassStrTab;  // while the builder window is open
    std::int32_t CountStrTab = 0;
    std::vector<TSpisParamR> SpisParamTek;  // current values
    std::vector<TSpisParamR> SpisParamUst;  // every other parameter
    TmassR MassGrMenu;
    // Why the last load read nothing (a damaged file: a count, group or
    // number that is not one, a missing key, counts that exceed what the file
    // holds); empty when it was read.
    QString loadRefused;
    // Damaged entries of a map loaded otherwise (a group or number that is
    // not one, a key no entry has, a stray line): the tables are loaded, the
    // entries' sections stay as the file has them; empty when none.
    QString loadDamagedEntries;
    // Entries of the last load whose parameter the project lacks, one line each.
    QStringList loadNotes;
    void reset() { *this = RegMapState{}; }
};
// Reset with the console tables whenever another project is opened.
RegMapState& regMap();
// The table names read at project load; every language record sizes its
// table-name array by it, so it is the language tables' list of names (reset
// with them when another project is opened).
std::vector<QString>& StrTabNamesBase();

// <project path without extension>KonfigMapeReg.ini; empty without a project.
QString KonfigMapeRegPath();
// The kind under which the map file is kept by the rule of platform/ini_keep.h.
QString KonfigMapeRegKind();
// The writer of what the last load could read of a damaged map (a value
// that is not one as 0): what the replace command writes over the damaged
// sections.
KeptIniWrite KonfigMapeRegSalvageWriter();

// Writes MassStrTab through the console files' saving path: the map's
// sections are replaced, except those of a file the last read refused, which
// stay as on disk unless the user agrees to replace them. A missing file is
// created when there is a table to keep, else nothing is written. Written
// through a temporary file; a failed write is reported with a warning naming
// the file and the reason, or, with `failure`, the reason is put there and
// nothing is shown. False when nothing was written (`failure` stays empty when
// there was nothing to write).
// `saveTo`, when given, is a copy of the file written in its place (a stop's
// recovery).
bool SaveKonfigMapeReg(ReadProgressView* progress = nullptr, QString* failure = nullptr,
                       const QString& saveTo = QString());
// Reads the file into MassStrTab and CountStrTab and decodes the entries in
// language langIndex (-1: the base texts). False when the file is damaged (a
// count, group or number not one of its field, a key a count promises
// missing, counts together beyond what the file holds): then nothing is
// loaded, regMap().loadRefused says why, and the file is kept as it is.
// Entries naming a parameter the project lacks are kept and listed in
// regMap().loadNotes. Damage in entry sections alone loads every table; the
// damaged entries' sections are kept as on disk (a change that would move
// them is refused at the save) and regMap().loadDamagedEntries names them.
bool LoadKonfigMapeReg(int langIndex, ReadProgressView* progress = nullptr);
// Project load: the table count and names only. A missing file changes
// nothing; a damaged one is reported once, loads no names and stops a build.
void ReadIniKonfigMapeReg();
// Has the project load read them (the console INI reader's hook): the
// program and the headless build both install it.
void installRegMapIniHook();
// Resolves every entry to its parameter and fills its derived fields.
void DecodeKonfigMapeReg(int langIndex, ReadProgressView* progress = nullptr);

// Entries of every table by ascending register address, equal ones in order.
void SortStrTab();
bool SpisParamExists(int table, int group, int number);
void DeleteSpisParam(int table, int entry);

// Cell accessors over the entry's parameter: 0, false or an empty text for a
// table or entry out of range or an entry that did not resolve.
bool IsVarLimitKart(int table, int entry);
bool IsVarUnitKart(int table, int entry);
QString GetMinTextKart(int table, int entry);
QString GetMaxTextKart(int table, int entry);
int GetListMinKart(int table, int entry);
int GetListMaxKart(int table, int entry);
int GetEditTypeKart(int table, int entry);
QString GetBaseNameKart(int table, int entry);
bool IsBasePrmKart(int table, int entry);

// "Не редактир", "Ред в остан", "Ред всегда" for 0, 1, 2 (base fixed texts
// or those of a language); empty otherwise.
QString EditTypeText(int editType);
QString EditTypeTextLang(int editType, int langIndex);
// Count of the first text list with exactly that name; 0 when none.
int CountListTexts(const QString& listName);
int CountListTextsLang(int langIndex, const QString& listName);
// Text k (k < n, as far as texts reaches) = the display text of raw value k.
void FillListTexts(std::vector<QString>& texts, int paramIndex, int n);
void FillListTextsLang(std::vector<QString>& texts, int langIndex, int paramIndex, int n);

}  // namespace movra
